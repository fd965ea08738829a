// The "OneHot", "NonZero", "TopK" and "CumulativeSum" validators.
#include "DataMovementCases.hpp"

namespace validation_test {
namespace {

// A OneHot record with a [2, 3] input, depth 5 and the given output shape; the input type defaults
// to 32-bit signed integers.
OpConfigBuilder oneHotOf(std::vector<uint32_t> outDims,
                         Zil_DataType_t inType = ZIL_DATATYPE_INT_32) {
  return unaryOp("OneHot", t(1, {2, 3}, inType), t(4, std::move(outDims))).scalarU32("depth", 5);
}

TEST_F(ValidationTest, OneHotValidator) {
  const std::string depthLine = "Validating Param[0]: depth.\n";
  // Successful cases end on the last param checked, which depends on the optional params that are
  // set.
  expectCases({
      {"new last axis",
       [] {
         // Without an axis the depth becomes a new last dimension, so [2, 3] turns into [2, 3, 5].
         return oneHotOf({2, 3, 5});
       },
       0, depthLine},
      {"axis 0",
       [] {
         // Axis 0 puts the depth first, giving [5, 2, 3], and an unsigned input is accepted as
         // well.
         return oneHotOf({5, 2, 3}, ZIL_DATATYPE_UINT_32).scalarU32("axis", 0);
       },
       0, "Validating Param[1]: axis.\n"},
      {"on and off values of the output's type",
       [] {
         return oneHotOf({2, 3, 5}).scalarF32("off_value", 0.0f).scalarF32("on_value", 1.0f);
       },
       0, "Validating Param[2]: off_value.\n"},
      {"axis 3",
       [] {
         return oneHotOf({2, 3, 5}).scalarU32("axis", 3);
       },
       3110, "Validating Param[1]: axis.\nParam[1] has incorrect Value 3.\n" + kFailed},
      {"input of floats",
       [] {
         // Signed and unsigned 32-bit inputs pass above, but a float input does not.
         return oneHotOf({2, 3, 5}, ZIL_DATATYPE_FLOAT_32);
       },
       3110, kInput0 + "Input[0] has incorrect Datatype 0x232.\n" + kFailed},
      {"off value without on value",
       [] {
         // With only off_value given, 1 of the 2 expected values is found.
         return oneHotOf({2, 3, 5}).scalarF32("off_value", 0.0f);
       },
       3110,
       depthLine + "Found incorrect number of found Parameters. Found 1 expected 2.\n" + kFailed},
      {"on value of another type than the output",
       [] {
         // on_value must share the output's datatype, so a 32-bit integer is rejected.
         return oneHotOf({2, 3, 5}).scalarI32("on_value", 1);
       },
       3110, "Validating Param[1]: on_value.\nParam[1] has incorrect Datatype 0x32.\n" + kFailed},
      {"off value of another type than the on value",
       [] {
         // off_value is checked against on_value's datatype, not only the output's.
         return oneHotOf({2, 3, 5}).scalarF32("on_value", 1.0f).scalarI32("off_value", 0);
       },
       3110, "Validating Param[2]: off_value.\nParam[2] has incorrect Datatype 0x32.\n" + kFailed},
      {"output extent differs",
       [] {
         // The dimension at the one-hot axis must equal the depth of 5.
         return oneHotOf({2, 3, 4});
       },
       3110, depthLine + "Invalid output dimension at idx 2. Expected 5 but got 4.\n" + kFailed},
      {"output rank differs",
       [] {
         // The output rank must be the input's rank plus one; [2, 15] has the right element count
         // but rank 2.
         return oneHotOf({2, 15});
       },
       3110, kOutput + "Output[0] has incorrect Rank 2.\n" + kFailed},
  });
}

TEST_F(ValidationTest, NonZeroValidator) {
  // NonZero on a [2, 3, 4] input gives one row per input element, 2 × 3 × 4 = 24, and one column
  // per input dimension, 3.
  const auto op = [](std::vector<uint32_t> outDims, Zil_DataType_t outType = ZIL_DATATYPE_INT_32) {
    return unaryOp("NonZero", t(1, {2, 3, 4}), t(4, std::move(outDims), outType));
  };
  expectCases({
      {"[24, 3]",
       [=] {
         // An unsigned index output also passes, while a float output below does not.
         return op({24, 3}, ZIL_DATATYPE_UINT_32);
       },
       0, kOutput},
      {"coordinates short",
       [=] {
         return op({24, 2});
       },
       3110, kOutput + "Incorrect output[0] dimension at idx 1. Expected 3 but got 2." + kFailed},
      {"rows short",
       [=] {
         return op({23, 3});
       },
       3110, kOutput + "Incorrect output[0] dimension at idx 0. Expected 24 but got 23." + kFailed},
      {"output of floats",
       [=] {
         return op({24, 3}, ZIL_DATATYPE_FLOAT_32);
       },
       3110, kOutput + "Output[0] has incorrect Datatype 0x232.\n" + kFailed},
      {"output of rank 1", [=] { return op({72}); }, 3110,
       kOutput + "Output[0] has incorrect Rank 1.\n" + kFailed},
      {"one param",
       [=] {
         // A single param is already one too many: the count check rejects it.
         return op({24, 3}).scalarU32("axis", 0);
       },
       3110, "Validating Params.\nWrong number of Parameters 1.\n" + kFailed},
  });
}

// TopK on a [4, 10] input, with values as output ID 4 and indices as output ID 5 in the given
// type.
OpConfigBuilder topKOf(uint32_t k, std::vector<uint32_t> valuesDims,
                       std::vector<uint32_t> indicesDims,
                       Zil_DataType_t indexType = ZIL_DATATYPE_INT_32) {
  OpConfigBuilder config("TopK");
  config.input(t(1, {4, 10}))
      .output(t(4, std::move(valuesDims)))
      .output(t(5, std::move(indicesDims), indexType))
      .scalarU32("k", k);
  return config;
}

TEST_F(ValidationTest, TopKValidator) {
  const std::string kLine = "Validating Param[0]: k.\n";
  // The values output is checked against the input for datatype and rank.
  const std::string valuesLines = kOutput +
                                  "Validating tensor 1 and 4 have the same Datatype.\n"
                                  "Validating tensor 1 and 4 have the same Rank.\n";
  // The indices output is checked against the values output for shape and rank, and this is the
  // last check of a passing case.
  const std::string indicesLines =
      "Validating Output[1] of ID 5.\n"
      "Validating tensor 4 and 5 have the same Shape.\n"
      "Validating tensor 4 and 5 have the same Rank.\n";
  expectCases({
      {"k 3",
       [] {
         return topKOf(3, {4, 3}, {4, 3});
       },
       0, indicesLines},
      {"k 0",
       [] {
         // k of 0 gives empty last dimensions [4, 0], which are accepted.
         return topKOf(0, {4, 0}, {4, 0}, ZIL_DATATYPE_UINT_32);
       },
       0, indicesLines},
      {"largest given",
       [] {
         return topKOf(3, {4, 3}, {4, 3}).scalarBool("largest", false);
       },
       0, indicesLines},
      {"k above the last extent",
       [] {
         // k may not exceed the input's last extent of 10.
         return topKOf(11, {4, 11}, {4, 11});
       },
       3110, kLine + "Param[0] has incorrect Value 11.\n" + kFailed},
      // "largest" is checked under the index of "k", without a line of its own.
      {"largest of bytes",
       [] {
         Zil_ScalarValue_t value{};
         value.uint8Value = 1;
         return topKOf(3, {4, 3}, {4, 3}).scalar("largest", ZIL_DATATYPE_UINT_8, value);
       },
       3110, kLine + "Param[0] has incorrect Datatype 0x108.\n" + kFailed},
      {"largest as a tensor",
       [] {
         return topKOf(3, {4, 3}, {4, 3}).tensorParamU32("largest", {1}, {1});
       },
       3110, kLine + "Param largest expected to be scalar but is of type 0x1.\n" + kFailed},
      {"unknown param",
       [] {
         // Two params are given but only k is among the known names, so 1 is found where 2 were
         // expected.
         return topKOf(3, {4, 3}, {4, 3}).scalarU32("axis", 1);
       },
       3110, kLine + "Found incorrect number of found Parameters. Found 1 expected 2.\n" + kFailed},
      {"values' last extent differs",
       [] {
         // The values' last dimension must equal k, which is 3, not 4.
         return topKOf(3, {4, 4}, {4, 4});
       },
       3110,
       valuesLines + "Incorrect output dimension at index 1. Expected 3 and got 4.\n" + kFailed},
      {"indices of floats",
       [] {
         return topKOf(3, {4, 3}, {4, 3}, ZIL_DATATYPE_FLOAT_32);
       },
       3110, "Validating Output[1] of ID 5.\nOutput[1] has incorrect Datatype 0x232.\n" + kFailed},
      {"indices shaped otherwise",
       [] {
         // The indices must match the values' shape exactly, so [3, 4] fails at index 0.
         return topKOf(3, {4, 3}, {3, 4});
       },
       3110,
       indicesLines + "Tensor 4 and 5 have mismatching dimension at index 0. 4 != 3.\n" + kFailed},
      {"values only",
       [] {
         // Both outputs are required, so values alone fail on the output count.
         return unaryOp("TopK", t(1, {4, 10}), t(4, {4, 3})).scalarU32("k", 3);
       },
       3110, "Validating Outputs.\nWrong number of Outputs 1.\n" + kFailed},
  });
}

TEST_F(ValidationTest, CumulativeSumValidator) {
  // CumulativeSum on a [2, 3] input with the given axis; the output shape defaults to the input's.
  const auto op = [](uint32_t axis, std::vector<uint32_t> outDims = {2, 3}) {
    return unaryOp("CumulativeSum", t(1, {2, 3}), t(4, std::move(outDims))).scalarU32("axis", axis);
  };
  // The output must match the input in datatype, shape and rank.
  const std::string outputLines = kOutput +
                                  "Validating tensor 4 and 1 have the same Datatype.\n"
                                  "Validating tensor 4 and 1 have the same Shape.\n"
                                  "Validating tensor 4 and 1 have the same Rank.\n";
  expectCases({
      {"axis 1", [=] { return op(1); }, 0, outputLines},
      {"exclusive and reverse",
       [=] { return op(0).scalarBool("reverse", true).scalarBool("exclusive", true); }, 0,
       outputLines},
      {"axis at the rank", [=] { return op(2); }, 3110,
       "Validating Param[0]: axis.\nParam[0] has incorrect Value 2.\n" + kFailed},
      {"exclusive unsigned", [=] { return op(1).scalarU32("exclusive", 1); }, 3110,
       "Validating Param[1]: exclusive.\nParam[1] has incorrect Datatype 0x132.\n" + kFailed},
      {"output shaped otherwise",
       [=] {
         // [3, 2] has the same element count as [2, 3] but fails at index 0.
         return op(1, {3, 2});
       },
       3110,
       outputLines + "Tensor 4 and 1 have mismatching dimension at index 0. 3 != 2.\n" + kFailed},
  });
}

}  // namespace
}  // namespace validation_test
