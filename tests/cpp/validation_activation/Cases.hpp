// Shorthand shared by the tests of the activation, normalisation, softmax, reduction and
// quantization validators.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "validation/PerOpCases.hpp"
#include "validation/ValidationFixture.hpp"

namespace validation_test {

constexpr Zil_DataType_t kF32 = ZIL_DATATYPE_FLOAT_32;
constexpr Zil_DataType_t kF16 = ZIL_DATATYPE_FLOAT_16;
constexpr Zil_DataType_t kI32 = ZIL_DATATYPE_INT_32;
constexpr Zil_DataType_t kU32 = ZIL_DATATYPE_UINT_32;
constexpr Zil_DataType_t kI8 = ZIL_DATATYPE_INT_8;
constexpr Zil_DataType_t kBool = ZIL_DATATYPE_BOOL_8;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One op config with the given inputs and outputs.
inline OpConfigBuilder op(const std::string& opType, std::vector<TensorBuilder> inputs,
                          std::vector<TensorBuilder> outputs) {
  OpConfigBuilder config(opType);
  for (const TensorBuilder& in : inputs) config.input(in);
  for (const TensorBuilder& out : outputs) config.output(out);
  return config;
}

// A one-input, one-output op config: in[0] of id 1, out[0] of id 2.
inline OpConfigBuilder unary(const std::string& opType, TensorBuilder in, TensorBuilder out) {
  return op(opType, {std::move(in)}, {std::move(out)});
}

// A UINT_32 / INT_32 "axes" parameter holding `values` as a list.
inline OpConfigBuilder& axesU32(OpConfigBuilder& config, const std::vector<uint32_t>& values) {
  return config.tensorParamU32("axes", {static_cast<uint32_t>(values.size())}, values);
}
inline OpConfigBuilder& axesI32(OpConfigBuilder& config, const std::vector<int32_t>& values) {
  return config.tensorParam("axes", TensorBuilder(0, {static_cast<uint32_t>(values.size())}, kI32)
                                        .type(ZIL_TENSOR_TYPE_STATIC)
                                        .data(values));
}

// The lines a passing check of in[0] (a) against out[0] (b) leaves.
inline std::string sameTypeAndShape(uint32_t a, uint32_t b) {
  return sameTypeLine(a, b) + sameShapeLines(a, b);
}

inline const std::string kParams = "Validating Params.\n";

}  // namespace validation_test
