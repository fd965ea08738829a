// Files and descriptors: thin wrappers over the POSIX C library. Failures are reported by the
// result only (false, -1, null, an empty text); errno is left as the C library set it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace zil::os {

// True when stat() on the path succeeds.
bool fileExists(const std::string& path);
// True when the path names a directory (symbolic links are followed).
bool isDirectory(const std::string& path);
// True when remove() succeeds.
bool removeFile(const std::string& path);
// Renames from to to. The rename replaces an existing destination atomically, so the
// destination is never lost when the rename itself fails; replaceExisting only states intent.
bool renameFile(const std::string& from, const std::string& to, bool replaceExisting);
// Copies the bytes of from into to (created or truncated, with from's permission bits).
// True only when every byte read was also written. A destination that is the source file
// itself (by any path) is refused and left untouched.
bool copyFile(const std::string& from, const std::string& to);

int openFile(const std::string& path, int flags, int mode);
FILE* openStream(const std::string& path, const std::string& mode);
int closeFile(int descriptor);
ssize_t readFile(int descriptor, void* buffer, uint32_t size);
ssize_t writeFile(int descriptor, const void* data, uint32_t size);
// The size of the open file in bytes, -1 on failure; the file position is kept.
int64_t fileSize(int descriptor);
int lockFile(int descriptor, int operation);

bool createSymlink(const std::string& target, const std::string& linkPath);
// The link's target (at most 4095 bytes), empty on any failure.
std::string readSymlink(const std::string& path);

}  // namespace zil::os
