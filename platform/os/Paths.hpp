// Path text, the working directory and directory listings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zil::os {

// The parts of one path; empty strings stand for absent parts.
struct PathParts {
  std::string stem;       // last component up to (not including) its last '.'
  std::string extension;  // what follows that '.'
  std::string directory;  // everything before the last '/'
};

// The working directory, empty when it cannot be read.
std::string currentDirectory();
bool changeDirectory(const std::string& path);
// The absolute, normalised form of path: relative paths are taken from the working
// directory, empty pieces and "." are dropped, ".." removes the previous name (and stays at
// the root when there is none).
std::string absolutePath(const std::string& path);
// Same as absolutePath.
std::string resolveAbsolutePath(const std::string& path);
bool isAbsolutePath(const std::string& path);
// first + "/" + second; the '/' is left out when first is empty or ends in '/' or '\'.
std::string joinPath(const std::string& first, const std::string& second);
// Fills all three parts of path; always true.
bool splitPath(const std::string& path, PathParts& parts);
std::string joinPathParts(const PathParts& parts);
bool hasExtension(const std::string& path);
std::string dirName(const std::string& path);
std::string baseName(const std::string& path);
// The text after the last '/'; std::out_of_range when the path holds no '/'.
std::string fileNameOf(const std::string& path);
std::string copyPath(const std::string& path);
// "lib" + name + ".so"
std::string libraryFileName(const std::string& name);
// The pieces between '/' characters, empty pieces included; a trailing '/' gives no final
// empty piece.
std::vector<std::string> splitPathAtSlashes(const std::string& path);

// Directory listings append to out, deepest entries first and each level in reverse
// alphabetical order; a directory's own entry (directory part only, ending in its name)
// follows its contents. Symbolic links to directories are listed but not descended into.
bool listDirectory(const std::string& path, std::vector<PathParts>& out);
bool listDirectoryRecursive(const std::string& path, std::vector<PathParts>& out, bool filesOnly);
bool listDirectoryTree(const std::string& path, std::vector<PathParts>& out, bool filesOnly,
                       uint64_t depth);

}  // namespace zil::os
