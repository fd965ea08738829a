// The non-maximum-suppression ops: BoxWithNmsLimit (per-class NMS over scored boxes with an
// optional pre-NMS limit), CombinedNms (NMS over batches and classes with fixed-size, optionally
// per-class padded results) and NonMaxSuppression (selected box indices).
#pragma once

#include <cstdint>
#include <vector>

#include "ops/OpClass.hpp"
#include "ops/detection/DetectionConventions.hpp"

namespace modeltools::ops {

// Inputs: scores, boxes, batch splits and optionally the batch of each box; 4 or 7 outputs.
// All three constructors check and default.
class BoxWithNmsLimitOp : public CheckedOpClass<BoxWithNmsLimitOp> {
 public:
  static constexpr const char* kType = "BoxWithNmsLimit";
  static constexpr const char* kClassName = "BoxWithNmsLimitOp";
  static constexpr const char* kPreNmsLimit = "pre_nms_limit";

  using OpClass::OpClass;
  // Requires "nms_kernel_method", "nms_score_threshold", "iou_threshold" and "sigma"; defaults
  // "score_threshold" 0.0 (FLOAT_32) and "pre_nms_limit" -1 (INT_32).
  static void checkAttributes(IrAttributes& attrs);

  // K rows (dims(input 0)[0], cut to "pre_nms_limit" when that is 0 or more): [K, 4], [K], [K],
  // [K], and for 7 outputs with 4 inputs [dims(input 3)[0]], [K], [dims(input 1)[1]] (with 3
  // inputs the four shapes only).
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Input 0's and input 1's data types, then INT_32.
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;
  void populateOutputAxisFormats(const AxisOrderPtr& axisOrder,
                                 const std::map<std::string, InputEncoding>& inputEncodings,
                                 bool timeSeries) override;
};

// Inputs: boxes [N, B, q, 4] and scores [N, B, C]. The four-argument constructor checks nothing.
class CombinedNmsOp : public NontrivialLayout<OpClass<CombinedNmsOp>, false> {
 public:
  static constexpr const char* kType = "CombinedNms";
  static constexpr const char* kClassName = "CombinedNmsOp";
  static constexpr const char* kMaxBoxesPerClass = "max_boxes_per_class";
  static constexpr const char* kMaxTotalBoxes = "max_total_boxes";
  static constexpr const char* kPadPerClass = "pad_per_class";

  using NontrivialLayout::NontrivialLayout;
  // Requires "max_boxes_per_class", "max_total_boxes" and "iou_threshold"; defaults
  // "score_threshold" 0.0, "pad_per_class" false and "clip_boxes" false.
  static void checkAttributes(IrAttributes& attrs);

  // [N, D, 4], [N, D], [N, D], [N] with D = "max_total_boxes", or "max_boxes_per_class" x C when
  // "pad_per_class" is set and that is not larger.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Input 0's and input 1's data types, INT_32, UINT_32 (at most 4 outputs).
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
};

// Inputs: boxes [B, S, 4] and scores [B, C, S]. The four-argument constructor checks nothing.
class NonMaxSuppressionOp : public NontrivialLayout<OpClass<NonMaxSuppressionOp>, true> {
 public:
  static constexpr const char* kType = "NonMaxSuppression";
  static constexpr const char* kClassName = "NonMaxSuppressionOp";
  static constexpr const char* kMaxBoxesSelected = "max_boxes_selected";

  using NontrivialLayout::NontrivialLayout;
  // Requires "iou_threshold"; defaults "score_threshold" 0.0 and "max_boxes_selected" 0 (INT_32).
  static void checkAttributes(IrAttributes& attrs);

  // Rewrites the INT_32 "max_boxes_selected" as UINT_32, a negative value becoming
  // dims(input 1)[2] (every box).
  void canonicalizeOp(uint32_t numOutputs) override;
  // [C x B x min(S, max_boxes_selected), 3], then [B] when more than one output is asked for.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // INT_32, then UINT_32 when more than one output is asked for.
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
};

}  // namespace modeltools::ops
