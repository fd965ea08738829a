// Validators of op types that join several tensors into one or split one into several along an
// axis: "Concat", "Pack", "Split" and "UnPack". Each tensor of the variable side is checked
// against the single tensor of the other side.
#include <cstdint>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

constexpr char kConcatDynamicMismatch[] =
    "Inputs %u and %u has mismatching dynamic dimension with other inputs at index %u.\n";
constexpr char kConcatDimensionMismatch[] =
    "Inputs %u and %i has mismatching dimension with input[0] at index %u. %u != %u.\n";
constexpr char kConcatAxisSize[] =
    "Output[0] had incorrect value at axis dim %u. Expected %u but got %u.\n";
constexpr char kConcatOtherDimension[] =
    "Output[0] has mismatching dimension with inputs at index %u. %u != %u.\n";
constexpr char kPackOutputDimension[] =
    "Incorrect out[0] dimension at index %u. Expected %u but got %u.\n";
constexpr char kTooManySplitIndices[] =
    "Number of split indices %u exceeds dimensions along in[0] at axis %u.\n";
constexpr char kTooFewSplitOutputs[] = "Number of outputs needs to be >= 1.\n";
constexpr char kSplitOutputDimension[] =
    "Output %u has incorrect dimension at index %u. Expected %u but got %u.\n";
constexpr char kSplitTotal[] =
    "Total dimensions along axis %u in outputs, %u, does not match dimensions in input %u.\n";
constexpr char kUnPackOutputDimension[] =
    "Output %u has incorrect dimensions at index %u. Expected %u but got %u.\n";

// The mandatory scalar "axis" below `bound`.
uint32_t axisParam(ValidatorSteps& v, uint64_t bound) {
  // `bound` is exclusive: Pack passes rank + 1 so that the new axis may follow the last one, and
  // UnPack passes rank.
  v.mandatoryParam("axis").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t axis = v.u32();
  v.value(axis < bound, static_cast<int32_t>(axis));
  v.foundParams();
  return axis;
}

}  // namespace

// Every input needs in[0]'s rank and in[0]'s size on each axis but the concat one. The output's
// size on that axis is the sum of the inputs' sizes, or it is dynamic when any input is dynamic
// there.
ValidationStatus validateConcatOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Concat);
  v.section(Section::Input).countBetween(1, UINT32_MAX).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  v.section(Section::Param).countBetween(0, 1);
  v.optionalParam("axis").scalar(ZIL_DATATYPE_UINT_32);
  // u32 is given rank - 1, the last axis, along with the optional "axis".
  const uint32_t axis = v.u32(rank - 1);
  v.value(axis < rank, static_cast<int32_t>(axis));
  v.foundParams();

  // The further inputs are numbered from 1.
  v.section(Section::Input);
  if (v) ValidationContext::instance().setIndex(0);
  bool axisDynamic = isDynamicDimension(in0, axis);
  // A dynamic in[0] contributes 0 to the sum and marks the axis dynamic from the start. Example:
  // static inputs [2, 3] and [2, 5] on axis 1 sum to 8.
  uint64_t axisSize = axisDynamic ? 0 : tensorDim(in0, axis);
  for (uint32_t i = 1; v.ok() && i < v.numInputs(); ++i) {
    v.mandatory(i).rank(rank);
    const Zil_Tensor_t* input = v.in(i);
    if (isDynamicDimension(input, axis)) {
      // Once any input is dynamic on the axis, the output's axis size must be dynamic and the
      // running sum is no longer the size it is held to.
      axisDynamic = true;
    } else {
      // The sum is 64-bit so that many large inputs cannot wrap it.
      axisSize += tensorDim(input, axis);
    }
    for (uint32_t d = 0; v.ok() && d < rank; ++d) {
      if (d == axis) continue;
      // Where in[0] is dynamic, every other input must be dynamic too. Where in[0] is static, the
      // other input must be static and of the same size.
      if (isDynamicDimension(in0, d)) {
        v.check(isDynamicDimension(input, d), kConcatDynamicMismatch, i - 1, i, d);
      } else {
        v.staticDimension(input, d);
        v.check(tensorDim(input, d) == tensorDim(in0, d), kConcatDimensionMismatch, i - 1,
                static_cast<int>(i), d, tensorDim(input, d), tensorDim(in0, d));
      }
    }
  }

  v.section(Section::Output).count(1).mandatory(0).rank(rank);
  const Zil_Tensor_t* out0 = v.out(0);
  // A sum wider than 32 bits cannot be a static output dimension, so it is accepted only when the
  // axis is dynamic.
  if (axisSize > UINT32_MAX) {
    v.check(axisDynamic, kConcatAxisSize, axis, shownDimension(axisSize), tensorDim(out0, axis));
  }
  v.outputDimension(out0, axis, shownDimension(axisSize), axisDynamic, kConcatAxisSize);
  // The output's remaining dimensions follow in[0]: dynamic where it is dynamic, equal where it is
  // static.
  for (uint32_t d = 0; v.ok() && d < rank; ++d) {
    if (d == axis) continue;
    if (isDynamicDimension(in0, d)) {
      v.dynamicDimension(out0, d);
    } else {
      v.check(tensorDim(out0, d) == tensorDim(in0, d), kConcatOtherDimension, d, tensorDim(out0, d),
              tensorDim(in0, d));
    }
  }
  return v.result();
}

