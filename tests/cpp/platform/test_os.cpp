/*
 * Tests the zil::os wrappers over POSIX and Linux facilities: path string handling, directory
 * listing, file copy, rename and removal, raw descriptors, the environment and process queries,
 * bounded C string copies, and dynamic library loading. The OsTest fixture gives each test its own
 * temporary directory, named by process id and test name, and removes it afterwards. Several tests
 * rely on Linux-specific things: /proc/self/exe, /dev/full, libm.so.6, Unix domain sockets and
 * RLIMIT_FSIZE.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/os/CStrings.hpp"
#include "platform/os/DynamicLibrary.hpp"
#include "platform/os/Files.hpp"
#include "platform/os/Paths.hpp"
#include "platform/os/Process.hpp"

using namespace zil::os;
namespace fs = std::filesystem;

namespace {

// A fresh temporary directory per test.
class OsTest : public ::testing::Test {
 protected:
  // The directory is removed before it is created, so anything left under the same name by an
  // earlier crashed run does not leak into this test.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("os_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir_;
};

// Renders PathParts as "[directory|stem|extension]", so a whole split can be compared as a single
// string.
std::string parts(const PathParts& p) {
  return "[" + p.directory + "|" + p.stem + "|" + p.extension + "]";
}

std::vector<std::string> partsList(const std::vector<PathParts>& list) {
  std::vector<std::string> out;
  for (const PathParts& p : list) out.push_back(parts(p));
  return out;
}

// Worked examples: "." segments are dropped and ".." removes the previous segment, but at the root
// it stays at the root. Repeated slashes collapse and a trailing slash is dropped, so
// "/a/../../b/" gives "/b". An empty or relative input is resolved against the current directory.
TEST(OsPaths, AbsolutePathNormalises) {
  const std::string cwd = currentDirectory();
  ASSERT_FALSE(cwd.empty());
  EXPECT_EQ(absolutePath(""), cwd);
  EXPECT_EQ(absolutePath("x/./y/.."), joinPath(cwd, "x"));
  EXPECT_EQ(absolutePath("/a/./b//c/../d"), "/a/b/d");
  EXPECT_EQ(absolutePath("/"), "/");
  EXPECT_EQ(absolutePath("/../.."), "/");
  EXPECT_EQ(absolutePath("/a/../../b/"), "/b");
  EXPECT_EQ(resolveAbsolutePath("/a/./b"), "/a/b");
  EXPECT_TRUE(isAbsolutePath("/x"));
  EXPECT_FALSE(isAbsolutePath("x/"));
  EXPECT_FALSE(isAbsolutePath(""));
}

// joinPath adds "/" only when the first part ends in neither "/" nor "\\". It does not strip a
// leading slash from the second part, so "a" and "/b" give "a//b".
TEST(OsPaths, JoinAndSplit) {
  EXPECT_EQ(joinPath("a/", "b"), "a/b");
  EXPECT_EQ(joinPath("a\\", "b"), "a\\b");
  EXPECT_EQ(joinPath("", "b"), "b");
  EXPECT_EQ(joinPath("a", "/b"), "a//b");

  struct Case {
    const char* path;
    const char* expected;
  };
  // The extension is whatever follows the last dot of the final component. So "a.tar.gz" splits
  // into stem "a.tar" and extension "gz", while the dot in "d.x/f" is ignored. A name with only a
  // leading dot is all extension, and a trailing slash leaves the stem empty. Each case starts
  // from "junk" fields to prove that splitPath overwrites all three.
  const Case cases[] = {
      {"/d/e/f.txt", "[/d/e|f|txt]"}, {"f", "[|f|]"},
      {"/d/e/", "[/d/e||]"},          {".profile", "[||profile]"},
      {"a.tar.gz", "[|a.tar|gz]"},    {"", "[||]"},
      {"d.x/f", "[d.x|f|]"},
  };
  for (const Case& c : cases) {
    PathParts p{"junk", "junk", "junk"};
    EXPECT_TRUE(splitPath(c.path, p));
    EXPECT_EQ(parts(p), c.expected) << c.path;
  }
  PathParts p;
  splitPath("/d/e/f.txt", p);
  EXPECT_EQ(joinPathParts(p), "/d/e/f.txt");
  // An empty extension adds no dot.
  EXPECT_EQ(joinPathParts(PathParts{"f", "", ""}), "f");
  EXPECT_TRUE(hasExtension("a/b.c"));
  EXPECT_FALSE(hasExtension("a.b/c"));
}

// When there is no slash, dirName returns its input, but fileNameOf throws std::out_of_range.
// splitPathAtSlashes keeps empty pieces for a leading slash and for doubled slashes, drops the
// piece after a trailing slash, and returns nothing for "".
TEST(OsPaths, PathPieces) {
  EXPECT_EQ(dirName("/a/b/c"), "/a/b");
  EXPECT_EQ(dirName("c"), "c");
  EXPECT_EQ(baseName("/a/b/c"), "c");
  EXPECT_EQ(baseName("c"), "c");
  EXPECT_EQ(fileNameOf("a/b.so"), "b.so");
  EXPECT_THROW(fileNameOf("b.so"), std::out_of_range);
  EXPECT_EQ(copyPath("x/y"), "x/y");
  EXPECT_EQ(libraryFileName("Ops"), "libOps.so");
  EXPECT_EQ(splitPathAtSlashes("/a//b/"), (std::vector<std::string>{"", "a", "", "b"}));
  EXPECT_EQ(splitPathAtSlashes("a"), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(splitPathAtSlashes("").empty());
}

// The files are written in the order a, c, b but expected in descending name order. The
// subdirectory appears once, with the full path in the directory field and an empty stem and
// extension, and its contents are not listed.
TEST_F(OsTest, ListDirectoryIsOneLevelInReverseOrder) {
  write("a.txt", "a");
  write("c.bin", "c");
  fs::create_directory(dir_ / "b");
  write("b/inner.txt", "i");
  const std::string p = dir_.string();
  std::vector<PathParts> out;
  ASSERT_TRUE(listDirectory(p, out));
  EXPECT_EQ(partsList(out), (std::vector<std::string>{"[" + p + "|c|bin]", "[" + p + "/b||]",
                                                      "[" + p + "|a|txt]"}));
}

// Inside each directory, its contents come before its own entry, and top-level entries run in
// descending name order. The symlink to a directory is listed like a directory but not followed,
// so hidden.txt appears only once. Passing true drops the directory entries. A depth of 0 lists
// nothing yet still succeeds, while a missing directory fails.
TEST_F(OsTest, RecursiveListingPutsContentsBeforeTheirDirectory) {
  write("a.txt", "a");
  fs::create_directories(dir_ / "b" / "deep");
  write("b/inner.txt", "i");
  write("b/deep/z", "z");
  fs::create_directory(dir_ / "target");
  write("target/hidden.txt", "h");
  fs::create_directory_symlink(dir_ / "target", dir_ / "link");
  const std::string p = dir_.string();

  std::vector<PathParts> all;
  ASSERT_TRUE(listDirectoryRecursive(p, all, false));
  EXPECT_EQ(partsList(all), (std::vector<std::string>{
                                "[" + p + "/target|hidden|txt]",
                                "[" + p + "/target||]",
                                "[" + p + "/link||]",  // listed, not descended into
                                "[" + p + "/b|inner|txt]",
                                "[" + p + "/b/deep|z|]",
                                "[" + p + "/b/deep||]",
                                "[" + p + "/b||]",
                                "[" + p + "|a|txt]",
                            }));

  std::vector<PathParts> files;
  ASSERT_TRUE(listDirectoryRecursive(p, files, true));
  EXPECT_EQ(partsList(files),
            (std::vector<std::string>{"[" + p + "/target|hidden|txt]", "[" + p + "/b|inner|txt]",
                                      "[" + p + "/b/deep|z|]", "[" + p + "|a|txt]"}));

  std::vector<PathParts> none;
  EXPECT_TRUE(listDirectoryTree(p, none, false, 0));
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(listDirectory(path("missing"), none));
}

// Binding a Unix domain socket creates a filesystem entry that is neither a regular file nor a
// directory. The sun_path size is checked first because the temporary path could be longer than
// that buffer. The recursive listing shows the socket as a plain file entry.
TEST_F(OsTest, SocketIsNeitherDirectoryNorDescended) {
  const std::string socketPath = path("sock");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  EXPECT_TRUE(fileExists(socketPath));
  EXPECT_FALSE(isDirectory(socketPath));
  EXPECT_TRUE(isDirectory(dir_.string()));
  EXPECT_FALSE(isDirectory(path("missing")));

  std::vector<PathParts> out;
  ASSERT_TRUE(listDirectoryRecursive(dir_.string(), out, false));
  EXPECT_EQ(partsList(out), (std::vector<std::string>{"[" + dir_.string() + "|sock|]"}));
  ::close(fd);
}

// The copy keeps the source's 0600 mode. It fails on a missing source, on a destination whose
// directory does not exist, and on /dev/full, where writes fail.
TEST_F(OsTest, CopyFileCopiesBytesAndMode) {
  const std::string content(20000, 'q');
  write("src", content);
  fs::permissions(dir_ / "src", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(copyFile(path("src"), path("dst")));
  EXPECT_EQ(read("dst"), content);
  EXPECT_EQ(fs::status(dir_ / "dst").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(copyFile(path("missing"), path("dst2")));
  EXPECT_FALSE(copyFile(path("src"), path("no-dir/dst")));
  EXPECT_FALSE(copyFile(path("src"), "/dev/full"));
}

// The copy is refused whether the destination is the same path, a symlink to it or a hard link to
// it. Comparing path strings alone would catch only the first, and truncating the destination
// would destroy the source.
TEST_F(OsTest, CopyFileOntoItselfKeepsTheFile) {
  write("src", "precious");
  fs::create_symlink(dir_ / "src", dir_ / "alias");
  fs::create_hard_link(dir_ / "src", dir_ / "hard");
  for (const char* destination : {"src", "alias", "hard"}) {
    EXPECT_FALSE(copyFile(path("src"), path(destination))) << destination;
    EXPECT_EQ(read("src"), "precious") << destination;
  }
}

// Ignoring SIGXFSZ makes a write past the 9000-byte limit return an error instead of killing the
// process. The limit and the handler are restored before any assertion, so a failure cannot leave
// them set. The destination keeps the 9000 bytes that were written; nothing removes the partial
// file.
TEST_F(OsTest, CopyFileFailsOnShortWrite) {
  write("src", std::string(10000, 'w'));
  // A file-size limit makes the second chunk's write short and the retry fail.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 9000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool copied = copyFile(path("src"), path("dst"));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedHandler);
  EXPECT_FALSE(copied);
  EXPECT_EQ(fs::file_size(dir_ / "dst"), 9000u);
}

// Passing true lets renameFile replace an existing destination. A failed rename leaves the
// destination unchanged, and removeFile reports false once the file is gone.
TEST_F(OsTest, RenameKeepsDestinationWhenRenameFails) {
  write("dst", "keep");
  EXPECT_FALSE(renameFile(path("missing"), path("dst"), true));
  EXPECT_EQ(read("dst"), "keep");
  write("src", "new");
  EXPECT_TRUE(renameFile(path("src"), path("dst"), true));
  EXPECT_EQ(read("dst"), "new");
  EXPECT_FALSE(fileExists(path("src")));
  EXPECT_TRUE(removeFile(path("dst")));
  EXPECT_FALSE(removeFile(path("dst")));
}

// The buffer starts zeroed, so three bytes read into it still make a terminated string. The second
// read returning "345" shows that fileSize does not move the file offset. Once the descriptor is
// closed, fileSize returns -1.
TEST_F(OsTest, DescriptorsAndSymlinks) {
  write("data", "0123456789");
  const int fd = openFile(path("data"), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  char buffer[4] = {};
  EXPECT_EQ(readFile(fd, buffer, 3), 3);
  EXPECT_EQ(fileSize(fd), 10);
  EXPECT_EQ(readFile(fd, buffer, 3), 3);  // position kept by fileSize
  EXPECT_STREQ(buffer, "345");
  EXPECT_EQ(lockFile(fd, LOCK_EX), 0);
  EXPECT_EQ(closeFile(fd), 0);
  EXPECT_EQ(fileSize(fd), -1);
  EXPECT_EQ(openFile(path("missing"), O_RDONLY, 0), -1);

  const int out = openFile(path("out"), O_WRONLY | O_CREAT, 0600);
  EXPECT_EQ(writeFile(out, "abc", 3), 3);
  closeFile(out);
  EXPECT_EQ(read("out"), "abc");

  FILE* stream = openStream(path("out"), "rb");
  ASSERT_NE(stream, nullptr);
  std::fclose(stream);
  EXPECT_EQ(openStream(path("missing"), "rb"), nullptr);

  // createSymlink fails when the link already exists, and readSymlink returns "" for a path that
  // is not a symlink.
  EXPECT_TRUE(createSymlink("data", path("link")));
  EXPECT_EQ(readSymlink(path("link")), "data");
  EXPECT_FALSE(createSymlink("data", path("link")));
  EXPECT_EQ(readSymlink(path("data")), "");
}

// The comparison uses fs::canonical because currentDirectory reports the resolved path. The saved
// directory is restored before the missing-directory check so later tests start where they expect.
TEST_F(OsTest, ChangeDirectory) {
  const std::string saved = currentDirectory();
  ASSERT_TRUE(changeDirectory(dir_.string()));
  EXPECT_EQ(currentDirectory(), fs::canonical(dir_).string());
  EXPECT_EQ(absolutePath("x/../y"), fs::canonical(dir_).string() + "/y");
  ASSERT_TRUE(changeDirectory(saved));
  EXPECT_FALSE(changeDirectory(path("missing")));
}

// getEnvironmentVariable joins the prefix and the key with "_". It returns code 0 with the value,
// or code 2 when the variable is empty or unset. Calling hostName twice returns the same pointer.
TEST(OsEnvironment, VariablesAndProcess) {
  ::setenv("ZILOSTEST_key", "value", 1);
  EXPECT_EQ(getEnvironmentVariable("ZILOSTEST", "key"), std::make_pair(0, std::string("value")));
  ::setenv("ZILOSTEST_key", "", 1);
  const auto empty = getEnvironmentVariable("ZILOSTEST", "key");
  EXPECT_EQ(empty.first, 2);
  EXPECT_EQ(empty.second, "Environment variable does not contain a value");
  ::unsetenv("ZILOSTEST_key");
  EXPECT_EQ(getEnvironmentVariable("ZILOSTEST", "key").first, 2);

  EXPECT_EQ(processId(), ::getpid());
  const char* host = hostName();
  ASSERT_NE(host, nullptr);
  EXPECT_GT(std::strlen(host), 0u);
  EXPECT_EQ(hostName(), host);
  EXPECT_EQ(executablePath(), fs::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(errorText(ENOENT), std::strerror(ENOENT));
}

// boundedStrcpy returns the full source length, 6, even when the copy is cut to size - 1
// characters plus a terminator; with size 0 it writes nothing. boundedStrcat returns the existing
// length plus the source length, 2 + 6 = 8. When there is no terminator within size it returns
// size plus the source length, 3 + 2 = 5, and leaves the buffer untouched. boundedMemcpy copies
// the smaller of the two sizes, and 0 bytes for a null source or a zero-size destination.
TEST(OsCStrings, BoundedCopies) {
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(boundedStrcpy(small, "abcdef", sizeof(small)), 6u);
  EXPECT_STREQ(small, "abc");
  char untouched[2] = {'z', 'z'};
  EXPECT_EQ(boundedStrcpy(untouched, "abcdef", 0), 6u);
  EXPECT_EQ(untouched[0], 'z');

  char buffer[8] = "ab";
  EXPECT_EQ(boundedStrcat(buffer, "cdefgh", sizeof(buffer)), 8u);
  EXPECT_STREQ(buffer, "abcdefg");
  char full[3] = {'a', 'b', 'c'};  // no terminator within size
  EXPECT_EQ(boundedStrcat(full, "de", sizeof(full)), 5u);
  EXPECT_EQ(full[2], 'c');

  char destination[3] = {};
  const char source[5] = {'1', '2', '3', '4', '5'};
  EXPECT_EQ(boundedMemcpy(destination, 3, source, 5), 3u);
  EXPECT_EQ(std::string(destination, 3), "123");
  EXPECT_EQ(boundedMemcpy(destination, 3, nullptr, 5), 0u);
  EXPECT_EQ(boundedMemcpy(destination, 0, source, 5), 0u);

  // The copy keeps at most 3 characters and is released with std::free. tokenizeString carries its
  // position between calls through save and returns null once the string is used up.
  char* copy = duplicateString("abcdef", 3);
  EXPECT_STREQ(copy, "abc");
  std::free(copy);
  char text[] = "a,b";
  char* save = nullptr;
  EXPECT_STREQ(tokenizeString(text, ",", &save), "a");
  EXPECT_STREQ(tokenizeString(nullptr, ",", &save), "b");
  EXPECT_EQ(tokenizeString(nullptr, ",", &save), nullptr);
}

// A lookup that fails returns null and leaves a message for getLibraryError. An address one byte
// inside nan maps back to nan's start. libraryPathOf returns nonzero and fills in the path on
// success; for null it returns 0 and clears the string, which starts as "stale" to show that.
// kDefaultLibraryHandle finds malloc without loading anything.
TEST(OsDynamicLibrary, LoadFindAndUnload) {
  void* handle = loadLibrary("libm.so.6", kLibraryBindNow);
  ASSERT_NE(handle, nullptr) << getLibraryError();
  void* nanFunction = getLibrarySymbol(handle, "nan");
  ASSERT_NE(nanFunction, nullptr);
  EXPECT_EQ(getLibrarySymbol(handle, "no_such_symbol_here"), nullptr);
  EXPECT_NE(getLibraryError(), nullptr);
  EXPECT_EQ(getLibrarySymbol(handle, nullptr), nullptr);
  EXPECT_EQ(nearestSymbolAddress(static_cast<char*>(nanFunction) + 1), nanFunction);
  EXPECT_EQ(nearestSymbolAddress(nullptr), nullptr);
  std::string where = "stale";
  EXPECT_NE(libraryPathOf(nanFunction, where), 0);
  EXPECT_NE(where.find("libm"), std::string::npos) << where;
  EXPECT_EQ(libraryPathOf(nullptr, where), 0);
  EXPECT_EQ(where, "");
  EXPECT_EQ(unloadLibrary(handle), 0);

  EXPECT_NE(getLibrarySymbol(kDefaultLibraryHandle, "malloc"), nullptr);
  EXPECT_EQ(unloadLibrary(nullptr), 0);
  // The dynamic loader requires a binding mode to be named, so a mode of 0 fails even for a
  // library that exists.
  EXPECT_EQ(loadLibrary("libm.so.6", 0), nullptr);  // no binding mode named
  EXPECT_EQ(loadLibrary("/no/such/libNothing.so", kLibraryBindNow), nullptr);
  EXPECT_NE(getLibraryError(), nullptr);
  EXPECT_EQ(mapLibraryPath("x"), std::string("x"));
}

}  // namespace
