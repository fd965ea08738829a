// A small leveled logger. Each message that the logger's level lets through goes to its
// callback: the caller's own, defaultLogCallback (standard output) or fileLogCallback (the
// log file named by the environment). Loggers are created and found through the registry
// (platform/log/LoggerRegistry.hpp).
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>

namespace zil::log {

// Levels: a logger at level L passes messages of levels 1 to L.
inline constexpr int32_t kLogLevelError = 1;
inline constexpr int32_t kLogLevelWarning = 2;
inline constexpr int32_t kLogLevelInfo = 3;
inline constexpr int32_t kLogLevelVerbose = 4;
inline constexpr int32_t kLogLevelDebug = 5;
inline constexpr int32_t kLogLevelUndefined = 0x7fffffff;

// Error reported through the error output of a logger's creation.
inline constexpr uint64_t kLogErrorNone = 0;
inline constexpr uint64_t kLogErrorUnsupportedLevel = 11003;

// Receives a printf format, the message level, the nanoseconds elapsed since the logger
// started (0 asks the callback to compute them) and the format's arguments.
using LogCallback = void (*)(const char* format, uint32_t level, uint64_t elapsedNs, va_list args);

class Logger {
 public:
  // A null callback selects defaultLogCallback. With the environment override on (see
  // createLogger), TAVREL_MOVLE_LOG_output_location redirects the messages to a log file and
  // TAVREL_MOVLE_LOG_log_level replaces the level. When errorOut is given it receives
  // kLogErrorNone for a requested level of 1 to 5, else kLogErrorUnsupportedLevel.
  Logger(LogCallback callback, int32_t level, uint64_t* errorOut);

  // Stores a level of 1 to 5 (true) or refuses any other (false). While the environment
  // override is on and the environment names a usable level, that level is stored instead
  // and the result is true.
  bool setLogLevel(int32_t level);
  int32_t logLevel() const { return level_.load(); }
  LogCallback callback() const { return callback_; }
  // Nanoseconds of the system clock at construction.
  int64_t startTimeNs() const { return startTimeNs_; }

  // Passes the message to the callback when the logger's level is at least level. The file
  // and line are not passed on.
  void log(uint32_t level, const char* file, int line, const char* format, ...)
      __attribute__((format(printf, 5, 6)));
  void logv(uint32_t level, const char* file, int line, const char* format, va_list args);
  void logv(uint32_t level, const char* format, va_list args);

 private:
  LogCallback callback_;
  std::atomic<int32_t> level_;
  int64_t startTimeNs_;
};

}  // namespace zil::log
