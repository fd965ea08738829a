/*
 * Tests the zil::log logger through its C-style entry points: line layout from formatLogLine,
 * level filtering in the default and file callbacks, level and output overrides read from
 * environment variables, the shared log file, and the handle registry. The environment variables,
 * the override flag set by setEnvironmentOverride and the open log file are process-wide state
 * shared by every test. The fixture therefore clears all three before and after each test. Order
 * matters: the variables and the override flag must be set before a Logger is built, because
 * construction is when the tests see them take effect.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/log/LogOutput.hpp"
#include "platform/log/Logger.hpp"
#include "platform/log/LoggerRegistry.hpp"

using namespace zil::log;
namespace fs = std::filesystem;

namespace {

// Each variable name is the prefix "TAVREL_MOVLE_LOG", an underscore and a key. readEnvLogLevel
// and getLogOutputLocation take the prefix and the key separately and join them the same way, as
// the calls further down show.
const char* const kLevelVariable = "TAVREL_MOVLE_LOG_log_level";
const char* const kOutputVariable = "TAVREL_MOVLE_LOG_output_location";

// formatLogLine takes a va_list, so this variadic wrapper is needed to build one from ordinary
// arguments. The line lands in a 256-byte stack buffer and is returned up to its terminator.
std::string formatLine(uint32_t level, uint64_t elapsedNs, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  formatLogLine(buffer, sizeof(buffer), format, level, elapsedNs, args);
  va_end(args);
  return buffer;
}

// Calls fileLogCallback directly, with no Logger and so no level filter. This lets the tests check
// the callback's own cutting and its behaviour when no file is open.
void writeToFile(uint32_t level, uint64_t elapsedNs, const char* format, ...) {
  va_list args;
  va_start(args, format);
  fileLogCallback(format, level, elapsedNs, args);
  va_end(args);
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts the entries of /proc/self/fd. The tests only compare counts between calls, so any
// descriptor the listing itself uses cancels out.
size_t openDescriptorCount() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Every test starts without environment overrides, log file or override flag.
class LoggerTest : public ::testing::Test {
 protected:
  // Resetting in both SetUp and TearDown keeps a failing test, or earlier code in the process,
  // from leaving variables, the override flag or an open file behind for the next test.
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    fs::remove_all(dir_);
  }
  // Turns the override off with 5 as its maximum level, and closes any file left open so that
  // fileLogCallback starts with nothing to write to.
  void reset() {
    ::unsetenv(kLevelVariable);
    ::unsetenv(kOutputVariable);
    setEnvironmentOverride(false, 5);
    closeLogFile();
  }
  // The process id and the test name keep concurrent runs and different tests out of each other's
  // directories. Only the tests that write files create it.
  fs::path dir_ =
      fs::temp_directory_path() / ("logger_test_" + std::to_string(::getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

// Worked example: 12340000 ns is 12.34 ms, printed with one decimal and right-aligned as "
// 12.3ms". Levels 1 to 5 get their names in a 7-character bracket, 0x7fffffff gets UNKNOWN, and 0
// or 9 get blanks. 123456789000000 ns is 123456789.0 ms, which is wider than the field and is
// printed in full.
TEST_F(LoggerTest, LineLayoutShowsMillisecondsAndLevelName) {
  struct Case {
    uint32_t level;
    const char* expected;
  };
  const Case cases[] = {
      {1, "    12.3ms [ ERROR ] abc"}, {2, "    12.3ms [WARNING] abc"},
      {3, "    12.3ms [  INFO ] abc"}, {4, "    12.3ms [VERBOSE] abc"},
      {5, "    12.3ms [ DEBUG ] abc"}, {0x7fffffff, "    12.3ms [UNKNOWN] abc"},
      {9, "    12.3ms [       ] abc"}, {0, "    12.3ms [       ] abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatLine(c.level, 12340000, "%s", "abc"), c.expected) << c.level;
  }
  EXPECT_EQ(formatLine(2, 123456789000000ull, "n=%d", 7), "123456789.0ms [WARNING] n=7");
}

// A null callback selects defaultLogCallback. The error output starts at 99 so the test can see
// createLogger overwrite it.
TEST_F(LoggerTest, DefaultCallbackPrintsPassedLevelsOnly) {
  uint64_t error = 99;
  const uint64_t handle = createLogger(nullptr, 3, &error, false, 5);
  EXPECT_EQ(error, kLogErrorNone);
  ASSERT_TRUE(isLoggerHandleValid(handle));
  auto logger = getLogger(handle);
  ASSERT_TRUE(logger);
  EXPECT_EQ(logger->callback(), &defaultLogCallback);

  ::testing::internal::CaptureStdout();
  logger->log(3, __FILE__, __LINE__, "shown %d", 1);
  logger->log(4, __FILE__, __LINE__, "hidden %d", 2);
  // Level 3 passes and level 4 is filtered out. The default callback adds a newline even when the
  // text already ends in one, so the expected output holds "\n\n".
  logger->log(2, __FILE__, __LINE__, "ends in newline\n");
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ms [  INFO ] shown 1\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("hidden"), std::string::npos) << out;
  EXPECT_NE(out.find("ms [WARNING] ends in newline\n\n"), std::string::npos) << out;
  EXPECT_EQ(LoggerRegistry::instance().erase(handle), 1u);
}

// The 3000 characters, together with the line prefix, are cut to 1023 characters before the
// newline is added. The whole capture therefore stays a single line of exactly 1024 bytes.
TEST_F(LoggerTest, DefaultCallbackCutsLongLines) {
  const std::string longText(3000, 'x');
  ::testing::internal::CaptureStdout();
  uint64_t error = 0;
  const uint64_t handle = createLogger(nullptr, 5, &error, false, 5);
  getLogger(handle)->log(1, __FILE__, __LINE__, "%s", longText.c_str());
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.size(), 1024u);  // 1023 characters and the newline
  LoggerRegistry::instance().erase(handle);
}

// Levels outside 1..5 return handle 0 and report kLogErrorUnsupportedLevel, and handle 0 is never
// valid. When the error pointer is null the level is not checked, so level 0 is stored as given.
TEST_F(LoggerTest, UnsupportedLevelsRegisterNothing) {
  for (int32_t level : {0, 6, -1}) {
    uint64_t error = 0;
    EXPECT_EQ(createLogger(nullptr, level, &error, false, 5), 0u);
    EXPECT_EQ(error, kLogErrorUnsupportedLevel);
  }
  EXPECT_FALSE(isLoggerHandleValid(0));
  EXPECT_FALSE(getLogger(0));

  // Without an error output no level test applies.
  const uint64_t handle = createLogger(nullptr, 0, nullptr, false, 5);
  ASSERT_TRUE(isLoggerHandleValid(handle));
  EXPECT_EQ(getLogger(handle)->logLevel(), 0);
  LoggerRegistry::instance().erase(handle);
}

// An out-of-range level is rejected with false and leaves the current level unchanged.
TEST_F(LoggerTest, SetLogLevelAcceptsOneToFive) {
  Logger logger(nullptr, 3, nullptr);
  EXPECT_FALSE(logger.setLogLevel(0));
  EXPECT_FALSE(logger.setLogLevel(6));
  EXPECT_EQ(logger.logLevel(), 3);
  EXPECT_TRUE(logger.setLogLevel(5));
  EXPECT_EQ(logger.logLevel(), 5);
}

// With the override on, the variable's "4" replaces the requested 1. Later setLogLevel calls
// report success but leave the level at 4, even for 9, which a logger without the override would
// reject.
TEST_F(LoggerTest, EnvironmentLevelOverridesRequestedLevel) {
  ::setenv(kLevelVariable, "4", 1);
  uint64_t error = 0;
  const uint64_t handle = createLogger(nullptr, 1, &error, true, 5);
  auto logger = getLogger(handle);
  ASSERT_TRUE(logger);
  EXPECT_EQ(error, kLogErrorNone);
  EXPECT_EQ(logger->logLevel(), 4);
  EXPECT_TRUE(logger->setLogLevel(2));
  EXPECT_EQ(logger->logLevel(), 4);
  EXPECT_TRUE(logger->setLogLevel(9));  // the environment's level wins, whatever is asked
  EXPECT_EQ(logger->logLevel(), 4);
  LoggerRegistry::instance().erase(handle);

  // The error output judges the requested level, not the environment's.
  EXPECT_EQ(createLogger(nullptr, 7, &error, true, 5), 0u);
  EXPECT_EQ(error, kLogErrorUnsupportedLevel);
}

// The variable's value is used only when it parses to a level from 1 to maxLevel. "3x" yields 3,
// so only the leading digits count. "4" with a maximum of 3 is refused, as are "10", "0", "", "x"
// and "7"; in each of those cases the requested 1 stays. An absent key makes readEnvLogLevel
// return 0x7fffffff.
TEST_F(LoggerTest, UnusableEnvironmentLevelsAreIgnored) {
  struct Case {
    const char* value;
    int32_t maxLevel;
    int32_t expected;
  };
  const Case cases[] = {{"7", 5, 1}, {"0", 5, 1},  {"", 5, 1},   {"x", 5, 1},
                        {"4", 3, 1}, {"3x", 5, 3}, {"10", 5, 1}, {"5", 5, 5}};
  for (const Case& c : cases) {
    ::setenv(kLevelVariable, c.value, 1);
    setEnvironmentOverride(true, c.maxLevel);
    const Logger logger(nullptr, 1, nullptr);
    EXPECT_EQ(logger.logLevel(), c.expected) << "'" << c.value << "' max " << c.maxLevel;
  }
  ::setenv(kLevelVariable, "4", 1);
  setEnvironmentOverride(false, 5);
  EXPECT_EQ(Logger(nullptr, 2, nullptr).logLevel(), 2);  // override off: variable unread
  EXPECT_EQ(readEnvLogLevel("TAVREL_MOVLE_LOG", "log_level"), 4);
  EXPECT_EQ(readEnvLogLevel("TAVREL_MOVLE_LOG", "no_such_key"), 0x7fffffff);
}

// With the override on, an output location replaces even a caller's own callback with
// fileLogCallback. The file is created at construction with mode 0600. Lines are appended in call
// order, and the level filter still applies. readAll run right after log already sees each line,
// so every write reaches the file before log returns.
TEST_F(LoggerTest, OutputLocationRedirectsToAppendedLogFile) {
  fs::create_directories(dir_);
  const fs::path path = dir_ / "run.log";
  ::setenv(kOutputVariable, path.c_str(), 1);
  const auto callerCallback = [](const char*, uint32_t, uint64_t, va_list) {};
  uint64_t error = 0;
  const uint64_t handle = createLogger(callerCallback, 3, &error, true, 5);
  auto logger = getLogger(handle);
  ASSERT_TRUE(logger);
  EXPECT_EQ(logger->callback(), &fileLogCallback);
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  logger->log(2, __FILE__, __LINE__, "first %s\n", "line");
  logger->log(4, __FILE__, __LINE__, "filtered\n");
  logger->log(1, __FILE__, __LINE__, "second\n");
  const std::string text = readAll(path);
  EXPECT_NE(text.find("ms [WARNING] first line\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("filtered"), std::string::npos);
  EXPECT_LT(text.find("first line"), text.find("ms [ ERROR ] second\n"));
  LoggerRegistry::instance().erase(handle);
}

// Worked example: a 21-character prefix and 2000 'y' characters are cut to 511 bytes. The next
// line, the prefix plus "ok\n", adds exactly 24 bytes, so unlike the default callback this one
// adds no newline of its own. Here 1500000 ns prints as 1.5 ms. Writes made before opening or
// after closing the file are dropped.
TEST_F(LoggerTest, FileCallbackWritesAtMost511BytesAndNothingWithoutFile) {
  fs::create_directories(dir_);
  const fs::path path = dir_ / "cut.log";
  const std::string longText(2000, 'y');
  writeToFile(2, 0, "%s", longText.c_str());  // no file open: dropped
  openLogFile(path);
  ASSERT_TRUE(isLogFileOpen());
  writeToFile(2, 0, "%s", longText.c_str());
  std::string text = readAll(path);
  EXPECT_EQ(text.size(), 511u);
  EXPECT_EQ(text.substr(0, 21), "     0.0ms [WARNING] ");  // elapsed 0 stays 0.0
  writeToFile(1, 1500000, "ok\n");
  EXPECT_EQ(readAll(path).substr(511), "     1.5ms [ ERROR ] ok\n");
  closeLogFile();
  writeToFile(1, 0, "after close\n");
  EXPECT_EQ(readAll(path).size(), 511u + 24u);
}

TEST_F(LoggerTest, LogFileIsPrivateAndReplacedFilesAreClosed) {
  fs::create_directories(dir_);
  const fs::path first = dir_ / "first.log";
  const fs::path second = dir_ / "second.log";
  openLogFile(first);
  EXPECT_EQ(fs::status(first).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const size_t descriptors = openDescriptorCount();
  // Opening a second file leaves the descriptor count unchanged, so the first file is closed when
  // it is replaced. closeLogFile then frees the last descriptor.
  openLogFile(second);
  EXPECT_EQ(openDescriptorCount(), descriptors);
  closeLogFile();
  EXPECT_EQ(openDescriptorCount(), descriptors - 1);

  // The location probe creates the file 0600 and keeps no descriptor.
  const fs::path probed = dir_ / "probed.log";
  ::setenv(kOutputVariable, probed.c_str(), 1);
  EXPECT_EQ(getLogOutputLocation("TAVREL_MOVLE_LOG", "output_location"), probed.string());
  EXPECT_EQ(openDescriptorCount(), descriptors - 1);
  EXPECT_EQ(fs::status(probed).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(getLogOutputLocation("TAVREL_MOVLE_LOG", "output_location"), probed.string());
}

// A location whose directory does not exist, or an empty location, yields "". The logger then
// keeps the default callback and opens no file.
TEST_F(LoggerTest, UnusableOutputLocationKeepsCallback) {
  ::setenv(kOutputVariable, "/nonexistent-dir/for/log.txt", 1);
  EXPECT_EQ(getLogOutputLocation("TAVREL_MOVLE_LOG", "output_location"), "");
  setEnvironmentOverride(true, 5);
  const Logger logger(nullptr, 3, nullptr);
  EXPECT_EQ(logger.callback(), &defaultLogCallback);
  EXPECT_FALSE(isLogFileOpen());
  ::setenv(kOutputVariable, "", 1);
  EXPECT_EQ(getLogOutputLocation("TAVREL_MOVLE_LOG", "output_location"), "");
}

// The same logger inserted twice gets the same handle, and handleOf computes it from the pointer
// alone. erase returns how many entries it removed. A null logger can be inserted, but its handle
// is not valid.
TEST_F(LoggerTest, RegistryHandlesAndErase) {
  auto logger = std::make_shared<Logger>(nullptr, 2, nullptr);
  auto& registry = LoggerRegistry::instance();
  const uint64_t handle = registry.insert(logger);
  EXPECT_EQ(handle, LoggerRegistry::handleOf(logger.get()));
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(getLogger(handle), logger);
  EXPECT_EQ(registry.insert(logger), handle);  // same logger, same handle
  EXPECT_EQ(registry.erase(handle), 1u);
  EXPECT_EQ(registry.erase(handle), 0u);
  EXPECT_FALSE(isLoggerHandleValid(handle));
  EXPECT_FALSE(getLogger(handle));

  const uint64_t nullHandle = registry.insert(nullptr);
  EXPECT_EQ(nullHandle, LoggerRegistry::handleOf(nullptr));
  EXPECT_FALSE(isLoggerHandleValid(nullHandle));
}

}  // namespace
