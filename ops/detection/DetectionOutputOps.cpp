/*
 * Registers the MultiClassNms and DetectionOutput factories at static initialisation and
 * implements their attribute defaults, shape inference, data types and layout. Shape inference
 * sizes the main outputs by a detection limit, while MultiClassNms's resizeOp resizes them to the
 * full box count B after checking ranks. Each MultiClassNms feature input from index 2 on adds one
 * output after the four fixed ones. Both classes build their type lists with leadingThen.
 */
#include "ops/detection/DetectionOutputOps.hpp"

#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration multiClassNmsRegistration(MultiClassNmsOp::kType, &MultiClassNmsOp::create);
const OpRegistration detectionOutputRegistration(DetectionOutputOp::kType,
                                                 &DetectionOutputOp::create);

constexpr const char* kMultiClassNms = MultiClassNmsOp::kClassName;
constexpr const char* kDetectionOutput = DetectionOutputOp::kClassName;

// The first numOutputs of `leading`, then `further` for every other output.
std::vector<Zil_DataType_t> leadingThen(const std::vector<Zil_DataType_t>& leading,
                                        Zil_DataType_t further, uint32_t numOutputs) {
  // With numOutputs 2 and four leading types, only the first two are used; with 6, outputs 4 and 5
  // get `further`.
  std::vector<Zil_DataType_t> types(numOutputs, further);
  for (size_t i = 0; i < leading.size() && i < numOutputs; ++i) types[i] = leading[i];
  return types;
}

}  // namespace

// ---- MultiClassNmsOp ----

void MultiClassNmsOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists("iou_threshold");
  attrs.assertAttrExists(kMaxTotalDetections);
  attrs.addIfAbsent<float>("score_threshold", 0.0f);
  attrs.addIfAbsent<float>("soft_nms_sigma", 0.0f);
  // Read only after assertAttrExists, so the per-class default always has a total to copy: a total
  // of 100 makes an absent per-class limit 100 too.
  const uint32_t total = attrs.getAttr<uint32_t>(kMaxTotalDetections);
  attrs.addIfAbsent<uint32_t>(kMaxDetectionsPerClass, total,
                              IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
}

std::vector<std::vector<uint32_t>> MultiClassNmsOp::inferOutputShapes(const AxisOrderPtr&,
                                                                      uint32_t) {
  const char* method = "inferOutputShapes";
  const auto inputs = requireInputs(*this, 1, method);
  const std::vector<uint32_t>& boxes = inputs[0]->dims();
  const uint32_t batch = extentAt(*this, kMultiClassNms, method, boxes, "Input", 0, 0);
  const uint32_t total = getAttrsOrEmpty().getAttr<uint32_t>(kMaxTotalDetections);
  std::vector<std::vector<uint32_t>> shapes{
      {batch, total, 4}, {batch, total}, {batch, total}, {batch}};
  for (size_t i = 2; i < inputs.size(); ++i) {
    std::vector<uint32_t> feature = inputs[i]->dims();
    // The [N, B] form is tried first: with boxes [2, 100, 4] and a total of 10, a feature [2, 100,
    // 8] becomes [2, 10, 8], while [100, 8] falls to the next branch and becomes [10, 8].
    if (feature.size() >= 2 && feature[0] == batch &&
        feature[1] == extentAt(*this, kMultiClassNms, method, boxes, "Input", 0, 1)) {
      feature[1] = total;
    } else if (!feature.empty() &&
               feature[0] == extentAt(*this, kMultiClassNms, method, boxes, "Input", 0, 1)) {
      feature[0] = total;
    } else {
      throwError(method, "Unable to determine feature output shape for nms + gather layer ",
                 getName(),
                 ". Input feature dims must start with either [batch, num_boxes] or [num_boxes] "
                 "to be processed as nms feature");
    }
    shapes.push_back(std::move(feature));
  }
  return shapes;
}

std::vector<Zil_DataType_t> MultiClassNmsOp::outputDataTypes(const InputTypes& inputs,
                                                             uint32_t numOutputs) {
  auto types = leadingThen(
      {ZIL_DATATYPE_FLOAT_32, ZIL_DATATYPE_FLOAT_32, ZIL_DATATYPE_INT_32, ZIL_DATATYPE_UINT_32},
      ZIL_DATATYPE_UNDEFINED, numOutputs);
  // Feature input i - 2 feeds output i, so input 2's type lands on output 4.
  for (uint32_t i = 4; i < numOutputs; ++i) types[i] = inputs[i - 2];
  return types;
}

