/*
 * Formats log lines and sends them either to standard output or to one shared log file, and keeps
 * the process-wide logging settings in a single lazily built LogState. A line is an
 * elapsed-milliseconds prefix and a padded level name, followed by the vsnprintf-formatted
 * message. The file descriptor is read and replaced only under fileMutex, so opening, closing and
 * writing may run on different threads.
 */
#include "platform/log/LogOutput.hpp"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "platform/os/Files.hpp"
#include "platform/os/Process.hpp"

namespace zil::log {

namespace {

// maxEnvironmentLevel starts at 5, the highest level readEnvLogLevel can return.
struct LogState {
  std::atomic<bool> environmentOverride{false};
  std::atomic<int32_t> maxEnvironmentLevel{5};
  std::atomic<int64_t> defaultStartTimeNs{0};
  std::mutex fileMutex;  // guards fileDescriptor and every write to it
  int fileDescriptor = -1;
};

LogState& logState() {
  static LogState state;
  return state;
}

constexpr size_t kDefaultLineSize = 1024;
constexpr size_t kFileLineSize = 512;

// Writes the line prefix; returns its length, kept below size.
size_t writePrefix(char* buffer, size_t size, uint32_t level, uint64_t elapsedNs) {
  // snprintf returns the length it wanted, not the length that fit, so the clamp makes the message
  // start on the NUL that ends a truncated prefix. Example: 2,500,000 ns at level 2 gives "
  // 2.5ms [WARNING] ".
  const int written = std::snprintf(buffer, size, "%8.1fms [%-7s] ",
                                    static_cast<double>(elapsedNs) / 1e6, logLevelName(level));
  if (written < 0) return 0;
  return std::min(static_cast<size_t>(written), size - 1);
}

uint64_t elapsedSinceDefaultStart(uint64_t elapsedNs) {
  // Zero means no elapsed time was given, so it is measured from the default start instead; while
  // no start was set, that is the time since the clock's epoch.
  if (elapsedNs != 0) return elapsedNs;
  return static_cast<uint64_t>(currentTimeNs() - defaultStartTimeNs());
}

}  // namespace

const char* logLevelName(uint32_t level) {
  switch (level) {
    case 1:
      return " ERROR ";
    case 2:
      return "WARNING";
    case 3:
      return "  INFO ";
    case 4:
      return "VERBOSE";
    case 5:
      return " DEBUG ";
    case 0x7fffffff:
      return "UNKNOWN";
    default:
      return "";
  }
}

int formatLogLine(char* buffer, size_t size, const char* format, uint32_t level, uint64_t elapsedNs,
                  va_list args) {
  // Without this guard, size - 1 in writePrefix would wrap around for a zero size.
  if (buffer == nullptr || size == 0) return 0;
  const size_t prefix = writePrefix(buffer, size, level, elapsedSinceDefaultStart(elapsedNs));
  return std::vsnprintf(buffer + prefix, size - prefix, format, args);
}

void defaultLogCallback(const char* format, uint32_t level, uint64_t elapsedNs, va_list args) {
  char buffer[kDefaultLineSize] = {};
  formatLogLine(buffer, sizeof(buffer), format, level, elapsedNs, args);
  std::puts(buffer);
}

void fileLogCallback(const char* format, uint32_t level, uint64_t elapsedNs, va_list args) {
  LogState& state = logState();
  // This early check skips formatting when no file is open. The descriptor is checked again under
  // the lock, because closeLogFile can run in between.
  if (!isLogFileOpen()) return;
  char buffer[kFileLineSize] = {};
  const size_t prefix = writePrefix(buffer, sizeof(buffer), level, elapsedNs);
  const int message = std::vsnprintf(buffer + prefix, sizeof(buffer) - prefix, format, args);
  // vsnprintf also reports the wanted length, so the sum is clamped to what is in the buffer. A
  // 21-byte prefix and a 600-byte message write 511 bytes; a failed message writes the prefix
  // alone.
  const size_t length =
      std::min(prefix + static_cast<size_t>(std::max(message, 0)), sizeof(buffer) - 1);
  std::lock_guard<std::mutex> lock(state.fileMutex);
  if (state.fileDescriptor != -1) {
    zil::os::writeFile(state.fileDescriptor, buffer, static_cast<uint32_t>(length));
  }
}

int32_t readEnvLogLevel(const char* prefix, const char* key) {
  const auto [status, value] = zil::os::getEnvironmentVariable(prefix, key);
  // Only the first character counts: "3" and "3x" give 3, while "9" or an unset variable give
  // 0x7fffffff.
  if (status != zil::os::kEnvStatusOk || value.empty()) return 0x7fffffff;
  if (value[0] < '1' || value[0] > '5') return 0x7fffffff;
  return value[0] - '0';
}

std::string getLogOutputLocation(const char* prefix, const char* key) {
  const auto [status, path] = zil::os::getEnvironmentVariable(prefix, key);
  if (status != zil::os::kEnvStatusOk || path.empty()) return {};
  // An existing path is returned without trying to open it. A missing path is created once to show
  // that it can be, then closed again.
  if (zil::os::fileExists(path)) return path;
  const int probe = zil::os::openFile(path, O_RDWR | O_CREAT, 0600);
  if (probe < 0) return {};
  zil::os::closeFile(probe);
  return path;
}

void openLogFile(const std::string& path) {
  const int descriptor = zil::os::openFile(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
  LogState& state = logState();
  std::lock_guard<std::mutex> lock(state.fileMutex);
  if (state.fileDescriptor != -1 && state.fileDescriptor != descriptor) {
    zil::os::closeFile(state.fileDescriptor);
  }
  state.fileDescriptor = descriptor < 0 ? -1 : descriptor;
}

void closeLogFile() {
  LogState& state = logState();
  std::lock_guard<std::mutex> lock(state.fileMutex);
  if (state.fileDescriptor != -1) zil::os::closeFile(state.fileDescriptor);
  state.fileDescriptor = -1;
}

bool isLogFileOpen() {
  LogState& state = logState();
  std::lock_guard<std::mutex> lock(state.fileMutex);
  return state.fileDescriptor != -1;
}

void setEnvironmentOverride(bool enabled, int32_t maxEnvLevel) {
  logState().environmentOverride = enabled;
  logState().maxEnvironmentLevel = maxEnvLevel;
}

bool environmentOverrideEnabled() { return logState().environmentOverride; }

int32_t maxEnvironmentLevel() { return logState().maxEnvironmentLevel; }

void setDefaultStartTimeNs(int64_t startTimeNs) { logState().defaultStartTimeNs = startTimeNs; }

int64_t defaultStartTimeNs() { return logState().defaultStartTimeNs; }

int64_t currentTimeNs() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // The value is scaled from microseconds, so its last three digits are always zero.
  return std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 1000;
}

}  // namespace zil::log
