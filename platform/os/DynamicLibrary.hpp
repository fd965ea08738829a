// Loading shared libraries and finding symbols in them.
#pragma once

#include <string>

namespace zil::os {

// Flag bits of loadLibrary.
inline constexpr unsigned kLibraryBindNow = 1;  // resolve every symbol at load
inline constexpr unsigned kLibraryGlobal = 4;   // make the library's symbols global
inline constexpr unsigned kLibraryNoLoad = 8;   // only find a library already loaded
// Stands for the default search scope (every library loaded with global symbols).
inline void* const kDefaultLibraryHandle = reinterpret_cast<void*>(4);

// The loader's handle, null on failure (getLibraryError tells why). Without kLibraryBindNow
// the mode names no binding, which the loader rejects.
void* loadLibrary(const char* path, unsigned flags);
// The hook through which loadLibrary passes every path; returns its argument.
const char* mapLibraryPath(const char* path);
// The address of the named symbol, null when absent.
void* getLibrarySymbol(void* handle, const char* name);
// 0 for a null handle (and the default scope), else the result of dlclose.
int unloadLibrary(void* handle);
// The pending loader error text, null when none.
const char* getLibraryError();
// The start address of the symbol nearest below address, null when unknown.
void* nearestSymbolAddress(const void* address);
// Sets out to the path of the shared object that holds address (out is cleared first);
// returns the dladdr result, 0 on failure or for a null address.
int libraryPathOf(const void* address, std::string& out);

}  // namespace zil::os
