// Validators of the transposed convolutions "TransposeConv1d", "TransposeConv2d" and
// "TransposeConv3d". Tensors are channel-last; filters hold the spatial sizes, the input
// channels, then channel_out / group. Output sizes follow transposeConvolutionOutputSize.
#include <vector>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ConvolutionValidators.hpp"
#include "Operations/SpatialParams.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

// The 1d validator uses the "Channel_in" spelling and the 2d and 3d validators use "Channel in";
// callers pick the text that matches their op.
constexpr char kChannelInDiffers[] = "Channel in is different between in[0] and in[1]. %u != %u.\n";
constexpr char kChannelIn1dDiffers[] =
    "Channel_in is different between in[0] and in[1]. %u != %u.\n";
constexpr char kStrideDimension2[] = "Stride expected dimension 2 but was %u.\n";
constexpr char kStrideDimension3[] = "Stride expected dimension 3 but was %u.\n";
constexpr char kDilationDimension3[] = "Dilation expected dimension 3 but was %u.\n";
constexpr char kOutputPaddingDimension2[] = "Output padding expected dimension 2 but was %u.\n";
constexpr char kOutputPaddingDimension3[] = "Output padding expected dimension 3 but was %u.\n";
constexpr char kPadAmountRows3[] =
    "Incorrect Pad Amount dimension at index 0. Expected 3 but got %u.\n";
constexpr char kChannelInNotDivisible[] = "Channel in %u is not divisible by groups %u.\n";
constexpr char kChannelOutNotDivisible[] = "Channel out %u is not divisible by groups %u.\n";
constexpr char kFiltersIndex2[] =
    "Filters in[1] dimension %u at index 2 not equal to channel_in %u / groups %u.\n";
constexpr char kFiltersIndex3[] =
    "Filters in[1] dimension %u at index 3 not equal to channel_out %u / groups %u.\n";
constexpr char kBias1d[] = "in[2] dimension %u at index 0 is not equal to channel_out %u";
constexpr char kBias3d[] = "in[2] dimension %u at index 0 is not equal to channel_out %u or 1";
constexpr char kPadSizeExceeds[] = "Pad size at output index %u exceeds padded output dimension.\n";
constexpr char kIncorrectOutput1d[] =
    "Incorrect output[0] dimension at index %u. Expected %u but got %u.\n";

// A shorthand for ValidatorSteps::dim, which keeps the many shape checks below on one line each.
uint32_t dimOf(const Zil_Tensor_t* tensor, uint32_t index) {
  return ValidatorSteps::dim(tensor, index);
}

// Division that a failed group check cannot turn into a division by zero.
uint32_t dividedBy(uint32_t value, uint32_t group) { return group != 0 ? value / group : 0; }
// A zero group is never divisible, so a group of 0 fails these checks instead of dividing by zero.
bool divisibleBy(uint32_t value, uint32_t group) { return group != 0 && value % group == 0; }

// The optional "group": a nonzero UINT_32 scalar, 1 when absent.
uint32_t groupParam(ValidatorSteps& v) {
  // An absent group counts as 1, so callers can divide and multiply by it without a presence test.
  if (!v.optionalParam("group").present()) return 1;
  const uint32_t group = v.scalar(ZIL_DATATYPE_UINT_32).u32();
  // A zero group fails the value check, which prints 0, and is still returned, which is why
  // dividedBy and divisibleBy guard against 0.
  v.value(group != 0, 0);
  return group;
}

// Each output padding below the stride of its axis, in axis order.
void outputPaddingBelowStride(ValidatorSteps& v, const std::vector<uint32_t>& outputPadding,
                              const std::vector<uint32_t>& stride) {
  // The loop stops at the first failed value. `stride` must have at least as many entries as
  // `outputPadding`.
  for (size_t axis = 0; v && axis < outputPadding.size(); ++axis) {
    // The comparison is unsigned and the printed value is signed. For example, padding 2 with
    // stride 2 fails and prints 2.
    v.value(outputPadding[axis] < stride[axis], static_cast<int32_t>(outputPadding[axis]));
  }
}

