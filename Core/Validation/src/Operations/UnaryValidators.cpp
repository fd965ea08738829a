// Validators of the one-input element-wise op types: fifteen named after their function, which
// return the verdict of one of two shared bodies ("ElementWiseSoftplus" checks its params after
// its body), "ElementWiseNot" and the generic "ElementWiseUnary".
#include <cstring>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

constexpr char kBetaNotPositive[] = "Beta value: %f must be > 0";
constexpr char kLogicalInput[] =
    "input[0] has incorrect Datatype 0x%x which is not supported by Logical Operations.\n";
constexpr char kNumericalInput[] =
    "input[0] has incorrect Datatype 0x%x which is not supported by Numerical Operations.\n";

// The operation codes of "ElementWiseUnary", 0 (abs) to 15 (sqrt).
constexpr uint32_t kUnaryOperationNot = 9;
constexpr uint32_t kUnaryOperationCount = 16;

bool isValidUnaryOperation(uint32_t operation) { return operation < kUnaryOperationCount; }

// One float input of nonzero rank (other types only warn).
void floatInput(ValidatorSteps& v) {
  v.section(Section::Input).count(1).mandatory(0);
  v.dataTypeWarning({ZIL_DATATYPE_FLOAT_16, ZIL_DATATYPE_FLOAT_32}).rankNonZero();
}

// Absolute value, negation and square root: the output has the input's type and shape, dynamic
// dimensions included.
ValidationStatus validateUnaryCommon(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  floatInput(v);
  v.section(Section::Param).count(0);
  v.section(Section::Output).count(1).mandatory(0);
  v.sameDataType(v.in(0), v.out(0)).sameShape(v.in(0), v.out(0));
  return v.result();
}

// The other math functions: the output has the input's type and static shape. The params of
// "ElementWiseSoftplus" are left to its validator.
ValidationStatus validateUnaryMathCommon(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  floatInput(v);
  const char* opType = v.opTypeName();
  if (opType == nullptr || std::strcmp(opType, zil_op_type::ElementWiseSoftplus) != 0) {
    v.section(Section::Param).count(0);
  }
  v.section(Section::Output).count(1).mandatory(0);
  v.sameDataType(v.in(0), v.out(0)).sameStaticShape(v.in(0), v.out(0));
  return v.result();
}

// "ElementWiseSoftplus": optional "beta" (greater than 0) and "threshold".
ValidationStatus softplusParams(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.section(Section::Param).countBetween(0, 2);
  if (v.optionalParam("beta").present()) {
    const float beta = v.scalar(ZIL_DATATYPE_FLOAT_32).f32();
    v.check(beta > 0.0f, kBetaNotPositive, static_cast<double>(beta));
  }
  v.optionalParam("threshold").scalar(ZIL_DATATYPE_FLOAT_32);
  v.foundParams();
  return v.result();
}

}  // namespace

#define ZIL_THIN_UNARY_VALIDATOR(key, ...)                                   \
  ValidationStatus validate##key##OpConfig(const Zil_OpConfig_t* opConfig) { \
    return thinValidator(opConfig, zil_op_type::key, __VA_ARGS__);           \
  }

ZIL_THIN_UNARY_VALIDATOR(ElementWiseAbs, validateUnaryCommon)
ZIL_THIN_UNARY_VALIDATOR(ElementWiseNeg, validateUnaryCommon)
ZIL_THIN_UNARY_VALIDATOR(ElementWiseSquareRoot, validateUnaryCommon)
ZIL_THIN_UNARY_VALIDATOR(ElementWiseAsin, validateUnaryMathCommon)
ZIL_THIN_UNARY_VALIDATOR(ElementWiseAtan, validateUnaryMathCommon)
ZIL_THIN_UNARY_VALIDATOR(ElementWiseCeil, validateUnaryMathCommon)
ZIL_THIN_UNARY_VALIDATOR(ElementWiseCos, validateUnaryMathCommon)
ZIL_THIN_UNARY_VALIDATOR(ElementWiseExp, validateUnaryMathCommon)
ZIL_THIN_UNARY_VALIDATOR(ElementWiseFloor, validateUnaryMathCommon)
ZIL_THIN_UNARY_VALIDATOR(ElementWiseLog, validateUnaryMathCommon)
ZIL_THIN_UNARY_VALIDATOR(ElementWiseRound, validateUnaryMathCommon)
ZIL_THIN_UNARY_VALIDATOR(ElementWiseRsqrt, validateUnaryMathCommon)
ZIL_THIN_UNARY_VALIDATOR(ElementWiseSign, validateUnaryMathCommon)
ZIL_THIN_UNARY_VALIDATOR(ElementWiseSin, validateUnaryMathCommon)
ZIL_THIN_UNARY_VALIDATOR(ElementWiseSoftplus, validateUnaryMathCommon, softplusParams)

#undef ZIL_THIN_UNARY_VALIDATOR

ValidationStatus validateElementWiseNotOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::ElementWiseNot);
  v.section(Section::Input).count(1).mandatory(0).dataTypeWarning({ZIL_DATATYPE_BOOL_8});
  v.rankNonZero();
  v.section(Section::Param).count(0);
  v.section(Section::Output).count(1).mandatory(0).dataTypeWarning({ZIL_DATATYPE_BOOL_8});
  v.sameDataType(v.in(0), v.out(0)).sameStaticShape(v.in(0), v.out(0));
  return v.result();
}

ValidationStatus validateElementWiseUnaryOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::ElementWiseUnary);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  v.section(Section::Param).count(1);
  v.mandatoryParam("operation").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t operation = v.u32();
  v.value(isValidUnaryOperation(operation), static_cast<int32_t>(operation));

  const Zil_DataType_t type = ValidatorSteps::dataTypeOf(v.in(0));
  if (operation == kUnaryOperationNot) {
    v.check(type != ZIL_DATATYPE_FLOAT_32, kLogicalInput, static_cast<unsigned>(type));
    // The warning names the item current at this point, the operation param.
    if (type != ZIL_DATATYPE_BOOL_8) {
      v.warn(protocol_text::kHasDatatype, ValidatorSteps::sectionName(), ValidatorSteps::index(),
             static_cast<unsigned>(type));
    }
  } else {
    v.check(type != ZIL_DATATYPE_BOOL_8, kNumericalInput, static_cast<unsigned>(type));
  }

  v.section(Section::Output).count(1).mandatory(0);
  v.sameDataType(v.in(0), v.out(0)).sameShape(v.in(0), v.out(0));
  return v.result();
}
