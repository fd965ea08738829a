#include "graph/OpNodeIndex.hpp"

#include <bit>
#include <utility>

namespace modeltools {

namespace {
constexpr size_t kFirstCapacity = 64;
}

size_t OpNodeIndex::home(Key key) const {
  // Fibonacci hashing: the high bits of the product spread pointers that differ only in their
  // low (aligned) bits.
  const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
  const int shift = 64 - std::countr_zero(slots_.size());
  return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift);
}

size_t OpNodeIndex::probe(Key key) const {
  const size_t mask = slots_.size() - 1;
  size_t at = home(key);
  while (slots_[at].key != nullptr && slots_[at].key != key) at = (at + 1) & mask;
  return at;
}

OpNodeIndex::Value* OpNodeIndex::find(Key key) {
  return const_cast<Value*>(std::as_const(*this).find(key));
}

const OpNodeIndex::Value* OpNodeIndex::find(Key key) const {
  if (size_ == 0 || key == nullptr) return nullptr;
  const Slot& slot = slots_[probe(key)];
  return slot.key == key ? &slot.value : nullptr;
}

std::pair<OpNodeIndex::Value*, bool> OpNodeIndex::tryEmplace(Key key, Value value) {
  if ((size_ + 1) * 2 > slots_.size()) grow();
  Slot& slot = slots_[probe(key)];
  if (slot.key == key) return {&slot.value, false};
  slot = Slot{key, value};
  ++size_;
  return {&slot.value, true};
}

bool OpNodeIndex::erase(Key key) {
  if (size_ == 0 || key == nullptr) return false;
  const size_t mask = slots_.size() - 1;
  size_t hole = probe(key);
  if (slots_[hole].key != key) return false;
  // Backward-shift deletion: every later entry of the run that may move into the hole (its home
  // is not between the hole and itself) does, so no run is broken and no tombstone is left.
  for (size_t at = (hole + 1) & mask; slots_[at].key != nullptr; at = (at + 1) & mask) {
    const size_t wanted = home(slots_[at].key);
    if (((at - wanted) & mask) >= ((at - hole) & mask)) {
      slots_[hole] = slots_[at];
      hole = at;
    }
  }
  slots_[hole] = Slot{};
  --size_;
  return true;
}

void OpNodeIndex::clear() {
  slots_.clear();
  size_ = 0;
}

void OpNodeIndex::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? kFirstCapacity : old.size() * 2, Slot{});
  for (const Slot& slot : old) {
    if (slot.key != nullptr) slots_[probe(slot.key)] = slot;
  }
}

}  // namespace modeltools
