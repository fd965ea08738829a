// Validators of the normalisation op types "Batchnorm", "GroupNorm", "InstanceNorm", "L2Norm",
// "LayerNorm", "RmsNorm" and "Lrn". The channel C is the last dimension of in[0].
#include <vector>

#include "Operations/AxesListCheck.hpp"
#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

// The checks below run in order on a single ValidatorSteps; each loop over axes tests `v` so it
// stops once a failure has been recorded, and several later steps are guarded by `if (v)` or
// `v.ok()` for the same reason.
constexpr char kAllDenseOrSparse[] = "Inputs and outputs must be all dense or all sparse.\n";
constexpr char kBatchnormChannel1[] = "Mismatching channel dimension in[0] and in[1]: %u != %u";
constexpr char kBatchnormChannel2[] = "Mismatching channel dimension in[0] and in[2]: %u != %u";
constexpr char kGammaShape[] = "Input[1] (Gamma) has incorrect shape. Expected %u but got %u.\n";
constexpr char kBetaShape[] = "Input[2] (Beta) has incorrect shape. Expected %u but got %u.\n";
constexpr char kGroupsNotDividing[] =
    "Input[0] channel dimension %u at idx %u is not divisible by groups %u.\n";
constexpr char kInstanceChannel1[] = "Channel does not match between in[0] and in[1].\n";
constexpr char kInstanceChannel2[] = "Channel does not match between in[0] and in[2].\n";
constexpr char kAxisOrAxes[] =
    "At least one of either axis (scalar) or axes (tensor) must be specified.";
constexpr char kNegativeEpsilon[] = "Epsilon has negative value %d.\n";
constexpr char kLayerNormGamma[] =
    "Gamma parameter shape %u at index %u does not match input shape %u at axis %u";
constexpr char kLayerNormBeta[] =
    "Beta parameter shape %u at index %u does not match input shape %u at axis %u";
constexpr char kLrnWithinChannelRank[] =
    "In[0] does not have rank 4 for within channel LRN. Rank was %u.\n";

// The texts of the RmsNorm broadcast rule for one scale tensor.
struct ScaleTexts {
  const char* notBroadcastable;
  const char* incorrectlyDynamic;
  const char* mismatch;
};
constexpr ScaleTexts kRmsGamma{
    "Gamma shape is not dynamic or compatible with broadcasting at idx %u.\n",
    "Gamma incorrectly has dynamic dimensions at idx %u.\n",
    "Gamma shape does not match or is compatible with input shape. %u != %u.\n"};
constexpr ScaleTexts kRmsBeta{
    "Beta shape is not dynamic or compatible with broadcasting at idx %u.\n",
    "Beta incorrectly has dynamic dimensions at idx %u.\n",
    "Beta shape does not match or is compatible with input shape. %u != %u.\n"};

constexpr uint32_t kLrnAcrossChannels = 0;
constexpr uint32_t kLrnWithinChannel = 1;

// The last dimension of the tensor, or 0 for a rank-0 tensor so no dimension is read; for dims [2,
// 8, 8, 16] it gives 16.
uint32_t channelOf(const Zil_Tensor_t* tensor) {
  const uint32_t rank = ValidatorSteps::rankOf(tensor);
  return rank == 0 ? 0 : ValidatorSteps::dim(tensor, rank - 1);
}

// Announces the optional input at `position` with rank 1; true when it is there to be checked.
bool optionalVector(ValidatorSteps& v, uint32_t position) {
  // present() and ok() are both needed: the tensor can be present yet fail its rank-1 check, and
  // then its dims[0] must not be compared.
  return v.optional(position).rank(1).present() && v.ok();
}

// The output: mandatory, of in[0]'s data type and static shape (output first in the messages
// when `outputFirst`).
void sameAsInput(ValidatorSteps& v, bool outputFirst) {
  v.section(Section::Output).count(1).mandatory(0);
  // Swapping a and b only changes which tensor the messages name first; both checks compare the
  // same pair either way.
  const Zil_Tensor_t* a = outputFirst ? v.out(0) : v.in(0);
  const Zil_Tensor_t* b = outputFirst ? v.in(0) : v.out(0);
  v.sameDataType(a, b).sameStaticShape(a, b);
}

