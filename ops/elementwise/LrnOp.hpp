// Local response normalisation across neighbouring channels (region 0) or within a spatial
// window of each channel (any other region); the output has the data input's shape.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class LrnOp : public OpClass<LrnOp> {
 public:
  static constexpr const char* kType = "Lrn";

  using OpClass::OpClass;
  // Requires "radius"; "alpha" 1.0, "beta" 0.5, "bias" 1.0 and "region" 0 (UINT_32) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // P = the product of output 0's extents but the first: 3 x P across channels, else
  // P x (2 x radius + 1)^2, computed in 64 bits (std::overflow_error past them).
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // Within channel the data must have rank 4; then the IrOp default.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Exactly one input and one output, then the IrOp default.
  void resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
