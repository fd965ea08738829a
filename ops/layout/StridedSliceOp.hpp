// StridedSlice: a strided slice of the single input. Row J of the tensor attribute "ranges"
// holds begin, end and stride for input axis J; the UINT_32 bit masks "shrink_axes" (input axes
// that give no output axis) and "new_axes_mask" (output positions that get a new axis of extent
// 1) shape the output; "begin_mask" and "end_mask" are carried for the runtime.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class StridedSliceOp : public OpClass<StridedSliceOp> {
 public:
  static constexpr const char* kType = "StridedSlice";
  static constexpr const char* kRanges = "ranges";
  static constexpr const char* kBeginMask = "begin_mask";
  static constexpr const char* kEndMask = "end_mask";
  static constexpr const char* kShrinkAxes = "shrink_axes";
  static constexpr const char* kNewAxesMask = "new_axes_mask";

  using OpClass::OpClass;
  // Requires "ranges"; writes each absent mask as UINT_32 0.
  static void checkAttributes(IrAttributes& attrs);

  // Sets the flag, then rewrites "ranges" as an INT_32 tensor of one resolved, clamped row per
  // input axis (rows of dynamic axes unchanged). A row that selects nothing, or has stride 0,
  // is refused.
  void canonicalizeOp(uint32_t numOutputs) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // One shape, with dynamic axes; expects resolved ranges (the graph canonicalises first).
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;

  // The extent of the slice (begin, end, stride) of input axis J, which is dynamic, and whether
  // that output axis stays dynamic. Only stride 1 and a few begin/end forms are supported
  // (std::runtime_error otherwise).
  std::pair<uint32_t, bool> calcSliceSizeDynamic(int32_t begin, int32_t end, int32_t stride,
                                                 uint32_t axis) const;
};

}  // namespace modeltools::ops