// LayerNorm: each of the scale tensor's dimensions is the input's at the matching axis.
void layerNormScale(ValidatorSteps& v, uint32_t position, const std::vector<uint32_t>& axes,
                    const char* message) {
  // The scale tensor must have exactly one dimension per listed axis; when it is absent nothing
  // more is checked.
  if (!v.optional(position).rank(static_cast<uint32_t>(axes.size())).present()) return;
  const Zil_Tensor_t* scale = v.tensor();
  for (uint32_t i = 0; v && i < axes.size(); ++i) {
    const uint32_t found = ValidatorSteps::dim(scale, i);
    const uint32_t expected = ValidatorSteps::dim(v.in(0), axes[i]);
    // The arguments follow the message format: found size, scale index, expected size, input axis.
    // With axes {1, 2} and input [4, 6, 10], the scale must be [6, 10].
    v.check(found == expected, message, found, i, expected, axes[i]);
  }
}

// RmsNorm: the scale tensor, aligned to the last axes, broadcasts against the input at the axes.
void rmsNormScale(ValidatorSteps& v, uint32_t position, const std::vector<uint32_t>& axes,
                  const ScaleTexts& texts) {
  const size_t n = axes.size();
  // Rank may be anything from 0 to the number of axes, so a shorter scale is accepted and padded
  // below.
  if (!v.optional(position).rankBetween(0, static_cast<uint32_t>(n)).present()) return;
  const Zil_Tensor_t* scale = v.tensor();
  const Zil_Tensor_t* input = v.in(0);
  // Padding fills missing sizes with 1 and missing dynamic flags with 0, so padded positions
  // always pass as broadcastable static size 1; with axes {1, 2} and a scale [10], dims becomes
  // [1, 10].
  const std::vector<uint32_t> dims = ValidatorSteps::alignBack(ValidatorSteps::dims(scale), n, 1);
  const std::vector<uint32_t> flags =
      ValidatorSteps::alignBack(ValidatorSteps::dynamicFlags(scale), n, 0);
  for (uint32_t i = 0; v && i < n; ++i) {
    const uint32_t axis = axes[i];
    // A dynamic input axis accepts a scale dimension that is dynamic or of size 1; a static one
    // needs a static scale dimension equal to the input's size or 1.
    if (isDynamicDimension(input, axis)) {
      v.check(flags[i] == 1 || dims[i] == 1, texts.notBroadcastable, i);
    } else {
      const uint32_t inputSize = ValidatorSteps::dim(input, axis);
      v.check(flags[i] == 0, texts.incorrectlyDynamic, i);
      v.check(dims[i] == inputSize || dims[i] == 1, texts.mismatch, dims[i], inputSize);
    }
  }
}

}  // namespace

ValidationStatus validateBatchnormOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Batchnorm);
  // in[0] needs nonzero rank so that channelOf reads a real last dimension.
  v.section(Section::Input).countBetween(2, 3).mandatory(0).rankNonZero();
  const uint32_t channel = channelOf(v.in(0));
  // in[1] is mandatory here, unlike GroupNorm where both scale tensors are optional.
  v.mandatory(1).rank(1);
  v.check(ValidatorSteps::dim(v.in(1), 0) == channel, kBatchnormChannel1, channel,
          ValidatorSteps::dim(v.in(1), 0));
  if (optionalVector(v, 2)) {
    v.check(ValidatorSteps::dim(v.in(2), 0) == channel, kBatchnormChannel2, channel,
            ValidatorSteps::dim(v.in(2), 0));
  }
  v.section(Section::Param).count(0);
  sameAsInput(v, false);
  // Sparse format must agree between in[0] and out[0], on top of their data type and static shape.
  v.check(ValidatorSteps::isSparse(v.in(0)) == ValidatorSteps::isSparse(v.out(0)),
          kAllDenseOrSparse);
  return v.result();
}

