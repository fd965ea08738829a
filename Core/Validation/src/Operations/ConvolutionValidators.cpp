// Validators of the forward convolutions "Conv1d", "Conv2d", "Conv3d", "DepthWiseConv1d" and
// "DepthWiseConv2d". Tensors are channel-last; filters hold the spatial sizes, then the input
// channels per group, then the output channels. Every output dimension is recomputed.
#include "Operations/ConvolutionValidators.hpp"

#include <cmath>
#include <vector>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

constexpr char kChannelOutBias[] = "Channel out is different between in[2] and in[1]. %u != %u.\n";
constexpr char kDepthWise1dChannelOutBias[] =
    "Channel_out is different between in[2] and in[1]. %u != %u.\n";
constexpr char kStrideDimension2[] = "Stride expected dimension 2 but was %u.\n";
constexpr char kStrideDimension3[] = "Stride expected dimension 3 but was %u.\n";
constexpr char kDilationDimension2[] = "Dilation expected dimension 2 but was %u.\n";
constexpr char kDilationDimension3[] = "Dilation expected dimension 3 but was %u.\n";
constexpr char kPadAmountDimension[] =
    "Incorrect Pad Amount dimension at index %u. Expected 2 but got %u.\n";
constexpr char kPadAmountRows3[] =
    "Incorrect Pad Amount dimension at index 0. Expected 3 but got %u.\n";
constexpr char kChannelInNotDivisible[] = "Channel in %u is not divisible by groups %u.\n";
constexpr char kChannelOutNotDivisible[] = "Channel out %u is not divisible by groups %u.\n";
constexpr char kFilters1d[] =
    "Filters in[1] dimension %u at index 1 not equal to channel_in %u / groups %u.\n";
constexpr char kFilters2d[] =
    "Filters in[1] dimension %u at index 2 not equal to channel_in %u / groups %u.\n";
constexpr char kFilters3d[] =
    "Filters in[1] dimension %u at index 3 not equal to channel_in %u / groups %u.\n";
constexpr char kSparseVersion[] = "Sparse requires tensor version 2 or greater";
constexpr char kIncorrectlyNotSparse[] = "Tensor is incorrectly not sparse\n";
constexpr char kIncorrectlySparse[] = "Tensor is incorrectly sparse\n";
constexpr char kInvalidFilterLength[] =
    "Invalid filter length at output index %u, filter is larger than padded output.\n";
constexpr char kDepthWise1dFilterChannels[] =
    "Incorrect input[1] dimension at index 1. Expected 1 but got %u.\n";
constexpr char kDepthWise1dNotMultiple[] =
    "Channel_out is not a multiple of channel_in. %u %% %u != 0.\n";
constexpr char kDepthWise2dFilterChannels[] = "Filter dimensions are not 1 at index 2. Got %u.\n";
constexpr char kDepthWise2dNotMultiple[] =
    "Channel out is not a multiple of channel in. %u %% %u != 0.\n";
constexpr char kChannelInZero[] = "Channel in (in[0] dimension %u) must not be 0.\n";

// What the members of the family differ in beyond their tensor ranks.
struct ConvolutionKind {
  uint32_t spatialAxes;
  uint32_t maxParams;
  bool group;
  const char* sparseFlag;  // the name of the reuse-sparse-indices flag; null when there is none
  // Stride and dilation are tensors of one value per spatial axis with these messages for a
  // wrong length; null: they are scalars.
  const char* strideDimension;
  const char* dilationDimension;
  bool dynamicShapes;  // tensors may have dynamic dimensions
  bool signedSizes;    // output sizes must be positive as signed 32-bit values, not only nonzero
};

constexpr ConvolutionKind kConv1d{1, 4, true, nullptr, nullptr, nullptr, false, true};
constexpr ConvolutionKind kConv2d{
    2, 5, true, "reuse_sparse_indices", kStrideDimension2, kDilationDimension2, true, false};
constexpr ConvolutionKind kConv3d{
    3, 5, true, "reuse_sparse_indicies", kStrideDimension3, kDilationDimension3, false, false};
constexpr ConvolutionKind kDepthWiseConv1d{1, 3, false, nullptr, nullptr, nullptr, false, true};
constexpr ConvolutionKind kDepthWiseConv2d{
    2, 3, false, nullptr, kStrideDimension2, kDilationDimension2, true, false};

