// The op sequence's counted tree against a plain vector, at sizes that take it three levels of
// branches deep and back down to a single leaf: leaves and branches split, join and empty, and
// the root grows and gives way, while positions, lookups and repeats stay right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "graph/OpSequence.hpp"
#include "ops/IrOp.hpp"

namespace graph_test {
namespace {

using modeltools::OpSequence;
using OpPtr = OpSequence::OpPtr;

// The sequence never looks into an op: distinct addresses in one block stand for distinct ops
// (each shares ownership of the block), so that a few hundred thousand of them cost nothing. The
// reference list holds the bare addresses, which a vector shifts cheaply.
using Op = const modeltools::ops::IrOp*;

class OpPool {
 public:
  explicit OpPool(size_t count) : storage_(std::make_shared<std::vector<uint64_t>>(count)) {}
  OpPtr operator[](size_t i) const {
    return OpPtr(storage_, reinterpret_cast<modeltools::ops::IrOp*>(&(*storage_)[i]));
  }
  size_t size() const { return storage_->size(); }

 private:
  std::shared_ptr<std::vector<uint64_t>> storage_;
};

class Checker {
 public:
  Checker(OpSequence& sequence, std::vector<Op>& reference, std::mt19937& random)
      : sequence_(sequence), reference_(reference), random_(random) {}

  // The whole list, the op at sampled positions and the first position of sampled ops.
  void operator()(const char* step) {
    ASSERT_EQ(sequence_.size(), reference_.size()) << step;
    const std::vector<OpPtr>& ops = sequence_.ops();
    ASSERT_TRUE(std::equal(ops.begin(), ops.end(), reference_.begin(), reference_.end(),
                           [](const OpPtr& op, Op expected) { return op.get() == expected; }))
        << step;
    if (reference_.empty()) return;
    for (int i = 0; i < 200; ++i) {
      const size_t position = random_() % reference_.size();
      ASSERT_EQ(sequence_.at(position).get(), reference_[position]) << step << " at " << position;
    }
    for (int i = 0; i < 20; ++i) {
      const Op op = reference_[random_() % reference_.size()];
      const auto first = std::find(reference_.begin(), reference_.end(), op);
      ASSERT_EQ(sequence_.indexOf(op), static_cast<size_t>(first - reference_.begin())) << step;
    }
  }

 private:
  OpSequence& sequence_;
  std::vector<Op>& reference_;
  std::mt19937& random_;
};

TEST(OpSequence, WideTreeStaysInStepThroughGrowthAndShrinking) {
  constexpr size_t kLarge = 300000;  // three levels of branches at 64 children each
  OpPool pool(kLarge + 20000);
  OpSequence sequence;
  std::vector<Op> reference;
  std::mt19937 random(42);
  Checker check(sequence, reference, random);
  size_t next = 0;

  for (; next < kLarge; ++next) {
    sequence.append(pool[next]);
    reference.push_back(pool[next].get());
  }
  check("appended");
  // Inserts and erasures anywhere, runs of inserts at one spot (leaves split at their middle),
  // and repeats of ops already present.
  for (int i = 0; i < 3000; ++i) {
    const size_t position = random() % (reference.size() + 1);
    const int kind = static_cast<int>(random() % 4);
    if (kind == 0 && position < reference.size()) {
      sequence.erase(position);
      reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(position));
    } else if (kind == 1) {
      const OpPtr repeated = pool[random() % 64];
      sequence.insert(position, repeated);
      reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(position), repeated.get());
    } else {
      for (int run = 0; run < 10; ++run) {
        sequence.insert(position, pool[next]);
        reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(position),
                         pool[next].get());
        ++next;
      }
    }
  }
  check("edited anywhere");
  for (int i = 0; i < 50; ++i) {
    const size_t from = random() % reference.size();
    const size_t to = random() % reference.size();
    sequence.move(from, to);
    const Op moved = reference[from];
    reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(from));
    reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(to), moved);
  }
  check("moved");
  const Op repeated = pool[3].get();
  const auto repeats =
      static_cast<size_t>(std::count(reference.begin(), reference.end(), repeated));
  EXPECT_GT(repeats, 1u);
  EXPECT_EQ(sequence.eraseAll(repeated), repeats);
  std::erase(reference, repeated);
  EXPECT_FALSE(sequence.contains(pool[3].get()));
  EXPECT_EQ(sequence.indexOf(pool[3].get()), sequence.size());
  check("erased a repeated op");

  // Shrinking: the tail goes in blocks (leaves and branches empty and join from the right), then
  // random positions once the list is small enough for the vector to follow cheaply.
  while (reference.size() > 20000) {
    const size_t block = std::min<size_t>(reference.size() - 20000, 1 + random() % 5000);
    for (size_t i = 0; i < block; ++i) {
      sequence.erase(reference.size() - 1);
      reference.pop_back();
    }
  }
  check("tail erased");
  while (!reference.empty()) {
    const size_t position = random() % reference.size();
    sequence.erase(position);
    reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(position));
    if (reference.size() % 5000 == 0) check("erased anywhere");
  }
  check("emptied");
  for (size_t i = 0; i < 1000; ++i) {
    sequence.insert(i / 2, pool[i]);
    reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(i / 2), pool[i].get());
  }
  check("refilled after emptying");
  sequence.clear();
  reference.clear();
  check("cleared");
  for (size_t i = 0; i < 5000; ++i) {
    sequence.append(pool[i]);
    reference.push_back(pool[i].get());
  }
  check("refilled after clearing");
}

}  // namespace
}  // namespace graph_test
