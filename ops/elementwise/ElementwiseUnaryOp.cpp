/*
 * Registers five op types (the generic unary op, Erf, IsInf, IsNan and Logit) and implements their
 * shape, type and attribute hooks. The generic op's shape keeps dynamic axes, while Logit refuses
 * them. IsInf and IsNan return plain dims and a fixed BOOL_8 type. A name table turns operation
 * names into "operation" codes.
 */
#include "ops/elementwise/ElementwiseUnaryOp.hpp"

#include <array>
#include <stdexcept>
#include <utility>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/elementwise/ElementwiseSupport.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration unaryRegistration(ElementwiseUnaryOp::kType, &ElementwiseUnaryOp::create);
const OpRegistration erfRegistration(ErfOp::kType, &ErfOp::create);
const OpRegistration isInfRegistration(IsInfOp::kType, &IsInfOp::create);
const OpRegistration isNanRegistration(IsNanOp::kType, &IsNanOp::create);
const OpRegistration logitRegistration(LogitOp::kType, &LogitOp::create);

using Op = ElementwiseUnaryOperation;
// This table and the enum must change together, or operationCode misses a name. The search is
// linear and returns the first match.
constexpr std::array<std::pair<std::string_view, Op>, 16> kOperationNames{{
    {"ABS", Op::ABS},
    {"ASIN", Op::ASIN},
    {"ATAN", Op::ATAN},
    {"CEIL", Op::CEIL},
    {"COS", Op::COS},
    {"EXP", Op::EXP},
    {"FLOOR", Op::FLOOR},
    {"LOG", Op::LOG},
    {"NEG", Op::NEG},
    {"NOT", Op::NOT},
    {"RECIPROCAL", Op::RECIPROCAL},
    {"ROUND", Op::ROUND},
    {"RSQRT", Op::RSQRT},
    {"SIGN", Op::SIGN},
    {"SIN", Op::SIN},
    {"SQRT", Op::SQRT},
}};

}  // namespace

void ElementwiseUnaryOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kOperation);
}

std::optional<uint32_t> ElementwiseUnaryOp::operationCode(std::string_view name) {
  for (const auto& [text, code] : kOperationNames) {
    if (text == name) return static_cast<uint32_t>(code);
  }
  return std::nullopt;
}

std::vector<IrTensorShape> ElementwiseUnaryOp::inferOutputTensorShapes(const AxisOrderPtr&,
                                                                       uint32_t) {
  return firstInputShape(*this, "inferOutputTensorShapes");
}

std::vector<std::vector<uint32_t>> LogitOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  // The class name passed is "IrOp", so the error text names IrOp rather than Logit.
  refuseDynamicInputs(*this, "IrOp");
  return firstInputDims(*this, "inferOutputShapes");
}

void IsInfOp::checkAttributes(IrAttributes& attrs) {
  // addIfAbsent keeps a caller's value, so an explicit false for either flag survives.
  attrs.addIfAbsent<bool>(kDetectNegative, true);
  attrs.addIfAbsent<bool>(kDetectPositive, true);
}

std::vector<std::vector<uint32_t>> IsInfOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  return firstInputDims(*this, "inferOutputShapes");
}

// The input types are ignored, so the result is BOOL_8 whatever the input's type.
std::vector<Zil_DataType_t> IsInfOp::outputDataTypes(const InputTypes&, uint32_t) {
  return {ZIL_DATATYPE_BOOL_8};
}

std::vector<std::vector<uint32_t>> IsNanOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  return firstInputDims(*this, "inferOutputShapes");
}

std::vector<Zil_DataType_t> IsNanOp::outputDataTypes(const InputTypes&, uint32_t) {
  return {ZIL_DATATYPE_BOOL_8};
}

}  // namespace modeltools::ops
