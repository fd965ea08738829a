// Modification stamps: every change of an object that others cache a view of takes a new stamp
// from one process-wide counter, so a cache compares the stamp it saw with the current one and
// knows in O(1) whether the object changed since. Stamps are never reused, so a copy that
// carries another object's stamp also carries that object's content.
#pragma once

#include <atomic>
#include <cstdint>

namespace modeltools {

inline uint64_t nextModificationStamp() {
  static std::atomic<uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace modeltools
