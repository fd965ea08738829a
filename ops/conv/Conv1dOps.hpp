// The 1-D convolutions: data [batch, length, channels] (in the graph's axis order), weights
// [kernel, input channels, output channels]. Their shape inference leaves "pad_amount" as it is
// wherever the given paddings are those that give the output length; elsewhere (VALID with
// paddings, the implicit same strategies, a length rounded up) it holds those paddings, as the
// 2-D and 3-D convolutions' always does.
#pragma once

#include <memory>
#include <string>

#include "ops/OpClass.hpp"
#include "ops/conv/ConvOp.hpp"

namespace modeltools::ops {

class BaseConv1dOp : public ConvOp {
 public:
  BaseConv1dOp(const std::string& name, const std::string& type,
               const std::shared_ptr<IrAttributes>& attrs);

  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // One entry: the order's NFC layout of (batch, output length, output channels).
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class Conv1dOp : public OpClass<Conv1dOp, BaseConv1dOp> {
 public:
  static constexpr const char* kType = "Conv1d";

  using OpClass::OpClass;
  // Requires "stride" and "pad_amount"; defaults "group", "dilation", "padding_size_strategy",
  // "bias_op_name".
  static void checkAttributes(IrAttributes& attrs);
};

class DepthwiseConv1dOp : public OpClass<DepthwiseConv1dOp, BaseConv1dOp> {
 public:
  static constexpr const char* kType = "DepthWise_Conv1d";

  using OpClass::OpClass;
  // As Conv1dOp, without "group".
  static void checkAttributes(IrAttributes& attrs);
};

}  // namespace modeltools::ops
