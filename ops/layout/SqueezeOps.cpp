/*
 * Shape rules for Squeeze and ExpandDims, which remove or insert axes of extent 1. Both
 * canonicalise "axes" through the shared canonicalizeAxes helper. Both compute shapes in
 * inferOutputTensorShapes, which carries dynamic flags, while inferOutputShapes hands off to
 * staticDimsOf with the shared kDynamicInputs message.
 */
#include "ops/layout/SqueezeOps.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/layout/LayoutOpSupport.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration squeezeRegistration(SqueezeOp::kType, &SqueezeOp::create);
const OpRegistration expandDimsRegistration(ExpandDimsOp::kType, &ExpandDimsOp::create);

constexpr const char* kDynamicInputs = " has dynamic inputs. Use inferOutputTensorShapes instead.";

// The entries of "axes" resolved against the input's rank r (raw values from -r to r), checked
// for repeats, sorted and stored as a new UINT_32 tensor. prefix names the class in messages.
void canonicalizeAxes(IrOp& op, const char* prefix) {
  const char* method = "canonicalizeOp";
  IrAttributes& attrs = *op.getAttrs();
  const auto tensor = attrWordTensor(attrs, SqueezeOp::kAxes, method);
  const int64_t rank = requireInputs(op, 1, method)[0]->shape().rank();
  // A rank-0 "axes" tensor counts as empty; otherwise its first dim gives the entry count.
  const uint32_t count = tensor->dims().empty() ? 0 : tensor->dims()[0];
  std::vector<uint32_t> axes;
  std::set<int64_t> seen;
  for (uint32_t i = 0; i < count; ++i) {
    const int64_t value = readWord<int32_t>(*tensor, i);
    // Values up to the rank itself pass, which lets ExpandDims append an axis at the end. Both ops
    // resolve against the input's rank: with rank 3, -1 becomes 2, so entries -1 and 2 together
    // are refused as repeats.
    if (value > rank || value < -rank) {
      throwError<std::invalid_argument>(method, prefix, value, " at index ", i,
                                        " is out of range [0,", rank, ")");
    }
    const int64_t axis = value < 0 ? value + rank : value;
    if (!seen.insert(axis).second) {
      throwError<std::invalid_argument>(method, prefix, axis, " at index ", i, " is not unique.");
    }
    axes.push_back(static_cast<uint32_t>(axis));
  }
  // Sorting lets ExpandDims insert in ascending order, each position already counting the axes
  // inserted before it.
  std::sort(axes.begin(), axes.end());
  replaceWithUint32Tensor(attrs, SqueezeOp::kAxes, {count}, axes);
}

}  // namespace

// ---- Squeeze ----

void SqueezeOp::canonicalizeOp(uint32_t numOutputs) {
  // Without "axes" the base call is skipped too, so the op keeps its uncanonicalised state, and
  // shape inference squeezes every axis of extent 1.
  if (!getAttrs()->has(kAxes)) return;
  IrOp::canonicalizeOp(numOutputs);
  canonicalizeAxes(*this, "SqueezeOp axis value ");
}

std::vector<IrTensorShape> SqueezeOp::inferOutputTensorShapes(const AxisOrderPtr&, uint32_t) {
  const char* method = "inferOutputTensorShapes";
  const auto input = requireInputs(*this, 1, method)[0];
  const IrTensorShape& shape = input->shape();
  const uint32_t rank = shape.rank();
  std::set<uint32_t> listed;
  if (getAttrs()->has(kAxes)) {
    for (uint32_t axis : readAllAttrWords<uint32_t>(*this, kAxes, method)) {
      listed.insert(axis);
    }
  } else {
    for (uint32_t i = 0; i < rank; ++i) {
      if (shape.dims()[i] == 1) listed.insert(i);
    }
  }
  std::vector<uint32_t> dims;
  std::set<uint32_t> dynamicAxes;
  for (uint32_t i = 0; i < rank; ++i) {
    // An axis is removed only if it is listed and has extent 1; a listed axis of another extent is
    // kept. [1, 3, 1, 4] loses both 1s without "axes", but with axes {0, 1} it becomes [3, 1, 4].
    if (shape.dims()[i] == 1 && listed.count(i) != 0) {
      if (shape.isDynamicDim(i)) {
        throwError<std::invalid_argument>(method, "Squeeze ", getName(),
                                          " not allowed on dynamic axes ", i);
      }
      continue;
    }
    // Dynamic axes are renumbered to their position in the result, which is dims.size() before the
    // push.
    if (shape.isDynamicDim(i)) dynamicAxes.insert(static_cast<uint32_t>(dims.size()));
    dims.push_back(shape.dims()[i]);
  }
  // Removing every axis would leave rank 0, which is refused, for example for input [1, 1].
  if (dims.empty()) {
    throwError(method, getName(), " op cannot squeeze input, ", input->name(),
               ", with all 1 dimensions. Leads to scalar tensor.");
  }
  return {IrTensorShape(std::move(dims), std::move(dynamicAxes))};
}

std::vector<std::vector<uint32_t>> SqueezeOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                                uint32_t numOutputs) {
  return staticDimsOf(*this, "SqueezeOp ", kDynamicInputs, axisOrder, numOutputs);
}

// ---- ExpandDims ----

void ExpandDimsOp::checkAttributes(IrAttributes& attrs) { attrs.assertAttrExists(kAxes); }

void ExpandDimsOp::canonicalizeOp(uint32_t numOutputs) {
  IrOp::canonicalizeOp(numOutputs);
  canonicalizeAxes(*this, "ExpandDimsOp axis value ");
}

std::vector<IrTensorShape> ExpandDimsOp::inferOutputTensorShapes(const AxisOrderPtr&, uint32_t) {
  const char* method = "inferOutputTensorShapes";
  const IrTensorShape& shape = requireInputs(*this, 1, method)[0]->shape();
  std::vector<uint32_t> dims = shape.dims();
  std::vector<bool> flags = shape.dynamicFlags();
  const auto axes = readAllAttrWords<uint32_t>(*this, kAxes, method);
  for (size_t i = 0; i < axes.size(); ++i) {
    // Entries that were never canonicalised may point past the result (or be negative).
    if (axes[i] > dims.size()) {
      throwError<std::invalid_argument>(method, "ExpandDimsOp ", getName(), " axis value ", axes[i],
                                        " at index ", i, " is out of range [0,", dims.size(), "]");
    }
    // Each insert shifts later axes up: input [4, 5] with sorted axes {0, 2} becomes [1, 4, 5],
    // then [1, 4, 1, 5]. Inserted axes are always static.
    dims.insert(dims.begin() + axes[i], 1);
    flags.insert(flags.begin() + axes[i], false);
  }
  return {IrTensorShape(std::move(dims), dynamicAxesOf(flags))};
}

std::vector<std::vector<uint32_t>> ExpandDimsOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                                   uint32_t numOutputs) {
  return staticDimsOf(*this, "ExpandDimsOp ", kDynamicInputs, axisOrder, numOutputs);
}

}  // namespace modeltools::ops
