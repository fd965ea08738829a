/*
 * Wraps POSIX file calls and adds loops where a single call may not finish the job. writeAll
 * retries interrupted and partial writes, and copyContents streams one descriptor into another in
 * 8 KiB blocks through writeAll. copyFile opens both files, refuses to copy a file onto itself and
 * reports any read, write or close failure. fileSize measures the file by seeking and then
 * restores the position.
 */
#include "platform/os/Files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zil::os {

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool removeFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool renameFile(const std::string& from, const std::string& to, bool /*replaceExisting*/) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

namespace {

// Writes all size bytes, retrying after interruptions and partial writes.
bool writeAll(int descriptor, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, data, size);
    // EINTR means no data moved, so the same write is simply tried again.
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure, so a descriptor that accepts nothing cannot loop
    // forever.
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool copyContents(int source, int destination) {
  char buffer[8192];
  while (true) {
    const ssize_t count = ::read(source, buffer, sizeof(buffer));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    // A read of 0 bytes marks end of file, which is the only successful exit.
    if (count == 0) return true;
    if (!writeAll(destination, buffer, static_cast<size_t>(count))) return false;
  }
}

}  // namespace

bool copyFile(const std::string& from, const std::string& to) {
  const int source = ::open(from.c_str(), O_RDONLY);
  if (source < 0) return false;
  struct stat st {};
  if (::fstat(source, &st) != 0) {
    ::close(source);
    return false;
  }
  // Opening the source itself as the destination would truncate it before a byte is read.
  struct stat target {};
  // Comparing device and inode catches the same file reached through another spelling, a hard link
  // or a symbolic link.
  if (::stat(to.c_str(), &target) == 0 && target.st_dev == st.st_dev &&
      target.st_ino == st.st_ino) {
    ::close(source);
    return false;
  }
  // The mask keeps the permission and special bits of st_mode and drops its file-type bits. This
  // mode applies only when O_CREAT creates the file, and the umask reduces it.
  const int destination = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, st.st_mode & 07777);
  if (destination < 0) {
    ::close(source);
    return false;
  }
  bool ok = copyContents(source, destination);
  ::close(source);
  // Delayed write errors can surface at close, so its result counts toward success.
  if (::close(destination) != 0) ok = false;
  return ok;
}

int openFile(const std::string& path, int flags, int mode) {
  return ::open(path.c_str(), flags, static_cast<mode_t>(mode));
}

FILE* openStream(const std::string& path, const std::string& mode) {
  return std::fopen(path.c_str(), mode.c_str());
}

int closeFile(int descriptor) { return ::close(descriptor); }

// size is 32-bit, so one call moves at most 4294967295 bytes, and the result may fall short of
// size.
ssize_t readFile(int descriptor, void* buffer, uint32_t size) {
  return ::read(descriptor, buffer, size);
}

ssize_t writeFile(int descriptor, const void* data, uint32_t size) {
  return ::write(descriptor, data, size);
}

int64_t fileSize(int descriptor) {
  // Example: at position 100 in a 4096-byte file, this returns 4096 and sets the position back to
  // 100.
  const off_t position = ::lseek(descriptor, 0, SEEK_CUR);
  if (position < 0) return -1;
  const off_t end = ::lseek(descriptor, 0, SEEK_END);
  if (end < 0) return -1;
  if (::lseek(descriptor, position, SEEK_SET) < 0) return -1;
  return static_cast<int64_t>(end);
}

int lockFile(int descriptor, int operation) { return ::flock(descriptor, operation); }

bool createSymlink(const std::string& target, const std::string& linkPath) {
  return ::symlink(target.c_str(), linkPath.c_str()) == 0;
}

std::string readSymlink(const std::string& path) {
  char buffer[4096];
  // readlink does not terminate its output, so the returned length is what builds the string.
  const ssize_t length = ::readlink(path.c_str(), buffer, sizeof(buffer) - 1);
  if (length < 0) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace zil::os
