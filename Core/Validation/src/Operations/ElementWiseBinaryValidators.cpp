// Validators of the two-input element-wise op types: twenty named after their operation, which
// return the verdict of a shared body (three add a rule of their own after a passing body), and
// the generic "ElementWiseBinary", whose "operation" parameter picks the data-type rules.
#include "Operations/ElementWiseBinaryValidators.hpp"

#include <algorithm>
#include <array>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/SharedValidationBodies.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

constexpr char kAllDenseOrSparse[] = "Inputs and outputs must be all dense or all sparse.\n";
constexpr char kModInputType[] = "Input[0] has incorrect data type 0x%x.";
constexpr char kLessCannotBroadcast[] =
    "Dimension at index %u cannot be broadcast between input[0] (%u) and input[1] (%u).\n";
constexpr char kLessOutputDimensions[] =
    "Output[0] has incorrect dimensions %s. Expected dimensions %s.\n";
constexpr char kLogicalInput0[] =
    "input[0] has incorrect Datatype 0x%x which is not supported by Logical Operations.\n";
constexpr char kLogicalInput1[] =
    "input[1] has incorrect Datatype 0x%x which is not supported by Logical Operations.\n";
constexpr char kLogicalOutput[] =
    "output[0] has incorrect Datatype 0x%x which is not supported by Logical Operations.\n";

// Indexed by the operation code of the generic "ElementWiseBinary" op, so entries must stay in
// code order, and entry 16 must remain the power code that kBinaryOperationPower names. The array
// has exactly kBinaryOperationCount slots. If one entry were dropped, the later entries would
// shift down a slot, and std::array would value-initialize the last slot to the first enumerator,
// Arithmetic, with no compile error.
constexpr std::array<BinaryOperationClass, kBinaryOperationCount> kOperationClasses{
    BinaryOperationClass::Arithmetic,  // 0 add
    BinaryOperationClass::Logical,     // 1 and
    BinaryOperationClass::Arithmetic,  // 2 divide
    BinaryOperationClass::Comparison,  // 3 equal
    BinaryOperationClass::Arithmetic,  // 4 floor div
    BinaryOperationClass::Arithmetic,  // 5 fmod
    BinaryOperationClass::Comparison,  // 6 greater
    BinaryOperationClass::Comparison,  // 7 greater equal
    BinaryOperationClass::Comparison,  // 8 less
    BinaryOperationClass::Comparison,  // 9 less equal
    BinaryOperationClass::Arithmetic,  // 10 maximum
    BinaryOperationClass::Arithmetic,  // 11 minimum
    BinaryOperationClass::Arithmetic,  // 12 mod
    BinaryOperationClass::Arithmetic,  // 13 multiply
    BinaryOperationClass::Comparison,  // 14 not equal
    BinaryOperationClass::Logical,     // 15 or
    BinaryOperationClass::Arithmetic,  // 16 power
    BinaryOperationClass::Arithmetic,  // 17 squared difference
    BinaryOperationClass::Arithmetic,  // 18 subtract
    BinaryOperationClass::Logical,     // 19 xor
};

// Only these two float widths count as float. Every other data type passes the float-refusing
// rules below.
bool isFloat(Zil_DataType_t type) {
  return type == ZIL_DATATYPE_FLOAT_32 || type == ZIL_DATATYPE_FLOAT_16;
}

bool isSparse(const Zil_Tensor_t* tensor) { return ValidatorSteps::isSparse(tensor); }

// Both inputs announced again, in a new "Input" section.
void reannounceInputs(ValidatorSteps& v) {
  // A rule function builds its own ValidatorSteps, which shares no state with the one inside the
  // shared body. So it announces both inputs again before reading them through in().
  v.section(Section::Input).mandatory(0);
  v.mandatory(1);
}

