/*
 * Defines the 3-D convolution, whose MAC count and shape inference run through ConvOp with three
 * spatial axes, and pairs its type name with its create function through an OpRegistration object.
 * The output has the data's batch, three computed lengths and the weights' output channels (index
 * 4). Inference always rewrites pad_amount.
 */
#include "ops/conv/Conv3dOps.hpp"

#include "ir/AxisOrder.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {
const OpRegistration conv3dRegistration(Conv3dOp::kType, &Conv3dOp::create);
}  // namespace

BaseConv3dOp::BaseConv3dOp(const std::string& name, const std::string& type,
                           const std::shared_ptr<IrAttributes>& attrs)
    : ConvOp(name, type, attrs) {}

uint64_t BaseConv3dOp::macs(const AxisOrderPtr& axisOrder) { return convMacs(axisOrder, 3); }

std::vector<std::vector<uint32_t>> BaseConv3dOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                                   uint32_t) {
  const Geometry geometry = readGeometry(axisOrder, 3, "inferOutputShapes");
  const auto lengths = outputLengthsWithExplicitPads(geometry, 3, "inferOutputShapes");
  return {axisOrder->formatNdhwcDims(geometry.data[0], lengths[0], lengths[1], lengths[2],
                                     geometry.weights[4])};
}

void Conv3dOp::checkAttributes(IrAttributes& attrs) {
  // Unlike Conv2dOp, which defaults reuse_sparse_indices, this class requires
  // reuse_sparse_indicies to be present.
  checkAndDefaultAttrs(attrs, 3, true, SparseIndicesRule::RequireIndicies);
}

}  // namespace modeltools::ops
