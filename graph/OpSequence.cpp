/*
 * Keeps ops in order as a counted B+-tree: leaves hold entry ids, and each branch holds its
 * children with the number of entries under each, so a position is found by subtracting counts on
 * the way down. Entries, leaves and branches live in three vectors addressed by ids, and freed
 * ones are chained for reuse, entries through nextOfOp and nodes through parent. One op may fill
 * several entries; firstEntryOf_ maps it to one of them and nextOfOp links the others, which
 * indexOf, eraseAll and replaceAll follow. ops() returns a flat vector rebuilt only when stale.
 */
#include "graph/OpSequence.hpp"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace modeltools {

namespace {

// Grows the vector's capacity to at least needed, doubling, so that emplace_back up to needed
// neither throws nor moves the elements.
template <class Vector>
void ensureCapacity(Vector& vector, size_t needed) {
  // Doubling keeps repeated one-slot reservations amortised; with capacity 0 exactly needed is
  // reserved.
  if (vector.capacity() < needed) vector.reserve(std::max(needed, vector.capacity() * 2));
}

}  // namespace

OpSequence::OpSequence() { resetRoot(); }

void OpSequence::resetRoot() {
  // A fresh root is an empty leaf at height 0; when clear calls this after emptying the pools, it
  // becomes leaf 0.
  root_ = newLeaf();
  height_ = 0;
}

// ---- Storage ------------------------------------------------------------------------------------

void OpSequence::reserveForInsert() {
  // Ids must stay below kNone; a tree that size is far beyond any graph.
  if (entries_.size() >= kNone - 1 || branches_.size() >= kNone - kMaxHeight - 1 ||
      height_ + 1 >= kMaxHeight) {
    // kNone marks no entry, node or parent, so no real id may reach it; the height limit keeps the
    // descent within the kMaxHeight steps of insert's path array.
    throw std::length_error("OpSequence: too many ops");
  }
  // With room reserved here, the emplace_back calls of newEntry, newLeaf and newBranch later in
  // insert need no allocation, so a split never stops halfway after the counts on the path were
  // raised.
  if (freeEntry_ == kNone) ensureCapacity(entries_, entries_.size() + 1);
  // A split of the leaf, of every branch above it, and a new root.
  if (freeLeaf_ == kNone) ensureCapacity(leaves_, leaves_.size() + 1);
  ensureCapacity(branches_, branches_.size() + height_ + 1);
}

OpSequence::Id OpSequence::newEntry(OpPtr op) {
  // Freed entries are reused first; nextOfOp is reset because linkEntry expects a newly keyed
  // entry to end its chain.
  Id id = freeEntry_;
  if (id == kNone) {
    id = static_cast<Id>(entries_.size());
    entries_.emplace_back();
  } else {
    freeEntry_ = entries_[id].nextOfOp;
  }
  Entry& entry = entries_[id];
  entry.op = std::move(op);
  entry.leaf = kNone;
  entry.nextOfOp = kNone;
  return id;
}

namespace {

// A leaf or branch from the free chain (linked through parent) or a new one at the end; the
// room for it was reserved.
template <class Nodes>
uint32_t takeNode(Nodes& nodes, uint32_t& freeHead, uint32_t none) {
  // Freed nodes are reused first; size and parent are reset so the node starts empty and detached.
  uint32_t id = freeHead;
  if (id == none) {
    id = static_cast<uint32_t>(nodes.size());
    nodes.emplace_back();
  } else {
    freeHead = nodes[id].parent;
  }
  nodes[id].parent = none;
  nodes[id].size = 0;
  return id;
}

template <class Nodes>
void releaseNode(Nodes& nodes, uint32_t& freeHead, uint32_t id) {
  nodes[id].size = 0;
  nodes[id].parent = freeHead;
  freeHead = id;
}

// How a full node of capacity slots splits for an insertion at slot at: the left half keeps
// keep slots (all of them for an insertion at the end, so that appending fills the nodes), and
// the new slot goes into the left half or the right one.
struct Split {
  uint32_t keep;
  bool intoLeft;
};

Split splitFor(uint32_t at, uint32_t capacity) {
  const uint32_t keep = at == capacity ? capacity : capacity / 2;
  // With capacity 8: at 8 keeps all 8 on the left and the new slot starts the right node; at 4
  // keeps 4 and puts the new slot at the end of the left; at 5 puts it at index 1 of the right.
  return {keep, at < keep || (at == keep && keep < capacity)};
}

}  // namespace

