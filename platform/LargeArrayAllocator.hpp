// The allocator of the large arrays behind the graph's indexes (the name tables, the op index and
// the op sequence's nodes). Their lookups land anywhere in the array, so in a large graph each
// one would also miss the address-translation cache; an array of 2 MiB or more is therefore
// placed on 2 MiB boundaries and offered to the system for huge pages (a hint, where the system
// has them; elsewhere nothing changes), which one translation entry covers. Smaller arrays come
// from the default allocator.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace modeltools {

template <class T>
class LargeArrayAllocator {
 public:
  using value_type = T;
  static constexpr size_t kHugePageBytes = size_t{2} << 20;

  LargeArrayAllocator() noexcept = default;
  template <class U>
  LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    if (count > std::numeric_limits<size_t>::max() / sizeof(T) - kHugePageBytes) {
      throw std::bad_array_new_length();
    }
    const size_t bytes = count * sizeof(T);
    if (bytes < kHugePageBytes || alignof(T) > kHugePageBytes) {
      return std::allocator<T>().allocate(count);
    }
    const size_t rounded = (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    void* memory = std::aligned_alloc(kHugePageBytes, rounded);
    if (memory == nullptr) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    madvise(memory, rounded, MADV_HUGEPAGE);  // a hint: refused, it changes nothing
#endif
    return static_cast<T*>(memory);
  }

  void deallocate(T* memory, size_t count) noexcept {
    if (count * sizeof(T) < kHugePageBytes || alignof(T) > kHugePageBytes) {
      std::allocator<T>().deallocate(memory, count);
    } else {
      std::free(memory);
    }
  }

  friend bool operator==(const LargeArrayAllocator&, const LargeArrayAllocator&) { return true; }
};

// A vector on that allocator.
template <class T>
using LargeArray = std::vector<T, LargeArrayAllocator<T>>;

}  // namespace modeltools