ValidationStatus validateGroupNormOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::GroupNorm);
  v.section(Section::Input).countBetween(1, 3).mandatory(0).rankNonZero();
  const uint32_t channel = channelOf(v.in(0));
  if (optionalVector(v, 1)) {
    v.check(ValidatorSteps::dim(v.in(1), 0) == channel, kGammaShape, channel,
            ValidatorSteps::dim(v.in(1), 0));
  }
  if (optionalVector(v, 2)) {
    v.check(ValidatorSteps::dim(v.in(2), 0) == channel, kBetaShape, channel,
            ValidatorSteps::dim(v.in(2), 0));
  }
  v.section(Section::Param).count(2);
  v.mandatoryParam("epsilon").scalar(ZIL_DATATYPE_FLOAT_32);
  // Exactly two params are expected, both mandatory.
  const uint32_t group = v.mandatoryParam("group").scalar(ZIL_DATATYPE_UINT_32).u32();
  // The value check reports a zero group, and the group != 0 test on the next check keeps the
  // modulo from dividing by zero. With channel 16, group 4 passes and group 3 fails; the index
  // printed is the channel axis, rank - 1.
  v.value(group != 0, 0);
  v.check(group != 0 && channel % group == 0, kGroupsNotDividing, channel,
          ValidatorSteps::rankOf(v.in(0)) - 1, group);
  sameAsInput(v, true);
  return v.result();
}

ValidationStatus validateInstanceNormOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::InstanceNorm);
  // Rank must be at least 3, with no upper bound.
  v.section(Section::Input).countBetween(2, 3).mandatory(0).rankBetween(3, UINT32_MAX);
  const uint32_t channel = channelOf(v.in(0));
  v.mandatory(1).rank(1);
  const uint32_t scale = ValidatorSteps::dim(v.in(1), 0);
  // in[1] may hold one value per channel or a single value to broadcast.
  v.check(scale == channel || scale == 1, kInstanceChannel1);
  if (optionalVector(v, 2)) {
    const uint32_t bias = ValidatorSteps::dim(v.in(2), 0);
    v.check(bias == channel || bias == 1, kInstanceChannel2);
  }
  v.section(Section::Param).countBetween(0, 4);
  v.optionalParam("epsilon").scalar(ZIL_DATATYPE_FLOAT_32);
  const uint32_t mode = v.optionalParam("mode").scalar(ZIL_DATATYPE_UINT_32).u32();
  // mode may only be 0 or 1 and region 0, 1 or 2; the value is cast to int32_t only so it can be
  // reported.
  v.value(mode <= 1, static_cast<int32_t>(mode));
  v.optionalParam("normalize_variance").scalar(ZIL_DATATYPE_BOOL_8);
  const uint32_t region = v.optionalParam("region").scalar(ZIL_DATATYPE_UINT_32).u32();
  v.value(region <= 2, static_cast<int32_t>(region));
  v.foundParams();
  sameAsInput(v, true);
  return v.result();
}

ValidationStatus validateL2NormOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::L2Norm);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const uint32_t rank = ValidatorSteps::rankOf(v.in(0));

  v.section(Section::Param).countBetween(1, 3);
  // "axis" beside "axes" is found but not checked.
  const bool axisGiven = getParamByName("axis", *opConfig) != nullptr;
  uint32_t uncheckedFound = 0;
  if (v.optionalParam("axes").present()) {
    checkAxesList(v, rank, AxesLengthRule::RankMessageAfterDataType);
    // When both are given, foundParams is told of the one param left unvisited so it still counts
    // as found.
    uncheckedFound = axisGiven ? 1 : 0;
  } else if (v.optionalParam("axis").present()) {
    const uint32_t axis = v.scalar(ZIL_DATATYPE_UINT_32).u32();
    // A scalar axis must lie in [0, rank).
    v.value(axis < rank, static_cast<int32_t>(axis));
  } else if (v) {
    // Giving neither only logs at debug level; the op config is not rejected for it.
    logValidationMessage(kValidationLevelDebug, kAxisOrAxes);
  }
  if (v.optionalParam("epsilon").present()) {
    const float epsilon = v.scalar(ZIL_DATATYPE_FLOAT_32).f32();
    // The float is passed through floatToPrintableInt to fit the %d format.
    v.check(epsilon >= 0.0f, kNegativeEpsilon, floatToPrintableInt(epsilon));
  }
  v.foundParams(uncheckedFound);
  sameAsInput(v, false);
  return v.result();
}

