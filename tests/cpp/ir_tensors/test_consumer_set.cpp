// ConsumerSet: one consumer in place, more out of line, always ordered by op address.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ir/ConsumerSet.hpp"
#include "ops/IrOp.hpp"

namespace {

using modeltools::ConsumerSet;
using modeltools::ops::IrOp;
using OpPtr = ConsumerSet::OpPtr;

// Copies the set's iteration order into a vector, so a whole sequence can be compared with one
// EXPECT_EQ.
std::vector<OpPtr> listed(const ConsumerSet& set) { return {set.begin(), set.end()}; }

// Sorts the shared pointers by the address they hold, which is the order the set must iterate in
// whatever the insertion order.
std::vector<OpPtr> byAddress(std::vector<OpPtr> ops) {
  std::sort(ops.begin(), ops.end());
  return ops;
}

TEST(ConsumerSet, GrowsAndShrinksThroughEveryFormInAddressOrder) {
  std::vector<OpPtr> ops;
  for (const char* name : {"a", "b", "c", "d"}) ops.push_back(std::make_shared<IrOp>(name, "Relu"));
  ConsumerSet set;
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(set.begin(), set.end());
  EXPECT_FALSE(set.contains(ops[0]));
  EXPECT_EQ(set.erase(ops[0]), 0u);

  EXPECT_TRUE(set.insert(ops[2]));
  EXPECT_FALSE(set.insert(ops[2]));
  EXPECT_EQ(listed(set), std::vector<OpPtr>{ops[2]});
  EXPECT_EQ(set.erase(ops[1]), 0u);  // not there: the one in place stays
  EXPECT_EQ(set.size(), 1u);

  // ops[3] is inserted twice. The size of 4 below shows the second insert adds nothing while the
  // set moves from one consumer in place to four out of line.
  for (const OpPtr& op : {ops[3], ops[0], ops[1], ops[3]}) set.insert(op);
  EXPECT_EQ(set.size(), 4u);
  EXPECT_EQ(listed(set), byAddress(ops));
  for (const OpPtr& op : ops) EXPECT_TRUE(set.contains(op));

  // A copy is independent of its source.
  ConsumerSet copy = set;
  EXPECT_EQ(copy, set);
  EXPECT_EQ(set.erase(ops[0]), 1u);
  EXPECT_EQ(set.erase(ops[0]), 0u);
  EXPECT_EQ(copy.size(), 4u);
  EXPECT_NE(copy, set);

  set.erase(ops[1]);
  set.erase(ops[3]);
  EXPECT_EQ(set, ConsumerSet{ops[2]});  // back to one in place
  EXPECT_TRUE(set.insert(ops[1]));
  EXPECT_EQ(listed(set), byAddress({ops[1], ops[2]}));
  set.erase(ops[1]);
  set.erase(ops[2]);
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(listed(set), std::vector<OpPtr>{});
  // Brace construction drops the repeated ops[3] and orders by address, so both lists hold the
  // same two ops and compare equal.
  EXPECT_EQ((ConsumerSet{ops[3], ops[0], ops[3]}), (ConsumerSet{ops[0], ops[3]}));
}

}  // namespace