// The spatial output sizes of the transposed convolution, axis by axis.
std::vector<uint32_t> spatialSizes(const Zil_Tensor_t* input, const Zil_Tensor_t* filter,
                                   const std::vector<uint32_t>& padding,
                                   const std::vector<uint32_t>& stride,
                                   const std::vector<uint32_t>& dilation,
                                   const std::vector<uint32_t>& outputPadding) {
  // Spatial axis `axis` is input dimension axis + 1, because dimension 0 is the batch, and filter
  // dimension `axis`. The axis count is the stride's length, so padding, dilation and
  // outputPadding must be at least that long.
  std::vector<uint32_t> sizes;
  for (uint32_t axis = 0; axis < stride.size(); ++axis) {
    sizes.push_back(transposeConvolutionOutputSize(dimOf(input, axis + 1), dimOf(filter, axis),
                                                   padding[axis], stride[axis], dilation[axis],
                                                   outputPadding[axis]));
  }
  return sizes;
}

}  // namespace

// Input is [batch, width, channels] and the filter is [width, channel_in, channel_out / group].
// Both are rank 3. An optional in[2] of rank 1 is the bias.
ValidationStatus validateTransposeConv1dOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::TransposeConv1d);
  v.section(Section::Input).countBetween(2, 3);
  v.mandatory(0).rank(3);
  v.mandatory(1).rank(3);
  const Zil_Tensor_t* input = v.in(0);
  const Zil_Tensor_t* filter = v.in(1);
  // The input's channels, at dimension 2, must match the filter's channel_in, at dimension 1.
  v.check(dimOf(input, 2) == dimOf(filter, 1), kChannelIn1dDiffers, dimOf(input, 2),
          dimOf(filter, 1));
  const bool withBias = v.optional(2).rank(1).present();

  // The mandatory stride and pad_amount, plus the optional group and output_padding, allow 2 to 4
  // params.
  v.section(Section::Param).countIn({2, 3, 4});
  // In 1d the stride is a nonzero scalar, not a per-axis tensor. The value check prints 0 on
  // failure.
  const uint32_t stride = v.mandatoryParam("stride").scalar(ZIL_DATATYPE_UINT_32).u32();
  v.value(stride != 0, 0);
  v.mandatoryParam("pad_amount");
  // In 1d the pad amount is a rank-1 tensor of 2 values, read whole. Its before and after values
  // are summed below.
  const std::vector<uint32_t> pad = perAxisTensor(v, 2, kPadAmountRows2, false);
  const uint32_t group = groupParam(v);
  // An absent output padding is 0, which is always below a nonzero stride.
  uint32_t outputPadding = 0;
  if (v.optionalParam("output_padding").present()) {
    outputPadding = v.scalar(ZIL_DATATYPE_UINT_32).u32();
    v.value(outputPadding < stride, static_cast<int32_t>(outputPadding));
  }
  v.foundParams();

  v.section(Section::Output).count(1).mandatory(0).rank(3);
  const Zil_Tensor_t* output = v.out(0);
  v.sameDataType(output, input);
  const uint32_t channelIn = dimOf(input, 2);
  // The channel count is read from the output itself. The filter and the bias are then checked
  // against it.
  const uint32_t channelOut = dimOf(output, 2);
  v.check(divisibleBy(channelIn, group), kChannelInNotDivisible, channelIn, group);
  v.check(divisibleBy(channelOut, group), kChannelOutNotDivisible, channelOut, group);
  // Filter dimension 2 must equal channelOut / group. For example, an output of 8 channels with
  // group 2 needs a filter dimension of 4.
  v.check(dimOf(filter, 2) == dividedBy(channelOut, group), kFiltersIndex2, dimOf(filter, 2),
          channelOut, group);
  if (withBias) {
    v.check(dimOf(v.in(2), 0) == channelOut, kBias1d, dimOf(v.in(2), 0), channelOut);
  }
  // The expected output keeps the batch, computes the width with total padding pad[0] + pad[1] and
  // dilation 1, and gives filter dimension 2 times the group as the channel count.
  const std::vector<uint32_t> expected{
      dimOf(input, 0),
      transposeConvolutionOutputSize(dimOf(input, 1), dimOf(filter, 0), pad[0] + pad[1], stride, 1,
                                     outputPadding),
      dimOf(filter, 2) * group};
  // The loop stops after the first failure, so only the first bad dimension is reported.
  for (uint32_t i = 0; v && i < expected.size(); ++i) {
    // Read as signed, a size of 0 or one at or above 2^31 fails here, before the output's own
    // dimension is compared.
    v.check(static_cast<int32_t>(expected[i]) > 0, kPadSizeExceeds, i);
    v.outputDimension(output, i, expected[i], false, kIncorrectOutput1d);
  }
  return v.result();
}

