// The op sequence's index from op object to the first of its nodes: an open-addressing table
// (linear probing, power-of-two size, at most half full) holding key and value side by side, so
// that adding, finding and erasing an op touches one run of adjacent slots and growing walks one
// array instead of a node per op.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace modeltools {

namespace ops {
class IrOp;
}

class OpNodeIndex {
 public:
  using Key = const ops::IrOp*;
  using Value = uint32_t;

  // The value of key, or null when the key is absent. Valid until the next insertion or erasure.
  Value* find(Key key);
  const Value* find(Key key) const;
  bool contains(Key key) const { return find(key) != nullptr; }
  // Starts loading the slot where a lookup of key begins (see NameTable::prefetch).
  void prefetch(Key key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[home(key)]);
  }
  // Adds key with value unless it is present; returns the stored value and whether it was added.
  std::pair<Value*, bool> tryEmplace(Key key, Value value);
  // Removes key; returns whether it was present.
  bool erase(Key key);
  void clear();
  size_t size() const { return size_; }

 private:
  struct Slot {
    Key key = nullptr;  // null: empty
    Value value = 0;
  };

  size_t home(Key key) const;
  size_t probe(Key key) const;  // the slot holding key, or the empty slot that ends its run
  void grow();

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace modeltools
