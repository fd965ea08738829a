// The step library, on a validator written the way per-op validators are written.
#include <cmath>

#include "Operations/ValidatorSteps.hpp"
#include "ValidationFixture.hpp"

namespace validation_test {
namespace {

using Section = ValidationSection;

// Two %u fields, filled with the bias's actual size and then the channel count. For example, bias
// {4} against input {2, 3} prints "Bias size 4 differs from channel count 3."
constexpr char kBiasSize[] = "Bias size %u differs from channel count %u.\n";

// "Toy": in[0] of rank 2 to 4 (float), an optional static bias in[1] of the channel count, a
// mandatory "axis" below the rank, an optional positive "alpha", and an output of the input's
// shape whose dynamic dimensions follow the input's.
ValidationStatus validateToyOpConfig(const Zil_OpConfig_t* opConfig) {
  // v keeps the first-failure state for the whole chain. Once a step fails, every later call is
  // skipped and adds no message, as the StepsAreSkippedAfterTheFirstFailure test shows.
  ValidatorSteps v(opConfig);
  v.opType("Toy");
  v.section(Section::Input).countIn({1, 2}).mandatory(0).rankBetween(2, 4);
  v.dataType({ZIL_DATATYPE_FLOAT_32, ZIL_DATATYPE_FLOAT_16});
  const Zil_Tensor_t* in0 = v.in(0);
  // The channel count is the input's last dimension. For t(1, {2, 3}) the rank is 2, so channels =
  // dim 1 = 3.
  const uint32_t channels = v.dim(in0, v.rankOf(in0) - 1);
  // A bias whose tensor type is ZIL_TENSOR_TYPE_NULL counts as absent, so its rank and size are
  // never checked (the {9, 9} case passes).
  if (v.optional(1).rank(1).present()) {
    v.staticDimension(v.tensor(), 0);
    // The check runs only after staticDimension, so a dynamic bias fails on that step before its
    // size is compared.
    v.check(v.dim(v.tensor(), 0) == channels, kBiasSize, v.dim(v.tensor(), 0), channels);
  }
  v.section(Section::Param).countBetween(1, 2);
  // The accepted axis must be below the input's rank, and a rejected value is printed through
  // i32(). Axis 5 on a rank-2 input prints "incorrect Value 5".
  v.mandatoryParam("axis").scalar(ZIL_DATATYPE_UINT_32).value(v.u32() < v.rankOf(in0), v.i32());
  // Alpha passes only when it is strictly positive, which NaN is not. The cases show how rejected
  // values print: -2.5 as -2, NaN as 0, and -1e20 as -2147483648.
  v.optionalParam("alpha").scalar(ZIL_DATATYPE_FLOAT_32).floatValue(v.f32(), v.f32() > 0.0f);
  // Compares the params found by name against the section's count. Axis plus an unknown "beta"
  // gives a count of 2 but only 1 found.
  v.foundParams();
  v.section(Section::Output).count(1).mandatory(0).rank(v.rankOf(in0));
  v.sameDataType(in0, v.out(0));
  // v turns false on the first failing step, so the loop stops at the first mismatching dimension.
  for (uint32_t i = 0; v && i < v.rankOf(in0); ++i) {
    // When the input dimension is dynamic, the output must be dynamic there too, and the sizes are
    // then not compared: an output of 5 against an input of 2 passes.
    v.outputDimension(v.out(0), i, v.dim(in0, i), isDynamicDimension(in0, i));
  }
  return v.result();
}

// Builds the smallest config that passes: in[0] of ID 1, out[0] of ID 3, and axis 1. The expected
// messages quote these IDs.
OpConfigBuilder toy(TensorBuilder in, TensorBuilder out) {
  OpConfigBuilder config("Toy");
  config.input(in).output(out).scalarU32("axis", 1);
  return config;
}

// The lines a passing run ends with. Output-dimension failures are appended after them, because
// those checks run last.
const std::string kPassTail =
    "Validating Output[0] of ID 3.\nValidating tensor 1 and 3 have the same Datatype.\n";

TEST_F(ValidationTest, StepLibrary) {
  expectCases(
      {
          {"minimal",
           [] {
             return toy(t(1, {2, 3}), t(3, {2, 3}));
           },
           0, kPassTail},
          {"with bias and alpha",
           [] {
             return toy(t(1, {2, 3}), t(3, {2, 3})).input(t(2, {3})).scalarF32("alpha", 0.5f);
           },
           0, kPassTail},
          {"op config of version 2",
           [] {
             // With version 2 the validator reads the op type as (null), so it fails the very
             // first step.
             return toy(t(1, {2, 3}), t(3, {2, 3})).version(2);
           },
           3110, "Validating Op Type (null) == Toy.\nIncorrect Op Type (null). Expected Toy.\n"},
          {"null input array",
           [] {
             // The input array is null even though one input is declared.
             return toy(t(1, {2, 3}), t(3, {2, 3})).nullInputs(1);
           },
           3110, "Received NULL for mandatory Input at index 0.\n"},
          {"three inputs",
           [] {
             // Three inputs fall outside countIn({1, 2}).
             return toy(t(1, {2, 3}), t(3, {2, 3})).input(t(2, {3})).input(t(4, {3}));
           },
           3110, "Validating Inputs.\nWrong number of Inputs 3.\n"},
          {"rank 1 input", [] { return toy(t(1, {3}), t(3, {3})); }, 3110,
           "Validating Input[0] of ID 1.\nInput[0] has incorrect Rank 1.\n"},
          {"integer input",
           [] {
             // INT_8 is not among the accepted FLOAT_32 and FLOAT_16.
             return toy(t(1, {2, 3}, ZIL_DATATYPE_INT_8), t(3, {2, 3}));
           },
           3110, "Validating Input[0] of ID 1.\nInput[0] has incorrect Datatype 0x8.\n"},
          {"dynamic bias",
           [] {
             return toy(t(1, {2, 3}), t(3, {2, 3})).input(t(2, {3}).dynamic({1}));
           },
           3110,
           "Validating Input[1] of ID 2.\n"
           "Tensor is expected to have a static dimension at index 0 but dimension is dynamic"},
          {"bias of another size",
           [] {
             // A bias of 4 against the 3 channels of {2, 3}.
             return toy(t(1, {2, 3}), t(3, {2, 3})).input(t(2, {4}));
           },
           3110, "Validating Input[1] of ID 2.\nBias size 4 differs from channel count 3.\n"},
          {"null-type bias is absent",
           [] {
             return toy(t(1, {2, 3}), t(3, {2, 3})).input(t(2, {9, 9}).type(ZIL_TENSOR_TYPE_NULL));
           },
           0, kPassTail},
          {"axis past the rank",
           [] {
             // Built without toy(), which would already add an axis of 1 ahead of this one.
             OpConfigBuilder config("Toy");
             return config.input(t(1, {2, 3})).output(t(3, {2, 3})).scalarU32("axis", 5);
           },
           3110, "Validating Param[0]: axis.\nParam[0] has incorrect Value 5.\n"},
          {"axis given as a tensor",
           [] {
             OpConfigBuilder config("Toy");
             return config.input(t(1, {2, 3}))
                 .output(t(3, {2, 3}))
                 .tensorParamU32("axis", {1}, {1});
           },
           3110,
           "Validating Param[0]: axis.\nParam axis expected to be scalar but is of type 0x1.\n"},
          {"alpha NaN",
           [] {
             return toy(t(1, {2, 3}), t(3, {2, 3})).scalarF32("alpha", std::nanf(""));
           },
           3110, "Validating Param[1]: alpha.\nParam[1] has incorrect Value 0.\n"},
          {"alpha negative",
           [] {
             return toy(t(1, {2, 3}), t(3, {2, 3})).scalarF32("alpha", -2.5f);
           },
           3110, "Validating Param[1]: alpha.\nParam[1] has incorrect Value -2.\n"},
          {"alpha huge and rejected prints saturated",
           [] {
             return toy(t(1, {2, 3}), t(3, {2, 3})).scalarF32("alpha", -1e20f);
           },
           3110, "Validating Param[1]: alpha.\nParam[1] has incorrect Value -2147483648.\n"},
          {"alpha of another data type",
           [] {
             // Alpha must be a FLOAT_32 scalar, so a UINT_32 value fails the datatype step.
             return toy(t(1, {2, 3}), t(3, {2, 3})).scalarU32("alpha", 1);
           },
           3110, "Validating Param[1]: alpha.\nParam[1] has incorrect Datatype 0x132.\n"},
          {"unknown param",
           [] {
             return toy(t(1, {2, 3}), t(3, {2, 3})).scalarU32("beta", 1);
           },
           3110,
           "Validating Param[0]: axis.\n"
           "Found incorrect number of found Parameters. Found 1 expected 2.\n"},
          {"output dimension differs",
           [] {
             return toy(t(1, {2, 3}), t(3, {2, 4}));
           },
           3110, kPassTail + "Incorrect output dimension at index 1. Expected 3 but got 4.\n"},
          {"dynamic input, output dimension static",
           [] {
             // Input dimension 0 is dynamic, but the output's dimension 0 is static.
             return toy(t(1, {2, 3}).dynamic({1, 0}), t(3, {5, 3}).dynamic({0, 0}));
           },
           3110,
           kPassTail +
               "Tensor expected to have a dynamic dimension at index 0 but dimension is static.\n"},
          {"dynamic input, output dynamic there",
           [] {
             return toy(t(1, {2, 3}).dynamic({1, 0}), t(3, {5, 3}).dynamic({1, 0}));
           },
           0, kPassTail},
      },
      validateToyOpConfig);
}

TEST_F(ValidationTest, StepsAreSkippedAfterTheFirstFailure) {
  OpConfigBuilder config("Other");
  ValidatorSteps v(config.get());
  v.opType("Toy");
  ASSERT_FALSE(v);
  // The message is captured after the failure, so the check below proves that later steps appended
  // nothing.
  const std::string message = getValidationMessage();
  v.section(Section::Input).count(7).mandatory(3).fail("never %d\n", 1).warn("never\n");
  EXPECT_EQ(v.result(), 3110u);
  EXPECT_EQ(getValidationMessage(), message);
  // Skipped steps also record no values.
  EXPECT_EQ(v.values<uint32_t>().size(), 0u);
}

}  // namespace
}  // namespace validation_test
