// The region-proposal ops: GenerateProposals (proposals from anchors, deltas and scores),
// CollectRpnProposals (one list gathered from the proposals of a range of pyramid levels) and
// DistributeFpnProposals (one list spread over one output per pyramid level). Their output
// sizes come from attribute limits, level ranges and input extents.
#pragma once

#include <cstdint>
#include <vector>

#include "ops/OpClass.hpp"
#include "ops/detection/DetectionConventions.hpp"

namespace modeltools::ops {

// Inputs: scores, deltas, anchors, image info. The four-argument constructor checks nothing.
class GenerateProposalsOp : public NontrivialLayout<OpClass<GenerateProposalsOp>, true> {
 public:
  static constexpr const char* kType = "GenerateProposals";
  static constexpr const char* kPreNmsLimit = "pre_nms_limit";
  static constexpr const char* kPostNmsLimit = "post_nms_limit";

  using NontrivialLayout::NontrivialLayout;
  // Requires "img_size_ratio"; defaults "min_size" 0.0, "pre_nms_limit" and "post_nms_limit"
  // 4294967295; requires "iou_threshold"; defaults "bbox_xform_clip" false and
  // "correct_transform_coords" true (legacy).
  static void checkAttributes(IrAttributes& attrs);

  // [P], [P, 4], [P] with P the smaller of the two limits.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Input 0's and input 3's data types, then INT_32: one entry per output.
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
};

// Inputs: the regions of each level, then their scores; one output [min(post_nms_top, S), 5].
class CollectRpnProposalsOp : public NontrivialLayout<CheckedOpClass<CollectRpnProposalsOp>, true> {
 public:
  static constexpr const char* kType = "CollectRpnProposals";
  static constexpr const char* kClassName = "CollectRpnProposalsOp";
  static constexpr const char* kRpnMinLevel = "rpn_min_level";
  static constexpr const char* kRpnMaxLevel = "rpn_max_level";
  static constexpr const char* kPostNmsTop = "post_nms_top";

  using NontrivialLayout::NontrivialLayout;
  // Defaults "rpn_min_level" 2, "rpn_max_level" 6 and "post_nms_top" 2000 (UINT_32).
  static void checkAttributes(IrAttributes& attrs);

  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

// One input [R, D] (D 4 or 5); outputs: the restoring indices [R], then [R, D] per level.
class DistributeFpnProposalsOp : public CheckedOpClass<DistributeFpnProposalsOp> {
 public:
  static constexpr const char* kType = "DistributeFpnProposals";
  static constexpr const char* kClassName = "DistributeFpnProposalsOp";
  static constexpr const char* kRoiMaxLevel = "roi_max_level";
  static constexpr const char* kRoiMinLevel = "roi_min_level";

  using OpClass::OpClass;
  // Defaults "roi_max_level" 5, "roi_min_level" 2, "roi_canonical_scale" 224 and
  // "roi_canonical_level" 4 (UINT_32).
  static void checkAttributes(IrAttributes& attrs);

  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // INT_32, then input 0's data type.
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;
  void populateOutputAxisFormats(const AxisOrderPtr& axisOrder,
                                 const std::map<std::string, InputEncoding>& inputEncodings,
                                 bool timeSeries) override;

 private:
  // "roi_max_level" - "roi_min_level" + 2, taken whole (a level range past 32 bits or below
  // zero wraps into no count that an op could have).
  int64_t outputCount() const;
};

}  // namespace modeltools::ops
