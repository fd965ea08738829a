// Validators of op types that move elements between the batch, spatial and channel axes or pad
// them: "BatchToSpace", "SpaceToBatch", "DepthToSpace", "SpaceToDepth", "ChannelShuffle" and
// "Pad". The four block ops take [N, H, W, C] tensors.
#include <cstdint>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

// Each validator checks one config through a ValidatorSteps context: the input's dimensions first,
// then "block_size" or other params, then each output dimension against one computed from them.
// The helpers work on the param announced last: blockSizeParam announces and reads "block_size",
// paramValues reads the current tensor param, and modeParam checks "mode". Divisibility checks run
// only while no earlier step has failed, and output dimensions are computed only after they pass.
// As a result, a zero block size or group count never reaches a division.
constexpr char kBlockSizeDimension[] = "Expected block_size to be of dimension 2, but was %u.\n";
constexpr char kTooFewValues[] = "%s[%u] holds %u values but %u are needed.\n";
constexpr char kBatchNotDivisible[] =
    "Input[0] batch %u is not divisible by block_size[0] (%u) * block_size[1] (%u)";
constexpr char kPaddedHeight[] = "Padded height %u is not divisible by block_height %u.\n";
constexpr char kPaddedWidth[] = "Padded width %u is not divisible by block_width %u.\n";
constexpr char kSpaceOutputDimension[] =
    "Output dimension at index %u is incorrect. Expected %u but got %u.\n";
constexpr char kDepthNotDivisible[] =
    "Input[0] depth %u is not divisible by block_size[0] (%u) * block_size[1] (%u)";
constexpr char kDepthToSpaceOutputDimension[] =
    "Incorrect output dimension at index %u. Expected %u got %u.\n";
constexpr char kHeightNotDivisible[] = "Height %u is not divisible by block_height %u.\n";
constexpr char kWidthNotDivisible[] = "Width %u is not divisible by block_width %u.\n";
constexpr char kChannelsNotDivisible[] =
    "Input[0] num_channels %u is not divisible by num_groups %u.\n";
constexpr char kPadAmountRows[] =
    "Pad amount has incorrect dimensions at index 0. Got %u but expected %u.\n";
constexpr char kPadAmountColumns[] =
    "Pad amount has incorrect dimensions at index 1. Got %u but expected 2.\n";
constexpr char kPadOutputDimension[] =
    "Output[0] has incorrect dimensions at index %u. Got %u but expected %u.\n";

// The data of the current tensor param, which must hold at least `needed` values (its dimensions
// may not say so where they are not checked).
TensorValues<uint32_t> paramValues(ValidatorSteps& v, uint32_t needed) {
  const TensorValues<uint32_t> values = v.values<uint32_t>();
  // An absent optional param passes. A present one with too few values fails, since its shape
  // alone may not guarantee them.
  v.check(!v.present() || values.size() >= needed, kTooFewValues, ValidatorSteps::sectionName(),
          ValidatorSteps::index(), static_cast<uint32_t>(values.size()), needed);
  // Once any step has failed, an empty list is returned.
  return v.ok() ? values : TensorValues<uint32_t>();
}

// These are the height and width read from "block_size", height first.
struct Block {
  uint32_t height = 0;
  uint32_t width = 0;
  // The block's element count without wrapping, never 0 once both sizes passed.
  uint64_t area() const { return uint64_t{height} * width; }
};

// The mandatory "block_size": two nonzero UINT_32 values, height first. `checkLength` adds the
// rule that its one dimension is 2.
Block blockSizeParam(ValidatorSteps& v, bool checkLength) {
  v.mandatoryParam("block_size").tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(1);
  // Ops that check the length need exactly 2 values; the others need at least 2 and ignore any
  // extra values.
  if (checkLength) {
    const uint32_t length = tensorDim(v.tensor(), 0);
    v.check(length == 2, kBlockSizeDimension, length);
  }
  const TensorValues<uint32_t> values = paramValues(v, 2);
  const Block block{values[0], values[1]};
  // Both sizes must be nonzero; a failure shows the value 0.
  v.value(block.height != 0, 0).value(block.width != 0, 0);
  return block;
}

