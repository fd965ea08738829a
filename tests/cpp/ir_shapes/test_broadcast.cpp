/*
 * Checks the IR broadcasting helpers through their expected shapes and error messages.
 * getBroadcastedShape lines extents up from the last axis and lets an extent of 1 stretch. When
 * permute is true it first moves both shapes into the IR layout through the given axis order, and
 * the result comes back in the inputs' layout. The three-shape overload combines all three shapes.
 * getBroadcastedTensorShape carries dynamic axes into the result, and padDimsToRank and
 * padShapeToRank prepend extents of 1.
 */
#include <memory>
#include <stdexcept>

#include "ExpectThrow.hpp"
#include "ir/AxisOrders.hpp"
#include "ir/IrBroadcast.hpp"

using namespace modeltools;

namespace {
using Dims = std::vector<uint32_t>;
// Shared message for every static broadcast failure below.
const std::string kUnable = "getBroadcastedShape: Unable to broadcast shapes";
}  // namespace

TEST(Broadcast, ExtentsAlignAtTheLastAxis) {
  struct Case {
    Dims a, b, expected;
  };
  // The shorter shape is padded with leading 1s, so {4,1} meets {3,1,5} as {1,4,1}, and each axis
  // takes the extent that is not 1, giving {3,4,5}. An extent of 1 also stretches to 0, as in {0}
  // with {1}.
  const Case cases[] = {
      {{3, 1, 5}, {4, 1}, {3, 4, 5}}, {{}, {}, {}},         {{1}, {7, 1}, {7, 1}},
      {{4, 1}, {3, 1, 5}, {3, 4, 5}}, {{2, 3}, {}, {2, 3}}, {{0}, {1}, {0}},
      {{5, 0}, {5, 1}, {5, 0}},       {{6}, {6}, {6}},
  };
  const auto irOrder = std::make_shared<IrAxisOrder>();
  for (const Case& c : cases) {
    EXPECT_EQ(getBroadcastedShape(c.a, c.b, nullptr, false), c.expected);
    // The swapped call with an order but permute false must give the same result, so the result
    // does not depend on argument order and the order is ignored without the permute.
    EXPECT_EQ(getBroadcastedShape(c.b, c.a, irOrder, false), c.expected);
  }
  // The last axes are 3 and 2, and neither is 1, so they cannot be broadcast.
  EXPECT_INVALID_ARGUMENT(getBroadcastedShape({2, 3}, {3, 2}, nullptr, false), kUnable);
  // 0 is not 1, so it neither stretches nor matches 2.
  EXPECT_INVALID_ARGUMENT(getBroadcastedShape({0}, {2}, nullptr, false), kUnable);
}

TEST(Broadcast, PermuteComparesInTheIrLayout) {
  const std::shared_ptr<AxisOrder> onnx = std::make_shared<OnnxAxisOrder>();
  // Channel-first extents are compared as [1,1,1,3] and [1,4,4,3].
  EXPECT_EQ(getBroadcastedShape({1, 3, 1, 1}, {1, 3, 4, 4}, onnx, true), (Dims{1, 3, 4, 4}));
  // A channel vector meets the channel axis, which it does not without the permute.
  EXPECT_EQ(getBroadcastedShape({3}, {1, 3, 4, 4}, onnx, true), (Dims{1, 3, 4, 4}));
  // Without the permute, {3} lines up with the last extent 4.
  EXPECT_INVALID_ARGUMENT(getBroadcastedShape({3}, {1, 3, 4, 4}, onnx, false), kUnable);
  // With the IR's own order the permutes change nothing.
  EXPECT_EQ(getBroadcastedShape({3}, {1, 4, 4, 3}, std::make_shared<IrAxisOrder>(), true),
            (Dims{1, 4, 4, 3}));
  // Failures of the axis order pass through.
  EXPECT_INVALID_ARGUMENT(getBroadcastedShape({1, 2, 3, 4, 5, 6}, {1}, onnx, true),
                          "permuteDimsToIr: Cannot assume permute order of dimensions with rank 6");
  // Asking for the permute without an axis order is an error in itself, even when the shapes would
  // broadcast.
  EXPECT_INVALID_ARGUMENT(getBroadcastedShape({1}, {1}, nullptr, true),
                          "getBroadcastedShape: no axis order to permute the shapes with");
}

TEST(Broadcast, ThreeExtentsSequences) {
  // {4} is padded to {1,1,4}, and each axis then takes its single extent that is not 1: 2, 3 and
  // 4.
  EXPECT_EQ(getBroadcastedShape({2, 1, 1}, {1, 3, 1}, {4}, nullptr, false), (Dims{2, 3, 4}));
  // An empty shape acts as all 1s and adds nothing.
  EXPECT_EQ(getBroadcastedShape({}, {5}, {2, 1}, nullptr, false), (Dims{2, 5}));
  // The Caffe order compares the shapes in the IR layout as well, and the result stays
  // channel-first.
  EXPECT_EQ(getBroadcastedShape({3}, {1, 3, 1, 1}, {1, 1, 2, 2}, std::make_shared<CaffeAxisOrder>(),
                                true),
            (Dims{1, 3, 2, 2}));
  // One shape of 1 does not reconcile the other two: 2 and 3 still clash.
  EXPECT_INVALID_ARGUMENT(getBroadcastedShape({2}, {1}, {3}, nullptr, false), kUnable);
  // Two agreeing shapes do not outvote a third that differs.
  EXPECT_INVALID_ARGUMENT(getBroadcastedShape({2}, {2}, {3}, nullptr, false), kUnable);
}

