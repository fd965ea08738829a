/*
 * Defines the two 1-D convolution classes, which share their MAC count and shape inference through
 * ConvOp with one spatial axis. Each class has a namespace-scope OpRegistration object that pairs
 * its type name with its create function. The output takes the data's batch, the computed length
 * and the weights' output channels (weights index 2).
 */
#include "ops/conv/Conv1dOps.hpp"

#include "ir/AxisOrder.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {
// Namespace-scope objects, constructed at static initialization, each given a type name and that
// class's create function.
const OpRegistration conv1dRegistration(Conv1dOp::kType, &Conv1dOp::create);
const OpRegistration depthwiseConv1dRegistration(DepthwiseConv1dOp::kType,
                                                 &DepthwiseConv1dOp::create);
}  // namespace

BaseConv1dOp::BaseConv1dOp(const std::string& name, const std::string& type,
                           const std::shared_ptr<IrAttributes>& attrs)
    : ConvOp(name, type, attrs) {}

uint64_t BaseConv1dOp::macs(const AxisOrderPtr& axisOrder) { return convMacs(axisOrder, 1); }

std::vector<std::vector<uint32_t>> BaseConv1dOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                                   uint32_t) {
  const Geometry geometry = readGeometry(axisOrder, 1, "inferOutputShapes");
  // keepGivenPads is true, so pad_amount is rewritten only when the paddings that yield this
  // length differ from the given ones, unlike the 2-D and 3-D ops.
  const uint32_t length = outputLengthsWithExplicitPads(geometry, 1, "inferOutputShapes", true)[0];
  return {axisOrder->formatNfcDims(geometry.data[0], length, geometry.weights[2])};
}

void Conv1dOp::checkAttributes(IrAttributes& attrs) {
  checkAndDefaultAttrs(attrs, 1, true, SparseIndicesRule::None);
}

void DepthwiseConv1dOp::checkAttributes(IrAttributes& attrs) {
  checkAndDefaultAttrs(attrs, 1, false, SparseIndicesRule::None);
}

}  // namespace modeltools::ops