// "ElementWiseAdd": inputs and output all sparse or all dense.
ValidationStatus addSparseRule(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  reannounceInputs(v);
  // Two equalities are enough for all three tensors to agree: input 0 against input 1, then input
  // 0 against the output. With a sparse input 0 and a dense input 1 the first check fails. With
  // both inputs sparse and a dense output the second one fails.
  v.check(isSparse(v.in(0)) == isSparse(v.in(1)), kAllDenseOrSparse);
  v.section(Section::Output).mandatory(0);
  v.check(isSparse(v.in(0)) == isSparse(v.out(0)), kAllDenseOrSparse);
  return v.result();
}

// "ElementWiseMod": integer inputs.
ValidationStatus modIntegerRule(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.section(Section::Input).mandatory(0);
  // Only input 0 is read. This rule runs after validateSameTypeBinaryCommon has passed, and that
  // body already required input 1 to share input 0's data type, so one check covers both inputs.
  const Zil_DataType_t type = ValidatorSteps::dataTypeOf(v.in(0));
  v.check(!isFloat(type), kModInputType, static_cast<unsigned>(type));
  return v.result();
}

// "ElementWiseLess": static shapes that broadcast into exactly the output's shape.
ValidationStatus lessBroadcastRule(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  reannounceInputs(v);
  // Both shapes are taken at the larger rank before comparing. Example: aligned dims [4, 1, 3] and
  // [1, 5, 3] pass at every index, because at each index one side is 1 or the sizes match. Aligned
  // dims [4, 2] and [3, 2] fail at index 0.
  const uint32_t rank = std::max(ValidatorSteps::rankOf(v.in(0)), ValidatorSteps::rankOf(v.in(1)));
  const std::vector<uint32_t> d0 = ValidatorSteps::alignedDims(v.in(0), rank);
  const std::vector<uint32_t> d1 = ValidatorSteps::alignedDims(v.in(1), rank);
  // The condition on v ends the loop at the first dimension that cannot broadcast, so only that
  // dimension is reported.
  for (uint32_t i = 0; v && i < rank; ++i) {
    v.check(d1[i] == 1 || d0[i] == 1 || d0[i] == d1[i], kLessCannotBroadcast, i, d0[i], d1[i]);
  }
  std::vector<uint32_t> expected;
  broadcastMaxDims(d0, d1, expected);
  v.section(Section::Output).mandatory(0);
  v.dimensionsAre(v.out(0), expected, kLessOutputDimensions);
  return v.result();
}

}  // namespace

// Codes at or beyond the array size map to Unknown instead of reading past the array. For example,
// code 3 gives Comparison and code 20 gives Unknown.
BinaryOperationClass binaryOperationClass(uint32_t operation) {
  return operation < kOperationClasses.size() ? kOperationClasses[operation]
                                              : BinaryOperationClass::Unknown;
}

bool isArithmeticBinaryOperation(uint32_t operation) {
  return binaryOperationClass(operation) == BinaryOperationClass::Arithmetic;
}

ValidationStatus validateSameTypeBinaryCommon(const Zil_OpConfig_t* opConfig) {
  // The broadcast body runs first, and any failing verdict is returned as is. The type comparison
  // below therefore never adds a second report to a config that is already rejected.
  const ValidationStatus verdict = validateBroadcastBinaryCommon(opConfig);
  if (verdict != kValidationSuccess) return verdict;
  ValidatorSteps v(opConfig);
  reannounceInputs(v);
  v.sameDataType(v.in(0), v.in(1));
  return v.result();
}

// Expands to validate<key>OpConfig, which passes the op type of the same name and the listed
// bodies, in order, to thinValidator. The key must therefore be both a zil_op_type member and the
// suffix of the declared function.
#define ZIL_THIN_BINARY_VALIDATOR(key, ...)                                  \
  ValidationStatus validate##key##OpConfig(const Zil_OpConfig_t* opConfig) { \
    return thinValidator(opConfig, zil_op_type::key, __VA_ARGS__);           \
  }

