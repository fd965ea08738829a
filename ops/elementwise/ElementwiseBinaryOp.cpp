/*
 * Implements Eltwise_Binary plus two helpers that the ternary and neuron ops also call.
 * inferOutputTensorShapes does the broadcast of inputs 0 and 1. inferOutputShapes only adds a
 * dynamic-axis guard and strips the result to dims. Output types depend on the "operation" code
 * read in outputDataTypes. Axis-format handling pushes NONTRIVIAL onto inputs and leaves outputs
 * untouched.
 */
#include "ops/elementwise/ElementwiseBinaryOp.hpp"

#include <stdexcept>

#include "ir/IrBroadcast.hpp"
#include "ir/IrTensor.hpp"
#include "ir/IrTensorUtils.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration registration(ElementwiseBinaryOp::kType, &ElementwiseBinaryOp::create);

// Codes other than the listed comparison and logical ones fall to default and keep the input type.
// This includes values past the enum's range.
bool givesBool(uint32_t operation) {
  using Op = ElementwiseBinaryOperation;
  switch (static_cast<Op>(operation)) {
    case Op::AND:
    case Op::EQUAL:
    case Op::GREATER:
    case Op::GREATER_EQUAL:
    case Op::LESS:
    case Op::LESS_EQUAL:
    case Op::NOT_EQUAL:
    case Op::OR:
    case Op::XOR:
      return true;
    default:
      return false;
  }
}

}  // namespace

uint64_t elementwiseMacs(const IrOp& op, const char* className) {
  return outputMacs(op, className, 1, 3);
}

void propagateNontrivialAxisFormats(IrOp& op) {
  const auto inputs = requireInputs(op, 2, "overrideDataAxisFormats");
  const uint32_t rank0 = inputs[0]->shape().rank();
  const uint32_t rank1 = inputs[1]->shape().rank();
  const bool nontrivial0 = inputs[0]->axisFormat() == AxisFormat::NONTRIVIAL;
  const bool nontrivial1 = inputs[1]->axisFormat() == AxisFormat::NONTRIVIAL;
  // Worked case: input 0 of rank 4 that is NONTRIVIAL against input 1 of rank 1 fires, because the
  // larger rank decides. Two rank-2 inputs fire if either is NONTRIVIAL.
  const bool fires = rank0 > rank1   ? nontrivial0
                     : rank1 > rank0 ? nontrivial1
                                     : nontrivial0 || nontrivial1;
  if (!fires) return;
  // The loop covers every input returned, not only 0 and 1, so a ternary op's third input is
  // marked too.
  for (uint32_t i = 0; i < inputs.size(); ++i) op.setInputAxisFormat(AxisFormat::NONTRIVIAL, i);
}

void ElementwiseBinaryOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kOperation);
}

uint64_t ElementwiseBinaryOp::macs(const AxisOrderPtr&) {
  return elementwiseMacs(*this, "ElementwiseBinaryOp");
}

std::vector<IrTensorShape> ElementwiseBinaryOp::inferOutputTensorShapes(const AxisOrderPtr&,
                                                                        uint32_t) {
  const auto inputs = requireInputs(*this, 2, "inferOutputTensorShapes");
  return {getBroadcastedTensorShape(inputs[0]->shape(), inputs[1]->shape())};
}

std::vector<std::vector<uint32_t>> ElementwiseBinaryOp::inferOutputShapes(
    const AxisOrderPtr& axisOrder, uint32_t numOutputs) {
  if (hasDynamicInput(*this)) {
    throwError<std::invalid_argument>("inferOutputShapes", "ElementwiseBinaryOp ", getName(),
                                      " has dynamic inputs. Use inferOutputTensorShapes instead.");
  }
  // The qualified call bypasses virtual dispatch, so a subclass override cannot change the shape
  // used here.
  return dimsOf(ElementwiseBinaryOp::inferOutputTensorShapes(axisOrder, numOutputs));
}

std::vector<Zil_DataType_t> ElementwiseBinaryOp::outputDataTypes(const InputTypes& inputs,
                                                                 uint32_t) {
  // The bool check runs before any narrowing, so AND of two INT_64 inputs yields BOOL_8 rather
  // than INT_32.
  if (givesBool(getAttrs()->getAttr<uint32_t>(kOperation))) return {ZIL_DATATYPE_BOOL_8};
  return {inputs.narrowed(0)};
}

void ElementwiseBinaryOp::overrideDataAxisFormats(const AxisOrderPtr&) {
  propagateNontrivialAxisFormats(*this);
}

void ElementwiseBinaryOp::populateOutputAxisFormats(const AxisOrderPtr&,
                                                    const std::map<std::string, InputEncoding>&,
                                                    bool) {}

}  // namespace modeltools::ops