OpSequence::Id OpSequence::newLeaf() { return takeNode(leaves_, freeLeaf_, kNone); }

OpSequence::Id OpSequence::newBranch() { return takeNode(branches_, freeBranch_, kNone); }

void OpSequence::freeLeaf(Id id) { releaseNode(leaves_, freeLeaf_, id); }

void OpSequence::freeBranch(Id id) { releaseNode(branches_, freeBranch_, id); }

// ---- Walking the tree ---------------------------------------------------------------------------

uint32_t OpSequence::childIndex(const Branch& branch, Id child) {
  // child must be one of branch's children: the loop stops only on a match.
  uint32_t index = 0;
  while (branch.children[index] != child) ++index;
  return index;
}

uint32_t OpSequence::total(Id node, bool isLeaf) const {
  if (isLeaf) return leaves_[node].size;
  const Branch& branch = branches_[node];
  return std::accumulate(branch.counts, branch.counts + branch.size, uint32_t{0});
}

void OpSequence::setParent(Id node, bool isLeaf, Id parent) {
  if (isLeaf) {
    leaves_[node].parent = parent;
  } else {
    branches_[node].parent = parent;
  }
}

OpSequence::Id OpSequence::entryAt(size_t position) const {
  Id node = root_;
  for (uint32_t depth = 0; depth < height_; ++depth) {
    const Branch& branch = branches_[node];
    uint32_t child = 0;
    while (position >= branch.counts[child]) position -= branch.counts[child++];
    node = branch.children[child];
  }
  return leaves_[node].entries[position];
}

size_t OpSequence::positionOf(Id entry) const {
  const Id leafId = entries_[entry].leaf;
  const Leaf& leaf = leaves_[leafId];
  size_t position = 0;
  while (leaf.entries[position] != entry) ++position;
  Id child = leafId;
  for (Id parent = leaf.parent; parent != kNone; parent = branches_[parent].parent) {
    const Branch& branch = branches_[parent];
    for (uint32_t index = 0; branch.children[index] != child; ++index) {
      position += branch.counts[index];
    }
    child = parent;
  }
  return position;
}

void OpSequence::collect(Id node, uint32_t height) const {
  if (height == 0) {
    const Leaf& leaf = leaves_[node];
    for (uint32_t i = 0; i < leaf.size; ++i) view_.push_back(entries_[leaf.entries[i]].op);
    return;
  }
  const Branch& branch = branches_[node];
  for (uint32_t i = 0; i < branch.size; ++i) collect(branch.children[i], height - 1);
}

const std::vector<OpSequence::OpPtr>& OpSequence::ops() const {
  // The returned vector is the same object every time; its contents are replaced on the next
  // rebuild.
  if (viewStale_) {
    view_.clear();
    view_.reserve(size_);
    collect(root_, height_);
    viewStale_ = false;
  }
  return view_;
}

const OpSequence::OpPtr& OpSequence::at(size_t position) const {
  if (position >= size_) throw std::out_of_range("OpSequence: position past the end");
  return entries_[entryAt(position)].op;
}

// ---- Inserting ----------------------------------------------------------------------------------