ValidationStatus validateLayerNormOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::LayerNorm);
  v.section(Section::Input).countBetween(1, 3).mandatory(0).rankNonZero();
  const uint32_t rank = ValidatorSteps::rankOf(v.in(0));

  v.section(Section::Param).countBetween(1, 2);
  // Axes are parsed before the scale inputs because layerNormScale needs them, and the section
  // then switches back to Input.
  v.mandatoryParam("axes");
  const std::vector<uint32_t> axes =
      checkAxesList(v, rank, AxesLengthRule::RankMessageAfterDataType);
  v.optionalParam("epsilon").scalar(ZIL_DATATYPE_FLOAT_32);
  v.foundParams();

  v.section(Section::Input);
  layerNormScale(v, 1, axes, kLayerNormGamma);
  layerNormScale(v, 2, axes, kLayerNormBeta);

  // The output's rank must equal in[0]'s rank, then its data type and static shape must match.
  v.section(Section::Output).count(1).mandatory(0).rank(rank);
  v.sameDataType(v.out(0), v.in(0)).sameStaticShape(v.out(0), v.in(0));
  return v.result();
}

ValidationStatus validateRmsNormOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::RmsNorm);
  v.section(Section::Input).countBetween(1, 3).mandatory(0);
  const uint32_t rank = ValidatorSteps::rankOf(v.in(0));
  // Rank zero is reported as the value 0.
  v.value(rank != 0, 0);

  v.section(Section::Param).countBetween(0, 2);
  v.optionalParam("epsilon").scalar(ZIL_DATATYPE_FLOAT_32);
  v.mandatoryParam("axes");
  const std::vector<uint32_t> axes =
      checkAxesList(v, rank, AxesLengthRule::RankMessageAfterDataType);
  v.foundParams();

  // Gamma is numbered 1 and Beta follows it.
  v.section(Section::Input);
  // Skipped once a failure has been recorded.
  if (v) ValidationContext::instance().setIndex(0);
  rmsNormScale(v, 1, axes, kRmsGamma);
  rmsNormScale(v, 2, axes, kRmsBeta);

  v.section(Section::Output).count(1).mandatory(0);
  // sameShape here, where the other validators use sameStaticShape.
  v.sameDataType(v.in(0), v.out(0)).sameShape(v.in(0), v.out(0));
  return v.result();
}

ValidationStatus validateLrnOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Lrn);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const uint32_t rank = ValidatorSteps::rankOf(v.in(0));

  v.section(Section::Param).countBetween(1, 5);
  // These three are optional 32-bit float scalars; radius is the one mandatory param, an int32.
  for (const char* name : {"alpha", "beta", "bias"}) {
    v.optionalParam(name).scalar(ZIL_DATATYPE_FLOAT_32);
  }
  v.mandatoryParam("radius").scalar(ZIL_DATATYPE_INT_32);
  if (v.optionalParam("region").present()) {
    const uint32_t region = v.scalar(ZIL_DATATYPE_UINT_32).u32();
    v.value(region == kLrnAcrossChannels || region == kLrnWithinChannel,
            static_cast<int32_t>(region));
    // Within-channel LRN needs a rank-4 in[0]; across-channel LRN takes any nonzero rank.
    v.check(region != kLrnWithinChannel || rank == 4, kLrnWithinChannelRank, rank);
  }
  v.foundParams();

  v.section(Section::Output).count(1).mandatory(0);
  // Only the shape is compared; the output's data type is not checked.
  v.sameStaticShape(v.out(0), v.in(0));
  return v.result();
}
