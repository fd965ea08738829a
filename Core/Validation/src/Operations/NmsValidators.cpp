// Validators of the non-maximum-suppression op types: "BoxWithNmsLimit", "CombinedNms",
// "MultiClassNms" and "NonMaxSuppression". Each recomputes the number of boxes its outputs hold
// from its inputs and params.
#include "Operations/NmsValidators.hpp"

#include <algorithm>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

// The comparison functions report through the context themselves; a failure only stops `v`.
void fold(ValidatorSteps& v, ValidationStatus status) {
  // A failed status stops `v` without logging again, because the check already reported it.
  if (status != kValidationSuccess) v.reject();
}

constexpr char kLeadingDimension[] = "Incorrect %s dimension at idx %u. Expected %u but got %u.\n";
constexpr char kBatchMismatch[] = "Mismatch in batch dimension. In[0] batch was %u but got %u.\n";
constexpr char kBoxesMismatch[] =
    "Mismatch in num boxes dimension. In[0] num boxes was %u but got %u.\n";

// BoxWithNmsLimit.
constexpr char kRoisMismatch01[] = "Input[0] and Input[1] have mismatching num_rois %u != %u.\n";
constexpr char kClassesMismatch[] =
    "Input[0] and Input[1] have mismatching num_classes %u != %u.\n";
constexpr char kRoisMismatch02[] = "Input[0] and Input[2] have mismatching num_rois %u != %u.\n";
constexpr char kOutput0Width[] = "Output[0] has incorrect dimension at index 1 %u != 4.";
constexpr char kOutputRois[] =
    "Output[0] and Output[%u] have mismatching num_output_rois %u != %u.\n";
constexpr char kOutput4Batch[] = "Input[3] and Output[4] have mismatching batch %u != %u.\n";
constexpr char kOutput4WithoutInput3[] = "Output[4] has no Input[3] to take its batch from.\n";
constexpr char kOutput6Classes[] =
    "Input[1] and Output[6] have mismatching num_classes %u != %u.\n";

// CombinedNms.
constexpr char kCombinedInput0Width[] =
    "Incorrect Input[0] dimension at idx 3. Expected %u but got %u.\n";
constexpr char kCombinedInput0Classes[] =
    "Incorrect Input[0] dimension at idx 2. Expected 1 or %u but got %u.\n";
constexpr char kCombinedOutputBoxes[] =
    "Incorrect Output[%u] dimension at idx 1. Expected %u but got %u.\n";
constexpr char kCombinedOutput0Width[] =
    "Incorrect Output[0] dimension at idx 2. Expected 4 but got %u.\n";

// MultiClassNms ("exepected" is the text's own spelling).
constexpr char kMultiInput0Width[] = "Last dimension of in[0] was %u but exepected 4.\n";
constexpr char kMultiOutput0Width[] = "Last dimension of out[0] was %u but exepected 4.\n";
constexpr char kMultiOutput1Boxes[] =
    "Max num boxes does not match between out[0] and out[1]. %u != %u.\n";
constexpr char kMultiFeatureBoxes[] =
    "Max num boxes does not match between out[0] and out[%u]. %u != %u.\n";
constexpr char kMultiCounts[] = "(M - 3) outputs value %u not equal to (m-1) inputs of value %u.\n";

// NonMaxSuppression.
constexpr char kNmsInput0Width[] =
    "Incorrect Input[0] dimension at idx 2. Expected 4 but got %u.\n";
constexpr char kNmsInput1Dim[] =
    "Incorrect Input[1] dimension at idx %u. Expected %u but got %u.\n";
constexpr char kNmsIou[] =
    "iou_threshold param was set to %f but is expected to be in range [0, 1].\n";
constexpr char kNmsOutput0Rows[] =
    "Incorrect output[0] dimension at idx 0. Expected %u but got %u.\n";
constexpr char kNmsOutput0Width[] =
    "Incorrect output[0] dimension at idx 1. Expected 3 but got %u.\n";
constexpr char kNmsOutput1[] = "Incorrect output[1] dimension at idx 0. Expected %u but got %u.\n";

bool inUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }  // NaN is not

