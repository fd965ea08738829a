/*
 * Defines the 1-D, 2-D and 3-D transposed-convolution ops by forwarding to the shared
 * TransposeConvOp helpers. Each passes the number of spatial axes, the number of trailing data
 * extents counted for MACs, and whether dilation is read. The file also registers the three
 * concrete types under their kType names.
 */
#include "ops/conv/TransposeConvOps.hpp"

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {
// These are namespace-scope objects, so registration happens during static initialisation.
const OpRegistration transposeConv1dRegistration(TransposeConv1dOp::kType,
                                                 &TransposeConv1dOp::create);
const OpRegistration transposeConv2dRegistration(TransposeConv2dOp::kType,
                                                 &TransposeConv2dOp::create);
const OpRegistration transposeConv3dRegistration(TransposeConv3dOp::kType,
                                                 &TransposeConv3dOp::create);
}  // namespace

BaseTransposeConv1dOp::BaseTransposeConv1dOp(const std::string& name, const std::string& type,
                                             const std::shared_ptr<IrAttributes>& attrs)
    : TransposeConvOp(name, type, attrs) {}

uint64_t BaseTransposeConv1dOp::macs(const AxisOrderPtr& axisOrder) {
  // For the rank-3 1-D data, the last three extents are the whole tensor.
  return transposeConvMacs(axisOrder, 1, 3);
}

std::vector<std::vector<uint32_t>> BaseTransposeConv1dOp::inferOutputShapes(
    const AxisOrderPtr& axisOrder, uint32_t) {
  // The output count is ignored and dilation is not read, so the kernel is used as it is.
  return inferTransposeConvShapes(axisOrder, 1, false);
}

BaseTransposeConv2dOp::BaseTransposeConv2dOp(const std::string& name, const std::string& type,
                                             const std::shared_ptr<IrAttributes>& attrs)
    : TransposeConvOp(name, type, attrs) {}

uint64_t BaseTransposeConv2dOp::macs(const AxisOrderPtr& axisOrder) {
  // With rank-4 data, the last three extents leave out the batch.
  return transposeConvMacs(axisOrder, 2, 3);
}

std::vector<std::vector<uint32_t>> BaseTransposeConv2dOp::inferOutputShapes(
    const AxisOrderPtr& axisOrder, uint32_t) {
  return inferTransposeConvShapes(axisOrder, 2, false);
}

BaseTransposeConv3dOp::BaseTransposeConv3dOp(const std::string& name, const std::string& type,
                                             const std::shared_ptr<IrAttributes>& attrs)
    : TransposeConvOp(name, type, attrs) {}

uint64_t BaseTransposeConv3dOp::macs(const AxisOrderPtr& axisOrder) {
  const auto inputs = requireInputs(*this, 2, "macs");
  // The count is rank minus one, every extent after the first. For example, rank 5 counts 4
  // extents.
  return transposeConvMacs(axisOrder, 3, static_cast<int32_t>(inputs[0]->shape().rank()) - 1);
}

std::vector<std::vector<uint32_t>> BaseTransposeConv3dOp::inferOutputShapes(
    const AxisOrderPtr& axisOrder, uint32_t) {
  // Only the 3-D op reads "dilation".
  return inferTransposeConvShapes(axisOrder, 3, true);
}

TransposeConv1dOp::TransposeConv1dOp(const std::string& name,
                                     const std::shared_ptr<IrAttributes>& attrs,
                                     const TensorList& inputs, const TensorList& outputs)
    : OpClass(name, attrs) {
  // This constructor sets the tensors after OpClass has built the op from its name and attributes.
  setInputTensors(inputs);
  setOutputTensors(outputs);
}

void TransposeConv1dOp::checkAttributes(IrAttributes& attrs) {
  // One axis and no dilation, so no "dilation" default is added.
  checkAndDefaultAttrs(attrs, 1, false);
}

void TransposeConv2dOp::checkAttributes(IrAttributes& attrs) {
  checkAndDefaultAttrs(attrs, 2, false);
}

TransposeConv3dOp::TransposeConv3dOp(const std::string& name,
                                     const std::shared_ptr<IrAttributes>& attrs,
                                     const TensorList& inputs, const TensorList& outputs)
    : OpClass(name, attrs) {
  setInputTensors(inputs);
  setOutputTensors(outputs);
}

void TransposeConv3dOp::checkAttributes(IrAttributes& attrs) {
  checkAndDefaultAttrs(attrs, 3, true);
}

}  // namespace modeltools::ops