// Input is [batch, height, width, channels] and the filter is [height, width, channel_in,
// channel_out / group]. Both are rank 4.
ValidationStatus validateTransposeConv2dOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::TransposeConv2d);
  v.section(Section::Input).countBetween(2, 3);
  v.mandatory(0).rank(4);
  v.mandatory(1).rank(4);
  const Zil_Tensor_t* input = v.in(0);
  const Zil_Tensor_t* filter = v.in(1);
  v.check(dimOf(input, 3) == dimOf(filter, 2), kChannelInDiffers, dimOf(input, 3),
          dimOf(filter, 2));
  // Only the bias's rank is checked here. Its length is not compared with the channel count.
  v.optional(2).rank(1);

  v.section(Section::Param).countIn({2, 3, 4});
  v.mandatoryParam("stride");
  // The stride is a rank-1 tensor of 2 values, one per spatial axis, and each must be nonzero.
  const std::vector<uint32_t> stride = perAxisTensor(v, 2, kStrideDimension2, true);
  v.mandatoryParam("pad_amount");
  // Each spatial axis gets its total padding, before plus after, from a [2, 2] pad amount.
  const std::vector<uint32_t> padding = padAmountTotals(v, 2, kPadAmountRows2, kPadAmountColumns2);
  // With no output_padding param, both axes use 0.
  std::vector<uint32_t> outputPadding(2, 0);
  if (v.optionalParam("output_padding").present()) {
    outputPadding = perAxisTensor(v, 2, kOutputPaddingDimension2, false);
    outputPaddingBelowStride(v, outputPadding, stride);
  }
  const uint32_t group = groupParam(v);
  v.foundParams();
  const uint32_t channelIn = dimOf(input, 3);
  // This group check runs before the output section is entered.
  v.check(divisibleBy(channelIn, group), kChannelInNotDivisible, channelIn, group);

  v.section(Section::Output).count(1).mandatory(0).rank(4);
  const Zil_Tensor_t* output = v.out(0);
  v.sameDataType(input, output);
  const uint32_t channelOut = dimOf(output, 3);
  v.check(divisibleBy(channelOut, group), kChannelOutNotDivisible, channelOut, group);
  // Filter dimension 3, the last one, must equal channelOut / group.
  v.check(dimOf(filter, 3) == dividedBy(channelOut, group), kFiltersIndex2, dimOf(filter, 3),
          channelOut, group);

  const std::vector<uint32_t> sizes =
      spatialSizes(input, filter, padding, stride, {1, 1}, outputPadding);
  // The expected channel count is filter dimension 3 times the group, which matches the output
  // only if the check above held.
  const std::vector<uint32_t> expected{dimOf(input, 0), sizes[0], sizes[1],
                                       dimOf(filter, 3) * group};
  for (uint32_t i = 0; v && i < expected.size(); ++i) {
    v.check(expected[i] != 0, kPadSizeExceeds, i);
    // An unpadded spatial axis may come out larger.
    const bool unpadded = (i == 1 || i == 2) && padding[i - 1] == 0;
    const uint32_t found = dimOf(output, i);
    v.check(found == expected[i] || (unpadded && found > expected[i]),
            protocol_text::kIncorrectOutputDimension, i, expected[i], found);
  }
  return v.result();
}