void OpSequence::insert(size_t position, OpPtr op) {
  if (position > size_) throw std::out_of_range("OpSequence: position past the end");
  reserveForInsert();
  const bool appending = position == size_;
  const ops::IrOp* key = op.get();
  const Id id = newEntry(std::move(op));
  // linkEntry may allocate while the index grows, and so may the view push; both come before any
  // count or leaf changes, so undoing them only needs the entry given back.
  try {
    linkEntry(key, id);
    if (appending && !viewStale_) view_.push_back(entries_[id].op);
  } catch (...) {
    // The key is present either because this entry was linked or because the op already had other
    // entries; unlinkEntry leaves the chain alone when this entry is not on it.
    if (firstEntryOf_.contains(key)) unlinkEntry(key, id);
    // The op is moved out so that it is released as the handler ends, after the entry is back on
    // the free chain.
    const OpPtr released = std::move(entries_[id].op);
    entries_[id].nextOfOp = freeEntry_;
    freeEntry_ = id;
    throw;
  }
  if (!appending) viewStale_ = true;

  // Down to the leaf, counting the new entry under every child taken.
  Step path[kMaxHeight];
  Id node = root_;
  size_t offset = position;
  for (uint32_t depth = 0; depth < height_; ++depth) {
    Branch& branch = branches_[node];
    uint32_t child = 0;
    // An offset equal to a child's count stays in that child at its end, and the last child takes
    // whatever remains. Example: counts {3, 5} and position 3 append to the first child.
    while (child + 1 < branch.size && offset > branch.counts[child]) {
      offset -= branch.counts[child++];
    }
    // Counts are raised on the way down; a split later sets the left count and gives the right
    // node its own.
    ++branch.counts[child];
    path[depth] = {node, child};
    node = branch.children[child];
  }
  ++size_;
  const auto at = static_cast<uint32_t>(offset);
  Leaf& leaf = leaves_[node];
  if (leaf.size < kLeafCapacity) {
    std::copy_backward(leaf.entries + at, leaf.entries + leaf.size, leaf.entries + leaf.size + 1);
    leaf.entries[at] = id;
    ++leaf.size;
    entries_[id].leaf = node;
    return;
  }
  // A full leaf splits in half (see splitFor).
  const auto [keep, intoLeft] = splitFor(at, kLeafCapacity);
  const Id rightId = newLeaf();
  Leaf& left = leaves_[node];
  Leaf& right = leaves_[rightId];
  right.size = kLeafCapacity - keep;
  std::copy(left.entries + keep, left.entries + kLeafCapacity, right.entries);
  left.size = keep;
  // Entries moved to the right leaf must point at it, since positionOf and removeEntry start from
  // entry.leaf.
  for (uint32_t i = 0; i < right.size; ++i) entries_[right.entries[i]].leaf = rightId;
  Leaf& target = intoLeft ? left : right;
  const uint32_t targetAt = intoLeft ? at : at - keep;
  std::copy_backward(target.entries + targetAt, target.entries + target.size,
                     target.entries + target.size + 1);
  target.entries[targetAt] = id;
  ++target.size;
  entries_[id].leaf = intoLeft ? node : rightId;

  if (height_ == 0) {
    growRoot(node, left.size, rightId, right.size);
    return;
  }
  // The parent's count for this leaf included the new entry wherever it landed; it now holds the
  // left size, and addChild puts the right leaf with its size just after it.
  branches_[path[height_ - 1].branch].counts[path[height_ - 1].child] = left.size;
  addChild(path, height_ - 1, rightId, right.size);
}

void OpSequence::addChild(Step* path, uint32_t depth, Id node, uint32_t count) {
  // path[depth] names the branch to change and the slot of the node just split, so the new node
  // goes one slot to its right.
  const bool childrenAreLeaves = depth + 1 == height_;
  const Id branchId = path[depth].branch;
  const uint32_t index = path[depth].child + 1;
  const auto put = [&](Id into, uint32_t at) {
    Branch& branch = branches_[into];
    std::copy_backward(branch.children + at, branch.children + branch.size,
                       branch.children + branch.size + 1);
    std::copy_backward(branch.counts + at, branch.counts + branch.size,
                       branch.counts + branch.size + 1);
    branch.children[at] = node;
    branch.counts[at] = count;
    ++branch.size;
    setParent(node, childrenAreLeaves, into);
  };
  if (branches_[branchId].size < kBranchCapacity) {
    put(branchId, index);
    return;
  }
  // Split as a leaf does.
  const auto [keep, intoLeft] = splitFor(index, kBranchCapacity);
  const Id rightId = newBranch();
  Branch& left = branches_[branchId];
  Branch& right = branches_[rightId];
  right.size = kBranchCapacity - keep;
  std::copy(left.children + keep, left.children + kBranchCapacity, right.children);
  std::copy(left.counts + keep, left.counts + kBranchCapacity, right.counts);
  left.size = keep;
  // Moved children change parent so that climbs from them reach the right branch.
  for (uint32_t i = 0; i < right.size; ++i) {
    setParent(right.children[i], childrenAreLeaves, rightId);
  }
  if (intoLeft) {
    put(branchId, index);
  } else {
    put(rightId, index - keep);
  }

  const uint32_t leftTotal = total(branchId, false);
  const uint32_t rightTotal = total(rightId, false);
  if (depth == 0) {
    growRoot(branchId, leftTotal, rightId, rightTotal);
    return;
  }
  // As at the leaf level, the left count is set and the right node passed up, splitting further
  // branches until one has room or a new root is grown.
  branches_[path[depth - 1].branch].counts[path[depth - 1].child] = leftTotal;
  addChild(path, depth - 1, rightId, rightTotal);
}

