/*
 * Checks that checkPythonVersion gives no message for strings starting 3.12, with or without
 * patch, build or release-candidate text, and refuses others (3.1, 3.120, 3.11.7, 3.13, empty)
 * with a fixed message ending in the string.
 */
#include <gtest/gtest.h>

#include "python/module/ModuleEntry.hpp"

using modeltools::irgraph_wrapper_api::checkPythonVersion;

TEST(ModuleEntry, AcceptsOnlyPython312) {
  for (const char* accepted : {"3.12.4 (main, Jun  1 2024) [GCC 12.2.0]", "3.12", "3.12.0rc1"}) {
    EXPECT_FALSE(checkPythonVersion(accepted).has_value()) << accepted;
  }
  for (const char* refused : {"3.13.0 (main) [GCC]", "3.1", "3.120", "3.11.7", "", "2.7.18"}) {
    const auto message = checkPythonVersion(refused);
    ASSERT_TRUE(message.has_value()) << refused;
    EXPECT_EQ(*message,
              std::string("Python version mismatch: module was compiled for Python 3.12, but the "
                          "interpreter version is incompatible: ") +
                  refused + ".");
  }
}
