// The six shared validation bodies, called directly as the per-op validators call them.
#include <optional>

#include "Operations/SharedValidationBodies.hpp"
#include "ValidationFixture.hpp"
#include "platform/log/LoggerRegistry.hpp"

namespace validation_test {
namespace {

// Calls each shared validation body directly by passing it to expectCases instead of the full
// op-config validator, so the expected text is only what that body adds to the message. Small
// builders produce Relu-style unary configs, binary configs and pooling or resize configs.
// pool3dReplacing swaps a single standard pooling param while keeping the rest in order.
// broadcastMaxDims is checked on its own. The logical-binary test attaches a registry logger
// straight to the ValidationContext to show warnings that the message text does not keep.
OpConfigBuilder unary(TensorBuilder in, TensorBuilder out) {
  OpConfigBuilder config("Relu");
  config.input(in).output(out);
  return config;
}

// Input order matters: in0 becomes Input[0] (the datatype reference for the output) and in1
// becomes Input[1].
OpConfigBuilder binary(const char* opType, TensorBuilder in0, TensorBuilder in1,
                       TensorBuilder out) {
  OpConfigBuilder config(opType);
  config.input(in0).input(in1).output(out);
  return config;
}

// Lines a passing unary body writes before its shape checks: first the output, then the datatype
// comparison, then the rank comparison of input 1 with output 2.
const std::string kUnaryPassTail =
    "Validating Output[0] of ID 2.\n"
    "Validating tensor 1 and 2 have the same Datatype.\n"
    "Validating tensor 1 and 2 have the same Rank.\n";

TEST_F(ValidationTest, SameShapeUnaryBody) {
  expectCases(
      {
          {"same shape",
           [] {
             // Equal static shapes add one shape line and one rank line after the common tail and
             // return 0.
             return unary(t(1, {2, 3}), t(2, {2, 3}));
           },
           0,
           kUnaryPassTail + "Validating tensor 1 and 2 have the same Shape.\n"
                            "Validating tensor 1 and 2 have the same Rank.\n"},
          {"rank 0 input", [] { return unary(t(1, {}), t(2, {})); }, 3110,
           "Validating Input[0] of ID 1.\nInput[0] has incorrect Rank 0.\n"},
          {"two inputs", [] { return unary(t(1, {2}), t(2, {2})).input(t(3, {2})); }, 3110,
           "Validating Inputs.\nWrong number of Inputs 2.\n"},
          {"null-type output",
           [] { return unary(t(1, {2}), t(2, {2}).type(ZIL_TENSOR_TYPE_NULL)); }, 3110,
           "Validating Output[0] of ID 2.\nOutput[0] of ID 2 was NULL but is mandatory.\n"},
          {"data types differ", [] { return unary(t(1, {2}), t(2, {2}, ZIL_DATATYPE_INT_32)); },
           3110,
           "Validating Output[0] of ID 2.\n"
           "Validating tensor 1 and 2 have the same Datatype.\n"
           "Tensor 1 and 2 have mismatching datatypes. 0x232 != 0x32.\n"},
          {"ranks differ",
           [] {
             return unary(t(1, {2}), t(2, {2, 1}));
           },
           3110, kUnaryPassTail + "Tensor 1 and 2 have mismatching rank. 1 != 2"},
          {"static dimension differs",
           [] {
             // Dimension 1 differs (3 against 4), and the message gives the index and both sizes.
             return unary(t(1, {2, 3}), t(2, {2, 4}));
           },
           3110,
           kUnaryPassTail + "Validating tensor 1 and 2 have the same Shape.\n"
                            "Validating tensor 1 and 2 have the same Rank.\n"
                            "Tensor 1 and 2 have mismatching dimension at index 1. 3 != 4.\n"},
          {"dynamic input, version-1 output",
           [] {
             // The input's dynamic flags force a dynamic-shape comparison, which fails because a
             // version-1 output carries no dynamic dimensions.
             return unary(t(1, {2, 3}).dynamic({0, 1}), t(2, {2, 3}).version(1));
           },
           3110,
           kUnaryPassTail + "Validating tensor 1 and 2 have the same Dynamic Shape.\n"
                            "Tensor does not have any dynamic dimensions. \n"},
          {"both dynamic at the same index, sizes differ there",
           [] {
             // Both tensors mark index 1 as dynamic, so their sizes there (3 and 9) are not
             // compared and the body passes.
             return unary(t(1, {2, 3}).dynamic({0, 1}), t(2, {2, 9}).dynamic({0, 1}));
           },
           0,
           kUnaryPassTail + "Validating tensor 1 and 2 have the same Dynamic Shape.\n"
                            "Validating tensor 1 and 2 have the same Rank.\n"},
      },
      validateSameShapeUnaryCommon);
}

// The output's datatype is compared with in[0] (id 1), so in[1] may have another type without
// failing.
const std::string kBinaryOutputTail =
    "Validating Output[0] of ID 3.\nValidating tensor 1 and 3 have the same Datatype.\n";

TEST_F(ValidationTest, BroadcastBinaryBody) {
  const char* op = "ElementWisePower";
  expectCases(
      {
          {"[4, 1, 3] with [5, 1]",
           [op] {
             // Aligned from the back, [4, 1, 3] and [5, 1] pair up as 3 and 1, 1 and 5, and 4
             // alone, giving [4, 5, 3], which the output matches.
             return binary(op, t(1, {4, 1, 3}), t(2, {5, 1}), t(3, {4, 5, 3}));
           },
           0, kBinaryOutputTail},
          {"in[1] of another data type",
           [op] { return binary(op, t(1, {2}), t(2, {2}, ZIL_DATATYPE_INT_32), t(3, {2})); }, 0,
           kBinaryOutputTail},
          {"output data type differs",
           [op] { return binary(op, t(1, {2}), t(2, {2}), t(3, {2}, ZIL_DATATYPE_INT_8)); }, 3110,
           "Validating Output[0] of ID 3.\n"
           "Validating tensor 1 and 3 have the same Datatype.\n"
           "Tensor 1 and 3 have mismatching datatypes. 0x232 != 0x8.\n"},
          {"a parameter",
           [op] { return binary(op, t(1, {2}), t(2, {2}), t(3, {2})).scalarU32("p", 1); }, 3110,
           "Validating Params.\nWrong number of Parameters 1.\n"},
          {"[2, 3] with [4, 3]",
           [op] {
             // At index 0, 2 and 4 differ and neither is 1, so the two shapes cannot broadcast.
             return binary(op, t(1, {2, 3}), t(2, {4, 3}), t(3, {4, 3}));
           },
           3110,
           kBinaryOutputTail +
               "Dimension at index 0 cannot be broadcast between in[0] (2) and in[1] (4).\n"},
          {"output rank below the larger input rank",
           [op] {
             // The output rank must be the larger input rank, max(3, 2) = 3, but is 2.
             return binary(op, t(1, {4, 1, 3}), t(2, {5, 1}), t(3, {5, 3}));
           },
           3110, kBinaryOutputTail + "Expected out[0] rank to be max(3, 2) but was 2.\n"},
          {"output dimension differs",
           [op] {
             // Broadcasting gives 5 at index 1, so an output of 4 there is rejected.
             return binary(op, t(1, {4, 1, 3}), t(2, {5, 1}), t(3, {4, 4, 3}));
           },
           3110,
           kBinaryOutputTail +
               "Out[0] has incorrect dimension at index 1. Expected 5 but got 4.\n"},
          {"dynamic input, output matching the expected shape exactly",
           [op] {
             // A static 1 in in[1] broadcasts against the dynamic 2 in in[0], giving [2, 3]. An
             // output equal to that needs no dynamic flags.
             return binary(op, t(1, {2, 3}).dynamic({1, 0}), t(2, {1, 3}), t(3, {2, 3}));
           },
           0, kBinaryOutputTail},
          {"dynamic input, version-1 output of another size",
           [op] {
             // The output size 5 differs from the expected 2 at a dynamic index, which is allowed
             // only if the output can be marked dynamic, and version 1 cannot.
             return binary(op, t(1, {2, 3}).dynamic({1, 0}), t(2, {1, 3}), t(3, {5, 3}).version(1));
           },
           3110,
           kBinaryOutputTail +
               "Tensor does not have support for dynamic shape. Requires tensor version 2 or "
               "greater.\n"},
          {"dynamic input, output without flags",
           [op] {
             // A version-2 output that differs at a dynamic index must carry dynamic flags, and
             // this one carries none.
             return binary(op, t(1, {2, 3}).dynamic({1, 0}), t(2, {1, 3}), t(3, {5, 3}));
           },
           3110, kBinaryOutputTail + "Tensor does not have any dynamic dimensions\n"},
          {"dynamic input, output flag clear",
           [op] {
             // Flags exist, but index 0, where the size differs, is marked static.
             return binary(op, t(1, {2, 3}).dynamic({1, 0}), t(2, {1, 3}),
                           t(3, {5, 3}).dynamic({0, 0}));
           },
           3110,
           kBinaryOutputTail +
               "Tensor expected to have a dynamic dimension at index 0 but dimension is static.\n"},
          {"dynamic input, output dynamic there",
           [op] {
             // With index 0 marked dynamic, the output's 5 is accepted where broadcasting gives 2.
             return binary(op, t(1, {2, 3}).dynamic({1, 0}), t(2, {1, 3}),
                           t(3, {5, 3}).dynamic({1, 0}));
           },
           0, kBinaryOutputTail},
          {"dynamic against a static size other than 1",
           [op] {
             // The dynamic dimension in in[0] broadcasts only against a static 1 (the case above),
             // not against 4.
             return binary(op, t(1, {2, 3}).dynamic({1, 0}), t(2, {4, 3}), t(3, {4, 3}));
           },
           3110,
           kBinaryOutputTail +
               "Dynamic dimension at index 0 is not compatible between in[0] and in[1].\n"},
          {"flags of the shorter input are aligned at the back",
           [op] {
             // in[1]'s single flag lines up with in[0]'s index 1. A static 3 against a dynamic 3
             // is reported as incompatible at that index, counted in the longer input.
             return binary(op, t(1, {4, 3}), t(2, {3}).dynamic({1}), t(3, {4, 3}));
           },
           3110,
           kBinaryOutputTail +
               "Dynamic dimension at index 1 is not compatible between in[0] and in[1].\n"},
      },
      validateBroadcastBinaryCommon);
}

// Worked example: back-aligned maxima of [4, 1, 3] and [1, 5, 1] are 4, 5 and 3. These are
// appended after the existing 9, not written over it.
TEST(ValidationHelpers, BroadcastMaxDims) {
  std::vector<uint32_t> out{9};
  const std::vector<uint32_t> a{4, 1, 3};
  const std::vector<uint32_t> b{1, 5, 1};
  broadcastMaxDims(a, b, out);
  EXPECT_EQ(out, (std::vector<uint32_t>{9, 4, 5, 3}));  // appended
}

TEST_F(ValidationTest, LogicalBinaryBody) {
  const char* op = "ElementWiseAnd";
  const Zil_DataType_t u8 = ZIL_DATATYPE_UINT_8;
  const Zil_DataType_t b8 = ZIL_DATATYPE_BOOL_8;
  expectCases(
      {
          {"booleans", [=] { return binary(op, t(1, {2}, b8), t(2, {2}, b8), t(3, {2}, b8)); }, 0,
           "Validating Output[0] of ID 3.\n"},
          {"unsigned bytes warn and pass",
           [=] {
             // UINT_8 is accepted with a warning. The output [2, 9] passes although broadcasting
             // [2, 3] with [3] gives [2, 3], so this body checks the output rank but not its
             // dimensions.
             return binary(op, t(1, {2, 3}, u8), t(2, {3}, u8), t(3, {2, 9}, u8));
           },
           0, "Validating Output[0] of ID 3.\nOutput[0] has Datatype 0x108.\n"},
          {"output rank",
           [=] {
             // The output rank must be max(1, 3) = 3.
             return binary(op, t(1, {2}, b8), t(2, {4, 1, 2}, b8), t(3, {4, 2}, b8));
           },
           3110,
           "Validating Output[0] of ID 3.\nExpected out[0] rank to be max(1, 3) but was 2.\n"},
          {"null-type second input",
           [=] {
             // Both inputs are mandatory, so a NULL-type in[1] is refused.
             return binary(op, t(1, {2}, b8), t(2, {2}, b8).type(ZIL_TENSOR_TYPE_NULL),
                           t(3, {2}, b8));
           },
           3110, "Validating Input[1] of ID 2.\nInput[1] of ID 2 was NULL but is mandatory.\n"},
      },
      validateLogicalBinaryCommon);

  // The warnings of every tensor reach a logger at level 2 although the text keeps only the last.
  LogCapture::lines().clear();
  // error starts at 1, so the assertion proves createLogger wrote 0 into it.
  uint64_t error = 1;
  const uint64_t handle = zil::log::createLogger(LogCapture::callback, 2, &error, false, 5);
  ASSERT_EQ(error, 0u);
  // Attaches the logger to the shared context directly, with no validator handle involved.
  ValidationContext::instance().setLogHandle(handle);
  OpConfigBuilder config = binary(op, t(1, {2}, u8), t(2, {2}, u8), t(3, {2}, u8));
  EXPECT_EQ(validateLogicalBinaryCommon(config.get()), 0u);
  // All three warnings reach the logger, one per tensor.
  EXPECT_EQ(LogCapture::texts(), (std::vector<std::string>{"Input[0] has Datatype 0x108.\n",
                                                           "Input[1] has Datatype 0x108.\n",
                                                           "Output[0] has Datatype 0x108.\n"}));
  // Detaches and erases the logger so that later tests do not write to a registry entry that is
  // about to go stale.
  ValidationContext::instance().setLogHandle(0);
  zil::log::LoggerRegistry::instance().erase(handle);
}

TEST_F(ValidationTest, ComparisonBody) {
  const char* op = "ElementWiseEqual";
  const Zil_DataType_t b8 = ZIL_DATATYPE_BOOL_8;
  expectCases(
      {
          {"boolean output",
           [=] {
             // A boolean output of rank 2 passes even though broadcasting gives [2, 3], so only
             // the rank of the output is compared.
             return binary(op, t(1, {2, 3}), t(2, {3}), t(3, {2, 7}, b8));
           },
           0, "Validating Output[0] of ID 3.\n"},
          {"float output warns", [=] { return binary(op, t(1, {2}), t(2, {2}), t(3, {2})); }, 0,
           "Validating Output[0] of ID 3.\nOutput[0] has Datatype 0x232.\n"},
          {"input data types differ",
           [=] { return binary(op, t(1, {2}), t(2, {2}, ZIL_DATATYPE_INT_32), t(3, {2}, b8)); },
           3110,
           "Validating Input[1] of ID 2.\n"
           "Validating tensor 1 and 2 have the same Datatype.\n"
           "Tensor 1 and 2 have mismatching datatypes. 0x232 != 0x32.\n"},
          {"output rank",
           [=] {
             // The output rank must be max(2, 1) = 2.
             return binary(op, t(1, {2, 3}), t(2, {3}), t(3, {3}, b8));
           },
           3110,
           "Validating Output[0] of ID 3.\nExpected out[0] rank to be max(2, 1) but was 1.\n"},
      },
      validateComparisonCommon);
}

// A 3-d pooling op config with UINT_32 tensor parameters.
OpConfigBuilder pool3d(const char* opType, std::vector<uint32_t> in, std::vector<uint32_t> filter,
                       std::vector<uint32_t> stride, std::vector<uint32_t> pads,
                       std::optional<uint32_t> rounding, std::vector<uint32_t> out) {
  // Params go in a fixed order: filter_size at 0, stride at 1, pad_amount at 2 and the optional
  // rounding_mode at 3, which are the indexes the messages report.
  OpConfigBuilder config(opType);
  config.input(t(1, std::move(in))).output(t(2, std::move(out)));
  config.tensorParamU32("filter_size", {3}, filter)
      .tensorParamU32("stride", {3}, stride)
      .tensorParamU32("pad_amount", {3, 2}, pads);
  // Without rounding the config has three params. The "rounding absent" case shows that this means
  // floor.
  if (rounding) config.scalarU32("rounding_mode", *rounding);
  return config;
}

// A [3, 2] table of zeros with one row per spatial axis, matching the pad_amount shape used in
// pool3d.
const std::vector<uint32_t> kNoPads{0, 0, 0, 0, 0, 0};
const std::string kPoolPassTail =
    "Validating Output[0] of ID 2.\nValidating tensor 1 and 2 have the same Datatype.\n";

// Always uses tensor id 4, which is the id the byte-count message reports.
TensorBuilder tensorU32(std::vector<uint32_t> dims, const std::vector<uint32_t>& values) {
  return TensorBuilder(4, std::move(dims), ZIL_DATATYPE_UINT_32).data(values);
}

// A passing "PoolAvg3d" config whose parameter `name` is added by `add` instead (in its place).
OpConfigBuilder pool3dReplacing(const std::string& name,
                                const std::function<void(OpConfigBuilder&)>& add) {
  // Input [1, 8, 8, 8, 16] with filter 2 and stride 2 gives 4 on each spatial axis, so the
  // unmodified config passes.
  OpConfigBuilder config("PoolAvg3d");
  config.input(t(1, {1, 8, 8, 8, 16})).output(t(2, {1, 4, 4, 4, 16}));
  const std::pair<const char*, TensorBuilder> standard[] = {
      {"filter_size", tensorU32({3}, {2, 2, 2})},
      {"stride", tensorU32({3}, {2, 2, 2})},
      {"pad_amount", tensorU32({3, 2}, kNoPads)}};
  // Walks the standard params in order, so a replacement takes the slot of the param it replaces.
  // An add that adds nothing leaves that param missing.
  for (const auto& [paramName, tensor] : standard) {
    if (name == paramName) {
      add(config);
    } else {
      config.tensorParam(paramName, tensor);
    }
  }
  return config;
}

OpConfigBuilder pool3dReplacing(const std::string& name, const TensorBuilder& tensor) {
  return pool3dReplacing(name, [&](OpConfigBuilder& config) { config.tensorParam(name, tensor); });
}

TEST_F(ValidationTest, Pool3dBody) {
  const char* avg = "PoolAvg3d";
  const char* max = "PoolMax3d";
  const std::vector<uint32_t> in{1, 8, 8, 8, 16};
  const std::vector<uint32_t> out{1, 4, 4, 4, 16};
  const std::vector<uint32_t> two{2, 2, 2};
  expectCases(
      {
          {"floor", [=] { return pool3d(avg, in, two, two, kNoPads, 0, out); }, 0, kPoolPassTail},
          {"ceiling", [=] { return pool3d(max, in, two, two, kNoPads, 1, out); }, 0, kPoolPassTail},
          {"rounding absent means floor",
           [=] { return pool3d(max, in, two, two, kNoPads, std::nullopt, out); }, 0, kPoolPassTail},
          {"depth 9, floor gives 4",
           [=] {
             // (9 - 2) / 2 + 1 rounded down is 4, so the output of depth 4 still matches.
             return pool3d(avg, {1, 9, 8, 8, 16}, two, two, kNoPads, 0, out);
           },
           0, kPoolPassTail},
          {"depth 9, ceiling gives 5",
           [=] {
             // Rounding up gives ceil(7 / 2) + 1 = 5, so ceiling mode needs depth 5.
             return pool3d(avg, {1, 9, 8, 8, 16}, two, two, kNoPads, 1, {1, 5, 4, 4, 16});
           },
           0, kPoolPassTail},
          {"depth 9, ceiling rejects 4",
           [=] {
             return pool3d(avg, {1, 9, 8, 8, 16}, two, two, kNoPads, 1, out);
           },
           3110, kPoolPassTail + "Incorrect output dimension at index 1. Expected 5 but got 4.\n"},
          {"padding counts on its axis",
           [=] {
             // Padding adds 1 on each side of depth 8, giving 10. A filter of 10 then leaves (10 -
             // 10) / 2 + 1 = 1.
             return pool3d(avg, in, {10, 2, 2}, two, {1, 1, 0, 0, 0, 0}, 0, {1, 1, 4, 4, 16});
           },
           0, kPoolPassTail},
          {"filter deeper than the padded input",
           [=] {
             // Without padding, depth 8 is smaller than the filter of 10, reported against output
             // index 1.
             return pool3d(avg, in, {10, 2, 2}, two, kNoPads, 0, out);
           },
           3110,
           kPoolPassTail + "Filter size at output index 1 exceeds padded output dimension.\n"},
          {"channel differs",
           [=] {
             // The channel at index 4 must equal the input's 16.
             return pool3d(avg, in, two, two, kNoPads, 0, {1, 4, 4, 4, 8});
           },
           3110, kPoolPassTail + "Incorrect output dimension at index 4. Expected 16 but got 8.\n"},
          {"PoolMax3d with 5 params",
           [=] { return pool3d(max, in, two, two, kNoPads, 0, out).scalarBool("x", true); }, 3110,
           "Validating Params.\nWrong number of Parameters 5.\n"},
          {"PoolAvg3d with 5 params",
           [=] {
             // PoolAvg3d accepts a fifth param, count_pad_for_edges. The case above shows
             // PoolMax3d refusing five.
             return pool3d(avg, in, two, two, kNoPads, 0, out)
                 .scalarBool("count_pad_for_edges", true);
           },
           0, kPoolPassTail},
          {"another op type", [=] { return pool3d("PoolMax2d", in, two, two, kNoPads, 0, out); },
           3110, "Validating Params.\n"},
          {"input rank",
           [=] {
             // The input must have rank 5.
             return pool3d(avg, {1, 8, 8, 16}, two, two, kNoPads, 0, out);
           },
           3110, "Validating Input[0] of ID 1.\nInput[0] has incorrect Rank 4.\n"},
          {"output rank",
           [=] {
             return pool3d(avg, in, two, two, kNoPads, 0, {1, 4, 4, 16});
           },
           3110, "Validating Output[0] of ID 2.\nOutput[0] has incorrect Rank 4.\n"},
          {"zero stride",
           [=] {
             // A stride of 0 at any axis is refused, and the message reports the value.
             return pool3d(avg, in, two, {2, 0, 2}, kNoPads, 0, out);
           },
           3110, "Validating Param[1]: stride.\nParam[1] has incorrect Value 0.\n"},
          {"rounding mode 2", [=] { return pool3d(avg, in, two, two, kNoPads, 2, out); }, 3110,
           "Validating Param[3]: rounding_mode.\nParam[3] has incorrect Value 2.\n"},
          {"rounding mode of another data type",
           [=] {
             // rounding_mode must be UINT_32, so an INT_32 value fails on datatype at index 3.
             return pool3d(avg, in, two, two, kNoPads, std::nullopt, out)
                 .scalarI32("rounding_mode", 1);
           },
           3110, "Validating Param[3]: rounding_mode.\nParam[3] has incorrect Datatype 0x32.\n"},
          {"filter of two values",
           [] {
             // filter_size must have dimensions [3].
             return pool3dReplacing("filter_size", tensorU32({2}, {2, 2}));
           },
           3110,
           "Validating Param[0]: filter_size.\n"
           "Incorrect Filter Size dimension at index 0. Expected 3 but got 2.\n"},
          {"filter buffer shorter than its shape",
           [] {
             // Three UINT_32 values need 3 × 4 = 12 bytes, so an 8-byte buffer fails.
             return pool3dReplacing("filter_size", tensorU32({3}, {2, 2, 2}).dataSize(8));
           },
           3110,
           "Validating Param[0]: filter_size.\n"
           "Tensor 4 has 8 bytes of data but its dimensions need 12.\n"},
          {"filter given as a scalar",
           [] {
             // A scalar in the tensor slot is refused, and the message gives its param type.
             return pool3dReplacing("filter_size", [](OpConfigBuilder& config) {
               config.scalarU32("filter_size", 2);
             });
           },
           3110,
           "Validating Param[0]: filter_size.\n"
           "Param filter_size expected to be tensor but is of type 0x0.\n"},
          {"filter of type NULL",
           [] {
             return pool3dReplacing("filter_size",
                                    tensorU32({3}, {2, 2, 2}).type(ZIL_TENSOR_TYPE_NULL));
           },
           3110, "Validating Param[0]: filter_size.\nParam 0 is null but is mandatory.\n"},
          {"filter of signed integers",
           [] {
             return pool3dReplacing("filter_size",
                                    tensorU32({3}, {2, 2, 2}).dataType(ZIL_DATATYPE_INT_32));
           },
           3110, "Validating Param[0]: filter_size.\nParam[0] has incorrect Datatype 0x32.\n"},
          {"stride of four values",
           [] {
             return pool3dReplacing("stride", tensorU32({4}, {2, 2, 2, 2}));
           },
           3110,
           "Validating Param[1]: stride.\n"
           "Incorrect Stride dimension at index 0. Expected 3 but got 4.\n"},
          {"stride missing",
           [] {
             // Adds nothing for stride. The extra rounding_mode makes three params (filter_size,
             // pad_amount, rounding_mode), and slot 1 is reported missing.
             return pool3dReplacing("stride", [](OpConfigBuilder&) {})
                 .scalarU32("rounding_mode", 0);
           },
           3110, "Received NULL for mandatory Param at index 1.\n"},
          {"pad amount rows",
           [] {
             // pad_amount must have 3 rows, one per spatial axis.
             return pool3dReplacing("pad_amount", tensorU32({2, 2}, {0, 0, 0, 0}));
           },
           3110,
           "Validating Param[2]: pad_amount.\n"
           "Incorrect Pad Amount dimension at index 0. Expected 3 but got 2.\n"},
          {"pad amount columns",
           [] {
             // Each pad_amount row must have 2 columns.
             return pool3dReplacing("pad_amount", tensorU32({3, 3}, std::vector<uint32_t>(9, 0)));
           },
           3110,
           "Validating Param[2]: pad_amount.\n"
           "Incorrect Pad Amount dimension at index 1. Expected 2 but got 3.\n"},
      },
      validatePool3dCommon);
}

// Builds a config with one input and one output and no params. Each case then adds the params it
// needs.
OpConfigBuilder resize(const char* opType, std::vector<uint32_t> in, std::vector<uint32_t> out) {
  OpConfigBuilder config(opType);
  config.input(t(1, std::move(in))).output(t(2, std::move(out)));
  return config;
}

TEST_F(ValidationTest, ResizeBody) {
  const char* nearest = "ResizeNearestNeighbor";
  const char* bilinear = "ResizeBilinear";
  const std::vector<uint32_t> in{1, 4, 4, 3};
  const std::vector<uint32_t> out{1, 8, 8, 3};
  const std::string passTail =
      "Validating Output[0] of ID 2.\nValidating tensor 1 and 2 have the same Datatype.\n";
  expectCases(
      {
          {"no params", [=] { return resize(nearest, in, out); }, 0, passTail},
          {"height and width are free",
           [=] {
             // Height and width of the output are not checked, so [1, 9, 2, 3] passes.
             return resize(bilinear, in, {1, 9, 2, 3});
           },
           0, passTail},
          {"all three bilinear params",
           [=] {
             return resize(bilinear, in, out)
                 .scalarBool("antialias", true)
                 .scalarBool("align_corners", true)
                 .scalarBool("half_pixel_centers", false);
           },
           0, passTail},
          {"both corner rules true",
           [=] {
             // align_corners and half_pixel_centers may not both be true, and the conflict is
             // reported at the second of them, index 1.
             return resize(nearest, in, out)
                 .scalarBool("align_corners", true)
                 .scalarBool("half_pixel_centers", true);
           },
           3110, "Validating Param[1]: half_pixel_centers.\nParam[1] has incorrect Value 1.\n"},
          {"both corner rules true, antialias looked at last",
           [=] {
             // On ResizeBilinear, the same conflict is reported at antialias, index 2, the param
             // checked last.
             return resize(bilinear, in, out)
                 .scalarBool("align_corners", true)
                 .scalarBool("half_pixel_centers", true)
                 .scalarBool("antialias", false);
           },
           3110, "Validating Param[2]: antialias.\nParam[2] has incorrect Value 1.\n"},
          {"an unknown param",
           [=] {
             // ResizeNearestNeighbor does not look for antialias, so it finds only 1 of the 2
             // params it was given.
             return resize(nearest, in, out)
                 .scalarBool("align_corners", false)
                 .scalarBool("antialias", false);
           },
           3110,
           "Validating Param[0]: align_corners.\n"
           "Found incorrect number of found Parameters. Found 1 expected 2.\n"},
          {"nearest with three params",
           [=] {
             // ResizeNearestNeighbor takes at most two params.
             return resize(nearest, in, out)
                 .scalarBool("align_corners", false)
                 .scalarBool("half_pixel_centers", false)
                 .scalarBool("antialias", false);
           },
           3110, "Validating Params.\nWrong number of Parameters 3.\n"},
          {"a param of another data type",
           [=] { return resize(bilinear, in, out).scalarU32("antialias", 1); }, 3110,
           "Validating Param[0]: antialias.\nParam[0] has incorrect Datatype 0x132.\n"},
          {"another op type", [=] { return resize("Resize", in, out); }, 3110,
           "Validating Params.\n"},
          {"input rank",
           [=] {
             // The input must have rank 4.
             return resize(nearest, {4, 4, 3}, out);
           },
           3110, "Validating Input[0] of ID 1.\nInput[0] has incorrect Rank 3.\n"},
          {"batch differs",
           [=] {
             // The batch at index 0 must match the input.
             return resize(nearest, in, {2, 8, 8, 3});
           },
           3110, passTail + "Incorrect batch output dimension at index 0. Expected 1 but got 2"},
          {"channel differs",
           [=] {
             // The channel at index 3 must match the input.
             return resize(nearest, in, {1, 8, 8, 4});
           },
           3110, passTail + "Incorrect output channel dimension at index 3. Expected 3 but got 4"},
      },
      validateResizeCommon);
}

}  // namespace
}  // namespace validation_test