struct ConvolutionParams {
  std::vector<uint32_t> stride;
  std::vector<uint32_t> padding;  // before plus after, per spatial axis
  std::vector<uint32_t> dilation;
  uint32_t group = 1;
  bool reuseSparseIndices = false;
};

bool isDynamic(const ConvolutionKind& kind, const Zil_Tensor_t* tensor, uint32_t index) {
  return kind.dynamicShapes && isDynamicDimension(tensor, index);
}

bool isSparseFormat(const Zil_Tensor_t* tensor) {
  return tensor->dataFormat == ZIL_TENSOR_DATA_FORMAT_SPARSE;
}

uint32_t lastAxis(const Zil_Tensor_t* tensor) { return ValidatorSteps::rankOf(tensor) - 1; }

// The values of the current parameter, one per spatial axis, each nonzero: a UINT_32 scalar, or a
// UINT_32 tensor of one dimension holding one value per axis.
std::vector<uint32_t> perAxisValues(ValidatorSteps& v, const ConvolutionKind& kind,
                                    const char* dimensionMessage) {
  std::vector<uint32_t> values(kind.spatialAxes, 1);
  if (dimensionMessage == nullptr) {
    v.scalar(ZIL_DATATYPE_UINT_32).value(v.u32() != 0, 0);
    values[0] = v.u32(1);
    return values;
  }
  v.tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(1);
  const uint32_t length = ValidatorSteps::dim(v.tensor(), 0);
  v.check(length == kind.spatialAxes, dimensionMessage, length);
  const TensorValues<uint32_t> data = v.values<uint32_t>();
  for (uint32_t axis = 0; axis < kind.spatialAxes; ++axis) {
    v.value(data[axis] != 0, 0);
    values[axis] = data[axis];
  }
  return values;
}

// "pad_amount": a [2] tensor (1-d) or one row per spatial axis of two values, before and after.
std::vector<uint32_t> padding(ValidatorSteps& v, const ConvolutionKind& kind) {
  v.mandatoryParam("pad_amount").tensorParam().dataType({ZIL_DATATYPE_UINT_32});
  v.rank(kind.spatialAxes == 1 ? 1 : 2);
  const Zil_Tensor_t* pad = v.tensor();
  const uint32_t rows = ValidatorSteps::dim(pad, 0);
  if (kind.spatialAxes == 3) {
    v.check(rows == 3, kPadAmountRows3, rows);
  } else {
    v.check(rows == 2, kPadAmountDimension, 0u, rows);
  }
  if (kind.spatialAxes > 1) {
    v.check(ValidatorSteps::dim(pad, 1) == 2, kPadAmountDimension, 1u, ValidatorSteps::dim(pad, 1));
  }
  const TensorValues<uint32_t> data = v.values<uint32_t>();
  std::vector<uint32_t> totals(kind.spatialAxes);
  for (uint32_t axis = 0; axis < kind.spatialAxes; ++axis) {
    totals[axis] = data[2 * axis] + data[2 * axis + 1];
  }
  return totals;
}

// The "Param" section: stride, pad_amount, then the optional group, dilation and sparse flag.
ConvolutionParams convolutionParams(ValidatorSteps& v, const ConvolutionKind& kind) {
  ConvolutionParams params;
  v.section(Section::Param).countBetween(2, kind.maxParams);
  v.mandatoryParam("stride");
  params.stride = perAxisValues(v, kind, kind.strideDimension);
  params.padding = padding(v, kind);
  if (kind.group && v.optionalParam("group").present()) {
    v.scalar(ZIL_DATATYPE_UINT_32).value(v.u32() != 0, 0);
    params.group = v.u32(1);
  }
  params.dilation.assign(kind.spatialAxes, 1);
  if (v.optionalParam("dilation").present()) {
    params.dilation = perAxisValues(v, kind, kind.dilationDimension);
  }
  if (kind.sparseFlag != nullptr && v.optionalParam(kind.sparseFlag).present()) {
    params.reuseSparseIndices = v.scalar(ZIL_DATATYPE_BOOL_8).boolean();
  }
  v.foundParams();
  return params;
}

