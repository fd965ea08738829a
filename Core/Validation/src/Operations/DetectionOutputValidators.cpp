// Validators of "DetectionOutput" (decoded, suppressed detections of an anchor-based head) and
// "HeatMapMaxKeyPoint" (the strongest point of each keypoint heat map).
#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

// DetectionOutput.
constexpr char kBatch[] = "Batch is not the same between in[0] and %s. %u != %u.\n";
constexpr char kBoxesWidth[] = "in[1] final dimension was %u but expected 4.\n";
constexpr char kAnchorCount[] = "Num anchors is not the same between in[1] and in[2]. %u != %u.\n";
constexpr char kAnchorWidth[] = "in[2] final dimension was %u but expected 4.\n";
constexpr char kDeltaFactors[] = "Delta scaling factors final dimension was %u but expected 4.\n";
constexpr char kBoxCount[] = "Num boxes %u was not expected value %u.\n";
constexpr char kDetections[] =
    "Max num detections is not the same between out[0] and %s. %u != %u.\n";
constexpr char kDetectedBoxWidth[] = "out[1] final dimension was %u but expected 4.\n";

// HeatMapMaxKeyPoint.
constexpr char kKeyPointBoxes[] = "Num boxes not equal between in[0] and %s. %u != %u\n";
constexpr char kKeyPointCount[] = "Num keypoints not equal between in[0] and %s. %u != %u\n";
constexpr char kBoxWidth[] = "In[1] does not have dimension 4 at index 1. Got %u.\n";
constexpr char kPointWidth[] = "Out[1] does not have dimension 2 at index 2. Got %u.\n";

// dims[0] of the tensor named `name` must be the batch.
void sameBatch(ValidatorSteps& v, const Zil_Tensor_t* tensor, const char* name, uint32_t batch) {
  // The arguments match the message order: tensor name, expected batch, then the actual dims[0].
  v.check(tensorDim(tensor, 0) == batch, kBatch, name, batch, tensorDim(tensor, 0));
}

}  // namespace

ValidationStatus validateDetectionOutputOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::DetectionOutput);
  v.section(Section::Input).count(3);
  v.mandatory(0).rank(3);
  // in[0] is read as [batch, anchors, classes]; these three sizes drive every later shape check.
  const uint32_t batch = tensorDim(v.in(0), 0);
  const uint32_t anchors = tensorDim(v.in(0), 1);
  const uint32_t classes = tensorDim(v.in(0), 2);
  v.mandatory(1).rank(3);
  sameBatch(v, v.in(1), "in[1]", batch);
  v.check(tensorDim(v.in(1), 2) == 4, kBoxesWidth, tensorDim(v.in(1), 2));
  // The box count of in[1] cannot be checked yet, because its expected value depends on
  // share_location, which is read in the Param section.
  const uint32_t boxes = tensorDim(v.in(1), 1);
  v.mandatory(2).rank(2);
  // in[2] holds one 4-wide row per anchor per batch entry. Example: batch 2 and 100 anchors expect
  // 200 rows. The product is taken in 64 bits so that it cannot wrap before the comparison.
  const uint64_t anchorRows = uint64_t{anchors} * batch;
  v.check(tensorDim(v.in(2), 0) == anchorRows, kAnchorCount, shownDimension(anchorRows),
          tensorDim(v.in(2), 0));
  v.check(tensorDim(v.in(2), 1) == 4, kAnchorWidth, tensorDim(v.in(2), 1));

  // Three mandatory parameters (delta_scaling_factors, confidence_threshold, iou_threshold) plus
  // up to seven optional ones give the range of 3 to 10.
  v.section(Section::Param).countBetween(3, 10);
  v.mandatoryParam("delta_scaling_factors").tensorParam().dataType({ZIL_DATATYPE_FLOAT_32}).rank(1);
  v.check(tensorDim(v.tensor(), 0) == 4, kDeltaFactors, tensorDim(v.tensor(), 0));
  v.mandatoryParam("confidence_threshold").scalar(ZIL_DATATYPE_FLOAT_32);
  v.mandatoryParam("iou_threshold").scalar(ZIL_DATATYPE_FLOAT_32);
  if (v.optionalParam("nms_type").scalar(ZIL_DATATYPE_UINT_32).present()) {
    // nms_type is range-checked only when it is present, and only 0 or 1 are accepted.
    v.value(v.u32() <= 1, static_cast<int32_t>(v.u32()));
  }
  v.optionalParam("background_class_idx").scalar(ZIL_DATATYPE_UINT_32);
  v.optionalParam("use_bg_in_nms").scalar(ZIL_DATATYPE_BOOL_8);
  v.optionalParam("output_background").scalar(ZIL_DATATYPE_BOOL_8);
  const bool shareLocation =
      v.optionalParam("share_location").scalar(ZIL_DATATYPE_BOOL_8).boolean(true);
  // Unshared locations need a box per anchor per class. Example: 100 anchors and 5 classes expect
  // 100 boxes when shared and 500 when not. The product is computed in 64 bits.
  const uint64_t expectedBoxes = shareLocation ? anchors : uint64_t{anchors} * classes;
  v.check(boxes == expectedBoxes, kBoxCount, boxes, shownDimension(expectedBoxes));
  v.optionalParam("nms_eta").scalar(ZIL_DATATYPE_FLOAT_32);
  v.optionalParam("detection_limit").scalar(ZIL_DATATYPE_INT_32);
  v.foundParams();

  // Four outputs: out[0] [batch, detections] with the data type of in[0], out[1] [batch,
  // detections, 4] FLOAT_32, out[2] [batch, detections] INT_32, and out[3] [batch] UINT_32.
  v.section(Section::Output).count(4);
  v.mandatory(0).rank(2).sameDataType(v.in(0), v.out(0));
  sameBatch(v, v.out(0), "out[0]", batch);
  // The detection count is taken from out[0] and then required of out[1] and out[2].
  const uint32_t detections = tensorDim(v.out(0), 1);
  v.mandatory(1).rank(3).dataType({ZIL_DATATYPE_FLOAT_32});
  sameBatch(v, v.out(1), "out[1]", batch);
  v.check(tensorDim(v.out(1), 1) == detections, kDetections, "out[1]", detections,
          tensorDim(v.out(1), 1));
  v.check(tensorDim(v.out(1), 2) == 4, kDetectedBoxWidth, tensorDim(v.out(1), 2));
  v.mandatory(2).rank(2).dataType({ZIL_DATATYPE_INT_32});
  sameBatch(v, v.out(2), "out[2]", batch);
  v.check(tensorDim(v.out(2), 1) == detections, kDetections, "out[2]", detections,
          tensorDim(v.out(2), 1));
  v.mandatory(3).rank(1).dataType({ZIL_DATATYPE_UINT_32});
  sameBatch(v, v.out(3), "out[3]", batch);
  return v.result();
}

