// Validators of the selection and scan op types "OneHot", "NonZero", "TopK" and
// "CumulativeSum": the output shape each derives from its input and params, and the index data
// types of their index tensors.
#include <cstdint>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

constexpr char kOneHotOutputDimension[] =
    "Invalid output dimension at idx %u. Expected %u but got %u.\n";
constexpr char kNonZeroCount[] = "Incorrect output[0] dimension at idx 0. Expected %u but got %u.";
constexpr char kNonZeroRank[] = "Incorrect output[0] dimension at idx 1. Expected %u but got %u.";
constexpr char kTopKOutputDimension[] =
    "Incorrect output dimension at index %u. Expected %u and got %u.\n";

}  // namespace

// "OneHot" checks its output's rank before its params and its output's extents right after
// "axis".
ValidationStatus validateOneHotOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::OneHot);
  v.section(Section::Input).count(1).mandatory(0).dataType(kIndexDataTypes).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  // The output has one more dimension than the input: the "depth" dimension inserted at "axis".
  v.section(Section::Output).count(1).mandatory(0).rank(rank + 1);
  const Zil_Tensor_t* out0 = v.out(0);

  v.section(Section::Param).countBetween(1, 4);
  v.mandatoryParam("depth").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t depth = v.u32();
  v.optionalParam("axis").scalar(ZIL_DATATYPE_UINT_32);
  // Without "axis", the default is the rank, so depth becomes the last output dimension. This is
  // why axis == rank is admitted.
  const uint32_t axis = v.u32(rank);
  v.value(axis <= rank, static_cast<int32_t>(axis));
  // k walks the output while next walks the input, skipping the depth position. For example, input
  // [5, 7], depth 10 and axis 1 expect the output [5, 10, 7].
  for (uint32_t k = 0, next = 0; v.ok() && k <= rank; ++k) {
    v.outputDimension(out0, k, k == axis ? depth : tensorDim(in0, next++), false,
                      kOneHotOutputDimension);
  }
  v.optionalParam("on_value").scalar(ValidatorSteps::dataTypeOf(out0));
  // v.present() still refers to "on_value" here.
  if (v && v.present()) {
    // "off_value" counts only beside "on_value", and takes its data type.
    const Zil_DataType_t onType = v.param()->scalarParam.dataType;
    v.optionalParam("off_value").scalar(onType);
  }
  v.foundParams();
  return v.result();
}

// The output is [N, rank], with N the product of the input extents. For example, input [2, 3]
// expects [6, 2].
ValidationStatus validateNonZeroOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::NonZero);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  v.section(Section::Param).count(0);
  v.section(Section::Output).count(1).mandatory(0).rank(2).dataType(kIndexDataTypes);
  const Zil_Tensor_t* out0 = v.out(0);
  // One row of coordinates for each element that could be nonzero.
  const uint64_t elements = ValidatorSteps::dimProduct(in0);
  // The 64-bit element count is compared with the 32-bit output extent.
  v.check(tensorDim(out0, 0) == elements, kNonZeroCount, shownDimension(elements),
          tensorDim(out0, 0));
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  v.check(tensorDim(out0, 1) == rank, kNonZeroRank, rank, tensorDim(out0, 1));
  return v.result();
}

ValidationStatus validateTopKOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::TopK);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  v.section(Section::Param).countBetween(1, 2);
  v.mandatoryParam("k").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t k = v.u32();
  // k may be at most the last input extent. The value 0 passes this check.
  v.value(k <= tensorDim(in0, rank - 1), static_cast<int32_t>(k));
  // "largest" is checked under the index of "k".
  v.unannouncedParam("largest").scalar(ZIL_DATATYPE_BOOL_8);
  v.foundParams();

  v.section(Section::Output).count(2).mandatory(0);
  const Zil_Tensor_t* values = v.out(0);
  v.sameDataType(in0, values).sameRank(in0, values);
  // The values output is the input shape with its last extent replaced by k. For example, [4, 10]
  // with k 3 gives [4, 3]. The index output below must match that shape.
  for (uint32_t i = 0; v.ok() && i < rank; ++i) {
    v.outputDimension(values, i, i + 1 == rank ? k : tensorDim(in0, i), false,
                      kTopKOutputDimension);
  }
  v.mandatory(1).dataType(kIndexDataTypes).sameShape(values, v.out(1));
  return v.result();
}

ValidationStatus validateCumulativeSumOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::CumulativeSum);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  v.section(Section::Param).countBetween(1, 3);
  v.mandatoryParam("axis").scalar(ZIL_DATATYPE_UINT_32);
  // The axis must name an input dimension, so it must be below the rank. The output keeps the
  // input's shape and data type.
  v.value(v.u32() < ValidatorSteps::rankOf(in0), static_cast<int32_t>(v.u32()));
  v.optionalParam("exclusive").scalar(ZIL_DATATYPE_BOOL_8);
  v.optionalParam("reverse").scalar(ZIL_DATATYPE_BOOL_8);
  v.foundParams();
  v.section(Section::Output).count(1).mandatory(0);
  const Zil_Tensor_t* out0 = v.out(0);
  v.sameDataType(out0, in0).sameShape(out0, in0);
  return v.result();
}
