// The "Concat", "Pack", "Split" and "UnPack" validators.
#include "DataMovementCases.hpp"

namespace validation_test {
namespace {

// Builds a record of the given op type with the inputs in the given order, followed by the single
// output; param setters can be chained on the returned builder.
OpConfigBuilder joinOf(const std::string& opType, std::vector<TensorBuilder> inputs,
                       TensorBuilder out) {
  OpConfigBuilder config(opType);
  for (const TensorBuilder& input : inputs) config.input(input);
  config.output(out);
  return config;
}

// Each case gives a name, a builder for the record, the expected verdict (0 accepts, 3110 rejects)
// and the expected log text. Inputs take IDs 1 to 3 and the output takes ID 4.
TEST_F(ValidationTest, ConcatValidator) {
  // Shared by the cases that fail while the second input, whose ID is 2, is being checked.
  const std::string in1Line = "Validating Input[1] of ID 2.\n";
  expectCases({
      {"last axis by default",
       [] {
         // With no axis param the last axis is joined: 3 + 5 gives the output's 8, and dimension 0
         // must agree at 2.
         return joinOf("Concat", {t(1, {2, 3}), t(2, {2, 5})}, t(4, {2, 8}));
       },
       0, kOutput},
      {"axis 0 of three inputs",
       [] {
         // Along axis 0 the extents add up, 2 + 1 + 4 = 7, while dimension 1 stays 3 in every
         // input.
         return joinOf("Concat", {t(1, {2, 3}), t(2, {1, 3}), t(3, {4, 3})}, t(4, {7, 3}))
             .scalarU32("axis", 0);
       },
       0, kOutput},
      {"one input",
       [] {
         // A single input is accepted and its shape passes through unchanged.
         return joinOf("Concat", {t(1, {2, 3})}, t(4, {2, 3}));
       },
       0, kOutput},
      {"axis 0 with other sizes elsewhere",
       [] {
         // Joining on axis 0 needs dimension 1 to match, so input 1's 5 against input 0's 3 is
         // rejected before the output is looked at.
         return joinOf("Concat", {t(1, {2, 3}), t(2, {2, 5})}, t(4, {4, 3})).scalarU32("axis", 0);
       },
       3110,
       in1Line + "Inputs 0 and 1 has mismatching dimension with input[0] at index 1. 5 != 3.\n" +
           kFailed},
      {"third input differs",
       [] {
         // Each further input is compared with input 0: input 2's dimension 0 of 3 differs from 2,
         // while input 1's 5 at the joined axis is allowed.
         return joinOf("Concat", {t(1, {2, 3}), t(2, {2, 5}), t(3, {3, 1})}, t(4, {2, 9}));
       },
       3110,
       "Validating Input[2] of ID 3.\n"
       "Inputs 1 and 2 has mismatching dimension with input[0] at index 0. 3 != 2.\n" +
           kFailed},
      {"input of another rank",
       [] {
         // A rank-3 input next to a rank-2 input 0 fails on rank alone.
         return joinOf("Concat", {t(1, {2, 3}), t(2, {2, 3, 1})}, t(4, {2, 6}));
       },
       3110, in1Line + "Input[1] has incorrect Rank 3.\n" + kFailed},
      {"axis at the rank",
       [] {
         // The axis must be below the inputs' rank, so 2 is rejected for rank-2 inputs, unlike
         // Pack below, which accepts the rank itself.
         return joinOf("Concat", {t(1, {2, 3}), t(2, {2, 5})}, t(4, {2, 8})).scalarU32("axis", 2);
       },
       3110, "Validating Param[0]: axis.\nParam[0] has incorrect Value 2.\n" + kFailed},
      {"no inputs", [] { return OpConfigBuilder("Concat").output(t(4, {2})); }, 3110,
       "Validating Inputs.\nWrong number of Inputs 0.\n" + kFailed},
      {"output size at the axis",
       [] {
         // The joined extent must equal the sum, 3 + 5 = 8, so 9 is rejected.
         return joinOf("Concat", {t(1, {2, 3}), t(2, {2, 5})}, t(4, {2, 9}));
       },
       3110,
       kOutput + "Output[0] had incorrect value at axis dim 1. Expected 8 but got 9.\n" + kFailed},
      {"output size elsewhere",
       [] {
         // Off the axis the output must copy the inputs' extent, here 2, not 3.
         return joinOf("Concat", {t(1, {2, 3}), t(2, {2, 5})}, t(4, {3, 8}));
       },
       3110,
       kOutput + "Output[0] has mismatching dimension with inputs at index 0. 3 != 2.\n" + kFailed},
      {"output of another rank",
       [] {
         // The output rank must match the inputs, so flattening 2 × 8 into 16 is rejected.
         return joinOf("Concat", {t(1, {2, 3}), t(2, {2, 5})}, t(4, {16}));
       },
       3110, kOutput + "Output[0] has incorrect Rank 1.\n" + kFailed},
      {"dynamic at the axis: sizes not compared",
       [] {
         // With input 1 dynamic at the joined axis, the sum is not checked, so an output extent of
         // 99 passes as long as the output is dynamic there too.
         return joinOf("Concat", {t(1, {2, 3}), t(2, {2, 5}).dynamic({0, 1})},
                       t(4, {2, 99}).dynamic({0, 1}));
       },
       0, kOutput},
      {"dynamic at the axis needs a dynamic output there",
       [] {
         // The same inputs with a static output: a dynamic joined axis in an input forces the
         // output's axis to be dynamic.
         return joinOf("Concat", {t(1, {2, 3}), t(2, {2, 5}).dynamic({0, 1})}, t(4, {2, 8}));
       },
       3110, kOutput + "Tensor does not have any dynamic dimensions\n" + kFailed},
      {"dynamic elsewhere in in[0] only",
       [] {
         // Dynamic at dimension 0 in input 0 alone: input 1 must be dynamic at the same index, so
         // the check fails on input 1.
         return joinOf("Concat", {t(1, {2, 3}).dynamic({1, 0}), t(2, {2, 5})},
                       t(4, {2, 8}).dynamic({1, 0}));
       },
       3110,
       in1Line +
           "Inputs 0 and 1 has mismatching dynamic dimension with other inputs at index 0.\n" +
           kFailed},
      {"dynamic elsewhere in the further input only",
       [] {
         // Dynamic at dimension 0 only in input 1: a further input must stay static where input 0
         // is static.
         return joinOf("Concat", {t(1, {2, 3}), t(2, {2, 5}).dynamic({1, 0})}, t(4, {2, 8}));
       },
       3110,
       in1Line +
           "Tensor is expected to have a static dimension at index 0 but dimension is dynamic" +
           kFailed},
      {"dynamic elsewhere in every input",
       [] {
         // When every input and the output are dynamic at dimension 0, the differing sizes 2, 7
         // and 9 there are not compared.
         return joinOf("Concat", {t(1, {2, 3}).dynamic({1, 0}), t(2, {7, 5}).dynamic({1, 0})},
                       t(4, {9, 8}).dynamic({1, 0}));
       },
       0, kOutput},
  });
}

TEST_F(ValidationTest, PackValidator) {
  // Three rank-2 inputs of shape [2, 3] are packed along the given axis into the given output
  // shape.
  const auto three = [](uint32_t axis, std::vector<uint32_t> outDims) {
    return joinOf("Pack", {t(1, {2, 3}), t(2, {2, 3}), t(3, {2, 3})}, t(4, std::move(outDims)))
        .scalarU32("axis", axis);
  };
  // Successful Pack cases end after the output's datatype is compared with input 1's.
  const std::string outputLines = kOutput + "Validating tensor 1 and 4 have the same Datatype.\n";
  expectCases({
      {"axis 1",
       [=] {
         // Packing three inputs inserts a new dimension of 3 at the axis, so axis 1 gives [2, 3,
         // 3].
         return three(1, {2, 3, 3});
       },
       0, outputLines},
      {"axis 2",
       [=] {
         // At axis 2 the new 3 lands last, which again gives [2, 3, 3].
         return three(2, {2, 3, 3});
       },
       0, outputLines},
      {"axis 0",
       [=] {
         // At axis 0 the new dimension leads, giving [3, 2, 3].
         return three(0, {3, 2, 3});
       },
       0, outputLines},
      {"axis 3",
       [=] {
         // The output rank is 3, so axes 0 to 2 are valid and 3 is rejected.
         return three(3, {2, 3, 3});
       },
       3110, "Validating Param[0]: axis.\nParam[0] has incorrect Value 3.\n" + kFailed},
      {"output dimension differs",
       [=] {
         // Axis 0 needs 3 at index 0, so [2, 3, 3] fails there.
         return three(0, {2, 3, 3});
       },
       3110,
       outputLines + "Incorrect out[0] dimension at index 0. Expected 3 but got 2.\n" + kFailed},
      {"output rank differs",
       [=] {
         // A rank-2 output cannot hold the new dimension, even though 3 × 6 holds the same number
         // of elements.
         return three(0, {3, 6});
       },
       3110, outputLines + "Output[0] has incorrect Rank 2.\n" + kFailed},
      {"further input of another rank",
       [] {
         // Input 2 of rank 1 differs from input 0's rank 2 and is rejected while that input is
         // checked.
         return joinOf("Pack", {t(1, {2, 3}), t(2, {2, 3}), t(3, {6})}, t(4, {3, 2, 3}))
             .scalarU32("axis", 0);
       },
       3110, "Validating Input[2] of ID 3.\nInput[2] has incorrect Rank 1.\n" + kFailed},
      {"output of another type",
       [] {
         // The output must share input 1's datatype, so an 8-bit integer output is rejected.
         return joinOf("Pack", {t(1, {2})}, t(4, {1, 2}, ZIL_DATATYPE_INT_8)).scalarU32("axis", 0);
       },
       3110,
       kOutput + "Validating tensor 1 and 4 have the same Datatype.\n" +
           "Tensor 1 and 4 have mismatching datatypes. 0x232 != 0x8.\n" + kFailed},
  });
}

// Builds a Split record: input ID 1, the axis, a split_index tensor of shape [count] holding the
// indices, and one output per shape with IDs counting up from 4.
OpConfigBuilder splitOf(std::vector<uint32_t> inDims, uint32_t axis, std::vector<uint32_t> indices,
                        std::vector<std::vector<uint32_t>> outs) {
  const uint32_t count = static_cast<uint32_t>(indices.size());
  OpConfigBuilder config("Split");
  config.input(t(1, std::move(inDims)))
      .scalarU32("axis", axis)
      .tensorParamU32("split_index", {count}, indices);
  // IDs 4, 5, 6 and on match the "ID" numbers in the expected log text.
  uint32_t id = 4;
  for (std::vector<uint32_t>& dims : outs) config.output(t(id++, std::move(dims)));
  return config;
}

TEST_F(ValidationTest, SplitValidator) {
  const std::string indexLine = "Validating Param[1]: split_index.\n";
  expectCases({
      {"three equal parts",
       [] {
         // Indices 2 and 4 cut the extent 6 into 2, 2 and 2, so three [2, 4] outputs pass.
         return splitOf({6, 4}, 0, {2, 4}, {{2, 4}, {2, 4}, {2, 4}});
       },
       0,
       "Validating Output[2] of ID 6.\n"
       "Validating tensor 1 and 6 have the same Datatype.\n"
       "Validating tensor 1 and 6 have the same Rank.\n"},
      {"outputs short of the input",
       [] {
         // The outputs along the axis sum to 2 + 3 = 5, not the input's 6, and the check reports
         // after the last output.
         return splitOf({6, 4}, 0, {2, 4}, {{2, 4}, {3, 4}});
       },
       3110,
       "Validating Output[1] of ID 5.\n"
       "Validating tensor 1 and 5 have the same Datatype.\n"
       "Validating tensor 1 and 5 have the same Rank.\n"
       "Total dimensions along axis 0 in outputs, 5, does not match dimensions in input 6.\n" +
           kFailed},
      {"indices not increasing",
       [] {
         // Indices must rise strictly, so the value 2 after 4 is rejected.
         return splitOf({6, 4}, 0, {4, 2}, {{4, 4}, {2, 4}});
       },
       3110, indexLine + "Param[1] has incorrect Value 2.\n" + kFailed},
      {"index 0",
       [] {
         // An index of 0 would give an empty first piece and is rejected.
         return splitOf({6, 4}, 0, {0, 2}, {{2, 4}, {4, 4}});
       },
       3110, indexLine + "Param[1] has incorrect Value 0.\n" + kFailed},
      {"index at the extent",
       [] {
         // An index equal to the extent 6 is rejected, so indices lie strictly between 0 and the
         // extent.
         return splitOf({6, 4}, 0, {2, 6}, {{2, 4}, {4, 4}});
       },
       3110, indexLine + "Param[1] has incorrect Value 6.\n" + kFailed},
      {"more indices than the extent",
       [] {
         // Three indices against an extent of 2 are rejected on their count before their values
         // are looked at.
         return splitOf({2, 4}, 0, {1, 1, 1}, {{1, 4}, {1, 4}});
       },
       3110,
       indexLine + "Number of split indices 3 exceeds dimensions along in[0] at axis 2.\n" +
           kFailed},
      // A split into one piece: its split_index has no element and so no data, and the
      // translator gives a tensor of dims [0] the null type.
      {"one output with an empty split_index",
       [] {
         // Built directly rather than through splitOf so that split_index can carry the null
         // tensor type.
         OpConfigBuilder config("Split");
         config.input(t(1, {6, 4}))
             .scalarU32("axis", 0)
             .tensorParam("split_index", TensorBuilder(0, {0}, ZIL_DATATYPE_UINT_32)
                                             .type(ZIL_TENSOR_TYPE_NULL))
             .output(t(4, {6, 4}));
         return config;
       },
       0,
       "Validating Output[0] of ID 4.\n"
       "Validating tensor 1 and 4 have the same Datatype.\n"
       "Validating tensor 1 and 4 have the same Rank.\n"},
      {"no outputs",
       [] {
         // Zero outputs are rejected at the output count.
         return splitOf({6, 4}, 0, {2}, {});
       },
       3110, "Validating Outputs.\nNumber of outputs needs to be >= 1.\n" + kFailed},
      {"outputs past 32 bits along the axis do not wrap to the input's extent",
       [] {
         // In 32 bits, 0x80000000 + 0x80000006 would wrap to 6 and equal the input's extent, but
         // the expected message reports the total as 4294967295, so the pair is rejected.
         return splitOf({6, 4}, 0, {2}, {{0x80000000u, 4}, {0x80000006u, 4}});
       },
       3110,
       "Validating Output[1] of ID 5.\n"
       "Validating tensor 1 and 5 have the same Datatype.\n"
       "Validating tensor 1 and 5 have the same Rank.\n"
       "Total dimensions along axis 0 in outputs, 4294967295, does not match dimensions in "
       "input 6.\n" +
           kFailed},
      {"output differs off the axis",
       [] {
         // When splitting on axis 1, every other dimension must equal the input's, so output 1's 5
         // at index 0 fails against 6.
         return splitOf({6, 4}, 1, {2}, {{6, 2}, {5, 2}});
       },
       3110,
       "Validating Output[1] of ID 5.\n"
       "Validating tensor 1 and 5 have the same Datatype.\n"
       "Validating tensor 1 and 5 have the same Rank.\n"
       "Output 1 has incorrect dimension at index 0. Expected 6 but got 5.\n" +
           kFailed},
      {"axis at the rank",
       [] {
         // Axis 2 is not below the input's rank of 2.
         return splitOf({6, 4}, 2, {2}, {{2, 4}, {4, 4}});
       },
       3110, "Validating Param[0]: axis.\nParam[0] has incorrect Value 2.\n" + kFailed},
  });
}

// Builds an UnPack record: input ID 1, the axis, and outputs with IDs counting up from 4.
OpConfigBuilder unpackOf(std::vector<uint32_t> inDims, uint32_t axis,
                         std::vector<std::vector<uint32_t>> outs) {
  OpConfigBuilder config("UnPack");
  config.input(t(1, std::move(inDims))).scalarU32("axis", axis);
  uint32_t id = 4;
  for (std::vector<uint32_t>& dims : outs) config.output(t(id++, std::move(dims)));
  return config;
}

TEST_F(ValidationTest, UnPackValidator) {
  expectCases({
      {"axis 0",
       [] {
         // Unpacking [3, 2] on axis 0 needs three outputs, each being the input with that axis
         // removed: [2].
         return unpackOf({3, 2}, 0, {{2}, {2}, {2}});
       },
       0, "Validating Output[2] of ID 6.\nValidating tensor 1 and 6 have the same Datatype.\n"},
      {"axis 1",
       [] {
         // On axis 1 there are two outputs of [3].
         return unpackOf({3, 2}, 1, {{3}, {3}});
       },
       0, "Validating Output[1] of ID 5.\nValidating tensor 1 and 5 have the same Datatype.\n"},
      {"no outputs for an extent of 0",
       [] {
         // An extent of 0 on the axis calls for zero outputs, and that is accepted.
         return unpackOf({0, 2}, 0, {});
       },
       0, "Validating Outputs.\n"},
      {"two outputs for an extent of 3",
       [] {
         // The number of outputs must equal the extent on the axis, which is 3.
         return unpackOf({3, 2}, 0, {{2}, {2}});
       },
       3110, "Validating Outputs.\nWrong number of Outputs 2.\n" + kFailed},
      {"output dimension differs",
       [] {
         // Every output must match the input with the axis removed, so 2 differs from the expected
         // 3.
         return unpackOf({3, 2}, 1, {{3}, {2}});
       },
       3110,
       "Validating Output[1] of ID 5.\nValidating tensor 1 and 5 have the same Datatype.\n"
       "Output 1 has incorrect dimensions at index 0. Expected 3 but got 2.\n" +
           kFailed},
      {"output rank differs",
       [] {
         // Outputs have the input's rank minus one, so rank 2 is rejected.
         return unpackOf({3, 2}, 1, {{3, 1}, {3, 1}});
       },
       3110,
       "Validating Output[0] of ID 4.\nValidating tensor 1 and 4 have the same Datatype.\n"
       "Output[0] has incorrect Rank 2.\n" +
           kFailed},
      {"axis at the rank",
       [] {
         return unpackOf({3, 2}, 2, {{3}, {3}});
       },
       3110, "Validating Param[0]: axis.\nParam[0] has incorrect Value 2.\n" + kFailed},
  });
}

}  // namespace
}  // namespace validation_test
