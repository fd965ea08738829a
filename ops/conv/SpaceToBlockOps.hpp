// The ops that move 2-D spatial blocks of 4-D data into another axis: SpaceToBatch (into the
// batch, after padding the spatial extents) and SpaceToDepth (into the channels). Extents are
// divided by the block and rounded down; divisibility is not checked.
#pragma once

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class SpaceToBatchOp : public OpClass<SpaceToBatchOp> {
 public:
  static constexpr const char* kType = "SpaceToBatch";
  static constexpr const char* kBlockSize = "block_size";
  static constexpr const char* kPadAmount = "pad_amount";

  using OpClass::OpClass;
  // Requires "block_size"; defaults "pad_amount" to a UINT_32 [2, 2] tensor of zeros (core).
  static void checkAttributes(IrAttributes& attrs);

  // [N * bh * bw, (H + pads of H) / bh, (W + pads of W) / bw, C] in the order's NHWC layout.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class SpaceToDepthOp : public OpClass<SpaceToDepthOp> {
 public:
  static constexpr const char* kType = "SpaceToDepth";
  static constexpr const char* kBlockSize = "block_size";
  static constexpr const char* kMode = "mode";
  static constexpr const char* kDataFormat = "data_format";

  using OpClass::OpClass;
  // Requires "block_size"; defaults "mode" 0 (core) and "data_format" "NHWC" (legacy).
  static void checkAttributes(IrAttributes& attrs);

  // [N, H / bh, W / bw, C * bh * bw] in the order's NHWC layout.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
