// The fully connected layer: data (any rank of at least 1) times a rank-2 weight matrix
// [output features, input features] (as the graph's axis order reads it), plus an optional bias.
#pragma once

#include <memory>
#include <string>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class FullyConnectedOp : public OpClass<FullyConnectedOp> {
 public:
  static constexpr const char* kType = "FullyConnected";
  static constexpr const char* kKeepDims = "keep_dims";
  static constexpr const char* kTransposeA = "transpose_a";
  static constexpr const char* kTransposeB = "transpose_b";
  static constexpr const char* kBiasOpName = "bias_op_name";
  static constexpr const char* kOutputShape = "output_shape";

  using OpClass::OpClass;
  // Defaults "keep_dims" false (core), "transpose_a" false and "transpose_b" true (legacy),
  // "bias_op_name" "bias" (supplemental); requires nothing.
  static void checkAttributes(IrAttributes& attrs);

  // The product of the weight extents (1 for weights without dims). Both counts are taken whole
  // and refused past 64 bits.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // macs plus the bias length.
  uint64_t paramsCount(const AxisOrderPtr& axisOrder) override;
  // Rank-1 data: [F]; "keep_dims": the data's dims with the last one F; otherwise
  // [elements / N, F], with [F, N] the weights as the axis order reads them. Weights with a zero
  // extent are refused.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Checks the weights (as the axis order reads them) against the data, then gives output 0 the
  // data's leading extents.
  void resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