// Power is the only arithmetic op that uses validateBroadcastBinaryCommon without the same-type
// rule. This matches the generic validator, which skips sameDataType for kBinaryOperationPower.
ZIL_THIN_BINARY_VALIDATOR(ElementWiseAdd, validateSameTypeBinaryCommon, addSparseRule)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseAnd, validateLogicalBinaryCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseDivide, validateSameTypeBinaryCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseEqual, validateComparisonCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseFloorDiv, validateSameTypeBinaryCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseFmod, validateSameTypeBinaryCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseGreater, validateComparisonCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseGreaterEqual, validateComparisonCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseLess, validateComparisonCommon, lessBroadcastRule)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseLessEqual, validateComparisonCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseMaximum, validateSameTypeBinaryCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseMinimum, validateSameTypeBinaryCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseMod, validateSameTypeBinaryCommon, modIntegerRule)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseMultiply, validateSameTypeBinaryCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseNotEqual, validateComparisonCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseOr, validateLogicalBinaryCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWisePower, validateBroadcastBinaryCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseSquaredDifference, validateSameTypeBinaryCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseSubtract, validateSameTypeBinaryCommon)
ZIL_THIN_BINARY_VALIDATOR(ElementWiseXor, validateLogicalBinaryCommon)

#undef ZIL_THIN_BINARY_VALIDATOR

ValidationStatus validateElementWiseBinaryOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::ElementWiseBinary);
  // Exactly one param is allowed: the uint32 scalar "operation". It is read before any tensor so
  // that the class chosen from it can steer the input and output rules.
  v.section(Section::Param).count(1);
  v.mandatoryParam("operation").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t operation = v.u32();
  // Codes of 20 or more are flagged here. binaryOperationClass maps them to Unknown, which reaches
  // v.reject in the output switch.
  v.value(operation < kBinaryOperationCount, static_cast<int32_t>(operation));
  const BinaryOperationClass kind = binaryOperationClass(operation);
  const bool logical = kind == BinaryOperationClass::Logical;

  v.section(Section::Input).count(2).mandatory(0);
  const Zil_DataType_t type0 = ValidatorSteps::dataTypeOf(v.in(0));
  // Logical codes refuse float inputs. Each input's type is checked right after that input is
  // announced.
  v.check(!(logical && isFloat(type0)), kLogicalInput0, static_cast<unsigned>(type0));
  v.mandatory(1);
  // Arithmetic and comparison codes require both inputs to share a data type. Logical codes and
  // power skip this, so power with two different input types is not refused at this step.
  if (!logical && operation != kBinaryOperationPower) v.sameDataType(v.in(0), v.in(1));
  const Zil_DataType_t type1 = ValidatorSteps::dataTypeOf(v.in(1));
  v.check(!(logical && isFloat(type1)), kLogicalInput1, static_cast<unsigned>(type1));
  checkBinaryBroadcast(v, v.in(0), v.in(1));

  v.section(Section::Output).count(1).mandatory(0);
  const Zil_DataType_t outputType = ValidatorSteps::dataTypeOf(v.out(0));
  // The output type rule follows the class. Arithmetic keeps input 0's type, comparison is held
  // against BOOL_8 through dataTypeWarning, and logical refuses FLOAT_32.
  switch (kind) {
    case BinaryOperationClass::Arithmetic:
      v.sameDataType(v.in(0), v.out(0));
      break;
    case BinaryOperationClass::Comparison:
      v.dataTypeWarning({ZIL_DATATYPE_BOOL_8});
      break;
    case BinaryOperationClass::Logical:
      v.check(outputType != ZIL_DATATYPE_FLOAT_32, kLogicalOutput,
              static_cast<unsigned>(outputType));
      break;
    case BinaryOperationClass::Unknown:
      v.reject();
      break;
  }
  // The output's broadcast shape is checked for every class, after the type rule of that class.
  checkBinaryBroadcastOutput(v, v.in(0), v.in(1), v.out(0));
  return v.result();
}
