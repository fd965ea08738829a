// The "Convert", "Shape", "ConstantOfShape", "If" and "Buffer" validators, through the validate
// entry.
#include "DataMovementCases.hpp"

namespace validation_test {
namespace {

// Wraps unaryOp so each Convert case supplies only its input (id 1) and output (id 4) tensors.
// These ids are the "tensor 4 and 1" that appear in the expected log text.
OpConfigBuilder convertOf(TensorBuilder in, TensorBuilder out) {
  return unaryOp("Convert", std::move(in), std::move(out));
}

// Each case holds a name, a lambda that builds a fresh config, the expected return value (0
// passes, 3110 fails) and the exact logged text. That text also fixes the order in which the
// validator runs its checks.
TEST_F(ValidationTest, ConvertValidator) {
  // For static shapes the output id is named before the input id. The output's value is therefore
  // printed first in a mismatch, as in "4 != 3".
  const std::string staticShapeLines =
      "Validating tensor 4 and 1 have the same Shape.\n"
      "Validating tensor 4 and 1 have the same Rank.\n";
  expectCases({
      {"same shape, other data type, no params",
       [] {
         // The output is INT_8 while the input keeps t()'s default type, and the case still
         // passes. With no params the only logged step is "Validating Params.".
         return convertOf(t(1, {2, 3}), t(4, {2, 3}, ZIL_DATATYPE_INT_8));
       },
       0, "Validating Params.\n"},
      {"dimension differs: the output is named first",
       [] {
         // The shapes differ only at index 1. The output's extent 4 is printed before the input's
         // 3.
         return convertOf(t(1, {2, 3}), t(4, {2, 4}));
       },
       3110,
       kOutput + staticShapeLines +
           "Tensor 4 and 1 have mismatching dimension at index 1. 4 != 3.\n" + kFailed},
      {"ranks differ",
       [] {
         // The rank message has no trailing newline, so the expected text runs straight into
         // kFailed.
         return convertOf(t(1, {2, 3}), t(4, {2, 3, 1}));
       },
       3110, kOutput + staticShapeLines + "Tensor 4 and 1 have mismatching rank. 3 != 2" + kFailed},
      {"dynamic shapes compare input first",
       [] {
         // Once dynamic masks are involved the order flips and input 1 is named first. The masks
         // {0,1} and {1,0} already differ at index 0.
         return convertOf(t(1, {2, 3}).dynamic({0, 1}), t(4, {2, 3}).dynamic({1, 0}));
       },
       3110,
       kOutput + "Validating tensor 1 and 4 have the same Dynamic Shape.\n" +
           "Validating tensor 1 and 4 have the same Rank.\n" +
           "Tensor 1 and 4 have mismatching dynamic dimension at index 0. 0 != 1.\n" + kFailed},
      {"both dynamic at the same index",
       [] {
         // Both masks are dynamic at index 0, so the static extents there (2 and 9) are not
         // compared and the case passes.
         return convertOf(t(1, {2, 3}).dynamic({1, 0}), t(4, {9, 3}).dynamic({1, 0}));
       },
       0, "Validating Params.\n"},
      {"rank-0 input", [] { return convertOf(t(1, {}), t(4, {})); }, 3110,
       kInput0 + "Input[0] has incorrect Rank 0.\n" + kFailed},
      {"dynamic input data with a native input",
       [] { return convertOf(t(1, {2}), t(4, {2})).scalarBool("dynamic_input_data", true); }, 3110,
       "Validating Param[0]: dynamic_input_data.\n"
       "Dynamic input data was true but in[0] was not APP_WRITE or APP_READWRITE. Got 0x3." +
           kFailed},
      {"dynamic input data with an app-readwrite input",
       [] {
         // An APP_READWRITE input meets the dynamic_input_data rule. t()'s default input type
         // fails the same rule and is reported as 0x3 in the case above.
         return convertOf(t(1, {2}).type(ZIL_TENSOR_TYPE_APP_READWRITE), t(4, {2}))
             .scalarBool("dynamic_input_data", true);
       },
       0, "Validating Param[0]: dynamic_input_data.\n"},
      {"dynamic input data false with a native input",
       [] { return convertOf(t(1, {2}), t(4, {2})).scalarBool("dynamic_input_data", false); }, 0,
       "Validating Param[0]: dynamic_input_data.\n"},
      {"dynamic output data with an app-read output",
       [] {
         // The second param added is validated as Param[1]. Param numbering follows the order in
         // which params are added to the config.
         return convertOf(t(1, {2}), t(4, {2}).type(ZIL_TENSOR_TYPE_APP_READ))
             .scalarBool("dynamic_input_data", false)
             .scalarBool("dynamic_output_data", true);
       },
       3110,
       "Validating Param[1]: dynamic_output_data.\n"
       "Dynamic output data was true but out[0] was not APP_WRITE or APP_READWRITE. Got 0x1." +
           kFailed},
      {"flag of another data type",
       [] { return convertOf(t(1, {2}), t(4, {2})).scalarU32("dynamic_output_data", 1); }, 3110,
       "Validating Param[0]: dynamic_output_data.\nParam[0] has incorrect Datatype 0x132.\n" +
           kFailed},
      {"unknown param", [] { return convertOf(t(1, {2}), t(4, {2})).scalarU32("axis", 0); }, 3110,
       "Validating Params.\n"
       "Found incorrect number of found Parameters. Found 0 expected 1.\n" +
           kFailed},
      {"three params",
       [] {
         // Three params are rejected outright, in the "Validating Params." step, before any single
         // param is checked.
         return convertOf(t(1, {2}), t(4, {2}))
             .scalarBool("dynamic_input_data", false)
             .scalarBool("dynamic_output_data", false)
             .scalarU32("axis", 0);
       },
       3110, "Validating Params.\nWrong number of Parameters 3.\n" + kFailed},
  });
}

// The Shape input is always the rank-4 tensor {2,3,4,5}. Callers choose only the output's dims and
// data type, which defaults to UINT_32.
OpConfigBuilder shapeOf(std::vector<uint32_t> outDims,
                        Zil_DataType_t outType = ZIL_DATATYPE_UINT_32) {
  return unaryOp("Shape", t(1, {2, 3, 4, 5}), t(4, std::move(outDims), outType));
}

// Together these cases show the start/end window: the output's single extent must equal end -
// start. The whole shape gives 4, and start 1 with end 3 gives 2. The validator rejects end 5
// (past rank 4), an end equal to start, start 4 (equal to the rank) and a signed start.
TEST_F(ValidationTest, ShapeValidator) {
  expectCases({
      {"whole shape", [] { return shapeOf({4}); }, 0, kOutput},
      {"start 1, end 3", [] { return shapeOf({2}).scalarU32("start", 1).scalarU32("end", 3); }, 0,
       kOutput},
      {"end only, named Param[0]", [] { return shapeOf({1}).scalarU32("end", 5); }, 3110,
       "Validating Param[0]: end.\nParam[0] has incorrect Value 5.\n" + kFailed},
      {"end equal to start", [] { return shapeOf({0}).scalarU32("start", 1).scalarU32("end", 1); },
       3110, "Validating Param[1]: end.\nParam[1] has incorrect Value 1.\n" + kFailed},
      {"start at the rank", [] { return shapeOf({0}).scalarU32("start", 4); }, 3110,
       "Validating Param[0]: start.\nParam[0] has incorrect Value 4.\n" + kFailed},
      {"start given as a signed scalar", [] { return shapeOf({4}).scalarI32("start", 0); }, 3110,
       "Validating Param[0]: start.\nParam[0] has incorrect Datatype 0x32.\n" + kFailed},
      {"output too short", [] { return shapeOf({3}); }, 3110,
       kOutput + "Incorrect output shape at idx 0. Expected 4 but got 3" + kFailed},
      {"output of rank 2",
       [] {
         // The first extent 4 matches, but the output must have rank 1, so {4,1} is rejected on
         // rank.
         return shapeOf({4, 1});
       },
       3110, kOutput + "Output[0] has incorrect Rank 2.\n" + kFailed},
      {"output of signed integers", [] { return shapeOf({4}, ZIL_DATATYPE_INT_32); }, 3110,
       kOutput + "Output[0] has incorrect Datatype 0x32.\n" + kFailed},
      {"rank-0 input", [] { return unaryOp("Shape", t(1, {}), t(4, {0}, ZIL_DATATYPE_UINT_32)); },
       3110, kInput0 + "Input[0] has incorrect Rank 0.\n" + kFailed},
  });
}

// The fill value is always the float scalar 1.5f. An output of t()'s default data type therefore
// matches the value's type.
OpConfigBuilder constantOfShapeOf(TensorBuilder in, TensorBuilder out) {
  return unaryOp("ConstantOfShape", std::move(in), std::move(out)).scalarF32("value", 1.5f);
}

// The input holds the target shape, so it must be rank 1, and its length sets the output's rank. A
// length of 3 means a rank-3 output with any extents.
TEST_F(ValidationTest, ConstantOfShapeValidator) {
  expectCases({
      {"rank-3 output of the value's type",
       [] {
         return constantOfShapeOf(t(1, {3}, ZIL_DATATYPE_INT_32), t(4, {7, 1, 2}));
       },
       0, kOutput},
      {"output of another type than the value",
       [] {
         // The output keeps the same rank-3 shape but is INT_32, which differs from the float
         // value, so the datatype check fails.
         return constantOfShapeOf(t(1, {3}, ZIL_DATATYPE_INT_32),
                                  t(4, {7, 1, 2}, ZIL_DATATYPE_INT_32));
       },
       3110, kOutput + "Output[0] has incorrect Datatype 0x32.\n" + kFailed},
      {"output rank other than the shape length",
       [] {
         // The shape input has length 3 but the output has rank 2, so the output rank is rejected.
         return constantOfShapeOf(t(1, {3}, ZIL_DATATYPE_UINT_32), t(4, {7, 1}));
       },
       3110, kOutput + "Output[0] has incorrect Rank 2.\n" + kFailed},
      {"shape input of rank 2",
       [] {
         // A rank-2 shape input is reported under the Input[0] checks, before any output check
         // runs.
         return constantOfShapeOf(t(1, {3, 1}, ZIL_DATATYPE_INT_32), t(4, {7, 1, 2}));
       },
       3110, kInput0 + "Input[0] has incorrect Rank 2.\n" + kFailed},
      {"value missing",
       [] {
         // A param named other than "value" leaves mandatory index 0 empty, which is reported as
         // NULL.
         return unaryOp("ConstantOfShape", t(1, {1}, ZIL_DATATYPE_INT_32), t(4, {2}))
             .scalarF32("fill", 1.0f);
       },
       3110, "Received NULL for mandatory Param at index 0.\n" + kFailed},
      {"value given as a tensor",
       [] {
         // A tensor param under the name "value" fails the scalar-kind check rather than the
         // datatype check.
         return unaryOp("ConstantOfShape", t(1, {1}, ZIL_DATATYPE_INT_32), t(4, {2}))
             .tensorParamU32("value", {1}, {0});
       },
       3110,
       "Validating Param[0]: value.\nParam value expected to be scalar but is of type 0x1.\n" +
           kFailed},
  });
  // An unusual shape type only warns.
  EXPECT_EQ(warningsOf(m_handle, constantOfShapeOf(t(1, {3}, ZIL_DATATYPE_INT_8), t(4, {7, 1, 2}))),
            std::vector<std::string>{"Input[0] has Datatype 0x8.\n"});
  // A UINT_32 shape input produces no warnings, while the INT_8 one above warns about Input[0].
  EXPECT_EQ(
      warningsOf(m_handle, constantOfShapeOf(t(1, {3}, ZIL_DATATYPE_UINT_32), t(4, {7, 1, 2}))),
      std::vector<std::string>{});
}

// Builds an If config that has only the condition input and no outputs, so callers add the branch
// params themselves.
OpConfigBuilder ifOf(TensorBuilder condition) {
  OpConfigBuilder config("If");
  config.input(condition);
  return config;
}

TEST_F(ValidationTest, IfValidator) {
  // This is a rank-0 BOOL_8 tensor, the only condition form that passes. The case lambdas capture
  // it by copy with [=].
  const auto condition = [] { return t(1, {}, ZIL_DATATYPE_BOOL_8); };
  expectCases({
      {"then branch only",
       [=] { return ifOf(condition()).scalar("then_graph", ZIL_DATATYPE_STRING, noValue()); }, 0,
       "Validating Outputs.\n"},
      {"both branches",
       [=] {
         // else_graph is added before then_graph and the case still passes, so then_graph is found
         // by name rather than by position.
         return ifOf(condition())
             .scalar("else_graph", ZIL_DATATYPE_STRING, noValue())
             .scalar("then_graph", ZIL_DATATYPE_STRING, noValue());
       },
       0, "Validating Outputs.\n"},
      {"one output",
       [=] {
         // Adding any output fails, because these If cases pass only with zero outputs.
         return ifOf(condition())
             .scalar("then_graph", ZIL_DATATYPE_STRING, noValue())
             .output(t(4, {1}));
       },
       3110, "Validating Outputs.\nWrong number of Outputs 1.\n" + kFailed},
      {"no then branch",
       [=] { return ifOf(condition()).scalar("else_graph", ZIL_DATATYPE_STRING, noValue()); }, 3110,
       "Validating Params.\nMissing mandatory parameter: then_graph" + kFailed},
      {"then branch of another type", [=] { return ifOf(condition()).scalarU32("then_graph", 0); },
       3110,
       "Validating Param[0]: then_graph.\nParam[0] has incorrect Datatype 0x132.\n" + kFailed},
      {"condition of rank 1",
       [] {
         // A rank-1 condition fails on rank. The next case, a rank-0 tensor of t()'s default type,
         // fails on datatype.
         return ifOf(t(1, {1}, ZIL_DATATYPE_BOOL_8))
             .scalar("then_graph", ZIL_DATATYPE_STRING, noValue());
       },
       3110, kInput0 + "Input[0] has incorrect Rank 1.\n" + kFailed},
      {"condition of floats",
       [] { return ifOf(t(1, {})).scalar("then_graph", ZIL_DATATYPE_STRING, noValue()); }, 3110,
       kInput0 + "Input[0] has incorrect Datatype 0x232.\n" + kFailed},
  });
}

// buffer_dim and buffer_size are always added first, as Param[0] and Param[1]. Any stride or mode
// added afterwards becomes Param[2] or Param[3].
OpConfigBuilder bufferOf(std::vector<uint32_t> inDims, std::vector<uint32_t> outDims,
                         uint32_t bufferDim, uint32_t bufferSize) {
  return unaryOp("Buffer", t(1, std::move(inDims)), t(4, std::move(outDims)))
      .scalarU32("buffer_dim", bufferDim)
      .scalarU32("buffer_size", bufferSize);
}

TEST_F(ValidationTest, BufferValidator) {
  // Every case that reaches the output checks logs these lines: the output is compared with input
  // 1 on datatype and then on rank.
  const std::string outputLines = kOutput +
                                  "Validating tensor 1 and 4 have the same Datatype.\n"
                                  "Validating tensor 1 and 4 have the same Rank.\n";
  // Checks on stride divisibility and on a zero extent are logged under buffer_size, not under
  // stride.
  const std::string sizeLine = "Validating Param[1]: buffer_size.\n";
  expectCases({
      {"stride 8",
       [] {
         // The input extent at buffer_dim 1 is 4. A stride of 8 lies between 4 and buffer_size 12
         // and is a multiple of 4, and output dim 1 equals buffer_size.
         return bufferOf({1, 4}, {1, 12}, 1, 12).scalarU32("stride", 8);
       },
       0, outputLines},
      {"no stride on an extent of 1",
       [] {
         // The extent at buffer_dim is 1, so the default stride of 1 divides it evenly and no
         // stride param is needed.
         return bufferOf({4, 1}, {4, 3}, 1, 3);
       },
       0, outputLines},
      {"every param and a reset input",
       [] {
         // Every optional param is set here: mode 2, buffer_padding 7, and a rank-0 BOOL_8 reset
         // input as Input[1] (id 2). All of them are accepted.
         return bufferOf({1, 4}, {1, 12}, 1, 12)
             .scalarU32("stride", 4)
             .scalarU32("mode", 2)
             .scalarU32("buffer_padding", 7)
             .input(t(2, {}, ZIL_DATATYPE_BOOL_8));
       },
       0, outputLines},
      {"no stride on an extent of 4",
       [] {
         // With no stride the stride reads as 1 (per the message). 1 % 4 is not 0, so the case
         // fails under buffer_size.
         return bufferOf({1, 4}, {1, 12}, 1, 12);
       },
       3110, sizeLine + "stride 1 is not divisible by Shape(in[0])[buffer_dim] 4.\n" + kFailed},
      {"stride above the size",
       [] {
         // A stride of 16 exceeds buffer_size 12.
         return bufferOf({1, 4}, {1, 12}, 1, 12).scalarU32("stride", 16);
       },
       3110, "Validating Param[2]: stride.\nParam[2] has incorrect Value 16.\n" + kFailed},
      {"stride below the extent",
       [] {
         // A stride of 2 is below the extent 4 at buffer_dim.
         return bufferOf({1, 4}, {1, 12}, 1, 12).scalarU32("stride", 2);
       },
       3110, "Validating Param[2]: stride.\nParam[2] has incorrect Value 2.\n" + kFailed},
      {"stride not a multiple of the extent",
       [] {
         // A stride of 6 is inside [4, 12] but 6 % 4 = 2, so the divisibility check fails, this
         // time logged under stride.
         return bufferOf({1, 4}, {1, 12}, 1, 12).scalarU32("stride", 6);
       },
       3110,
       "Validating Param[2]: stride.\n"
       "stride 6 is not divisible by Shape(in[0])[buffer_dim] 4.\n" +
           kFailed},
      {"size not a multiple of the extent",
       [] {
         // buffer_size 10 is not a multiple of 4 (10 % 4 = 2).
         return bufferOf({1, 4}, {1, 10}, 1, 10);
       },
       3110,
       sizeLine + "buffer_size 10 is not divisible by Shape(in[0])[buffer_dim] 4.\n" + kFailed},
      {"zero extent is refused before dividing",
       [] {
         // A zero extent is reported before any modulo by it would run, which avoids a division by
         // zero.
         return bufferOf({1, 0}, {1, 8}, 1, 8);
       },
       3110,
       sizeLine +
           "Shape(in[0])[buffer_dim] is 0, so buffer_size 8 and the stride cannot be divided by "
           "it.\n" +
           kFailed},
      {"buffer_dim at the rank",
       [] {
         // buffer_dim 2 equals the input rank 2, so it is out of range.
         return bufferOf({1, 4}, {1, 4}, 2, 4);
       },
       3110, "Validating Param[0]: buffer_dim.\nParam[0] has incorrect Value 2.\n" + kFailed},
      {"mode 3",
       [] {
         // Mode 3 is rejected, while mode 2 passes in the full-params case.
         return bufferOf({1, 4}, {1, 12}, 1, 12).scalarU32("stride", 8).scalarU32("mode", 3);
       },
       3110, "Validating Param[3]: mode.\nParam[3] has incorrect Value 3.\n" + kFailed},
      {"buffer_size missing",
       [] {
         // With no buffer_size param, mandatory index 1 is NULL, even though a mode param is
         // present.
         return unaryOp("Buffer", t(1, {1, 4}), t(4, {1, 4}))
             .scalarU32("buffer_dim", 1)
             .scalarU32("mode", 0);
       },
       3110, "Received NULL for mandatory Param at index 1.\n" + kFailed},
      {"unknown param",
       [] {
         // There are three params but only two are recognised names, so "axis" causes the count
         // mismatch.
         return bufferOf({4, 1}, {4, 3}, 1, 3).scalarU32("axis", 0);
       },
       3110,
       sizeLine + "Found incorrect number of found Parameters. Found 2 expected 3.\n" + kFailed},
      {"output extent differs at buffer_dim",
       [] {
         // Output dim 1 must equal buffer_size 12, not 13.
         return bufferOf({1, 4}, {1, 13}, 1, 12).scalarU32("stride", 8);
       },
       3110,
       outputLines + "Incorrect output dimension at index 1. Expected 12 but got 13.\n" + kFailed},
      {"output extent differs elsewhere",
       [] {
         // Every output dim other than buffer_dim must copy the input: index 0 must be 1, not 2.
         return bufferOf({1, 4}, {2, 12}, 1, 12).scalarU32("stride", 8);
       },
       3110,
       outputLines + "Incorrect output dimension at index 0. Expected 1 but got 2.\n" + kFailed},
      {"reset input of rank 1",
       [] {
         // The reset input must be rank 0, so a rank-1 reset tensor is rejected.
         return bufferOf({4, 1}, {4, 3}, 1, 3).input(t(2, {1}, ZIL_DATATYPE_BOOL_8));
       },
       3110, kInput1 + "Input[1] has incorrect Rank 1.\n" + kFailed},
      {"reset input of integers",
       [] {
         // The reset input must be BOOL_8, so UINT_8 is rejected on datatype.
         return bufferOf({4, 1}, {4, 3}, 1, 3).input(t(2, {}, ZIL_DATATYPE_UINT_8));
       },
       3110, kInput1 + "Input[1] has incorrect Datatype 0x108.\n" + kFailed},
  });
}

}  // namespace
}  // namespace validation_test
