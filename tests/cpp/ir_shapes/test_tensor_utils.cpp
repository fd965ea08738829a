/*
 * Checks the process-wide tensor id counter, the narrowing of data types and the rewriting of
 * names into identifiers. kFirstIdOfProcess is drawn during static initialization, before any test
 * runs, so the first id can be checked to be 1. Across threads each id is handed out exactly once,
 * with no gaps. sanitizeName replaces each byte that isInvalidNameChar rejects with an underscore.
 * It prefixes one when the result would be empty or would start with a digit.
 */
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ExpectThrow.hpp"
#include "ir/IrTensorUtils.hpp"

using namespace modeltools;

namespace {
// Taken while the test program loads, before any test makes a tensor.
const uint32_t kFirstIdOfProcess = nextTensorId();
}  // namespace

TEST(TensorIds, StartAtOneAndIncrease) {
  // Holds only if nothing drew an id before this namespace-scope constant was initialized.
  EXPECT_EQ(kFirstIdOfProcess, 1u);
  const uint32_t a = nextTensorId();
  const uint32_t b = nextTensorId();
  EXPECT_GT(a, kFirstIdOfProcess);
  // Consecutive calls in one thread differ by exactly one.
  EXPECT_EQ(b, a + 1);
}

TEST(TensorIds, ConcurrentCallersGetDistinctIds) {
  constexpr int kThreads = 8;
  // 8 threads of 20000 calls each draw 160000 ids in all.
  constexpr int kPerThread = 20000;
  std::vector<std::vector<uint32_t>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&ids, t] {
      ids[t].reserve(kPerThread);
      for (int i = 0; i < kPerThread; ++i) ids[t].push_back(nextTensorId());
    });
  }
  for (auto& thread : threads) thread.join();
  std::vector<uint32_t> all;
  for (const auto& part : ids) {
    // Ids drawn by a single thread always increase.
    EXPECT_TRUE(std::is_sorted(part.begin(), part.end()));
    all.insert(all.end(), part.begin(), part.end());
  }
  std::sort(all.begin(), all.end());
  // After sorting, any duplicate id would sit next to its twin.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  // No id was skipped: the ids form one contiguous run.
  EXPECT_EQ(all.back() - all.front() + 1, all.size());
}

TEST(DataTypes, OnlySigned64BitIntegersNarrow) {
  // The static_assert requires narrowInt64DataType to be usable in a constant expression.
  static_assert(narrowInt64DataType(ZIL_DATATYPE_INT_64) == ZIL_DATATYPE_INT_32);
  EXPECT_EQ(narrowInt64DataType(ZIL_DATATYPE_INT_64), ZIL_DATATYPE_INT_32);
  // The unsigned 64-bit type and all other types pass through unchanged.
  for (Zil_DataType_t t :
       {ZIL_DATATYPE_UINT_64, ZIL_DATATYPE_INT_32, ZIL_DATATYPE_FLOAT_32, ZIL_DATATYPE_UNDEFINED}) {
    EXPECT_EQ(narrowInt64DataType(t), t);
  }
}

TEST(Names, SanitizedIntoIdentifiers) {
  struct Case {
    std::string name, expected;
  };
  const Case cases[] = {
      {"conv/1.weight", "conv_1_weight"},
      {"1abc", "_1abc"},
      {"a-b", "a_b"},
      {"_x", "_x"},
      {"", "_"},
      {"9", "_9"},
      {"-a", "_a"},
      {"Zz09_", "Zz09_"},
      {"h\xc3\xa9llo", "h__llo"},
      {std::string("a\0b", 3), "a_b"},
      {"\xff"
       "x",
       "_x"},
  };
  // Streams the input name into the failure message.
  for (const Case& c : cases) EXPECT_EQ(sanitizeName(c.name), c.expected) << c.name;

  EXPECT_FALSE(isInvalidNameChar('a'));
  EXPECT_FALSE(isInvalidNameChar('Z'));
  EXPECT_FALSE(isInvalidNameChar('0'));
  EXPECT_FALSE(isInvalidNameChar('_'));
  // The set includes the characters just outside the letter ranges ('@', '[', '`', '{'), bytes of
  // 0x80 and above, and NUL.
  for (char c : {' ', '.', '/', '-', '@', '[', '`', '{', '\x80', '\xff', '\0'}) {
    EXPECT_TRUE(isInvalidNameChar(c)) << static_cast<int>(c);
  }
}