// An INT_32 output of rank 1 (the current tensor) whose dims[0] must be `expected`.
void indexOutput(ValidatorSteps& v, uint32_t position, uint32_t expected, const char* message) {
  // This acts on the tensor last selected through v.mandatory or v.optional, which must be
  // out[position]. The position also fills the message's first argument.
  v.rank(1).dataType({ZIL_DATATYPE_INT_32});
  v.check(tensorDim(v.out(position), 0) == expected, message, position, expected,
          tensorDim(v.out(position), 0));
}

}  // namespace

// Compares dimension 0, and dimension 1 too when `both` is set, with the expected values. Only the
// first mismatch is logged, under `name`.
ValidationStatus checkLeadingDimensions(uint32_t first, uint32_t second, const Zil_Tensor_t* tensor,
                                        const char* name, bool both) {
  const uint32_t expected[2] = {first, second};
  for (uint32_t i = 0; i < (both ? 2u : 1u); ++i) {
    if (tensorDim(tensor, i) != expected[i]) {
      logValidationMessage(kValidationLevelError, kLeadingDimension, name, i, expected[i],
                           tensorDim(tensor, i));
      return kValidationInvalidOpConfig;
    }
  }
  return kValidationSuccess;
}

// Dimension 0 is compared with the batch, then dimension 1 with the box count when `withBoxes` is
// set; the first mismatch is logged and returned.
ValidationStatus checkBatchAndBoxCount(uint32_t batch, uint32_t boxes, const Zil_Tensor_t* tensor,
                                       bool withBoxes) {
  if (tensorDim(tensor, 0) != batch) {
    logValidationMessage(kValidationLevelError, kBatchMismatch, batch, tensorDim(tensor, 0));
    return kValidationInvalidOpConfig;
  }
  if (withBoxes && tensorDim(tensor, 1) != boxes) {
    logValidationMessage(kValidationLevelError, kBoxesMismatch, boxes, tensorDim(tensor, 1));
    return kValidationInvalidOpConfig;
  }
  return kValidationSuccess;
}

// in[0] holds [rois, 4 * classes] boxes, in[1] holds [rois, classes] scores, in[2] holds one
// INT_32 per roi, and in[3] is optional. The outputs share out[0]'s kept count, and out[6] holds
// one entry per class.
ValidationStatus validateBoxWithNmsLimitOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::BoxWithNmsLimit);
  v.section(Section::Input).countBetween(3, 4);
  v.mandatory(0).rank(2);
  const uint32_t rois = tensorDim(v.in(0), 0);
  v.mandatory(1).rank(2);
  const uint32_t classes = tensorDim(v.in(1), 1);
  v.check(rois == tensorDim(v.in(1), 0), kRoisMismatch01, rois, tensorDim(v.in(1), 0));
  // Example: 3 classes need in[0] to be 12 wide. The message shows the width divided by 4, the
  // class count in[0] implies.
  v.check(tensorDim(v.in(0), 1) == 4 * classes, kClassesMismatch, tensorDim(v.in(0), 1) / 4,
          classes);
  v.mandatory(2).rank(1).dataType({ZIL_DATATYPE_INT_32});
  v.check(tensorDim(v.in(2), 0) == rois, kRoisMismatch02, rois, tensorDim(v.in(2), 0));
  v.optional(3).rank(1).dataType({ZIL_DATATYPE_INT_32});
  const Zil_Tensor_t* batchSplits = ValidatorSteps::isPresent(v.in(3)) ? v.in(3) : nullptr;

  v.section(Section::Output).countBetween(4, 7);
  v.mandatory(0).rank(2).sameDataType(v.out(0), v.in(0));
  v.check(tensorDim(v.out(0), 1) == 4, kOutput0Width, tensorDim(v.out(0), 1));
  // Outputs 1, 2, 3 and the optional 5 must each hold this many entries.
  const uint32_t kept = tensorDim(v.out(0), 0);
  v.mandatory(1).rank(1);
  v.check(tensorDim(v.out(1), 0) == kept, kOutputRois, 1u, kept, tensorDim(v.out(1), 0));
  v.sameDataType(v.out(1), v.in(1));
  v.mandatory(2);
  indexOutput(v, 2, kept, kOutputRois);
  v.mandatory(3);
  indexOutput(v, 3, kept, kOutputRois);
  if (v.optional(4).rank(1).dataType({ZIL_DATATYPE_INT_32}).present()) {
    // The batch of each box exists only with the batch of each input box (in[3]).
    v.check(batchSplits != nullptr, kOutput4WithoutInput3);
    v.check(tensorDim(v.out(4), 0) == tensorDim(batchSplits, 0), kOutput4Batch,
            tensorDim(batchSplits, 0), tensorDim(v.out(4), 0));
  }
  if (v.optional(5).present()) indexOutput(v, 5, kept, kOutputRois);
  if (v.optional(6).rank(1).dataType({ZIL_DATATYPE_INT_32}).present()) {
    v.check(tensorDim(v.out(6), 0) == classes, kOutput6Classes, classes, tensorDim(v.out(6), 0));
  }

  // Params are checked after the outputs. "nms_kernel_method" must be 0, 1 or 2.
  v.section(Section::Param).countBetween(4, 6);
  v.mandatoryParam("nms_kernel_method").scalar(ZIL_DATATYPE_INT_32);
  v.value(v.i32() >= 0 && v.i32() <= 2, v.i32());
  v.mandatoryParam("nms_score_threshold").scalar(ZIL_DATATYPE_FLOAT_32);
  v.optionalParam("score_threshold").scalar(ZIL_DATATYPE_FLOAT_32);
  v.optionalParam("pre_nms_limit").scalar(ZIL_DATATYPE_INT_32);
  v.mandatoryParam("iou_threshold").scalar(ZIL_DATATYPE_FLOAT_32);
  v.mandatoryParam("sigma").scalar(ZIL_DATATYPE_FLOAT_32);
  v.foundParams();
  return v.result();
}

