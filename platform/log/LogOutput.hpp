// The logger's output: the line layout, the standard-output and log-file callbacks, the
// environment overrides and the process-wide logging settings.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zil::log {

// Environment variables are named kLogEnvPrefix + "_" + key.
inline constexpr const char* kLogEnvPrefix = "TAVREL_MOVLE_LOG";
inline constexpr const char* kLogEnvLevelKey = "log_level";
inline constexpr const char* kLogEnvOutputKey = "output_location";

// The level's name in a line: " ERROR ", "WARNING", "  INFO ", "VERBOSE", " DEBUG ",
// "UNKNOWN" for 0x7fffffff and "" for any other value.
const char* logLevelName(uint32_t level);

// Writes "%8.1fms [%-7s] " (elapsed milliseconds, level name) followed by the formatted
// message into buffer; elapsed 0 is replaced as by defaultLogCallback. Returns what vsnprintf
// returns for the message part.
int formatLogLine(char* buffer, size_t size, const char* format, uint32_t level, uint64_t elapsedNs,
                  va_list args);
// Prints one line (at most 1023 characters, then a newline) to standard output.
void defaultLogCallback(const char* format, uint32_t level, uint64_t elapsedNs, va_list args);
// Appends at most 511 bytes of the line to the log file, without adding a newline; does
// nothing while no log file is open.
void fileLogCallback(const char* format, uint32_t level, uint64_t elapsedNs, va_list args);

// 1 to 5 from the first character of the variable prefix_key, else 0x7fffffff.
int32_t readEnvLogLevel(const char* prefix, const char* key);
// The log file path named by the variable prefix_key when it exists or can be created
// (mode 0600), else the empty text.
std::string getLogOutputLocation(const char* prefix, const char* key);
// Opens path for appending (created with mode 0600) as the process-wide log file; an earlier
// log file is closed. A path that cannot be opened leaves no log file open.
void openLogFile(const std::string& path);
void closeLogFile();
// True while a log file is open.
bool isLogFileOpen();

// Process-wide settings, written by createLogger and by loggers created with a null callback.
void setEnvironmentOverride(bool enabled, int32_t maxEnvLevel);
bool environmentOverrideEnabled();
int32_t maxEnvironmentLevel();
void setDefaultStartTimeNs(int64_t startTimeNs);
int64_t defaultStartTimeNs();
// The system clock in nanoseconds (microsecond resolution).
int64_t currentTimeNs();

}  // namespace zil::log