// The optional bias in[2]: rank 1, as long as the filter's output channels (or 1 where
// `acceptOne`); dynamic where that channel count is dynamic.
void biasRule(ValidatorSteps& v, const ConvolutionKind& kind, const Zil_Tensor_t* filter,
              const char* message, bool acceptOne = false) {
  if (!v.optional(2).rank(1).present() || !v) return;
  const Zil_Tensor_t* bias = v.tensor();
  const uint32_t channelAxis = lastAxis(filter);
  if (isDynamic(kind, filter, channelAxis)) {
    v.dynamicDimension(bias, 0);
    return;
  }
  const uint32_t size = ValidatorSteps::dim(bias, 0);
  const uint32_t channelOut = ValidatorSteps::dim(filter, channelAxis);
  v.check(size == channelOut || (acceptOne && size == 1), message, size, channelOut);
}

// Input and output channels split evenly into the groups, the filter holding channel_in / group
// input channels. Dynamic channel counts are not compared.
void groupRules(ValidatorSteps& v, const ConvolutionKind& kind, const Zil_Tensor_t* input,
                const Zil_Tensor_t* filter, uint32_t group, const char* filterMessage) {
  if (!v) return;
  const uint32_t channelAxis = lastAxis(input);
  if (!isDynamic(kind, input, channelAxis)) {
    const uint32_t channelIn = ValidatorSteps::dim(input, channelAxis);
    v.check(channelIn % group == 0, kChannelInNotDivisible, channelIn, group);
    const uint32_t filterIn = ValidatorSteps::dim(filter, lastAxis(filter) - 1);
    v.check(filterIn == channelIn / group, filterMessage, filterIn, channelIn, group);
  }
  const uint32_t outAxis = lastAxis(filter);
  if (!isDynamic(kind, filter, outAxis)) {
    const uint32_t channelOut = ValidatorSteps::dim(filter, outAxis);
    v.check(channelOut % group == 0, kChannelOutNotDivisible, channelOut, group);
  }
}

// Depthwise: the filter's output channels are a multiple of the input's channels (never 0).
void depthMultipleRule(ValidatorSteps& v, const Zil_Tensor_t* input, const Zil_Tensor_t* filter,
                       const char* message) {
  if (!v) return;
  const uint32_t channelAxis = lastAxis(input);
  const uint32_t channelIn = ValidatorSteps::dim(input, channelAxis);
  const uint32_t channelOut = ValidatorSteps::dim(filter, lastAxis(filter));
  v.check(channelIn != 0, kChannelInZero, channelAxis);
  if (v) v.check(channelOut % channelIn == 0, message, channelOut, channelIn);
}

// With reuse of the sparse indices, input and output are sparse tensors of version 2 or more;
// otherwise the output is sparse exactly when the input is.
void sparseRule(ValidatorSteps& v, const Zil_Tensor_t* input, const Zil_Tensor_t* output,
                bool reuseSparseIndices) {
  if (!v) return;
  const auto requireSparse = [&v](const Zil_Tensor_t* tensor) {
    v.check(tensor->version >= ZIL_TENSOR_VERSION_2, kSparseVersion);
    v.check(isSparseFormat(tensor), kIncorrectlyNotSparse);
  };
  if (reuseSparseIndices) {
    requireSparse(input);
    requireSparse(output);
  } else if (input->version >= ZIL_TENSOR_VERSION_2 && isSparseFormat(input)) {
    requireSparse(output);
  } else {
    v.check(!isSparseFormat(output), kIncorrectlySparse);
  }
}

// Whether output dimension `index` of a 2-d convolution follows a dynamic input or filter
// dimension: batch, height (input or filter height), width (likewise), output channels.
bool dynamicSource2d(const Zil_Tensor_t* input, const Zil_Tensor_t* filter, uint32_t index) {
  switch (index) {
    case 0:
      return isDynamicDimension(input, 0);
    case 1:
      return isDynamicDimension(input, 1) || isDynamicDimension(filter, 0);
    case 2:
      return isDynamicDimension(input, 2) || isDynamicDimension(filter, 1);
    default:
      return isDynamicDimension(filter, 3);
  }
}

void dynamicOutputRule2d(ValidatorSteps& v, const Zil_Tensor_t* input, const Zil_Tensor_t* filter,
                         const Zil_Tensor_t* output, bool staticElsewhere) {
  for (uint32_t i = 0; v && i < 4; ++i) {
    const bool dynamic = dynamicSource2d(input, filter, i);
    if (dynamic || staticElsewhere) v.dynamicLike(dynamic, output, i);
  }
}