void OpSequence::growRoot(Id left, uint32_t leftCount, Id right, uint32_t rightCount) {
  const bool childrenAreLeaves = height_ == 0;
  const Id top = newBranch();
  Branch& root = branches_[top];
  root.size = 2;
  root.children[0] = left;
  root.children[1] = right;
  root.counts[0] = leftCount;
  root.counts[1] = rightCount;
  setParent(left, childrenAreLeaves, top);
  setParent(right, childrenAreLeaves, top);
  root_ = top;
  ++height_;
}

// ---- Erasing ------------------------------------------------------------------------------------

void OpSequence::removeEntry(Id entry) {
  // The entry must already be off its op chain: the free-chain link below overwrites nextOfOp.
  const Id leafId = entries_[entry].leaf;
  Leaf& leaf = leaves_[leafId];
  uint32_t at = 0;
  while (leaf.entries[at] != entry) ++at;
  std::copy(leaf.entries + at + 1, leaf.entries + leaf.size, leaf.entries + at);
  --leaf.size;
  Id child = leafId;
  for (Id parent = leaf.parent; parent != kNone; parent = branches_[parent].parent) {
    Branch& branch = branches_[parent];
    --branch.counts[childIndex(branch, child)];
    child = parent;
  }
  --size_;
  viewStale_ = true;
  // The leaf sits at depth height_, the root at depth 0.
  rebalance(leafId, height_);
  // The op goes last, with the sequence consistent, in case its destruction reads it.
  const OpPtr released = std::move(entries_[entry].op);
  entries_[entry].leaf = kNone;
  entries_[entry].nextOfOp = freeEntry_;
  freeEntry_ = entry;
}

void OpSequence::removeChild(Id branchId, uint32_t index, uint32_t depth) {
  Branch& branch = branches_[branchId];
  const Id child = branch.children[index];
  std::copy(branch.children + index + 1, branch.children + branch.size, branch.children + index);
  std::copy(branch.counts + index + 1, branch.counts + branch.size, branch.counts + index);
  --branch.size;
  if (depth + 1 == height_) {
    freeLeaf(child);
  } else {
    freeBranch(child);
  }
}

void OpSequence::rebalance(Id node, uint32_t depth) {
  if (depth == 0) {
    // A root branch with a single child is replaced by that child, possibly over several levels; a
    // root leaf stays even when empty.
    while (height_ > 0 && branches_[root_].size == 1) {
      const Id only = branches_[root_].children[0];
      freeBranch(root_);
      root_ = only;
      --height_;
      setParent(root_, height_ == 0, kNone);
    }
    return;
  }
  const bool isLeaf = depth == height_;
  const uint32_t size = isLeaf ? leaves_[node].size : branches_[node].size;
  const uint32_t capacity = isLeaf ? kLeafCapacity : kBranchCapacity;
  // A node at least a quarter full stays as it is; with capacity 8, only sizes 0 and 1 go on.
  if (size >= capacity / 4) return;
  const Id parentId = isLeaf ? leaves_[node].parent : branches_[node].parent;
  Branch& parent = branches_[parentId];
  const uint32_t index = childIndex(parent, node);
  // An empty node is dropped from its parent, which may then be short in turn.
  if (size == 0) {
    removeChild(parentId, index, depth - 1);
    rebalance(parentId, depth - 1);
    return;
  }
  if (parent.size < 2) return;
  // Joins the pair (first, second) of neighbours into first, when they fit in one node.
  const uint32_t firstIndex = index > 0 ? index - 1 : index;
  const Id first = parent.children[firstIndex];
  const Id second = parent.children[firstIndex + 1];
  // A pair is joined only when it fits in one node; nothing is borrowed otherwise, so a node can
  // stay below a quarter full.
  if (isLeaf) {
    Leaf& into = leaves_[first];
    const Leaf& from = leaves_[second];
    if (into.size + from.size > kLeafCapacity) return;
    std::copy(from.entries, from.entries + from.size, into.entries + into.size);
    for (uint32_t i = 0; i < from.size; ++i) entries_[from.entries[i]].leaf = first;
    into.size += from.size;
  } else {
    Branch& into = branches_[first];
    const Branch& from = branches_[second];
    if (into.size + from.size > kBranchCapacity) return;
    std::copy(from.children, from.children + from.size, into.children + into.size);
    std::copy(from.counts, from.counts + from.size, into.counts + into.size);
    const bool grandchildrenAreLeaves = depth + 1 == height_;
    for (uint32_t i = 0; i < from.size; ++i) {
      setParent(from.children[i], grandchildrenAreLeaves, first);
    }
    into.size += from.size;
  }
  // first's count absorbs second's before second's slot is removed and the node freed.
  parent.counts[firstIndex] += parent.counts[firstIndex + 1];
  removeChild(parentId, firstIndex + 1, depth - 1);
  rebalance(parentId, depth - 1);
}

