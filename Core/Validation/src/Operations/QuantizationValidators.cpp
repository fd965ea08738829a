// Validators of "Quantize", "Dequantize", "Prelu", "Logit", "IsInf" and "IsNan", whose rules are
// mostly about data types.
#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

// Logit's optional epsilon in[1] must hold exactly one value.
constexpr char kEpsilonDimension[] = "Invalid epsilon in[1] dimension. Expected 1 but got %u.\n";
// Inclusive upper bound on Logit's epsilon.
constexpr float kMaxLogitEpsilon = 0.5f;

// The fixed-point types accepted for the Quantize output and the Dequantize input.
const std::initializer_list<Zil_DataType_t> kFixedPoint{
    ZIL_DATATYPE_SFIXED_POINT_4,  ZIL_DATATYPE_UFIXED_POINT_4,  ZIL_DATATYPE_SFIXED_POINT_8,
    ZIL_DATATYPE_UFIXED_POINT_8,  ZIL_DATATYPE_SFIXED_POINT_16, ZIL_DATATYPE_UFIXED_POINT_16,
    ZIL_DATATYPE_SFIXED_POINT_32, ZIL_DATATYPE_UFIXED_POINT_32};
// The input types accepted by IsInf and IsNan.
const std::initializer_list<Zil_DataType_t> kFloat{ZIL_DATATYPE_FLOAT_16, ZIL_DATATYPE_FLOAT_32};

// One float input and one boolean output of the same shape.
ValidatorSteps& floatTest(ValidatorSteps& v) {
  v.section(Section::Input).count(1).mandatory(0).dataType(kFloat);
  return v;
}

// outputFirst only chooses the argument order of sameStaticShape. IsNan passes true and IsInf
// passes false.
void booleanOutput(ValidatorSteps& v, bool outputFirst) {
  v.section(Section::Output).count(1).mandatory(0).dataType({ZIL_DATATYPE_BOOL_8});
  if (outputFirst) {
    v.sameStaticShape(v.out(0), v.in(0));
  } else {
    v.sameStaticShape(v.in(0), v.out(0));
  }
}

}  // namespace

ValidationStatus validateQuantizeOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Quantize);
  // The float input goes through dataTypeWarning, while the output is held to the fixed-point
  // types with dataType.
  v.section(Section::Input).count(1).mandatory(0).dataTypeWarning({ZIL_DATATYPE_FLOAT_32});
  v.rankNonZero();
  v.section(Section::Param).count(0);
  v.section(Section::Output).count(1).mandatory(0).dataType(kFixedPoint);
  v.sameStaticShape(v.out(0), v.in(0));
  return v.result();
}

ValidationStatus validateDequantizeOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Dequantize);
  v.section(Section::Input).count(1).mandatory(0).dataType(kFixedPoint).rankNonZero();
  v.section(Section::Param).count(0);
  v.section(Section::Output).count(1).mandatory(0).dataTypeWarning({ZIL_DATATYPE_FLOAT_32});
  v.sameStaticShape(v.in(0), v.out(0));
  return v.result();
}

ValidationStatus validatePreluOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Prelu);
  // The rank of in[0] bounds in[1]. For example, a rank-4 input allows a rank of 1 to 4 for in[1],
  // and the output must be rank 4.
  v.section(Section::Input).count(2).mandatory(0).rankNonZero();
  const uint32_t rank = ValidatorSteps::rankOf(v.in(0));
  v.mandatory(1).rankBetween(1, rank);
  v.section(Section::Param).count(0);
  v.section(Section::Output).count(1).mandatory(0).rank(rank);
  v.sameDataType(v.in(0), v.out(0));
  return v.result();
}

ValidationStatus validateLogitOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Logit);
  v.section(Section::Input).countBetween(1, 2).mandatory(0).rankNonZero();
  // The epsilon input is optional, and its checks run only when it is present.
  if (v.optional(1).rank(1).dataType({ZIL_DATATYPE_FLOAT_32}).present()) {
    const uint32_t length = ValidatorSteps::dim(v.tensor(), 0);
    v.check(length == 1, kEpsilonDimension, length);
    // An epsilon without data is not checked.
    if (getTensorRawData(v.tensor()) != nullptr) {
      // Only the first value is read, since the length must be 1.
      const float epsilon = v.values<float>()[0];
      // The condition passes epsilons up to kMaxLogitEpsilon, including 0.5 itself.
      v.floatValue(epsilon, epsilon <= kMaxLogitEpsilon);
    }
  }
  v.section(Section::Param).count(0);
  v.section(Section::Output).count(1).mandatory(0);
  v.sameDataType(v.in(0), v.out(0)).sameStaticShape(v.in(0), v.out(0));
  return v.result();
}

ValidationStatus validateIsInfOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::IsInf);
  floatTest(v);
  // Either or both boolean params may be absent.
  v.section(Section::Param).countBetween(0, 2);
  v.optionalParam("detect_negative").scalar(ZIL_DATATYPE_BOOL_8);
  v.optionalParam("detect_positive").scalar(ZIL_DATATYPE_BOOL_8);
  v.foundParams();
  booleanOutput(v, false);
  return v.result();
}

ValidationStatus validateIsNanOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::IsNan);
  floatTest(v);
  v.section(Section::Param).count(0);
  booleanOutput(v, true);
  return v.result();
}
