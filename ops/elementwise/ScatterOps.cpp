/*
 * Implements ScatterElementsOp and ScatterNDOp and registers factories for both, plus one for
 * SparseToDenseOp. Both ops return input 0's dims as their output shape, count MACs elementwise,
 * and mark inputs 1 and 2 NONTRIVIAL through markIndicesAndUpdates, leaving input 0's format
 * untouched. checkAttributes fills "reduction" 0 and, for ScatterElements, "axis" 0;
 * ScatterElements' canonicalizeOp resolves that axis before the IrOp default runs.
 */
#include "ops/elementwise/ScatterOps.hpp"

#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/elementwise/ElementwiseBinaryOp.hpp"
#include "ops/elementwise/ElementwiseSupport.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration scatterElementsRegistration(ScatterElementsOp::kType,
                                                 &ScatterElementsOp::create);
const OpRegistration scatterNdRegistration(ScatterNDOp::kType, &ScatterNDOp::create);
const OpRegistration sparseToDenseRegistration(SparseToDenseOp::kType, &SparseToDenseOp::create);

// The indices and the updates (inputs 1 and 2) have no layout; an op with fewer inputs is
// refused before anything changes.
void markIndicesAndUpdates(IrOp& op) {
  // The input count is checked first, so neither format is written for an op with fewer than three
  // inputs.
  requireInputs(op, 3, "overrideDataAxisFormats");
  op.setInputAxisFormat(AxisFormat::NONTRIVIAL, 1);
  op.setInputAxisFormat(AxisFormat::NONTRIVIAL, 2);
}

}  // namespace

void ScatterElementsOp::checkAttributes(IrAttributes& attrs) {
  // Only absent keys get these defaults; the axis starts as INT_32 so that a negative value can be
  // stored.
  attrs.addIfAbsent<int32_t>("axis", 0);
  attrs.addIfAbsent<uint32_t>("reduction", 0);
}

uint64_t ScatterElementsOp::macs(const AxisOrderPtr&) {
  return elementwiseMacs(*this, "ScatterElementsOp");
}

void ScatterElementsOp::canonicalizeOp(uint32_t numOutputs) {
  // The axis is resolved before the IrOp default canonicalisation runs.
  canonicalizeAxis(*this, "ScatterElementsOp");
  IrOp::canonicalizeOp(numOutputs);
}

std::vector<std::vector<uint32_t>> ScatterElementsOp::inferOutputShapes(const AxisOrderPtr&,
                                                                        uint32_t) {
  return firstInputDims(*this, "inferOutputShapes");
}

void ScatterElementsOp::overrideDataAxisFormats(const AxisOrderPtr&) {
  markIndicesAndUpdates(*this);
}

void ScatterNDOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<uint32_t>("reduction", 0);
}

uint64_t ScatterNDOp::macs(const AxisOrderPtr&) { return elementwiseMacs(*this, "ScatterNDOp"); }

std::vector<std::vector<uint32_t>> ScatterNDOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  // The scattered result keeps the shape of the data input, input 0.
  return firstInputDims(*this, "inferOutputShapes");
}

void ScatterNDOp::overrideDataAxisFormats(const AxisOrderPtr&) { markIndicesAndUpdates(*this); }

}  // namespace modeltools::ops