// Input is [batch, depth, height, width, channels] and the filter is [depth, height, width,
// channel_in, channel_out / group]. Both are rank 5.
ValidationStatus validateTransposeConv3dOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::TransposeConv3d);
  v.section(Section::Input).countBetween(2, 3);
  v.mandatory(0).rank(5);
  v.mandatory(1).rank(5);
  const Zil_Tensor_t* input = v.in(0);
  const Zil_Tensor_t* filter = v.in(1);
  v.check(dimOf(input, 4) == dimOf(filter, 3), kChannelInDiffers, dimOf(input, 4),
          dimOf(filter, 3));
  const bool withBias = v.optional(2).rank(1).present();

  // Dilation is an extra optional param here, so 2 to 5 params are allowed.
  v.section(Section::Param).countIn({2, 3, 4, 5});
  v.mandatoryParam("stride");
  const std::vector<uint32_t> stride = perAxisTensor(v, 3, kStrideDimension3, true);
  v.mandatoryParam("pad_amount");
  // The pad amount must be [3, 2]. The row count uses the 3d text and the column count shares the
  // [2, 2] text.
  const std::vector<uint32_t> padding = padAmountTotals(v, 3, kPadAmountRows3, kPadAmountColumns2);
  // An absent dilation is 1 on each axis. A given dilation must be nonzero on each axis.
  std::vector<uint32_t> dilation(3, 1);
  if (v.optionalParam("dilation").present()) {
    dilation = perAxisTensor(v, 3, kDilationDimension3, true);
  }
  const uint32_t group = groupParam(v);
  std::vector<uint32_t> outputPadding(3, 0);
  if (v.optionalParam("output_padding").present()) {
    outputPadding = perAxisTensor(v, 3, kOutputPaddingDimension3, false);
    outputPaddingBelowStride(v, outputPadding, stride);
  }
  v.foundParams();

  v.section(Section::Output).count(1).mandatory(0).rank(5);
  const Zil_Tensor_t* output = v.out(0);
  v.sameDataType(input, output);
  const uint32_t channelIn = dimOf(input, 4);
  v.check(divisibleBy(channelIn, group), kChannelInNotDivisible, channelIn, group);
  const uint32_t filterOut = dimOf(filter, 4);
  // Unlike 1d and 2d, channelOut is derived rather than read from the output. For example,
  // filterOut 4 with group 2 gives 8, and the output's last dimension is compared with it in the
  // loop below.
  const uint32_t channelOut = group * filterOut;
  if (withBias) {
    const uint32_t bias = dimOf(v.in(2), 0);
    // The bias length must equal channelOut or be exactly 1.
    v.check(bias == channelOut || bias == 1, kBias3d, bias, channelOut);
  }
  v.check(divisibleBy(channelOut, group), kChannelOutNotDivisible, channelOut, group);
  v.check(dividedBy(channelOut, group) == filterOut, kFiltersIndex3, filterOut, channelOut, group);

  const std::vector<uint32_t> sizes =
      spatialSizes(input, filter, padding, stride, dilation, outputPadding);
  // The spatial sizes come from the shared helper, with the padding totals, per-axis strides,
  // dilations and output paddings.
  const std::vector<uint32_t> expected{dimOf(input, 0), sizes[0], sizes[1], sizes[2], channelOut};
  for (uint32_t i = 0; v && i < expected.size(); ++i) {
    // A computed size of 0 stops the loop before the output dimension is compared.
    v.check(expected[i] != 0, kPadSizeExceeds, i);
    v.outputDimension(output, i, expected[i]);
  }
  return v.result();
}
