// The normalisation validators and the axes list they share with the reductions.
#include "Cases.hpp"

namespace validation_test {
namespace {

// in[0] id 1 with the given shape, scale tensors id 2 and 3, out[0] id 4 of in[0]'s shape.
OpConfigBuilder norm(const std::string& opType, std::vector<uint32_t> shape,
                     std::vector<TensorBuilder> scales = {}) {
  // in[0] goes first, so the scale tensors become in[1] and in[2], the indices kInput1 and kInput2
  // name in the expectations.
  std::vector<TensorBuilder> inputs{t(1, shape)};
  // The scales vector is taken by value, so its builders can be moved out of it.
  for (TensorBuilder& scale : scales) inputs.push_back(std::move(scale));
  // The output gets id 4. The shape is moved only here, after in[0] has already been built from
  // it.
  return op(opType, std::move(inputs), {t(4, std::move(shape))});
}

// Gives the tensor a [1] shape but the NULL tensor type. In the cases, an input like this is
// skipped, and the next present scale is still checked under its own id.
TensorBuilder absent(uint32_t id) { return t(id, {1}).type(ZIL_TENSOR_TYPE_NULL); }

// The order of the type and shape lines differs by op. Batchnorm logs in[0] against the output (1,
// 4), while GroupNorm, InstanceNorm and LayerNorm log the output first (4, 1).
const std::string kOutputSame14 = outputLine(0, 4) + sameTypeAndShape(1, 4);
const std::string kOutputSame41 = outputLine(0, 4) + sameTypeAndShape(4, 1);

// Each scale and bias must match in[0]'s last dimension: 8, at index 3 of [1, 4, 4, 8]. These two
// mismatch messages carry no newline before kFailed.
TEST_F(ValidationTest, Batchnorm) {
  const std::vector<uint32_t> shape{1, 4, 4, 8};
  expectCases({
      {"scale and bias",
       [shape] {
         // [8] matches the channel size 8, so both scale tensors pass.
         return norm("Batchnorm", shape, {t(2, {8}), t(3, {8})});
       },
       0, kOutputSame14},
      {"scale of another channel count", [shape] { return norm("Batchnorm", shape, {t(2, {6})}); },
       3110, kInput1 + "Mismatching channel dimension in[0] and in[1]: 8 != 6" + kFailed},
      {"bias of another channel count",
       [shape] {
         // The scale matches, so the failure names in[2]: 8 != 5.
         return norm("Batchnorm", shape, {t(2, {8}), t(3, {5})});
       },
       3110, kInput2 + "Mismatching channel dimension in[0] and in[2]: 8 != 5" + kFailed},
      {"absent bias is not looked at",
       [shape] {
         // With the bias typed NULL, only the scale is compared, and the case passes.
         return norm("Batchnorm", shape, {t(2, {8}), absent(3)});
       },
       0, kOutputSame14},
      {"scale of rank 2",
       [shape] {
         // The scale must have rank 1. [1, 8] fails on rank even though its last size matches.
         return norm("Batchnorm", shape, {t(2, {1, 8})});
       },
       3110, kInput1 + "Input[1] has incorrect Rank 2.\n" + kFailed},
      {"one input",
       [] {
         // With no scale, the count check fails before any tensor is looked at.
         return norm("Batchnorm", {2, 8});
       },
       3110, "Validating Inputs.\nWrong number of Inputs 1.\n" + kFailed},
      {"dense input, sparse output",
       [] {
         // Built with op directly so the output can be sparse. The dense/sparse rule runs after
         // the type and shape lines.
         return op("Batchnorm", {t(1, {4, 8}), t(2, {8})}, {sparse(4, {4, 8})});
       },
       3110, kOutputSame14 + "Inputs and outputs must be all dense or all sparse.\n" + kFailed},
  });
}

// The channel dimension (6, at index 3) must divide evenly by group.
TEST_F(ValidationTest, GroupNorm) {
  const std::vector<uint32_t> shape{1, 4, 4, 6};
  // epsilon is added before group, which makes group param 1. That is why every group error is
  // logged at paramLine(1, "group").
  const auto groupNorm = [shape](uint32_t group, std::vector<TensorBuilder> scales = {}) {
    // epsilon is param 0, and group is param 1.
    return norm("GroupNorm", shape, std::move(scales))
        .scalarF32("epsilon", 1e-5f)
        .scalarU32("group", group);
  };
  // Group 3 divides 6 and passes. Group 4 leaves a remainder of 2 and fails. Group 0 is rejected
  // as an incorrect value before any divisibility check.
  expectCases({
      {"three groups with gamma and beta",
       [groupNorm] {
         // Gamma and beta of [6] match the 6 channels.
         return groupNorm(3, {t(2, {6}), t(3, {6})});
       },
       0, kOutputSame41},
      {"four groups of six channels", [groupNorm] { return groupNorm(4); }, 3110,
       paramLine(1, "group") +
           "Input[0] channel dimension 6 at idx 3 is not divisible by groups 4.\n" + kFailed},
      {"no groups", [groupNorm] { return groupNorm(0); }, 3110,
       paramLine(1, "group") + "Param[1] has incorrect Value 0.\n" + kFailed},
      {"gamma of 5", [groupNorm] { return groupNorm(3, {t(2, {5})}); }, 3110,
       kInput1 + "Input[1] (Gamma) has incorrect shape. Expected 6 but got 5.\n" + kFailed},
      {"beta alone is numbered 1",
       [groupNorm] {
         // With gamma NULL, the log line calls beta input 1 while the message still says Input[2].
         // The "eps" case that follows leaves the mandatory epsilon at param index 0 NULL.
         return groupNorm(3, {absent(2), t(3, {5})});
       },
       3110,
       inputLine(1, 3) + "Input[2] (Beta) has incorrect shape. Expected 6 but got 5.\n" + kFailed},
      {"no epsilon",
       [shape] { return norm("GroupNorm", shape).scalarU32("group", 3).scalarF32("eps", 1); }, 3110,
       "Received NULL for mandatory Param at index 0.\n" + kFailed},
  });
}

// A scale of one element is accepted against any channel count. Any other scale or bias size must
// equal in[0]'s 8 channels.
TEST_F(ValidationTest, InstanceNorm) {
  const std::vector<uint32_t> shape{1, 4, 4, 8};
  // The scale is [1] against 8 channels, which passes as a broadcast.
  const auto instanceNorm = [shape] { return norm("InstanceNorm", shape, {t(2, {1})}); };
  expectCases({
      {"scale of 1 against any channel",
       [instanceNorm] {
         // mode 1 and region 2 pass here, while mode 2 and region 3 fail as incorrect values at
         // their own param indices.
         return instanceNorm()
             .scalarF32("epsilon", 1e-5f)
             .scalarU32("mode", 1)
             .scalarBool("normalize_variance", true)
             .scalarU32("region", 2);
       },
       0, kOutputSame41},
      {"rank 2",
       [] {
         // A rank-2 input fails on its own rank before its [8] scale is compared.
         return norm("InstanceNorm", {2, 8}, {t(2, {8})});
       },
       3110, kInput0 + "Input[0] has incorrect Rank 2.\n" + kFailed},
      {"scale of 5", [shape] { return norm("InstanceNorm", shape, {t(2, {5})}); }, 3110,
       kInput1 + "Channel does not match between in[0] and in[1].\n" + kFailed},
      {"bias of 5",
       [shape] {
         // The scale of 8 matches, so the mismatch is reported for in[2].
         return norm("InstanceNorm", shape, {t(2, {8}), t(3, {5})});
       },
       3110, kInput2 + "Channel does not match between in[0] and in[2].\n" + kFailed},
      {"mode 2", [instanceNorm] { return instanceNorm().scalarU32("mode", 2); }, 3110,
       paramLine(0, "mode") + "Param[0] has incorrect Value 2.\n" + kFailed},
      {"region 3",
       [instanceNorm] { return instanceNorm().scalarU32("mode", 0).scalarU32("region", 3); }, 3110,
       paramLine(1, "region") + "Param[1] has incorrect Value 3.\n" + kFailed},
      {"an unknown param", [instanceNorm] { return instanceNorm().scalarU32("axis", 0); }, 3110,
       kParams + "Found incorrect number of found Parameters. Found 0 expected 1.\n" + kFailed},
  });
}

// The axes list of the normalisations: rank before data type, length through the rank message.
TEST_F(ValidationTest, L2NormAxesAxisAndEpsilon) {
  // L2Norm's input is [2, 3, 4], so valid axes run from 0 to 2. The output is id 4.
  const auto l2 = [] { return norm("L2Norm", {2, 3, 4}); };
  // Builds a fresh config for each call, so the cases never share params.
  const auto withAxes = [l2](std::vector<uint32_t> axes) {
    OpConfigBuilder config = l2();
    return axesU32(config, axes);
  };
  const std::string axesLine = paramLine(0, "axes");
  // "epsilon 0.0" alone passes, but an unknown name alone logs the axis/axes rule with no newline,
  // then the found-count line. A negative epsilon is printed as an integer, so -2.5 shows as -2
  // and NaN shows as 0.
  expectCases({
      {"epsilon only, after a debug line", [l2] { return l2().scalarF32("epsilon", 0.0f); }, 0,
       outputLine(0, 4) + sameTypeAndShape(1, 4)},
      {"an unknown param alone", [l2] { return l2().scalarF32("eps", 1); }, 3110,
       kParams + "At least one of either axis (scalar) or axes (tensor) must be specified." +
           "Found incorrect number of found Parameters. Found 0 expected 1.\n" + kFailed},
      {"axes [2, 0] and an unchecked axis",
       [withAxes] {
         // When axes is present, the extra axis 99 is not range-checked, and the case passes.
         return withAxes({2, 0}).scalarU32("axis", 99);
       },
       0, outputLine(0, 4) + sameTypeAndShape(1, 4)},
      {"axes [1, 1]",
       [withAxes] {
         // A duplicate is reported with the later index first: "indices 1 and 0".
         return withAxes({1, 1});
       },
       3110, axesLine + "Duplicate value in axes 1 at indices 1 and 0.\n" + kFailed},
      {"axes [1, 3, 1]: the range before duplicates",
       [withAxes] {
         // The range is checked before duplicates, so 3 fails first even though 1 repeats at index
         // 2.
         return withAxes({1, 3, 1});
       },
       3110, axesLine + "Param[0] has incorrect Value 3.\n" + kFailed},
      {"four axes",
       [withAxes] {
         // Four axes on a rank-3 input are reported through the rank message ("incorrect Rank 4"),
         // not as a duplicate.
         return withAxes({0, 1, 2, 0});
       },
       3110, axesLine + "Param[0] has incorrect Rank 4.\n" + kFailed},
      {"axes of rank 2",
       [l2] {
         // A [1, 2] axes tensor fails on rank before its int32 datatype is looked at.
         return l2().tensorParam("axes", t(0, {1, 2}, kI32).data<int32_t>({0, 1}));
       },
       3110, axesLine + "Param[0] has incorrect Rank 2.\n" + kFailed},
      {"axes of int32",
       [l2] {
         OpConfigBuilder config = l2();
         // An int32 list fails on datatype. Compare Moments, where int32 axes pass.
         return axesI32(config, {0});
       },
       3110, axesLine + "Param[0] has incorrect Datatype 0x32.\n" + kFailed},
      {"axes shorter than their dimensions",
       [l2] {
         // Two uint32 axes need 2 × 4 = 8 bytes, and dataSize(4) leaves only 4.
         return l2().tensorParam("axes", t(0, {2}, kU32).data<uint32_t>({0, 1}).dataSize(4));
       },
       3110, axesLine + "Tensor 0 has 4 bytes of data but its dimensions need 8.\n" + kFailed},
      {"axis 3", [l2] { return l2().scalarU32("axis", 3); }, 3110,
       paramLine(0, "axis") + "Param[0] has incorrect Value 3.\n" + kFailed},
      {"epsilon -2.5", [l2] { return l2().scalarU32("axis", 1).scalarF32("epsilon", -2.5f); }, 3110,
       paramLine(1, "epsilon") + "Epsilon has negative value -2.\n" + kFailed},
      {"epsilon NaN", [l2] { return l2().scalarU32("axis", 1).scalarF32("epsilon", kNaN); }, 3110,
       paramLine(1, "epsilon") + "Epsilon has negative value 0.\n" + kFailed},
  });
}

// Gamma and beta are compared with in[0]'s size at the listed axis, 8 at axis 2. Unlike the other
// norms, gamma is numbered 0 here.
TEST_F(ValidationTest, LayerNorm) {
  // out defaults to in[0]'s shape. Only the rank case passes another shape.
  const auto layerNorm = [](std::vector<TensorBuilder> scales,
                            std::vector<uint32_t> out = {2, 5, 8}) {
    std::vector<TensorBuilder> inputs{t(1, {2, 5, 8})};
    for (TensorBuilder& scale : scales) inputs.push_back(std::move(scale));
    OpConfigBuilder config = op("LayerNorm", std::move(inputs), {t(4, std::move(out))});
    // axes is param 0 and epsilon is param 1. The "no axes" case below relies on that, expecting
    // NULL at index 0.
    return axesU32(config, {2}).scalarF32("epsilon", 1e-5f);
  };
  expectCases({
      {"gamma and beta",
       [layerNorm] {
         // Gamma and beta of [8] both match axis 2, and the case passes.
         return layerNorm({t(2, {8}), t(3, {8})});
       },
       0, kOutputSame41},
      {"gamma is numbered 0", [layerNorm] { return layerNorm({t(2, {7})}); }, 3110,
       inputLine(0, 2) +
           "Gamma parameter shape 7 at index 0 does not match input shape 8 "
           "at axis 2" +
           kFailed},
      {"gamma of rank 2",
       [layerNorm] {
         // Gamma must have one dimension per listed axis, so [1, 8] fails on rank.
         return layerNorm({t(2, {1, 8})});
       },
       3110, inputLine(0, 2) + "Input[0] has incorrect Rank 2.\n" + kFailed},
      {"beta alone is numbered 0",
       [layerNorm] {
         // Beta alone is also numbered 0 in the log line, while its id stays 3.
         return layerNorm({absent(2), t(3, {5})});
       },
       3110,
       inputLine(0, 3) +
           "Beta parameter shape 5 at index 0 does not match input shape 8 "
           "at axis 2" +
           kFailed},
      {"output of another rank",
       [layerNorm] {
         // Output rank 2 against input rank 3 fails on the output's rank.
         return layerNorm({}, {2, 5});
       },
       3110, outputLine(0, 4) + "Output[0] has incorrect Rank 2.\n" + kFailed},
      {"no axes",
       [] {
         // "epsilon" alone leaves the mandatory axes param at index 0 NULL.
         return norm("LayerNorm", {2, 8}).scalarF32("epsilon", 1);
       },
       3110, "Received NULL for mandatory Param at index 0.\n" + kFailed},
  });
}

// The output is in[0] itself retyped NATIVE, so it keeps id 1, and the passing logs read "tensor 1
// and 1".
TEST_F(ValidationTest, RmsNorm) {
  // The axes default to {2}, so gamma and beta are compared with size 8.
  const auto rmsNorm = [](std::vector<TensorBuilder> scales, std::vector<uint32_t> axes = {2},
                          TensorBuilder in = t(1, {2, 5, 8})) {
    // in is copied, not moved, because it is used again below to build the output.
    std::vector<TensorBuilder> inputs{in};
    for (TensorBuilder& scale : scales) inputs.push_back(std::move(scale));
    OpConfigBuilder config = op("RmsNorm", std::move(inputs), {in.type(ZIL_TENSOR_TYPE_NATIVE)});
    // epsilon is added before axes on every call.
    config.scalarF32("epsilon", 1e-5f);
    return axesU32(config, axes);
  };
  // Gamma is in[1], id 2. Beta lines name their own index and id 3.
  const std::string gammaLine = inputLine(1, 2);
  expectCases({
      {"gamma [8]", [rmsNorm] { return rmsNorm({t(2, {8})}); }, 0,
       outputLine(0, 1) + sameTypeAndShape(1, 1)},
      {"gamma [1] broadcasts",
       [rmsNorm] {
         // A gamma of [1] broadcasts against 8, and a beta of [8] matches.
         return rmsNorm({t(2, {1}), t(3, {8})});
       },
       0, outputLine(0, 1) + sameTypeAndShape(1, 1)},
      {"gamma [8] over two axes",
       [rmsNorm] {
         // Over axes {1, 2}, a single-dimension gamma of [8] still passes.
         return rmsNorm({t(2, {8})}, {1, 2});
       },
       0, outputLine(0, 1) + sameTypeAndShape(1, 1)},
      {"gamma [4]", [rmsNorm] { return rmsNorm({t(2, {4})}); }, 3110,
       gammaLine + "Gamma shape does not match or is compatible with input shape. 4 != 8.\n" +
           kFailed},
      {"gamma [1, 8]",
       [rmsNorm] {
         // A [1, 8] gamma fails on rank before its sizes are compared.
         return rmsNorm({t(2, {1, 8})});
       },
       3110, gammaLine + "Input[1] has incorrect Rank 2.\n" + kFailed},
      {"beta alone is numbered 1",
       [rmsNorm] {
         // With gamma NULL, beta is logged as input 1 with id 3, and 4 != 8.
         return rmsNorm({absent(2), t(3, {4})});
       },
       3110,
       inputLine(1, 3) + "Beta shape does not match or is compatible with input shape. 4 != 8.\n" +
           kFailed},
      {"static gamma on a dynamic axis",
       [rmsNorm] {
         // in[0] is built with dynamic({0, 0, 1}). Against it, a gamma without a dynamic mark
         // fails, and the message names gamma's idx 0.
         return rmsNorm({t(2, {8})}, {2}, t(1, {2, 5, 8}).dynamic({0, 0, 1}));
       },
       3110,
       gammaLine + "Gamma shape is not dynamic or compatible with broadcasting at idx 0.\n" +
           kFailed},
      {"dynamic gamma on a dynamic axis",
       [rmsNorm] {
         // Once gamma carries its own dynamic mark, its size of 3 is not compared with 8, and the
         // case passes.
         return rmsNorm({t(2, {3}).dynamic({1})}, {2}, t(1, {2, 5, 8}).dynamic({0, 0, 1}));
       },
       0,
       outputLine(0, 1) + "Validating tensor 1 and 1 have the same Datatype.\n" +
           "Validating tensor 1 and 1 have the same Dynamic Shape.\n" +
           "Validating tensor 1 and 1 have the same Rank.\n"},
      {"dynamic beta on a static axis",
       [rmsNorm] {
         // in[0] is static here, so a dynamically marked beta fails. It is logged as input 2.
         return rmsNorm({t(2, {8}), t(3, {8}).dynamic({1})});
       },
       3110, inputLine(2, 3) + "Beta incorrectly has dynamic dimensions at idx 0.\n" + kFailed},
      {"rank 0 fails the value rule", [] { return op("RmsNorm", {t(1, {})}, {t(4, {})}); }, 3110,
       kInput0 + "Input[0] has incorrect Value 0.\n" + kFailed},
  });
}

// The output is built as kF16 without changing in[0]'s builder, and the first case still passes.
// So only the shapes are compared.
TEST_F(ValidationTest, Lrn) {
  const auto lrn = [](std::vector<uint32_t> shape) {
    // radius must be int32. It is added first, so every later scalar starts at param index 1.
    return op("Lrn", {t(1, shape)}, {t(4, shape, kF16)}).scalarI32("radius", 2);
  };
  expectCases({
      {"within channel at rank 4, output type free",
       [lrn] {
         // region 1 at rank 4 passes, together with alpha and bias.
         return lrn({1, 4, 4, 8}).scalarF32("alpha", 1).scalarF32("bias", 1).scalarU32("region", 1);
       },
       0, outputLine(0, 4) + sameShapeLines(4, 1)},
      {"within channel at rank 3",
       [lrn] {
         // region 1 requires rank 4, so this rank-3 input fails with the rank in the message.
         return lrn({1, 4, 8}).scalarU32("region", 1);
       },
       3110,
       paramLine(1, "region") + "In[0] does not have rank 4 for within channel LRN. Rank was 3.\n" +
           kFailed},
      {"region 2",
       [lrn] {
         // region 2 fails as a value before any rank rule applies.
         return lrn({1, 4, 8}).scalarU32("region", 2);
       },
       3110, paramLine(1, "region") + "Param[1] has incorrect Value 2.\n" + kFailed},
      {"radius as uint32",
       [] { return op("Lrn", {t(1, {2})}, {t(4, {2})}).scalarU32("radius", 2); }, 3110,
       paramLine(0, "radius") + "Param[0] has incorrect Datatype 0x132.\n" + kFailed},
      {"no radius", [] { return op("Lrn", {t(1, {2})}, {t(4, {2})}).scalarF32("alpha", 1); }, 3110,
       "Received NULL for mandatory Param at index 1.\n" + kFailed},
  });
}

}  // namespace
}  // namespace validation_test
