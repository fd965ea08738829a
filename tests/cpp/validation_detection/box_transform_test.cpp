// The "AxisAlignedBboxTransform", "BboxTransform" and "BatchPermutation" validators, run
// through the validate entry.
#include "DetectionCases.hpp"

namespace validation_test {
namespace {

// Each case gives a name, the op it sends, the status it expects (0 when validation passes, 3110
// for every failure here) and the validation message it expects. Each failing variant changes one
// tensor or param of base, so only one check trips.
TEST_F(ValidationTest, AxisAlignedBboxTransform) {
  // Rois {8,4} and deltas {8,12} share 8 rows. Batch splits hold one kI32 entry per roi row, and
  // image info has 2 rows of width 2. Output 11 takes the deltas' shape {8,12} and the rois' type,
  // which the two closing cases check by breaking each in turn.
  const Op base{"AxisAlignedBboxTransform",
                {t(1, {8, 4}), t(2, {8, 12}), t(3, {8}, kI32), t(4, {2, 2})},
                {t(11, {8, 12})}};
  // Message expected when base passes: output 0 is compared for type with tensor 1 (the rois) and
  // for shape with tensor 2 (the deltas).
  const std::string out0 = outputLine(0, 11) + sameTypeLine(11, 1) + sameShapeLines(11, 2);
  // Builds a change that replaces all params with one kF32 tensor param named weights of the given
  // dims. {4} passes and {3} fails with Expected 4.
  const auto weights = [](std::vector<uint32_t> dims) {
    return [dims](Op& op) {
      op.params = [dims](OpConfigBuilder& c) { tensorParamOf(c, "weights", kF32, dims); };
    };
  };
  expectCases({
      {"boxes of in[1]'s shape and in[0]'s type", [=] { return base.build(); }, 0, out0},
      variant(
          "weights and the batch of each box", base,
          [&](Op& op) {
            // Weights and the optional second output are sent together. That output's size {2}
            // matches the 2 rows of image info, while {3} fails with Expected 2 but got 3.
            weights({4})(op);
            op.outputs.push_back(t(12, {2}, kI32));
          },
          0, outputLine(1, 12)),
      variant(
          "absent second output", base, [](Op& op) { op.outputs.push_back(absent(12)); }, 0, out0),
      variant("rois of width 5", base, setInput(0, t(1, {8, 5})), 3110,
              inputLine(0, 1) + "Input[0] has incorrect dimension at idx 1. Expected 4 but got 5" +
                  kFailed),
      variant("deltas of other rows", base, setInput(1, t(2, {7, 12})), 3110,
              inputLine(1, 2) + "Input[1] has incorrect dimension at idx 0. Expected 8 but got 7" +
                  kFailed),
      variant("batch splits of UINT_32", base, setInput(2, t(3, {8}, kU32)), 3110,
              inputLine(2, 3) + "Input[2] has incorrect Datatype 0x132.\n" + kFailed),
      variant("batch splits of other rows", base, setInput(2, t(3, {7}, kI32)), 3110,
              inputLine(2, 3) + "Input[2] has incorrect dimension at idx 0. Expected 8 but got 7" +
                  kFailed),
      variant("image info of width 3", base, setInput(3, t(4, {2, 3})), 3110,
              inputLine(3, 4) + "Input[3] has incorrect dimension at idx 1. Expected 2 but got 3" +
                  kFailed),
      variant(
          "three inputs", base, [](Op& op) { op.inputs.pop_back(); }, 3110,
          "Validating Inputs.\nWrong number of Inputs 3.\n" + kFailed),
      variant(
          "scalar weights", base,
          [](Op& op) { op.params = [](OpConfigBuilder& c) { c.scalarF32("weights", 1); }; }, 3110,
          paramLine(0, "weights") + "Param weights expected to be tensor but is of type 0x0.\n" +
              kFailed),
      variant("weights of 3", base, weights({3}), 3110,
              paramLine(0, "weights") +
                  "Weights param has incorrect dimension at idx 0. Expected 4 but got 3" + kFailed),
      variant(
          "an unknown param", base,
          [](Op& op) { op.params = [](OpConfigBuilder& c) { c.scalarF32("scale", 1); }; }, 3110,
          kParams + "Found incorrect number of found Parameters. Found 0 expected 1.\n" + kFailed),
      variant(
          "batch of each box of another size", base,
          [](Op& op) { op.outputs.push_back(t(12, {3}, kI32)); }, 3110,
          outputLine(1, 12) + "Output[1] has incorrect dimension at idx 0. Expected 2 but got 3" +
              kFailed),
      variant("boxes of another type", base, setOutput(0, t(11, {8, 12}, kI32)), 3110,
              outputLine(0, 11) + sameTypeLine(11, 1) +
                  "Tensor 11 and 1 have mismatching datatypes. 0x32 != 0x232.\n" + kFailed),
      variant("boxes of another shape", base, setOutput(0, t(11, {8, 8})), 3110,
              outputLine(0, 11) + sameTypeLine(11, 1) + sameShapeLines(11, 2) +
                  "Tensor 11 and 2 have mismatching dimension at index 1. 8 != 12.\n" + kFailed),
  });
}

// Regions here carry 5 values per row, where AxisAlignedBboxTransform takes 4. Deltas {8,20} keep
// the 8 rows, and image info {2,3} gives the batch of 2 that output 12 must match. The weights
// tensor param is mandatory: no params fails the count check, and a first param of another name is
// reported as a NULL mandatory param.
TEST_F(ValidationTest, BboxTransform) {
  const Op base{"BboxTransform",
                {t(1, {8, 5}), t(2, {8, 20}), t(3, {2, 3})},
                {t(11, {8, 20}), t(12, {2})},
                [](OpConfigBuilder& c) { tensorParamOf(c, "weights", kF32, {4}); }};
  // Wraps a param builder in a change that replaces all of an op's params, so each case states the
  // full list it sends.
  const auto params = [](std::function<void(OpConfigBuilder&)> add) {
    return [add](Op& op) { op.params = add; };
  };
  expectCases({
      {"weights only", [=] { return base.build(); }, 0, paramLine(0, "weights")},
      variant(
          "every param and the batch of each region", base,
          [&](Op& op) {
            // The optional fourth input gives the batch of each region as one kI32 entry per
            // region row, so its length must be 8; 7 fails.
            op.inputs.push_back(t(4, {8}, kI32));
            // Four params: weights, apply_scale, angle_bounds (a kI32 tensor of 2 entries) and
            // angle_clip_threshold, which is expected at param index 3.
            params([](OpConfigBuilder& c) {
              tensorParamOf(c, "weights", kF32, {4});
              c.scalarBool("apply_scale", true);
              tensorParamOf(c, "angle_bounds", kI32, {2});
              c.scalarF32("angle_clip_threshold", 1.0f);
            })(op);
          },
          0, paramLine(3, "angle_clip_threshold")),
      variant("no params", base, params([](OpConfigBuilder&) {}), 3110,
              kParams + "Wrong number of Parameters 0.\n" + kFailed),
      variant("a param that is not weights", base,
              params([](OpConfigBuilder& c) { c.scalarBool("apply_scale", true); }), 3110,
              "Received NULL for mandatory Param at index 0.\n" + kFailed),
      variant("weights and an unknown param", base, params([](OpConfigBuilder& c) {
                // Weights plus a name the validator does not know: two params are sent but only
                // one is found, hence Found 1 expected 2.
                tensorParamOf(c, "weights", kF32, {4});
                c.scalarBool("scale", true);
              }),
              3110,
              paramLine(0, "weights") +
                  "Found incorrect number of found Parameters. Found 1 expected 2.\n" + kFailed),
      // The outputs come before the params.
      variant(
          "one output and no params", base,
          [&](Op& op) {
            // With one output and no params, the output count error is the one reported.
            op.outputs.pop_back();
            params([](OpConfigBuilder&) {})(op);
          },
          3110, "Validating Outputs.\nWrong number of Outputs 1.\n" + kFailed),
      variant("regions of width 4", base, setInput(0, t(1, {8, 4})), 3110,
              inputLine(0, 1) + "Input[0] incorrect dimension at index 1. Expected 5 but got 4\n" +
                  kFailed),
      variant("deltas of other rows", base, setInput(1, t(2, {9, 20})), 3110,
              inputLine(1, 2) + "Input[1] incorrect dimension at index 0. Expected 8 but got 9\n" +
                  kFailed),
      variant("image info of width 4", base, setInput(2, t(3, {2, 4})), 3110,
              inputLine(2, 3) + "In[2] has incorrect dims 4 at index 1.\n" + kFailed),
      variant(
          "batch of each region of other rows", base,
          [](Op& op) { op.inputs.push_back(t(4, {7}, kI32)); }, 3110,
          inputLine(3, 4) + "Input[3] incorrect dimension at index 0. Expected 8 but got 7\n" +
              kFailed),
      variant("batch output of another size", base, setOutput(1, t(12, {3})), 3110,
              outputLine(1, 12) +
                  "Output[1] incorrect dimension at index 0. Expected 2 but got 3\n" + kFailed),
      variant(
          "weights of 3", base,
          params([](OpConfigBuilder& c) { tensorParamOf(c, "weights", kF32, {3}); }), 3110,
          paramLine(0, "weights") + "Weights has incorrect dimension 3 expected 4.\n" + kFailed),
      variant("angle bounds of 3", base, params([](OpConfigBuilder& c) {
                // With weights first, angle_bounds sits at param index 1 and must hold 2 entries;
                // 3 fails.
                tensorParamOf(c, "weights", kF32, {4});
                tensorParamOf(c, "angle_bounds", kI32, {3});
              }),
              3110,
              paramLine(1, "angle_bounds") + "angleBounds has incorrect dimension 3 expected 2.\n" +
                  kFailed),
  });
}

// Index values are read from the tensor data. A value repeated among those below the batch of
// in[0] (4 here) fails. Values at or past the batch, including -1 read as unsigned, are not
// checked for repeats. Data held outside RAW memory, or not given at all, is not checked for
// repeats either.
TEST_F(ValidationTest, BatchPermutation) {
  // Makes a kI32 indices tensor whose one dimension is the number of values and whose data holds
  // those values.
  const auto indices = [](uint32_t id, std::vector<int32_t> values) {
    return t(id, {static_cast<uint32_t>(values.size())}, kI32).data(values);
  };
  // Data {4,3} is permuted along its first dimension by 4 indices. Output {4,3} must have the
  // index count as its batch and keep the data's other dimensions and rank.
  const Op base{"BatchPermutation", {t(1, {4, 3}), indices(2, {3, 1, 0, 2})}, {t(11, {4, 3})}};
  const std::string passed = outputLine(0, 11) + sameRankLine(1, 11);
  // Builds a change that swaps in[1] for an indices tensor of the given values, keeping tensor id
  // 2.
  const auto withIndices = [&](std::vector<int32_t> values) {
    return [=](Op& op) { op.inputs[1] = indices(2, values); };
  };
  expectCases({
      {"a permutation", [=] { return base.build(); }, 0, passed},
      // Of the two positions holding 1, the later one is named.
      variant(
          "a repeated index", base, withIndices({1, 1, 0, 2}), 3110,
          inputLine(1, 2) + "Input[1] contains duplicate index value 1 at index 1.\n" + kFailed),
      variant("repeated indices past the batch", base, withIndices({7, 7, 0, 2}), 0, passed),
      variant("-1 reads as 2^32 - 1", base, withIndices({-1, -1, 0, 2}), 0, passed),
      variant("indices without RAW memory", base,
              setInput(1, t(2, {4}, kI32)
                              .data(std::vector<int32_t>{1, 1, 1, 1})
                              .memType(ZIL_TENSORMEMTYPE_MEMHANDLE)),
              0, passed),
      variant("indices of UINT_32 without data", base, setInput(1, t(2, {4}, kU32)), 0, passed),
      variant(
          "fewer indices than the dimension", base,
          [](Op& op) {
            // The shape declares 3 indices but the data holds 2. The output is made {3,3}, so its
            // batch matches the declared count and only the data length fails.
            op.inputs[1] = t(2, {3}, kI32).data(std::vector<int32_t>{0, 1});
            op.outputs[0] = t(11, {3, 3});
          },
          3110,
          inputLine(1, 2) +
              "Invalid number of indices provided for Input[1]. Expected 3 but got 2.\n" + kFailed),
      variant("more indices than the batch", base, withIndices({0, 1, 2, 3, 0}), 3110,
              inputLine(1, 2) +
                  "Incorrect Input[1] dimension at index 0. Expected 5 <= batch (4).\n" + kFailed),
      variant("indices of FLOAT_32", base, setInput(1, t(2, {4})), 3110,
              inputLine(1, 2) + "Input[1] has incorrect Datatype 0x232.\n" + kFailed),
      variant("data of rank 0", base, setInput(0, t(1, {})), 3110,
              inputLine(0, 1) + "Input[0] has incorrect Rank 0.\n" + kFailed),
      variant(
          "output batch not the index count", base,
          [](Op& op) {
            // Two indices with matching data pass the input checks. Output {3,3} then has batch 3
            // where the index count 2 is expected.
            op.inputs[1] = t(2, {2}, kI32).data(std::vector<int32_t>{0, 1});
            op.outputs[0] = t(11, {3, 3});
          },
          3110,
          passed + "Incorrect Output[0] dimension at index 0. Expected batch (2) but got 3).\n" +
              kFailed),
      variant(
          "output rows of another width", base, setOutput(0, t(11, {4, 5})), 3110,
          passed + "Incorrect Output[0] dimension at index 1. Expected 3 but got 5).\n" + kFailed),
      variant("output of another rank", base, setOutput(0, t(11, {4})), 3110,
              outputLine(0, 11) + sameRankLine(1, 11) +
                  "Tensor 1 and 11 have mismatching rank. 2 != 1" + kFailed),
  });
}

}  // namespace
}  // namespace validation_test
