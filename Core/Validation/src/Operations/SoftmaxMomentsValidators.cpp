// Validators of "Softmax" and "LogSoftmax" (one shared body), "MaskedSoftmax" and "Moments".
#include <algorithm>
#include <vector>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

// Checks Softmax, LogSoftmax, MaskedSoftmax and Moments op configurations with a ValidatorSteps
// context. Softmax and LogSoftmax both hand validateSoftmaxCommon to thinValidator with their op
// type; LogSoftmax also hands it axisRequired, which makes "axis" mandatory. MaskedSoftmax reads
// its mode param before its inputs, because the mode selects which mask rules apply, and in mode 1
// reads the mask's data through sequenceSums. Moments folds its axes list into a set of distinct
// reduced axes and derives the output's expected rank and dimensions from it.
constexpr char kMandatoryAxis[] = "Validating mandatory param axis present.\n";
constexpr char kCompressedDims[] =
    "Input[0] has incorrect dims for Compressed mode. width (%u) != channel (%u).";
constexpr char kMaskDimension0[] =
    "Incorrect input[1] dimension at index 0. Expected %u but got %u.\n";
constexpr char kMaskDimension1[] =
    "Incorrect input[1] dimension at index 1. Expected %u but got %u.\n";
constexpr char kSequenceSum[] = "Invalid sum of sequences in batch %u. %u is not <= Y(%u)\n";
constexpr char kOutIncorrectDimension[] =
    "Out[0] has incorrect dimension at index %u. Expected %u but got %u.\n";

constexpr uint32_t kMaskModeUncompressed = 0;
constexpr uint32_t kMaskModeCompressed = 1;

// These are the shared rules for Softmax and LogSoftmax; they set no op type, since the callers
// pass one to thinValidator.
ValidationStatus validateSoftmaxCommon(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const uint32_t rank = ValidatorSteps::rankOf(v.in(0));
  v.section(Section::Param).countBetween(0, 2);
  const uint32_t axis = v.optionalParam("axis").scalar(ZIL_DATATYPE_UINT_32).u32();
  // axis must index a dimension of in[0]: rank 4 accepts 0 through 3.
  v.value(axis < rank, static_cast<int32_t>(axis));
  v.optionalParam("beta").scalar(ZIL_DATATYPE_FLOAT_32);
  v.foundParams();
  v.section(Section::Output).count(1).mandatory(0);
  v.sameShape(v.in(0), v.out(0));
  return v.result();
}

// "LogSoftmax" also requires "axis" to be given.
ValidationStatus axisRequired(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  // At least one param must exist, with no upper limit here.
  v.section(Section::Param).countBetween(1, UINT32_MAX);
  // This message is logged only while no step has failed.
  if (v) logValidationMessage(kValidationLevelDebug, kMandatoryAxis);
  v.mandatoryParam("axis");
  return v.result();
}

// Mode 1: the mask holds, per batch, sequence lengths (read as floats whatever its data type)
// whose sum must not exceed the input's last dimension. A mask without data is not looked at.
void sequenceSums(ValidatorSteps& v, const Zil_Tensor_t* input, const Zil_Tensor_t* mask) {
  // Nothing is checked when an earlier step failed or the mask has no data; a read that fails
  // rejects the config.
  if (!v || getTensorRawData(mask) == nullptr) return;
  TensorValues<float> values;
  if (readTensorValues(mask, values) != kValidationSuccess) {
    v.reject();
    return;
  }
  // The mask is [batches, perBatch], and the limit is in[0]'s last dimension.
  const uint32_t batches = ValidatorSteps::dim(mask, 0);
  const uint32_t perBatch = ValidatorSteps::dim(mask, 1);
  const uint32_t limit = ValidatorSteps::dim(input, 3);
  for (uint32_t batch = 0; v && batch < batches; ++batch) {
    uint32_t sum = 0;
    for (uint32_t k = 0; k < perBatch; ++k) {
      // This is the row-major position of entry k in row batch.
      const size_t position = static_cast<size_t>(batch) * perBatch + k;
      // Each value is saturated to int32 before it is added. Example: a row {3, 4} against a limit
      // of 8 sums to 7 and passes; {5, 4} sums to 9 and fails.
      sum += static_cast<uint32_t>(saturatingFloatToInt<int32_t>(values[position]));
    }
    // Only the first batch over the limit is reported.
    v.check(sum <= limit, kSequenceSum, batch, sum, limit);
  }
}

}  // namespace

