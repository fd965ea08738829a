/*
 * Implements the six normalisation ops and pairs each op's kType with its create function in a
 * file-scope OpRegistration. Batchnorm derives from IrOp directly and so supplies its own
 * constructor chain and factory, while the others inherit construction from OpClass and add their
 * attribute defaults or requirements in checkAttributes. MAC counts come from trailingDimsMacs or
 * outputMacs with a per-op factor, and most shape inference returns input 0's dims. L2Norm and
 * LayerNorm rewrite their axis attributes into unsigned form in canonicalizeOp before handing on
 * to the IrOp default, so later passes read resolved axes.
 */
#include "ops/elementwise/NormOps.hpp"

#include <stdexcept>

#include "ir/AxisOrders.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/elementwise/ElementwiseSupport.hpp"
#include "ops/layout/LayoutOpSupport.hpp"

namespace modeltools::ops {

namespace {

// These objects are built during static initialisation; each one pairs a type string with the
// factory that builds ops of that type.
const OpRegistration batchnormRegistration(BatchnormOp::kType, &BatchnormOp::create);
const OpRegistration groupNormRegistration(GroupNormOp::kType, &GroupNormOp::create);
const OpRegistration instanceNormRegistration(InstanceNormOp::kType, &InstanceNormOp::create);
const OpRegistration l2NormRegistration(L2NormOp::kType, &L2NormOp::create);
const OpRegistration layerNormRegistration(LayerNormOp::kType, &LayerNormOp::create);
const OpRegistration rmsNormRegistration(RMSNormOp::kType, &RMSNormOp::create);

// Attribute keys shared by several ops below.
constexpr const char* kAxes = "axes";
constexpr const char* kEpsilon = "epsilon";

// factor x the product of output 0's last n extents, n being 1 for an input 0 of rank 1 or 2 and
// 3 otherwise.
uint64_t trailingDimsMacs(const IrOp& op, const char* className, uint32_t factor) {
  // Worked example: an input 0 of rank 4, output [2, 8, 16, 16] and factor 5 give n = 3 and 5 x 8
  // x 16 x 16 = 10240; an input of rank 2 would use only the last extent.
  const uint32_t rank = requireInputs(op, 1, "macs")[0]->shape().rank();
  return outputMacs(op, className, factor, rank == 1 || rank == 2 ? 1 : 3);
}

void setDefaultDataFormat(IrOp& op, const IrOp::AxisOrderPtr& axisOrder) {
  // Input 0's rank picks the default format, so the same op gets a different format for data of
  // rank 3 and of rank 4; only input 0 is touched.
  const uint32_t rank = requireInputs(op, 1, "overrideDataAxisFormats")[0]->shape().rank();
  op.setInputAxisFormat(axisOrder->getDefaultAxisFormat(rank, false), 0);
}

}  // namespace

// ---- Batchnorm ----

BatchnormOp::BatchnormOp(const std::string& name) : IrOp(name, kType) {}

// Each longer constructor delegates to the next shorter one, so attributes are in place before
// inputs are set, and inputs before outputs.
BatchnormOp::BatchnormOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs)
    : IrOp(name, kType, attrs) {}

BatchnormOp::BatchnormOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                         const TensorList& inputs)
    : BatchnormOp(name, attrs) {
  setInputTensors(inputs);
}

BatchnormOp::BatchnormOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                         const TensorList& inputs, const TensorList& outputs)
    : BatchnormOp(name, attrs, inputs) {
  setOutputTensors(outputs);
}

// The registered factory: it always goes through the four-argument constructor, so inputs and
// outputs are both attached.
std::shared_ptr<IrOp> BatchnormOp::create(const std::string& name,
                                          std::shared_ptr<IrAttributes> attrs,
                                          const TensorList& inputs, const TensorList& outputs) {
  return std::make_shared<BatchnormOp>(name, std::move(attrs), inputs, outputs);
}

uint64_t BatchnormOp::macs(const AxisOrderPtr&) {
  // Factor 1: one MAC per counted element.
  return trailingDimsMacs(*this, "BatchnormOp", 1);
}

std::vector<std::vector<uint32_t>> BatchnormOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  return firstInputDims(*this, "inferOutputShapes");
}

void BatchnormOp::overrideDataAxisFormats(const AxisOrderPtr& axisOrder) {
  setDefaultDataFormat(*this, axisOrder);
}

// ---- GroupNorm ----

void GroupNormOp::checkAttributes(IrAttributes& attrs) {
  // Unlike the other ops, GroupNorm gets no defaults; both keys must already be present.
  attrs.assertAttrExists(kEpsilon);
  attrs.assertAttrExists("group");
}

uint64_t GroupNormOp::macs(const AxisOrderPtr&) {
  return trailingDimsMacs(*this, "GroupNormOp", 5);
}

std::vector<std::vector<uint32_t>> GroupNormOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  return firstInputDims(*this, "inferOutputShapes");
}

