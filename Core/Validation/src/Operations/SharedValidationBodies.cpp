/*
 * Each shared validation body here builds its own ValidatorSteps, walks the Input, Param and
 * Output sections in turn, and returns v.result(). The op-type check is left to its caller. The
 * broadcast helpers align two input shapes at their last dimension through AlignedPair.
 * checkBinaryBroadcast then tests whether the inputs are compatible, and
 * checkBinaryBroadcastOutput compares out[0] with their elementwise maximum. The 3-d pooling and
 * resize bodies choose their admitted param counts from the op type name and reject any other op
 * type. Loops guarded by `v` stop at the first failing check.
 */
#include "Operations/SharedValidationBodies.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ConvolutionValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

constexpr char kOutputRankNotMax[] = "Expected out[0] rank to be max(%u, %u) but was %u.\n";

// Broadcast.
constexpr char kCannotBroadcast[] =
    "Dimension at index %u cannot be broadcast between in[0] (%u) and in[1] (%u).\n";
constexpr char kDynamicNotCompatible[] =
    "Dynamic dimension at index %i is not compatible between in[0] and in[1].\n";
constexpr char kOutIncorrectDimension[] =
    "Out[0] has incorrect dimension at index %u. Expected %u but got %u.\n";

// 3-d pooling.
constexpr char kFilterSizeDimension[] =
    "Incorrect Filter Size dimension at index 0. Expected 3 but got %u.\n";
constexpr char kStrideDimension[] =
    "Incorrect Stride dimension at index 0. Expected 3 but got %u.\n";
constexpr char kPadAmountDimension0[] =
    "Incorrect Pad Amount dimension at index 0. Expected 3 but got %u.\n";
constexpr char kPadAmountDimension1[] =
    "Incorrect Pad Amount dimension at index 1. Expected 2 but got %u.\n";
constexpr char kFilterExceedsPadded[] =
    "Filter size at output index %u exceeds padded output dimension.\n";
constexpr uint32_t kRoundingFloor = 0;
constexpr uint32_t kRoundingCeil = 1;

// Resize.
constexpr char kResizeBatch[] =
    "Incorrect batch output dimension at index 0. Expected %u but got %u";
constexpr char kResizeChannel[] =
    "Incorrect output channel dimension at index 3. Expected %u but got %u";

// A null name counts as no match instead of reaching strcmp.
bool isOpType(const char* actual, const char* expected) {
  return actual != nullptr && std::strcmp(actual, expected) == 0;
}

// Both inputs, as mandatory tensors, in an "Input" section of exactly two.
void twoInputs(ValidatorSteps& v) {
  v.section(Section::Input).count(2).mandatory(0);
  v.mandatory(1);
}

// Only the output rank is compared here; the extents are not.
void outputRankIsMax(ValidatorSteps& v) {
  const uint32_t r0 = ValidatorSteps::rankOf(v.in(0));
  const uint32_t r1 = ValidatorSteps::rankOf(v.in(1));
  const uint32_t ro = ValidatorSteps::rankOf(v.out(0));
  v.check(ro == std::max(r0, r1), kOutputRankNotMax, r0, r1, ro);
}

// Two input shapes and their dynamic flags, aligned at the last dimension.
struct AlignedPair {
  // Members are initialised in declaration order. rank needs r0 and r1, and the aligned vectors
  // need rank, so that order must not change. Absent flags are filled with 0, meaning static.
  explicit AlignedPair(const Zil_Tensor_t* in0, const Zil_Tensor_t* in1)
      : r0(ValidatorSteps::rankOf(in0)),
        r1(ValidatorSteps::rankOf(in1)),
        rank(std::max(r0, r1)),
        d0(ValidatorSteps::alignedDims(in0, rank)),
        d1(ValidatorSteps::alignedDims(in1, rank)),
        f0(ValidatorSteps::alignBack(ValidatorSteps::dynamicFlags(in0), rank, 0)),
        f1(ValidatorSteps::alignBack(ValidatorSteps::dynamicFlags(in1), rank, 0)) {}

  // After construction, index i of d0, d1, f0 and f1 refers to the same broadcast position.
  uint32_t r0, r1, rank;
  std::vector<uint32_t> d0, d1, f0, f1;
};

}  // namespace

