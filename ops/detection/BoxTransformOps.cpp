/*
 * Implements attribute checks, shape inference and output types for three detection ops, an
 * axis-aligned box transform, a box decoder and a batch permutation, and registers them under
 * their kType names. Each inferOutputShapes derives the output dims from input dims alone and
 * ignores the axis order. resizeOp on the box transform and the box decoder checks the current
 * tensor shapes before resizing the op or setting the output shape.
 */
#include "ops/detection/BoxTransformOps.hpp"

#include <set>
#include <stdexcept>

#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration bboxTransformRegistration(AxisAlignedBboxTransformOp::kType,
                                               &AxisAlignedBboxTransformOp::create);
const OpRegistration batchPermutationRegistration(BatchPermutationOp::kType,
                                                  &BatchPermutationOp::create);
const OpRegistration boxDecoderRegistration(BoxDecoderOp::kType, &BoxDecoderOp::create);

constexpr const char* kBbox = AxisAlignedBboxTransformOp::kClassName;

}  // namespace

// ---- AxisAlignedBboxTransformOp ----

void AxisAlignedBboxTransformOp::checkAttributes(IrAttributes& attrs) {
  // Existing weights are kept as given; only a missing attribute gets the default of four float32
  // ones.
  if (attrs.has(kWeights)) return;
  const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  attrs.add(kWeights, std::make_shared<IrStaticTensor>(kWeights, std::vector<uint32_t>{4},
                                                       static_cast<uint32_t>(sizeof ones), ones,
                                                       ZIL_DATATYPE_FLOAT_32));
}

std::vector<std::vector<uint32_t>> AxisAlignedBboxTransformOp::inferOutputShapes(
    const AxisOrderPtr&, uint32_t numOutputs) {
  const char* method = "inferOutputShapes";
  const auto inputs = getInputs();
  requireCountIn(*this, kBbox, method, inputs.size(), {4}, "inputs");
  requireCountIn(*this, kBbox, method, numOutputs, {1, 2}, "outputs");
  // The first output copies input 1's dims.
  std::vector<std::vector<uint32_t>> shapes{inputs[1]->dims()};
  if (numOutputs == 2) {
    // The optional second output is 1-D, with the extent of input 3 at axis 0.
    shapes.push_back({extentAt(*this, kBbox, method, inputs[3]->dims(), "Input", 3, 0)});
  }
  return shapes;
}

std::vector<Zil_DataType_t> AxisAlignedBboxTransformOp::outputDataTypes(const InputTypes& inputs,
                                                                        uint32_t numOutputs) {
  std::vector<Zil_DataType_t> types{inputs[0]};
  // The second output is always int32, whatever the input types.
  if (numOutputs == 2) types.push_back(ZIL_DATATYPE_INT_32);
  return types;
}

void AxisAlignedBboxTransformOp::overrideDataAxisFormats(const AxisOrderPtr&) {
  requireCountIn(*this, kBbox, "overrideDataAxisFormats", getInputs().size(), {4}, "inputs");
  markInputsNontrivial(*this);
}

void AxisAlignedBboxTransformOp::populateOutputAxisFormats(
    const AxisOrderPtr&, const std::map<std::string, InputEncoding>&, bool) {
  requireCountIn(*this, kBbox, "populateOutputAxisFormats", getOutputs().size(), {1, 2}, "outputs");
  markOutputsNontrivial(*this);
}

void AxisAlignedBboxTransformOp::resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) {
  const char* method = "resizeOp";
  const std::vector<uint32_t> deltas = requireInputs(*this, 2, method)[1]->dims();
  const std::vector<uint32_t> boxes = requireOutputs(*this, 1, method)[0]->dims();
  // Both checks compare the last extent: input 1's against output 0's.
  const uint32_t inputChannels =
      extentAt(*this, kBbox, method, deltas, "Input", 1, deltas.empty() ? 0 : deltas.size() - 1);
  const uint32_t outputChannels =
      extentAt(*this, kBbox, method, boxes, "Output", 0, boxes.empty() ? 0 : boxes.size() - 1);
  if (inputChannels != outputChannels) {
    throwOpError(*this, kBbox, method, "Input channels ", inputChannels, " != output channels ",
                 outputChannels);
  }
  // The base resize runs only after the channel counts match.
  IrOp::resizeOp(axisOrder, numOutputs);
}

// ---- BoxDecoderOp ----

void BoxDecoderOp::checkAttributes(IrAttributes& attrs) {
  // Required with no defaults, unlike the box transform's weights.
  for (const char* key : {kScaleY, kScaleX, kScaleH, kScaleW}) attrs.assertAttrExists(key);
}

std::vector<std::vector<uint32_t>> BoxDecoderOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  // The output takes input 0's dims as they are.
  return {requireInputs(*this, 1, "inferOutputShapes")[0]->dims()};
}

void BoxDecoderOp::resizeOp(const AxisOrderPtr&, uint32_t) {
  const char* method = "resizeOp";
  const auto inputs = getInputs();
  if (inputs.size() != 2) throwError(method, "BoxDecoderOp must have two inputs.");
  // Collects the distinct shapes; exactly one means both inputs have the same shape.
  std::set<std::vector<uint32_t>> shapes;
  for (const auto& input : inputs) {
    const auto& dims = input->dims();
    if (dims.size() != 3) {
      throwError(method, "BoxDecoderOp input is expected to have shape of rank 3.");
    }
    // Each box takes four values along the last axis.
    if (dims[2] != 4) {
      throwError(method, "BoxDecoderOp input expected shape of [?,B,4] (B := number of boxes).");
    }
    shapes.insert(dims);
  }
  if (shapes.size() != 1) throwError(method, "BoxDecoderOp requires inputs with same shape.");
  // The output gets the single shared shape.
  requireOutputs(*this, 1, method)[0]->setShape(*shapes.begin());
}

// ---- BatchPermutationOp ----

std::vector<std::vector<uint32_t>> BatchPermutationOp::inferOutputShapes(const AxisOrderPtr&,
                                                                         uint32_t) {
  const char* method = "inferOutputShapes";
  const char* className = "BatchPermutationOp";
  const auto inputs = requireInputs(*this, 2, method);
  std::vector<uint32_t> dims = inputs[0]->dims();
  // The result is discarded; the call only checks that input 0 has an axis 0.
  extentAt(*this, className, method, dims, "Input", 0, 0);
  // The first extent is replaced by input 1's first extent. For example, [10, 256, 7, 7] with
  // input 1 [5] gives [5, 256, 7, 7].
  dims[0] = extentAt(*this, className, method, inputs[1]->dims(), "Input", 1, 0);
  return {dims};
}

}  // namespace modeltools::ops
