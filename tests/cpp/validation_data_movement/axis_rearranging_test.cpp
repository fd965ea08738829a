// The "Transpose", "Tile", "ExpandDims", "Squeeze", "Argmax" and "Argmin" validators.
#include "DataMovementCases.hpp"

namespace validation_test {
namespace {

// Tests the Transpose, Tile, ExpandDims, Squeeze, Argmax and Argmin validators. Each config has
// input tensor 1 and output tensor 4, built by unaryOp, and each case checks the return code and
// logged text through expectCases. Small builders add each op's main param: transposeOf and tileOf
// size a U32 tensor param from the vector given, and argOf makes the output INT_32 and adds the
// axis scalar. kSameDatatype and kSameRank are the lines logged when tensors 1 and 4 are compared;
// passing cases expect them after kOutput. The final Argmax and Argmin checks read warnings
// through warningsOf instead of the message text.
const std::string kSameDatatype = "Validating tensor 1 and 4 have the same Datatype.\n";
const std::string kSameRank = "Validating tensor 1 and 4 have the same Rank.\n";

// Attaches perm as a rank-1 U32 tensor param whose single dimension is perm's length. For example,
// {2, 0, 1} gets dims {3}.
OpConfigBuilder transposeOf(TensorBuilder in, std::vector<uint32_t> perm, TensorBuilder out) {
  const uint32_t length = static_cast<uint32_t>(perm.size());
  return unaryOp("Transpose", std::move(in), std::move(out)).tensorParamU32("perm", {length}, perm);
}

TEST_F(ValidationTest, TransposeValidator) {
  // The full log of a passing transpose, and the prefix of every failure found after the output
  // comparisons.
  const std::string outputLines = kOutput + kSameDatatype + kSameRank;
  const std::string permLine = "Validating Param[0]: perm.\n";
  expectCases({
      {"perm [2, 0, 1]",
       [] {
         // Output dimension i equals input dimension perm[i], so [2, 3, 4] with perm [2, 0, 1]
         // gives [4, 2, 3].
         return transposeOf(t(1, {2, 3, 4}), {2, 0, 1}, t(4, {4, 2, 3}));
       },
       0, outputLines},
      {"repeated value",
       [] {
         // Perm values must be distinct. The second 0, at index 1, is the one reported.
         return transposeOf(t(1, {2, 3, 4}), {0, 0, 1}, t(4, {2, 2, 3}));
       },
       3110, permLine + "Perm has repeated value 0 at index 1.\n" + kFailed},
      {"too short",
       [] {
         // Perm needs one entry per input dimension: length 2 against rank 3.
         return transposeOf(t(1, {2, 3, 4}), {0, 1}, t(4, {2, 3, 4}));
       },
       3110, permLine + "Permute dimensions are not equal to input rank. 2 != 3.\n" + kFailed},
      {"value at the rank",
       [] {
         // Perm values must be below the input rank, so 3 is rejected for rank 3.
         return transposeOf(t(1, {2, 3, 4}), {0, 3, 1}, t(4, {2, 3, 4}));
       },
       3110, permLine + "Param[0] has incorrect Value 3.\n" + kFailed},
      {"output dimension differs",
       [] {
         // Index 2 expects input dimension perm[2] = 1, which is 3, but the output gives 4.
         return transposeOf(t(1, {2, 3, 4}), {2, 0, 1}, t(4, {4, 2, 4}));
       },
       3110,
       outputLines + "Incorrect output dimension at index 2. Expected 3 but got 4.\n" + kFailed},
      {"output rank differs",
       [] {
         return transposeOf(t(1, {2, 3, 4}), {2, 0, 1}, t(4, {4, 2}));
       },
       3110, outputLines + "Tensor 1 and 4 have mismatching rank. 3 != 2" + kFailed},
      {"perm of signed integers",
       [] {
         // Perm must be U32. Equal values held as INT_32 fail on the datatype alone.
         return unaryOp("Transpose", t(1, {2}), t(4, {2}))
             .tensorParam("perm", t(0, {1}, ZIL_DATATYPE_INT_32)
                                      .type(ZIL_TENSOR_TYPE_STATIC)
                                      .data(std::vector<int32_t>{0}));
       },
       3110, permLine + "Param[0] has incorrect Datatype 0x32.\n" + kFailed},
      {"perm as a scalar",
       [] { return unaryOp("Transpose", t(1, {2}), t(4, {2})).scalarU32("perm", 0); }, 3110,
       permLine + "Param perm expected to be tensor but is of type 0x0.\n" + kFailed},
      {"perm shorter than its dimensions",
       [] {
         // Dims {3} of U32 need 3 × 4 = 12 bytes. With only 8 declared, the param is refused
         // before its values are read.
         return unaryOp("Transpose", t(1, {2, 3, 4}), t(4, {4, 2, 3}))
             .tensorParam("perm", t(0, {3}, ZIL_DATATYPE_UINT_32)
                                      .type(ZIL_TENSOR_TYPE_STATIC)
                                      .data(std::vector<uint32_t>{2, 0, 1})
                                      .dataSize(8));
       },
       3110, permLine + "Tensor 0 has 8 bytes of data but its dimensions need 12.\n" + kFailed},
      // Dynamic: in[0] is dynamic at 2, which perm moves to output index 0.
      {"dynamic dimension followed",
       [] {
         // Output index 0 is flagged dynamic, so its size 9 is not compared with input size 4.
         return transposeOf(t(1, {2, 3, 4}).dynamic({0, 0, 1}), {2, 0, 1},
                            t(4, {9, 2, 3}).dynamic({1, 0, 0}));
       },
       0, outputLines},
      {"dynamic source, version-1 output",
       [] {
         // A version-1 output tensor cannot carry dynamic flags, so a dynamic source fails there.
         return transposeOf(t(1, {2, 3, 4}).dynamic({0, 0, 1}), {2, 0, 1},
                            t(4, {4, 2, 3}).version(1));
       },
       3110,
       outputLines +
           "Tensor does not have support for dynamic shape. Requires tensor version 2 or "
           "greater.\n" +
           kFailed},
      {"dynamic source, output without flags",
       [] {
         // The output has the right sizes, but it must also mark the moved dimension as dynamic.
         return transposeOf(t(1, {2, 3, 4}).dynamic({0, 0, 1}), {2, 0, 1}, t(4, {4, 2, 3}));
       },
       3110, outputLines + "Tensor does not have any dynamic dimensions\n" + kFailed},
      {"dynamic source, static output dimension",
       [] {
         // The flag sits at output index 1 instead of 0, where perm placed the dynamic dimension.
         return transposeOf(t(1, {2, 3, 4}).dynamic({0, 0, 1}), {2, 0, 1},
                            t(4, {4, 2, 3}).dynamic({0, 1, 0}));
       },
       3110,
       outputLines +
           "Tensor expected to have a dynamic dimension at index 0 but dimension is static.\n" +
           kFailed},
  });
  // Perm without data (the validate entry refuses such a record as not well formed).
  expectCases({{"perm without data",
                [] {
                  // Run through validateTransposeOpConfig directly. The log ends on the NULL
                  // message without the kFailed tail.
                  return unaryOp("Transpose", t(1, {2}), t(4, {2}))
                      .tensorParam("perm", t(0, {1}, ZIL_DATATYPE_UINT_32));
                },
                3110, permLine + "Received NULL for mandatory Param at index 0.\n"}},
              validateTransposeOpConfig);
}

// Builds a Tile config from plain dims: input tensor 1, output tensor 4, and multiples as a U32
// tensor param of its own length.
OpConfigBuilder tileOf(std::vector<uint32_t> inDims, std::vector<uint32_t> multiples,
                       std::vector<uint32_t> outDims) {
  const uint32_t length = static_cast<uint32_t>(multiples.size());
  return unaryOp("Tile", t(1, std::move(inDims)), t(4, std::move(outDims)))
      .tensorParamU32("multiples", {length}, multiples);
}

TEST_F(ValidationTest, TileValidator) {
  const std::string outputLines = kOutput + kSameDatatype + kSameRank;
  expectCases({
      {"[2, 3] by [2, 1]",
       [] {
         // Each output dimension is the input dimension times its multiple: [2 × 2, 3 × 1] = [4,
         // 3].
         return tileOf({2, 3}, {2, 1}, {4, 3});
       },
       0, outputLines},
      {"multiple 0",
       [] {
         // A multiple of 0 is accepted and gives a zero-sized output dimension.
         return tileOf({2, 3}, {0, 1}, {0, 3});
       },
       0, outputLines},
      {"a product past 32 bits matches no dimension",
       [] {
         // 2 × 0x80000000 is 2^32, which does not fit in 32 bits. The expected value is logged as
         // 4294967295, so an output of 0 is rejected rather than matched by wrapping.
         return tileOf({2, 3}, {0x80000000u, 1}, {0, 3});
       },
       3110,
       outputLines + "Incorrect Output[0] dimension at index 0. Expected 4294967295 but got 0.\n" +
           kFailed},
      {"output dimension differs",
       [] {
         // Index 1 expects 3 × 1 = 3 but gets 4.
         return tileOf({2, 3}, {2, 1}, {4, 4});
       },
       3110,
       outputLines + "Incorrect Output[0] dimension at index 1. Expected 3 but got 4.\n" + kFailed},
      {"multiples longer than the rank",
       [] {
         // Multiples needs exactly one entry per input dimension: 3 against rank 2.
         return tileOf({2, 3}, {2, 1, 1}, {4, 3});
       },
       3110,
       "Validating Param[0]: multiples.\n"
       "Number of elements for parameter multiples 3 does not match rank(in[0]) 2.\n" +
           kFailed},
      {"output of another type",
       [] {
         // A datatype mismatch is reported right after the datatype line, before the rank
         // comparison.
         return unaryOp("Tile", t(1, {2}), t(4, {2}, ZIL_DATATYPE_INT_8))
             .tensorParamU32("multiples", {1}, {1});
       },
       3110,
       kOutput + kSameDatatype + "Tensor 1 and 4 have mismatching datatypes. 0x232 != 0x8.\n" +
           kFailed},
  });
  // The multiples are read after the output is announced, so their absence names Output[0].
  expectCases({{"multiples without data",
                [] {
                  return unaryOp("Tile", t(1, {2}), t(4, {2}))
                      .tensorParam("multiples", t(0, {1}, ZIL_DATATYPE_UINT_32));
                },
                3110, outputLines + "Received NULL for mandatory Output at index 0.\n"}},
              validateTileOpConfig);
}

// ExpandDims configs get their axis or axes param added by each case.
OpConfigBuilder expandOf(TensorBuilder in, TensorBuilder out) {
  return unaryOp("ExpandDims", std::move(in), std::move(out));
}

TEST_F(ValidationTest, ExpandDimsValidator) {
  const std::string outputLines = kOutput + kSameDatatype;
  const std::string axesLine = "Validating Param[0]: axes.\n";
  expectCases({
      {"axis 2",
       [] {
         // Axis 2 on a rank-2 input appends a unit dimension: [2, 3] becomes [2, 3, 1].
         return expandOf(t(1, {2, 3}), t(4, {2, 3, 1})).scalarU32("axis", 2);
       },
       0, outputLines},
      {"axes [0, 3]",
       [] {
         // Axes [0, 3] insert two unit dimensions: [2, 3] becomes [1, 2, 3, 1].
         return expandOf(t(1, {2, 3}), t(4, {1, 2, 3, 1})).tensorParamU32("axes", {2}, {0, 3});
       },
       0, outputLines},
      {"axes [1, 0] insert in the given order",
       [] {
         // Inserting at 1 gives [2, 1, 3]; inserting next at 0 gives [1, 2, 1, 3].
         return expandOf(t(1, {2, 3}), t(4, {1, 2, 1, 3})).tensorParamU32("axes", {2}, {1, 0});
       },
       0, outputLines},
      {"axes with an unchecked axis",
       [] {
         // When axes is present, the axis value 99 is not checked and axes [0] alone shapes the
         // output.
         return expandOf(t(1, {2, 3}), t(4, {1, 2, 3}))
             .scalarU32("axis", 99)
             .tensorParamU32("axes", {1}, {0});
       },
       0, outputLines},
      {"neither axis nor axes",
       [] {
         // With neither param given, validation fails at the Params section.
         return expandOf(t(1, {2, 3}), t(4, {2, 3, 1})).scalarU32("dim", 2);
       },
       3110,
       "Validating Params.\n"
       "At least one of either axis (scalar) or axes (tensor) must be specified."
       "Found incorrect number of found Parameters. Found 0 expected 1.\n" +
           kFailed},
      {"axis past the rank",
       [] {
         // Axis may be at most the input rank: 2 passes for rank 2, 3 fails.
         return expandOf(t(1, {2, 3}), t(4, {2, 3, 1})).scalarU32("axis", 3);
       },
       3110, "Validating Param[0]: axis.\nParam[0] has incorrect Value 3.\n" + kFailed},
      {"axes value past the output rank",
       [] {
         // Axes values must be below the output rank, 2 + 2 = 4, so 4 is rejected.
         return expandOf(t(1, {2, 3}), t(4, {1, 2, 3, 1})).tensorParamU32("axes", {2}, {0, 4});
       },
       3110, axesLine + "Param[0] has incorrect Value 4.\n" + kFailed},
      {"axes value repeated",
       [] {
         // The duplicate is reported at its later index, with the earlier one named second.
         return expandOf(t(1, {2, 3}), t(4, {1, 1, 2, 3})).tensorParamU32("axes", {2}, {1, 1});
       },
       3110, axesLine + "Duplicate value in axes 1 at indices 1 and 0.\n" + kFailed},
      {"axes value past the shape built so far",
       [] {
         // Each value is checked against the shape built so far. The first insertion, at 3, falls
         // past a rank-2 shape, and this is found only after the output is announced.
         return expandOf(t(1, {2, 3}), t(4, {1, 2, 3, 1})).tensorParamU32("axes", {2}, {3, 0});
       },
       3110,
       outputLines + "Axes value 3 at index 0 is past the end of the expanded shape of rank 2.\n" +
           kFailed},
      {"output rank differs",
       [] {
         // Inserting one axis requires output rank 3, not 2.
         return expandOf(t(1, {2, 3}), t(4, {2, 3})).scalarU32("axis", 0);
       },
       3110, outputLines + "Output[0] has incorrect Rank 2.\n" + kFailed},
      {"output dimension differs",
       [] {
         // The inserted dimension must have size 1.
         return expandOf(t(1, {2, 3}), t(4, {2, 3, 2})).scalarU32("axis", 2);
       },
       3110,
       outputLines + "Output[0] has incorrect dimension at index 2. Expected 1 but got 2.\n" +
           kFailed},
      {"dynamic dimension moves with the insertion",
       [] {
         // Inserting at 0 moves the input's dynamic index 0 to output index 1, where size 7 is not
         // compared with 2.
         return expandOf(t(1, {2, 3}).dynamic({1, 0}), t(4, {1, 7, 3}).dynamic({0, 1, 0}))
             .scalarU32("axis", 0);
       },
       0, outputLines},
      {"new axis must be static",
       [] {
         // The inserted unit dimension at index 0 may not be dynamic.
         return expandOf(t(1, {2, 3}).dynamic({1, 0}), t(4, {1, 7, 3}).dynamic({1, 1, 0}))
             .scalarU32("axis", 0);
       },
       3110,
       outputLines +
           "Tensor is expected to have a static dimension at index 0 but dimension is dynamic" +
           kFailed},
      {"static input, dynamic output",
       [] {
         // With no dynamic input dimension, the output may not flag any, here at index 1.
         return expandOf(t(1, {2, 3}), t(4, {2, 3, 1}).dynamic({0, 1, 0})).scalarU32("axis", 2);
       },
       3110,
       outputLines +
           "Tensor is expected to have a static dimension at index 1 but dimension is dynamic" +
           kFailed},
  });
}

// Squeeze configs get their optional axes param added by each case.
OpConfigBuilder squeezeOf(TensorBuilder in, TensorBuilder out) {
  return unaryOp("Squeeze", std::move(in), std::move(out));
}

TEST_F(ValidationTest, SqueezeValidator) {
  const std::string outputLines = kOutput + kSameDatatype;
  const std::string axesLine = "Validating Param[0]: axes.\n";
  expectCases({
      {"every unit dimension",
       [] {
         // Without axes, every dimension of size 1 is dropped: [1, 3, 1] becomes [3].
         return squeezeOf(t(1, {1, 3, 1}), t(4, {3}));
       },
       0, outputLines},
      {"nothing left keeps [1]",
       [] {
         // When every dimension is 1, the output keeps the shape [1].
         return squeezeOf(t(1, {1, 1}), t(4, {1}));
       },
       0, outputLines},
      {"axes [0]",
       [] {
         // Axes [0] drops only index 0, so the trailing 1 stays: [3, 1].
         return squeezeOf(t(1, {1, 3, 1}), t(4, {3, 1})).tensorParamU32("axes", {1}, {0});
       },
       0, outputLines},
      {"axes at a dimension of 3",
       [] {
         // Axes may only name dimensions of size 1. Index 1 has size 3.
         return squeezeOf(t(1, {1, 3, 1}), t(4, {1, 1})).tensorParamU32("axes", {1}, {1});
       },
       3110,
       axesLine + "Input[0] has incorrect dimension at index 1. Expected 1 but got 3.\n" + kFailed},
      {"axes repeated",
       [] {
         return squeezeOf(t(1, {1, 3, 1}), t(4, {3, 1})).tensorParamU32("axes", {2}, {0, 0});
       },
       3110, axesLine + "Duplicate value in axes 0 at indices 1 and 0.\n" + kFailed},
      {"axes at the rank",
       [] {
         // Axes values must be below the input rank of 3.
         return squeezeOf(t(1, {1, 3, 1}), t(4, {3})).tensorParamU32("axes", {1}, {3});
       },
       3110, axesLine + "Param[0] has incorrect Value 3.\n" + kFailed},
      {"rank-1 input", [] { return squeezeOf(t(1, {1}), t(4, {1})); }, 3110,
       kInput0 + "Input[0] has incorrect Rank 1.\n" + kFailed},
      {"output rank above the input's",
       [] {
         // Squeezing never raises the rank, so rank 3 from a rank-2 input fails.
         return squeezeOf(t(1, {1, 3}), t(4, {1, 3, 1}));
       },
       3110, outputLines + "Output[0] has incorrect Rank 3.\n" + kFailed},
      {"output keeps a unit dimension",
       [] {
         // Without axes, the trailing 1 must also go, so rank 1 is expected.
         return squeezeOf(t(1, {1, 3, 1}), t(4, {3, 1}));
       },
       3110, outputLines + "Incorrect rank for Output[0]. Expected 1 but got 2." + kFailed},
      {"output dimension differs",
       [] {
         // The one kept dimension must be the input's 3.
         return squeezeOf(t(1, {1, 3, 1}), t(4, {4}));
       },
       3110,
       outputLines + "Incorrect dimension for Output[0] at idx 0. Expected 3 but got 4." + kFailed},
      {"dynamic unit dimension is kept",
       [] {
         // The unit dimension at 0 is dynamic, so it is kept without axes. Size 5 in the dynamic
         // output slot is not compared.
         return squeezeOf(t(1, {1, 3, 1}).dynamic({1, 0, 0}), t(4, {5, 3}).dynamic({1, 0}));
       },
       0, outputLines},
      {"dynamic dimension may be squeezed by axes",
       [] {
         // A dynamic dimension named in axes is removed even though its recorded size is 5.
         // Without the trailing unit in axes, it stays: [3, 1].
         return squeezeOf(t(1, {5, 3, 1}).dynamic({1, 0, 0}), t(4, {3, 1}))
             .tensorParamU32("axes", {1}, {0});
       },
       0, outputLines},
      {"kept dynamic dimension must stay dynamic",
       [] {
         // The kept dimension at index 0 must carry its dynamic flag into the output.
         return squeezeOf(t(1, {1, 3, 1}).dynamic({1, 0, 0}), t(4, {5, 3}).dynamic({0, 1}));
       },
       3110,
       outputLines +
           "Tensor expected to have a dynamic dimension at index 0 but dimension is static.\n" +
           kFailed},
  });
}

// Builds an Argmax or Argmin config with an INT_32 output tensor and the axis scalar.
OpConfigBuilder argOf(const std::string& opType, std::vector<uint32_t> inDims,
                      std::vector<uint32_t> outDims, uint32_t axis) {
  return unaryOp(opType, t(1, std::move(inDims)), t(4, std::move(outDims), ZIL_DATATYPE_INT_32))
      .scalarU32("axis", axis);
}

TEST_F(ValidationTest, ArgmaxAndArgminValidators) {
  // Both op types run the same cases. SCOPED_TRACE tags any failure with the op name.
  for (const std::string opType : {"Argmax", "Argmin"}) {
    SCOPED_TRACE(opType);
    expectCases({
        {"axis 1",
         [&] {
           // The reduced axis is removed, so [2, 3, 4] on axis 1 gives [2, 4]. With keep_dims, a 1
           // stays in its place instead.
           return argOf(opType, {2, 3, 4}, {2, 4}, 1);
         },
         0, kOutput},
        {"axis 1 kept",
         [&] {
           return argOf(opType, {2, 3, 4}, {2, 1, 4}, 1).scalarBool("keep_dims", true);
         },
         0, kOutput},
        {"rank 1", [&] { return argOf(opType, {5}, {1}, 0); }, 0, kOutput},
        {"rank 1 kept", [&] { return argOf(opType, {5}, {1}, 0).scalarBool("keep_dims", true); }, 0,
         kOutput},
        {"output differs",
         [&] {
           // On a mismatch, the message prints the whole expected and actual dimension lists.
           return argOf(opType, {2, 3, 4}, {2, 3}, 1);
         },
         3110,
         kOutput + "Incorrect output[0] dimensions. Expected [2, 4] but got [2, 3].\n" + kFailed},
        {"axis at the rank",
         [&] {
           // The axis must be below the input rank, so 3 fails for rank 3.
           return argOf(opType, {2, 3, 4}, {2, 3}, 3);
         },
         3110, "Validating Param[0]: axis.\nParam[0] has incorrect Value 3.\n" + kFailed},
        {"axis missing",
         [&] { return unaryOp(opType, t(1, {2}), t(4, {1})).scalarBool("keep_dims", true); }, 3110,
         "Received NULL for mandatory Param at index 0.\n" + kFailed},
        {"keep_dims of another type",
         [&] {
           // Keep_dims must be a boolean scalar. U32 fails on the datatype.
           return argOf(opType, {2, 3}, {2}, 1).scalarU32("keep_dims", 1);
         },
         3110,
         "Validating Param[1]: keep_dims.\nParam[1] has incorrect Datatype 0x132.\n" + kFailed},
        {"unknown param",
         [&] {
           // The unknown "dim" param makes the count check fail while axis, Param[0], is being
           // read.
           return argOf(opType, {2, 3}, {2}, 1).scalarU32("dim", 1);
         },
         3110,
         "Validating Param[0]: axis.\n"
         "Found incorrect number of found Parameters. Found 1 expected 2.\n" +
             kFailed},
    });
  }
  // An output of another type than INT_32 or UINT_32 only warns.
  EXPECT_EQ(warningsOf(m_handle, unaryOp("Argmax", t(1, {2, 3}), t(4, {2})).scalarU32("axis", 1)),
            std::vector<std::string>{"Output[0] has Datatype 0x232.\n"});
  // The INT_32 output from argOf leaves no level-2 warning, unlike the float32 output just above.
  // warningsOf replaces the logger on each call.
  EXPECT_EQ(warningsOf(m_handle, argOf("Argmin", {2, 3}, {2}, 1)), std::vector<std::string>{});
}

}  // namespace
}  // namespace validation_test