// Where both positions are static, extents must be equal or one of them must be 1. For example,
// [2, 1, 4] against [2, 3, 4] passes, while 3 against 4 fails. Where either is dynamic, both flags
// must match or one extent must be 1.
void checkBinaryBroadcast(ValidatorSteps& v, const Zil_Tensor_t* in0, const Zil_Tensor_t* in1) {
  const AlignedPair shapes(in0, in1);
  for (uint32_t i = 0; v && i < shapes.rank; ++i) {
    const uint32_t c = shapes.d0[i];
    const uint32_t d = shapes.d1[i];
    if (shapes.f0[i] == 0 && shapes.f1[i] == 0) {
      v.check(d == 1 || c == 1 || c == d, kCannotBroadcast, i, c, d);
    } else {
      v.check(shapes.f0[i] == shapes.f1[i] || c == 1 || d == 1, kDynamicNotCompatible,
              static_cast<int>(i));
    }
  }
}

// If the output extents equal the expected vector exactly, the per-position walk is skipped.
// Otherwise, a position dynamic in either input must be dynamic in the output, and a static
// position must equal the larger input extent. For example, [2, 1, 4] and [2, 3, 1] expect [2, 3,
// 4].
void checkBinaryBroadcastOutput(ValidatorSteps& v, const Zil_Tensor_t* in0, const Zil_Tensor_t* in1,
                                const Zil_Tensor_t* out0) {
  const AlignedPair shapes(in0, in1);
  std::vector<uint32_t> expected;
  broadcastMaxDims(shapes.d0, shapes.d1, expected);
  const uint32_t ro = ValidatorSteps::rankOf(out0);
  v.check(ro == shapes.rank, kOutputRankNotMax, shapes.r0, shapes.r1, ro);
  if (!v || ValidatorSteps::dims(out0) == expected) return;

  for (uint32_t i = 0; v && i < shapes.rank; ++i) {
    if (shapes.f0[i] != 0 || shapes.f1[i] != 0) {
      v.dynamicDimension(out0, i);
    } else {
      v.outputDimension(out0, i, expected[i], false, kOutIncorrectDimension);
    }
  }
}

// The result length follows `first`, and positions past the end of `second` copy `first`. `out` is
// appended to, not cleared. For example, {2, 1, 4} and {2, 3} append {2, 3, 4}.
void broadcastMaxDims(std::span<const uint32_t> first, std::span<const uint32_t> second,
                      std::vector<uint32_t>& out) {
  for (size_t i = 0; i < first.size(); ++i) {
    out.push_back(i < second.size() ? std::max(first[i], second[i]) : first[i]);
  }
}

// The Param section is not examined here.
ValidationStatus validateSameShapeUnaryCommon(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  v.section(Section::Output).count(1).mandatory(0);
  v.sameDataType(v.in(0), v.out(0)).sameRank(v.in(0), v.out(0)).sameShape(v.in(0), v.out(0));
  return v.result();
}

ValidationStatus validateBroadcastBinaryCommon(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  twoInputs(v);
  v.section(Section::Param).count(0);
  v.section(Section::Output).count(1).mandatory(0);
  v.sameDataType(v.in(0), v.out(0));
  checkBinaryBroadcast(v, v.in(0), v.in(1));
  checkBinaryBroadcastOutput(v, v.in(0), v.in(1), v.out(0));
  return v.result();
}

// A non-boolean data type only draws a warning, and the output is checked for rank alone.
ValidationStatus validateLogicalBinaryCommon(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.section(Section::Input).count(2).mandatory(0).dataTypeWarning({ZIL_DATATYPE_BOOL_8});
  v.mandatory(1).dataTypeWarning({ZIL_DATATYPE_BOOL_8});
  v.section(Section::Param).count(0);
  v.section(Section::Output).count(1).mandatory(0).dataTypeWarning({ZIL_DATATYPE_BOOL_8});
  outputRankIsMax(v);
  return v.result();
}

// The inputs must share one data type, while a non-boolean output only draws a warning.
ValidationStatus validateComparisonCommon(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  twoInputs(v);
  v.sameDataType(v.in(0), v.in(1));
  v.section(Section::Param).count(0);
  v.section(Section::Output).count(1).mandatory(0).dataTypeWarning({ZIL_DATATYPE_BOOL_8});
  outputRankIsMax(v);
  return v.result();
}