// in[0] is [batch, boxes, 1 or classes, 4] and in[1] holds scores as [batch, boxes, classes].
// Outputs 0 to 2 hold the detection count per image, and out[3] holds one UINT_32 per image.
ValidationStatus validateCombinedNmsOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::CombinedNms);
  v.section(Section::Input).count(2);
  v.mandatory(0).rank(4);
  v.check(tensorDim(v.in(0), 3) == 4, kCombinedInput0Width, 4u, tensorDim(v.in(0), 3));
  const uint32_t batch = tensorDim(v.in(0), 0);
  const uint32_t boxes = tensorDim(v.in(0), 1);
  v.mandatory(1).rank(3);
  if (v) fold(v, checkLeadingDimensions(batch, boxes, v.in(1), "Input[1]", true));
  const uint32_t classes = tensorDim(v.in(1), 2);
  const uint32_t boxClasses = tensorDim(v.in(0), 2);
  v.check(boxClasses == 1 || boxClasses == classes, kCombinedInput0Classes, classes, boxClasses);

  v.section(Section::Param).countBetween(3, 6);
  const uint32_t perClass =
      v.mandatoryParam("max_boxes_per_class").scalar(ZIL_DATATYPE_UINT_32).u32();
  const uint32_t total = v.mandatoryParam("max_total_boxes").scalar(ZIL_DATATYPE_UINT_32).u32();
  v.mandatoryParam("iou_threshold").scalar(ZIL_DATATYPE_FLOAT_32);
  v.floatValue(v.f32(), inUnitRange(v.f32()));
  v.optionalParam("score_threshold").scalar(ZIL_DATATYPE_FLOAT_32);
  const bool padPerClass = v.optionalParam("pad_per_class").scalar(ZIL_DATATYPE_BOOL_8).boolean();
  v.optionalParam("clip_boxes").scalar(ZIL_DATATYPE_BOOL_8);
  v.foundParams();
  // Example: 5 classes and 10 boxes per class pad to 50 detections when "pad_per_class" is set and
  // 50 does not exceed "max_total_boxes" 100. Otherwise the count is the total, 100.
  const uint64_t padded = uint64_t{classes} * perClass;
  const uint32_t detections =
      padPerClass && padded <= total ? static_cast<uint32_t>(padded) : total;

  v.section(Section::Output).count(4);
  const bool firstOnly = false;
  v.mandatory(0).rank(3);
  // With `both` false only the batch (dimension 0) is compared; dimension 1 is checked against the
  // detection count instead.
  if (v) fold(v, checkLeadingDimensions(batch, boxes, v.out(0), "Output[0]", firstOnly));
  v.check(tensorDim(v.out(0), 1) == detections, kCombinedOutputBoxes, 0u, detections,
          tensorDim(v.out(0), 1));
  v.check(tensorDim(v.out(0), 2) == 4, kCombinedOutput0Width, tensorDim(v.out(0), 2));
  v.sameDataType(v.in(0), v.out(0));
  const char* names[] = {"Output[0]", "Output[1]", "Output[2]", "Output[3]"};
  // Outputs 1 and 2 are [batch, detections], and out[1] takes in[1]'s data type.
  for (uint32_t i = 1; i <= 2; ++i) {
    v.mandatory(i).rank(2);
    if (v) fold(v, checkLeadingDimensions(batch, boxes, v.out(i), names[i], firstOnly));
    v.check(tensorDim(v.out(i), 1) == detections, kCombinedOutputBoxes, i, detections,
            tensorDim(v.out(i), 1));
    if (i == 1) v.sameDataType(v.in(1), v.out(1));
  }
  // out[3] is [batch] of UINT_32.
  v.mandatory(3).rank(1);
  if (v) fold(v, checkLeadingDimensions(batch, boxes, v.out(3), names[3], firstOnly));
  v.dataType({ZIL_DATATYPE_UINT_32});
  return v.result();
}

