/*
 * Implements the three softmax ops. Softmax and LogSoftmax share canonicalizeSoftmaxAxis, which
 * each calls before IrOp::canonicalizeOp, while MaskedSoftmax only defaults its mode and passes
 * input 0's dims through.
 */
#include "ops/elementwise/SoftmaxOps.hpp"

#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/elementwise/ElementwiseUnaryOp.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration logSoftmaxRegistration(LogSoftmaxOp::kType, &LogSoftmaxOp::create);
const OpRegistration maskedSoftmaxRegistration(MaskedSoftmaxOp::kType, &MaskedSoftmaxOp::create);
const OpRegistration softmaxRegistration(SoftmaxOp::kType, &SoftmaxOp::create);

// The signed axis resolved against input 0's rank and stored as UINT_32; an axis outside
// [-rank, rank) is refused before anything changes.
void canonicalizeSoftmaxAxis(IrOp& op, const char* className) {
  IrAttributes& attrs = op.getOrCreateAttrs();
  const int32_t axis = attrs.getAttr<int32_t>(SoftmaxOp::kAxis);
  const int64_t rank = requireInputs(op, 1, "canonicalizeOp")[0]->shape().rank();
  // For rank 3, axis -1 becomes 2 and -3 becomes 0, while 3 and -4 are refused; the write comes
  // after the check, so a refused axis leaves the attribute as it was.
  const int64_t resolved = axis < 0 ? axis + rank : axis;
  if (resolved < 0 || resolved >= rank) {
    throwError<std::invalid_argument>("canonicalizeOp", className, " ", op.getName(), " axis ",
                                      axis, " is out of range [", -rank, ", ", rank,
                                      ") for an input of rank ", rank, ".");
  }
  attrs.add<uint32_t>(SoftmaxOp::kAxis, static_cast<uint32_t>(resolved));
}

}  // namespace

void SoftmaxOp::checkAttributes(IrAttributes& attrs) { attrs.addIfAbsent<int32_t>(kAxis, -1); }

void SoftmaxOp::canonicalizeOp(uint32_t numOutputs) {
  canonicalizeSoftmaxAxis(*this, "SoftmaxOp");
  IrOp::canonicalizeOp(numOutputs);
}

std::vector<IrTensorShape> SoftmaxOp::inferOutputTensorShapes(const AxisOrderPtr&, uint32_t) {
  // Unlike MaskedSoftmax, which returns plain dims, this keeps the full IrTensorShape of input 0.
  return firstInputShape(*this, "inferOutputTensorShapes");
}

void LogSoftmaxOp::checkAttributes(IrAttributes& attrs) {
  // LogSoftmax requires "axis" rather than defaulting it to -1 as Softmax does, so a map without
  // one fails here.
  attrs.assertAttrExists(SoftmaxOp::kAxis);
  attrs.addIfAbsent<float>(SoftmaxOp::kBeta, 1.0F);
}

void LogSoftmaxOp::canonicalizeOp(uint32_t numOutputs) {
  canonicalizeSoftmaxAxis(*this, "LogSoftmaxOp");
  IrOp::canonicalizeOp(numOutputs);
}

void MaskedSoftmaxOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<uint32_t>("mode", 0);
}

std::vector<std::vector<uint32_t>> MaskedSoftmaxOp::inferOutputShapes(const AxisOrderPtr&,
                                                                      uint32_t) {
  return firstInputDims(*this, "inferOutputShapes");
}

}  // namespace modeltools::ops