// The optional scalar "mode", 0 or 1.
void modeParam(ValidatorSteps& v) {
  v.optionalParam("mode").scalar(ZIL_DATATYPE_UINT_32);
  // Values above 1 are refused.
  v.value(v.u32() <= 1, static_cast<int32_t>(v.u32()));
}

// One output of rank 4 with the input's data type.
void blockOutput(ValidatorSteps& v) {
  v.section(Section::Output).count(1).mandatory(0).rank(4).sameDataType(v.in(0), v.out(0));
}

void expectOutput(ValidatorSteps& v, const uint32_t (&expected)[4], const char* message) {
  // The four output dimensions are compared in order with the given message, stopping at the first
  // mismatch.
  for (uint32_t i = 0; v.ok() && i < 4; ++i) {
    v.outputDimension(v.out(0), i, expected[i], false, message);
  }
}

}  // namespace

ValidationStatus validateBatchToSpaceOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::BatchToSpace);
  v.section(Section::Input).count(1).mandatory(0).rank(4);
  // BatchToSpace checks its output before its params and never compares output dimensions.
  blockOutput(v);
  v.section(Section::Param).countBetween(1, 2);
  const Block block = blockSizeParam(v, true);
  // "crops" is checked for rank and type only; its values are not read.
  v.optionalParam("crops").tensorParam().rank(2).dataType({ZIL_DATATYPE_UINT_32});
  v.foundParams();
  const uint32_t batch = tensorDim(v.in(0), 0);
  // The context guard keeps a failed zero block from being used as a divisor. Example: batch 8
  // with block 2 x 2 passes; batch 6 fails.
  v.check(!v || batch % block.area() == 0, kBatchNotDivisible, batch, block.height, block.width);
  return v.result();
}

ValidationStatus validateSpaceToBatchOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::SpaceToBatch);
  v.section(Section::Input).count(1).mandatory(0).rank(4);
  const Zil_Tensor_t* in0 = v.in(0);
  v.section(Section::Param).countBetween(1, 2);
  // No length check is made here: at least two values are needed, height first.
  const Block block = blockSizeParam(v, false);
  v.optionalParam("pad_amount").tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(2);
  // [[top, bottom], [left, right]]; all 0 when absent.
  const TensorValues<uint32_t> pads = paramValues(v, 4);
  v.foundParams();
  // Padding is added before the block division.
  const uint32_t paddedHeight = tensorDim(in0, 1) + pads[0] + pads[1];
  const uint32_t paddedWidth = tensorDim(in0, 2) + pads[2] + pads[3];
  v.check(!v || paddedHeight % block.height == 0, kPaddedHeight, paddedHeight, block.height);
  v.check(!v || paddedWidth % block.width == 0, kPaddedWidth, paddedWidth, block.width);
  blockOutput(v);
  if (!v) return v.result();
  // Example: input [1, 3, 4, 2] with top pad 1, other pads 0 and block 2 x 2 is padded to 4 x 4,
  // so the output must be [4, 2, 2, 2].
  expectOutput(v,
               {block.height * block.width * tensorDim(in0, 0), paddedHeight / block.height,
                paddedWidth / block.width, tensorDim(in0, 3)},
               kSpaceOutputDimension);
  return v.result();
}

ValidationStatus validateDepthToSpaceOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::DepthToSpace);
  v.section(Section::Input).count(1).mandatory(0).rank(4);
  const Zil_Tensor_t* in0 = v.in(0);
  v.section(Section::Param).countBetween(1, 2);
  const Block block = blockSizeParam(v, true);
  modeParam(v);
  v.foundParams();
  const uint32_t depth = tensorDim(in0, 3);
  // All channels must split evenly into blocks: depth 8 with block 2 x 2 passes, depth 6 fails.
  v.check(!v || depth % block.area() == 0, kDepthNotDivisible, depth, block.height, block.width);
  blockOutput(v);
  if (!v) return v.result();
  // Example: input [1, 2, 3, 8] with block 2 x 2 gives [1, 4, 6, 2]; the 64-bit area quotient is
  // narrowed back to 32 bits.
  expectOutput(v,
               {tensorDim(in0, 0), block.height * tensorDim(in0, 1),
                block.width * tensorDim(in0, 2), static_cast<uint32_t>(depth / block.area())},
               kDepthToSpaceOutputDimension);
  return v.result();
}

