/*
 * Handles path text mostly with plain string work; only currentDirectory, changeDirectory and the
 * listings touch the system. absolutePath joins a relative path to the working directory, splits
 * it at '/' and rebuilds it from the names it keeps using joinPath. splitPath and joinPathParts
 * convert between a path and its PathParts. listDirectory and listDirectoryRecursive both call
 * listDirectoryTree, which scans one level with scandir and recurses within a depth budget.
 */
#include "platform/os/Paths.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace zil::os {

namespace {

// The names of the entries every directory holds.
const std::string kDotEntryNames[2] = {".", ".."};

}  // namespace

std::string currentDirectory() {
  char buffer[4096];
  // getcwd fails when the path does not fit in 4096 bytes, and the empty result then reports that
  // failure.
  if (::getcwd(buffer, sizeof(buffer)) == nullptr) return {};
  return buffer;
}

bool changeDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::string absolutePath(const std::string& path) {
  if (path.empty()) return currentDirectory();
  const std::string work = path.front() == '/' ? path : joinPath(currentDirectory(), path);
  std::vector<std::string> kept;
  for (const std::string& piece : splitPathAtSlashes(work)) {
    // Example: with working directory "/a/b" and path "c/../d/./e", the pieces are "", "a", "b",
    // "c", "..", "d", ".", "e"; ".." removes "c", which leaves "/a/b/d/e".
    if (piece.empty() || piece == kDotEntryNames[0]) continue;
    if (piece == kDotEntryNames[1]) {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(piece);
  }
  std::string result = "/";
  // joinPath adds no '/' after the leading "/", so the result never starts with "//".
  for (const std::string& name : kept) result = joinPath(result, name);
  return result;
}

std::string resolveAbsolutePath(const std::string& path) { return absolutePath(path); }

bool isAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string joinPath(const std::string& first, const std::string& second) {
  // A trailing '\' also counts as a separator, but a '\' anywhere else is kept as an ordinary
  // character.
  if (first.empty() || first.back() == '/' || first.back() == '\\') return first + second;
  return first + "/" + second;
}

bool splitPath(const std::string& path, PathParts& parts) {
  parts = PathParts{};
  std::string fileText = path;
  // Example: "dir/name.tar.gz" gives directory "dir", stem "name.tar" and extension "gz"; "a/b/"
  // gives directory "a/b" and an empty stem; ".cfg" gives an empty stem and extension "cfg".
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) {
    parts.directory = path.substr(0, slash);
    fileText = path.substr(slash + 1);
  }
  // Only the text after the last '/' is searched, so a '.' in a directory name is never taken as
  // the extension.
  const size_t dot = fileText.find_last_of('.');
  if (dot != std::string::npos) {
    parts.stem = fileText.substr(0, dot);
    parts.extension = fileText.substr(dot + 1);
  } else {
    parts.stem = fileText;
  }
  return true;
}

std::string joinPathParts(const PathParts& parts) {
  std::string result;
  // A path whose last component ends in '.' splits into an empty extension, so it comes back here
  // without that dot, as "a/b." becomes "a/b".
  if (!parts.directory.empty()) result = parts.directory + "/";
  result += parts.stem;
  if (!parts.extension.empty()) result += "." + parts.extension;
  return result;
}

bool hasExtension(const std::string& path) {
  PathParts parts;
  splitPath(path, parts);
  return !parts.extension.empty();
}

std::string dirName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // Without a '/', dirName returns the whole path, as baseName does; "/x" gives an empty dirName.
  return slash == std::string::npos ? path : path.substr(0, slash);
}

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string fileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    // Unlike baseName, this treats a path with no '/' as an error.
    throw std::out_of_range("fileNameOf: path has no '/': " + path);
  }
  return path.substr(slash + 1);
}

std::string copyPath(const std::string& path) { return path; }

std::string libraryFileName(const std::string& name) { return "lib" + name + ".so"; }

std::vector<std::string> splitPathAtSlashes(const std::string& path) {
  std::vector<std::string> pieces;
  std::istringstream stream(path);
  std::string piece;
  while (std::getline(stream, piece, '/')) pieces.push_back(piece);
  return pieces;
}

bool listDirectory(const std::string& path, std::vector<PathParts>& out) {
  // Depth 1 lists only the entries of path itself, because each subdirectory's call gets depth 0
  // and returns at once.
  return listDirectoryTree(path, out, false, 1);
}

bool listDirectoryRecursive(const std::string& path, std::vector<PathParts>& out, bool filesOnly) {
  // The largest uint64_t serves as an effectively unlimited depth.
  return listDirectoryTree(path, out, filesOnly, std::numeric_limits<uint64_t>::max());
}

namespace {

// Frees what scandir allocated with malloc: first each of the count entries, then the array
// itself.
struct DirentListDeleter {
  int count;
  void operator()(dirent** list) const {
    for (int i = 0; i < count; ++i) std::free(list[i]);
    std::free(list);
  }
};

}  // namespace

bool listDirectoryTree(const std::string& path, std::vector<PathParts>& out, bool filesOnly,
                       uint64_t depth) {
  if (depth == 0) return true;
  dirent** entries = nullptr;
  const int count = ::scandir(path.c_str(), &entries, nullptr, alphasort);
  if (count < 0) return false;
  // Owning the list here frees it on every return, including the early false from a failed
  // subdirectory.
  const std::unique_ptr<dirent*, DirentListDeleter> owner(entries, DirentListDeleter{count});
  // scandir with alphasort yields ascending names, so walking backward gives reverse alphabetical
  // order.
  for (int i = count - 1; i >= 0; --i) {
    const std::string name = entries[i]->d_name;
    if (name == kDotEntryNames[0] || name == kDotEntryNames[1]) continue;
    std::string full = path + "/" + name;
    struct stat st {};
    // stat follows symbolic links, so a link to a directory passes this test; the lstat check
    // below descends only into real directories.
    if (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      struct stat linkSt {};
      if (::lstat(full.c_str(), &linkSt) == 0 && S_ISDIR(linkSt.st_mode)) {
        if (!listDirectoryTree(full, out, filesOnly, depth - 1)) return false;
      }
      if (!filesOnly) {
        // The trailing '/' makes splitPath put the whole path into directory and leave stem and
        // extension empty.
        if (full.back() != '/') full += '/';
        PathParts parts;
        splitPath(full, parts);
        out.push_back(parts);
      }
      continue;
    }
    // Entries that are not directories, including those stat could not read, are listed as files.
    PathParts parts;
    splitPath(full, parts);
    out.push_back(parts);
  }
  return true;
}

}  // namespace zil::os