ValidationStatus validateSoftmaxOpConfig(const Zil_OpConfig_t* opConfig) {
  return thinValidator(opConfig, zil_op_type::Softmax, validateSoftmaxCommon);
}

ValidationStatus validateLogSoftmaxOpConfig(const Zil_OpConfig_t* opConfig) {
  return thinValidator(opConfig, zil_op_type::LogSoftmax, validateSoftmaxCommon, axisRequired);
}

ValidationStatus validateMaskedSoftmaxOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::MaskedSoftmax);
  // Params come first because mode decides which input rules apply.
  v.section(Section::Param).countBetween(0, 1);
  const uint32_t mode = v.optionalParam("mode").scalar(ZIL_DATATYPE_UINT_32).u32();
  // Only mode 0 (uncompressed) and mode 1 (compressed) are accepted.
  v.value(mode == kMaskModeUncompressed || mode == kMaskModeCompressed, static_cast<int32_t>(mode));
  v.foundParams();

  v.section(Section::Input).count(2).mandatory(0).rank(4);
  const Zil_Tensor_t* input = v.in(0);
  const auto inputDim = [input](uint32_t i) { return ValidatorSteps::dim(input, i); };
  if (mode == kMaskModeCompressed) {
    // Compressed mode needs in[0]'s last two dimensions to be equal.
    v.check(inputDim(2) == inputDim(3), kCompressedDims, inputDim(2), inputDim(3));
  }
  v.mandatory(1).rank(2);
  const Zil_Tensor_t* mask = v.in(1);
  // The mask has one row per batch entry of in[0].
  v.check(ValidatorSteps::dim(mask, 0) == inputDim(0), kMaskDimension0, inputDim(0),
          ValidatorSteps::dim(mask, 0));
  if (mode == kMaskModeCompressed) {
    sequenceSums(v, input, mask);
  } else {
    // In uncompressed mode, each mask row is as long as in[0]'s last dimension. In compressed
    // mode, the width is free and only the sums are bounded.
    v.check(ValidatorSteps::dim(mask, 1) == inputDim(3), kMaskDimension1, inputDim(3),
            ValidatorSteps::dim(mask, 1));
  }

  v.section(Section::Output).count(1).mandatory(0).rank(4);
  v.sameDataType(v.in(0), v.out(0)).sameStaticShape(v.in(0), v.out(0));
  return v.result();
}

ValidationStatus validateMomentsOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Moments);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* input = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(input);

  // Exactly two params are allowed: axes and keep_dims.
  v.section(Section::Param).count(2);
  v.mandatoryParam("axes").tensorParam().dataType({ZIL_DATATYPE_INT_32}).rank(1);
  const std::vector<int32_t> axes = v.values<int32_t>().toVector();
  for (size_t i = 0; v && i < axes.size(); ++i) {
    // Each axis must lie in [0, rank); the loop stops at the first bad one.
    v.value(axes[i] >= 0 && static_cast<uint32_t>(axes[i]) < rank, axes[i]);
  }
  // Repeated axes are allowed; an axis counts once.
  std::vector<bool> reduced(rank, false);
  uint32_t reducedCount = 0;
  // Out-of-range axes are skipped here even though they already failed, which keeps reduced[axis]
  // in bounds.
  for (int32_t axis : axes) {
    if (axis >= 0 && static_cast<uint32_t>(axis) < rank && !reduced[axis]) {
      reduced[axis] = true;
      ++reducedCount;
    }
  }
  const bool keepDims = v.mandatoryParam("keep_dims").scalar(ZIL_DATATYPE_BOOL_8).boolean();

  // Example: rank 4 with axes {1, 1, 3} has two distinct axes, so the output has rank 2 without
  // keep_dims and rank 4 with it.
  v.section(Section::Output).count(2).mandatory(0).rank(keepDims ? rank : rank - reducedCount);
  const Zil_Tensor_t* output = v.out(0);
  uint32_t position = 0;
  for (uint32_t axis = 0; v && axis < rank; ++axis) {
    if (reduced[axis] && !keepDims) continue;
    // position advances only for kept output dimensions. In the example above, keep_dims false
    // expects [d0, d2]; true expects [d0, 1, d2, 1].
    const uint32_t expected = reduced[axis] ? 1 : ValidatorSteps::dim(input, axis);
    v.outputDimension(output, position, expected, false, kOutIncorrectDimension);
    ++position;
  }
  // out[1] must match out[0] in static shape.
  v.mandatory(1).sameStaticShape(v.out(0), v.out(1));
  return v.result();
}
