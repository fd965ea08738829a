// Entry of the Python extension module libPyGraphApi.
#pragma once

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace modeltools::irgraph_wrapper_api {

// The Python version this module is built for.
inline constexpr std::string_view kCompiledPythonVersion = "3.12";

// Checks an interpreter version text ("3.12.4 (main, ...)"): it must begin with "3.12" and
// the next character must not be a digit. Returns the ImportError text when the version is
// refused, nothing when it is accepted.
inline std::optional<std::string> checkPythonVersion(std::string_view versionText) {
  const std::string_view expected = kCompiledPythonVersion;
  const bool prefixMatches = versionText.substr(0, expected.size()) == expected;
  const bool nextIsDigit = versionText.size() > expected.size() &&
                           std::isdigit(static_cast<unsigned char>(versionText[expected.size()]));
  if (prefixMatches && !nextIsDigit) return std::nullopt;
  std::string message = "Python version mismatch: module was compiled for Python ";
  message += expected;
  message += ", but the interpreter version is incompatible: ";
  message += versionText;
  message += ".";
  return message;
}

}  // namespace modeltools::irgraph_wrapper_api