ValidationStatus validateHeatMapMaxKeyPointOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::HeatMapMaxKeyPoint);
  v.section(Section::Input).count(2);
  v.mandatory(0).rank(4);
  // in[0] is rank 4, with the box count at axis 0 and the keypoint count at axis 3; the middle
  // axes are not checked.
  const uint32_t boxes = tensorDim(v.in(0), 0);
  const uint32_t keyPoints = tensorDim(v.in(0), 3);
  v.mandatory(1).rank(2);
  // in[1] holds one 4-wide row per box.
  v.check(tensorDim(v.in(1), 0) == boxes, kKeyPointBoxes, "in[1]", boxes, tensorDim(v.in(1), 0));
  v.check(tensorDim(v.in(1), 1) == 4, kBoxWidth, tensorDim(v.in(1), 1));

  // HeatMapMaxKeyPoint accepts no parameters.
  v.section(Section::Param).count(0);

  v.section(Section::Output).count(2);
  // out[0] is [boxes, keypoints] with the data type of in[0].
  v.mandatory(0).rank(2).sameDataType(v.in(0), v.out(0));
  v.check(tensorDim(v.out(0), 0) == boxes, kKeyPointBoxes, "out[0]", boxes, tensorDim(v.out(0), 0));
  v.check(tensorDim(v.out(0), 1) == keyPoints, kKeyPointCount, "out[0]", keyPoints,
          tensorDim(v.out(0), 1));
  // out[1] is [boxes, keypoints, 2], one pair per keypoint, and takes the data type of in[1]
  // rather than in[0].
  v.mandatory(1).rank(3);
  v.check(tensorDim(v.out(1), 0) == boxes, kKeyPointBoxes, "out[1]", boxes, tensorDim(v.out(1), 0));
  v.check(tensorDim(v.out(1), 1) == keyPoints, kKeyPointCount, "out[1]", keyPoints,
          tensorDim(v.out(1), 1));
  v.check(tensorDim(v.out(1), 2) == 2, kPointWidth, tensorDim(v.out(1), 2));
  v.sameDataType(v.in(1), v.out(1));
  return v.result();
}
