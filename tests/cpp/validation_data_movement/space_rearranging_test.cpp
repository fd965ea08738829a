// The "BatchToSpace", "SpaceToBatch", "DepthToSpace", "SpaceToDepth", "ChannelShuffle" and
// "Pad" validators.
#include "DataMovementCases.hpp"

namespace validation_test {
namespace {

const std::string kSameDatatype = "Validating tensor 1 and 4 have the same Datatype.\n";
// Param[0] is block_size in every op that blockOp builds, because it is the first param added, so
// block check failures in these cases begin with this line.
const std::string kBlockLine = "Validating Param[0]: block_size.\n";

// Builds a one-input op with input id 1 and output id 4, so kSameDatatype fits it. It then adds
// block_size as a rank-1 uint32 tensor whose one dimension is the number of values given, so a
// block of {2, 2, 1} gets dims {3}.
OpConfigBuilder blockOp(const std::string& opType, std::vector<uint32_t> inDims,
                        std::vector<uint32_t> block, std::vector<uint32_t> outDims) {
  // The length is taken from the values, so the tensor's dims always match what it holds; the
  // "dimension" and "values needed" messages below come from that count.
  const uint32_t length = static_cast<uint32_t>(block.size());
  return unaryOp(opType, t(1, std::move(inDims)), t(4, std::move(outDims)))
      .tensorParamU32("block_size", {length}, block);
}

TEST_F(ValidationTest, BatchToSpaceValidator) {
  // The default output {1, 4, 4, 1} is what input {4, 2, 2, 1} with block {2, 2} gives: batch 4 /
  // (2 * 2) = 1, height 2 * 2 = 4, width 2 * 2 = 4.
  const auto op = [](std::vector<uint32_t> in, std::vector<uint32_t> block,
                     std::vector<uint32_t> out = {1, 4, 4, 1}) {
    return blockOp("BatchToSpace", std::move(in), std::move(block), std::move(out));
  };
  // Each case holds a name, a builder, the expected status (0 for a pass) and the exact text left
  // in the message context, which is also checked on a pass.
  expectCases({
      {"block [2, 2]",
       [=] {
         return op({4, 2, 2, 1}, {2, 2});
       },
       0, kBlockLine},
      {"with crops",
       [=] {
         // crops is optional, as the first case passes without it; when given, a {2, 2} uint32
         // tensor of zeros passes as Param[1].
         return op({4, 2, 2, 1}, {2, 2}).tensorParamU32("crops", {2, 2}, {0, 0, 0, 0});
       },
       0, "Validating Param[1]: crops.\n"},
      {"block of three values",
       [=] {
         // blockOp gives three values dims {3}, which is refused as dimension 3 rather than rank
         // 2.
         return op({4, 2, 2, 1}, {2, 2, 1});
       },
       3110, kBlockLine + "Expected block_size to be of dimension 2, but was 3.\n" + kFailed},
      {"block width 0",
       [=] {
         // A zero width is refused as a value, and no batch divisibility line follows.
         return op({4, 2, 2, 1}, {2, 0});
       },
       3110, kBlockLine + "Param[0] has incorrect Value 0.\n" + kFailed},
      {"batch not divisible",
       [=] {
         // 6 % (2 * 2) = 2, so the batch cannot be split over the block.
         return op({6, 2, 2, 1}, {2, 2});
       },
       3110,
       kBlockLine + "Input[0] batch 6 is not divisible by block_size[0] (2) * block_size[1] (2)" +
           kFailed},
      // The block's area is 2^32: it must not wrap to 0 and divide by zero.
      {"block area past 32 bits",
       [=] {
         return op({6, 2, 2, 1}, {65536, 65536});
       },
       3110,
       kBlockLine +
           "Input[0] batch 6 is not divisible by block_size[0] (65536) * block_size[1] (65536)" +
           kFailed},
      {"output of rank 3 before any param",
       [=] {
         // The output rank is checked before block_size: block {0, 0}, which would be refused,
         // leaves no line, so only the rank-3 output is reported.
         return op({4, 2, 2, 1}, {0, 0}, {1, 4, 4});
       },
       3110, kOutput + "Output[0] has incorrect Rank 3.\n" + kFailed},
      {"crops of rank 1",
       [=] {
         // crops with dims {4} holds four values but has rank 1, and rank 2 is needed.
         return op({4, 2, 2, 1}, {2, 2}).tensorParamU32("crops", {4}, {0, 0, 0, 0});
       },
       3110, "Validating Param[1]: crops.\nParam[1] has incorrect Rank 1.\n" + kFailed},
      {"crops of signed integers",
       [=] {
         // A signed crops tensor is refused for its datatype even though its values are all zero.
         return op({4, 2, 2, 1}, {2, 2})
             .tensorParam("crops", t(0, {2, 2}, ZIL_DATATYPE_INT_32)
                                       .type(ZIL_TENSOR_TYPE_STATIC)
                                       .data(std::vector<int32_t>{0, 0, 0, 0}));
       },
       3110, "Validating Param[1]: crops.\nParam[1] has incorrect Datatype 0x32.\n" + kFailed},
      {"crops as a scalar",
       [=] {
         // A scalar named crops is refused because crops must be a tensor.
         return op({4, 2, 2, 1}, {2, 2}).scalarU32("crops", 0);
       },
       3110,
       "Validating Param[1]: crops.\nParam crops expected to be tensor but is of type 0x0.\n" +
           kFailed},
      {"crops of type NULL",
       [=] {
         // Leaving crops out passes, yet a crops tensor of type NULL is reported as a null
         // mandatory param even though it holds data.
         return op({4, 2, 2, 1}, {2, 2})
             .tensorParam("crops", t(0, {2, 2}, ZIL_DATATYPE_UINT_32)
                                       .type(ZIL_TENSOR_TYPE_NULL)
                                       .data(std::vector<uint32_t>{0, 0, 0, 0}));
       },
       3110, "Validating Param[1]: crops.\nParam 1 is null but is mandatory.\n" + kFailed},
  });
}

TEST_F(ValidationTest, SpaceToBatchValidator) {
  // The block is fixed at {2, 3}, height then width, as the messages below name them.
  const auto op = [](std::vector<uint32_t> in, std::vector<uint32_t> out) {
    return blockOp("SpaceToBatch", std::move(in), {2, 3}, std::move(out));
  };
  // pad_amount is Param[1], after block_size.
  const std::string padLine = "Validating Param[1]: pad_amount.\n";
  expectCases({
      {"padded height",
       [=] {
         // Row {1, 0} pads height 5 to 6 and row {0, 0} leaves width 6: 6 / 2 = 3, 6 / 3 = 2,
         // batch 1 * 2 * 3 = 6 and channels stay 3, giving {6, 3, 2, 3}.
         return op({1, 5, 6, 3}, {6, 3, 2, 3}).tensorParamU32("pad_amount", {2, 2}, {1, 0, 0, 0});
       },
       0, kOutput + kSameDatatype},
      {"without padding",
       [=] {
         // With no pad_amount the padded height is just 5, and 5 % 2 = 1.
         return op({1, 5, 6, 3}, {6, 3, 2, 3});
       },
       3110, kBlockLine + "Padded height 5 is not divisible by block_height 2.\n" + kFailed},
      {"width not divisible",
       [=] {
         // Height 4 divides by 2, so the width is the refused axis: 5 % 3 = 2.
         return op({1, 4, 5, 3}, {6, 2, 2, 3});
       },
       3110, kBlockLine + "Padded width 5 is not divisible by block_width 3.\n" + kFailed},
      {"output channels differ",
       [=] {
         // Channels pass through unchanged, so input 3 against output 4 fails after the datatype
         // line.
         return op({1, 4, 6, 3}, {6, 2, 2, 4});
       },
       3110,
       kOutput + kSameDatatype +
           "Output dimension at index 3 is incorrect. Expected 3 but got 4.\n" + kFailed},
      {"block of one value",
       [] {
         // Built directly to pass a single value; SpaceToBatch counts the values it holds, not the
         // dimension as BatchToSpace does.
         return blockOp("SpaceToBatch", {1, 4, 6, 3}, {2}, {2, 2, 6, 3});
       },
       3110, kBlockLine + "Param[0] holds 1 values but 2 are needed.\n" + kFailed},
      {"block height 0",
       [] {
         // The message holds no output line even though the output is {1}, because the zero height
         // is refused first.
         return blockOp("SpaceToBatch", {1, 4, 6, 3}, {0, 3}, {1});
       },
       3110, kBlockLine + "Param[0] has incorrect Value 0.\n" + kFailed},
      {"padding of two values",
       [=] {
         // A {1, 2} pad_amount holds 2 values, and 4 are needed, two for each of height and width.
         return op({1, 4, 6, 3}, {6, 2, 2, 3}).tensorParamU32("pad_amount", {1, 2}, {0, 0});
       },
       3110, padLine + "Param[1] holds 2 values but 4 are needed.\n" + kFailed},
      {"padding of rank 1",
       [=] {
         // Dims {4} hold enough values but rank 1 is refused.
         return op({1, 4, 6, 3}, {6, 2, 2, 3}).tensorParamU32("pad_amount", {4}, {0, 0, 0, 0});
       },
       3110, padLine + "Param[1] has incorrect Rank 1.\n" + kFailed},
  });
}

TEST_F(ValidationTest, DepthToSpaceValidator) {
  // The input is fixed at {1, 2, 2, 12}, so every case splits a depth of 12.
  const auto op = [](std::vector<uint32_t> block, std::vector<uint32_t> out) {
    return blockOp("DepthToSpace", {1, 2, 2, 12}, std::move(block), std::move(out));
  };
  expectCases({
      {"block [2, 2]",
       [=] {
         // 12 / (2 * 2) = 3 for depth, and 2 * 2 = 4 for both height and width.
         return op({2, 2}, {1, 4, 4, 3});
       },
       0, kOutput + kSameDatatype},
      {"block [2, 3], mode 1",
       [=] {
         // Height 2 * 2 = 4, width 2 * 3 = 6, depth 12 / 6 = 2; mode 1 is accepted as Param[1].
         return op({2, 3}, {1, 4, 6, 2}).scalarU32("mode", 1);
       },
       0, kOutput + kSameDatatype},
      {"depth not divisible",
       [=] {
         // 12 % (2 * 5) = 2, so the block is refused before the output {1, 4, 10, 1} is looked at.
         return op({2, 5}, {1, 4, 10, 1});
       },
       3110,
       kBlockLine + "Input[0] depth 12 is not divisible by block_size[0] (2) * block_size[1] (5)" +
           kFailed},
      {"block area past 32 bits",
       [=] {
         // The area 2^32 does not divide 12, so the refusal is reported instead of a zero area.
         return op({65536, 65536}, {1, 4, 4, 3});
       },
       3110,
       kBlockLine +
           "Input[0] depth 12 is not divisible by block_size[0] (65536) * block_size[1] (65536)" +
           kFailed},
      {"mode 2",
       [=] {
         // mode is Param[1] here, and 2 is not an accepted value, while 1 passes above.
         return op({2, 2}, {1, 4, 4, 3}).scalarU32("mode", 2);
       },
       3110, "Validating Param[1]: mode.\nParam[1] has incorrect Value 2.\n" + kFailed},
      {"output depth differs",
       [=] {
         // With block {2, 2} the expected depth is 3, so 4 is reported at index 3.
         return op({2, 2}, {1, 4, 4, 4});
       },
       3110,
       kOutput + kSameDatatype + "Incorrect output dimension at index 3. Expected 3 got 4.\n" +
           kFailed},
      {"block of one value",
       [=] {
         // One value gives dims {1}, reported as dimension 1 rather than by count.
         return op({2}, {1, 4, 4, 3});
       },
       3110, kBlockLine + "Expected block_size to be of dimension 2, but was 1.\n" + kFailed},
  });
}

TEST_F(ValidationTest, SpaceToDepthValidator) {
  // The input is fixed at {1, 4, 6, 3}: height 4, width 6, depth 3.
  const auto op = [](std::vector<uint32_t> block, std::vector<uint32_t> out) {
    return blockOp("SpaceToDepth", {1, 4, 6, 3}, std::move(block), std::move(out));
  };
  expectCases({
      {"block [2, 3]",
       [=] {
         // Height 4 / 2 = 2, width 6 / 3 = 2, depth 3 * 2 * 3 = 18.
         return op({2, 3}, {1, 2, 2, 18});
       },
       0, kOutput + kSameDatatype},
      {"height not divisible, mode not looked at",
       [=] {
         // 4 % 3 = 1 fails the block check, and no mode line appears even though mode 5 is given.
         return op({3, 3}, {1, 1, 2, 27}).scalarU32("mode", 5);
       },
       3110, kBlockLine + "Height 4 is not divisible by block_height 3.\n" + kFailed},
      {"width not divisible",
       [=] {
         // Height 4 divides by 2, while 6 % 4 = 2 fails on width.
         return op({2, 4}, {1, 2, 1, 24});
       },
       3110, kBlockLine + "Width 6 is not divisible by block_width 4.\n" + kFailed},
      {"mode 2",
       [=] {
         return op({2, 3}, {1, 2, 2, 18}).scalarU32("mode", 2);
       },
       3110, "Validating Param[1]: mode.\nParam[1] has incorrect Value 2.\n" + kFailed},
      {"output depth differs",
       [=] {
         // Depth must be 3 * 2 * 3 = 18.
         return op({2, 3}, {1, 2, 2, 9});
       },
       3110,
       kOutput + kSameDatatype +
           "Output dimension at index 3 is incorrect. Expected 18 but got 9.\n" + kFailed},
  });
}

TEST_F(ValidationTest, ChannelShuffleValidator) {
  // The output defaults to the input shape {1, 8, 6}, and num_groups is always Param[0].
  const auto op = [](uint32_t groups, std::vector<uint32_t> out = {1, 8, 6}) {
    return unaryOp("ChannelShuffle", t(1, {1, 8, 6}), t(4, std::move(out)))
        .scalarU32("num_groups", groups);
  };
  const std::string groupsLine = "Validating Param[0]: num_groups.\n";
  // With no axis, the last axis of 6 channels is grouped: 3 divides 6, 4 does not, and 7 is above
  // 6 and refused as a value. With axis 1, 4 divides the 8 channels, and 9 above 8 is reported
  // under axis as Param[1]. 0 groups and axis 3, equal to the rank, are refused.
  expectCases({
      {"last axis", [=] { return op(3); }, 0,
       kOutput + kSameDatatype + "Validating tensor 4 and 1 have the same Rank.\n"},
      {"axis 1", [=] { return op(4).scalarU32("axis", 1); }, 0,
       kOutput + kSameDatatype + "Validating tensor 4 and 1 have the same Rank.\n"},
      {"not divisible", [=] { return op(4); }, 3110,
       groupsLine + "Input[0] num_channels 6 is not divisible by num_groups 4.\n" + kFailed},
      {"more groups than channels", [=] { return op(7); }, 3110,
       groupsLine + "Param[0] has incorrect Value 7.\n" + kFailed},
      {"more groups than channels at axis 1", [=] { return op(9).scalarU32("axis", 1); }, 3110,
       "Validating Param[1]: axis.\nParam[1] has incorrect Value 9.\n" + kFailed},
      {"no groups", [=] { return op(0); }, 3110,
       groupsLine + "Param[0] has incorrect Value 0.\n" + kFailed},
      {"axis at the rank", [=] { return op(3).scalarU32("axis", 3); }, 3110,
       "Validating Param[1]: axis.\nParam[1] has incorrect Value 3.\n" + kFailed},
      {"output of another rank",
       [=] {
         // The rank mismatch is found after the rank line, so both lines appear.
         return op(3, {8, 6});
       },
       3110,
       kOutput + kSameDatatype + "Validating tensor 4 and 1 have the same Rank.\n" +
           "Tensor 4 and 1 have mismatching rank. 2 != 3" + kFailed},
  });
}

TEST_F(ValidationTest, PadValidator) {
  // The default output {4, 5} fits pad rows {1, 1} and {0, 2}: 2 + 1 + 1 = 4 and 3 + 0 + 2 = 5.
  const auto op = [](std::vector<uint32_t> padDims, std::vector<uint32_t> pads,
                     std::vector<uint32_t> out = {4, 5}) {
    return unaryOp("Pad", t(1, {2, 3}), t(4, std::move(out)))
        .scalarU32("scheme", 0)
        .tensorParamU32("pad_amount", std::move(padDims), pads);
  };
  const std::string outputLines =
      kOutput + kSameDatatype + "Validating tensor 1 and 4 have the same Rank.\n";
  // pad_amount is Param[1], after scheme.
  const std::string padLine = "Validating Param[1]: pad_amount.\n";
  expectCases({
      {"[[1, 1], [0, 2]]",
       [=] {
         // pad_amount is {2, 2}: one row of before and after amounts per input dimension.
         return op({2, 2}, {1, 1, 0, 2});
       },
       0, outputLines},
      {"with a constant of any type",
       [=] {
         // pad_constant_value is Param[2], and a signed scalar of -1 passes.
         return op({2, 2}, {1, 1, 0, 2}).scalarI32("pad_constant_value", -1);
       },
       0, outputLines},
      {"output dimension differs",
       [=] {
         // Width 3 + 0 + 2 = 5 is expected at index 1, not 6.
         return op({2, 2}, {1, 1, 0, 2}, {4, 6});
       },
       3110,
       outputLines + "Output[0] has incorrect dimensions at index 1. Got 6 but expected 5.\n" +
           kFailed},
      {"scheme 4",
       [] {
         // Scheme 4 is refused at Param[0] before pad_amount or the output is reported.
         return unaryOp("Pad", t(1, {2, 3}), t(4, {2, 3}))
             .scalarU32("scheme", 4)
             .tensorParamU32("pad_amount", {2, 2}, {0, 0, 0, 0});
       },
       3110, "Validating Param[0]: scheme.\nParam[0] has incorrect Value 4.\n" + kFailed},
      {"three rows",
       [=] {
         // Three rows for a rank-2 input are refused at index 0.
         return op({3, 2}, {0, 0, 0, 0, 0, 0});
       },
       3110,
       padLine + "Pad amount has incorrect dimensions at index 0. Got 3 but expected 2.\n" +
           kFailed},
      {"three columns",
       [=] {
         // Each row needs exactly 2 values, before and after, so 3 columns are refused at index 1.
         return op({2, 3}, {0, 0, 0, 0, 0, 0});
       },
       3110,
       padLine + "Pad amount has incorrect dimensions at index 1. Got 3 but expected 2.\n" +
           kFailed},
      {"constant as a tensor",
       [=] {
         // A tensor is refused where a scalar constant is needed.
         return op({2, 2}, {1, 1, 0, 2}).tensorParamU32("pad_constant_value", {1}, {0});
       },
       3110,
       "Validating Param[2]: pad_constant_value.\n"
       "Param pad_constant_value expected to be scalar but is of type 0x1.\n" +
           kFailed},
      {"pad_amount missing",
       [] {
         // A mode param does not fill the place of pad_amount; the missing index 1 is reported
         // before any per-param line.
         return unaryOp("Pad", t(1, {2, 3}), t(4, {2, 3}))
             .scalarU32("scheme", 0)
             .scalarU32("mode", 0);
       },
       3110, "Received NULL for mandatory Param at index 1.\n" + kFailed},
  });
}

}  // namespace
}  // namespace validation_test
