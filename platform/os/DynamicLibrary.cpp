/*
 * Wraps the dlopen family. loadLibrary turns this module's flag bits into a dlopen mode, symbol
 * lookup maps the kDefaultLibraryHandle marker to RTLD_DEFAULT, and the dladdr helpers report
 * which object or symbol holds an address.
 */
#include "platform/os/DynamicLibrary.hpp"

#include <dlfcn.h>

#include <cstring>

namespace zil::os {

const char* mapLibraryPath(const char* path) { return path; }

void* loadLibrary(const char* path, unsigned flags) {
  int mode = 0;
  if (flags & kLibraryBindNow) mode |= RTLD_NOW;
  if (flags & kLibraryGlobal) mode |= RTLD_GLOBAL;
  if (flags & kLibraryNoLoad) mode |= RTLD_NOLOAD;
  const char* mapped = mapLibraryPath(path);
  void* handle = ::dlopen(mapped, mode);
  // A success, or a path the mapping left unchanged, ends here. Only a changed path whose mapped
  // file could not be found is retried under the original name.
  if (handle != nullptr || mapped == path) return handle;
  // dlerror returns the pending error and clears it, so the text is read once and matched against
  // the loader's missing-file messages.
  const char* error = ::dlerror();
  if (error != nullptr && (std::strstr(error, "No such file") != nullptr ||
                           std::strstr(error, "cannot open shared object file") != nullptr)) {
    return ::dlopen(path, mode);
  }
  return nullptr;
}

void* getLibrarySymbol(void* handle, const char* name) {
  if (name == nullptr) return nullptr;
  return ::dlsym(handle == kDefaultLibraryHandle ? RTLD_DEFAULT : handle, name);
}

int unloadLibrary(void* handle) {
  // The marker stands for a search scope, not a loaded library, so it is never passed to dlclose.
  if (handle == nullptr || handle == kDefaultLibraryHandle) return 0;
  return ::dlclose(handle);
}

const char* getLibraryError() { return ::dlerror(); }

void* nearestSymbolAddress(const void* address) {
  if (address == nullptr) return nullptr;
  Dl_info info{};
  if (::dladdr(address, &info) == 0) return nullptr;
  return info.dli_saddr;
}

int libraryPathOf(const void* address, std::string& out) {
  out.clear();
  if (address == nullptr) return 0;
  Dl_info info{};
  const int result = ::dladdr(address, &info);
  if (result != 0 && info.dli_fname != nullptr) out = info.dli_fname;
  return result;
}

}  // namespace zil::os
