// Block rearrangements of a 4-D feature map, in the graph's layout (the axis order gives batch,
// height, width and channels and lays the output out again):
//
//   BatchToSpace    batch blocks of "block_size" (height, width) move into height and width,
//                   then "crops" ([[top, bottom], [left, right]]) are cut away;
//   DepthToSpace    channel blocks of "block_size" move into height and width ("mode" is carried
//                   for the runtime);
//   ChannelShuffle  channels permuted in "num_groups" groups along "axis"; the shape is unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class BatchToSpaceOp : public OpClass<BatchToSpaceOp> {
 public:
  static constexpr const char* kType = "BatchToSpace";
  static constexpr const char* kBlockSize = "block_size";
  static constexpr const char* kCrops = "crops";

  using OpClass::OpClass;
  // Requires "block_size"; writes a 2 x 2 UINT_32 "crops" of zeros when absent.
  static void checkAttributes(IrAttributes& attrs);

  // [N / (bh * bw), H * bh - crops of the height, W * bw - crops of the width, C] in the axis
  // order's layout. Refuses inputs of rank other than 4, a zero block extent, crops larger than
  // the extent they cut and extents past 32 bits.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class DepthToSpaceOp : public OpClass<DepthToSpaceOp> {
 public:
  static constexpr const char* kType = "DepthToSpace";
  static constexpr const char* kBlockSize = "block_size";
  static constexpr const char* kMode = "mode";

  using OpClass::OpClass;
  // Requires "block_size"; writes "mode" = 0 (UINT_32) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // [N, H * bh, W * bw, C / (bh * bw)] in the axis order's layout; the same refusals as
  // BatchToSpaceOp (zero block extents with their own texts).
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class ChannelShuffleOp : public OpClass<ChannelShuffleOp> {
 public:
  static constexpr const char* kType = "ChannelShuffle";
  static constexpr const char* kNumGroups = "num_groups";
  static constexpr const char* kAxis = "axis";

  using OpClass::OpClass;
  // Requires "num_groups"; writes "axis" = -1 (INT_32) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // Resolves a negative "axis" against input 0's rank (a non-negative one is kept as it is) and
  // writes it back as UINT_32.
  void canonicalizeOp(uint32_t numOutputs) override;
  // Checks that inputs and outputs pair up with equal last dims, then resizes as IrOp does.
  void resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