ValidationStatus validateSpaceToDepthOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::SpaceToDepth);
  v.section(Section::Input).count(1).mandatory(0).rank(4);
  const Zil_Tensor_t* in0 = v.in(0);
  v.section(Section::Param).countBetween(1, 2);
  const Block block = blockSizeParam(v, false);
  const uint32_t height = tensorDim(in0, 1);
  const uint32_t width = tensorDim(in0, 2);
  // Height and width must each be multiples of the block.
  v.check(!v || height % block.height == 0, kHeightNotDivisible, height, block.height);
  v.check(!v || width % block.width == 0, kWidthNotDivisible, width, block.width);
  modeParam(v);
  v.foundParams();
  blockOutput(v);
  if (!v) return v.result();
  // Example: input [1, 4, 6, 3] with block 2 x 3 gives [1, 2, 2, 18].
  expectOutput(v,
               {tensorDim(in0, 0), height / block.height, width / block.width,
                block.height * block.width * tensorDim(in0, 3)},
               kSpaceOutputDimension);
  return v.result();
}

ValidationStatus validateChannelShuffleOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::ChannelShuffle);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  v.section(Section::Param).countBetween(1, 2);
  v.mandatoryParam("num_groups").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t groups = v.u32();
  v.optionalParam("axis").scalar(ZIL_DATATYPE_UINT_32);
  // Without "axis", the last axis is shuffled.
  const uint32_t axis = v.u32(rank - 1);
  v.value(axis < rank, static_cast<int32_t>(axis));
  const uint32_t channels = tensorDim(in0, axis);
  // Named by the param announced last; a group count of 0 is refused here, before dividing.
  v.check(groups != 0 && groups <= channels, protocol_text::kIncorrectValue,
          ValidatorSteps::sectionName(), ValidatorSteps::index(), static_cast<int32_t>(groups));
  v.foundParams();
  // Example: 12 channels in 3 groups pass; 5 groups fail.
  v.check(!v || channels % groups == 0, kChannelsNotDivisible, channels, groups);
  v.section(Section::Output).count(1).mandatory(0);
  const Zil_Tensor_t* out0 = v.out(0);
  // Only the output's rank and data type are compared, not its dimensions.
  v.sameDataType(in0, out0).sameRank(out0, in0);
  return v.result();
}

ValidationStatus validatePadOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Pad);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  v.section(Section::Param).countBetween(2, 3);
  v.mandatoryParam("scheme").scalar(ZIL_DATATYPE_UINT_32);
  // scheme is limited to 0 through 3.
  v.value(v.u32() <= 3, static_cast<int32_t>(v.u32()));
  v.mandatoryParam("pad_amount").tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(2);
  const Zil_Tensor_t* padAmount = v.tensor();
  // pad_amount holds one [before, after] pair per input dimension, so its shape is [rank, 2].
  v.check(tensorDim(padAmount, 0) == rank, kPadAmountRows, tensorDim(padAmount, 0), rank);
  v.check(tensorDim(padAmount, 1) == 2, kPadAmountColumns, tensorDim(padAmount, 1));
  // The values are read while pad_amount is still the current param.
  const TensorValues<uint32_t> pads = v.values<uint32_t>();
  // The constant value may be a scalar of any data type.
  v.optionalParam("pad_constant_value").scalar();
  v.foundParams();
  v.section(Section::Output).count(1).mandatory(0);
  const Zil_Tensor_t* out0 = v.out(0);
  v.sameDataType(in0, out0).sameRank(in0, out0);
  for (uint32_t i = 0; v.ok() && i < rank; ++i) {
    // Pairs are stored row-major, so row i's before and after values sit at 2i and 2i + 1.
    // Example: dimension 5 with pads {1, 2} expects 8.
    const uint32_t expected = pads[2 * i] + tensorDim(in0, i) + pads[2 * i + 1];
    const uint32_t found = tensorDim(out0, i);
    v.check(found == expected, kPadOutputDimension, i, found, expected);
  }
  return v.result();
}
