// The ops of a graph in execution order, kept in a balanced tree of positions (a treap ordered by
// position, each node knowing its parent and the size of its subtree) with an index from op
// object to its nodes. Inserting or erasing at any position, finding the op at a position and the
// position of an op all cost O(log n); nothing walks the list. The list as a vector (ops()) is a
// view rebuilt on the first read after a change other than an append, so a pass that edits the
// graph op by op pays for it only when it reads the whole list again.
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
  size_t size() const { return nodes_[root_].size; }
  bool empty() const { return size() == 0; }
  // The op at position (below size()).
  const OpPtr& at(size_t position) const;

  // Inserts before position (size() appends). The same op may appear more than once.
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
  bool contains(const ops::IrOp* op) const { return firstNodeOf_.contains(op); }

 private:
  using NodeId = uint32_t;
  static constexpr NodeId kNil = 0;  // node 0: the empty tree, size 0

  struct Node {
    OpPtr op;
    NodeId left = kNil;
    NodeId right = kNil;
    NodeId parent = kNil;
    NodeId nextOfOp = kNil;  // the next node holding the same op (an op may appear repeatedly)
    uint32_t priority = 0;
    size_t size = 0;
  };

  NodeId newNode(OpPtr op);
  void freeNode(NodeId id);
  void update(NodeId id);
  // The first count entries of the tree go to the first result, the others to the second.
  std::pair<NodeId, NodeId> split(NodeId tree, size_t count);
  NodeId merge(NodeId first, NodeId second);
  NodeId nodeAt(size_t position) const;
  size_t positionOf(NodeId id) const;
  void eraseNode(NodeId id);
  void linkNode(const ops::IrOp* op, NodeId id);
  void unlinkNode(const ops::IrOp* op, NodeId id);
  std::vector<NodeId> nodesOf(const ops::IrOp* op) const;
  uint32_t nextPriority();

  std::vector<Node> nodes_;
  // Freed nodes, chained through their left links (kNil ends the chain): reusing and freeing a
  // node allocates nothing.
  NodeId freeHead_ = kNil;
  NodeId root_ = kNil;
  uint64_t random_ = 0x9E3779B97F4A7C15ull;
  // Per op, the first of its nodes (the others follow through nextOfOp).
  OpNodeIndex firstNodeOf_;

  mutable std::vector<OpPtr> view_;
  mutable bool viewStale_ = false;
};

}  // namespace modeltools
