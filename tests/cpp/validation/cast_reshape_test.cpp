// The "Cast" and "Reshape" validators, through validateOpConfig.
#include "ValidationFixture.hpp"

namespace validation_test {
namespace {

// The line ending every failing message in this file, added after a failed validator.
const std::string kFailed = "Op specific validation failed.\n";

OpConfigBuilder castOf(TensorBuilder in, TensorBuilder out) {
  OpConfigBuilder config("Cast");
  config.input(in).output(out);
  return config;
}

// The whole message of a passing static Cast. The Input[0] line is not in it, and the Rank line
// comes after the Shape line because the shape check runs the rank check.
const std::string kCastOutputLines =
    "Validating Output[0] of ID 12.\n"
    "Validating tensor 11 and 12 have the same Shape.\n"
    "Validating tensor 11 and 12 have the same Rank.\n";
// When either tensor has dynamic flags, a Dynamic Shape comparison replaces the Shape comparison.
const std::string kCastDynamicLines =
    "Validating Output[0] of ID 12.\n"
    "Validating tensor 11 and 12 have the same Dynamic Shape.\n";

TEST_F(ValidationTest, CastValidator) {
  expectCases({
      {"same shape, other data type",
       [] {
         // Only the shape is compared, so a different output data type still passes with status 0.
         return castOf(t(11, {2, 3}), t(12, {2, 3}, ZIL_DATATYPE_INT_8));
       },
       0, kCastOutputLines},
      {"rank 0 input", [] { return castOf(t(11, {}), t(12, {})); }, 3110,
       "Validating Input[0] of ID 11.\nInput[0] has incorrect Rank 0.\n" + kFailed},
      {"two inputs", [] { return castOf(t(11, {2}), t(12, {2})).input(t(13, {2})); }, 3110,
       "Validating Inputs.\nWrong number of Inputs 2.\n" + kFailed},
      {"one param", [] { return castOf(t(11, {2}), t(12, {2})).scalarU32("axis", 0); }, 3110,
       "Validating Params.\nWrong number of Parameters 1.\n" + kFailed},
      {"no output", [] { return OpConfigBuilder("Cast").input(t(11, {2})); }, 3110,
       "Validating Outputs.\nWrong number of Outputs 0.\n" + kFailed},
      {"null-type input", [] { return castOf(t(11, {2}).type(ZIL_TENSOR_TYPE_NULL), t(12, {2})); },
       3110,
       "Validating Input[0] of ID 11.\nInput[0] of ID 11 was NULL but is mandatory.\n" + kFailed},
      {"dimension differs",
       [] {
         // The first differing index is reported: index 1, where 3 != 4.
         return castOf(t(11, {2, 3}), t(12, {2, 4}));
       },
       3110,
       kCastOutputLines + "Tensor 11 and 12 have mismatching dimension at index 1. 3 != 4.\n" +
           kFailed},
      {"ranks differ",
       [] {
         return castOf(t(11, {2, 3}), t(12, {2, 3, 1}));
       },
       3110, kCastOutputLines + "Tensor 11 and 12 have mismatching rank. 2 != 3" + kFailed},
      {"dynamic input, static output",
       [] {
         // Dynamic flags on only one side fail with the "no dynamic dimensions" line before any
         // rank check.
         return castOf(t(11, {2, 3}).dynamic({1, 0}), t(12, {2, 3}));
       },
       3110, kCastDynamicLines + "Tensor does not have any dynamic dimensions. \n" + kFailed},
      {"static input, dynamic output",
       [] {
         return castOf(t(11, {2, 3}), t(12, {2, 3}).dynamic({1, 0}));
       },
       3110, kCastDynamicLines + "Tensor does not have any dynamic dimensions. \n" + kFailed},
      {"both dynamic at 0, sizes differ there",
       [] {
         // Sizes at an index flagged dynamic on both sides are not compared: 2 and 7 at index 0
         // pass.
         return castOf(t(11, {2, 3}).dynamic({1, 0}), t(12, {7, 3}).dynamic({1, 0}));
       },
       0, kCastDynamicLines + "Validating tensor 11 and 12 have the same Rank.\n"},
      {"both dynamic at 0, static sizes differ",
       [] {
         // Indices that are not flagged are still compared, so 3 != 4 at index 1 fails after the
         // Rank line.
         return castOf(t(11, {2, 3}).dynamic({1, 0}), t(12, {2, 4}).dynamic({1, 0}));
       },
       3110,
       kCastDynamicLines + "Validating tensor 11 and 12 have the same Rank.\n" +
           "Tensor 11 and 12 have mismatching dimension at index 1. 3 != 4.\n" + kFailed},
      {"dynamic at different indices",
       [] {
         // The flags are compared index by index; the first disagreement is at index 0, where the
         // input has 1 and the output 0.
         return castOf(t(11, {2, 3}).dynamic({1, 0}), t(12, {2, 3}).dynamic({0, 1}));
       },
       3110,
       kCastDynamicLines + "Validating tensor 11 and 12 have the same Rank.\n" +
           "Tensor 11 and 12 have mismatching dynamic dimension at index 0. 1 != 0.\n" + kFailed},
  });
}

// The Cast validator called directly stops at the op-type check. No kFailed line is added, since
// that line comes only through validateOpConfig.
TEST_F(ValidationTest, ValidatorOfAnotherOpType) {
  OpConfigBuilder config("Reshape");
  config.input(t(11, {2})).output(t(12, {2}));
  EXPECT_EQ(validateCastOpConfig(config.get()), 3110u);
  EXPECT_EQ(getValidationMessage(),
            "Validating Op Type Reshape == Cast.\nIncorrect Op Type Reshape. Expected Cast.\n");
}

OpConfigBuilder reshapeOf(TensorBuilder in, TensorBuilder out) {
  OpConfigBuilder config("Reshape");
  config.input(in).output(out);
  return config;
}

OpConfigBuilder reshapeOf(TensorBuilder in, TensorBuilder shape, TensorBuilder out) {
  OpConfigBuilder config("Reshape");
  config.input(in).input(shape).output(out);
  return config;
}

// The optional second Reshape input: id 13, APP_WRITE type, INT_32 unless told otherwise.
TensorBuilder shapeInput(std::vector<uint32_t> dims,
                         Zil_DataType_t dataType = ZIL_DATATYPE_INT_32) {
  return t(13, std::move(dims), dataType).type(ZIL_TENSOR_TYPE_APP_WRITE);
}

TEST_F(ValidationTest, ReshapeValidator) {
  const std::string outLine = "Validating Output[0] of ID 12.\n";
  expectCases({
      {"[2, 3] to [3, 2]",
       [] {
         // Only element counts are compared, 6 and 6, so differing dimensions pass.
         return reshapeOf(t(11, {2, 3}), t(12, {3, 2}));
       },
       0, outLine},
      {"[2, 3] to [7]",
       [] {
         return reshapeOf(t(11, {2, 3}), t(12, {7}));
       },
       3110,
       outLine + "Number of input elements 6 does not match number of output elements 7.\n" +
           kFailed},
      // Counts are taken whole: 2^32 + 65536 elements are not 65536 (they wrapped to it).
      {"element counts equal modulo 2^32 differ",
       [] {
         // 65536 × 65537 = 4295032832, which wraps to 65536 in 32 bits. The expected message
         // instead reports the input count as 4294967295, the uint32 maximum.
         return reshapeOf(t(11, {65536, 65537}), t(12, {65536}));
       },
       3110,
       outLine +
           "Number of input elements 4294967295 does not match number of output elements "
           "65536.\n" +
           kFailed},
      {"rank 0 counts one element",
       [] {
         // An empty dimension list counts as one element, matching 1 × 1.
         return reshapeOf(t(11, {}), t(12, {1, 1}));
       },
       0, outLine},
      {"null-type shape input behaves as absent",
       [] {
         return reshapeOf(t(11, {2, 3}), shapeInput({2}).type(ZIL_TENSOR_TYPE_NULL), t(12, {6}));
       },
       0, outLine},
      {"shape input ignored for a static output",
       [] {
         // With no dynamic output, the shape input's dimensions [5, 5] are not checked against the
         // output.
         return reshapeOf(t(11, {2, 3}), shapeInput({5, 5}), t(12, {6}));
       },
       0, outLine},
      {"three inputs",
       [] { return reshapeOf(t(11, {2}), shapeInput({1}), t(12, {2})).input(t(14, {1})); }, 3110,
       "Validating Inputs.\nWrong number of Inputs 3.\n" + kFailed},
      {"dynamic input, static output",
       [] {
         return reshapeOf(t(11, {2, 3}).dynamic({1, 0}), t(12, {6}));
       },
       3110, outLine + "Tensor does not have any dynamic dimensions. \n" + kFailed},
      {"dynamic output without a shape input",
       [] {
         // A dynamic output needs a present in[1]; a null-type one, as in the next case, counts as
         // absent.
         return reshapeOf(t(11, {2, 3}), t(12, {6, 1, 1}).dynamic({1, 0, 0}));
       },
       3110, outLine + "Dynamically shaped output requires presence of in[1]\n" + kFailed},
      {"dynamic output with a null-type shape input",
       [] {
         return reshapeOf(t(11, {2, 3}), shapeInput({3}).type(ZIL_TENSOR_TYPE_NULL),
                          t(12, {6, 1, 1}).dynamic({1, 0, 0}));
       },
       3110, outLine + "Dynamically shaped output requires presence of in[1]\n" + kFailed},
      {"dynamic output with its shape input",
       [] {
         // With a shape input present the element counts are not compared: 6 input elements
         // against 120 output elements still pass.
         return reshapeOf(t(11, {2, 3}).dynamic({1, 0}), shapeInput({3}),
                          t(12, {4, 5, 6}).dynamic({1, 0, 0}));
       },
       0, outLine},
      {"shape input of rank 2",
       [] {
         // The shape input must have rank 1.
         return reshapeOf(t(11, {2, 3}), shapeInput({3, 1}), t(12, {6, 1, 1}).dynamic({1, 0, 0}));
       },
       3110, outLine + "Input[1] has incorrect Rank 2.\n" + kFailed},
      {"shape input of unsigned integers",
       [] {
         // A UINT_32 shape input is rejected; the expected message prints the data type code in
         // hex.
         return reshapeOf(t(11, {2, 3}), shapeInput({3}, ZIL_DATATYPE_UINT_32),
                          t(12, {6, 1, 1}).dynamic({1, 0, 0}));
       },
       3110, outLine + "Input[1] has incorrect Datatype 0x132.\n" + kFailed},
      {"output rank differs from the shape length",
       [] {
         // The output rank, 2, must equal the element count of the rank-1 shape input, 3.
         return reshapeOf(t(11, {2, 3}), shapeInput({3}), t(12, {6, 1}).dynamic({1, 0}));
       },
       3110, outLine + "out[0] rank 2 must match number of elements in in[1] 3.\n" + kFailed},
  });

  // A present shape input is announced as Input[1]; a null-type one is neither announced nor
  // numbered.
  ASSERT_EQ(createValidationLogger(m_handle, LogCapture::callback, 4), 0u);
  // The lines a level-4 logger receives for a passing Reshape with a present shape input; index 3
  // is the Input[1] line.
  const std::vector<std::string> announced{"Validating Op Type Reshape == Reshape.\n",
                                           "Validating Inputs.\n",
                                           "Validating Input[0] of ID 11.\n",
                                           "Validating Input[1] of ID 13.\n",
                                           "Validating Params.\n",
                                           "Validating Outputs.\n",
                                           "Validating Output[0] of ID 12.\n"};
  for (bool present : {true, false}) {
    LogCapture::lines().clear();
    TensorBuilder shape = shapeInput({2});
    // Changes only the local builder, before reshapeOf copies it into the config.
    if (!present) shape.type(ZIL_TENSOR_TYPE_NULL);
    OpConfigBuilder config = reshapeOf(t(11, {2, 3}), shape, t(12, {6}));
    EXPECT_EQ(validateOpConfig(m_handle, config.get()), 0u);
    std::vector<std::string> expected = announced;
    // Without a present shape input, the Input[1] line at index 3 is the one missing.
    if (!present) expected.erase(expected.begin() + 3);
    EXPECT_EQ(LogCapture::texts(), expected);
  }
  // Frees the logger created above so it does not outlive the test.
  EXPECT_EQ(freeValidationLogger(m_handle), 0u);
}

}  // namespace
}  // namespace validation_test
