/*
 * Implements shape inference for the 2-D and depthwise 2-D convolutions, including which output
 * axes are dynamic, and pairs both type names with their create functions through OpRegistration
 * objects. inferOutputShapes is a static-shape wrapper over inferOutputTensorShapes. That method
 * computes the lengths through ConvOp, rewriting pad_amount as a side effect. It then combines the
 * inputs' per-axis dynamic flags in the same NHWC layout as the dims.
 */
#include "ops/conv/Conv2dOps.hpp"

#include <stdexcept>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {
const OpRegistration conv2dRegistration(Conv2dOp::kType, &Conv2dOp::create);
const OpRegistration depthwiseConv2dRegistration(DepthwiseConv2dOp::kType,
                                                 &DepthwiseConv2dOp::create);
}  // namespace

BaseConv2dOp::BaseConv2dOp(const std::string& name, const std::string& type,
                           const std::shared_ptr<IrAttributes>& attrs)
    : ConvOp(name, type, attrs) {}

uint64_t BaseConv2dOp::macs(const AxisOrderPtr& axisOrder) { return convMacs(axisOrder, 2); }

std::vector<IrTensorShape> BaseConv2dOp::inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                                 uint32_t) {
  const char* method = "inferOutputTensorShapes";
  const Geometry geometry = readGeometry(axisOrder, 2, method);
  const auto lengths = outputLengthsWithExplicitPads(geometry, 2, method);
  std::vector<uint32_t> dims =
      axisOrder->formatNhwcDims(geometry.data[0], lengths[0], lengths[1], geometry.weights[3]);

  const auto inputs = getInputs();
  // The flags go through the same axis-order extractors as the dims, so data index 0 is batch and
  // 1, 2 are height and width, while weight indices 0, 1 are the kernel extents and 3 the output
  // channels.
  const auto dataFlags = axisOrder->extractSpatialDims(dynamicFlagsOf(inputs[0]->shape()));
  const auto weightFlags = axisOrder->extractConvWeightsDims(dynamicFlagsOf(inputs[1]->shape()));
  uint32_t channelsDynamic = weightFlags[3];
  // With a bias, output channels are dynamic only when both the weights' output channels and the
  // bias shape are dynamic; a static bias makes them static.
  if (inputs.size() == 3) channelsDynamic = weightFlags[3] && inputs[2]->shape().isDynamic();
  const auto flags = axisOrder->formatNhwcDims(dataFlags[0], dataFlags[1] || weightFlags[0],
                                               dataFlags[2] || weightFlags[1], channelsDynamic);
  // Each output axis position whose flag is nonzero becomes a dynamic axis of the returned shape.
  std::set<uint32_t> dynamicAxes;
  for (uint32_t i = 0; i < flags.size(); ++i) {
    if (flags[i]) dynamicAxes.insert(i);
  }
  return {IrTensorShape(std::move(dims), std::move(dynamicAxes))};
}

std::vector<std::vector<uint32_t>> BaseConv2dOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                                   uint32_t numOutputs) {
  // Refused before any computation, so pad_amount is left untouched in that case.
  if (hasDynamicInput(*this)) {
    throwError<std::invalid_argument>("inferOutputShapes", "Conv2D op ", getName(),
                                      " inputs have dynamic shapes. Use inferOutputTensorShapes "
                                      "instead.");
  }
  const auto shapes = inferOutputTensorShapes(axisOrder, numOutputs);
  if (shapes.empty()) {
    throwError<std::invalid_argument>("inferOutputShapes", "Conv2DOp ", getName(),
                                      " inferOutputTensorShapes did not return any shapes.");
  }
  return {shapes[0].dims()};
}

void Conv2dOp::checkAttributes(IrAttributes& attrs) {
  checkAndDefaultAttrs(attrs, 2, true, SparseIndicesRule::DefaultIndices);
}

void DepthwiseConv2dOp::checkAttributes(IrAttributes& attrs) {
  checkAndDefaultAttrs(attrs, 2, false, SparseIndicesRule::None);
}

}  // namespace modeltools::ops
