/*
 * Builds the Concat output shape. checkAttributes defaults "axis" to -1 as INT_32, and
 * canonicalizeOp turns a negative axis into a UINT_32 index against input 0's rank. The inference
 * methods read that UINT_32 value, so canonicalisation must run before them. The op path and the
 * static overload both pass a list of shapes to concatShapes, which sums the extents on the axis
 * and requires every other axis to match the first shape. The static-dims form refuses dynamic
 * inputs and otherwise takes the dims of the tensor-shape result.
 */
#include "ops/layout/ConcatOp.hpp"

#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration registration(ConcatOp::kType, &ConcatOp::create);

// The shape rule; axisShown is the axis as the caller prints it (signed for the op, unsigned
// for the static overload), op the op whose inputs the shapes are (none for the static
// overload).
template <typename AxisShown>
IrTensorShape concatShapes(const std::vector<IrTensorShape>& shapes, uint32_t axis,
                           AxisShown axisShown, const IrOp* op) {
  const char* method = "inferOutputTensorShapes";
  if (shapes.empty()) {
    throwError<std::invalid_argument>(method, "Cannot Concat an empty list of inputs.");
  }
  const IrTensorShape& first = shapes[0];
  std::vector<uint32_t> dims = first.dims();
  std::vector<bool> flags = first.dynamicFlags();
  WideExtent sum = 0;
  bool axisDynamic = false;
  for (const IrTensorShape& shape : shapes) {
    // The axis check runs before the rank check, so an input whose rank is too small for the axis
    // reports out of bounds rather than a rank mismatch.
    if (axis >= shape.rank()) {
      throwError<std::invalid_argument>(method, "Axis ", axisShown,
                                        " is out of bounds for tensor with shape ", shape);
    }
    if (shape.rank() != first.rank()) {
      throwError<std::invalid_argument>(method, "Cannot Concat inputs with different ranks ", first,
                                        " and ", shape);
    }
    axisDynamic = axisDynamic || shape.isDynamicDim(axis);
    // The sum is kept in WideExtent so it cannot wrap before the 32-bit check below; for [2, 3]
    // and [2, 5] on axis 1 it reaches 8, giving [2, 8].
    sum += shape.dims()[axis];
    for (uint32_t i = 0; i < shape.rank(); ++i) {
      if (i != axis && !first.isEqualAt(i, shape, i)) {
        throwError<std::invalid_argument>(
            method,
            "Inconsistency in dynamic axis shapes. Cannot concat tensor with shapes: ", first,
            " and ", shape, " on axis ", axisShown);
      }
    }
  }
  // With an op, the 32-bit check and its message go through checkedOutputExtent; the static
  // overload has no op to name and checks against kMaxExtent itself.
  if (op != nullptr) {
    dims[axis] = checkedOutputExtent(sum, method, "ConcatOp", *op, axis);
  } else if (sum > kMaxExtent) {
    throwError<std::overflow_error>(method, "Axis ", axisShown, ": Output extent ", wideText(sum),
                                    " does not fit in 32 bits.");
  } else {
    dims[axis] = static_cast<uint32_t>(sum);
  }
  // Only the concat axis takes the OR of all inputs' flags; the other axes keep the first shape's
  // flags.
  flags[axis] = axisDynamic;
  std::set<uint32_t> dynamicAxes;
  for (uint32_t i = 0; i < flags.size(); ++i) {
    if (flags[i]) dynamicAxes.insert(i);
  }
  return IrTensorShape(std::move(dims), std::move(dynamicAxes));
}

}  // namespace

void ConcatOp::checkAttributes(IrAttributes& attrs) { attrs.addIfAbsent<int32_t>(kAxis, -1); }

void ConcatOp::canonicalizeOp(uint32_t numOutputs) {
  const int32_t axis = getAttrs()->getAttr<int32_t>(kAxis);
  const uint32_t rank = requireInputs(*this, 1, "canonicalizeOp")[0]->shape().rank();
  // Only the lower bound is checked here: for rank 4, -1 becomes 3 and -5 is refused, while an
  // axis of 4 or more passes and is refused later by concatShapes.
  const int64_t resolved = axis < 0 ? static_cast<int64_t>(axis) + rank : axis;
  if (resolved < 0) {
    throwError<std::invalid_argument>("canonicalizeOp", "ConcatOp ", getName(), " axis provided, ",
                                      axis, ", is incorrect for rank ", rank, ".");
  }
  getAttrs()->add<uint32_t>(kAxis, static_cast<uint32_t>(resolved));
  IrOp::canonicalizeOp(numOutputs);
}

std::vector<IrTensorShape> ConcatOp::inferOutputTensorShapes(const AxisOrderPtr&, uint32_t) {
  const uint32_t axis = getAttrs()->getAttr<uint32_t>(kAxis);
  std::vector<IrTensorShape> shapes;
  for (const auto& input : getInputs()) shapes.push_back(input->shape());
  return {concatShapes(shapes, axis, static_cast<int32_t>(axis), this)};
}

std::vector<IrTensorShape> ConcatOp::inferOutputTensorShapes(
    const std::vector<IrTensorShape>& inputShapes, uint32_t axis) {
  return {concatShapes(inputShapes, axis, axis, nullptr)};
}

std::vector<std::vector<uint32_t>> ConcatOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                               uint32_t numOutputs) {
  if (hasDynamicInput(*this)) {
    throwError<std::invalid_argument>("inferOutputShapes", "ConcatOp ", getName(),
                                      " has dynamic inputs. Use inferOutputTensorShapes instead.");
  }
  return dimsOf(ConcatOp::inferOutputTensorShapes(axisOrder, numOutputs));
}

}  // namespace modeltools::ops