// in[0] holds [batch, boxes, 4] and in[1] scores of rank 3. Any further input is a feature tensor
// with the same batch, and with the same box count when it has rank 2 or more.
ValidationStatus validateMultiClassNmsOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::MultiClassNms);
  v.section(Section::Input).countBetween(2, UINT32_MAX);
  v.mandatory(0).rank(3);
  v.check(tensorDim(v.in(0), 2) == 4, kMultiInput0Width, tensorDim(v.in(0), 2));
  const uint32_t batch = tensorDim(v.in(0), 0);
  const uint32_t boxes = tensorDim(v.in(0), 1);
  v.mandatory(1).rank(3);
  if (v) fold(v, checkBatchAndBoxCount(batch, boxes, v.in(1), true));
  for (uint32_t i = 2; v && i < v.numInputs(); ++i) {
    // Absent extra inputs are skipped, and so are extra inputs once a check has failed.
    if (!v.optional(i).rankNonZero().present() || !v) continue;
    fold(v, checkBatchAndBoxCount(batch, boxes, v.in(i), v.in(i)->rank >= 2));
  }

  v.section(Section::Param).countBetween(1, 3);
  v.mandatoryParam("iou_threshold").scalar(ZIL_DATATYPE_FLOAT_32);
  v.optionalParam("score_threshold").scalar(ZIL_DATATYPE_FLOAT_32);
  v.optionalParam("soft_nms_sigma").scalar(ZIL_DATATYPE_FLOAT_32);
  v.foundParams();

  // Outputs 0 to 2 hold the kept boxes, scores and INT_32 indices per image, and out[3] is a
  // UINT_32 count per image. Each output from index 4 mirrors the input at index i - 2.
  v.section(Section::Output).countBetween(4, UINT32_MAX);
  v.mandatory(0).rank(3);
  if (v) fold(v, checkBatchAndBoxCount(batch, boxes, v.out(0), false));
  v.check(tensorDim(v.out(0), 2) == 4, kMultiOutput0Width, tensorDim(v.out(0), 2));
  // out[1], out[2] and every feature output of rank 2 or more must share this kept count.
  const uint32_t kept = tensorDim(v.out(0), 1);
  v.mandatory(1).rank(2).sameDataType(v.in(1), v.out(1));
  if (v) fold(v, checkBatchAndBoxCount(batch, boxes, v.out(1), false));
  v.check(tensorDim(v.out(1), 1) == kept, kMultiOutput1Boxes, kept, tensorDim(v.out(1), 1));
  v.mandatory(2).rank(2).dataType({ZIL_DATATYPE_INT_32}).sameShape(v.out(1), v.out(2));
  v.mandatory(3).rank(1).dataType({ZIL_DATATYPE_UINT_32});
  if (v) fold(v, checkBatchAndBoxCount(batch, boxes, v.out(3), false));
  const uint32_t inputs = v.numInputs();
  const uint32_t outputs = v.numOutputs();
  for (uint32_t i = 4; v && i < outputs; ++i) {
    if (!v.optional(i).present()) continue;
    // A feature output belongs to the input two places earlier; without it the counts disagree.
    if (i - 2 >= inputs) {
      v.fail(kMultiCounts, outputs - 3, inputs - 1);
      break;
    }
    v.sameDataType(v.in(i - 2), v.out(i)).rankNonZero();
    if (v) fold(v, checkBatchAndBoxCount(batch, boxes, v.out(i), false));
    if (v && v.out(i)->rank >= 2) {
      v.check(tensorDim(v.out(i), 1) == kept, kMultiFeatureBoxes, i, kept, tensorDim(v.out(i), 1));
    }
  }
  // Example: 3 inputs (one feature) need exactly 5 outputs.
  v.check(outputs == inputs + 2, kMultiCounts, outputs - 3, inputs - 1);
  return v.result();
}

