/*
 * Shared helpers for the element-wise families: input-0 shape and dims lookups, a guard that
 * throws when any input has a dynamic axis, and canonicalisation of an "axis" attribute.
 */
#include "ops/elementwise/ElementwiseSupport.hpp"

#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

std::vector<IrTensorShape> firstInputShape(const IrOp& op, const char* method) {
  return {requireInputs(op, 1, method)[0]->shape()};
}

std::vector<std::vector<uint32_t>> firstInputDims(const IrOp& op, const char* method) {
  return {requireInputs(op, 1, method)[0]->dims()};
}

void refuseDynamicInputs(const IrOp& op, const char* className) {
  if (hasDynamicInput(op)) {
    throwError<std::invalid_argument>("inferOutputShapes", className, " ", op.getName(),
                                      " has dynamic inputs. Use inferOutputTensorShapes instead.");
  }
}

void canonicalizeAxis(IrOp& op, const char* className) {
  IrAttributes& attrs = op.getOrCreateAttrs();
  const int32_t axis = attrs.getAttr<int32_t>("axis");
  const int64_t rank = requireInputs(op, 1, "canonicalizeOp")[0]->shape().rank();
  // Worked case: with rank 4, axis -1 resolves to 3. Axis 4 stays 4 and fails the check, and so
  // does -5, which resolves to -1. Rank is int64 so the sum and the negated bound cannot wrap.
  const int64_t resolved = axis < 0 ? axis + rank : axis;
  if (resolved < 0 || resolved >= rank) {
    throwError<std::invalid_argument>("canonicalizeOp", className, " ", op.getName(), " axis ",
                                      axis, " is out of range [", -rank, ", ", rank,
                                      ") for an input of rank ", rank, ".");
  }
  attrs.add<uint32_t>("axis", static_cast<uint32_t>(resolved));
}

}  // namespace modeltools::ops
