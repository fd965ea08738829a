/*
 * Implements the process-wide logger registry: createLogger builds a Logger and registers it under
 * a handle derived from its address, and getLogger and isLoggerHandleValid look that handle up
 * again. One mutex guards the map, and an atomic count mirrors its size so that lookups in an
 * empty registry skip the lock.
 */
#include "platform/log/LoggerRegistry.hpp"

#include <new>

#include "platform/log/LogOutput.hpp"

namespace zil::log {

namespace {

// Mixed into every logger address to form its handle.
constexpr uint64_t kHandleMix = 0x5bd1e9955bd1e995ull;

}  // namespace

LoggerRegistry& LoggerRegistry::instance() {
  // A function-local static is built on first use, and C++ makes that first initialisation
  // thread-safe.
  static LoggerRegistry registry;
  return registry;
}

uint64_t LoggerRegistry::handleOf(const Logger* logger) {
  // The address is XORed with kHandleMix and its bytes are then reversed; both steps can be
  // undone, so distinct addresses always give distinct handles.
  return __builtin_bswap64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(logger)) ^ kHandleMix);
}

uint64_t LoggerRegistry::insert(std::shared_ptr<Logger> logger) {
  const uint64_t handle = handleOf(logger.get());
  if (!logger) return handle;
  std::lock_guard<std::mutex> lock(mutex_);
  loggers_[handle] = std::move(logger);
  // count_ is rewritten under the lock after each change, and this release store pairs with the
  // acquire load in find.
  count_.store(loggers_.size(), std::memory_order_release);
  return handle;
}

std::shared_ptr<Logger> LoggerRegistry::find(uint64_t handle) const {
  // A nonzero count still takes the lock, because the count alone does not say which handles
  // exist.
  if (count_.load(std::memory_order_acquire) == 0) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = loggers_.find(handle);
  return it == loggers_.end() ? nullptr : it->second;
}

size_t LoggerRegistry::erase(uint64_t handle) {
  // Because removed is declared before the lock guard, it is destroyed after the guard unlocks, so
  // a last reference dropped here destroys the Logger while the mutex is free.
  std::shared_ptr<Logger> removed;  // released after the lock, outside the registry
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = loggers_.find(handle);
  if (it == loggers_.end()) return 0;
  removed = std::move(it->second);
  loggers_.erase(it);
  count_.store(loggers_.size(), std::memory_order_release);
  return 1;
}

uint64_t createLogger(LogCallback callback, int32_t level, uint64_t* errorOut,
                      bool environmentOverride, int32_t maxEnvironmentLevel) {
  // This is set first, so the Logger built next sees these settings.
  setEnvironmentOverride(environmentOverride, maxEnvironmentLevel);
  // With nothrow new, a failed allocation gives null instead of throwing, and that leads to the
  // result 0 below.
  std::shared_ptr<Logger> logger(new (std::nothrow) Logger(callback, level, errorOut));
  if (!logger) return 0;
  // Returning here drops the only reference and destroys the logger. Without errorOut there is no
  // level check here, so the logger is registered whatever level was asked for.
  if (errorOut != nullptr && *errorOut != kLogErrorNone) return 0;
  return LoggerRegistry::instance().insert(std::move(logger));
}

std::shared_ptr<Logger> getLogger(uint64_t handle) {
  return LoggerRegistry::instance().find(handle);
}

bool isLoggerHandleValid(uint64_t handle) {
  return static_cast<bool>(LoggerRegistry::instance().find(handle));
}

}  // namespace zil::log
