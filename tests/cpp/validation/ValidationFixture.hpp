// The fixture of validator tests: a validator handle and a runner for tables of
// {name, op config, expected status, expected whole message text}.
//
//   TEST_F(ValidationTest, Cast) {
//     expectCases({{"rank 0", [] { return castOf({}, {}); }, 3110, "..."}});   // validateOpConfig
//     expectCases(cases, validateCastOpConfig);                                 // one validator
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "OpConfigBuilder.hpp"
#include "Operations/OpConfigValidator.hpp"
#include "Operations/ValidationCommonUtil.hpp"

namespace validation_test {

struct ValidationCase {
  std::string name;
  std::function<OpConfigBuilder()> config;
  ValidationStatus status;
  // The whole text of the message context after the call.
  std::string message;
};

// A logger callback that keeps every line it is given, for tests of what reaches a logger.
struct LogCapture {
  struct Line {
    uint32_t level;
    std::string text;
  };
  static std::vector<Line>& lines() {
    static std::vector<Line> captured;
    return captured;
  }
  static void callback(const char* format, uint32_t level, uint64_t, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    lines().push_back({level, buffer});
  }
  static std::vector<std::string> texts() {
    std::vector<std::string> result;
    for (const Line& line : lines()) result.push_back(line.text);
    return result;
  }
};

class ValidationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createOpConfigValidator(m_handle);
    ValidationContext::instance().clearMessage();
  }
  void TearDown() override { destroyOpConfigValidator(m_handle); }

  // Runs each case on a cleared message context, through `function` when given, else through
  // validateOpConfig.
  void expectCases(const std::vector<ValidationCase>& cases, ValidatorFunction function = nullptr) {
    for (const ValidationCase& c : cases) {
      SCOPED_TRACE(c.name);
      ValidationContext::instance().clearMessage();
      OpConfigBuilder builder = c.config();
      const ValidationStatus status =
          function != nullptr ? function(builder.get()) : validateOpConfig(m_handle, builder.get());
      EXPECT_EQ(status, c.status);
      EXPECT_EQ(getValidationMessage(m_handle), c.message);
    }
  }

  OpConfigValidatorHandle m_handle;
};

}  // namespace validation_test
