// Shared by the tests of the data-movement validators: op configs of one input and one output,
// and the warnings a validation leaves with a logger (they are cleared from the message text by
// the items that follow them).
#pragma once

#include <string>
#include <vector>

#include "validation/PerOpCases.hpp"
#include "validation/ValidationFixture.hpp"

namespace validation_test {

inline OpConfigBuilder unaryOp(const std::string& opType, TensorBuilder in, TensorBuilder out) {
  OpConfigBuilder config(opType);
  config.input(in).output(out);
  return config;
}

inline Zil_ScalarValue_t noValue() { return Zil_ScalarValue_t{}; }

// The level-2 lines logged while validating `config`.
inline std::vector<std::string> warningsOf(OpConfigValidatorHandle& handle,
                                           OpConfigBuilder config) {
  freeValidationLogger(handle);
  EXPECT_EQ(createValidationLogger(handle, LogCapture::callback, 2), 0u);
  LogCapture::lines().clear();
  validateOpConfig(handle, config.get());
  std::vector<std::string> warnings;
  for (const LogCapture::Line& line : LogCapture::lines()) {
    if (line.level == 2) warnings.push_back(line.text);
  }
  return warnings;
}

}  // namespace validation_test
