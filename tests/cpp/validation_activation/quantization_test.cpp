// The quantization and value-test validators.
#include "Cases.hpp"

namespace validation_test {
namespace {

// A short name for the unsigned 8-bit fixed-point type used on the quantized side.
constexpr Zil_DataType_t kUfx8 = ZIL_DATATYPE_UFIXED_POINT_8;

// Quantize logs its shape lines output first (2, 1), while Dequantize logs input first (1, 2). The
// Quantize output accepts kUfx8 and SFIXED_POINT_32 but rejects UFIXED_POINT_2 and int8.
TEST_F(ValidationTest, QuantizeAndDequantize) {
  expectCases({
      {"quantize float16 into ufixed 8",
       [] {
         // A rank-2 float16 input into a kUfx8 output of the same shape passes.
         return unary("Quantize", t(1, {2, 3}, kF16), t(2, {2, 3}, kUfx8));
       },
       0, outputLine(0, 2) + sameShapeLines(2, 1)},
      {"quantize warns before the rank",
       [] { return unary("Quantize", t(1, {}, kF16), t(2, {}, kUfx8)); }, 3110,
       kInput0 + "Input[0] has Datatype 0x216.\nInput[0] has incorrect Rank 0.\n" + kFailed},
      {"quantize into ufixed 2",
       [] { return unary("Quantize", t(1, {2}), t(2, {2}, ZIL_DATATYPE_UFIXED_POINT_2)); }, 3110,
       outputLine(0, 2) + "Output[0] has incorrect Datatype 0x402.\n" + kFailed},
      {"quantize into int8", [] { return unary("Quantize", t(1, {2}), t(2, {2}, kI8)); }, 3110,
       outputLine(0, 2) + "Output[0] has incorrect Datatype 0x8.\n" + kFailed},
      {"quantize into another shape",
       [] { return unary("Quantize", t(1, {2}), t(2, {3}, ZIL_DATATYPE_SFIXED_POINT_32)); }, 3110,
       outputLine(0, 2) + sameShapeLines(2, 1) +
           "Tensor 2 and 1 have mismatching dimension at index 0. 3 != 2.\n" + kFailed},
      {"dequantize ufixed 8 into float32",
       [] {
         // A kUfx8 input into the default float output of the same shape passes.
         return unary("Dequantize", t(1, {2, 3}, kUfx8), t(2, {2, 3}));
       },
       0, outputLine(0, 2) + sameShapeLines(1, 2)},
      {"dequantize float32: the type before the rank",
       [] { return unary("Dequantize", t(1, {}), t(2, {})); }, 3110,
       kInput0 + "Input[0] has incorrect Datatype 0x232.\n" + kFailed},
      {"dequantize of rank 0", [] { return unary("Dequantize", t(1, {}, kUfx8), t(2, {})); }, 3110,
       kInput0 + "Input[0] has incorrect Rank 0.\n" + kFailed},
  });
}

// The slope, in[1], passes at ranks 1 to 4 but fails at 0 and 5. The output must have rank 4, and
// its sizes are not compared.
TEST_F(ValidationTest, Prelu) {
  const auto prelu = [](std::vector<uint32_t> slope, std::vector<uint32_t> out) {
    // in[0] is always [1, 8, 8, 16], so only the slope and output shapes vary.
    return op("Prelu", {t(1, {1, 8, 8, 16}), t(2, slope)}, {t(3, out)});
  };
  // The passing log names only the datatype of ids 1 and 3, with no shape line.
  const std::string passed =
      outputLine(0, 3) + "Validating tensor 1 and 3 have the same Datatype.\n";
  expectCases({
      {"slope [16]",
       [prelu] {
         // A slope of the last size alone, 16, passes.
         return prelu({16}, {1, 8, 8, 16});
       },
       0, passed},
      {"slope [1, 1, 16]",
       [prelu] {
         return prelu({1, 1, 16}, {1, 8, 8, 16});
       },
       0, passed},
      {"slope of the input's shape, output of other sizes",
       [prelu] {
         // The output is [1, 4, 4, 16] and still passes, since only its rank is checked.
         return prelu({1, 8, 8, 16}, {1, 4, 4, 16});
       },
       0, passed},
      {"slope of rank 5",
       [prelu] {
         // A rank-5 slope fails even though its trailing sizes match in[0].
         return prelu({1, 1, 8, 8, 16}, {1, 8, 8, 16});
       },
       3110, kInput1 + "Input[1] has incorrect Rank 5.\n" + kFailed},
      {"slope of rank 0",
       [prelu] {
         return prelu({}, {1, 8, 8, 16});
       },
       3110, kInput1 + "Input[1] has incorrect Rank 0.\n" + kFailed},
      {"output of rank 3",
       [prelu] {
         // The slope is fine, so the failure is the output's rank 3.
         return prelu({16}, {8, 8, 16});
       },
       3110, outputLine(0, 3) + "Output[0] has incorrect Rank 3.\n" + kFailed},
  });
}

// The epsilon, in[1], must be one float of shape [1], and when it has data its value is
// range-checked. A NULL-typed epsilon passes whatever its shape or type.
TEST_F(ValidationTest, Logit) {
  const auto logit = [](TensorBuilder epsilon) {
    // Every case keeps in[0] and the output at [2, 3] and varies only the epsilon tensor.
    return op("Logit", {t(1, {2, 3}), std::move(epsilon)}, {t(3, {2, 3})});
  };
  const std::string passed = outputLine(0, 3) + sameTypeAndShape(1, 3);
  // 0.5 passes. 2.5 fails and is printed as 2, and NaN fails and is printed as 0. Without data the
  // value check is skipped and the case passes. With data given, one float needs 4 bytes, and
  // dataSize(2) fails.
  expectCases({
      {"epsilon 0.5", [logit] { return logit(t(2, {1}).data<float>({0.5f})); }, 0, passed},
      {"epsilon 2.5", [logit] { return logit(t(2, {1}).data<float>({2.5f})); }, 3110,
       kInput1 + "Input[1] has incorrect Value 2.\n" + kFailed},
      {"epsilon NaN", [logit] { return logit(t(2, {1}).data<float>({kNaN})); }, 3110,
       kInput1 + "Input[1] has incorrect Value 0.\n" + kFailed},
      {"epsilon without data", [logit] { return logit(t(2, {1})); }, 0, passed},
      {"epsilon with too little data",
       [logit] { return logit(t(2, {1}).data<float>({0.1f}).dataSize(2)); }, 3110,
       kInput1 + "Tensor 2 has 2 bytes of data but its dimensions need 4.\n" + kFailed},
      {"epsilon of shape [2]",
       [logit] {
         // Two elements fail the shape rule even though both values would be in range.
         return logit(t(2, {2}).data<float>({0.1f, 0.1f}));
       },
       3110, kInput1 + "Invalid epsilon in[1] dimension. Expected 1 but got 2.\n" + kFailed},
      {"epsilon of float16", [logit] { return logit(t(2, {1}, kF16)); }, 3110,
       kInput1 + "Input[1] has incorrect Datatype 0x216.\n" + kFailed},
      {"absent epsilon",
       [logit] {
         // A [2, 2] int8 epsilon passes because it is typed NULL.
         return logit(t(2, {2, 2}, kI8).type(ZIL_TENSOR_TYPE_NULL));
       },
       0, passed},
  });
}

// IsInf wants a float input and a bool output. It accepts rank 0 and up to two bool params. IsNan
// takes no params and logs its shape lines output first.
TEST_F(ValidationTest, IsInfAndIsNan) {
  // IsInf logs its shape lines input first, ids 1 then 2.
  const std::string passed12 = outputLine(0, 2) + sameShapeLines(1, 2);
  expectCases({
      {"isinf of rank 0", [] { return unary("IsInf", t(1, {}), t(2, {}, kBool)); }, 0, passed12},
      {"isinf with both params",
       [] {
         return unary("IsInf", t(1, {2}, kF16), t(2, {2}, kBool))
             .scalarBool("detect_negative", true)
             .scalarBool("detect_positive", false);
       },
       0, passed12},
      {"isinf with a uint8 param",
       [] {
         // The value is zero-initialised. The case expects the UINT_8 datatype error, not a value
         // error.
         Zil_ScalarValue_t value{};
         return unary("IsInf", t(1, {2}), t(2, {2}, kBool))
             .scalar("detect_negative", ZIL_DATATYPE_UINT_8, value);
       },
       3110,
       paramLine(0, "detect_negative") + "Param[0] has incorrect Datatype 0x108.\n" + kFailed},
      {"isinf with three params",
       [] {
         // A third bool makes the count 3 and fails before any name is looked at.
         return unary("IsInf", t(1, {2}), t(2, {2}, kBool))
             .scalarBool("detect_negative", true)
             .scalarBool("detect_positive", true)
             .scalarBool("x", true);
       },
       3110, kParams + "Wrong number of Parameters 3.\n" + kFailed},
      {"isinf of int32", [] { return unary("IsInf", t(1, {2}, kI32), t(2, {2}, kBool)); }, 3110,
       kInput0 + "Input[0] has incorrect Datatype 0x32.\n" + kFailed},
      {"isinf into float32", [] { return unary("IsInf", t(1, {2}), t(2, {2})); }, 3110,
       outputLine(0, 2) + "Output[0] has incorrect Datatype 0x232.\n" + kFailed},
      {"isnan", [] { return unary("IsNan", t(1, {2}), t(2, {2}, kBool)); }, 0,
       outputLine(0, 2) + sameShapeLines(2, 1)},
      {"isnan with a param",
       [] {
         // Even the param name IsInf accepts fails IsNan's count of 0.
         return unary("IsNan", t(1, {2}), t(2, {2}, kBool)).scalarBool("detect_negative", true);
       },
       3110, kParams + "Wrong number of Parameters 1.\n" + kFailed},
  });
}

}  // namespace
}  // namespace validation_test
