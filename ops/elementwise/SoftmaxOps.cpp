#include "ops/elementwise/SoftmaxOps.hpp"

#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/elementwise/ElementwiseSupport.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration logSoftmaxRegistration(LogSoftmaxOp::kType, &LogSoftmaxOp::create);
const OpRegistration maskedSoftmaxRegistration(MaskedSoftmaxOp::kType, &MaskedSoftmaxOp::create);
const OpRegistration softmaxRegistration(SoftmaxOp::kType, &SoftmaxOp::create);

}  // namespace

void SoftmaxOp::checkAttributes(IrAttributes& attrs) { attrs.addIfAbsent<int32_t>(kAxis, -1); }

void SoftmaxOp::canonicalizeOp(uint32_t numOutputs) {
  canonicalizeAxis(*this, "SoftmaxOp");
  IrOp::canonicalizeOp(numOutputs);
}

std::vector<IrTensorShape> SoftmaxOp::inferOutputTensorShapes(const AxisOrderPtr&, uint32_t) {
  return firstInputShape(*this, "inferOutputTensorShapes");
}

void LogSoftmaxOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(SoftmaxOp::kAxis);
  attrs.addIfAbsent<float>(SoftmaxOp::kBeta, 1.0F);
}

void LogSoftmaxOp::canonicalizeOp(uint32_t numOutputs) {
  canonicalizeAxis(*this, "LogSoftmaxOp");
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
