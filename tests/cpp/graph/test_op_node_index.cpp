// The op sequence's op-to-node index against a standard map, under mixed adds and erasures.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "graph/OpNodeIndex.hpp"

namespace graph_test {
namespace {

using modeltools::OpNodeIndex;

// Keys are addresses in one array, so they share high bits and run in steps of the element size:
// the clustering real op addresses show.
OpNodeIndex::Key keyAt(const std::vector<uint64_t>& storage, size_t i) {
  return reinterpret_cast<OpNodeIndex::Key>(&storage[i]);
}

TEST(OpNodeIndex, AgreesWithAStandardMapThroughGrowthAndErasure) {
  std::vector<uint64_t> storage(5000);
  OpNodeIndex index;
  std::unordered_map<OpNodeIndex::Key, uint32_t> reference;
  std::mt19937 random(7);
  for (int step = 0; step < 60000; ++step) {
    const auto key = keyAt(storage, random() % storage.size());
    const auto value = static_cast<uint32_t>(random());
    if (random() % 3 == 0) {
      EXPECT_EQ(index.erase(key), reference.erase(key) == 1);
    } else {
      const auto [stored, added] = index.tryEmplace(key, value);
      const auto [entry, referenceAdded] = reference.try_emplace(key, value);
      EXPECT_EQ(added, referenceAdded);
      EXPECT_EQ(*stored, entry->second);
      if (random() % 5 == 0) *stored = entry->second = value + 1;  // written through the result
    }
    ASSERT_EQ(index.size(), reference.size());
  }
  for (size_t i = 0; i < storage.size(); ++i) {
    const auto key = keyAt(storage, i);
    const auto found = reference.find(key);
    const uint32_t* value = index.find(key);
    ASSERT_EQ(value != nullptr, found != reference.end()) << i;
    if (value != nullptr) EXPECT_EQ(*value, found->second) << i;
  }
}

TEST(OpNodeIndex, EmptyAndClearedIndexesFindNothing) {
  std::vector<uint64_t> storage(100);
  OpNodeIndex index;
  EXPECT_FALSE(index.contains(keyAt(storage, 0)));
  EXPECT_FALSE(index.erase(keyAt(storage, 0)));
  EXPECT_FALSE(index.contains(nullptr));
  for (size_t i = 0; i < storage.size(); ++i) index.tryEmplace(keyAt(storage, i), 1);
  EXPECT_EQ(index.size(), storage.size());
  index.clear();
  EXPECT_EQ(index.size(), 0u);
  EXPECT_FALSE(index.contains(keyAt(storage, 3)));
  EXPECT_TRUE(index.tryEmplace(keyAt(storage, 3), 9).second);
  EXPECT_EQ(*index.find(keyAt(storage, 3)), 9u);
}

}  // namespace
}  // namespace graph_test