TEST(Broadcast, TensorShapesKeepDynamicAxes) {
  struct Case {
    IrTensorShape a, b, expected;
  };
  // A static 1 stretches to a dynamic extent and keeps it dynamic. Two dynamic extents of the same
  // size stay dynamic. In the last dynamic case, {1} dynamic is padded to {1,1} with its dynamic
  // axis moved to 1, so the result's axis 1 is dynamic.
  const Case cases[] = {
      {IrTensorShape({1, 5}), IrTensorShape({4, 1}, {0}), IrTensorShape({4, 5}, {0})},
      {IrTensorShape({3}), IrTensorShape({2, 3}), IrTensorShape({2, 3})},
      {IrTensorShape({2, 7}, {1}), IrTensorShape({7}, {0}), IrTensorShape({2, 7}, {1})},
      {IrTensorShape({1}), IrTensorShape({6}, {0}), IrTensorShape({6}, {0})},
      {IrTensorShape({1}, {0}), IrTensorShape({1}, {0}), IrTensorShape({1}, {0})},
      {IrTensorShape({1}, {0}), IrTensorShape({3, 1}), IrTensorShape({3, 1}, {1})},
      {IrTensorShape(), IrTensorShape(), IrTensorShape()},
  };
  // Each case is checked in both argument orders, so the dynamic flags must not depend on which
  // side they came from.
  for (const Case& c : cases) {
    EXPECT_EQ(getBroadcastedTensorShape(c.a, c.b), c.expected);
    EXPECT_EQ(getBroadcastedTensorShape(c.b, c.a), c.expected);
  }
}

TEST(Broadcast, DynamicExtentsAreNeverStretched) {
  const std::string prefix = "getBroadcastedTensorShape: Unable to broadcast shapes: ";
  // 5 static against 5 dynamic; the first shape is named padded.
  EXPECT_INVALID_ARGUMENT(getBroadcastedTensorShape(IrTensorShape({5}), IrTensorShape({4, 5}, {1})),
                          prefix +
                              "IrTensorShape(dims = [1,5] , dy_axes=[]) and IrTensorShape(dims = "
                              "[4,5] , dy_axes=[1])");
  // A dynamic axis of stored extent 1 counts as dynamic, not as 1.
  EXPECT_INVALID_ARGUMENT(
      getBroadcastedTensorShape(IrTensorShape({1}, {0}), IrTensorShape({4})),
      prefix +
          "IrTensorShape(dims = [1] , dy_axes=[0]) and IrTensorShape(dims = [4] , dy_axes=[])");
  // A plain static mismatch reports through the same prefix and prints both shapes.
  EXPECT_INVALID_ARGUMENT(
      getBroadcastedTensorShape(IrTensorShape({2}), IrTensorShape({3})),
      prefix + "IrTensorShape(dims = [2] , dy_axes=[]) and IrTensorShape(dims = [3] , dy_axes=[])");
}

// padDimsToRank returns dims already at or above the rank unchanged.
TEST(Broadcast, PaddingToARank) {
  EXPECT_EQ(padDimsToRank({4, 5}, 4), (Dims{1, 1, 4, 5}));
  EXPECT_EQ(padDimsToRank({4, 5}, 1), (Dims{4, 5}));
  EXPECT_EQ(padDimsToRank({}, 2), (Dims{1, 1}));

  // Two 1s are prepended, so dynamic axis 1 moves to 1 + 2 = 3.
  const IrTensorShape padded = padShapeToRank(IrTensorShape({4, 5}, {1}), 4);
  EXPECT_EQ(padded, IrTensorShape({1, 1, 4, 5}, {3}));
  // Padding also rebuilds the per-axis flag bytes, one per axis.
  EXPECT_EQ(padded.dynamicFlagBytes(), (std::vector<uint8_t>{0, 0, 0, 1}));
  EXPECT_EQ(padShapeToRank(IrTensorShape({4, 5}, {0}), 2), IrTensorShape({4, 5}, {0}));
  // Unlike padDimsToRank, padShapeToRank throws when the target rank is below the shape's rank.
  EXPECT_INVALID_ARGUMENT(padShapeToRank(IrTensorShape({4, 5, 6}), 2),
                          "padShapeToRank: cannot pad IrTensorShape(dims = [4,5,6] , dy_axes=[]) "
                          "to the smaller rank 2");
}
