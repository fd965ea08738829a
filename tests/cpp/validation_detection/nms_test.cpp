// The non-maximum-suppression validators ("BoxWithNmsLimit", "CombinedNms", "MultiClassNms",
// "NonMaxSuppression"), run through the validate entry, and their shared comparisons.
#include <cmath>

#include "DetectionCases.hpp"
#include "Operations/NmsValidators.hpp"

namespace validation_test {
namespace {

// Six BoxWithNmsLimit params in the order sent. Only nms_kernel_method, nms_score_threshold,
// iou_threshold and sigma are required, as the kernel change below shows by sending just those
// four.
void boxWithNmsParams(OpConfigBuilder& c) {
  c.scalarI32("nms_kernel_method", 2)
      .scalarF32("nms_score_threshold", 0.25f)
      .scalarF32("score_threshold", 0.1f)
      .scalarI32("pre_nms_limit", 50)
      .scalarF32("iou_threshold", 0.5f)
      .scalarF32("sigma", 0.5f);
}

// Boxes {100,12} hold 4 coordinates per class, so 12 / 4 = 3 classes, which must match scores
// {100,3}. Boxes {100,10} give 10 / 4 = 2 with the remainder dropped, hence 2 != 3. Scores and
// batch splits share the 100 rois. Outputs 0, 1, 2 and 5 share 50 output rois, output 4 takes its
// size 2 from in[3], and output 6 takes the 3 classes.
TEST_F(ValidationTest, BoxWithNmsLimit) {
  const Op base{"BoxWithNmsLimit",
                {t(1, {100, 12}), t(2, {100, 3}), t(3, {100}, kI32), t(4, {2}, kI32)},
                {t(11, {50, 4}), t(12, {50}), t(13, {50}, kI32), t(14, {50}, kI32),
                 t(15, {2}, kI32), t(16, {50}, kI32), t(17, {3}, kI32)},
                boxWithNmsParams};
  // Keeps the first four outputs and drops the three optional ones; the fill tensor is used only
  // if fewer than four exist.
  const auto fourOutputs = [](Op& op) { op.outputs.resize(4, t(0, {1})); };
  // Builds a change that sends only the four required params, with nms_kernel_method of the given
  // type and value. The value is written through the union's uint32Value member whatever type is
  // named. As kI32, 0 and 2 pass and 3 fails on its value; as kU32 it fails on its datatype.
  const auto kernel = [](Zil_DataType_t type, uint32_t value) {
    return [=](Op& op) {
      op.params = [=](OpConfigBuilder& c) {
        Zil_ScalarValue_t scalar{};
        scalar.uint32Value = value;
        c.scalar("nms_kernel_method", type, scalar)
            .scalarF32("nms_score_threshold", 0.25f)
            .scalarF32("iou_threshold", 0.5f)
            .scalarF32("sigma", 0.5f);
      };
    };
  };
  expectCases({
      {"seven outputs and every param", [=] { return base.build(); }, 0, paramLine(5, "sigma")},
      variant(
          "three inputs, four outputs, the mandatory params", base,
          [&](Op& op) {
            // Dropping the batch input and the optional outputs together leaves a valid op, and
            // with four params sigma sits at index 3.
            op.inputs.pop_back();
            fourOutputs(op);
            kernel(kI32, 0)(op);
          },
          0, paramLine(3, "sigma")),
      variant(
          "absent batch input", base,
          [&](Op& op) {
            // An absent batch input passes once output 4 is gone too.
            op.inputs[3] = absent(4);
            fourOutputs(op);
          },
          0, paramLine(5, "sigma")),
      variant("scores of four classes", base, setInput(1, t(2, {100, 4})), 3110,
              inputLine(1, 2) + "Input[0] and Input[1] have mismatching num_classes 3 != 4.\n" +
                  kFailed),
      variant("boxes of ten columns", base, setInput(0, t(1, {100, 10})), 3110,
              inputLine(1, 2) + "Input[0] and Input[1] have mismatching num_classes 2 != 3.\n" +
                  kFailed),
      variant("scores of other rows", base, setInput(1, t(2, {99, 3})), 3110,
              inputLine(1, 2) + "Input[0] and Input[1] have mismatching num_rois 100 != 99.\n" +
                  kFailed),
      variant("batch splits of other rows", base, setInput(2, t(3, {99}, kI32)), 3110,
              inputLine(2, 3) + "Input[0] and Input[2] have mismatching num_rois 100 != 99.\n" +
                  kFailed),
      variant("batch input of FLOAT_32", base, setInput(3, t(4, {2})), 3110,
              inputLine(3, 4) + "Input[3] has incorrect Datatype 0x232.\n" + kFailed),
      // The outputs come before the params.
      variant(
          "four outputs and no params", base,
          [&](Op& op) {
            // Four outputs pass their checks, so the empty param list is what fails.
            fourOutputs(op);
            op.params = [](OpConfigBuilder&) {};
          },
          3110, kParams + "Wrong number of Parameters 0.\n" + kFailed),
      variant("kernel method 3", base, kernel(kI32, 3), 3110,
              paramLine(0, "nms_kernel_method") + "Param[0] has incorrect Value 3.\n" + kFailed),
      variant(
          "kernel method of UINT_32", base, kernel(kU32, 0), 3110,
          paramLine(0, "nms_kernel_method") + "Param[0] has incorrect Datatype 0x132.\n" + kFailed),
      variant("boxes of five columns", base, setOutput(0, t(11, {50, 5})), 3110,
              outputLine(0, 11) + sameTypeLine(11, 1) +
                  "Output[0] has incorrect dimension at index 1 5 != 4." + kFailed),
      variant("scores of other rows out", base, setOutput(1, t(12, {49})), 3110,
              outputLine(1, 12) +
                  "Output[0] and Output[1] have mismatching num_output_rois 50 != 49.\n" + kFailed),
      variant("classes of other rows", base, setOutput(2, t(13, {49}, kI32)), 3110,
              outputLine(2, 13) +
                  "Output[0] and Output[2] have mismatching num_output_rois 50 != 49.\n" + kFailed),
      variant("batch of each box of other rows", base, setOutput(5, t(16, {49}, kI32)), 3110,
              outputLine(5, 16) +
                  "Output[0] and Output[5] have mismatching num_output_rois 50 != 49.\n" + kFailed),
      variant(
          "batch output of another size", base, setOutput(4, t(15, {3}, kI32)), 3110,
          outputLine(4, 15) + "Input[3] and Output[4] have mismatching batch 2 != 3.\n" + kFailed),
      variant(
          "batch output without a batch input", base,
          [](Op& op) {
            // in[3] is removed but output 4, batch {2}, is kept. Its size has nothing to be
            // compared with, so it fails.
            op.inputs.pop_back();
            op.outputs.resize(5, t(0, {1}));
          },
          3110,
          outputLine(4, 15) + "Output[4] has no Input[3] to take its batch from.\n" + kFailed),
      variant("class output of another size", base, setOutput(6, t(17, {4}, kI32)), 3110,
              outputLine(6, 17) + "Input[1] and Output[6] have mismatching num_classes 3 != 4.\n" +
                  kFailed),
  });
}

// Boxes {1,50,1,4} and scores {1,50,C} give batch 1, 50 boxes and C classes. The third box
// dimension must be 1 or C. With pad_per_class true, each output's detection count is
// max_boxes_per_class × C capped at max_total_boxes; otherwise it is max_total_boxes. So base
// expects 10 × 3 = 30, 20 classes expect min(200, 100) = 100, and false or absent padding expects
// 100.
TEST_F(ValidationTest, CombinedNms) {
  // Sends the three required params and, only when withPad is set, pad_per_class with the given
  // value.
  const auto params = [](bool withPad, bool pad) {
    return [=](OpConfigBuilder& c) {
      c.scalarU32("max_boxes_per_class", 10).scalarU32("max_total_boxes", 100);
      c.scalarF32("iou_threshold", 0.5f);
      if (withPad) c.scalarBool("pad_per_class", pad);
    };
  };
  // Builds a CombinedNms op with the given class count and the given detection count in outputs 0
  // to 2; output 3 holds one kU32 count per batch.
  const auto combined = [&](uint32_t classes, uint32_t detections, bool withPad, bool pad) {
    return Op{"CombinedNms",
              {t(1, {1, 50, 1, 4}), t(2, {1, 50, classes})},
              {t(11, {1, detections, 4}), t(12, {1, detections}), t(13, {1, detections}),
               t(14, {1}, kU32)},
              params(withPad, pad)};
  };
  // Three classes padded to 10 each: the 30 detections every output must carry.
  const Op base = combined(3, 30, true, true);
  const std::string passed = outputLine(3, 14);
  // Builds a change that sends only the required params with the given iou_threshold. Because
  // pad_per_class is then absent, it also swaps in outputs of the unpadded 100 detections. iou
  // must lie in [0, 1]: 1.0 passes, while 1.5, -0.1 and NaN fail.
  const auto iou = [&](float value) {
    return [=](Op& op) {
      op.params = [=](OpConfigBuilder& c) {
        c.scalarU32("max_boxes_per_class", 10).scalarU32("max_total_boxes", 100);
        c.scalarF32("iou_threshold", value);
      };
      op.outputs = combined(3, 100, false, false).outputs;
    };
  };
  const std::string iouLine = paramLine(2, "iou_threshold");
  expectCases({
      {"padded per class: 3 x 10", [=] { return base.build(); }, 0, passed},
      {"not padded", [=] { return combined(3, 100, true, false).build(); }, 0, passed},
      {"pad absent", [=] { return combined(3, 100, false, false).build(); }, 0, passed},
      {"padding larger than the total", [=] { return combined(20, 100, true, true).build(); }, 0,
       passed},
      {"a box per class",
       [=] {
         Op op = base;
         // A box class dimension of 3 equals the class count, the accepted value besides 1.
         op.inputs[0] = t(1, {1, 50, 3, 4});
         return op.build();
       },
       0, passed},
      // 2 x (2^31 + 5) is above the total; it wrapped to 10 below it.
      {"padding past 32 bits",
       [=] {
         // Two classes with the huge per-class count: outputs keep 100 detections, so the case
         // passes only if the product is compared with the total of 100 before any 32-bit
         // truncation.
         Op op = combined(2, 100, true, true);
         op.params = [](OpConfigBuilder& c) {
           c.scalarU32("max_boxes_per_class", 0x80000005u).scalarU32("max_total_boxes", 100);
           c.scalarF32("iou_threshold", 0.5f).scalarBool("pad_per_class", true);
         };
         return op.build();
       },
       0, passed},
      variant("iou 1.0", base, iou(1.0f), 0, passed),
      variant("iou 1.5", base, iou(1.5f), 3110,
              iouLine + "Param[2] has incorrect Value 1.\n" + kFailed),
      variant("iou -0.1", base, iou(-0.1f), 3110,
              iouLine + "Param[2] has incorrect Value 0.\n" + kFailed),
      variant("iou NaN", base, iou(std::nanf("")), 3110,
              iouLine + "Param[2] has incorrect Value 0.\n" + kFailed),
      variant("boxes of five coordinates", base, setInput(0, t(1, {1, 50, 1, 5})), 3110,
              inputLine(0, 1) + "Incorrect Input[0] dimension at idx 3. Expected 4 but got 5.\n" +
                  kFailed),
      variant("two box classes of three", base, setInput(0, t(1, {1, 50, 2, 4})), 3110,
              inputLine(1, 2) +
                  "Incorrect Input[0] dimension at idx 2. Expected 1 or 3 but got 2.\n" + kFailed),
      variant("scores of another batch", base, setInput(1, t(2, {2, 50, 3})), 3110,
              inputLine(1, 2) + "Incorrect Input[1] dimension at idx 0. Expected 1 but got 2.\n" +
                  kFailed),
      variant("scores of other boxes", base, setInput(1, t(2, {1, 40, 3})), 3110,
              inputLine(1, 2) + "Incorrect Input[1] dimension at idx 1. Expected 50 but got 40.\n" +
                  kFailed),
      variant("boxes out of the unpadded count", base, setOutput(0, t(11, {1, 100, 4})), 3110,
              outputLine(0, 11) +
                  "Incorrect Output[0] dimension at idx 1. Expected 30 but got 100.\n" + kFailed),
      variant("boxes out of another batch", base, setOutput(0, t(11, {2, 30, 4})), 3110,
              outputLine(0, 11) +
                  "Incorrect Output[0] dimension at idx 0. Expected 1 but got 2.\n" + kFailed),
      variant("boxes out of three coordinates", base, setOutput(0, t(11, {1, 30, 3})), 3110,
              outputLine(0, 11) +
                  "Incorrect Output[0] dimension at idx 2. Expected 4 but got 3.\n" + kFailed),
      variant("scores out of another batch", base, setOutput(1, t(12, {2, 30})), 3110,
              outputLine(1, 12) +
                  "Incorrect Output[1] dimension at idx 0. Expected 1 but got 2.\n" + kFailed),
      variant("classes out of another count", base, setOutput(2, t(13, {1, 29})), 3110,
              outputLine(2, 13) +
                  "Incorrect Output[2] dimension at idx 1. Expected 30 but got 29.\n" + kFailed),
      variant("counts of INT_32", base, setOutput(3, t(14, {1}, kI32)), 3110,
              outputLine(3, 14) + "Output[3] has incorrect Datatype 0x32.\n" + kFailed),
  });
}

// Boxes {1,10,4} and scores {1,10,5} set batch 1 and 10 boxes. Each further input is a feature
// that must share those 10 boxes. It is paired with an output after the first four, which takes
// its type and the 5 detections of out[0]. Pairs are counted as outputs minus 3 against inputs
// minus 1: base gives 5 − 3 = 2 and 3 − 1 = 2, while dropping the feature input gives 2 against 2
// − 1 = 1.
TEST_F(ValidationTest, MultiClassNms) {
  const Op base{"MultiClassNms",
                {t(1, {1, 10, 4}), t(2, {1, 10, 5}), t(3, {1, 10, 7}, ZIL_DATATYPE_UINT_8)},
                {t(11, {1, 5, 4}), t(12, {1, 5}), t(13, {1, 5}, kI32), t(14, {1}, kU32),
                 t(15, {1, 5, 7}, ZIL_DATATYPE_UINT_8)},
                [](OpConfigBuilder& c) { c.scalarF32("iou_threshold", 0.5f); }};
  const std::string passed = outputLine(4, 15) + sameTypeLine(3, 15);
  expectCases({
      {"a feature carried through", [=] { return base.build(); }, 0, passed},
      variant(
          "a feature of one entry per batch", base,
          [](Op& op) {
            // A feature of shape {1}, one entry per batch, passes with an output also of {1}, so a
            // feature need not have a box dimension.
            op.inputs[2] = t(3, {1}, kI32);
            op.outputs[4] = t(15, {1}, kI32);
          },
          0, outputLine(4, 15) + sameTypeLine(3, 15)),
      variant(
          "a feature output without its input", base, [](Op& op) { op.inputs.pop_back(); }, 3110,
          outputLine(4, 15) + "(M - 3) outputs value 2 not equal to (m-1) inputs of value 1.\n" +
              kFailed),
      variant(
          "a feature input without its output", base, [](Op& op) { op.outputs.pop_back(); }, 3110,
          outputLine(3, 14) + "(M - 3) outputs value 1 not equal to (m-1) inputs of value 2.\n" +
              kFailed),
      variant("boxes of five coordinates", base, setInput(0, t(1, {1, 10, 5})), 3110,
              inputLine(0, 1) + "Last dimension of in[0] was 5 but exepected 4.\n" + kFailed),
      variant("scores of another batch", base, setInput(1, t(2, {2, 10, 5})), 3110,
              inputLine(1, 2) + "Mismatch in batch dimension. In[0] batch was 1 but got 2.\n" +
                  kFailed),
      variant("scores of other boxes", base, setInput(1, t(2, {1, 9, 5})), 3110,
              inputLine(1, 2) +
                  "Mismatch in num boxes dimension. In[0] num boxes was 10 but got 9.\n" + kFailed),
      variant("a feature of other boxes", base, setInput(2, t(3, {1, 9, 7}, ZIL_DATATYPE_UINT_8)),
              3110,
              inputLine(2, 3) +
                  "Mismatch in num boxes dimension. In[0] num boxes was 10 but got 9.\n" + kFailed),
      variant("boxes out of five coordinates", base, setOutput(0, t(11, {1, 5, 5})), 3110,
              outputLine(0, 11) + "Last dimension of out[0] was 5 but exepected 4.\n" + kFailed),
      variant("scores out of other boxes", base, setOutput(1, t(12, {1, 12})), 3110,
              outputLine(1, 12) + sameTypeLine(2, 12) +
                  "Max num boxes does not match between out[0] and out[1]. 5 != 12.\n" + kFailed),
      variant("classes of FLOAT_32", base, setOutput(2, t(13, {1, 5})), 3110,
              outputLine(2, 13) + "Output[2] has incorrect Datatype 0x232.\n" + kFailed),
      variant("counts of INT_32", base, setOutput(3, t(14, {1}, kI32)), 3110,
              outputLine(3, 14) + "Output[3] has incorrect Datatype 0x32.\n" + kFailed),
      variant("feature out of another type", base, setOutput(4, t(15, {1, 5, 7})), 3110,
              passed + "Tensor 3 and 15 have mismatching datatypes. 0x108 != 0x232.\n" + kFailed),
      variant(
          "feature out of other boxes", base, setOutput(4, t(15, {1, 6, 7}, ZIL_DATATYPE_UINT_8)),
          3110,
          passed + "Max num boxes does not match between out[0] and out[4]. 5 != 6.\n" + kFailed),
      variant(
          "an unknown param", base,
          [](Op& op) {
            op.params = [](OpConfigBuilder& c) {
              // iou_threshold is the one param found; adding sigma makes two sent.
              c.scalarF32("iou_threshold", 0.5f).scalarF32("sigma", 0.5f);
            };
          },
          3110,
          paramLine(0, "iou_threshold") +
              "Found incorrect number of found Parameters. Found 1 expected 2.\n" + kFailed),
  });
}

// Boxes {B,N,4} and scores {B,C,N} give batch B, C classes and N boxes. Output 0 holds one kI32
// row of 3 values per selected box and needs B × C × min(max_boxes_selected, N) rows; output 1
// holds one kU32 count per batch. Base expects 1 × 2 × min(3, 10) = 6 rows, and selecting 50 of 10
// boxes expects 1 × 2 × 10 = 20. With no max_boxes_selected, 0 rows are expected.
TEST_F(ValidationTest, NonMaxSuppression) {
  const auto nms = [](uint32_t rows, std::function<void(OpConfigBuilder&)> params) {
    return Op{"NonMaxSuppression",
              {t(1, {1, 10, 4}), t(2, {1, 2, 10})},
              {t(11, {rows, 3}, kI32), t(12, {1}, kU32)},
              std::move(params)};
  };
  // Param builder for a valid iou and the given selection count.
  const auto selecting = [](uint32_t count) {
    return [=](OpConfigBuilder& c) {
      c.scalarF32("iou_threshold", 0.5f).scalarU32("max_boxes_selected", count);
    };
  };
  const Op base = nms(6, selecting(3));
  // Builds a change that sends iou_threshold with the given value and a selection count of 3; 2.0
  // and NaN fail, with the value printed in the message.
  const auto withIou = [](float value) {
    return [=](Op& op) {
      op.params = [=](OpConfigBuilder& c) {
        c.scalarF32("iou_threshold", value).scalarU32("max_boxes_selected", 3);
      };
    };
  };
  expectCases({
      {"3 of 10 boxes for 2 classes", [=] { return base.build(); }, 0, outputLine(1, 12)},
      {"more than the boxes", [=] { return nms(20, selecting(50)).build(); }, 0, outputLine(1, 12)},
      {"no selection count: no rows",
       [=] {
         return nms(0, [](OpConfigBuilder& c) { c.scalarF32("iou_threshold", 1.0f); }).build();
       },
       0, outputLine(1, 12)},
      variant(
          "every param, one output", base,
          [](Op& op) {
            // Output 1 is optional. All four params pass, including center_point_box 1, while 2
            // fails.
            op.outputs.pop_back();
            op.params = [](OpConfigBuilder& c) {
              c.scalarF32("iou_threshold", 0.0f).scalarF32("score_threshold", 0.1f);
              c.scalarU32("max_boxes_selected", 3).scalarU32("center_point_box", 1);
            };
          },
          0, outputLine(0, 11)),
      // 2 x 65536 x 65536 rows wrapped to 0.
      {"rows past 32 bits",
       [=] {
         // Batch 65536, 65536 classes and 2 of 2 boxes selected give 65536 × 65536 × 2 = 2^33
         // rows, past 32 bits. The expected count 4294967295 is the largest 32-bit value, so the
         // product saturates instead of wrapping, and the declared 0 rows fails against it.
         return Op{"NonMaxSuppression",
                   {t(1, {65536, 2, 4}), t(2, {65536, 65536, 2})},
                   {t(11, {0, 3}, kI32), t(12, {65536}, kU32)},
                   selecting(2)}
             .build();
       },
       3110,
       outputLine(0, 11) + "Incorrect output[0] dimension at idx 0. Expected 4294967295 but got 0.\n" +
           kFailed},
      variant("iou 2.0", base, withIou(2.0f), 3110,
              paramLine(0, "iou_threshold") +
                  "iou_threshold param was set to 2.000000 but is expected to be in range [0, "
                  "1].\n" +
                  kFailed),
      variant("iou NaN", base, withIou(std::nanf("")), 3110,
              paramLine(0, "iou_threshold") +
                  "iou_threshold param was set to nan but is expected to be in range [0, 1].\n" +
                  kFailed),
      variant(
          "center point box 2", base,
          [](Op& op) {
            op.params = [](OpConfigBuilder& c) {
              c.scalarF32("iou_threshold", 0.5f).scalarU32("max_boxes_selected", 3);
              c.scalarU32("center_point_box", 2);
            };
          },
          3110, paramLine(2, "center_point_box") + "Param[2] has incorrect Value 2.\n" + kFailed),
      variant("boxes of five coordinates", base, setInput(0, t(1, {1, 10, 5})), 3110,
              inputLine(0, 1) + "Incorrect Input[0] dimension at idx 2. Expected 4 but got 5.\n" +
                  kFailed),
      variant("scores of another batch", base, setInput(1, t(2, {2, 2, 10})), 3110,
              inputLine(1, 2) + "Incorrect Input[1] dimension at idx 0. Expected 1 but got 2.\n" +
                  kFailed),
      variant("scores of other boxes", base, setInput(1, t(2, {1, 2, 9})), 3110,
              inputLine(1, 2) + "Incorrect Input[1] dimension at idx 2. Expected 10 but got 9.\n" +
                  kFailed),
      variant("selected rows of another count", base, setOutput(0, t(11, {7, 3}, kI32)), 3110,
              outputLine(0, 11) +
                  "Incorrect output[0] dimension at idx 0. Expected 6 but got 7.\n" + kFailed),
      variant("selected rows of width 4", base, setOutput(0, t(11, {6, 4}, kI32)), 3110,
              outputLine(0, 11) +
                  "Incorrect output[0] dimension at idx 1. Expected 3 but got 4.\n" + kFailed),
      variant("selected rows of FLOAT_32", base, setOutput(0, t(11, {6, 3})), 3110,
              outputLine(0, 11) + "Output[0] has incorrect Datatype 0x232.\n" + kFailed),
      variant("counts of another batch", base, setOutput(1, t(12, {2}, kU32)), 3110,
              outputLine(1, 12) +
                  "Incorrect output[1] dimension at idx 0. Expected 1 but got 2.\n" + kFailed),
  });
}

// checkLeadingDimensions and checkBatchAndBoxCount compare dimensions 0 and 1 of a tensor record
// with an expected batch and count, and return 0 or 3110. Each failing row expects exactly one
// message line. With the last argument false, a mismatch in dimension 1 (9 against 5) passes and
// logs nothing.
TEST_F(ValidationTest, LeadingDimensionComparisonsLogOnce) {
  // Record of a {2,5,3} tensor: batch 2, count 5.
  const TensorBuilder tensor = t(1, {2, 5, 3});
  const Zil_Tensor_t record = tensor.record();
  // One check: the status it must return, the call, and the exact message it must leave.
  struct Row {
    ValidationStatus status;
    std::function<ValidationStatus()> call;
    std::string message;
  };
  const Row rows[] = {
      {0, [&] { return checkLeadingDimensions(2, 5, &record, "Output[0]", true); }, ""},
      {0, [&] { return checkLeadingDimensions(2, 9, &record, "Output[0]", false); }, ""},
      {3110, [&] { return checkLeadingDimensions(2, 9, &record, "Output[1]", true); },
       "Incorrect Output[1] dimension at idx 1. Expected 9 but got 5.\n"},
      {3110, [&] { return checkLeadingDimensions(1, 5, &record, "Input[1]", true); },
       "Incorrect Input[1] dimension at idx 0. Expected 1 but got 2.\n"},
      {0, [&] { return checkBatchAndBoxCount(2, 9, &record, false); }, ""},
      {3110, [&] { return checkBatchAndBoxCount(2, 9, &record, true); },
       "Mismatch in num boxes dimension. In[0] num boxes was 9 but got 5.\n"},
      {3110, [&] { return checkBatchAndBoxCount(3, 5, &record, true); },
       "Mismatch in batch dimension. In[0] batch was 3 but got 2.\n"},
  };
  for (const Row& row : rows) {
    // Cleared before each call so each row's message is compared alone, which shows a failing
    // check logs a single line.
    ValidationContext::instance().clearMessage();
    EXPECT_EQ(row.call(), row.status);
    EXPECT_EQ(getValidationMessage(m_handle), row.message);
  }
}

}  // namespace
}  // namespace validation_test
