#include "graph/OpSequence.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace modeltools {

OpSequence::OpSequence() { nodes_.emplace_back(); }

uint32_t OpSequence::nextPriority() {
  // xorshift64*: deterministic, so graphs built alike get trees alike.
  random_ ^= random_ >> 12;
  random_ ^= random_ << 25;
  random_ ^= random_ >> 27;
  return static_cast<uint32_t>((random_ * 0x2545F4914F6CDD1Dull) >> 32);
}

OpSequence::NodeId OpSequence::newNode(OpPtr op) {
  NodeId id;
  if (freeHead_ == kNil) {
    if (nodes_.size() > std::numeric_limits<NodeId>::max() - 1) {
      throw std::length_error("OpSequence: too many ops");
    }
    id = static_cast<NodeId>(nodes_.size());
    nodes_.emplace_back();
  } else {
    id = freeHead_;
    freeHead_ = nodes_[id].left;
  }
  Node& node = nodes_[id];
  node.op = std::move(op);
  node.left = node.right = node.parent = node.nextOfOp = kNil;
  node.priority = nextPriority();
  node.size = 1;
  return id;
}

void OpSequence::freeNode(NodeId id) {
  nodes_[id] = Node{};
  nodes_[id].left = freeHead_;
  freeHead_ = id;
}

void OpSequence::update(NodeId id) {
  Node& node = nodes_[id];
  node.size = 1 + nodes_[node.left].size + nodes_[node.right].size;
  if (node.left != kNil) nodes_[node.left].parent = id;
  if (node.right != kNil) nodes_[node.right].parent = id;
}

std::pair<OpSequence::NodeId, OpSequence::NodeId> OpSequence::split(NodeId tree, size_t count) {
  if (tree == kNil) return {kNil, kNil};
  const size_t leftSize = nodes_[nodes_[tree].left].size;
  if (count <= leftSize) {
    auto [first, second] = split(nodes_[tree].left, count);
    nodes_[tree].left = second;
    update(tree);
    if (first != kNil) nodes_[first].parent = kNil;
    nodes_[tree].parent = kNil;
    return {first, tree};
  }
  auto [first, second] = split(nodes_[tree].right, count - leftSize - 1);
  nodes_[tree].right = first;
  update(tree);
  if (second != kNil) nodes_[second].parent = kNil;
  nodes_[tree].parent = kNil;
  return {tree, second};
}

OpSequence::NodeId OpSequence::merge(NodeId first, NodeId second) {
  if (first == kNil) return second;
  if (second == kNil) return first;
  if (nodes_[first].priority > nodes_[second].priority) {
    nodes_[first].right = merge(nodes_[first].right, second);
    update(first);
    return first;
  }
  nodes_[second].left = merge(first, nodes_[second].left);
  update(second);
  return second;
}

OpSequence::NodeId OpSequence::nodeAt(size_t position) const {
  NodeId id = root_;
  for (;;) {
    const size_t leftSize = nodes_[nodes_[id].left].size;
    if (position < leftSize) {
      id = nodes_[id].left;
    } else if (position == leftSize) {
      return id;
    } else {
      position -= leftSize + 1;
      id = nodes_[id].right;
    }
  }
}

size_t OpSequence::positionOf(NodeId id) const {
  size_t position = nodes_[nodes_[id].left].size;
  for (NodeId parent = nodes_[id].parent; parent != kNil; id = parent, parent = nodes_[id].parent) {
    if (nodes_[parent].right == id) position += nodes_[nodes_[parent].left].size + 1;
  }
  return position;
}

const std::vector<OpSequence::OpPtr>& OpSequence::ops() const {
  if (viewStale_) {
    view_.clear();
    view_.reserve(size());
    // In-order walk without recursion.
    std::vector<NodeId> stack;
    NodeId id = root_;
    while (id != kNil || !stack.empty()) {
      while (id != kNil) {
        stack.push_back(id);
        id = nodes_[id].left;
      }
      id = stack.back();
      stack.pop_back();
      view_.push_back(nodes_[id].op);
      id = nodes_[id].right;
    }
    viewStale_ = false;
  }
  return view_;
}

