// The ops of a graph in execution order, with an index from op object to position. Each entry
// carries a sequence key that grows along the list: appended ops get the next key, ops inserted
// between two neighbours a key between theirs (the keys are renumbered in the rare case that no
// key is left between them). Finding the position of an op looks its key up and binary-searches
// the key list, so it never walks the list. Inserting or erasing in the middle moves the tail of
// the list, as a vector does; appending costs O(1) on average.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace modeltools {

namespace ops {
class IrOp;
}

class OpSequence {
 public:
  using OpPtr = std::shared_ptr<ops::IrOp>;

  const std::vector<OpPtr>& ops() const { return ops_; }
  size_t size() const { return ops_.size(); }
  bool empty() const { return ops_.empty(); }

  // Inserts before position (size() appends). The same op may appear more than once.
  void insert(size_t position, OpPtr op);
  void append(OpPtr op) { insert(ops_.size(), std::move(op)); }
  void erase(size_t position);
  // Erases every occurrence of the op; returns how many there were.
  size_t eraseAll(const ops::IrOp* op);
  // Puts newOp in every position that op holds; returns how many there were.
  size_t replaceAll(const ops::IrOp* op, const OpPtr& newOp);
  // Moves the entry at from so that it ends at position to (both below size()).
  void move(size_t from, size_t to);
  void clear();

  // The position of the first occurrence of the op, or size() when it is absent.
  size_t indexOf(const ops::IrOp* op) const;
  bool contains(const ops::IrOp* op) const { return keysOf_.contains(op); }

 private:
  // A key for a new entry at position, renumbering first when none is free there.
  uint64_t freeKeyAt(size_t position);
  void renumber();
  size_t positionOfKey(uint64_t key) const;
  void forgetKey(const ops::IrOp* op, uint64_t key);

  std::vector<OpPtr> ops_;
  std::vector<uint64_t> keys_;  // ascending, one per entry of ops_
  std::unordered_multimap<const ops::IrOp*, uint64_t> keysOf_;
};

}  // namespace modeltools
