/*
 * Reports facts about the running process and host. The host name is fetched once under a mutex
 * and kept in a static cache, the executable path is read from the /proc/self/exe link, and
 * environment lookups build a prefix_key name with the bounded string helpers.
 */
#include "platform/os/Process.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/os/CStrings.hpp"

namespace zil::os {

namespace {

struct HostNameCache {
  std::mutex mutex;
  char name[256] = {};
  bool failed = false;
};

HostNameCache& hostNameCache() {
  static HostNameCache cache;
  return cache;
}

}  // namespace

pid_t processId() { return ::getpid(); }

const char* hostName() {
  HostNameCache& cache = hostNameCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  // A lookup that succeeds with an empty name leaves name[0] zero, so the lookup runs again on the
  // next call.
  if (cache.name[0] == '\0' && !cache.failed) {
    // Passing size - 1 keeps the zero-initialised last byte, so the name stays terminated even if
    // gethostname truncates it.
    if (::gethostname(cache.name, sizeof(cache.name) - 1) != 0) {
      cache.failed = true;
      boundedStrcpy(cache.name, "INVALID", sizeof(cache.name));
    }
  }
  return cache.name;
}

std::string executablePath() {
  std::vector<char> buffer(65536);
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length < 0) return {};
  return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string errorText(int errorNumber) { return std::strerror(errorNumber); }

std::pair<int, std::string> getEnvironmentVariable(const char* prefix, const char* key) {
  char name[512] = {};
  // Example: prefix "APP" and key "LEVEL" read APP_LEVEL; a null prefix gives "_LEVEL".
  boundedStrcpy(name, prefix != nullptr ? prefix : "", sizeof(name));
  boundedStrcat(name, "_", sizeof(name));
  boundedStrcat(name, key != nullptr ? key : "", sizeof(name));
  const char* value = std::getenv(name);
  // An empty value is treated the same as an unset variable.
  if (value == nullptr || value[0] == '\0') return {kEnvStatusNoValue, kEnvNoValueText};
  return {kEnvStatusOk, value};
}

}  // namespace zil::os
