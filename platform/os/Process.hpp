// The process, the host and environment variables.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

namespace zil::os {

// Status of getEnvironmentVariable.
inline constexpr int kEnvStatusOk = 0;
inline constexpr int kEnvStatusNoValue = 2;
inline constexpr const char* kEnvNoValueText = "Environment variable does not contain a value";

pid_t processId();
// The host name, looked up once and cached ("INVALID" when the lookup failed); never null.
const char* hostName();
// The path of the running executable, empty when it cannot be read.
std::string executablePath();
std::string errorText(int errorNumber);
// Reads the variable prefix + "_" + key (the name is cut to 511 characters). Gives
// {kEnvStatusOk, value} when it is set and not empty, else {kEnvStatusNoValue, kEnvNoValueText}.
std::pair<int, std::string> getEnvironmentVariable(const char* prefix, const char* key);

}  // namespace zil::os
