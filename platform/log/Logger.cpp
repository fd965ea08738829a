/*
 * Filters messages by level and hands them to a callback. Each Logger holds the callback, an
 * atomic level and its own start time, and the elapsed time it reports is measured from that
 * start. While the environment override is on, the environment's log file and level replace those
 * the caller chose.
 */
#include "platform/log/Logger.hpp"

#include <string>

#include "platform/log/LogOutput.hpp"

namespace zil::log {

namespace {

bool isSupportedLevel(int32_t level) { return level >= kLogLevelError && level <= kLogLevelDebug; }

// The level the environment asks for while the override is on, 0 when it asks for none.
int32_t environmentLevel() {
  if (!environmentOverrideEnabled()) return 0;
  const int32_t level = readEnvLogLevel(kLogEnvPrefix, kLogEnvLevelKey);
  // A level above the cap from setEnvironmentOverride is ignored, as is the 0x7fffffff that
  // readEnvLogLevel gives when no valid level is set.
  return level > 0 && level <= maxEnvironmentLevel() ? level : 0;
}

}  // namespace

Logger::Logger(LogCallback callback, int32_t level, uint64_t* errorOut)
    : callback_(callback), level_(level), startTimeNs_(currentTimeNs()) {
  // A null callback also makes this logger's start the default start that formatLogLine measures
  // from.
  if (callback_ == nullptr) {
    setDefaultStartTimeNs(startTimeNs_);
    callback_ = defaultLogCallback;
  }
  if (environmentOverrideEnabled()) {
    const std::string path = getLogOutputLocation(kLogEnvPrefix, kLogEnvOutputKey);
    if (!path.empty()) {
      openLogFile(path);
      // The file callback replaces any callback the caller passed.
      callback_ = fileLogCallback;
    }
    if (const int32_t envLevel = environmentLevel(); envLevel > 0) level_.exchange(envLevel);
  }
  if (errorOut != nullptr) {
    *errorOut = isSupportedLevel(level) ? kLogErrorNone : kLogErrorUnsupportedLevel;
  }
}

bool Logger::setLogLevel(int32_t level) {
  // While the environment names a level, it wins over the argument and the call reports success.
  if (const int32_t envLevel = environmentLevel(); envLevel > 0) {
    level_.exchange(envLevel);
    return true;
  }
  if (!isSupportedLevel(level)) return false;
  level_.exchange(level);
  return true;
}

void Logger::log(uint32_t level, const char* file, int line, const char* format, ...) {
  // Both sides are widened to int64 so the signed stored level and the unsigned message level
  // compare by value. A message passes only when its level is no higher than the stored one.
  if (callback_ == nullptr || static_cast<int64_t>(level_.load()) < static_cast<int64_t>(level)) {
    return;
  }
  va_list args;
  va_start(args, format);
  logv(level, file, line, format, args);
  va_end(args);
}

void Logger::logv(uint32_t level, const char* /*file*/, int /*line*/, const char* format,
                  va_list args) {
  logv(level, format, args);
}

void Logger::logv(uint32_t level, const char* format, va_list args) {
  if (callback_ == nullptr) return;
  // Copying the format turns a null format into an empty one.
  const std::string text = format != nullptr ? format : "";
  const uint64_t elapsed = static_cast<uint64_t>(currentTimeNs() - startTimeNs_);
  callback_(text.c_str(), level, elapsed, args);
}

}  // namespace zil::log