// "PoolAvg3d" admits 3 to 5 params and "PoolMax3d" admits 3 or 4. The "filter_size" and "stride"
// params each hold 3 values, and "pad_amount" is [3, 2], giving a before and after pad for each of
// depth, height and width.
ValidationStatus validatePool3dCommon(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.section(Section::Input).count(1).mandatory(0).rank(5);

  v.section(Section::Param);
  if (isOpType(v.opTypeName(), zil_op_type::PoolAvg3d)) {
    v.countIn({3, 4, 5});
  } else if (isOpType(v.opTypeName(), zil_op_type::PoolMax3d)) {
    v.countIn({3, 4});
  } else {
    v.reject();
  }

  v.mandatoryParam("filter_size").tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(1);
  v.check(v.dim(v.tensor(), 0) == 3, kFilterSizeDimension, v.dim(v.tensor(), 0));
  const TensorValues<uint32_t> filter = v.values<uint32_t>();

  v.mandatoryParam("stride").tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(1);
  v.check(v.dim(v.tensor(), 0) == 3, kStrideDimension, v.dim(v.tensor(), 0));
  const TensorValues<uint32_t> stride = v.values<uint32_t>();
  // Each stride must be nonzero, and a failure is reported with the value 0.
  for (size_t axis = 0; axis < 3; ++axis) v.value(stride[axis] != 0, 0);

  v.mandatoryParam("pad_amount").tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(2);
  v.check(v.dim(v.tensor(), 0) == 3, kPadAmountDimension0, v.dim(v.tensor(), 0));
  v.check(v.dim(v.tensor(), 1) == 2, kPadAmountDimension1, v.dim(v.tensor(), 1));
  const TensorValues<uint32_t> pad = v.values<uint32_t>();

  v.optionalParam("rounding_mode").scalar(ZIL_DATATYPE_UINT_32);
  // Without "rounding_mode", floor rounding is used. Only 0 (floor) and 1 (ceil) are admitted.
  const uint32_t rounding = v.u32(kRoundingFloor);
  v.value(rounding == kRoundingFloor || rounding == kRoundingCeil, static_cast<int32_t>(rounding));

  v.section(Section::Output).count(1).mandatory(0).rank(5).sameDataType(v.in(0), v.out(0));
  const Zil_Tensor_t* in0 = v.in(0);
  for (uint32_t i = 0; v && i < 5; ++i) {
    uint32_t expected = ValidatorSteps::dim(in0, i);
    // Output dims 0 and 4 must copy the input. For dims 1 to 3, the pads of axis i - 1 are summed;
    // for i = 2 that is pad[2] + pad[3].
    if (i >= 1 && i <= 3) {
      const size_t axis = i - 1;
      const uint32_t padding = pad[2 * axis] + pad[2 * axis + 1];
      const uint32_t padded = ValidatorSteps::dim(in0, i) + padding;
      // A filter larger than the padded extent gives an expected value of 0, which the check below
      // turns into a failure.
      expected = padded < filter[axis]
                     ? 0
                     : poolingOutputSize(ValidatorSteps::dim(in0, i), filter[axis], padding,
                                         stride[axis], rounding == kRoundingCeil);
    }
    v.check(expected != 0, kFilterExceedsPadded, i);
    v.outputDimension(v.out(0), i, expected);
  }
  return v.result();
}

// "ResizeBilinear" admits 0 to 3 params, the third being "antialias", and "ResizeNearestNeighbor"
// admits 0 to 2. Batch is compared at index 0 and channel at index 3.
ValidationStatus validateResizeCommon(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.section(Section::Input).count(1).mandatory(0).rank(4);

  v.section(Section::Param);
  const bool bilinear = isOpType(v.opTypeName(), zil_op_type::ResizeBilinear);
  if (bilinear) {
    v.countBetween(0, 3);
  } else if (isOpType(v.opTypeName(), zil_op_type::ResizeNearestNeighbor)) {
    v.countBetween(0, 2);
  } else {
    v.reject();
  }
  v.optionalParam("align_corners").scalar(ZIL_DATATYPE_BOOL_8);
  const bool alignCorners = v.boolean();
  v.optionalParam("half_pixel_centers").scalar(ZIL_DATATYPE_BOOL_8);
  const bool halfPixelCenters = v.boolean();
  if (bilinear) v.optionalParam("antialias").scalar(ZIL_DATATYPE_BOOL_8);
  v.foundParams();
  // "align_corners" and "half_pixel_centers" must not both be set. A conflict is reported as the
  // value 1 under the section name and index that ValidatorSteps gives.
  v.check(!(alignCorners && halfPixelCenters), protocol_text::kIncorrectValue,
          ValidatorSteps::sectionName(), ValidatorSteps::index(), 1);

  v.section(Section::Output).count(1).mandatory(0).rank(4).sameDataType(v.in(0), v.out(0));
  const uint32_t inBatch = ValidatorSteps::dim(v.in(0), 0);
  const uint32_t outBatch = ValidatorSteps::dim(v.out(0), 0);
  v.check(outBatch == inBatch, kResizeBatch, inBatch, outBatch);
  const uint32_t inChannel = ValidatorSteps::dim(v.in(0), 3);
  const uint32_t outChannel = ValidatorSteps::dim(v.out(0), 3);
  v.check(outChannel == inChannel, kResizeChannel, inChannel, outChannel);
  return v.result();
}