// in[0] holds [batch, boxes, 4] and in[1] holds scores as [batch, classes, boxes]. out[0] has 3
// INT_32 values per selected row, and the optional out[1] holds one UINT_32 per image.
ValidationStatus validateNonMaxSuppressionOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::NonMaxSuppression);
  v.section(Section::Input).count(2);
  v.mandatory(0).rank(3);
  v.check(tensorDim(v.in(0), 2) == 4, kNmsInput0Width, tensorDim(v.in(0), 2));
  const uint32_t batch = tensorDim(v.in(0), 0);
  const uint32_t boxes = tensorDim(v.in(0), 1);
  v.mandatory(1).rank(3);
  v.check(tensorDim(v.in(1), 0) == batch, kNmsInput1Dim, 0u, batch, tensorDim(v.in(1), 0));
  v.check(tensorDim(v.in(1), 2) == boxes, kNmsInput1Dim, 2u, boxes, tensorDim(v.in(1), 2));
  const uint32_t classes = tensorDim(v.in(1), 1);

  v.section(Section::Param).countBetween(1, 4);
  const float iou = v.mandatoryParam("iou_threshold").scalar(ZIL_DATATYPE_FLOAT_32).f32();
  // The range test runs only when the param is present.
  if (v.present()) v.check(inUnitRange(iou), kNmsIou, static_cast<double>(iou));
  v.optionalParam("score_threshold").scalar(ZIL_DATATYPE_FLOAT_32);
  uint32_t selected = 0;
  if (v.optionalParam("max_boxes_selected").scalar(ZIL_DATATYPE_UINT_32).present()) {
    // The selection is capped at the box count. When "max_boxes_selected" is absent, `selected`
    // stays 0.
    selected = std::min(v.u32(), tensorDim(v.in(1), 2));
  }
  if (v.optionalParam("center_point_box").scalar(ZIL_DATATYPE_UINT_32).present()) {
    v.value(v.u32() <= 1, static_cast<int32_t>(v.u32()));
  }
  v.foundParams();

  v.section(Section::Output).countBetween(1, 2);
  v.mandatory(0).rank(2).dataType({ZIL_DATATYPE_INT_32});
  // Example: 10 selected with batch 2 and 3 classes requires 60 rows.
  const uint64_t rows = saturatingProduct(uint64_t{selected} * batch, classes);
  v.check(tensorDim(v.out(0), 0) == rows, kNmsOutput0Rows, shownDimension(rows),
          tensorDim(v.out(0), 0));
  v.check(tensorDim(v.out(0), 1) == 3, kNmsOutput0Width, tensorDim(v.out(0), 1));
  if (v.optional(1).rank(1).dataType({ZIL_DATATYPE_UINT_32}).present()) {
    v.check(tensorDim(v.out(1), 0) == batch, kNmsOutput1, batch, tensorDim(v.out(1), 0));
  }
  return v.result();
}