void OpSequence::erase(size_t position) {
  if (position >= size_) throw std::out_of_range("OpSequence: position past the end");
  const Id entry = entryAt(position);
  // Only this entry is unlinked, so other entries of the same op keep their places.
  unlinkEntry(entries_[entry].op.get(), entry);
  removeEntry(entry);
}

size_t OpSequence::eraseAll(const ops::IrOp* op) {
  const Id* first = firstEntryOf_.find(op);
  if (first == nullptr) return 0;
  Id id = *first;
  // The whole chain leaves the index at once; next is read before removeEntry, which reuses
  // nextOfOp for the free chain.
  firstEntryOf_.erase(op);
  size_t erased = 0;
  while (id != kNone) {
    const Id next = entries_[id].nextOfOp;
    removeEntry(id);
    id = next;
    ++erased;
  }
  return erased;
}

size_t OpSequence::replaceAll(const ops::IrOp* op, const OpPtr& newOp) {
  // Ids are collected first because relinking each entry changes the chain being walked; positions
  // do not change, so only the view goes stale.
  const std::vector<Id> ids = entriesOf(op);
  // Replacing an op by itself, or an absent op, changes nothing and still reports the count.
  if (op == newOp.get() || ids.empty()) return ids.size();
  for (const Id id : ids) {
    unlinkEntry(op, id);
    entries_[id].op = newOp;
    linkEntry(newOp.get(), id);
  }
  viewStale_ = true;
  return ids.size();
}

void OpSequence::move(size_t from, size_t to) {
  if (from == to) return;
  // The copy keeps the op alive while erase releases its entry. to is a position after the erase:
  // moving 0 to 2 in a, b, c gives b, c, a.
  OpPtr op = at(from);
  // What the insertion needs is there before the entry leaves.
  reserveForInsert();
  erase(from);
  insert(to, std::move(op));
}

void OpSequence::clear() {
  entries_.clear();
  leaves_.clear();
  branches_.clear();
  freeEntry_ = freeLeaf_ = freeBranch_ = kNone;
  size_ = 0;
  resetRoot();
  firstEntryOf_.clear();
  view_.clear();
  viewStale_ = false;
}

// ---- Positions of ops ---------------------------------------------------------------------------

size_t OpSequence::indexOf(const ops::IrOp* op) const {
  // An absent op gives size_. The chain is not in position order, so every entry's position is
  // compared.
  size_t lowest = size_;
  const Id* first = firstEntryOf_.find(op);
  if (first == nullptr) return lowest;
  for (Id id = *first; id != kNone; id = entries_[id].nextOfOp) {
    lowest = std::min(lowest, positionOf(id));
  }
  return lowest;
}

std::vector<OpSequence::Id> OpSequence::entriesOf(const ops::IrOp* op) const {
  std::vector<Id> ids;
  const Id* first = firstEntryOf_.find(op);
  if (first == nullptr) return ids;
  for (Id id = *first; id != kNone; id = entries_[id].nextOfOp) ids.push_back(id);
  return ids;
}

void OpSequence::linkEntry(const ops::IrOp* op, Id entry) {
  // A new key makes the entry the head, relying on its nextOfOp being kNone; otherwise the entry
  // goes in front of the old head.
  auto [first, inserted] = firstEntryOf_.tryEmplace(op, entry);
  if (!inserted) {
    entries_[entry].nextOfOp = *first;
    *first = entry;
  }
}

void OpSequence::unlinkEntry(const ops::IrOp* op, Id entry) {
  Id* first = firstEntryOf_.find(op);
  if (first == nullptr) return;
  // Removing the head either drops the key, when it is the only entry, or moves the head to the
  // next entry.
  if (*first == entry) {
    if (entries_[entry].nextOfOp == kNone) {
      firstEntryOf_.erase(op);
    } else {
      *first = entries_[entry].nextOfOp;
    }
  } else {
    Id previous = *first;
    // Walks to the entry's predecessor; an entry not on the chain leaves the chain untouched.
    while (entries_[previous].nextOfOp != entry && entries_[previous].nextOfOp != kNone) {
      previous = entries_[previous].nextOfOp;
    }
    if (entries_[previous].nextOfOp == entry) {
      entries_[previous].nextOfOp = entries_[entry].nextOfOp;
    }
  }
  entries_[entry].nextOfOp = kNone;
}

}  // namespace modeltools
