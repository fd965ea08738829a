// The element-wise binary validators (the twenty named op types and the generic
// "ElementWiseBinary") and the mux and select validators, run through the validate entry.
#include <set>
#include <string>

#include "Operations/ElementWiseBinaryValidators.hpp"
#include "PerOpCases.hpp"
#include "ValidationFixture.hpp"

namespace validation_test {
namespace {

// Shorthand data types for the cases below; a tensor built without a type argument uses the
// builder's default.
constexpr Zil_DataType_t kF32 = ZIL_DATATYPE_FLOAT_32;
constexpr Zil_DataType_t kF16 = ZIL_DATATYPE_FLOAT_16;
constexpr Zil_DataType_t kI32 = ZIL_DATATYPE_INT_32;
constexpr Zil_DataType_t kU32 = ZIL_DATATYPE_UINT_32;
constexpr Zil_DataType_t kBool = ZIL_DATATYPE_BOOL_8;

// Expected text is every progress line logged, joined in order, so even passing cases list the
// lines logged on the way. The first string is the line logged when validation reaches output 3.
// The second is the datatype comparison between tensors 1 and 3.
const std::string kOutput3 = "Validating Output[0] of ID 3.\n";
const std::string kSameType13 = "Validating tensor 1 and 3 have the same Datatype.\n";

// Inputs are added in list order, so a tensor's position in the list is the index that messages
// print as Input[n]. The single output is added last, and the builder is returned by value so
// callers can keep chaining params or inputs.
OpConfigBuilder op(const char* opType, std::initializer_list<TensorBuilder> inputs,
                   TensorBuilder out) {
  OpConfigBuilder config(opType);
  for (const TensorBuilder& in : inputs) config.input(in);
  config.output(out);
  return config;
}

// Two-input form of op: in0 becomes Input[0] and in1 becomes Input[1].
OpConfigBuilder binary(const char* opType, TensorBuilder in0, TensorBuilder in1,
                       TensorBuilder out) {
  return op(opType, {in0, in1}, out);
}

// The generic validator chooses its body from a uint32 scalar param named "operation".
// GenericBinaryParam shows that another datatype, a tensor or another name for this param is
// rejected.
OpConfigBuilder generic(uint32_t operation, TensorBuilder in0, TensorBuilder in1,
                        TensorBuilder out) {
  OpConfigBuilder config = binary("ElementWiseBinary", in0, in1, out);
  config.scalarU32("operation", operation);
  return config;
}

// Each named op type takes its shared body: non-broadcastable float inputs fail every body that
// compares shapes and pass the logical and comparison ones ("ElementWiseLess" compares shapes
// after its body).
TEST_F(ValidationTest, NamedBinaryOpTypesUseTheirBodies) {
  // The types are grouped by the outcome they expect. With inputs [2, 3] and [4, 3], dimension 0
  // (2 against 4) cannot broadcast, so a body's result shows whether it compares shapes at all.
  const std::set<std::string> logical{"ElementWiseAnd", "ElementWiseOr", "ElementWiseXor"};
  const std::set<std::string> comparison{"ElementWiseEqual", "ElementWiseGreater",
                                         "ElementWiseGreaterEqual", "ElementWiseLessEqual",
                                         "ElementWiseNotEqual"};
  const std::vector<std::string> shapeChecking{
      "ElementWiseAdd",      "ElementWiseDivide",
      "ElementWiseFloorDiv", "ElementWiseFmod",
      "ElementWiseMaximum",  "ElementWiseMinimum",
      "ElementWiseMod",      "ElementWiseMultiply",
      "ElementWisePower",    "ElementWiseSquaredDifference",
      "ElementWiseSubtract"};
  std::vector<ValidationCase> cases;
  // The builder lambda captures opType by value because expectCases runs it after the loop
  // variable that supplied the name is gone.
  const auto add = [&cases](const std::string& opType, ValidationStatus status,
                            const std::string& message) {
    cases.push_back({opType,
                     [opType] {
                       return binary(opType.c_str(), t(1, {2, 3}), t(2, {4, 3}), t(3, {4, 3}));
                     },
                     status, message});
  };
  // Logical bodies accept the non-broadcastable shapes with status 0; their only extra line is the
  // datatype message for output 3.
  for (const std::string& opType : logical) {
    add(opType, 0, kOutput3 + "Output[0] has Datatype 0x232.\n");
  }
  // Comparison bodies behave like the logical ones here: status 0, with only the datatype message
  // for output 3.
  for (const std::string& opType : comparison) {
    add(opType, 0, kOutput3 + "Output[0] has Datatype 0x232.\n");
  }
  // Shape-checking bodies first log the datatype comparison of tensors 1 and 3, then stop at index
  // 0, naming the inputs in[0] and in[1].
  for (const std::string& opType : shapeChecking) {
    add(opType, 3110,
        kOutput3 + kSameType13 +
            "Dimension at index 0 cannot be broadcast between in[0] (2) and in[1] (4).\n" +
            kFailed);
  }
  // Less fails earlier than the others, while validating Input[1], and its message names the
  // inputs input[0] and input[1].
  add("ElementWiseLess", 3110,
      "Validating Input[1] of ID 2.\n"
      "Dimension at index 0 cannot be broadcast between input[0] (2) and input[1] (4).\n" +
          kFailed);
  // 3 logical, 5 comparison, 11 shape-checking and Less give 20, one case per named op type.
  ASSERT_EQ(cases.size(), 20u);
  expectCases(cases);
}

TEST_F(ValidationTest, NamedBinaryRules) {
  expectCases({
      {"add broadcasts [2, 3] with [3]",
       [] {
         // [3] lines up with the trailing dimension of [2, 3], so the broadcast result is [2, 3]
         // and matches the output.
         return binary("ElementWiseAdd", t(1, {2, 3}), t(2, {3}), t(3, {2, 3}));
       },
       0, kOutput3},
      {"add of float32 and float16",
       [] {
         // The mismatch between in0 and in1 is caught while validating Input[1], before the output
         // is reached.
         return binary("ElementWiseAdd", t(1, {2, 3}), t(2, {3}, kF16), t(3, {2, 3}));
       },
       3110,
       "Validating Input[1] of ID 2.\n"
       "Validating tensor 1 and 2 have the same Datatype.\n"
       "Tensor 1 and 2 have mismatching datatypes. 0x232 != 0x216.\n" +
           kFailed},
      {"add of a sparse and a dense input",
       [] {
         // Density is compared while validating Input[1]: a sparse first input and a dense second
         // one fail there.
         return binary("ElementWiseAdd", sparse(1, {2, 3}), t(2, {3}), t(3, {2, 3}));
       },
       3110,
       "Validating Input[1] of ID 2.\nInputs and outputs must be all dense or all sparse.\n" +
           kFailed},
      {"add of sparse inputs into a dense output",
       [] {
         // With both inputs sparse, the mix is found only when the dense output is reached.
         return binary("ElementWiseAdd", sparse(1, {2, 3}), sparse(2, {3}), t(3, {2, 3}));
       },
       3110, kOutput3 + "Inputs and outputs must be all dense or all sparse.\n" + kFailed},
      {"add, all sparse",
       [] {
         // With every tensor sparse, the check passes and the log is the same as for dense add.
         return binary("ElementWiseAdd", sparse(1, {2, 3}), sparse(2, {3}), sparse(3, {2, 3}));
       },
       0, kOutput3},
      {"power of float32 by int32",
       [] { return binary("ElementWisePower", t(1, {2}), t(2, {2}, kI32), t(3, {2})); }, 0,
       kOutput3 + kSameType13},
      {"subtract of float32 and int32",
       [] { return binary("ElementWiseSubtract", t(1, {2}), t(2, {2}, kI32), t(3, {2})); }, 3110,
       "Validating Input[1] of ID 2.\n"
       "Validating tensor 1 and 2 have the same Datatype.\n"
       "Tensor 1 and 2 have mismatching datatypes. 0x232 != 0x32.\n" +
           kFailed},
      {"mod of int32",
       [] { return binary("ElementWiseMod", t(1, {2}, kI32), t(2, {2}, kI32), t(3, {2}, kI32)); },
       0, "Validating Input[0] of ID 1.\n"},
      // The text has no newline, so the entry's line runs on.
      {"mod of float32", [] { return binary("ElementWiseMod", t(1, {2}), t(2, {2}), t(3, {2})); },
       3110, "Validating Input[0] of ID 1.\nInput[0] has incorrect data type 0x232." + kFailed},
      {"mod of float16",
       [] { return binary("ElementWiseMod", t(1, {2}, kF16), t(2, {2}, kF16), t(3, {2}, kF16)); },
       3110, "Validating Input[0] of ID 1.\nInput[0] has incorrect data type 0x216." + kFailed},
      {"greater compares no dimension",
       [] {
         // Greater accepts an output of [7, 7] for inputs [2, 3] and [4, 3]: no dimension is
         // compared.
         return binary("ElementWiseGreater", t(1, {2, 3}), t(2, {4, 3}), t(3, {7, 7}, kBool));
       },
       0, kOutput3},
      {"less broadcasts into the output",
       [] {
         // Less right-aligns [2, 1, 3] and [4, 1] as [2, 1, 3] and [1, 4, 1], and each size-1 side
         // takes the other's size, giving [2, 4, 3].
         return binary("ElementWiseLess", t(1, {2, 1, 3}), t(2, {4, 1}), t(3, {2, 4, 3}, kBool));
       },
       0, kOutput3},
      {"less into an output of another shape",
       [] {
         // The inputs are the same as in the case before, but the last output dimension 1 differs
         // from the computed [2, 4, 3], and the message prints both shapes.
         return binary("ElementWiseLess", t(1, {2, 1, 3}), t(2, {4, 1}), t(3, {2, 4, 1}, kBool));
       },
       3110,
       kOutput3 + "Output[0] has incorrect dimensions [2, 4, 1]. Expected dimensions [2, 4, 3].\n" +
           kFailed},
      {"and of booleans, output rank not the larger",
       [] {
         // The output rank must be max(2, 1) = 2. A rank-3 output is rejected even though its
         // extra leading dimension is 1.
         return binary("ElementWiseAnd", t(1, {2, 3}, kBool), t(2, {3}, kBool),
                       t(3, {1, 2, 3}, kBool));
       },
       3110, kOutput3 + "Expected out[0] rank to be max(2, 1) but was 3.\n" + kFailed},
  });
}

TEST_F(ValidationTest, LogicalBinaryOfFloatsWarnsForEachTensor) {
  // At level 2 the captured lines are only the datatype messages, without the progress lines that
  // expectCases compares. Clearing first keeps earlier output out of the comparison.
  ASSERT_EQ(createValidationLogger(m_handle, LogCapture::callback, 2), 0u);
  LogCapture::lines().clear();
  OpConfigBuilder config = binary("ElementWiseAnd", t(1, {2, 3}), t(2, {3}), t(3, {2, 3}));
  // Float inputs to And do not reject the config: status is 0, and each of the three tensors gets
  // its own datatype line.
  EXPECT_EQ(validateOpConfig(m_handle, config.get()), 0u);
  EXPECT_EQ(LogCapture::texts(), (std::vector<std::string>{"Input[0] has Datatype 0x232.\n",
                                                           "Input[1] has Datatype 0x232.\n",
                                                           "Output[0] has Datatype 0x232.\n"}));
  // Freeing the logger keeps it from capturing lines in later tests.
  EXPECT_EQ(freeValidationLogger(m_handle), 0u);
}

TEST_F(ValidationTest, GenericBinaryParam) {
  // plain has no params, so each case adds exactly the param it tests.
  const auto plain = [] { return binary("ElementWiseBinary", t(1, {2}), t(2, {2}), t(3, {2})); };
  // The expected texts show the valid codes stop at 19: 20 is rejected as a value and 19 (Xor)
  // passes.
  expectCases({
      {"no param", plain, 3110, "Validating Params.\nWrong number of Parameters 0.\n" + kFailed},
      {"operation 20", [] { return generic(20, t(1, {2}), t(2, {2}), t(3, {2})); }, 3110,
       "Validating Param[0]: operation.\nParam[0] has incorrect Value 20.\n" + kFailed},
      {"operation as int32", [plain] { return plain().scalarI32("operation", 0); }, 3110,
       "Validating Param[0]: operation.\nParam[0] has incorrect Datatype 0x32.\n" + kFailed},
      {"operation as a tensor", [plain] { return plain().tensorParamU32("operation", {1}, {0}); },
       3110,
       "Validating Param[0]: operation.\n"
       "Param operation expected to be scalar but is of type 0x1.\n" +
           kFailed},
      {"a param of another name", [plain] { return plain().scalarU32("op", 0); }, 3110,
       "Received NULL for mandatory Param at index 0.\n" + kFailed},
      {"xor, the last code",
       [] { return generic(19, t(1, {2}, kBool), t(2, {2}, kBool), t(3, {2}, kBool)); }, 0,
       kOutput3},
  });
}

TEST_F(ValidationTest, GenericBinaryDataTypesByOperation) {
  // These codes fall into the classes that BinaryOperationClasses checks: 0 and 16 are arithmetic,
  // 6 is comparison, and 1 and 15 are logical.
  constexpr uint32_t kAdd = 0, kAnd = 1, kGreater = 6, kPower = 16, kOr = 15;
  // Logical operations check each input's datatype and the output's on their own, without
  // comparing the inputs with each other. Comparison operations compare the two inputs. Arithmetic
  // operations compare input 1 with the output, except Power, whose int32 exponent passes.
  expectCases({
      {"and of a float16 input",
       [] { return generic(kAnd, t(1, {2}, kF16), t(2, {2}, kBool), t(3, {2}, kBool)); }, 3110,
       "Validating Input[0] of ID 1.\n"
       "input[0] has incorrect Datatype 0x216 which is not supported by Logical Operations.\n" +
           kFailed},
      {"or of a float32 second input",
       [] { return generic(kOr, t(1, {2}, kBool), t(2, {2}, kF32), t(3, {2}, kBool)); }, 3110,
       "Validating Input[1] of ID 2.\n"
       "input[1] has incorrect Datatype 0x232 which is not supported by Logical Operations.\n" +
           kFailed},
      {"and of booleans into float16",
       [] { return generic(kAnd, t(1, {2}, kBool), t(2, {2}, kBool), t(3, {2}, kF16)); }, 0,
       kOutput3},
      {"and of booleans into float32",
       [] { return generic(kAnd, t(1, {2}, kBool), t(2, {2}, kBool), t(3, {2}, kF32)); }, 3110,
       kOutput3 +
           "output[0] has incorrect Datatype 0x232 which is not supported by Logical "
           "Operations.\n" +
           kFailed},
      {"and of int32 and uint32 (types not compared)",
       [] { return generic(kAnd, t(1, {2}, kI32), t(2, {2}, kU32), t(3, {2}, kBool)); }, 0,
       kOutput3},
      {"greater into booleans",
       [] { return generic(kGreater, t(1, {2}), t(2, {2}), t(3, {2}, kBool)); }, 0, kOutput3},
      {"greater into int32 warns",
       [] { return generic(kGreater, t(1, {2}), t(2, {2}), t(3, {2}, kI32)); }, 0,
       kOutput3 + "Output[0] has Datatype 0x32.\n"},
      {"greater of float32 and float16",
       [] { return generic(kGreater, t(1, {2}), t(2, {2}, kF16), t(3, {2}, kBool)); }, 3110,
       "Validating Input[1] of ID 2.\n"
       "Validating tensor 1 and 2 have the same Datatype.\n"
       "Tensor 1 and 2 have mismatching datatypes. 0x232 != 0x216.\n" +
           kFailed},
      {"power of float32 by int32",
       [] { return generic(kPower, t(1, {2}), t(2, {2}, kI32), t(3, {2})); }, 0,
       kOutput3 + kSameType13},
      {"add into another data type",
       [] { return generic(kAdd, t(1, {2}), t(2, {2}), t(3, {2}, kF16)); }, 3110,
       kOutput3 + kSameType13 + "Tensor 1 and 3 have mismatching datatypes. 0x232 != 0x216.\n" +
           kFailed},
  });
}

TEST_F(ValidationTest, GenericBinaryShapes) {
  constexpr uint32_t kAdd = 0;
  // Input 1 is [5, 3] with dimension 0 flagged dynamic and dimension 1 static; each case calls the
  // lambda to get a fresh builder.
  const auto dynamicIn0 = [] { return t(1, {5, 3}).dynamic({1, 0}); };
  // Prefix for failures reported while validating Input[1], after its datatype comparison with
  // tensor 1.
  const std::string inputTail =
      "Validating Input[1] of ID 2.\nValidating tensor 1 and 2 have the same Datatype.\n";
  expectCases({
      {"[4, 1, 3] with [5, 1]",
       [] {
         // [4, 1, 3] and [5, 1] right-align to [4, 1, 3] and [1, 5, 1], and the size-1 entries
         // take the other side's size, giving [4, 5, 3].
         return generic(kAdd, t(1, {4, 1, 3}), t(2, {5, 1}), t(3, {4, 5, 3}));
       },
       0, kOutput3 + kSameType13},
      {"[2, 3] with [4, 3]",
       [] {
         // 2 against 4 at index 0 fails during the Input[1] step, before the output is reached.
         return generic(kAdd, t(1, {2, 3}), t(2, {4, 3}), t(3, {4, 3}));
       },
       3110,
       inputTail + "Dimension at index 0 cannot be broadcast between in[0] (2) and in[1] (4).\n" +
           kFailed},
      {"output rank",
       [] {
         // The output rank must be max(3, 2) = 3, so a rank-2 output is rejected.
         return generic(kAdd, t(1, {4, 1, 3}), t(2, {5, 1}), t(3, {5, 3}));
       },
       3110,
       kOutput3 + kSameType13 + "Expected out[0] rank to be max(3, 2) but was 2.\n" + kFailed},
      {"output dimension",
       [] {
         // Index 2 is expected to be 3 (from the last input dimension) but is 4.
         return generic(kAdd, t(1, {4, 1, 3}), t(2, {5, 1}), t(3, {4, 5, 4}));
       },
       3110,
       kOutput3 + kSameType13 +
           "Out[0] has incorrect dimension at index 2. Expected 3 but got 4.\n" + kFailed},
      {"dynamic input, output of the expected sizes, version 1",
       [=] {
         // A version-1 output with static sizes equal to the dynamic input's [5, 3] passes, so no
         // dynamic flag is needed when the sizes agree.
         return generic(kAdd, dynamicIn0(), t(2, {1, 3}), t(3, {5, 3}).version(1));
       },
       0, kOutput3 + kSameType13},
      {"dynamic input, output dynamic there of another size",
       [=] {
         // When the output flags dimension 0 as dynamic, its size (7 against 5) is not compared.
         return generic(kAdd, dynamicIn0(), t(2, {1, 3}), t(3, {7, 3}).dynamic({1, 0}));
       },
       0, kOutput3 + kSameType13},
      {"dynamic input, version-2 output of another size, static there",
       [=] {
         // Here the output is dynamic-capable but leaves dimension 0 static. Because its size
         // differs, the validator asks for a dynamic flag there.
         return generic(kAdd, dynamicIn0(), t(2, {1, 3}), t(3, {7, 3}).dynamic({0, 0}));
       },
       3110,
       kOutput3 + kSameType13 +
           "Tensor expected to have a dynamic dimension at index 0 but dimension is static.\n" +
           kFailed},
      {"dynamic input, version-1 output of another size",
       [=] {
         // A version-1 output cannot carry dynamic dimensions, so the differing size is reported
         // as a missing version instead.
         return generic(kAdd, dynamicIn0(), t(2, {1, 3}), t(3, {7, 3}).version(1));
       },
       3110,
       kOutput3 + kSameType13 +
           "Tensor does not have support for dynamic shape. Requires tensor version 2 or "
           "greater.\n" +
           kFailed},
      {"dynamic against a static size other than 1",
       [=] {
         // The dynamic dimension 0 of in[0] can pair with a static 1 (as in the cases above) but
         // not with a static 4.
         return generic(kAdd, dynamicIn0(), t(2, {4, 3}), t(3, {4, 3}));
       },
       3110,
       inputTail + "Dynamic dimension at index 0 is not compatible between in[0] and in[1].\n" +
           kFailed},
  });
}

TEST(ValidationHelpers, BinaryOperationClasses) {
  // Codes in neither set and below 20 are expected to be logical, and codes 20 and 21 unknown.
  // isArithmeticBinaryOperation must agree with the arithmetic set for every code checked.
  const std::set<uint32_t> arithmetic{0, 2, 4, 5, 10, 11, 12, 13, 16, 17, 18};
  const std::set<uint32_t> comparison{3, 6, 7, 8, 9, 14};
  // The loop runs two codes past the last valid code, 19, so the Unknown result is covered.
  for (uint32_t code = 0; code < 22; ++code) {
    // Tags any failing expectation with the code that produced it.
    SCOPED_TRACE(code);
    EXPECT_EQ(isArithmeticBinaryOperation(code), arithmetic.count(code) == 1);
    const BinaryOperationClass expected =
        code >= 20                   ? BinaryOperationClass::Unknown
        : arithmetic.count(code) > 0 ? BinaryOperationClass::Arithmetic
        : comparison.count(code) > 0 ? BinaryOperationClass::Comparison
                                     : BinaryOperationClass::Logical;
    EXPECT_EQ(binaryOperationClass(code), expected);
  }
}

TEST_F(ValidationTest, ElementWiseMux) {
  const std::string output4 = "Validating Output[0] of ID 4.\n";
  expectCases({
      {"selector [4], data [2, 4] and [4]",
       [] {
         // Input 0 is a uint32 selector and the rest are data inputs. Data [2, 4] and [4]
         // broadcast to [2, 4].
         return op("ElementWiseMux", {t(1, {4}, kU32), t(2, {2, 4}), t(3, {4})}, t(4, {2, 4}));
       },
       0, output4},
      {"output of another shape",
       [] {
         return op("ElementWiseMux", {t(1, {4}, kU32), t(2, {2, 4}), t(3, {4})}, t(4, {2, 1}));
       },
       3110,
       output4 + "Output has incorrect dimensions [2, 1]. Expected dimensions [2, 4].\n" + kFailed},
      {"a single input", [] { return op("ElementWiseMux", {t(1, {4}, kU32)}, t(4, {4})); }, 3110,
       "Validating Inputs.\nWrong number of Inputs 1.\n" + kFailed},
      {"rank-0 data input",
       [] {
         // A rank-0 data input is rejected while that input itself is validated.
         return op("ElementWiseMux", {t(1, {4}, kU32), t(2, {})}, t(4, {4}));
       },
       3110, "Validating Input[1] of ID 2.\nInput[1] has incorrect Rank 0.\n" + kFailed},
      {"data inputs that do not broadcast",
       [] {
         // Reported at the third input: its size 4 at dimension 0 must equal the size 2 found
         // earlier, or be 1.
         return op("ElementWiseMux", {t(1, {3}, kU32), t(2, {2, 3}), t(3, {4, 3})}, t(4, {2, 3}));
       },
       3110,
       "Validating Input[2] of ID 3.\n"
       "Data inputs cannot be broadcast at dimension 0. Input[2] has size 4, but expected 2 or "
       "1.\n" +
           kFailed},
      {"the selector's rank counts",
       [] {
         // The selector's rank of 3 sets the required output rank even though both data inputs
         // have rank 1.
         return op("ElementWiseMux", {t(1, {2, 1, 3}, kU32), t(2, {3}), t(3, {3})}, t(4, {3}));
       },
       3110,
       output4 + "Expected output rank to be 3 (max rank of data inputs), but got 1.\n" + kFailed},
      {"the selector broadcasts too",
       [] {
         // The selector [2, 1, 3] and data [3] and [5, 1] broadcast together to [2, 5, 3].
         return op("ElementWiseMux", {t(1, {2, 1, 3}, kU32), t(2, {3}), t(3, {5, 1})},
                   t(4, {2, 5, 3}));
       },
       0, output4},
  });
}

TEST_F(ValidationTest, ElementWiseSelect) {
  const std::string output4 = "Validating Output[0] of ID 4.\n";
  // Input 0 is the condition, input 1 is fixed at [1, 3] with id 2, and each case picks input 2
  // and the output.
  const auto select = [](TensorBuilder condition, TensorBuilder in2, TensorBuilder out) {
    return op("ElementWiseSelect", {condition, t(2, {1, 3}), in2}, out);
  };
  expectCases({
      {"condition [2, 1], values [1, 3] and [3]",
       [=] {
         // [2, 1], [1, 3] and [3] broadcast to [2, 3].
         return select(t(1, {2, 1}, kBool), t(3, {3}), t(4, {2, 3}));
       },
       0, output4},
      {"values that do not broadcast",
       [=] {
         // Aligned to rank 2, [1, 3] and [4] meet at index 1, where 3 and 4 cannot broadcast.
         return select(t(1, {2, 1}, kBool), t(3, {4}), t(4, {2, 3}));
       },
       3110,
       "Validating Input[2] of ID 3.\n"
       "Dimension at index 1 cannot be broadcast between input[1] (3) and input[2] (4).\n" +
           kFailed},
      {"condition and first value",
       [=] {
         // The condition [2, 2] and the first value [1, 3] clash at index 1. The pairwise checks
         // are reported under Input[2], after all three inputs are read.
         return select(t(1, {2, 2}, kBool), t(3, {1}), t(4, {2, 3}));
       },
       3110,
       "Validating Input[2] of ID 3.\n"
       "Dimension at index 1 cannot be broadcast between input[0] (2) and input[1] (3).\n" +
           kFailed},
      {"condition and second value",
       [=] {
         // The condition [2, 3] passes against the first value [1, 3] but fails against [4, 1] at
         // index 0, where 2 meets 4.
         return select(t(1, {2, 3}, kBool), t(3, {4, 1}), t(4, {2, 3}));
       },
       3110,
       "Validating Input[2] of ID 3.\n"
       "Dimension at index 0 cannot be broadcast between input[0] (2) and input[2] (4).\n" +
           kFailed},
      {"output rank",
       [=] {
         // The required rank is the largest of the three input ranks, 2.
         return select(t(1, {2, 1}, kBool), t(3, {3}), t(4, {3}));
       },
       3110, output4 + "Expected output[0] rank to be max(2, 2, 1) but was 1.\n" + kFailed},
      {"output of another shape",
       [=] {
         // The broadcast of [2, 1], [1, 3] and [3] is [2, 3], so [2, 1] is rejected.
         return select(t(1, {2, 1}, kBool), t(3, {3}), t(4, {2, 1}));
       },
       3110,
       output4 + "Output[0] has incorrect dimensions [2, 1]. Expected dimensions [2, 3].\n" +
           kFailed},
      {"two inputs",
       [] {
         // Select needs exactly three inputs, and the count is checked before any tensor.
         return op("ElementWiseSelect", {t(1, {2}, kBool), t(2, {2})}, t(4, {2}));
       },
       3110, "Validating Inputs.\nWrong number of Inputs 2.\n" + kFailed},
      {"rank-0 float condition warns first",
       [=] {
         // The float condition logs its datatype line first and only then fails the rank check, so
         // datatype is checked before rank.
         return select(t(1, {}), t(3, {3}), t(4, {1, 3}));
       },
       3110,
       "Validating Input[0] of ID 1.\nInput[0] has Datatype 0x232.\nInput[0] has incorrect Rank "
       "0.\n" +
           kFailed},
  });
}

TEST_F(ValidationTest, SelectAndMuxWarnAndGoOn) {
  // The same level-2 capture as in LogicalBinaryOfFloatsWarnsForEachTensor. Clearing first keeps
  // the comparison to these two validations.
  ASSERT_EQ(createValidationLogger(m_handle, LogCapture::callback, 2), 0u);
  LogCapture::lines().clear();
  // A float condition warns but still returns status 0.
  OpConfigBuilder select =
      op("ElementWiseSelect", {t(1, {2, 1}), t(2, {1, 3}), t(3, {3})}, t(4, {2, 3}));
  EXPECT_EQ(validateOpConfig(m_handle, select.get()), 0u);
  // An int32 selector warns but passes, and a mux with a single data input is accepted.
  OpConfigBuilder mux = op("ElementWiseMux", {t(1, {3}, kI32), t(2, {3})}, t(4, {3}));
  EXPECT_EQ(validateOpConfig(m_handle, mux.get()), 0u);
  // Each config yields exactly one warning, in the order the configs were validated.
  EXPECT_EQ(LogCapture::texts(), (std::vector<std::string>{"Input[0] has Datatype 0x232.\n",
                                                           "Input[0] has Datatype 0x32.\n"}));
  EXPECT_EQ(freeValidationLogger(m_handle), 0u);
}

}  // namespace
}  // namespace validation_test
