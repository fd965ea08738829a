#include "graph/OpSequence.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace modeltools {

namespace {
// Distance between the keys of consecutive entries after renumbering and between appended ones:
// about 20 insertions fit between two neighbours before a renumbering is needed.
constexpr uint64_t kKeyStride = uint64_t{1} << 20;
}  // namespace

void OpSequence::insert(size_t position, OpPtr op) {
  const uint64_t key = freeKeyAt(position);
  keysOf_.emplace(op.get(), key);
  ops_.insert(ops_.begin() + static_cast<std::ptrdiff_t>(position), std::move(op));
  keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(position), key);
}

void OpSequence::erase(size_t position) {
  forgetKey(ops_[position].get(), keys_[position]);
  ops_.erase(ops_.begin() + static_cast<std::ptrdiff_t>(position));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(position));
}

size_t OpSequence::eraseAll(const ops::IrOp* op) {
  auto [first, last] = keysOf_.equal_range(op);
  std::vector<uint64_t> keys;
  for (auto it = first; it != last; ++it) keys.push_back(it->second);
  // Highest key first, so that the positions of the others stay put.
  std::sort(keys.rbegin(), keys.rend());
  for (const uint64_t key : keys) erase(positionOfKey(key));
  return keys.size();
}

size_t OpSequence::replaceAll(const ops::IrOp* op, const OpPtr& newOp) {
  if (op == newOp.get()) return static_cast<size_t>(keysOf_.count(op));
  auto [first, last] = keysOf_.equal_range(op);
  std::vector<uint64_t> keys;
  for (auto it = first; it != last; ++it) keys.push_back(it->second);
  keysOf_.erase(op);
  for (const uint64_t key : keys) {
    ops_[positionOfKey(key)] = newOp;
    keysOf_.emplace(newOp.get(), key);
  }
  return keys.size();
}

void OpSequence::move(size_t from, size_t to) {
  if (from == to) return;
  OpPtr op = ops_[from];
  erase(from);
  insert(to, std::move(op));
}

void OpSequence::clear() {
  ops_.clear();
  keys_.clear();
  keysOf_.clear();
}

size_t OpSequence::indexOf(const ops::IrOp* op) const {
  auto [first, last] = keysOf_.equal_range(op);
  if (first == last) return ops_.size();
  uint64_t lowest = first->second;
  for (auto it = std::next(first); it != last; ++it) lowest = std::min(lowest, it->second);
  return positionOfKey(lowest);
}

uint64_t OpSequence::freeKeyAt(size_t position) {
  for (;;) {
    const uint64_t below = position == 0 ? 0 : keys_[position - 1];
    if (position == keys_.size()) {
      if (below <= std::numeric_limits<uint64_t>::max() - kKeyStride) return below + kKeyStride;
    } else if (keys_[position] - below >= 2) {
      return below + (keys_[position] - below) / 2;
    }
    renumber();
  }
}

void OpSequence::renumber() {
  keysOf_.clear();
  for (size_t i = 0; i < ops_.size(); ++i) {
    keys_[i] = (i + 1) * kKeyStride;
    keysOf_.emplace(ops_[i].get(), keys_[i]);
  }
}

size_t OpSequence::positionOfKey(uint64_t key) const {
  return static_cast<size_t>(std::lower_bound(keys_.begin(), keys_.end(), key) - keys_.begin());
}

void OpSequence::forgetKey(const ops::IrOp* op, uint64_t key) {
  auto [first, last] = keysOf_.equal_range(op);
  for (auto it = first; it != last; ++it) {
    if (it->second == key) {
      keysOf_.erase(it);
      return;
    }
  }
}

}  // namespace modeltools
