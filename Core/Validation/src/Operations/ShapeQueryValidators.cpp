// Validators of op types that describe a shape rather than compute on data: "Shape" gives the
// extents of its input, "ConstantOfShape" builds a tensor whose extents an input holds.
#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

constexpr char kShapeOutputLength[] = "Incorrect output shape at idx 0. Expected %u but got %u";

}  // namespace

// The output is a rank-1 tensor whose length is end minus start. Without params, start is 0 and
// end is the rank, so a rank-4 input with start 1 expects length 3.
ValidationStatus validateShapeOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Shape);
  v.section(ValidationSection::Input).count(1).mandatory(0).rankNonZero();
  const uint32_t rank = ValidatorSteps::rankOf(v.in(0));
  v.section(ValidationSection::Param).countBetween(0, 2);
  v.optionalParam("start").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t start = v.u32(0);
  v.value(start < rank, static_cast<int32_t>(start));
  v.optionalParam("end").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t end = v.u32(rank);
  // The range rule is start < end <= rank, so an empty slice is rejected.
  v.value(end <= rank && end > start, static_cast<int32_t>(end));
  v.foundParams();
  v.section(ValidationSection::Output).count(1).mandatory(0).rank(1);
  const uint32_t length = ValidatorSteps::dim(v.out(0), 0);
  v.check(length + start == end, kShapeOutputLength, end - start, length);
  // This data type check applies to out[0], which is still current.
  v.dataType({ZIL_DATATYPE_UINT_32});
  return v.result();
}

// The output data type is taken from the scalar "value" param, and the output rank from in[0]'s
// single extent. For example, in[0] of shape [3] expects a rank-3 output. If "value" is missing,
// the expected data type is ZIL_DATATYPE_UNDEFINED.
ValidationStatus validateConstantOfShapeOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::ConstantOfShape);
  v.section(ValidationSection::Input).count(1).mandatory(0).rank(1);
  v.dataTypeWarning({ZIL_DATATYPE_INT_32, ZIL_DATATYPE_UINT_32});
  v.section(ValidationSection::Param).count(1).mandatoryParam("value").scalar();
  const Zil_DataType_t valueType =
      v.param() != nullptr ? v.param()->scalarParam.dataType : ZIL_DATATYPE_UNDEFINED;
  v.foundParams();
  v.section(ValidationSection::Output).count(1).mandatory(0);
  v.dataType({valueType}).rank(ValidatorSteps::dim(v.in(0), 0));
  return v.result();
}