// N inputs of rank r give an output of rank r + 1 with N at "axis". Example: three [4, 5] inputs
// with axis 1 expect [4, 3, 5].
ValidationStatus validatePackOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Pack);
  v.section(Section::Input).countBetween(1, UINT32_MAX).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  for (uint32_t i = 1; v.ok() && i < v.numInputs(); ++i) v.mandatory(i).rank(rank);
  v.section(Section::Param).count(1);
  const uint32_t axis = axisParam(v, uint64_t{rank} + 1);
  v.section(Section::Output).count(1).mandatory(0);
  const Zil_Tensor_t* out0 = v.out(0);
  v.sameDataType(in0, out0).rank(rank + 1);
  for (uint32_t k = 0; v.ok() && k <= rank; ++k) {
    // Output axes before "axis" map to the same input axis, and axes after it map to one earlier.
    const uint32_t expected = k == axis ? v.numInputs() : tensorDim(in0, k < axis ? k : k - 1);
    v.outputDimension(out0, k, expected, false, kPackOutputDimension);
  }
  return v.result();
}

// "split_index" lists cut points along "axis". The outputs must keep in[0]'s other dimensions and
// together cover its full extent on that axis.
ValidationStatus validateSplitOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Split);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  v.section(Section::Param).count(2);
  v.mandatoryParam("axis").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t axis = v.u32();
  v.value(axis < rank, static_cast<int32_t>(axis));
  const uint32_t extent = tensorDim(in0, axis);
  v.mandatoryParam("split_index").tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(1);
  const uint32_t count = tensorDim(v.tensor(), 0);
  // There cannot be more cut points than positions along the axis.
  v.check(!v.present() || count <= extent, kTooManySplitIndices, count, extent);
  const TensorValues<uint32_t> indices = v.values<uint32_t>();
  for (uint32_t k = 0; v.ok() && k < indices.size(); ++k) {
    const uint32_t index = indices[k];
    v.value(index != 0, 0);
    // Cut points must be nonzero, below the extent and strictly increasing. Example: extent 10
    // accepts {3, 7} and rejects {7, 3} and {3, 10}.
    v.value(index < extent && (k == 0 || index > indices[k - 1]), static_cast<int32_t>(index));
  }
  v.foundParams();

  v.section(Section::Output);
  // One output is a split into one piece (an empty split_index).
  v.check(v.numOutputs() >= 1, kTooFewSplitOutputs);
  // The total is 64-bit so that the sum of many outputs cannot wrap.
  uint64_t total = 0;
  for (uint32_t i = 0; v.ok() && i < v.numOutputs(); ++i) {
    v.mandatory(i);
    const Zil_Tensor_t* output = v.out(i);
    v.sameDataType(in0, output).sameRank(in0, output);
    for (uint32_t d = 0; v.ok() && d < rank; ++d) {
      if (d != axis) {
        v.check(tensorDim(output, d) == tensorDim(in0, d), kSplitOutputDimension, i, d,
                tensorDim(in0, d), tensorDim(output, d));
      }
    }
    total += tensorDim(output, axis);
  }
  // Example: outputs of size 3, 4 and 3 along an axis of extent 10 pass.
  v.check(total == extent, kSplitTotal, axis, shownDimension(total), extent);
  return v.result();
}

// The output count equals in[0]'s size on "axis". Each output has rank r - 1 and in[0]'s
// dimensions with that axis removed. Example: [2, 3, 4] with axis 1 needs three outputs of [2, 4].
ValidationStatus validateUnPackOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::UnPack);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  v.section(Section::Param).count(1);
  const uint32_t axis = axisParam(v, rank);
  v.section(Section::Output).count(tensorDim(in0, axis));
  for (uint32_t i = 0; v.ok() && i < v.numOutputs(); ++i) {
    v.mandatory(i);
    const Zil_Tensor_t* output = v.out(i);
    v.sameDataType(in0, output).rank(rank - 1);
    for (uint32_t k = 0; v.ok() && k + 1 < rank; ++k) {
      // Output axes from "axis" on map to the input axis one later, which skips the unpacked one.
      const uint32_t expected = tensorDim(in0, k < axis ? k : k + 1);
      v.check(tensorDim(output, k) == expected, kUnPackOutputDimension, i, k, expected,
              tensorDim(output, k));
    }
  }
  return v.result();
}
