// Ops that cut windows out of 4-D images, with their outputs in the graph's axis order:
//   ExtractGlimpseOp  one window of "size" [height, width] per batch element, at offsets given
//                     by input 1 ([batch, 2], checked by resizeOp);
//   ExtractPatchesOp  every patch of "size" on a grid of "stride" and "rate" (dilation), each
//                     flattened into the channel extent; "padding" 0 keeps whole windows only,
//                     any other value gives ceil(extent / stride) patches.
// The attribute tensors are read through the toolkit's loading, bounds-checked readers: a tensor
// with too few values raises std::out_of_range "<method>: Attribute <key> of op <op> holds <n>
// values, but value <i> was read.".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class ExtractGlimpseOp : public OpClass<ExtractGlimpseOp> {
 public:
  static constexpr const char* kType = "ExtractGlimpse";
  static constexpr const char* kSize = "size";
  static constexpr const char* kCentered = "centered";
  static constexpr const char* kNormalized = "normalized";
  static constexpr const char* kNoise = "noise";

  using OpClass::OpClass;
  // "size" required; "centered" and "normalized" true, "noise" 0 when absent.
  static void checkAttributes(IrAttributes& attrs);

  // The order's formatNhwcDims(batch, size[0], size[1], channels) of a rank-4 input 0.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Checks the two inputs, the one output and the offsets' [batch, 2] shape, then gives output
  // 0 the inferred shape; nothing changes on a failure.
  void resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) override;
};

class ExtractPatchesOp : public CheckedOpClass<ExtractPatchesOp> {
 public:
  static constexpr const char* kType = "ExtractPatches";
  static constexpr const char* kSize = "size";
  static constexpr const char* kStride = "stride";
  static constexpr const char* kRate = "rate";
  static constexpr const char* kPadding = "padding";

  // The factory's constructor checks the attributes too.
  using OpClass::OpClass;
  // "size", "stride", "rate" and "padding" required.
  static void checkAttributes(IrAttributes& attrs);

  // [batch, rows, columns, size[0] x size[1] x channels] in the order's layout. A zero stride
  // and a window larger than the input (padding 0) are refused with std::runtime_error.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