const OpSequence::OpPtr& OpSequence::at(size_t position) const {
  if (position >= size()) throw std::out_of_range("OpSequence: position past the end");
  return nodes_[nodeAt(position)].op;
}

void OpSequence::insert(size_t position, OpPtr op) {
  if (position > size()) throw std::out_of_range("OpSequence: position past the end");
  const bool appending = position == size();
  const ops::IrOp* key = op.get();
  const NodeId id = newNode(op);
  linkNode(key, id);
  if (appending) {
    root_ = merge(root_, id);  // what splitting at the end and merging would give
  } else {
    auto [first, second] = split(root_, position);
    root_ = merge(merge(first, id), second);
  }
  nodes_[root_].parent = kNil;
  if (appending && !viewStale_) {
    view_.push_back(std::move(op));
  } else {
    viewStale_ = true;
  }
}

void OpSequence::eraseNode(NodeId id) {
  const size_t position = positionOf(id);
  auto [first, rest] = split(root_, position);
  auto [single, second] = split(rest, 1);
  root_ = merge(first, second);
  if (root_ != kNil) nodes_[root_].parent = kNil;
  unlinkNode(nodes_[single].op.get(), single);
  freeNode(single);
  viewStale_ = true;
}

void OpSequence::erase(size_t position) {
  if (position >= size()) throw std::out_of_range("OpSequence: position past the end");
  eraseNode(nodeAt(position));
}

size_t OpSequence::eraseAll(const ops::IrOp* op) {
  const std::vector<NodeId> ids = nodesOf(op);
  for (const NodeId id : ids) eraseNode(id);
  return ids.size();
}

size_t OpSequence::replaceAll(const ops::IrOp* op, const OpPtr& newOp) {
  const std::vector<NodeId> ids = nodesOf(op);
  if (op == newOp.get() || ids.empty()) return ids.size();
  for (const NodeId id : ids) {
    unlinkNode(op, id);
    nodes_[id].op = newOp;
    linkNode(newOp.get(), id);
  }
  viewStale_ = true;
  return ids.size();
}

void OpSequence::move(size_t from, size_t to) {
  if (from == to) return;
  OpPtr op = at(from);
  erase(from);
  insert(to, std::move(op));
}

void OpSequence::clear() {
  nodes_.resize(1);
  nodes_[0] = Node{};
  freeHead_ = kNil;
  root_ = kNil;
  firstNodeOf_.clear();
  view_.clear();
  viewStale_ = false;
}

size_t OpSequence::indexOf(const ops::IrOp* op) const {
  size_t lowest = size();
  const NodeId* first = firstNodeOf_.find(op);
  if (first == nullptr) return lowest;
  for (NodeId id = *first; id != kNil; id = nodes_[id].nextOfOp) {
    lowest = std::min(lowest, positionOf(id));
  }
  return lowest;
}

std::vector<OpSequence::NodeId> OpSequence::nodesOf(const ops::IrOp* op) const {
  std::vector<NodeId> ids;
  const NodeId* first = firstNodeOf_.find(op);
  if (first == nullptr) return ids;
  for (NodeId id = *first; id != kNil; id = nodes_[id].nextOfOp) ids.push_back(id);
  return ids;
}

void OpSequence::linkNode(const ops::IrOp* op, NodeId id) {
  auto [first, inserted] = firstNodeOf_.tryEmplace(op, id);
  if (!inserted) {
    nodes_[id].nextOfOp = *first;
    *first = id;
  }
}

void OpSequence::unlinkNode(const ops::IrOp* op, NodeId id) {
  NodeId* first = firstNodeOf_.find(op);
  if (first == nullptr) return;
  if (*first == id) {
    if (nodes_[id].nextOfOp == kNil) {
      firstNodeOf_.erase(op);
    } else {
      *first = nodes_[id].nextOfOp;
    }
  } else {
    NodeId previous = *first;
    while (nodes_[previous].nextOfOp != id && nodes_[previous].nextOfOp != kNil) {
      previous = nodes_[previous].nextOfOp;
    }
    if (nodes_[previous].nextOfOp == id) nodes_[previous].nextOfOp = nodes_[id].nextOfOp;
  }
  nodes_[id].nextOfOp = kNil;
}

}  // namespace modeltools