void MultiClassNmsOp::resizeOp(const AxisOrderPtr&, uint32_t) {
  const char* method = "resizeOp";
  const auto inputs = getInputs();
  const auto outputs = getOutputs();
  if (inputs.size() < 2) {
    throwError(method, "Layer ", getName(), " requires box encodings and scores as inputs.");
  }
  // Every count and rank is checked before the first setShape, so a refused layer leaves its
  // outputs unchanged.
  if (outputs.size() != inputs.size() + 2) {
    throwError(method, "Layer ", getName(), " requires ", inputs.size() + 2, " output buffers.");
  }
  const std::vector<uint32_t>& boxes = inputs[0]->dims();
  if (boxes.size() != 3) throwError(method, "Input 0 expected shape of rank 3.");
  if (boxes[2] != 4) {
    throwError(method, "Input 0 expected shape of [N,B,4] (B := number of boxes).");
  }
  const uint32_t batch = boxes[0];
  const uint32_t count = boxes[1];
  const std::vector<uint32_t>& scores = inputs[1]->dims();
  if (scores.size() != 3) throwError(method, "Input 1 expected shape of rank 3.");
  // Only the box extent of the scores is matched; their batch and class extents are not compared.
  if (scores[1] != count) {
    throwError(method, "Input 1 expected shape of [N,", count, ",C] (B := number of boxes).");
  }
  for (size_t i = 2; i < inputs.size(); ++i) {
    if (inputs[i]->dims().empty()) {
      throwError(method, "Input ", i, " expected shape of rank 1 or more.");
    }
  }
  outputs[0]->setShape(std::vector<uint32_t>{batch, count, 4});
  outputs[1]->setShape(std::vector<uint32_t>{batch, count});
  outputs[2]->setShape(std::vector<uint32_t>{batch, count});
  for (size_t i = 2; i < inputs.size(); ++i) {
    std::vector<uint32_t> feature = inputs[i]->dims();
    // Overwriting extent 0 is possible because the loop above refused rank-0 features; extent 0
    // becomes B whichever form the feature has.
    feature[0] = count;
    outputs[i + 2]->setShape(feature);
  }
}

// ---- DetectionOutputOp ----

void DetectionOutputOp::checkAttributes(IrAttributes& attrs) {
  for (const char* key :
       {"delta_scaling_factors", "confidence_threshold", "iou_threshold", kDetectionLimit}) {
    attrs.assertAttrExists(key);
  }
  attrs.addIfAbsent<uint32_t>("nms_type", 0);
  attrs.addIfAbsent<int32_t>(kBackgroundClassIdx, 0);
  attrs.addIfAbsent<bool>("use_bg_in_nms", false);
  attrs.addIfAbsent<bool>("output_background", true);
  attrs.addIfAbsent<bool>("share_location", true);
  attrs.addIfAbsent<float>("nms_eta", 1.0f);
}

void DetectionOutputOp::canonicalizeOp(uint32_t numOutputs) {
  // The base canonicalisation runs first; the class count is then read from extent 2 of input 0.
  IrOp::canonicalizeOp(numOutputs);
  const uint32_t classes = inputExtent(*this, kDetectionOutput, "canonicalizeOp", 0, 2);
  IrAttributes& attrs = getOrCreateAttrs();
  const int32_t background = attrs.getAttr<int32_t>(kBackgroundClassIdx);
  // A negative index maps to the class count: -1 with input 0 [1, 1917, 91] stores 91, while 0
  // stays 0.
  attrs.add<uint32_t>(kBackgroundClassIdx,
                      background >= 0 ? static_cast<uint32_t>(background) : classes);
}

std::vector<std::vector<uint32_t>> DetectionOutputOp::inferOutputShapes(const AxisOrderPtr&,
                                                                        uint32_t numOutputs) {
  const char* method = "inferOutputShapes";
  const int32_t limit = getAttrsOrEmpty().getAttr<int32_t>(kDetectionLimit);
  const uint32_t batch = inputExtent(*this, kDetectionOutput, method, 0, 0);
  // Input 0's box extent is read only for a negative limit; a limit of 100 with input 0 [2, 1917,
  // ...] gives [[2, 100], [2, 100, 4], [2, 100], [2]].
  const uint32_t rows = limit >= 0 ? static_cast<uint32_t>(limit)
                                   : inputExtent(*this, kDetectionOutput, method, 0, 1);
  // A single output gets the fixed [N, 1, 0, 7] shape, and the limit plays no part.
  if (numOutputs == 1) return {{batch, 1, 0, 7}};
  return {{batch, rows}, {batch, rows, 4}, {batch, rows}, {batch}};
}

std::vector<Zil_DataType_t> DetectionOutputOp::outputDataTypes(const InputTypes& inputs,
                                                               uint32_t numOutputs) {
  // Five outputs yield input 0's type, FLOAT_32, INT_32, UINT_32, UINT_32; one output yields input
  // 0's type alone.
  return leadingThen({inputs[0], ZIL_DATATYPE_FLOAT_32, ZIL_DATATYPE_INT_32}, ZIL_DATATYPE_UINT_32,
                     numOutputs);
}

void DetectionOutputOp::populateOutputAxisFormats(const AxisOrderPtr&,
                                                  const std::map<std::string, InputEncoding>&,
                                                  bool) {
  // A fifth or later output keeps whatever format it already had.
  markOutputsNontrivial(*this, 4);
}

}  // namespace modeltools::ops
