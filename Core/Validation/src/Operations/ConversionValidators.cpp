// Validators of op types that convert element types without changing the shape.
#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

ValidationStatus validateCastOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Cast);
  v.section(ValidationSection::Input).count(1).mandatory(0).rankNonZero();
  v.section(ValidationSection::Param).count(0);
  v.section(ValidationSection::Output).count(1).mandatory(0);
  v.sameShape(v.in(0), v.out(0));
  return v.result();
}

namespace {

constexpr char kDynamicInputData[] =
    "Dynamic input data was true but in[0] was not APP_WRITE or APP_READWRITE. Got 0x%x.";
constexpr char kDynamicOutputData[] =
    "Dynamic output data was true but out[0] was not APP_WRITE or APP_READWRITE. Got 0x%x.";

// APP_WRITE (0) and APP_READWRITE (2) are the only types without a bit other than bit 1.
bool isAppWritable(const Zil_Tensor_t* tensor) {
  return tensor != nullptr && (static_cast<uint32_t>(tensor->type) &
                               ~static_cast<uint32_t>(ZIL_TENSOR_TYPE_APP_READWRITE)) == 0;
}

unsigned tensorTypeOf(const Zil_Tensor_t* tensor) {
  return tensor != nullptr ? static_cast<unsigned>(tensor->type) : 0u;
}

}  // namespace

// "Convert" checks its output before its params; the static shape comparison names the output
// first.
ValidationStatus validateConvertOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Convert);
  v.section(ValidationSection::Input).count(1).mandatory(0).rankNonZero();
  v.section(ValidationSection::Output).count(1).mandatory(0);
  const Zil_Tensor_t* in0 = v.in(0);
  const Zil_Tensor_t* out0 = v.out(0);
  if (hasDynamicDimensions(in0) || hasDynamicDimensions(out0)) {
    v.sameShape(in0, out0);
  } else {
    v.sameShape(out0, in0);
  }
  v.section(ValidationSection::Param).countBetween(0, 2);
  v.optionalParam("dynamic_input_data").scalar(ZIL_DATATYPE_BOOL_8);
  v.check(!v.boolean() || isAppWritable(in0), kDynamicInputData, tensorTypeOf(in0));
  v.optionalParam("dynamic_output_data").scalar(ZIL_DATATYPE_BOOL_8);
  v.check(!v.boolean() || isAppWritable(out0), kDynamicOutputData, tensorTypeOf(out0));
  v.foundParams();
  return v.result();
}
