// The "DetectionOutput", "HeatMapMaxKeyPoint", "RoiAlign" and "RoiPooling" validators, run
// through the validate entry, and the validators of every detection op type in the map.
#include "DetectionCases.hpp"

namespace validation_test {
namespace {

// The three params DetectionOutput needs: a kF32 tensor of 4 delta scaling factors and two kF32
// thresholds. Sending only two of them fails the param count, and a factor tensor of 3 fails its
// own check.
void detectionParams(OpConfigBuilder& c) {
  tensorParamOf(c, "delta_scaling_factors", kF32, {4});
  c.scalarF32("confidence_threshold", 0.25f).scalarF32("iou_threshold", 0.5f);
}

// Scores {2,100,21} set batch 2, 100 boxes and 21 classes, and boxes {2,100,4} repeat the batch
// and box count. Anchors need batch × boxes rows, 2 × 100 = 200, so {100,4} fails with 200 != 100.
// Every output shares batch 2, and outputs 1 and 2 share the 50 detections of out[0].
TEST_F(ValidationTest, DetectionOutput) {
  const Op base{"DetectionOutput",
                {t(1, {2, 100, 21}), t(2, {2, 100, 4}), t(3, {200, 4})},
                {t(11, {2, 50}), t(12, {2, 50, 4}), t(13, {2, 50}, kI32), t(14, {2}, kU32)},
                detectionParams};
  // Message expected when the case passes.
  const std::string passed = outputLine(3, 14);
  // Builds a change that appends share_location to the mandatory params. With share_location
  // false, boxes need one location per class at dimension 1: 100 boxes × 21 classes = 2100. So
  // {2,2100,4} passes and base's {2,100,4} fails with 100 was not expected value 2100.
  const auto sharing = [](bool share) {
    return [=](Op& op) {
      op.params = [=](OpConfigBuilder& c) {
        detectionParams(c);
        c.scalarBool("share_location", share);
      };
    };
  };
  expectCases({
      {"shared locations", [=] { return base.build(); }, 0, passed},
      variant(
          "every param", base,
          [](Op& op) {
            // All ten params are sent together. nms_type 1 is accepted here, while 2 fails on its
            // value in the nms type 2 case.
            op.params = [](OpConfigBuilder& c) {
              detectionParams(c);
              c.scalarU32("nms_type", 1).scalarU32("background_class_idx", 0);
              c.scalarBool("use_bg_in_nms", false).scalarBool("output_background", true);
              c.scalarBool("share_location", true).scalarF32("nms_eta", 1.0f);
              c.scalarI32("detection_limit", 50);
            };
          },
          0, passed),
      variant(
          "locations per class", base,
          [&](Op& op) {
            sharing(false)(op);
            // Boxes widened to 2100 per batch to match 100 boxes for each of the 21 classes.
            op.inputs[1] = t(2, {2, 2100, 4});
          },
          0, passed),
      variant("locations per class, boxes of the anchors", base, sharing(false), 3110,
              paramLine(3, "share_location") + "Num boxes 100 was not expected value 2100.\n" +
                  kFailed),
      variant("anchors of one batch", base, setInput(2, t(3, {100, 4})), 3110,
              inputLine(2, 3) +
                  "Num anchors is not the same between in[1] and in[2]. 200 != 100.\n" + kFailed),
      variant("anchors of five values", base, setInput(2, t(3, {200, 5})), 3110,
              inputLine(2, 3) + "in[2] final dimension was 5 but expected 4.\n" + kFailed),
      variant(
          "boxes of another batch", base, setInput(1, t(2, {3, 100, 4})), 3110,
          inputLine(1, 2) + "Batch is not the same between in[0] and in[1]. 2 != 3.\n" + kFailed),
      variant("boxes of five values", base, setInput(1, t(2, {2, 100, 5})), 3110,
              inputLine(1, 2) + "in[1] final dimension was 5 but expected 4.\n" + kFailed),
      variant(
          "nms type 2", base,
          [](Op& op) {
            op.params = [](OpConfigBuilder& c) {
              detectionParams(c);
              c.scalarU32("nms_type", 2);
            };
          },
          3110, paramLine(3, "nms_type") + "Param[3] has incorrect Value 2.\n" + kFailed),
      variant(
          "two params", base,
          [](Op& op) {
            op.params = [](OpConfigBuilder& c) {
              // The delta factors and iou_threshold without confidence_threshold: two params, one
              // short of the three required.
              tensorParamOf(c, "delta_scaling_factors", kF32, {4});
              c.scalarF32("iou_threshold", 0.5f);
            };
          },
          3110, kParams + "Wrong number of Parameters 2.\n" + kFailed),
      variant(
          "three scaling factors", base,
          [](Op& op) {
            op.params = [](OpConfigBuilder& c) {
              tensorParamOf(c, "delta_scaling_factors", kF32, {3});
              c.scalarF32("confidence_threshold", 0.25f).scalarF32("iou_threshold", 0.5f);
            };
          },
          3110,
          paramLine(0, "delta_scaling_factors") +
              "Delta scaling factors final dimension was 3 but expected 4.\n" + kFailed),
      variant("scores of another batch", base, setOutput(0, t(11, {3, 50})), 3110,
              outputLine(0, 11) + sameTypeLine(1, 11) +
                  "Batch is not the same between in[0] and out[0]. 2 != 3.\n" + kFailed),
      variant("boxes out of INT_32", base, setOutput(1, t(12, {2, 50, 4}, kI32)), 3110,
              outputLine(1, 12) + "Output[1] has incorrect Datatype 0x32.\n" + kFailed),
      variant("boxes out of other detections", base, setOutput(1, t(12, {2, 40, 4})), 3110,
              outputLine(1, 12) +
                  "Max num detections is not the same between out[0] and out[1]. 50 != 40.\n" +
                  kFailed),
      variant("boxes out of five values", base, setOutput(1, t(12, {2, 50, 5})), 3110,
              outputLine(1, 12) + "out[1] final dimension was 5 but expected 4.\n" + kFailed),
      variant("classes of other detections", base, setOutput(2, t(13, {2, 40}, kI32)), 3110,
              outputLine(2, 13) +
                  "Max num detections is not the same between out[0] and out[2]. 50 != 40.\n" +
                  kFailed),
      variant("counts of another batch", base, setOutput(3, t(14, {3}, kU32)), 3110,
              outputLine(3, 14) + "Batch is not the same between in[0] and out[3]. 2 != 3.\n" +
                  kFailed),
  });
}

// The heat map {8,56,56,17} gives 8 boxes in its first dimension and 17 keypoints in its last.
// Boxes {8,4} must match the 8, and scores out {8,17} must match both counts. Points out {8,17,2}
// must match both counts, hold 2 values per point and have the boxes' type. A single param already
// fails the param count.
TEST_F(ValidationTest, HeatMapMaxKeyPoint) {
  const Op base{"HeatMapMaxKeyPoint",
                {t(1, {8, 56, 56, 17}), t(2, {8, 4})},
                {t(11, {8, 17}), t(12, {8, 17, 2})}};
  expectCases({
      {"a point per keypoint", [=] { return base.build(); }, 0,
       outputLine(1, 12) + sameTypeLine(2, 12)},
      variant("boxes of five values", base, setInput(1, t(2, {8, 5})), 3110,
              inputLine(1, 2) + "In[1] does not have dimension 4 at index 1. Got 5.\n" + kFailed),
      variant("boxes of other rows", base, setInput(1, t(2, {7, 4})), 3110,
              inputLine(1, 2) + "Num boxes not equal between in[0] and in[1]. 8 != 7\n" + kFailed),
      variant(
          "a param", base,
          [](Op& op) { op.params = [](OpConfigBuilder& c) { c.scalarU32("k", 1); }; }, 3110,
          kParams + "Wrong number of Parameters 1.\n" + kFailed),
      variant("scores of other keypoints", base, setOutput(0, t(11, {8, 16})), 3110,
              outputLine(0, 11) + sameTypeLine(1, 11) +
                  "Num keypoints not equal between in[0] and out[0]. 17 != 16\n" + kFailed),
      variant(
          "points of other rows", base, setOutput(1, t(12, {7, 17, 2})), 3110,
          outputLine(1, 12) + "Num boxes not equal between in[0] and out[1]. 8 != 7\n" + kFailed),
      variant(
          "points of three values", base, setOutput(1, t(12, {8, 17, 3})), 3110,
          outputLine(1, 12) + "Out[1] does not have dimension 2 at index 2. Got 3.\n" + kFailed),
      variant("points of another type", base, setOutput(1, t(12, {8, 17, 2}, kI32)), 3110,
              outputLine(1, 12) + sameTypeLine(2, 12) +
                  "Tensor 2 and 12 have mismatching datatypes. 0x232 != 0x32.\n" + kFailed),
  });
}

// The one tensor param both region ops need: a kF32 ratio of 2 entries; 3 fails.
void imageSizeRatio(OpConfigBuilder& c) { tensorParamOf(c, "img_size_ratio", kF32, {2}); }

// RoiAlign and RoiPooling share one setup: features {2,32,32,256}, 10 regions of 4 values and 10
// kU32 batch indices. The output is {10,7,7,256}, with the region count first and the feature
// count of in[0] last; 128 or 12 there fails.
TEST_F(ValidationTest, RoiAlignAndRoiPooling) {
  const auto roi = [](const std::string& type) {
    return Op{type,
              {t(1, {2, 32, 32, 256}), t(2, {10, 4}), t(3, {10}, kU32)},
              {t(11, {10, 7, 7, 256})},
              imageSizeRatio};
  };
  // The two ops differ in what they accept. RoiAlign takes the ratio plus four optional params and
  // only warns on kI32 batch indices. RoiPooling takes the ratio alone and accepts kI32 indices
  // with no message.
  const Op align = roi("RoiAlign");
  const Op pooling = roi("RoiPooling");
  const auto params = [](std::function<void(OpConfigBuilder&)> add) {
    return [add](Op& op) { op.params = add; };
  };
  const std::string pooled = outputLine(0, 11) + sameTypeLine(1, 11);
  expectCases({
      // RoiAlign's own params come after the output, in a second Params section.
      {"align", [=] { return align.build(); }, 0, kParams},
      variant("align with every param", align, params([](OpConfigBuilder& c) {
                // Ratio, two sample counts and two bool flags: five params, all accepted.
                imageSizeRatio(c);
                c.scalarI32("num_samples_y", 2).scalarI32("num_samples_x", 2);
                c.scalarBool("aligned", true).scalarBool("allow_invalid_roi", false);
              }),
              0, paramLine(3, "allow_invalid_roi")),
      // The warning on a batch index that is not UINT_32 does not stop the validation.
      variant("align, batch indices of INT_32 and other rows", align, setInput(2, t(3, {9}, kI32)),
              3110,
              inputLine(2, 3) + "Input[2] has Datatype 0x32.\n" +
                  "Num Rois is different between in[1] and in[2]. 10 != 9.\n" + kFailed),
      variant("align, aligned of UINT_32", align, params([](OpConfigBuilder& c) {
                imageSizeRatio(c);
                // aligned must be a bool scalar; sent as kU32 it fails on its datatype.
                c.scalarU32("aligned", 1);
              }),
              3110, paramLine(0, "aligned") + "Param[0] has incorrect Datatype 0x132.\n" + kFailed),
      variant("align, an unknown param", align, params([](OpConfigBuilder& c) {
                imageSizeRatio(c);
                c.scalarBool("mode", true);
              }),
              3110, kParams + "Wrong number of Parameters 1.\n" + kFailed),
      variant("align, six params", align, params([](OpConfigBuilder& c) {
                imageSizeRatio(c);
                // Ratio plus five bool params makes six, one more than RoiAlign accepts.
                for (const char* name : {"a", "b", "c", "d", "e"}) c.scalarBool(name, true);
              }),
              3110, kParams + "Wrong number of Parameters 6.\n" + kFailed),
      {"pooling", [=] { return pooling.build(); }, 0, pooled},
      variant("pooling, batch indices of INT_32", pooling, setInput(2, t(3, {10}, kI32)), 0,
              pooled),
      variant("pooling, two params", pooling, params([](OpConfigBuilder& c) {
                imageSizeRatio(c);
                // A second param is already one too many for RoiPooling.
                c.scalarBool("aligned", true);
              }),
              3110, kParams + "Wrong number of Parameters 2.\n" + kFailed),
      variant("pooling, a param that is not the ratio", pooling,
              params([](OpConfigBuilder& c) { c.scalarBool("aligned", true); }), 3110,
              "Received NULL for mandatory Param at index 0.\n" + kFailed),
      variant("regions of five values", pooling, setInput(1, t(2, {10, 5})), 3110,
              inputLine(1, 2) + "In[1] was 5 at dimension 1, expected 4.\n" + kFailed),
      variant("a ratio of three", pooling,
              params([](OpConfigBuilder& c) { tensorParamOf(c, "img_size_ratio", kF32, {3}); }),
              3110,
              paramLine(0, "img_size_ratio") +
                  "Image size ratio had dimension 3 but expected 2.\n" + kFailed),
      variant("pooled features of another count", pooling, setOutput(0, t(11, {10, 7, 7, 128})),
              3110,
              pooled + "Num features differs between out[0] and in[0]. 128 != 256.\n" + kFailed),
      variant("pooled regions of another count", align, setOutput(0, t(11, {12, 7, 7, 256})), 3110,
              pooled + "Num Rois is different between inputs and out[0]. 10 != 12.\n" + kFailed),
  });
}

// Sends every detection op type a config with no tensors and no params. Each must fail with status
// 3110 and a message holding Wrong number of, so each of the fourteen types gets a count check
// rather than passing or failing elsewhere.
TEST_F(ValidationTest, EveryDetectionOpTypeHasItsValidator) {
  for (const char* type : {"AxisAlignedBboxTransform", "BboxTransform", "BatchPermutation",
                           "BoxWithNmsLimit", "CombinedNms", "MultiClassNms", "NonMaxSuppression",
                           "GenerateProposals", "CollectRpnProposals", "DistributeFpnProposals",
                           "DetectionOutput", "HeatMapMaxKeyPoint", "RoiAlign", "RoiPooling"}) {
    // Names the op type in any failure report from this pass of the loop.
    SCOPED_TRACE(type);
    // Cleared first so the message read back below holds only this type's lines.
    ValidationContext::instance().clearMessage();
    OpConfigBuilder config(type);  // no tensors, no params
    EXPECT_EQ(validateOpConfig(m_handle, config.get()), 3110u);
    const std::string message = getValidationMessage(m_handle);
    EXPECT_NE(message.find("Wrong number of "), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace validation_test
