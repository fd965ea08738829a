// The 2-D convolutions: data [batch, height, width, channels] (in the graph's axis order),
// weights [kernel height, kernel width, input channels, output channels]. Shape inference
// rewrites "pad_amount" as the explicit UINT_32 [2, 2] paddings the strategy stands for.
#pragma once

#include <memory>
#include <string>

#include "ops/OpClass.hpp"
#include "ops/conv/ConvOp.hpp"

namespace modeltools::ops {

class BaseConv2dOp : public ConvOp {
 public:
  BaseConv2dOp(const std::string& name, const std::string& type,
               const std::shared_ptr<IrAttributes>& attrs);

  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // Refuses dynamic inputs, then the dims of inferOutputTensorShapes.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // One shape in the order's NHWC layout; batch dynamic with the data's batch, height and width
  // with the data's or the kernel's extent, channels with the weights' output channels (and,
  // with a bias linked, only when the bias is dynamic too).
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;
};

class Conv2dOp : public OpClass<Conv2dOp, BaseConv2dOp> {
 public:
  static constexpr const char* kType = "Conv2d";

  using OpClass::OpClass;
  // Requires "stride" and "pad_amount"; defaults "group", "reuse_sparse_indices", "dilation",
  // "padding_size_strategy", "bias_op_name".
  static void checkAttributes(IrAttributes& attrs);
};

class DepthwiseConv2dOp : public OpClass<DepthwiseConv2dOp, BaseConv2dOp> {
 public:
  static constexpr const char* kType = "DepthWiseConv2d";

  using OpClass::OpClass;
  // As Conv2dOp, without "group" and "reuse_sparse_indices".
  static void checkAttributes(IrAttributes& attrs);
};

}  // namespace modeltools::ops
