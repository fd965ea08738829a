// Validators of the activation op types: nine named activations, which run the same-shape unary
// body and then check their params, and the generic "ElementWiseNeuron", whose "operation"
// param decides which further params it admits.
#include "Operations/BuiltinValidators.hpp"
#include "Operations/SharedValidationBodies.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

constexpr char kAllDenseOrSparse[] = "Inputs and outputs must be all dense or all sparse.\n";
constexpr char kMinNotBelowMax[] = "Minimum value %d is not less than Maximum value %d.\n";
constexpr char kNeuronMinNotBelowMax[] =
    "Minimum value %d is not less than or equal to Maximum value %d.\n";
constexpr char kAlphaNotAdmitted[] =
    "Param alpha was provided when param operation was not set to ELU or HARD_SIGMOID.\n";
constexpr char kBetaNotAdmitted[] =
    "Param beta was provided when param operation was not set to HARD_SIGMOID or SOFTPLUS.\n";
constexpr char kMinNotAdmitted[] =
    "Param min_value was provided when param operation was not set to RELU_MIN_MAX.\n";
constexpr char kMaxNotAdmitted[] =
    "Param max_value was provided when param operation was not set to RELU_MIN_MAX.\n";
constexpr char kThresholdNotAdmitted[] =
    "Param threshold was provided when param operation was not set to SOFTPLUS.\n";
constexpr char kMinMaxRequired[] =
    "min_value and max_value must be provided when operation is set to RELU_MIN_MAX.\n";
constexpr char kSoftplusBetaNotPositive[] = "SOFTPLUS operation beta value: %f must be > 0.\n";

// The operation codes of "ElementWiseNeuron".
enum NeuronOperation : uint32_t {
  kElu = 0,
  kGelu = 1,
  kHardSigmoid = 2,
  kHardSwish = 3,
  kRelu = 4,
  kReluMinMax = 5,
  kSigmoid = 6,
  kSoftplus = 7,
  kTanh = 8,
};

// Param step of the activations that take no params: the param section must be empty.
ValidationStatus noParams(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.section(Section::Param).count(0);
  return v.result();
}

// No params, and input and output both sparse or both dense.
ValidationStatus reluRule(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.section(Section::Param).count(0);
  v.section(Section::Input).mandatory(0);
  v.section(Section::Output).mandatory(0);
  // Dense input with dense output passes, as does sparse with sparse; any mix of the two fails.
  v.check(ValidatorSteps::isSparse(v.in(0)) == ValidatorSteps::isSparse(v.out(0)),
          kAllDenseOrSparse);
  return v.result();
}

ValidationStatus eluParams(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  // Up to one param, and if present it must be the float scalar alpha.
  v.section(Section::Param).countBetween(0, 1);
  v.optionalParam("alpha").scalar(ZIL_DATATYPE_FLOAT_32);
  v.foundParams();
  return v.result();
}

ValidationStatus reluMinMaxParams(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.section(Section::Param).count(2);
  // Both bounds are required, and equal values pass because the check is max >= min: min 0 and max
  // 0 is accepted.
  const float minValue = v.mandatoryParam("min_value").scalar(ZIL_DATATYPE_FLOAT_32).f32();
  const float maxValue = v.mandatoryParam("max_value").scalar(ZIL_DATATYPE_FLOAT_32).f32();
  v.check(maxValue >= minValue, kMinNotBelowMax, floatToPrintableInt(minValue),
          floatToPrintableInt(maxValue));
  return v.result();
}

}  // namespace

// Defines validate<key>OpConfig, which passes the op type, the shared same-shape unary body and
// the op's own param step to thinValidator.
#define ZIL_ACTIVATION_VALIDATOR(key, params)                                               \
  ValidationStatus validate##key##OpConfig(const Zil_OpConfig_t* opConfig) {                \
    return thinValidator(opConfig, zil_op_type::key, validateSameShapeUnaryCommon, params); \
  }

ZIL_ACTIVATION_VALIDATOR(Elu, eluParams)
ZIL_ACTIVATION_VALIDATOR(Gelu, noParams)
ZIL_ACTIVATION_VALIDATOR(HardSwish, noParams)
ZIL_ACTIVATION_VALIDATOR(Relu, reluRule)
ZIL_ACTIVATION_VALIDATOR(Relu1, noParams)
ZIL_ACTIVATION_VALIDATOR(Relu6, noParams)
ZIL_ACTIVATION_VALIDATOR(ReluMinMax, reluMinMaxParams)
ZIL_ACTIVATION_VALIDATOR(Sigmoid, noParams)
ZIL_ACTIVATION_VALIDATOR(Tanh, noParams)

#undef ZIL_ACTIVATION_VALIDATOR

ValidationStatus validateElementWiseNeuronOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  // The op type is checked first, then a single input of nonzero rank.
  v.opType(zil_op_type::ElementWiseNeuron);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();

  // operation is mandatory and the rest are optional, with at most three params in all:
  // RELU_MIN_MAX with both bounds fills all three.
  v.section(Section::Param).countBetween(1, 3);
  const uint32_t operation = v.mandatoryParam("operation").scalar(ZIL_DATATYPE_UINT_32).u32();
  // Codes above kTanh (8) are rejected, and an unsigned code needs no lower bound.
  v.value(operation <= kTanh, static_cast<int32_t>(operation));

  // Each further param: admitted by the operation (checked before its type), a float scalar.
  const auto floatParam = [&v](const char* name, bool admitted, const char* notAdmitted) {
    // An absent param returns false with no check, so it never fails here. The flag tells callers
    // whether the following v.f32() reads this param.
    if (!v.optionalParam(name).present()) return false;
    v.check(admitted, "%s", notAdmitted);
    v.scalar(ZIL_DATATYPE_FLOAT_32);
    return true;
  };
  floatParam("alpha", operation == kElu || operation == kHardSigmoid, kAlphaNotAdmitted);
  // beta is range-checked only under SOFTPLUS: beta 0 passes for HARD_SIGMOID but fails for
  // SOFTPLUS.
  if (floatParam("beta", operation == kHardSigmoid || operation == kSoftplus, kBetaNotAdmitted) &&
      operation == kSoftplus) {
    const float beta = v.f32();
    v.check(beta > 0.0f, kSoftplusBetaNotPositive, static_cast<double>(beta));
  }
  const bool minFound = floatParam("min_value", operation == kReluMinMax, kMinNotAdmitted);
  // The 0 default matters only when max_value comes without min_value, a case the minFound check
  // below rejects.
  const float minValue = minFound ? v.f32() : 0.0f;
  // Either bound alone fails. Max without min fails on minFound; min without max, or neither under
  // RELU_MIN_MAX, fails in the else branch.
  if (floatParam("max_value", operation == kReluMinMax, kMaxNotAdmitted)) {
    const float maxValue = v.f32();
    v.check(minFound, kMinMaxRequired);
    // Equal bounds pass, such as min 1.0 with max 1.0.
    v.check(minValue <= maxValue, kNeuronMinNotBelowMax, floatToPrintableInt(minValue),
            floatToPrintableInt(maxValue));
  } else {
    v.check(operation != kReluMinMax, kMinMaxRequired);
  }
  floatParam("threshold", operation == kSoftplus, kThresholdNotAdmitted);
  v.foundParams();

  v.section(Section::Output).count(1).mandatory(0);
  // The output must repeat the input's data type and shape.
  v.sameDataType(v.in(0), v.out(0)).sameShape(v.in(0), v.out(0));
  return v.result();
}
