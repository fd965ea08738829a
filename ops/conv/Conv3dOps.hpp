// The 3-D convolution: data [batch, depth, height, width, channels] (in the graph's axis order),
// weights [kernel depth, height, width, input channels, output channels]. Shape inference
// rewrites "pad_amount" as the explicit UINT_32 [3, 2] paddings the strategy stands for.
#pragma once

#include <memory>
#include <string>

#include "ops/OpClass.hpp"
#include "ops/conv/ConvOp.hpp"

namespace modeltools::ops {

class BaseConv3dOp : public ConvOp {
 public:
  BaseConv3dOp(const std::string& name, const std::string& type,
               const std::shared_ptr<IrAttributes>& attrs);

  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // One entry in the order's NDHWC layout; no dynamic-axis check of its own.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class Conv3dOp : public OpClass<Conv3dOp, BaseConv3dOp> {
 public:
  static constexpr const char* kType = "Conv3d";

  using OpClass::OpClass;
  // Requires "stride", "pad_amount" and "reuse_sparse_indicies"; defaults "group", "dilation",
  // "padding_size_strategy", "bias_op_name".
  static void checkAttributes(IrAttributes& attrs);
};

}  // namespace modeltools::ops
