// The process-wide registry of loggers, keyed by opaque 64-bit handles. Handle 0 means that
// there is no logger.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/log/Logger.hpp"

namespace zil::log {

class LoggerRegistry {
 public:
  static LoggerRegistry& instance();
  // The handle of a logger, derived from its address (a null logger has one too).
  static uint64_t handleOf(const Logger* logger);

  // Registers the logger under its handle (replacing a logger already there) and returns the
  // handle; a null logger is not registered.
  uint64_t insert(std::shared_ptr<Logger> logger);
  std::shared_ptr<Logger> find(uint64_t handle) const;
  // The number of loggers removed, 0 or 1.
  size_t erase(uint64_t handle);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<uint64_t, std::shared_ptr<Logger>> loggers_;
  // The number of loggers, readable without the lock: a lookup in an empty registry (the usual
  // case when nobody created a logger) takes no lock.
  std::atomic<size_t> count_{0};
};

// Creates and registers a logger and returns its handle. The environment override and its
// maximum level become the process-wide settings. When errorOut is given and reports an error
// (a level outside 1 to 5), nothing is registered and the result is 0; 0 is also the result
// when the logger cannot be allocated.
uint64_t createLogger(LogCallback callback, int32_t level, uint64_t* errorOut,
                      bool environmentOverride, int32_t maxEnvironmentLevel);
// The registered logger, empty when the handle is not registered.
std::shared_ptr<Logger> getLogger(uint64_t handle);
bool isLoggerHandleValid(uint64_t handle);

}  // namespace zil::log
