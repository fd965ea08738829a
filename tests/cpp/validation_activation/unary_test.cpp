// The element-wise unary validators: the fifteen thin ones and their two bodies,
// "ElementWiseSoftplus", "ElementWiseNot" and the generic "ElementWiseUnary".
#include "Cases.hpp"

namespace validation_test {
namespace {

// Checks the element-wise unary validators by building one-input, one-output op configs and
// comparing each validator's return code and logged message text with the expected ones. Most
// cases go through expectCases. The exp case passes validateElementWiseExpOpConfig as a second
// argument, so that function is the one run. kPassed12 is the full message of a passing op: the
// output announcement, then the same-type-and-shape checks between tensors 1 and 2. The last test
// opens a level-2 logger before its loop and frees it after, so each run's warnings can be read
// from LogCapture.
const std::string kPassed12 = outputLine(0, 2) + sameTypeAndShape(1, 2);

// Builds an "ElementWiseUnary" config carrying only the U32 "operation" param. The code is not
// range-checked here, so tests can pass 16, one past the last accepted code.
OpConfigBuilder generic(uint32_t operation, TensorBuilder in, TensorBuilder out) {
  OpConfigBuilder config = unary("ElementWiseUnary", std::move(in), std::move(out));
  config.scalarU32("operation", operation);
  return config;
}

// Each thin op type reaches its body: a stray param fails the body's Params section, except for
// "ElementWiseSoftplus", whose body leaves its params to it.
TEST_F(ValidationTest, ThinUnaryOpTypesUseTheirBodies) {
  std::vector<ValidationCase> cases;
  for (const char* opType :
       {"ElementWiseAbs", "ElementWiseNeg", "ElementWiseSquareRoot", "ElementWiseAsin",
        "ElementWiseAtan", "ElementWiseCeil", "ElementWiseCos", "ElementWiseExp",
        "ElementWiseFloor", "ElementWiseLog", "ElementWiseRound", "ElementWiseRsqrt",
        "ElementWiseSign", "ElementWiseSin"}) {
    // One stray U32 param "x" is enough: these bodies take no params. The count check reports 1
    // and validation stops after the Params section.
    cases.push_back({opType,
                     [opType] { return unary(opType, t(1, {2}), t(2, {2})).scalarU32("x", 1); },
                     3110, kParams + "Wrong number of Parameters 1.\n" + kFailed});
    // The same config without the param passes and leaves kPassed12. This shows each op type
    // reaches a body with the shared output and tensor comparisons.
    cases.push_back({std::string(opType) + " passes",
                     [opType] { return unary(opType, t(1, {2}), t(2, {2})); }, 0, kPassed12});
  }
  // Softplus is added once, outside the loop, because its message differs. It reports finding 0 of
  // its expected named params, since "x" is not one of them.
  cases.push_back(
      {"ElementWiseSoftplus",
       [] { return unary("ElementWiseSoftplus", t(1, {2}), t(2, {2})).scalarU32("x", 1); }, 3110,
       kParams + "Found incorrect number of found Parameters. Found 0 expected 1.\n" + kFailed});
  expectCases(cases);
}

TEST_F(ValidationTest, UnaryBodies) {
  expectCases({
      {"rank 0 after the data-type warning",
       [] { return unary("ElementWiseAbs", t(1, {}, kI32), t(2, {}, kI32)); }, 3110,
       kInput0 + "Input[0] has Datatype 0x32.\nInput[0] has incorrect Rank 0.\n" + kFailed},
      {"int32 only warns",
       [] {
         // Rank-2 int32 tensors pass with return 0, so the data-type message is only a warning.
         // The rank-0 case above shows that this warning is logged before the rank check that
         // fails.
         return unary("ElementWiseAbs", t(1, {2, 3}, kI32), t(2, {2, 3}, kI32));
       },
       0, kPassed12},
      {"cos into another data type",
       [] { return unary("ElementWiseCos", t(1, {2}), t(2, {2}, kF16)); }, 3110,
       outputLine(0, 2) + "Validating tensor 1 and 2 have the same Datatype.\n" +
           "Tensor 1 and 2 have mismatching datatypes. 0x232 != 0x216.\n" + kFailed},
      {"exp into another shape",
       [] {
         // Datatype and rank match, so kPassed12 is logged in full before dimension 1 differs, 3
         // against 4.
         return unary("ElementWiseExp", t(1, {2, 3}), t(2, {2, 4}));
       },
       3110,
       kPassed12 + "Tensor 1 and 2 have mismatching dimension at index 1. 3 != 4.\n" + kFailed},
      {"square root: dynamic input, static output",
       [] {
         // Only the input flags index 0 as dynamic. Validation stops at the dynamic-shape
         // comparison because the output has no dynamic dimensions at all.
         return unary("ElementWiseSquareRoot", t(1, {2, 3}).dynamic({1, 0}), t(2, {2, 3}));
       },
       3110,
       outputLine(0, 2) + "Validating tensor 1 and 2 have the same Datatype.\n" +
           "Validating tensor 1 and 2 have the same Dynamic Shape.\n" +
           "Tensor does not have any dynamic dimensions. \n" + kFailed},
      {"square root: both dynamic at 0, sizes differing there",
       [] {
         // Both tensors flag index 0 as dynamic, so sizes 5 and 2 there are not compared and the
         // case passes. The log ends at the rank line.
         return unary("ElementWiseSquareRoot", t(1, {5, 3}).dynamic({1, 0}),
                      t(2, {2, 3}).dynamic({1, 0}));
       },
       0,
       outputLine(0, 2) + "Validating tensor 1 and 2 have the same Datatype.\n" +
           "Validating tensor 1 and 2 have the same Dynamic Shape.\n" +
           "Validating tensor 1 and 2 have the same Rank.\n"},
  });
  // The math body compares the sizes whatever the flags.
  expectCases(
      {{"exp ignores the flags",
        [] {
          // These are the same tensors that pass under square root, yet this run returns 3110 on 5
          // != 2 at index 0. Its expected log also lacks the kFailed tail.
          return unary("ElementWiseExp", t(1, {5, 3}).dynamic({1, 0}),
                       t(2, {2, 3}).dynamic({1, 0}));
        },
        3110, kPassed12 + "Tensor 1 and 2 have mismatching dimension at index 0. 5 != 2.\n"}},
      validateElementWiseExpOpConfig);
}

TEST_F(ValidationTest, SoftplusParams) {
  // A softplus over two float tensors of shape [2]. Each case calls this lambda for a fresh
  // builder before adding params.
  const auto softplus = [] { return unary("ElementWiseSoftplus", t(1, {2}), t(2, {2})); };
  // Params are optional, so a bare softplus passes with only kParams logged. Beta must be greater
  // than 0, and both 0 and NaN fail that comparison.
  expectCases({
      {"no params", softplus, 0, kParams},
      {"beta 0", [softplus] { return softplus().scalarF32("beta", 0.0f); }, 3110,
       paramLine(0, "beta") + "Beta value: 0.000000 must be > 0" + kFailed},
      {"beta NaN", [softplus] { return softplus().scalarF32("beta", kNaN); }, 3110,
       paramLine(0, "beta") + "Beta value: nan must be > 0" + kFailed},
      {"beta as int32", [softplus] { return softplus().scalarI32("beta", 1); }, 3110,
       paramLine(0, "beta") + "Param[0] has incorrect Datatype 0x32.\n" + kFailed},
      {"beta and threshold",
       [softplus] { return softplus().scalarF32("beta", 1.0f).scalarF32("threshold", 20.0f); }, 0,
       paramLine(1, "threshold")},
      {"threshold as a tensor",
       [softplus] { return softplus().tensorParamU32("threshold", {1}, {1}); }, 3110,
       paramLine(0, "threshold") + "Param threshold expected to be scalar but is of type 0x1.\n" +
           kFailed},
      {"alpha", [softplus] { return softplus().scalarF32("alpha", 1.0f); }, 3110,
       kParams + "Found incorrect number of found Parameters. Found 0 expected 1.\n" + kFailed},
      {"three params",
       [softplus] {
         // Beta plus threshold passes, but a third param fails on the count before any param is
         // read.
         return softplus().scalarF32("beta", 1).scalarF32("threshold", 1).scalarF32("x", 1);
       },
       3110, kParams + "Wrong number of Parameters 3.\n" + kFailed},
  });
}

TEST_F(ValidationTest, ElementWiseNot) {
  // Int8 passes with a datatype warning. Bool into int8 fails on the datatype mismatch. A rank-0
  // input and any param fail, as they do in the other bodies.
  expectCases({
      {"int8 warns for both tensors",
       [] { return unary("ElementWiseNot", t(1, {2}, kI8), t(2, {2}, kI8)); }, 0,
       outputLine(0, 2) + "Output[0] has Datatype 0x8.\n" + sameTypeAndShape(1, 2)},
      {"boolean into int8",
       [] { return unary("ElementWiseNot", t(1, {2}, kBool), t(2, {2}, kI8)); }, 3110,
       outputLine(0, 2) + "Output[0] has Datatype 0x8.\n" +
           "Validating tensor 1 and 2 have the same Datatype.\n" +
           "Tensor 1 and 2 have mismatching datatypes. 0x508 != 0x8.\n" + kFailed},
      {"rank 0", [] { return unary("ElementWiseNot", t(1, {}, kBool), t(2, {}, kBool)); }, 3110,
       kInput0 + "Input[0] has incorrect Rank 0.\n" + kFailed},
      {"a param",
       [] { return unary("ElementWiseNot", t(1, {2}, kBool), t(2, {2}, kBool)).scalarU32("x", 0); },
       3110, kParams + "Wrong number of Parameters 1.\n" + kFailed},
  });
}

TEST_F(ValidationTest, GenericUnary) {
  // Operation codes used below. 15 is the last accepted code, since 16 fails with incorrect Value.
  constexpr uint32_t kAbs = 0, kNot = 9, kSqrt = 15;
  // Operation is Param[0], so every case that gets as far as checking the operation's type rules
  // logs this line first.
  const std::string operation = paramLine(0, "operation");
  // Abs rejects booleans as not numerical, and NOT rejects float32 as not logical. Float16 under
  // NOT passes with a warning only.
  expectCases({
      {"no param", [] { return unary("ElementWiseUnary", t(1, {2}), t(2, {2})); }, 3110,
       kParams + "Wrong number of Parameters 0.\n" + kFailed},
      {"operation 16", [] { return generic(16, t(1, {2}), t(2, {2})); }, 3110,
       operation + "Param[0] has incorrect Value 16.\n" + kFailed},
      {"sqrt, the last code", [] { return generic(kSqrt, t(1, {2}), t(2, {2})); }, 0, kPassed12},
      {"abs of booleans", [] { return generic(kAbs, t(1, {2}, kBool), t(2, {2}, kBool)); }, 3110,
       operation +
           "input[0] has incorrect Datatype 0x508 which is not supported by Numerical "
           "Operations.\n" +
           kFailed},
      {"not of float32", [] { return generic(kNot, t(1, {2}), t(2, {2})); }, 3110,
       operation +
           "input[0] has incorrect Datatype 0x232 which is not supported by Logical "
           "Operations.\n" +
           kFailed},
      {"not of float16 only warns", [] { return generic(kNot, t(1, {2}, kF16), t(2, {2}, kF16)); },
       0, kPassed12},
      {"dynamic input, static output",
       [] {
         return generic(kAbs, t(1, {2, 3}).dynamic({0, 1}), t(2, {2, 3}));
       },
       3110,
       outputLine(0, 2) + "Validating tensor 1 and 2 have the same Datatype.\n" +
           "Validating tensor 1 and 2 have the same Dynamic Shape.\n" +
           "Tensor does not have any dynamic dimensions. \n" + kFailed},
  });
}

// The NOT warning names the operation param, the item current when it is given.
TEST_F(ValidationTest, GenericUnaryNotWarnings) {
  // Level-2 lines are delivered to LogCapture::callback, so the warnings, which do not stay in the
  // message text, can be read per run.
  ASSERT_EQ(createValidationLogger(m_handle, LogCapture::callback, 2), 0u);
  // For float16 and int8, NOT passes with one warning naming Param[0], the item current when the
  // type is checked. Bool passes with no warning.
  for (const auto& [type, expected] :
       std::vector<std::pair<Zil_DataType_t, std::vector<std::string>>>{
           {kF16, {"Param[0] has Datatype 0x216.\n"}},
           {kI8, {"Param[0] has Datatype 0x8.\n"}},
           {kBool, {}}}) {
    // Cleared on each pass so texts() holds only this run's lines.
    LogCapture::lines().clear();
    OpConfigBuilder config = generic(9, t(1, {2}, type), t(2, {2}, type));
    EXPECT_EQ(validateOpConfig(m_handle, config.get()), 0u);
    EXPECT_EQ(LogCapture::texts(), expected);
  }
  // Frees the logger opened before the loop.
  EXPECT_EQ(freeValidationLogger(m_handle), 0u);
}

}  // namespace
}  // namespace validation_test
