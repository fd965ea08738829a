// The base of every convolution op, with the size arithmetic of a convolution along one spatial
// axis: the output length for a padding strategy and the explicit paddings a strategy stands for.
//
// Arithmetic: lengths, filters, paddings, strides and dilations are unsigned 32-bit values and
// their sums, differences and products wrap modulo 2^32. Divisions are carried out in single
// precision (both operands converted to float, exact only up to 2^24), rounded up or down, and
// the float result truncated toward zero to 64 bits, of which the low 32 bits are the result.
// A stride of 0 is refused with std::invalid_argument.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ir/IrEnums.hpp"
#include "ops/IrOp.hpp"
#include "ops/conv/ExtentArithmetic.hpp"

namespace modeltools::ops {

class ConvOp : public IrOp {
 public:
  static constexpr const char* kStride = "stride";
  static constexpr const char* kPadAmount = "pad_amount";
  static constexpr const char* kGroup = "group";
  static constexpr const char* kDilation = "dilation";
  static constexpr const char* kPaddingSizeStrategy = "padding_size_strategy";
  static constexpr const char* kBiasOpName = "bias_op_name";
  static constexpr const char* kReuseSparseIndices = "reuse_sparse_indices";
  static constexpr const char* kReuseSparseIndicies = "reuse_sparse_indicies";
  static constexpr const char* kGamma = "gamma";
  static constexpr const char* kBeta = "beta";

  // Checks nothing.
  ConvOp(const std::string& name, const std::string& type,
         const std::shared_ptr<IrAttributes>& attrs);

  uint64_t macs(const AxisOrderPtr& axisOrder) override = 0;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override = 0;
  // The product of the weight extents plus the bias length, exact; a count past 64 bits is
  // refused with std::overflow_error naming the op.
  uint64_t paramsCount(const AxisOrderPtr& axisOrder) override;
  // Input 0 gets the order's default data format for its rank, input 1 its convolution-weights
  // format; both the op's stored formats and the tensors change.
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;

  // Output length along one axis: VALID ceil((in - k + 1) / stride); the implicit same
  // strategies ceil(in / stride); EXPLICIT_FLOOR floor((in + begin + end - k) / stride) + 1;
  // every other value ceil(...) + 1. k = dilation * (filter - 1) + 1.
  static uint32_t calc_conv_output_dim(uint32_t input, uint32_t filter, uint32_t padBegin,
                                       uint32_t padEnd, uint32_t stride, uint32_t dilation,
                                       IrPaddingStrategies strategy);
  // The implicit same strategies: [p, p] with p half (rounded down) of the total padding that
  // keeps the length; VALID: [0, 0]; any other strategy: pads unchanged.
  static std::vector<uint32_t> calc_conv_padding_size(uint32_t input, uint32_t filter,
                                                      uint32_t dilation, uint32_t stride,
                                                      IrPaddingStrategies strategy,
                                                      const std::vector<uint32_t>& pads);
  // [begin, end] of implicit same padding, the larger half at the begin when extraAtBegin. When
  // no padding is needed (the stride overshoots the input), [0, 0].
  static std::vector<uint32_t> calc_same_padding_size(uint32_t input, uint32_t filter,
                                                      uint32_t dilation, uint32_t stride,
                                                      bool extraAtBegin);
  // The explicit [begin, end] paddings under which the output length comes out of the padded
  // input rounding down: for the implicit same strategies the split of the total padding
  // (computed exactly; [0, 0] when it is negative), under VALID none, else the given paddings;
  // where the last kernel position reaches past them, the end padding reaches as far. A padding
  // past 32 bits is refused with std::overflow_error.
  static std::vector<uint32_t> calcPaddingForOutputDim(uint32_t input, uint32_t filter,
                                                       uint32_t output, uint32_t stride,
                                                       uint32_t dilation,
                                                       IrPaddingStrategies strategy,
                                                       uint32_t padBegin, uint32_t padEnd);

 protected:
  // The output length of calc_conv_output_dim as shape inference takes it: the kernel and the
  // numerator exact (not modulo 2^32), refusing under every strategy but the implicit same ones
  // a kernel wider than the padded input (the input itself under VALID; std::invalid_argument)
  // and a kernel or a length past 32 bits (std::overflow_error), each text the method's name,
  // ": ", context and the detail.
  static uint32_t checkedOutputLength(uint32_t input, uint32_t filter, uint32_t padBegin,
                                      uint32_t padEnd, uint32_t stride, uint32_t dilation,
                                      IrPaddingStrategies strategy, const char* method,
                                      const ExtentOwner& context);
  // Which sparse-index attribute a class checks or defaults.
  enum class SparseIndicesRule { None, DefaultIndices, RequireIndicies };
  // The (name, attributes) constructor's checks and defaults, in their order: "stride" and
  // "pad_amount" required, "group" 1 (grouped classes), the sparse-index rule, "dilation" S
  // ones, "padding_size_strategy" EXPLICIT_FLOOR and "bias_op_name" "" (both supplemental).
  static void checkAndDefaultAttrs(IrAttributes& attrs, uint32_t spatialAxes, bool grouped,
                                   SparseIndicesRule sparse);

  // Data and weights read through the axis order: data as batch, spatial extents, channels;
  // weights as kernel extents, input channels, output channels. Ranks below S + 2 are refused.
  struct Geometry {
    std::vector<uint32_t> data;
    std::vector<uint32_t> weights;
  };
  // Refuses extents (as the axis order gave them) of a rank below S + 2.
  void requireRank(const std::vector<uint32_t>& dims, uint32_t spatialAxes, const char* role,
                   const char* method) const;
  Geometry readGeometry(const AxisOrderPtr& axisOrder, uint32_t spatialAxes,
                        const char* method) const;
  // The output length along spatial axis i (attributes read in the order begin padding, end
  // padding, stride, dilation, strategy).
  uint32_t outputLength(const Geometry& geometry, uint32_t axis, const char* method) const;
  // The output lengths of all S axes, then "pad_amount" replaced by the paddings of each axis
  // that give those lengths (calcPaddingForOutputDim) as a UINT_32 tensor of dims [S, 2];
  // keepGivenPads: only where they differ from the given ones.
  std::vector<uint32_t> outputLengthsWithExplicitPads(const Geometry& geometry,
                                                      uint32_t spatialAxes, const char* method,
                                                      bool keepGivenPads = false);
  // Kernel extents times input channels times the last three output extents, exact; a count
  // past 64 bits is refused with std::overflow_error naming the op.
  uint64_t convMacs(const AxisOrderPtr& axisOrder, uint32_t spatialAxes) const;
  // "Convolution op <name> of type <type>" in the refusals of the counts.
  ExtentOwner countOwner() const;
};

}  // namespace modeltools::ops