// Batch, the output size of each spatial axis (the input's own sizes when `keepSpatialSizes`),
// then the filter's output channels.
std::vector<uint32_t> expectedOutput(const ConvolutionKind& kind, const Zil_Tensor_t* input,
                                     const Zil_Tensor_t* filter, const ConvolutionParams& params,
                                     bool keepSpatialSizes) {
  std::vector<uint32_t> expected{ValidatorSteps::dim(input, 0)};
  for (uint32_t axis = 0; axis < kind.spatialAxes; ++axis) {
    const uint32_t size = ValidatorSteps::dim(input, axis + 1);
    expected.push_back(keepSpatialSizes
                           ? size
                           : convolutionOutputSize(size, ValidatorSteps::dim(filter, axis),
                                                   params.padding[axis], params.stride[axis],
                                                   params.dilation[axis]));
  }
  expected.push_back(ValidatorSteps::dim(filter, lastAxis(filter)));
  return expected;
}

// Each output dimension (those dynamic in the output skipped where the kind allows dynamic
// shapes) against its expected size, which must be a valid size first.
void outputDimensions(ValidatorSteps& v, const ConvolutionKind& kind, const Zil_Tensor_t* output,
                      const std::vector<uint32_t>& expected) {
  for (uint32_t i = 0; v && i < expected.size(); ++i) {
    if (isDynamic(kind, output, i)) continue;
    const bool valid = kind.signedSizes ? static_cast<int32_t>(expected[i]) > 0 : expected[i] != 0;
    v.check(valid, kInvalidFilterLength, i);
    v.outputDimension(output, i, expected[i]);
  }
}

}  // namespace

uint32_t convolutionOutputSize(uint32_t input, uint32_t filter, uint32_t padding, uint32_t stride,
                               uint32_t dilation) {
  const uint32_t effectiveFilter = (filter - 1) * dilation + 1;
  const uint32_t padded = input + padding;
  if (padded < effectiveFilter || stride == 0) return 0;
  return (padded - effectiveFilter) / stride + 1;
}

uint32_t transposeConvolutionOutputSize(uint32_t input, uint32_t filter, uint32_t padding,
                                        uint32_t stride, uint32_t dilation,
                                        uint32_t outputPadding) {
  const uint32_t full = (input - 1) * stride + (filter - 1) * dilation + outputPadding + 1;
  return padding > full ? 0 : full - padding;
}

uint32_t poolingOutputSize(uint32_t input, uint32_t filter, uint32_t padding, uint32_t stride,
                           bool roundUp) {
  if (stride == 0) return 0;
  const uint32_t padded = input + padding;
  if (padded < filter) return roundUp ? 0 : 1;
  uint32_t size = (padded - filter) / stride + 1;
  if (roundUp) {
    const float steps = static_cast<float>(padded - filter) / static_cast<float>(stride) + 1.0f;
    size = saturatingFloatToInt<uint32_t>(std::ceil(steps));
  }
  // The border rule of the IR's pooling ops (and of the frameworks'): a last window that would
  // start at or past the end of the input, both paddings taken off, is dropped.
  const int64_t lastStart = static_cast<int64_t>(stride) * (static_cast<int64_t>(size) - 1) -
                            static_cast<int64_t>(padding);
  return lastStart >= static_cast<int64_t>(input) ? size - 1 : size;
}

ValidationStatus validateConv1dOpConfig(const Zil_OpConfig_t* opConfig) {
  const ConvolutionKind& kind = kConv1d;
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Conv1d);
  v.section(Section::Input).countBetween(2, 3);
  v.mandatory(0).rank(3);
  v.mandatory(1).rank(3);
  const Zil_Tensor_t* input = v.in(0);
  const Zil_Tensor_t* filter = v.in(1);
  biasRule(v, kind, filter, kChannelOutBias);

  const ConvolutionParams params = convolutionParams(v, kind);
  groupRules(v, kind, input, filter, params.group, kFilters1d);

  v.section(Section::Output).count(1).mandatory(0).rank(3);
  outputDimensions(v, kind, v.out(0), expectedOutput(kind, input, filter, params, false));
  return v.result();
}

