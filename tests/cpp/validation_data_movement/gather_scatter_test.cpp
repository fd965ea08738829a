// The "Gather", "GatherElements", "GatherNd", "ScatterElements" and "ScatterNd" validators,
// index data checks included.
#include "DataMovementCases.hpp"

namespace validation_test {
namespace {

// An index tensor (id 2) holding `values`; static unless another type is given.
TensorBuilder indices(std::vector<uint32_t> dims, const std::vector<int32_t>& values,
                      Zil_TensorType_t type = ZIL_TENSOR_TYPE_STATIC) {
  // The values are stored as INT_32 data. A STATIC tensor's values are read and range-checked by
  // the validator, while an APP_WRITE one passes with out-of-range values (see the -1 case).
  return t(2, std::move(dims), ZIL_DATATYPE_INT_32).type(type).data(values);
}

// The data tensor defaults to {4,3}. The expected output shape is the data dims with the axis dim
// replaced by all of the index dims.
OpConfigBuilder gatherOf(TensorBuilder in1, std::vector<uint32_t> outDims, int32_t axis,
                         TensorBuilder in0 = t(1, {4, 3})) {
  return twoInputOp("Gather", std::move(in0), std::move(in1), t(4, std::move(outDims)))
      .scalarI32("axis", axis);
}

TEST_F(ValidationTest, GatherValidator) {
  // This index tensor has a shape but no data, so no index values are range-checked.
  const auto index25 = [] { return t(2, {2, 5}, ZIL_DATATYPE_INT_32); };
  const std::string axisLine = "Validating Param[0]: axis.\n";
  expectCases({
      {"axis 1",
       [=] {
         // With axis 1, {4,3} becomes {4} + {2,5} = {4,2,5}.
         return gatherOf(index25(), {4, 2, 5}, 1);
       },
       0, kOutput},
      {"axis 0",
       [=] {
         // With axis 0, {4,3} becomes {2,5} + {3} = {2,5,3}.
         return gatherOf(index25(), {2, 5, 3}, 0);
       },
       0, kOutput},
      {"output dimension differs",
       [=] {
         // Only the last dim is wrong (6 instead of the index's 5), and the message reports it at
         // index 2.
         return gatherOf(index25(), {4, 2, 6}, 1);
       },
       3110,
       kOutput + "Output 0 has incorrect shape at index 2. Expected 5 and got 6.\n" + kFailed},
      {"output rank differs",
       [=] {
         // {4,10} holds the same element count but has rank 2 instead of 3.
         return gatherOf(index25(), {4, 10}, 1);
       },
       3110, kOutput + "Output[0] has incorrect Rank 2.\n" + kFailed},
      {"axis unsigned",
       [=] {
         // The axis must be a signed scalar, so an unsigned axis fails on datatype before its
         // value is checked.
         return twoInputOp("Gather", t(1, {4, 3}), index25(), t(4, {4, 2, 5})).scalarU32("axis", 1);
       },
       3110, axisLine + "Param[0] has incorrect Datatype 0x132.\n" + kFailed},
      {"axis -1",
       [=] {
         // A negative axis is rejected rather than counted from the end.
         return gatherOf(index25(), {4, 2, 5}, -1);
       },
       3110, axisLine + "Param[0] has incorrect Value -1.\n" + kFailed},
      {"axis at the rank",
       [=] {
         return gatherOf(index25(), {4, 2, 5}, 2);
       },
       3110, axisLine + "Param[0] has incorrect Value 2.\n" + kFailed},
      {"static index at the extent",
       [] {
         // Dim 0 has extent 4, so valid values are 0 to 3 and 4 fails. Range errors are logged
         // under the axis param.
         return gatherOf(indices({2}, {1, 4}), {2, 3}, 0);
       },
       3110, axisLine + "Input[1] value 4 is out of range of Input[0] at dimension 0.\n" + kFailed},
      {"static index -1",
       [] {
         // -1 in static index data is out of range rather than wrapping to the last row.
         return gatherOf(indices({2}, {-1, 0}), {2, 3}, 0);
       },
       3110,
       axisLine + "Input[1] value -1 is out of range of Input[0] at dimension 0.\n" + kFailed},
      {"index -1 of a tensor that is not static",
       [] {
         // The same -1 in an APP_WRITE index tensor is not inspected, so the case passes.
         return gatherOf(indices({2}, {-1, 3}, ZIL_TENSOR_TYPE_APP_WRITE), {2, 3}, 0);
       },
       0, kOutput},
      {"index data shorter than its dimensions",
       [] {
         // Two INT_32 values need 8 bytes, but dataSize claims only 4. The size check runs before
         // any values are read.
         return gatherOf(indices({2}, {1, 4}).dataSize(4), {2, 3}, 0);
       },
       3110, axisLine + "Tensor 2 has 4 bytes of data but its dimensions need 8.\n" + kFailed},
      // One-byte indices cannot be read as 32-bit values within their buffer: not checked.
      {"index data of bytes",
       [] {
         return gatherOf(t(2, {4}, ZIL_DATATYPE_INT_8)
                             .type(ZIL_TENSOR_TYPE_STATIC)
                             .data(std::vector<int8_t>{9, 9, 9, 9}),
                         {4, 3}, 0);
       },
       0, kOutput},
      {"dynamic data dimension followed",
       [=] {
         // Data dim 0 is dynamic and stays at output index 0, so the output must be dynamic there
         // too. Its extent 7 versus 4 is then not compared.
         return twoInputOp("Gather", t(1, {4, 3}).dynamic({1, 0}), index25(),
                           t(4, {7, 2, 5}).dynamic({1, 0, 0}))
             .scalarI32("axis", 1);
       },
       0, kOutput},
      {"dynamic data dimension, static output",
       [=] {
         // The same dynamic data dim with a fully static output fails.
         return gatherOf(index25(), {4, 2, 5}, 1, t(1, {4, 3}).dynamic({1, 0}));
       },
       3110, kOutput + "Tensor does not have any dynamic dimensions\n" + kFailed},
      {"output dynamic where its source is static",
       [] {
         // Output index 1 comes from the static index tensor, so marking it dynamic is rejected.
         return twoInputOp("Gather", t(1, {4, 3}), t(2, {2, 5}, ZIL_DATATYPE_INT_32),
                           t(4, {4, 2, 5}).dynamic({0, 1, 0}))
             .scalarI32("axis", 1);
       },
       3110,
       kOutput +
           "Tensor is expected to have a static dimension at index 1 but dimension is dynamic" +
           kFailed},
  });
  // A float index tensor warns once about Input[1]; a UINT_32 one below produces no warnings.
  EXPECT_EQ(warningsOf(m_handle, gatherOf(t(2, {2}), {2, 3}, 0)),
            std::vector<std::string>{"Input[1] has Datatype 0x232.\n"});
  EXPECT_EQ(warningsOf(m_handle, gatherOf(t(2, {2}, ZIL_DATATYPE_UINT_32), {2, 3}, 0)),
            std::vector<std::string>{});
}

// GatherElements takes an unsigned axis over a fixed {2,3} data input.
OpConfigBuilder gatherElementsOf(TensorBuilder in1, std::vector<uint32_t> outDims, uint32_t axis) {
  return twoInputOp("GatherElements", t(1, {2, 3}), std::move(in1), t(4, std::move(outDims)))
      .scalarU32("axis", axis);
}

TEST_F(ValidationTest, GatherElementsValidator) {
  const auto index22 = [] { return t(2, {2, 2}, ZIL_DATATYPE_UINT_32); };
  expectCases({
      {"axis 1",
       [=] {
         // The output must match the index shape {2,2}, and its datatype must match the data
         // tensor.
         return gatherElementsOf(index22(), {2, 2}, 1);
       },
       0,
       kOutput + "Validating tensor 1 and 4 have the same Datatype.\n" +
           "Validating tensor 2 and 4 have the same Shape.\n" +
           "Validating tensor 2 and 4 have the same Rank.\n"},
      {"axis at the rank",
       [=] {
         // The axis range check runs during the Input[0] step and reports [0, 1] for a rank-2 data
         // tensor.
         return gatherElementsOf(index22(), {2, 2}, 2);
       },
       3110, kInput0 + "Axis value 2 is not in range [0, 1 ]" + kFailed},
      {"axis signed",
       [=] {
         return twoInputOp("GatherElements", t(1, {2, 3}), index22(), t(4, {2, 2}))
             .scalarI32("axis", 1);
       },
       3110, "Validating Param[0]: axis.\nParam[0] has incorrect Datatype 0x32.\n" + kFailed},
      {"index of floats",
       [] {
         return gatherElementsOf(t(2, {2, 2}), {2, 2}, 1);
       },
       3110, kInput1 + "Input[1] has incorrect Datatype 0x232.\n" + kFailed},
      {"index of another rank",
       [] { return gatherElementsOf(t(2, {4}, ZIL_DATATYPE_INT_32), {4}, 1); }, 3110,
       kInput1 + "Input[1] has incorrect Rank 1.\n" + kFailed},
      {"static index at the extent",
       [] {
         // Along axis 1 the extent is 3, so valid values are 0 to 2 and 3 fails.
         return gatherElementsOf(indices({2, 2}, {0, 3, 1, 2}), {2, 2}, 1);
       },
       3110,
       kInput1 + "Input[1] value 3 is out of range of in[0][axis]. Must be in range [0, 2]." +
           kFailed},
      {"output shaped like the data",
       [=] {
         // The output follows the index shape {2,2}, not the data shape {2,3}.
         return gatherElementsOf(index22(), {2, 3}, 1);
       },
       3110,
       kOutput + "Validating tensor 1 and 4 have the same Datatype.\n" +
           "Validating tensor 2 and 4 have the same Shape.\n" +
           "Validating tensor 2 and 4 have the same Rank.\n" +
           "Tensor 2 and 4 have mismatching dimension at index 1. 2 != 3.\n" + kFailed},
      {"unknown param",
       [=] {
         // "dim" is not recognised, so zero params are found where one is expected.
         return twoInputOp("GatherElements", t(1, {2, 3}), index22(), t(4, {2, 2}))
             .scalarU32("dim", 1);
       },
       3110,
       "Validating Params.\nFound incorrect number of found Parameters. Found 0 expected 1.\n" +
           kFailed},
  });
}

// The data tensor is always {2,3,4}, so the index depth can be at most 3.
OpConfigBuilder gatherNdOf(TensorBuilder in1, std::vector<uint32_t> outDims) {
  return twoInputOp("GatherNd", t(1, {2, 3, 4}), std::move(in1), t(4, std::move(outDims)));
}

TEST_F(ValidationTest, GatherNdValidator) {
  const std::string outputLines = kOutput + "Validating tensor 4 and 1 have the same Datatype.\n";
  const auto index = [](std::vector<uint32_t> dims) {
    return t(2, std::move(dims), ZIL_DATATYPE_UINT_32);
  };
  expectCases({
      {"depth 2",
       [=] {
         // The index's last dim (2) is the tuple depth. The output is the leading index dims {5}
         // plus the data dims after depth 2, {4}, giving {5,4}.
         return gatherNdOf(index({5, 2}), {5, 4});
       },
       0, outputLines},
      {"one batch dimension",
       [=] {
         // With batch_dims 1, index dim 0 (2) must equal data dim 0 (2). Depth 1 then indexes data
         // dim 1, so the output is {2} + {4}.
         return gatherNdOf(index({2, 1}), {2, 4}).scalarU32("batch_dims", 1);
       },
       0, outputLines},
      {"depth above the rank",
       [=] {
         // Depth 4 exceeds the data rank 3.
         return gatherNdOf(index({5, 4}), {5});
       },
       3110,
       "Validating Params.\nInvalid shape at index 1 of Input[1]: 4. Expected to be <= 3" +
           kFailed},
      {"depth 0",
       [=] {
         // Depth 0 is rejected for GatherNd, unlike ScatterNd below.
         return gatherNdOf(index({5, 0}), {5, 2, 3, 4});
       },
       3110,
       "Validating Params.\nInvalid shape at index 1 of Input[1]: 0. Expected to be > 0" + kFailed},
      {"batch dimensions differ",
       [=] {
         // The batch dim 3 does not match data dim 0 of size 2.
         return gatherNdOf(index({3, 1}), {3, 4}).scalarU32("batch_dims", 1);
       },
       3110,
       "Validating Param[0]: batch_dims.\n"
       "Input[0] shape 2 and Input[1] shape 3 at dimension 0 are not equal." +
           kFailed},
      {"batch_dims at the index rank",
       [=] {
         // batch_dims must stay below the index rank, so 2 is rejected for a rank-2 index.
         return gatherNdOf(index({2, 1}), {2}).scalarU32("batch_dims", 2);
       },
       3110, "Validating Param[0]: batch_dims.\nParam[0] has incorrect Value 2.\n" + kFailed},
      {"static index tuple out of range",
       [] {
         // The tuples are [0,1] and [2,0]. In the second one, 2 is not below data dim 0's size of
         // 2.
         return gatherNdOf(indices({2, 2}, {0, 1, 2, 0}), {2, 4});
       },
       3110,
       "Validating Params.\n"
       "Input[1] index [2, 0] is out of range of Input[0] at dimension 0 that has a size of 2" +
           kFailed},
      {"static index tuples in range",
       [] {
         // The tuples [0,1] and [1,2] fall within dims 0 and 1 of {2,3,4}.
         return gatherNdOf(indices({2, 2}, {0, 1, 1, 2}), {2, 4});
       },
       0, outputLines},
      {"output dimension differs",
       [=] {
         return gatherNdOf(index({5, 2}), {5, 3});
       },
       3110,
       outputLines + "Output[0] has incorrect shape at index 1. Expected 4 and got 3.\n" + kFailed},
      {"output rank differs",
       [=] {
         // A rank error is logged right after kOutput, without the datatype line.
         return gatherNdOf(index({5, 2}), {5, 4, 1});
       },
       3110, kOutput + "Output[0] has incorrect Rank 3.\n" + kFailed},
  });
  // Not UINT_32 warns once, neither index type warns twice.
  EXPECT_EQ(warningsOf(m_handle, gatherNdOf(t(2, {5, 2}, ZIL_DATATYPE_INT_32), {5, 4})),
            std::vector<std::string>{"Input[1] has Datatype 0x32.\n"});
  // A float index warns twice with the same text, while INT_32 warns once.
  EXPECT_EQ(warningsOf(m_handle, gatherNdOf(t(2, {5, 2}), {5, 4})),
            (std::vector<std::string>{"Input[1] has Datatype 0x232.\n",
                                      "Input[1] has Datatype 0x232.\n"}));
}

// Inputs are added in the order given (data, indices, updates) and become Input[0] to Input[2].
OpConfigBuilder scatterOf(const std::string& opType, TensorBuilder in0, TensorBuilder in1,
                          TensorBuilder in2, TensorBuilder out) {
  OpConfigBuilder config(opType);
  config.input(in0).input(in1).input(in2).output(out);
  return config;
}

TEST_F(ValidationTest, ScatterElementsValidator) {
  // By default the updates are {3,2}, shaped like the index, and the output is {3,4}, copying the
  // data.
  const auto scatter = [](TensorBuilder in1, TensorBuilder in2 = t(3, {3, 2}),
                          TensorBuilder out = t(4, {3, 4})) {
    return scatterOf("ScatterElements", t(1, {3, 4}), std::move(in1), std::move(in2),
                     std::move(out));
  };
  const auto index = [] { return t(2, {3, 2}, ZIL_DATATYPE_INT_32); };
  // The output must match the data tensor on shape, rank and datatype.
  const std::string outputLines = kOutput + "Validating tensor 4 and 1 have the same Shape.\n" +
                                  "Validating tensor 4 and 1 have the same Rank.\n" +
                                  "Validating tensor 4 and 1 have the same Datatype.\n";
  // ScatterElements accepts reductions up to 3 and rejects 4.
  expectCases({
      {"defaults", [=] { return scatter(index()); }, 0, outputLines},
      {"axis 1, reduction 3",
       [=] { return scatter(index()).scalarU32("axis", 1).scalarU32("reduction", 3); }, 0,
       outputLines},
      {"reduction 4", [=] { return scatter(index()).scalarU32("reduction", 4); }, 3110,
       "Validating Param[0]: reduction.\nParam[0] has incorrect Value 4.\n" + kFailed},
      {"axis at the rank", [=] { return scatter(index()).scalarU32("axis", 2); }, 3110,
       "Validating Param[0]: axis.\nParam[0] has incorrect Value 2.\n" + kFailed},
      {"index of another rank",
       [] {
         // A rank-2 index does not match rank-3 data, which is reported under Input[1].
         return scatterOf("ScatterElements", t(1, {3, 4, 1}), t(2, {3, 2}, ZIL_DATATYPE_INT_32),
                          t(3, {3, 2}), t(4, {3, 4, 1}));
       },
       3110,
       kInput1 + "Validating tensor 2 and 1 have the same Rank.\n" +
           "Tensor 2 and 1 have mismatching rank. 2 != 3" + kFailed},
      {"index of floats",
       [=] {
         // For a float index the rank comparison is logged first, and then the datatype fails.
         return scatter(t(2, {3, 2}));
       },
       3110,
       kInput1 + "Validating tensor 2 and 1 have the same Rank.\n" +
           "Input[1] has incorrect Datatype 0x232.\n" + kFailed},
      {"updates shaped otherwise",
       [=] {
         // The updates must match the index shape, and 3 != 2 at index 1.
         return scatter(index(), t(3, {3, 3}));
       },
       3110,
       kInput2 + "Validating tensor 3 and 2 have the same Shape.\n" +
           "Validating tensor 3 and 2 have the same Rank.\n" +
           "Tensor 3 and 2 have mismatching dimension at index 1. 3 != 2.\n" + kFailed},
      {"updates of another type",
       [=] {
         // The updates match the index in shape but are compared with the data tensor (id 1) for
         // datatype.
         return scatter(index(), t(3, {3, 2}, ZIL_DATATYPE_INT_8));
       },
       3110,
       kInput2 + "Validating tensor 3 and 2 have the same Shape.\n" +
           "Validating tensor 3 and 2 have the same Rank.\n" +
           "Validating tensor 3 and 1 have the same Datatype.\n" +
           "Tensor 3 and 1 have mismatching datatypes. 0x8 != 0x232.\n" + kFailed},
      {"static index at the extent",
       [=] {
         // Along axis 1 the extent is 4, so 0 to 3 pass and the value 4 fails. This is logged
         // under the axis param.
         return scatter(indices({3, 2}, {0, 1, 2, 3, 3, 4})).scalarU32("axis", 1);
       },
       3110,
       "Validating Param[0]: axis.\n"
       "Input[1] value 4 is out of range of Input[0] at dimension 1.\n" +
           kFailed},
      {"output shaped otherwise",
       [=] {
         return scatter(index(), t(3, {3, 2}), t(4, {3, 5}));
       },
       3110,
       kOutput + "Validating tensor 4 and 1 have the same Shape.\n" +
           "Validating tensor 4 and 1 have the same Rank.\n" +
           "Tensor 4 and 1 have mismatching dimension at index 1. 5 != 4.\n" + kFailed},
  });
}

TEST_F(ValidationTest, ScatterNdValidator) {
  // Only the index is passed as a builder. The data (id 1), updates (id 3) and output (id 4) are
  // built from dims with t()'s default type.
  const auto scatter = [](std::vector<uint32_t> in0, TensorBuilder in1, std::vector<uint32_t> in2,
                          std::vector<uint32_t> out) {
    return scatterOf("ScatterNd", t(1, in0), std::move(in1), t(3, std::move(in2)),
                     t(4, std::move(out)));
  };
  const auto index = [](std::vector<uint32_t> dims) {
    return t(2, std::move(dims), ZIL_DATATYPE_INT_32);
  };
  // The last line names the tensor whose datatype the output is compared with, and that is the
  // updates id.
  const auto outputLines = [](uint32_t updatesId) {
    return kOutput + "Validating tensor 4 and 1 have the same Shape.\n" +
           "Validating tensor 4 and 1 have the same Rank.\n" + "Validating tensor 4 and " +
           std::to_string(updatesId) + " have the same Datatype.\n";
  };
  expectCases({
      {"rows of a matrix",
       [=] {
         // The index {3,1} holds 3 tuples of depth 1. The updates must be {3} + the data dims
         // after depth 1, {4}.
         return scatter({8, 4}, index({3, 1}), {3, 4}, {8, 4});
       },
       0, outputLines(3)},
      {"every rank 1", [=] { return scatter({8}, index({1}), {1}, {8}); }, 0, outputLines(3)},
      {"one whole tuple into a scalar update",
       [=] {
         // A rank-1 index of length 2 is a single tuple as deep as the data rank, so each update
         // is a rank-0 scalar.
         return scatter({2, 2}, index({2}), {}, {2, 2});
       },
       0, outputLines(3)},
      {"depth 0 with index data",
       [] {
         // A depth of 0 is accepted here. Each of the 3 updates covers the whole {2,2} data, and
         // the two attached values are not checked.
         return scatterOf("ScatterNd", t(1, {2, 2}),
                          indices({3, 0}, {}).data(std::vector<int32_t>{1, 2}), t(3, {3, 2, 2}),
                          t(4, {2, 2}));
       },
       0, outputLines(3)},
      {"updates of another rank",
       [=] {
         // The updates must be rank 2 ({3} + {4}), so rank 1 is rejected.
         return scatter({8, 4}, index({3, 1}), {3}, {8, 4});
       },
       3110, kInput2 + "Input[2] has incorrect Rank 1.\n" + kFailed},
      {"updates count differs",
       [=] {
         // There are 3 index tuples, so the updates' first dim must be 3, not 2.
         return scatter({8, 4}, index({3, 1}), {2, 4}, {8, 4});
       },
       3110, kInput2 + "Input[2] has invalid number of updates. Expected 3 but got 2.\n" + kFailed},
      {"depth above the rank",
       [=] {
         // Depth 3 exceeds the data rank 2, which is reported as Input[1]'s value.
         return scatter({8, 4}, index({3, 3}), {3}, {8, 4});
       },
       3110, kInput1 + "Input[1] has incorrect Value 3.\n" + kFailed},
      {"reduction 3",
       [=] {
         // ScatterNd rejects reduction 3, although ScatterElements accepts it.
         return scatter({8, 4}, index({3, 1}), {3, 4}, {8, 4}).scalarU32("reduction", 3);
       },
       3110, "Validating Param[0]: reduction.\nParam[0] has incorrect Value 3.\n" + kFailed},
      {"static tuple out of range",
       [] {
         // In the tuple [1,5], 5 is not below dim 1's size of 4.
         return scatterOf("ScatterNd", t(1, {2, 4}), indices({1, 2}, {1, 5}), t(3, {1}),
                          t(4, {2, 4}));
       },
       3110,
       kInput1 +
           "Input[1] value 5 is out of range of Input[0] at dimension 1 that has a size of 4" +
           kFailed},
      {"output of another rank",
       [=] {
         return scatter({8, 4}, index({3, 1}), {3, 4}, {8});
       },
       3110, "Validating Outputs.\nOutput[0] has incorrect Rank 1.\n" + kFailed},
      {"output of the data's type, updates of another",
       [] {
         // The output has the data's type, but it is compared with the INT_8 updates (id 3), so
         // the datatypes mismatch.
         return scatterOf("ScatterNd", t(1, {8, 4}), t(2, {3, 1}, ZIL_DATATYPE_INT_32),
                          t(3, {3, 4}, ZIL_DATATYPE_INT_8), t(4, {8, 4}));
       },
       3110,
       outputLines(3) + "Tensor 4 and 3 have mismatching datatypes. 0x232 != 0x8.\n" + kFailed},
  });
  // Without an output array the output's rank reads as 0.
  expectCases({{"output array absent",
                [=] {
                  // This case is run through validateScatterNdOpConfig directly, and its expected
                  // text ends without kFailed.
                  return scatter({8, 4}, index({3, 1}), {3, 4}, {8, 4}).nullOutputs(1);
                },
                3110, "Validating Outputs.\nOutput[0] has incorrect Rank 0.\n"}},
              validateScatterNdOpConfig);

  // Duplicate tuples warn, unless a reduction combines them.
  const auto duplicates = [](std::optional<uint32_t> reduction) {
    // The tuples are [0,1], [1,0] and [0,1]; the third repeats the first.
    OpConfigBuilder config = scatterOf(
        "ScatterNd", t(1, {2, 2}), indices({3, 2}, {0, 1, 1, 0, 0, 1}), t(3, {3}), t(4, {2, 2}));
    if (reduction) config.scalarU32("reduction", *reduction);
    return config;
  };
  // With no reduction, and likewise with reduction 0, the duplicate warns; reduction 1 produces no
  // warning.
  EXPECT_EQ(warningsOf(m_handle, duplicates(std::nullopt)),
            std::vector<std::string>{"Duplicate entry [0, 1] detected in input[1].\n"});
  EXPECT_EQ(warningsOf(m_handle, duplicates(0)),
            std::vector<std::string>{"Duplicate entry [0, 1] detected in input[1].\n"});
  EXPECT_EQ(warningsOf(m_handle, duplicates(1)), std::vector<std::string>{});
  // Stored messages are cleared so this call starts fresh. The duplicate warning still leaves a
  // return value of 0.
  ValidationContext::instance().clearMessage();
  EXPECT_EQ(validateOpConfig(m_handle, duplicates(std::nullopt).get()), 0u);
}

}  // namespace
}  // namespace validation_test
