// The base of every transposed-convolution op, with the size arithmetic of a transposed
// convolution along one spatial axis: the output length for a padding strategy, and the explicit
// paddings and output padding that realise a given output length.
//
// Arithmetic: lengths, kernels, paddings, output paddings, strides and dilations are unsigned
// 32-bit values. calcOutputDim wraps modulo 2^32; shape inference takes the same rule exactly and
// refuses lengths past 32 bits; calcExplicitPaddingSize computes its totals exactly. The two
// Python helpers halve in single precision and truncate toward zero, keeping the low 32 bits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ir/IrEnums.hpp"
#include "ops/IrOp.hpp"
#include "ops/conv/ExtentArithmetic.hpp"

namespace modeltools::ops {

class TransposeConvOp : public IrOp {
 public:
  static constexpr const char* kStride = "stride";
  static constexpr const char* kPadAmount = "pad_amount";
  static constexpr const char* kDilation = "dilation";
  static constexpr const char* kGroup = "group";
  static constexpr const char* kOutputPadding = "output_padding";
  static constexpr const char* kPaddingSizeStrategy = "padding_size_strategy";
  static constexpr const char* kOutputSize = "output_size";
  static constexpr const char* kBiasOpName = "bias_op_name";

  // Checks nothing.
  TransposeConvOp(const std::string& name, const std::string& type,
                  const std::shared_ptr<IrAttributes>& attrs);

  uint64_t macs(const AxisOrderPtr& axisOrder) override = 0;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override = 0;
  // Input 0 gets the order's default data format for its rank, input 1 its transposed-
  // convolution weights format; the bias keeps its format.
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;

  // Output length along one axis: the implicit same strategies in * stride; VALID
  // (in - 1) * stride + k; every other value (in - 1) * stride - (begin + end) + outputPadding
  // + k, with k = dilation * (kernel - 1) + 1. Nothing is checked.
  static uint32_t calcOutputDim(uint32_t input, uint32_t kernel, uint32_t padBegin, uint32_t padEnd,
                                uint32_t stride, IrPaddingStrategies strategy,
                                uint32_t outputPadding, uint32_t dilation);
  // [begin, end, output padding] realising the output length. The implicit same strategies:
  // the split of the total padding, or, when the total is negative, no padding with the output
  // padding raised to cover it (refused with std::invalid_argument when that exceeds what the
  // stride allows); the given paddings play no part. The others: none under VALID, else the given
  // values, with the output padding raised (or, for a shorter length, the end padding) where
  // they give another length. Totals are exact; a padding past 32 bits is refused with
  // std::overflow_error.
  static std::vector<uint32_t> calcExplicitPaddingSize(uint32_t input, uint32_t output,
                                                       uint32_t kernel, uint32_t stride,
                                                       IrPaddingStrategies strategy,
                                                       uint32_t padBegin, uint32_t padEnd,
                                                       uint32_t outputPadding, uint32_t dilation);
  // The halves of f = d - c + (a - 1) * b + 1 for the implicit same strategies (the larger one
  // first for SAME_BEGIN, last for SAME_END); pads unchanged for every other strategy.
  static std::vector<uint32_t> calc_padding_size(uint32_t a, uint32_t b, uint32_t c,
                                                 IrPaddingStrategies strategy,
                                                 std::vector<uint32_t> pads, uint32_t d);
  // The ceiling and the floor of half of (a - 1) * d + c - b + 1, the ceiling first when
  // largerFirst; the first argument takes no part.
  static std::vector<uint32_t> calc_same_padding_size(uint32_t ignored, uint32_t a, uint32_t b,
                                                      uint32_t c, bool largerFirst, uint32_t d);

 protected:
  // The (name, attributes) constructor's checks and defaults, in their order: "stride" and
  // "pad_amount" required; "dilation" S ones (withDilation only), "group" 1, "output_padding"
  // S zeros (core); "padding_size_strategy" EXPLICIT_FLOOR, "output_size" S zeros and
  // "bias_op_name" "" (supplemental).
  static void checkAndDefaultAttrs(IrAttributes& attrs, uint32_t spatialAxes, bool withDilation);

  // calcOutputDim taken exactly, refusing a kernel or a length past 32 bits with
  // std::overflow_error "<method>: <context>...", and paddings that take the whole unpadded output
  // with std::invalid_argument "<method>: <context>Paddings <b> and <e> are not shorter than the
  // unpadded output of <n>.".
  static uint32_t checkedOutputLength(uint32_t input, uint32_t kernel, uint32_t padBegin,
                                      uint32_t padEnd, uint32_t stride,
                                      IrPaddingStrategies strategy, uint32_t outputPadding,
                                      uint32_t dilation, const char* method,
                                      const ExtentOwner& context);

  // Kernel extents times I times the product of the last `dataDims` extents of the data, divided
  // by "group" (a group of 0 is refused); exact, a count past 64 bits refused with
  // std::overflow_error naming the op.
  uint64_t transposeConvMacs(const AxisOrderPtr& axisOrder, uint32_t spatialAxes,
                             int32_t dataDims) const;
  // The output dims for S axes; rewrites "output_padding" for a requested "output_size" and then
  // "pad_amount" and "output_padding" as the explicit values the strategy stands for. A given
  // output padding of the stride or more is refused with std::invalid_argument before anything
  // is rewritten.
  std::vector<std::vector<uint32_t>> inferTransposeConvShapes(const AxisOrderPtr& axisOrder,
                                                              uint32_t spatialAxes,
                                                              bool withDilation);
};

}  // namespace modeltools::ops
