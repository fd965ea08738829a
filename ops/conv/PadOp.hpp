// The op that pads its data input along every axis by a begin and an end amount. The scheme and
// the constant fill value are carried for the runtime; only the output shape is inferred here.
#pragma once

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class PadOp : public OpClass<PadOp> {
 public:
  static constexpr const char* kType = "Pad";
  static constexpr const char* kPadAmount = "pad_amount";
  static constexpr const char* kScheme = "scheme";
  static constexpr const char* kPadConstantValue = "pad_constant_value";

  using OpClass::OpClass;
  // Requires "pad_amount" and "scheme"; defaults "pad_constant_value" 0.0 (core).
  static void checkAttributes(IrAttributes& attrs);

  // Axis i of the data grows by "pad_amount"[i][0] + "pad_amount"[i][1] (modulo 2^32);
  // "pad_amount" must be a [rank, 2] tensor of 32-bit integers.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Input 0 gets the order's default format for its rank.
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;
};

}  // namespace modeltools::ops
