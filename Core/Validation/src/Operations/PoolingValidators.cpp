// Validators of the pooling op types: "PoolAvg2d", "PoolMax2d" and "L2Pool2d" on one 2-D body,
// "PoolAvg3d" and "PoolMax3d" on the shared 3-D body. The two average poolings also check
// "count_pad_for_edges" after their body.
#include <cstring>
#include <vector>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ConvolutionValidators.hpp"
#include "Operations/SharedValidationBodies.hpp"
#include "Operations/SpatialParams.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

// Message for a "filter_size" tensor whose dimension 0 is not 2; perAxisTensor receives it with
// the expected length 2.
constexpr char kFilterSizeDimension[] =
    "Incorrect Filter Size dimension at index 0. Expected 2 but got %u.\n";
constexpr char kStrideDimension[] =
    "Incorrect Stride dimension at index 0. Expected 2 but got %u.\n";
constexpr char kOutputHeight[] = "Output height %u does not match expected output height %u.\n";
constexpr char kOutputWidth[] = "Output width %u does not match expected output width %u.\n";
constexpr char kFilterExceedsPadded[] =
    "Filter size at output index %u exceeds padded output dimension.\n";

// The two accepted values of "rounding_mode". Only the comparison with kRoundUp reaches
// poolingOutputSize, as its boolean argument.
constexpr uint32_t kRoundDown = 0;
constexpr uint32_t kRoundUp = 1;
// "count_pad_for_edges" is numbered after the four params that may come before it.
constexpr int32_t kIndexBeforeCountPad = 3;

// A null op type name matches nothing, so validatePool2dCommon ends in its reject branch for it.
bool isOpType(const char* actual, const char* expected) {
  return actual != nullptr && std::strcmp(actual, expected) == 0;
}

// The shared body of the three 2-D poolings. It checks one rank-4 input, picks the allowed param
// count from the op type name, and reads "filter_size", "stride", "pad_amount" and, except for
// L2Pool2d, "rounding_mode". It then requires output dimensions 1 and 2 to equal the size
// poolingOutputSize computes for the matching input dimension.
ValidationStatus validatePool2dCommon(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.section(Section::Input).count(1).mandatory(0).rank(4);
  const Zil_Tensor_t* input = v.in(0);

  v.section(Section::Param);
  const char* opType = v.opTypeName();
  const bool l2 = isOpType(opType, zil_op_type::L2Pool2d);
  if (isOpType(opType, zil_op_type::PoolAvg2d)) {
    // Three mandatory params, then optional "rounding_mode" and "count_pad_for_edges";
    // countPadForEdges checks the last one after this body.
    v.countIn({3, 4, 5});
  } else if (isOpType(opType, zil_op_type::PoolMax2d)) {
    v.countIn({3, 4});
  } else if (l2) {
    // L2Pool2d takes no "rounding_mode", so its rounding stays kRoundDown.
    v.count(3);
  } else {
    // Any other op type name fails here, before any param is read.
    v.reject();
  }
  v.mandatoryParam("filter_size");
  const std::vector<uint32_t> filter = perAxisTensor(v, 2, kFilterSizeDimension, false);
  v.mandatoryParam("stride");
  const std::vector<uint32_t> stride = perAxisTensor(v, 2, kStrideDimension, true);
  v.mandatoryParam("pad_amount");
  const std::vector<uint32_t> padding = padAmountTotals(v, 2, kPadAmountRows2, kPadAmountColumns2);
  uint32_t rounding = kRoundDown;
  if (!l2) {
    // An absent "rounding_mode" yields the fallback kRoundDown.
    rounding = v.optionalParam("rounding_mode").scalar(ZIL_DATATYPE_UINT_32).u32(kRoundDown);
    // Only 0 and 1 pass; any other value is reported through v.value.
    v.value(rounding == kRoundDown || rounding == kRoundUp, static_cast<int32_t>(rounding));
  }

  v.section(Section::Output).count(1).mandatory(0).rank(4);
  const Zil_Tensor_t* output = v.out(0);
  v.sameDataType(input, output);
  // Indexed by axis: axis 0 reports height and axis 1 reports width.
  const char* messages[] = {kOutputHeight, kOutputWidth};
  // Axes 0 and 1 are dimensions 1 and 2 of the rank-4 tensors. The loop stops once v reports a
  // failure, so at most one message comes from it.
  for (uint32_t axis = 0; v && axis < 2; ++axis) {
    const uint32_t expected = poolingOutputSize(ValidatorSteps::dim(input, axis + 1), filter[axis],
                                                padding[axis], stride[axis], rounding == kRoundUp);
    // Rounding up, a filter longer than the padded input has no output size.
    v.check(expected != 0, kFilterExceedsPadded, axis + 1);
    const uint32_t found = ValidatorSteps::dim(output, axis + 1);
    v.check(found == expected, messages[axis], found, expected);
  }
  return v.result();
}

// The average poolings: an optional BOOL_8 "count_pad_for_edges", always numbered Param[4].
ValidationStatus countPadForEdges(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.section(Section::Param);
  // This ValidatorSteps starts a fresh param walk. The index is set only while no failure is
  // recorded, and it fixes the numbering of the next param whatever number of earlier params were
  // given.
  if (v) ValidationContext::instance().setIndex(kIndexBeforeCountPad);
  v.optionalParam("count_pad_for_edges").scalar(ZIL_DATATYPE_BOOL_8);
  return v.result();
}

}  // namespace

// The pool body runs first, then countPadForEdges, both through thinValidator with the op type
// name.
ValidationStatus validatePoolAvg2dOpConfig(const Zil_OpConfig_t* opConfig) {
  return thinValidator(opConfig, zil_op_type::PoolAvg2d, validatePool2dCommon, countPadForEdges);
}

ValidationStatus validatePoolMax2dOpConfig(const Zil_OpConfig_t* opConfig) {
  // Max pooling has no extra step after the shared 2-D body.
  return thinValidator(opConfig, zil_op_type::PoolMax2d, validatePool2dCommon);
}

ValidationStatus validateL2Pool2dOpConfig(const Zil_OpConfig_t* opConfig) {
  // L2 pooling also uses the 2-D body, which skips "rounding_mode" for it.
  return thinValidator(opConfig, zil_op_type::L2Pool2d, validatePool2dCommon);
}

// The 3-D average pooling adds the same "count_pad_for_edges" step to the shared 3-D body.
ValidationStatus validatePoolAvg3dOpConfig(const Zil_OpConfig_t* opConfig) {
  return thinValidator(opConfig, zil_op_type::PoolAvg3d, validatePool3dCommon, countPadForEdges);
}

ValidationStatus validatePoolMax3dOpConfig(const Zil_OpConfig_t* opConfig) {
  return thinValidator(opConfig, zil_op_type::PoolMax3d, validatePool3dCommon);
}
