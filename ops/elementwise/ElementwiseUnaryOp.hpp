// Element-wise ops of one input whose output has the input's shape: the generic unary op
// ("operation" selects one of sixteen operations), Erf, Logit, IsInf and IsNan.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

// Operation codes of "operation".
enum class ElementwiseUnaryOperation : uint32_t {
  ABS = 0,
  ASIN = 1,
  ATAN = 2,
  CEIL = 3,
  COS = 4,
  EXP = 5,
  FLOOR = 6,
  LOG = 7,
  NEG = 8,
  NOT = 9,
  RECIPROCAL = 10,
  ROUND = 11,
  RSQRT = 12,
  SIGN = 13,
  SIN = 14,
  SQRT = 15,
};

class ElementwiseUnaryOp : public OpClass<ElementwiseUnaryOp> {
 public:
  static constexpr const char* kType = "Eltwise_Unary";
  static constexpr const char* kOperation = "operation";
  static constexpr const char* kEltwiseType = "eltwise_type";

  using OpClass::OpClass;
  // Requires "operation" (no code is range-checked).
  static void checkAttributes(IrAttributes& attrs);

  // The code of an operation name ("ABS" .. "SQRT", exact and case-sensitive), if any.
  static std::optional<uint32_t> operationCode(std::string_view name);

  // Input 0's shape with its dynamic axes.
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;
};

// Erf: everything is the IrOp default.
class ErfOp : public OpClass<ErfOp> {
 public:
  static constexpr const char* kType = "Erf";
  using OpClass::OpClass;
};

class LogitOp : public OpClass<LogitOp> {
 public:
  static constexpr const char* kType = "Logit";
  using OpClass::OpClass;

  // Refuses dynamic inputs, else one entry: input 0's dims.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

// IsInf: writes "detect_negative" and "detect_positive" (true) when absent, on every
// construction path.
class IsInfOp : public CheckedOpClass<IsInfOp> {
 public:
  static constexpr const char* kType = "IsInf";
  static constexpr const char* kDetectNegative = "detect_negative";
  static constexpr const char* kDetectPositive = "detect_positive";

  using OpClass::OpClass;
  static void checkAttributes(IrAttributes& attrs);

  // One entry: input 0's dims.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // One entry: BOOL_8.
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
};

class IsNanOp : public OpClass<IsNanOp> {
 public:
  static constexpr const char* kType = "IsNan";
  using OpClass::OpClass;

  // One entry: input 0's dims.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // One entry: BOOL_8.
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
};

}  // namespace modeltools::ops