ValidationStatus validateConv2dOpConfig(const Zil_OpConfig_t* opConfig) {
  const ConvolutionKind& kind = kConv2d;
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Conv2d);
  v.section(Section::Input).countBetween(2, 3);
  v.mandatory(0).rank(4);
  v.mandatory(1).rank(4);
  const Zil_Tensor_t* input = v.in(0);
  const Zil_Tensor_t* filter = v.in(1);
  v.dynamicLike(isDynamicDimension(input, 3), filter, 2);
  biasRule(v, kind, filter, kChannelOutBias);

  const ConvolutionParams params = convolutionParams(v, kind);
  groupRules(v, kind, input, filter, params.group, kFilters2d);

  v.section(Section::Output).count(1).mandatory(0).rank(4);
  const Zil_Tensor_t* output = v.out(0);
  sparseRule(v, input, output, params.reuseSparseIndices);
  dynamicOutputRule2d(v, input, filter, output, false);
  outputDimensions(v, kind, output,
                   expectedOutput(kind, input, filter, params, params.reuseSparseIndices));
  return v.result();
}

ValidationStatus validateConv3dOpConfig(const Zil_OpConfig_t* opConfig) {
  const ConvolutionKind& kind = kConv3d;
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Conv3d);
  v.section(Section::Input).countBetween(2, 3);
  v.mandatory(0).rank(5);
  v.mandatory(1).rank(5);
  const Zil_Tensor_t* input = v.in(0);
  const Zil_Tensor_t* filter = v.in(1);
  biasRule(v, kind, filter, kChannelOutBias, true);

  const ConvolutionParams params = convolutionParams(v, kind);
  groupRules(v, kind, input, filter, params.group, kFilters3d);

  v.section(Section::Output).count(1).mandatory(0).rank(5);
  const Zil_Tensor_t* output = v.out(0);
  v.sameDataType(input, output);
  outputDimensions(v, kind, output, expectedOutput(kind, input, filter, params, false));
  sparseRule(v, input, output, params.reuseSparseIndices);
  return v.result();
}

ValidationStatus validateDepthWiseConv1dOpConfig(const Zil_OpConfig_t* opConfig) {
  const ConvolutionKind& kind = kDepthWiseConv1d;
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::DepthWiseConv1d);
  v.section(Section::Input).countBetween(2, 3);
  v.mandatory(0).rank(3);
  v.mandatory(1).rank(3);
  const Zil_Tensor_t* input = v.in(0);
  const Zil_Tensor_t* filter = v.in(1);
  const uint32_t filterChannels = ValidatorSteps::dim(filter, 1);
  v.check(filterChannels == 1, kDepthWise1dFilterChannels, filterChannels);
  depthMultipleRule(v, input, filter, kDepthWise1dNotMultiple);
  biasRule(v, kind, filter, kDepthWise1dChannelOutBias);

  const ConvolutionParams params = convolutionParams(v, kind);

  v.section(Section::Output).count(1).mandatory(0).rank(3);
  const Zil_Tensor_t* output = v.out(0);
  v.sameDataType(output, input);
  outputDimensions(v, kind, output, expectedOutput(kind, input, filter, params, false));
  return v.result();
}

ValidationStatus validateDepthWiseConv2dOpConfig(const Zil_OpConfig_t* opConfig) {
  const ConvolutionKind& kind = kDepthWiseConv2d;
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::DepthWiseConv2d);
  v.section(Section::Input).countBetween(2, 3);
  v.mandatory(0).rank(4);
  v.mandatory(1).rank(4);
  const Zil_Tensor_t* input = v.in(0);
  const Zil_Tensor_t* filter = v.in(1);
  v.staticDimension(filter, 2);
  const uint32_t filterChannels = ValidatorSteps::dim(filter, 2);
  v.check(filterChannels == 1, kDepthWise2dFilterChannels, filterChannels);
  if (!isDynamicDimension(input, 3) && !isDynamicDimension(filter, 3)) {
    depthMultipleRule(v, input, filter, kDepthWise2dNotMultiple);
  }
  biasRule(v, kind, filter, kChannelOutBias);

  const ConvolutionParams params = convolutionParams(v, kind);

  v.section(Section::Output).count(1).mandatory(0).rank(4);
  const Zil_Tensor_t* output = v.out(0);
  v.sameDataType(input, output);
  dynamicOutputRule2d(v, input, filter, output, true);
  outputDimensions(v, kind, output, expectedOutput(kind, input, filter, params, false));
  return v.result();
}
