// The softmax, moments and reduction validators.
#include "Cases.hpp"

namespace validation_test {
namespace {

// The passing log for unary ops with in[0] as id 1 and out[0] as id 2, shape lines input first.
const std::string kPassed12 = outputLine(0, 2) + sameShapeLines(1, 2);

// Softmax accepts zero, one or two params (axis and beta). LogSoftmax needs axis, and it shares
// Softmax's axis range rule.
TEST_F(ValidationTest, SoftmaxAndLogSoftmax) {
  const auto softmax = [](const char* opType) {
    // The input is built without a type argument and the output as kF16, and the first case still
    // passes, so no type match is required.
    return unary(opType, t(1, {2, 3, 4}), t(2, {2, 3, 4}, kF16));
  };
  // Axis 3 on a rank-3 input is out of range.
  expectCases({
      {"axis and beta, output type free",
       [softmax] { return softmax("Softmax").scalarU32("axis", 2).scalarF32("beta", 1); }, 0,
       kPassed12},
      {"axis 3 of rank 3", [softmax] { return softmax("Softmax").scalarU32("axis", 3); }, 3110,
       paramLine(0, "axis") + "Param[0] has incorrect Value 3.\n" + kFailed},
      {"beta of float16",
       [softmax] {
         Zil_ScalarValue_t value{};
         // The value is zero-initialised. beta is the only param here, so it sits at index 0, and
         // the float16 type is what fails.
         return softmax("Softmax").scalar("beta", kF16, value);
       },
       3110, paramLine(0, "beta") + "Param[0] has incorrect Datatype 0x216.\n" + kFailed},
      {"three params",
       [softmax] {
         // A third param fails on count, even with valid axis and beta.
         return softmax("Softmax").scalarU32("axis", 0).scalarF32("beta", 1).scalarF32("x", 1);
       },
       3110, kParams + "Wrong number of Parameters 3.\n" + kFailed},
      {"dynamic input, static output",
       [] {
         // A dynamically marked input needs the output to carry a dynamic dimension too. The
         // message keeps its space before the newline.
         return unary("Softmax", t(1, {2, 3}).dynamic({0, 1}), t(2, {2, 3}));
       },
       3110,
       outputLine(0, 2) + "Validating tensor 1 and 2 have the same Dynamic Shape.\n" +
           "Tensor does not have any dynamic dimensions. \n" + kFailed},
      {"log softmax without params", [softmax] { return softmax("LogSoftmax"); }, 3110,
       kParams + "Wrong number of Parameters 0.\n" + kFailed},
      {"log softmax with beta only",
       [softmax] { return softmax("LogSoftmax").scalarF32("beta", 1); }, 3110,
       "Received NULL for mandatory Param at index 0.\n" + kFailed},
      {"log softmax with axis", [softmax] { return softmax("LogSoftmax").scalarU32("axis", 1); }, 0,
       paramLine(0, "axis")},
      {"log softmax takes the shared rules",
       [softmax] { return softmax("LogSoftmax").scalarU32("axis", 5); }, 3110,
       paramLine(0, "axis") + "Param[0] has incorrect Value 5.\n" + kFailed},
  });
}

TEST_F(ValidationTest, MaskedSoftmax) {
  // in[0] id 1, the mask id 2, out[0] id 3.
  const auto masked = [](std::vector<uint32_t> shape, TensorBuilder mask) {
    // in[0] and the output share the shape, and only the mask varies.
    return op("MaskedSoftmax", {t(1, shape), std::move(mask)}, {t(3, shape)});
  };
  // Mode 1 over a [2, 1, 6, 6] input reads the [2, 3] mask as float lengths. Each value is
  // truncated to an integer, and each batch row's sum must not exceed 6, the "Y" in the message.
  const auto compressed = [masked](std::vector<float> lengths) {
    return masked({2, 1, 6, 6}, t(2, {2, 3}).data(lengths)).scalarU32("mode", 1);
  };
  const std::string passed = outputLine(0, 3) + sameTypeAndShape(1, 3);
  expectCases({
      {"compressed, sums within the width",
       [compressed] {
         // Rows {2, 2, 2} and {4, 1, 1} each sum to 6, and the case passes.
         return compressed({2, 2, 2, 4, 1, 1});
       },
       0, passed},
      {"compressed, a second batch of 8",
       [compressed] {
         // Batch 1 sums 4 + 2 + 2 = 8 > 6.
         return compressed({2, 2, 2, 4, 2, 2});
       },
       3110, kInput1 + "Invalid sum of sequences in batch 1. 8 is not <= Y(6)\n" + kFailed},
      {"compressed, 1.9 counts as 1",
       [compressed] {
         // Truncation happens per value: 1 + 1 + 4 = 6 passes, where the raw sum of 8.7 would not.
         // Row two is 6 + 0 + 0.
         return compressed({1.9f, 1.9f, 4.9f, 6, 0, 0});
       },
       0, passed},
      {"compressed, a mask shorter than its shape",
       [masked] {
         // A [2, 3] float mask needs 6 × 4 = 24 bytes, and only 8 are given.
         return masked({2, 1, 6, 6}, t(2, {2, 3}).data<float>({1, 1}).dataSize(8))
             .scalarU32("mode", 1);
       },
       3110, kInput1 + "Tensor 2 has 8 bytes of data but its dimensions need 24.\n" + kFailed},
      {"compressed, a mask without data",
       [masked] {
         // Without data, no sums are checked, and the case passes.
         return masked({2, 1, 6, 6}, t(2, {2, 3})).scalarU32("mode", 1);
       },
       0, passed},
      {"compressed, width and channel differ",
       [masked] {
         // Mode 1 requires in[0]'s dimensions at indices 2 and 3 to be equal, and 5 is not 6.
         return masked({2, 1, 5, 6}, t(2, {2, 3})).scalarU32("mode", 1);
       },
       3110,
       kInput0 + "Input[0] has incorrect dims for Compressed mode. width (5) != channel (6)." +
           kFailed},
      {"mode 0 takes one value per position",
       [masked] {
         // With no mode param, the mask must be [batch, last dim]. Here that is [2, 6].
         return masked({2, 1, 4, 6}, t(2, {2, 6}));
       },
       0, passed},
      {"mode 0, mask [2, 5]",
       [masked] {
         // Index 1 must equal in[0]'s last size: 6, not 5.
         return masked({2, 1, 4, 6}, t(2, {2, 5}));
       },
       3110,
       kInput1 + "Incorrect input[1] dimension at index 1. Expected 6 but got 5.\n" + kFailed},
      {"mask of another batch",
       [masked] {
         // Index 0 must equal in[0]'s batch: 2, not 3.
         return masked({2, 1, 4, 6}, t(2, {3, 6}));
       },
       3110,
       kInput1 + "Incorrect input[1] dimension at index 0. Expected 2 but got 3.\n" + kFailed},
      {"params come first",
       [] {
         // Only one input is given, yet the failure is mode 3. Params are validated before inputs.
         return op("MaskedSoftmax", {t(1, {2, 1, 4, 6})}, {t(3, {2, 1, 4, 6})})
             .scalarU32("mode", 3);
       },
       3110, paramLine(0, "mode") + "Param[0] has incorrect Value 3.\n" + kFailed},
  });
}

// Moments writes mean (id 2) and variance (id 3) shaped like in[0] with the listed axes removed,
// or set to 1 when keep_dims is true. The axes must be int32 and in range 0 to 2.
TEST_F(ValidationTest, Moments) {
  // in[0] id 1 [2, 3, 4], mean id 2, variance id 3.
  const auto moments = [](std::vector<int32_t> axes, bool keep, std::vector<uint32_t> mean,
                          std::vector<uint32_t> variance) {
    OpConfigBuilder config = op("Moments", {t(1, {2, 3, 4})}, {t(2, mean), t(3, variance)});
    // axes is param 0 and keep_dims is param 1, both mandatory.
    return axesI32(config, axes).scalarBool("keep_dims", keep);
  };
  const std::string passed = outputLine(1, 3) + sameShapeLines(2, 3);
  expectCases({
      {"axis 1",
       [moments] {
         // Removing axis 1 from [2, 3, 4] gives [2, 4].
         return moments({1}, false, {2, 4}, {2, 4});
       },
       0, passed},
      {"axis 1 kept",
       [moments] {
         // With keep_dims, axis 1 becomes 1: [2, 1, 4].
         return moments({1}, true, {2, 1, 4}, {2, 1, 4});
       },
       0, passed},
      {"axes 0 and 2",
       [moments] {
         // Removing axes 2 and 0 leaves [3]. The order of the list does not matter.
         return moments({2, 0}, false, {3}, {3});
       },
       0, passed},
      {"a repeated axis counts once",
       [moments] {
         // Axis 1 repeated is removed once, so the result is still [2, 4].
         return moments({1, 1}, false, {2, 4}, {2, 4});
       },
       0, passed},
      {"a repeated axis does not shorten the output",
       [moments] {
         // Treating the repeat as two removals would give rank 1, which fails.
         return moments({1, 1}, false, {2}, {2});
       },
       3110, outputLine(0, 2) + "Output[0] has incorrect Rank 1.\n" + kFailed},
      {"axis -1",
       [moments] {
         // Negative axes are not wrapped; -1 fails as a value.
         return moments({-1}, false, {2, 4}, {2, 4});
       },
       3110, paramLine(0, "axes") + "Param[0] has incorrect Value -1.\n" + kFailed},
      {"axis 3",
       [moments] {
         return moments({3}, false, {2, 4}, {2, 4});
       },
       3110, paramLine(0, "axes") + "Param[0] has incorrect Value 3.\n" + kFailed},
      {"mean of the wrong size",
       [moments] {
         // Mean is checked against the expected size at each index: 4, not 5.
         return moments({1}, false, {2, 5}, {2, 5});
       },
       3110,
       outputLine(0, 2) + "Out[0] has incorrect dimension at index 1. Expected 4 but got 5.\n" +
           kFailed},
      {"variance of another shape",
       [moments] {
         // Mean is correct, so the failure is variance against mean.
         return moments({1}, false, {2, 4}, {2, 5});
       },
       3110, passed + "Tensor 2 and 3 have mismatching dimension at index 1. 4 != 5.\n" + kFailed},
      {"axes of uint32",
       [] {
         OpConfigBuilder config = op("Moments", {t(1, {2, 3})}, {t(2, {2}), t(3, {2})});
         // uint32 axes fail here, although L2Norm and the reductions use them.
         return axesU32(config, {1}).scalarBool("keep_dims", false);
       },
       3110, paramLine(0, "axes") + "Param[0] has incorrect Datatype 0x132.\n" + kFailed},
      {"no keep_dims",
       [] {
         OpConfigBuilder config = op("Moments", {t(1, {2, 3})}, {t(2, {2}), t(3, {2})});
         // "keep" is not keep_dims, so mandatory param 1 is NULL.
         return axesI32(config, {1}).scalarBool("keep", false);
       },
       3110, "Received NULL for mandatory Param at index 1.\n" + kFailed},
  });
}

// Wraps unary and always sets axes as uint32 param 0. keep_dims, when used, is chained on
// afterwards.
OpConfigBuilder reduce(const std::string& opType, TensorBuilder in, std::vector<uint32_t> axes,
                       TensorBuilder out) {
  OpConfigBuilder config = unary(opType, std::move(in), std::move(out));
  return axesU32(config, axes);
}

// Each of the six reductions gets a rank-0 case and an all-axes case, and ReduceSumSquare's
// results are opposite in both. It passes rank 0 even with axes {7, 7}, and it rejects a rank-1
// output of size 7 after reducing every axis, which the other five accept.
TEST_F(ValidationTest, ReductionsShareOneBody) {
  std::vector<ValidationCase> cases;
  for (const char* opType :
       {"ReduceMax", "ReduceMean", "ReduceMin", "ReduceProd", "ReduceSum", "ReduceSumSquare"}) {
    // Chooses both the expected result and the log, since ReduceSumSquare is the only op with
    // different rules.
    const bool sumSquare = opType == std::string("ReduceSumSquare");
    cases.push_back({std::string(opType) + " of rank 0",
                     [opType] {
                       // Axes 7 and 7 are out of range and repeated. Only the op decides whether
                       // the rank fails first or the case passes.
                       return reduce(opType, t(1, {}), {7, 7}, t(2, {}));
                     },
                     sumSquare ? 0u : 3110u,
                     sumSquare
                         ? outputLine(0, 2) + "Validating tensor 1 and 2 have the same Datatype.\n"
                         : kInput0 + "Input[0] has incorrect Rank 0.\n" + kFailed});
    cases.push_back({std::string(opType) + " of every axis",
                     [opType] {
                       // Both axes of [2, 3] are reduced into an output of [7]. For the five that
                       // pass, neither its rank nor its size is compared.
                       return reduce(opType, t(1, {2, 3}), {0, 1}, t(2, {7}));
                     },
                     sumSquare ? 3110u : 0u,
                     outputLine(0, 2) + "Validating tensor 1 and 2 have the same Datatype.\n" +
                         (sumSquare ? "Output[0] has incorrect Rank 1.\n" + kFailed : "")});
  }
  expectCases(cases);
}

// Without keep_dims, the output drops each listed axis. With it, each listed axis must be 1. The
// datatype must match in[0]'s.
TEST_F(ValidationTest, ReduceRules) {
  const std::string outputLines =
      outputLine(0, 2) + "Validating tensor 1 and 2 have the same Datatype.\n";
  const std::string axesLine = paramLine(0, "axes");
  expectCases({
      {"axis 1",
       [] {
         return reduce("ReduceMax", t(1, {2, 3, 4}), {1}, t(2, {2, 4}));
       },
       0, outputLines},
      {"axis 1 kept",
       [] {
         // Kept axis 1 becomes size 1: [2, 1, 4].
         return reduce("ReduceMax", t(1, {2, 3, 4}), {1}, t(2, {2, 1, 4}))
             .scalarBool("keep_dims", true);
       },
       0, outputLine(0, 2) + "Validating tensor 1 and 2 have the same Datatype.\n"},
      {"keep_dims false",
       [] {
         // An explicit false gives the same [2, 4] as omitting keep_dims.
         return reduce("ReduceMax", t(1, {2, 3, 4}), {1}, t(2, {2, 4}))
             .scalarBool("keep_dims", false);
       },
       0, outputLines},
      {"an output size wrong",
       [] {
         // Index 1 must be in[0]'s size at axis 2, which is 4.
         return reduce("ReduceMax", t(1, {2, 3, 4}), {1}, t(2, {2, 5}));
       },
       3110,
       outputLines + "Out[0] has incorrect dim at index 1. Got 5 but expected 4.\n" + kFailed},
      {"a kept axis not 1",
       [] {
         // With keep_dims, the reduced index must be 1, not its original 3.
         return reduce("ReduceMin", t(1, {2, 3, 4}), {1}, t(2, {2, 3, 4}))
             .scalarBool("keep_dims", true);
       },
       3110,
       outputLines + "Out[0] has incorrect dim at index 1. Got 3 but expected 1.\n" + kFailed},
      {"an output of the wrong rank",
       [] {
         // With keep_dims unset, the rank-3 output fails, so the default acts as false.
         return reduce("ReduceMax", t(1, {2, 3, 4}), {1}, t(2, {2, 1, 4}));
       },
       3110, outputLines + "Output[0] has incorrect Rank 3.\n" + kFailed},
      {"axes [0, 0]",
       [] {
         // The duplicate message has the same form as L2Norm's.
         return reduce("ReduceSum", t(1, {2, 3}), {0, 0}, t(2, {3}));
       },
       3110, axesLine + "Duplicate value in axes 0 at indices 1 and 0.\n" + kFailed},
      {"four axes of rank 3",
       [] {
         // Four axes on rank 3 fail with a length message, unlike L2Norm's "incorrect Rank 4".
         return reduce("ReduceSum", t(1, {2, 3, 4}), {0, 1, 2, 0}, t(2, {1}));
       },
       3110,
       axesLine + "Incorrect axes dimension at index 0. Expected dimension to be <= 3 but got 4. " +
           kFailed},
      {"axis 2 of rank 2",
       [] {
         // Valid axes on rank 2 are 0 and 1.
         return reduce("ReduceSum", t(1, {2, 3}), {2}, t(2, {2}));
       },
       3110, axesLine + "Param[0] has incorrect Value 2.\n" + kFailed},
      {"axes and another param",
       [] {
         // "keep" is unknown, so one of the two expected params is found.
         return reduce("ReduceSum", t(1, {2, 3}), {1}, t(2, {2})).scalarBool("keep", true);
       },
       3110,
       axesLine + "Found incorrect number of found Parameters. Found 1 expected 2.\n" + kFailed},
      {"keep_dims of uint32",
       [] {
         // keep_dims must be bool, and uint32 fails on datatype at index 1.
         return reduce("ReduceSum", t(1, {2, 3}), {1}, t(2, {2})).scalarU32("keep_dims", 1);
       },
       3110, paramLine(1, "keep_dims") + "Param[1] has incorrect Datatype 0x132.\n" + kFailed},
      {"no axes",
       [] {
         // keep_dims alone leaves the mandatory axes at index 0 NULL.
         return unary("ReduceSum", t(1, {2, 3}), t(2, {2})).scalarBool("keep_dims", true);
       },
       3110, "Received NULL for mandatory Param at index 0.\n" + kFailed},
      {"into another data type",
       [] {
         // The output type must equal the input's, and both are printed in hex.
         return reduce("ReduceSum", t(1, {2, 3}), {1}, t(2, {2}, kF16));
       },
       3110,
       outputLines + "Tensor 1 and 2 have mismatching datatypes. 0x232 != 0x216.\n" + kFailed},
  });
}

TEST_F(ValidationTest, ReduceDynamicDimensions) {
  // [3, 8] built with dynamic({1, 0}). The messages below treat index 0 as the dynamic one.
  const TensorBuilder in = t(1, {3, 8}).dynamic({1, 0});
  const std::string outputLines =
      outputLine(0, 2) + "Validating tensor 1 and 2 have the same Datatype.\n";
  // Reducing axis 1 keeps index 0 in the output, so that index must be dynamic there. A version-1
  // output cannot hold it.
  expectCases({
      {"dynamic batch kept dynamic",
       [in] { return reduce("ReduceMean", in, {1}, t(2, {1}).dynamic({1})); }, 0, outputLines},
      {"dynamic batch into a static output",
       [in] { return reduce("ReduceMean", in, {1}, t(2, {3}).dynamic({0})); }, 3110,
       outputLines +
           "Tensor expected to have a dynamic dimension at index 0 but dimension is static.\n" +
           kFailed},
      {"dynamic batch into a version-1 output",
       [in] { return reduce("ReduceMean", in, {1}, t(2, {3}).version(1)); }, 3110,
       outputLines +
           "Tensor does not have support for dynamic shape. Requires tensor version 2 or "
           "greater.\n" +
           kFailed},
      {"dynamic batch reduced and kept",
       [in] {
         // Reducing the dynamic axis 0 with keep_dims gives a size of 1, and a static [1, 8]
         // output passes.
         return reduce("ReduceSum", in, {0}, t(2, {1, 8})).scalarBool("keep_dims", true);
       },
       0, outputLines},
      {"dynamic batch reduced and kept dynamic",
       [in] {
         // The kept, reduced index must be static. Marking it dynamic fails, and this message has
         // no newline.
         return reduce("ReduceSum", in, {0}, t(2, {1, 8}).dynamic({1, 0}))
             .scalarBool("keep_dims", true);
       },
       3110,
       outputLines +
           "Tensor is expected to have a static dimension at index 0 but dimension is dynamic" +
           kFailed},
      {"dynamic batch reduced and kept as 3",
       [in] {
         // A kept reduced axis must be 1, even when in[0]'s static size there is 3.
         return reduce("ReduceSum", in, {0}, t(2, {3, 8})).scalarBool("keep_dims", true);
       },
       3110,
       outputLines + "Out[0] has incorrect dim at index 0. Got 3 but expected 1.\n" + kFailed},
  });
}

}  // namespace
}  // namespace validation_test
