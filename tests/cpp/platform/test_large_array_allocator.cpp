// The allocator of the graph indexes' arrays: small arrays as usual, large ones on huge-page
// boundaries, and a vector that grows across the threshold keeps its elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/LargeArrayAllocator.hpp"

namespace platform_test {
namespace {

using modeltools::LargeArray;
using modeltools::LargeArrayAllocator;

TEST(LargeArrayAllocator, LargeArraysSitOnHugePageBoundaries) {
  LargeArrayAllocator<uint64_t> allocator;
  constexpr size_t kBoundary = LargeArrayAllocator<uint64_t>::kHugePageBytes;
  const size_t large = kBoundary / sizeof(uint64_t) + 3;  // just over: rounded up inside
  uint64_t* memory = allocator.allocate(large);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % kBoundary, 0u);
  for (size_t i = 0; i < large; ++i) memory[i] = i;
  EXPECT_EQ(memory[large - 1], large - 1);
  allocator.deallocate(memory, large);
  uint64_t* small = allocator.allocate(10);
  small[9] = 9;
  allocator.deallocate(small, 10);
  EXPECT_THROW(static_cast<void>(allocator.allocate(SIZE_MAX / 4)), std::bad_array_new_length);
}

TEST(LargeArrayAllocator, VectorsGrowAcrossTheThresholdWithTheirElements) {
  LargeArray<std::string> names;
  const size_t count = 3 * LargeArrayAllocator<std::string>::kHugePageBytes / sizeof(std::string);
  for (size_t i = 0; i < count; ++i) names.push_back("name_" + std::to_string(i));
  for (size_t i = 0; i < count; i += 997) ASSERT_EQ(names[i], "name_" + std::to_string(i));
  names.clear();
  names.shrink_to_fit();
  EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace platform_test