// ---- InstanceNorm ----

void InstanceNormOp::checkAttributes(IrAttributes& attrs) {
  // Only absent keys get these values; a key that is already present keeps its value.
  attrs.addIfAbsent<uint32_t>("mode", 0);
  attrs.addIfAbsent<uint32_t>("region", 0);
  attrs.addIfAbsent<float>(kEpsilon, 1e-12F);
  attrs.addIfAbsent<bool>("normalize_variance", true);
}

uint64_t InstanceNormOp::macs(const AxisOrderPtr&) {
  // Worked example: mode 0 with output [1, 4, 8, 8] counts 5 x 4 x 8 x 8 = 1280, and mode 1 counts
  // 3 x 256 = 768.
  const uint32_t factor = getAttrsOrEmpty().getAttr<uint32_t>("mode") == 0 ? 5 : 3;
  return trailingDimsMacs(*this, "InstanceNormOp", factor);
}

std::vector<std::vector<uint32_t>> InstanceNormOp::inferOutputShapes(const AxisOrderPtr&,
                                                                     uint32_t) {
  return firstInputDims(*this, "inferOutputShapes");
}

void InstanceNormOp::overrideDataAxisFormats(const AxisOrderPtr& axisOrder) {
  setDefaultDataFormat(*this, axisOrder);
}

// ---- L2Norm ----

void L2NormOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<int32_t>("axis", 0);
  attrs.addIfAbsent<float>(kEpsilon, 1e-12F);
}

// Always the last three extents, whatever the rank, unlike trailingDimsMacs.
uint64_t L2NormOp::macs(const AxisOrderPtr&) { return outputMacs(*this, "L2NormOp", 2, 3); }

void L2NormOp::canonicalizeOp(uint32_t numOutputs) {
  const uint32_t axis = resolveAxisBelowRank(*this, "axis", "L2NormOp ", " axis provided, ");
  // The resolved axis overwrites the INT_32 default as UINT_32 before the IrOp default runs, so
  // later passes read an unsigned axis.
  getAttrs()->add<uint32_t>("axis", axis);
  IrOp::canonicalizeOp(numOutputs);
}

void L2NormOp::resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) {
  // The count is checked before delegating, so IrOp::resizeOp never runs on an L2Norm with no
  // input or with several.
  const std::size_t count = getInputs().size();
  if (count != 1) {
    throwError<std::invalid_argument>("resizeOp", "L2NormOp ", getName(),
                                      " expected exactly 1 input, got ", count, ".");
  }
  IrOp::resizeOp(axisOrder, numOutputs);
}

// ---- LayerNorm ----

void LayerNormOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<float>(kEpsilon, 0.001F);
  attrs.assertAttrExists(kAxes);
}

uint64_t LayerNormOp::macs(const AxisOrderPtr&) { return outputMacs(*this, "LayerNormOp", 5, 3); }

void LayerNormOp::canonicalizeOp(uint32_t numOutputs) {
  IrAttributes& attrs = getOrCreateAttrs();
  const auto axes = attrWordTensor(attrs, kAxes, "canonicalizeOp");  // loaded
  // An axes tensor with no dims gives no entry count, and dims()[0] below needs one.
  if (axes->dims().empty()) {
    throwError<std::invalid_argument>("canonicalizeOp", "LayerNormOp ", getName(), " axes tensor ",
                                      axes->name(), " has no dims.");
  }
  // Worked example: axes of dims [2] holding {-1, 1} with an input 0 of rank 3 become {2, 1}.
  const uint32_t count = axes->dims()[0];
  const int64_t rank = requireInputs(*this, 1, "canonicalizeOp")[0]->shape().rank();
  std::vector<uint32_t> values;
  values.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const int64_t axis = readWord<int32_t>(*axes, i);
    values.push_back(static_cast<uint32_t>(axis < 0 ? axis + rank : axis));
  }
  // The attribute becomes a one-dimensional UINT_32 tensor of count entries before the IrOp
  // default canonicalisation runs.
  replaceWithUint32Tensor(attrs, kAxes, {count}, values);
  IrOp::canonicalizeOp(numOutputs);
}

std::vector<std::vector<uint32_t>> LayerNormOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  return firstInputDims(*this, "inferOutputShapes");
}

// ---- RMSNorm ----

void RMSNormOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<float>(kEpsilon, 1e-6F);
  attrs.assertAttrExists(kAxes);
}

std::vector<std::vector<uint32_t>> RMSNormOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  // The plain-dims form cannot carry dynamic axes, so it refuses them; inferOutputTensorShapes is
  // the path that keeps them.
  refuseDynamicInputs(*this, "IrOp");
  return firstInputDims(*this, "inferOutputShapes");
}

std::vector<IrTensorShape> RMSNormOp::inferOutputTensorShapes(const AxisOrderPtr&, uint32_t) {
  return firstInputShape(*this, "inferOutputTensorShapes");
}

}  // namespace modeltools::ops
