// The ops that turn scored box encodings into a fixed-size detection result: MultiClassNms
// (which also carries extra per-box feature inputs through the selection) and DetectionOutput.
// Both size their main outputs by a detection limit; their four-argument constructors check
// nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "ops/OpClass.hpp"
#include "ops/detection/DetectionConventions.hpp"

namespace modeltools::ops {

// Inputs: boxes [N, B, 4], scores [N, B, C], then features beginning with [N, B] or [B].
// Outputs: boxes [N, T, 4], scores [N, T], classes [N, T], counts [N], then one per feature.
class MultiClassNmsOp : public NontrivialLayout<OpClass<MultiClassNmsOp>, false> {
 public:
  static constexpr const char* kType = "MultiClassNms";
  static constexpr const char* kClassName = "MultiClassNmsOp";
  static constexpr const char* kMaxTotalDetections = "max_total_detections";
  static constexpr const char* kMaxDetectionsPerClass = "max_detections_per_class";

  using NontrivialLayout::NontrivialLayout;
  // Requires "iou_threshold" and "max_total_detections"; defaults "score_threshold" and
  // "soft_nms_sigma" 0.0, then reads "max_total_detections" as UINT_32 and defaults
  // "max_detections_per_class" to it (supplemental).
  static void checkAttributes(IrAttributes& attrs);

  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // FLOAT_32, FLOAT_32, INT_32, UINT_32, then the data type of each feature input.
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
  // Re-derives the outputs for all B boxes instead of the detection limit: [N, B, 4], [N, B],
  // [N, B], output 3 kept, each feature's dims with B first. Everything is checked before any
  // output changes.
  void resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) override;
};

// Inputs: box encodings, class scores [N, B, C], anchors. Outputs: scores [N, L], boxes
// [N, L, 4], classes [N, L], counts [N] (L = "detection_limit", or B when negative).
class DetectionOutputOp : public OpClass<DetectionOutputOp> {
 public:
  static constexpr const char* kType = "DetectionOutput";
  static constexpr const char* kClassName = "DetectionOutputOp";
  static constexpr const char* kBackgroundClassIdx = "background_class_idx";
  static constexpr const char* kDetectionLimit = "detection_limit";

  using OpClass::OpClass;
  // Requires "delta_scaling_factors", "confidence_threshold", "iou_threshold" and
  // "detection_limit"; defaults "nms_type" 0, "background_class_idx" 0 (INT_32),
  // "use_bg_in_nms" false, "output_background" true, "share_location" true, "nms_eta" 1.0.
  static void checkAttributes(IrAttributes& attrs);

  // Rewrites the INT_32 "background_class_idx" as UINT_32, a negative value becoming the class
  // count dims(input 0)[2].
  void canonicalizeOp(uint32_t numOutputs) override;
  // One output: [[N, 1, 0, 7]]; otherwise the four main shapes, whatever the count.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Input 0's data type, FLOAT_32, INT_32, then UINT_32: one entry per output.
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
  // Outputs 0 to 3, as far as they exist, become NONTRIVIAL.
  void populateOutputAxisFormats(const AxisOrderPtr& axisOrder,
                                 const std::map<std::string, InputEncoding>& inputEncodings,
                                 bool timeSeries) override;
};

}  // namespace modeltools::ops
