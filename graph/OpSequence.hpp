// The ops of a graph in execution order, kept in a wide counted tree (a B+-tree whose branches
// know how many ops lie under each child) with an index from op object to its entries. The
// leaves hold up to 64 entries side by side and the branches up to 64 children, so a tree of a
// million ops is four levels deep: inserting or erasing at any position, finding the op at a
// position and the position of an op all cost O(log n) with a large base, visiting a handful of
// compact nodes instead of a node per level of a binary tree. Nothing walks the list. The list
// as a vector (ops()) is a view rebuilt on the first read after a change other than an append, so
// a pass that edits the graph op by op pays for it only when it reads the whole list again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graph/OpNodeIndex.hpp"

namespace modeltools {

namespace ops {
class IrOp;
}

class OpSequence {
 public:
  using OpPtr = std::shared_ptr<ops::IrOp>;

  OpSequence();

  // The ops in order (a view; see above).
  const std::vector<OpPtr>& ops() const;
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The op at position (below size()).
  const OpPtr& at(size_t position) const;

  // Inserts before position (size() appends). The same op may appear more than once. A failure
  // (out of memory) leaves the sequence as it was.
  void insert(size_t position, OpPtr op);
  void append(OpPtr op) { insert(size(), std::move(op)); }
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
  bool contains(const ops::IrOp* op) const { return firstEntryOf_.contains(op); }
  // Starts loading what a lookup of the op reads first (see NameTable::prefetch).
  void prefetch(const ops::IrOp* op) const { firstEntryOf_.prefetch(op); }

 private:
  using Id = uint32_t;
  static constexpr Id kNone = UINT32_MAX;
  static constexpr uint32_t kLeafCapacity = 64;
  static constexpr uint32_t kBranchCapacity = 64;
  // Levels of branches a tree of 2^32 entries may need, with room to spare.
  static constexpr uint32_t kMaxHeight = 32;

  // One position of the sequence. Entries never move: a leaf holds their ids.
  struct Entry {
    OpPtr op;
    Id leaf = kNone;
    Id nextOfOp = kNone;  // the next entry holding the same op; for a free entry, the next free
  };
  struct Leaf {
    Id parent = kNone;  // for a free leaf, the next free one
    uint32_t size = 0;
    Id entries[kLeafCapacity];
  };
  struct Branch {
    Id parent = kNone;  // for a free branch, the next free one
    uint32_t size = 0;
    Id children[kBranchCapacity];      // leaves when the branch is on the lowest branch level
    uint32_t counts[kBranchCapacity];  // the entries under each child
  };
  // A branch on the way down from the root and the child taken.
  struct Step {
    Id branch;
    uint32_t child;
  };

  // Room for one insertion, so that the insertion itself allocates nothing.
  void reserveForInsert();
  Id newEntry(OpPtr op);
  Id newLeaf();
  Id newBranch();
  void freeLeaf(Id id);
  void freeBranch(Id id);
  void resetRoot();

  // The entry at position (below size()).
  Id entryAt(size_t position) const;
  size_t positionOf(Id entry) const;
  static uint32_t childIndex(const Branch& branch, Id child);
  uint32_t total(Id node, bool isLeaf) const;
  void setParent(Id node, bool isLeaf, Id parent);

  // Puts the new node right after the child path[depth].child of branch path[depth].branch,
  // splitting branches up to the root as they fill.
  void addChild(Step* path, uint32_t depth, Id node, uint32_t count);
  // A new root above the old one (left) and the node split off it (right).
  void growRoot(Id left, uint32_t leftCount, Id right, uint32_t rightCount);
  void removeEntry(Id entry);
  // After node (depth below the root; leaves at height_) lost entries or children: an empty node
  // goes, a sparse one joins a neighbour when both fit in one node, and a root branch with a
  // single child gives way to it.
  void rebalance(Id node, uint32_t depth);
  void removeChild(Id branch, uint32_t index, uint32_t depth);

  void linkEntry(const ops::IrOp* op, Id entry);
  void unlinkEntry(const ops::IrOp* op, Id entry);
  std::vector<Id> entriesOf(const ops::IrOp* op) const;
  void collect(Id node, uint32_t height) const;

  std::vector<Entry> entries_;
  std::vector<Leaf> leaves_;
  std::vector<Branch> branches_;
  // Freed entries, leaves and branches, chained (kNone ends a chain): reusing allocates nothing.
  Id freeEntry_ = kNone;
  Id freeLeaf_ = kNone;
  Id freeBranch_ = kNone;
  Id root_ = kNone;      // a leaf when height_ is 0
  uint32_t height_ = 0;  // the levels of branches above the leaves
  size_t size_ = 0;
  // Per op, the first of its entries (the others follow through nextOfOp).
  OpNodeIndex firstEntryOf_;

  mutable std::vector<OpPtr> view_;
  mutable bool viewStale_ = false;
};

}  // namespace modeltools
