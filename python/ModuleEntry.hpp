// Entry of the Python extension module libPyGraphApi.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace modeltools::irgraph_wrapper_api {

// The Python version this module is built for.
inline constexpr const char* kCompiledPythonVersion = "3.12";

// Checks an interpreter version text ("3.12.4 (main, ...)"). Returns the ImportError text when
// the version is not accepted, nothing when it is.
std::optional<std::string> checkPythonVersion(std::string_view versionText);

}  // namespace modeltools::irgraph_wrapper_api
