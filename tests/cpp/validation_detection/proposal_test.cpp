// The region-proposal validators ("GenerateProposals", "CollectRpnProposals",
// "DistributeFpnProposals"), run through the validate entry.
#include "DetectionCases.hpp"

namespace validation_test {
namespace {

// The base op is a single image with 3 anchors per position, so in[0] ends in 3. in[1] ends in 12,
// which is 3 anchors × 4, and in[2] is {3, 4}. Every output has the same 300 rows, and each
// variant below breaks exactly one of these links.
TEST_F(ValidationTest, GenerateProposals) {
  // Tensors without an explicit type take the default that t() gives. That is why the "batch
  // indices of FLOAT_32" variant only has to drop kI32 from out[2] to make it wrong.
  const Op base{"GenerateProposals",
                {t(1, {1, 32, 32, 3}), t(2, {1, 32, 32, 12}), t(3, {3, 4}), t(4, {1, 2})},
                {t(11, {300}), t(12, {300, 4}), t(13, {300}, kI32)},
                [](OpConfigBuilder& c) {
                  // img_size_ratio must be a two-value F32 tensor param; a scalar of that name is
                  // refused further down.
                  tensorParamOf(c, "img_size_ratio", kF32, {2});
                  // iou_threshold is mandatory: leaving it out, as the "no iou threshold" variant
                  // does, fails with a NULL mandatory param.
                  c.scalarF32("iou_threshold", 0.7f);
                }};
  // The returned mutator replaces op.params as a whole rather than adding to it. Each variant
  // built with it must therefore list every param it still needs, including the mandatory ones.
  const auto params = [](std::function<void(OpConfigBuilder&)> add) {
    // add is captured by value because the mutator runs later, inside expectCases, after this call
    // has returned.
    return [add](Op& op) { op.params = add; };
  };
  // Each row is a name, a builder, the expected result code (0 for the passing cases, 3110 for the
  // refused ones) and the expected log tail. A passing GenerateProposals run ends after checking
  // out[2] (id 13).
  expectCases({
      {"proposals of the anchors", [=] { return base.build(); }, 0, outputLine(2, 13)},
      variant("every param", base, params([](OpConfigBuilder& c) {
                // The param list here is the mandatory ones plus every optional scalar the
                // validator accepts, all with in-range values, so the case must still pass.
                tensorParamOf(c, "img_size_ratio", kF32, {2});
                c.scalarF32("min_size", 1.0f).scalarU32("pre_nms_limit", 6000);
                c.scalarU32("post_nms_limit", 300).scalarF32("iou_threshold", 0.7f);
                c.scalarBool("bbox_xform_clip", true);
              }),
              0, outputLine(2, 13)),
      variant("deltas of 8 per position", base, setInput(1, t(2, {1, 32, 32, 8})), 3110,
              inputLine(1, 2) + "Incorrect in[1] dimension at index 3. Expected 12 but got 8.\n" +
                  kFailed),
      variant("deltas of another height", base, setInput(1, t(2, {1, 16, 32, 12})), 3110,
              inputLine(1, 2) + "Incorrect in[1] dimension at index 1. Expected 32 but got 16.\n" +
                  kFailed),
      variant("four anchors", base, setInput(2, t(3, {4, 4})), 3110,
              inputLine(2, 3) + sameTypeLine(1, 3) +
                  "Num anchors does not match between in[0] and in[2]. 3 != 4.\n" + kFailed),
      variant("anchors of five values", base, setInput(2, t(3, {3, 5})), 3110,
              inputLine(2, 3) + sameTypeLine(1, 3) +
                  "Incorrect in[2] dimension at index 1. Expected 4 but got 5.\n" + kFailed),
      variant("anchors of another type", base, setInput(2, t(3, {3, 4}, kI32)), 3110,
              inputLine(2, 3) + sameTypeLine(1, 3) +
                  "Tensor 1 and 3 have mismatching datatypes. 0x232 != 0x32.\n" + kFailed),
      variant("image info of another batch", base, setInput(3, t(4, {2, 2})), 3110,
              inputLine(3, 4) + sameTypeLine(4, 3) +
                  "Batch does not match between in[0] and in[3]. 1 != 2.\n" + kFailed),
      variant("image info of three values", base, setInput(3, t(4, {1, 3})), 3110,
              inputLine(3, 4) + sameTypeLine(4, 3) +
                  "Incorrect in[3] dimension at index 1. Expected 2 but got 3.\n" + kFailed),
      variant("scalar image size ratio", base, params([](OpConfigBuilder& c) {
                // The param has the right name but is given as a scalar, so the type check on
                // img_size_ratio fails before any value is read.
                c.scalarF32("img_size_ratio", 1.0f).scalarF32("iou_threshold", 0.7f);
              }),
              3110,
              paramLine(0, "img_size_ratio") +
                  "Param img_size_ratio expected to be tensor but is of type 0x0.\n" + kFailed),
      variant("no iou threshold", base, params([](OpConfigBuilder& c) {
                // Only img_size_ratio and min_size are given. The missing iou_threshold is
                // reported as a NULL mandatory param at index 2.
                tensorParamOf(c, "img_size_ratio", kF32, {2});
                c.scalarF32("min_size", 1.0f);
              }),
              3110, "Received NULL for mandatory Param at index 2.\n" + kFailed),
      variant("boxes of other rows", base, setOutput(1, t(12, {299, 4})), 3110,
              outputLine(1, 12) + sameTypeLine(4, 12) +
                  "Num boxes does not match between out[0] and out[1]. 300 != 299.\n" + kFailed),
      variant("boxes of five values", base, setOutput(1, t(12, {300, 5})), 3110,
              outputLine(1, 12) + sameTypeLine(4, 12) +
                  "Incorrect out[1] dimension at index 1. Expected 4 but got 5.\n" + kFailed),
      variant("batch indices of other rows", base, setOutput(2, t(13, {299}, kI32)), 3110,
              outputLine(2, 13) +
                  "Num boxes does not match between out[0] and out[2]. 300 != 299.\n" + kFailed),
      variant("batch indices of FLOAT_32", base, setOutput(2, t(13, {300})), 3110,
              outputLine(2, 13) + "Output[2] has incorrect Datatype 0x232.\n" + kFailed),
  });
}

// Regions of five columns in in[0] to in[4], their scores in in[5] to in[9].
Op collect(const std::vector<uint32_t>& rows, uint32_t collected) {
  // Builds ten input places: regions with five columns in in[0] to in[4], and in[5] to in[9]
  // holding one score per region row. The output's row count is passed in separately so a case can
  // make it disagree.
  Op op{"CollectRpnProposals", {}, {t(21, {collected, 5})}};
  for (uint32_t k = 0; k < 5; ++k) {
    // Levels past rows.size() become absent places that keep their id (k + 1). A short rows list
    // therefore still yields exactly ten places.
    op.inputs.push_back(k < rows.size() ? t(k + 1, {rows[k], 5}) : absent(k + 1));
  }
  for (uint32_t k = 0; k < 5; ++k) {
    // Score ids run from 6 to 10 and each score tensor gets the same row count as its region
    // tensor, so level k matches unless a case changes one side.
    op.inputs.push_back(k < rows.size() ? t(k + 6, {rows[k]}) : absent(k + 6));
  }
  return op;
}

// With no params, the validator uses five levels (rpn_min_level 2 to rpn_max_level 6, as the
// failure messages show). The base op fills all five region and score places.
TEST_F(ValidationTest, CollectRpnProposals) {
  // The collected output must hold the sum of the region rows: 100 + 50 + 25 + 13 + 7 = 195. The
  // "collected rows of another count" case relies on this by giving 190.
  const Op base = collect({100, 50, 25, 13, 7}, 195);
  const auto levels = [](uint32_t low, uint32_t high) {
    return [=](OpConfigBuilder& c) {
      // Both level bounds are set together, so a case can move the level range and with it the
      // number of inputs the validator expects.
      c.scalarU32("rpn_min_level", low).scalarU32("rpn_max_level", high);
    };
  };
  // rows {300, 200} leaves in[2] to in[4] and in[7] to in[9] absent. The resize then shrinks the
  // ten places to eight, so the two present scores stay at in[5] and in[6]. The fill value only
  // matters when growing, which does not happen here.
  const auto twoLevels = [&](uint32_t collected, std::function<void(OpConfigBuilder&)> params) {
    Op op = collect({300, 200}, collected);
    op.inputs.resize(8, t(0, {1}));
    op.params = std::move(params);
    return op;
  };
  // Levels 2 to 3 give two levels, so the output must collect 300 + 200 = 500 rows.
  const Op pair = twoLevels(500, levels(2, 3));
  expectCases({
      {"five levels", [=] { return base.build(); }, 0, outputLine(0, 21)},
      {"two levels", [=] { return pair.build(); }, 0, outputLine(0, 21)},
      {"two levels, post_nms_top 400",
       [=] {
         // Asking for 400 rows instead of the 500 sum still passes once post_nms_top is 400. The
         // expected output row count follows that param when it is given.
         return twoLevels(400,
                          [](OpConfigBuilder& c) {
                            c.scalarU32("rpn_min_level", 2).scalarU32("rpn_max_level", 3);
                            // post_nms_top is appended after the two level params, so this op
                            // carries three params.
                            c.scalarU32("post_nms_top", 400);
                          })
             .build();
       },
       0, outputLine(0, 21)},
      variant("a region input missing", base, setInput(4, absent(5)), 3110,
              inputLine(3, 4) + sameTypeLine(1, 4) +
                  "Invalid number of RoI inputs 3. Expected rpn_max_level 6 - rpn_min_level 2.\n" +
                  kFailed),
      variant("a score input missing", base, setInput(9, absent(10)), 3110,
              inputLine(8, 9) + sameTypeLine(6, 9) +
                  "Invalid number of RoI probability inputs 3. Expected rpn_max_level 6 - "
                  "rpn_min_level 2." +
                  kFailed),
      // The params come first, so bad inputs are not reached.
      variant(
          "levels out of order", base,
          [&](Op& op) {
            // min 4 above max 3 is the only fault the validator reports, even though three inputs
            // alone fail the count check in the "three inputs" case.
            op.params = levels(4, 3);
            op.inputs.resize(3, t(0, {1}));
          },
          3110,
          paramLine(1, "rpn_max_level") +
              "Invalid rpn_max_level. Expected rpn_max_level 3 >= rpn_min_level 4.\n" + kFailed),
      variant(
          "level 1", base, [&](Op& op) { op.params = levels(1, 6); }, 3110,
          paramLine(0, "rpn_min_level") + "Param[0] has incorrect Value 1.\n" + kFailed),
      variant(
          "level 7", base, [&](Op& op) { op.params = levels(2, 7); }, 3110,
          paramLine(1, "rpn_max_level") + "Param[1] has incorrect Value 7.\n" + kFailed),
      variant(
          "an unknown param", base,
          [](Op& op) { op.params = [](OpConfigBuilder& c) { c.scalarU32("levels", 5); }; }, 3110,
          kParams + "Found incorrect number of found Parameters. Found 0 expected 1.\n" + kFailed),
      // Two inputs leave no in[5]: it is refused as absent, nothing past the array is read.
      variant(
          "two inputs of one level", base,
          [&](Op& op) {
            // rpn_min_level and rpn_max_level both 3 give one level.
            op.params = levels(3, 3);
            // With one level, in[0] is the one region place and in[1] its score place; here in[1]
            // is absent.
            op.inputs = {t(1, {10, 5}), absent(2)};
          },
          3110, "Received NULL for mandatory Input at index 1.\n" + kFailed),
      variant(
          "three inputs", base, [](Op& op) { op.inputs.resize(3, t(0, {1})); }, 3110,
          "Validating Inputs.\nWrong number of Inputs 3.\n" + kFailed),
      variant("regions of four columns", base, setInput(2, t(3, {25, 4})), 3110,
              inputLine(2, 3) + "Incorrect input[2] dimension at index 1. Expected 5 but got 4.\n" +
                  kFailed),
      variant("first regions of four columns", base, setInput(0, t(1, {100, 4})), 3110,
              inputLine(0, 1) + "Incorrect input[0] dimension at index 1. Expected 5 but got 4.\n" +
                  kFailed),
      variant("regions of another type", base, setInput(1, t(2, {50, 5}, kI32)), 3110,
              inputLine(1, 2) + sameTypeLine(1, 2) +
                  "Tensor 1 and 2 have mismatching datatypes. 0x232 != 0x32.\n" + kFailed),
      variant("first scores of other rows", base, setInput(5, t(6, {99})), 3110,
              inputLine(5, 6) +
                  "Incorrect input[5] dimension at index 0. Expected 100 but got 99.\n" + kFailed),
      variant("scores of other rows", base, setInput(7, t(8, {24})), 3110,
              inputLine(7, 8) + sameTypeLine(6, 8) +
                  "Incorrect input[7] dimension at index 0. Expected 25 but got 24.\n" + kFailed),
      variant("collected rows of another count", base, setOutput(0, t(21, {190, 5})), 3110,
              outputLine(0, 21) +
                  "Incorrect output[0] dimension at index 0. Expected 195 but got 190.\n" +
                  kFailed),
      variant("collected rows of four columns", base, setOutput(0, t(21, {195, 4})), 3110,
              outputLine(0, 21) +
                  "Incorrect output[0] dimension at index 1. Expected 5 but got 4.\n" + kFailed),
  });
}

// With no params, levels run from 2 to 5, so the base op has one restoring-index output followed
// by four level outputs.
TEST_F(ValidationTest, DistributeFpnProposals) {
  const auto distribute = [](uint32_t regions, uint32_t maxLevel) {
    // in[0] holds the regions and out[0] one restoring index per region. The level outputs that
    // follow are each regions × 5, with ids 10 + level, so level 2 is id 12.
    Op op{"DistributeFpnProposals", {t(1, {regions, 5})}, {t(11, {regions}, kI32)}};
    // One output per level from 2 to maxLevel inclusive. For example, maxLevel 3 adds ids 12 and
    // 13, giving three outputs in all.
    for (uint32_t level = 2; level <= maxLevel; ++level) {
      op.outputs.push_back(t(10 + level, {regions, 5}));
    }
    // roi_max_level is only written when it differs from 5. The base op therefore carries no
    // params and relies on the validator's defaults.
    if (maxLevel != 5) {
      op.params = [=](OpConfigBuilder& c) { c.scalarU32("roi_max_level", maxLevel); };
    }
    return op;
  };
  // Replaces out[0] with a U32 tensor that carries the given values, its length taken from the
  // list. This lets the range check on the index values run.
  const auto restoring = [](std::vector<uint32_t> values) {
    return [=](Op& op) {
      // The id stays 11, so the log still names out[0] with the same tensor id.
      op.outputs[0] = t(11, {static_cast<uint32_t>(values.size())}, kU32).data(values);
    };
  };
  // 4 regions across levels 2 to 5: the outputs are ids 11, 12, 13, 14 and 15.
  const Op base = distribute(4, 5);
  // 4 regions across levels 2 to 3: three outputs (ids 11, 12, 13) and the param roi_max_level 3.
  const Op pair = distribute(4, 3);
  // The index values are only range-checked for RAW memory: the MEMHANDLE case passes with all
  // values 9, well past 6. Four U32 values need 16 bytes, so a dataSize of 8 is refused before any
  // value is read.
  expectCases({
      {"four levels", [=] { return base.build(); }, 0, outputLine(4, 15) + sameTypeLine(12, 15)},
      // P = 2 levels x 4 regions: values up to P - 2 = 6.
      variant("restoring indices in range", pair, restoring({0, 1, 5, 6}), 0,
              outputLine(2, 13) + sameTypeLine(12, 13)),
      variant("a restoring index of P - 1", pair, restoring({0, 1, 7, 2}), 3110,
              outputLine(0, 11) +
                  "Output[0] value 7 at index 2 is out of range. Expected to be in range [0, "
                  "6].\n" +
                  kFailed),
      variant("restoring indices without RAW memory", pair,
              setOutput(0, t(11, {4}, kU32)
                               .data(std::vector<uint32_t>{9, 9, 9, 9})
                               .memType(ZIL_TENSORMEMTYPE_MEMHANDLE)),
              0, outputLine(2, 13) + sameTypeLine(12, 13)),
      variant("restoring indices of a short buffer", pair,
              setOutput(0, t(11, {4}, kU32).data(std::vector<uint32_t>{0, 1}).dataSize(8)), 3110,
              outputLine(0, 11) + "Tensor 11 has 8 bytes of data but its dimensions need 16.\n" +
                  kFailed),
      // One level of one region: P = 1 leaves no valid index, and no wrapped bound is printed.
      {"no valid restoring index",
       [=] {
         // distribute(1, 2) gives a single region and a single level output (id 12).
         Op op = distribute(1, 2);
         // The restoring mutator is applied by hand because this case starts from its own op
         // rather than from base or pair.
         restoring({0})(op);
         return op.build();
       },
       3110,
       outputLine(0, 11) +
           "Output[0] value 0 at index 0 is out of range. The range [0, P - 2] is empty for P = "
           "1.\n" +
           kFailed},
      variant("restoring indices of FLOAT_32", base, setOutput(0, t(11, {4})), 3110,
              outputLine(0, 11) + "Output[0] has incorrect Datatype 0x232.\n" + kFailed),
      variant("restoring indices of other rows", base, setOutput(0, t(11, {3}, kI32)), 3110,
              outputLine(0, 11) +
                  "Incorrect output[0] dimension at index 0. Expected 4 but got 3.\n" + kFailed),
      variant(
          "four outputs for four levels", base, [](Op& op) { op.outputs.pop_back(); }, 3110,
          "Validating Outputs.\nWrong number of Outputs 4.\n" + kFailed),
      variant("regions of six columns", base, setInput(0, t(1, {4, 6})), 3110,
              inputLine(0, 1) +
                  "Incorrect input[0] dimension at index 1. Expected 4 or 5 but got 6.\n" +
                  kFailed),
      variant(
          "levels out of order", base,
          [](Op& op) {
            // Here roi_min_level 3 exceeds roi_max_level 2. The message names rpn_max_level but
            // quotes the roi_ params, as the expected text shows.
            op.params = [](OpConfigBuilder& c) {
              c.scalarU32("roi_min_level", 3).scalarU32("roi_max_level", 2);
            };
          },
          3110,
          paramLine(1, "roi_max_level") +
              "Invalid rpn_max_level. Expected roi_max_level 2 >= roi_min_level 3.\n" + kFailed),
      variant(
          "level 6", base,
          [](Op& op) { op.params = [](OpConfigBuilder& c) { c.scalarU32("roi_min_level", 6); }; },
          3110, paramLine(0, "roi_min_level") + "Param[0] has incorrect Value 6.\n" + kFailed),
      variant("first level of four columns", base, setOutput(1, t(12, {4, 4})), 3110,
              outputLine(1, 12) +
                  "Incorrect Output[1] dimension at index 1. Expected 5 but got 4.\n" + kFailed),
      variant("a later level of four columns", base, setOutput(3, t(14, {4, 4})), 3110,
              outputLine(3, 14) +
                  "Incorrect Output[3] dimension at index 1. Expected 5 but got 4.\n" + kFailed),
      variant("a level output missing", base, setOutput(3, absent(14)), 3110,
              outputLine(3, 15) + sameTypeLine(12, 15) +
                  "Invalid number of RoI FPN outputs 2. Expected rpn_max_level 5 - rpn_min_level "
                  "2.\n" +
                  kFailed),
  });
}

}  // namespace
}  // namespace validation_test
