// Validators of the ops that sample windows, patches or warped images out of a channel-last
// image batch: "CropAndResize", "ExtractGlimpse", "ExtractPatches", "GridSample" and
// "ImageProjectionTransform". Each recomputes its output shape from the inputs and the size,
// stride and rate params it reads from tensor data.
#include <cmath>
#include <vector>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;
using V = ValidatorSteps;

// Shared by the ops below that check out[0] through expectDims; its three arguments are the index,
// the expected size and the found size.
constexpr char kOutDimension[] =
    "Incorrect out[0] dimension at index %u. Expected %u but got %u.\n";

// Each dimension of the tensor must be the expected one; the first that differs fails with
// `format` (index, expected, found).
void expectDims(V& v, const Zil_Tensor_t* tensor, const std::vector<uint64_t>& expected,
                const char* format) {
  // The loop runs over the length of `expected`, not over the tensor's rank, so each caller checks
  // the rank before calling. Expected sizes are 64-bit so that a product wider than 32 bits is
  // still compared against the found dimension.
  for (uint32_t index = 0; index < expected.size(); ++index) {
    v.check(V::dim(tensor, index) == expected[index], format, index,
            shownDimension(expected[index]), V::dim(tensor, index));
  }
}

// Patches along one axis of size x: "same" ceil(x / s) in single precision; "valid" with the
// dilated patch e = k + (k - 1)(r - 1): 0 when it does not fit, else (x - e) / s + 1. The stride
// has been checked to be nonzero.
uint32_t patchCount(uint32_t x, uint32_t k, uint32_t s, uint32_t r, bool same) {
  // Example for "same": x = 10, s = 3 gives ceil(3.33) = 4 patches, whatever k and r are.
  if (same) {
    const float count = std::ceil(static_cast<float>(x) / static_cast<float>(s));
    // The float ceiling is narrowed through int64_t before becoming uint32_t.
    return static_cast<uint32_t>(static_cast<int64_t>(count));
  }
  // Example for "valid": k = 3, r = 2 gives e = 3 + 2 * 1 = 5. Then x = 10, s = 2 gives (10 - 5) /
  // 2 + 1 = 3 patches, and x = 4 gives 0 because the dilated patch does not fit.
  const uint32_t e = k + (k - 1) * (r - 1);
  return x < e ? 0 : (x - e) / s + 1;
}

}  // namespace

// The image is in[0], the boxes are in[1] with one row of 4 per box, and in[2] has one INT_32 or
// UINT_32 entry per box. The output is [numBoxes, resize height, resize width, image channels],
// with the image's data type.
ValidationStatus validateCropAndResizeOpConfig(const Zil_OpConfig_t* opConfig) {
  V v(opConfig);
  v.opType(zil_op_type::CropAndResize);
  v.section(Section::Input).count(3);
  v.mandatory(0).rank(4);
  const Zil_Tensor_t* image = v.in(0);
  v.mandatory(1).rank(2);
  const Zil_Tensor_t* boxes = v.in(1);
  v.check(V::dim(boxes, 1) == 4,
          "Incorrect input[1] dimension at index 1. Expected 4 but got %u.\n", V::dim(boxes, 1));
  // The box count comes from the boxes tensor and is then required of in[2] and of out[0]
  // dimension 0.
  const uint32_t numBoxes = V::dim(boxes, 0);
  v.mandatory(2).rank(1).dataType({ZIL_DATATYPE_INT_32, ZIL_DATATYPE_UINT_32});
  v.check(V::dim(v.in(2), 0) == numBoxes,
          "Num boxes is not the same between in[1] and in[2]. %u != %u.\n", numBoxes,
          V::dim(v.in(2), 0));

  // "resize_dims" is required, and "interpolation_mode" and "extrapolation_value" may be added,
  // which gives 1 to 3 params.
  v.section(Section::Param).countBetween(1, 3);
  v.mandatoryParam("resize_dims").tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(1);
  // It must hold exactly two values because elements 0 and 1 become out[0] dimensions 1 and 2.
  v.check(V::dim(v.tensor(), 0) == 2,
          "Incorrect resize_dims dimension at index 0. Expected 2 but got %u.\n",
          V::dim(v.tensor(), 0));
  const TensorValues<uint32_t> resizeDims = v.values<uint32_t>();
  const uint32_t mode = v.optionalParam("interpolation_mode").scalar(ZIL_DATATYPE_UINT_32).u32();
  // Only modes 0 and 1 are accepted; the mode itself is passed for the report.
  v.value(mode < 2, static_cast<int32_t>(mode));
  v.optionalParam("extrapolation_value").scalar(ZIL_DATATYPE_FLOAT_32);
  // This is called once every param of the op has been looked up.
  v.foundParams();

  v.section(Section::Output).count(1);
  v.mandatory(0).rank(4);
  v.sameDataType(image, v.out(0));
  expectDims(v, v.out(0), {numBoxes, resizeDims[0], resizeDims[1], V::dim(image, 3)},
             kOutDimension);
  return v.result();
}

// in[1] must have one row per image of in[0]. The output is [batch, size[0], size[1], image
// channels], with the image's data type.
ValidationStatus validateExtractGlimpseOpConfig(const Zil_OpConfig_t* opConfig) {
  V v(opConfig);
  v.opType(zil_op_type::ExtractGlimpse);
  v.section(Section::Input).count(2);
  v.mandatory(0).rank(4);
  const Zil_Tensor_t* image = v.in(0);
  v.mandatory(1).rank(2);
  v.check(V::dim(v.in(1), 0) == V::dim(image, 0),
          "Batch mismatch between in[0] and in[1]. %u != %u.\n", V::dim(image, 0),
          V::dim(v.in(1), 0));

  // "size" is required, and "centered", "normalized" and "noise" may be added, which gives 1 to 4
  // params.
  v.section(Section::Param).countBetween(1, 4);
  v.mandatoryParam("size").tensorParam().dataType({ZIL_DATATYPE_INT_32}).rank(1);
  const TensorValues<int32_t> size = v.values<int32_t>();
  // Its length is not checked, but never read past: fewer than two values is refused.
  v.check(size.size() >= 2, "Size param must hold 2 values but holds %u.\n",
          static_cast<uint32_t>(size.size()));
  v.optionalParam("centered").scalar(ZIL_DATATYPE_BOOL_8);
  v.optionalParam("normalized").scalar(ZIL_DATATYPE_BOOL_8);
  const int32_t noise = v.optionalParam("noise").scalar(ZIL_DATATYPE_INT_32).i32();
  // Only noise values 0, 1 and 2 pass.
  v.value(noise >= 0 && noise <= 2, noise);
  v.foundParams();

  v.section(Section::Output).count(1);
  v.mandatory(0).rank(4);
  const Zil_Tensor_t* output = v.out(0);
  expectDims(v, output,
             {V::dim(image, 0), static_cast<uint32_t>(size[0]), static_cast<uint32_t>(size[1]),
              V::dim(image, 3)},
             kOutDimension);
  v.sameDataType(image, output);
  return v.result();
}

// The table drives one loop that reads "size", "stride" and "rate". Each must be a UINT_32 tensor
// of exactly two nonzero values, one per spatial axis.
ValidationStatus validateExtractPatchesOpConfig(const Zil_OpConfig_t* opConfig) {
  struct PairParam {
    const char* name;
    const char* lengthMessage;
  };
  static constexpr PairParam kPairs[] = {
      {"size", "Size param has incorrect dimension at index 0. Expected 2 but got %u.\n"},
      {"stride", "Stride param has incorrect dimension at index 0. Expected 2 but got %u.\n"},
      {"rate", "Rate param has incorrect dimension at index 0. Expected 2 but got %u.\n"}};

  V v(opConfig);
  v.opType(zil_op_type::ExtractPatches);
  v.section(Section::Input).count(1);
  v.mandatory(0).rank(4);
  const Zil_Tensor_t* image = v.in(0);

  // Exactly four params are taken: the three pairs and "padding".
  v.section(Section::Param).count(4);
  // The array starts zeroed so that every slot holds a value even when a read fails.
  uint32_t pairs[3][2] = {};
  for (int p = 0; p < 3; ++p) {
    v.mandatoryParam(kPairs[p].name).tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(1);
    v.check(V::dim(v.tensor(), 0) == 2, kPairs[p].lengthMessage, V::dim(v.tensor(), 0));
    const TensorValues<uint32_t> values = v.values<uint32_t>();
    for (int axis = 0; axis < 2; ++axis) {
      pairs[p][axis] = values[axis];
      // A zero value is rejected here; this keeps the stride nonzero for the division in
      // patchCount.
      v.value(values[axis] != 0, 0);
    }
  }
  const uint32_t padding = v.mandatoryParam("padding").scalar(ZIL_DATATYPE_UINT_32).u32();
  // "padding" 1 selects the "same" count below, and 0 selects "valid".
  v.value(padding < 2, static_cast<int32_t>(padding));

  v.section(Section::Output).count(1);
  v.mandatory(0).rank(4);
  const Zil_Tensor_t* output = v.out(0);
  v.sameDataType(output, image);
  // Output sizes are computed only once every check has passed, so patchCount never sees a zero
  // stride.
  if (!v) return v.result();
  // Each of size, stride and rate binds to a uint32_t[2] row, which is indexed by axis 0 (height)
  // or 1 (width).
  const auto& [size, stride, rate] = pairs;
  const bool same = padding == 1;
  // Example: image [1, 10, 10, 4], size {3, 3}, stride {2, 2}, rate {1, 1} with valid padding
  // expects [1, 4, 4, 36]. The depth is the patch area times the channels, multiplied in 64 bits.
  expectDims(v, output,
             {V::dim(image, 0), patchCount(V::dim(image, 1), size[0], stride[0], rate[0], same),
              patchCount(V::dim(image, 2), size[1], stride[1], rate[1], same),
              saturatingProduct(uint64_t{size[0]} * size[1], V::dim(image, 3))},
             kOutDimension);
  return v.result();
}

// The image has rank 4 or 5, and the grid has the same rank and batch. The grid's last dimension
// holds 2 coordinates for rank 4, or 3 for rank 5.
ValidationStatus validateGridSampleOpConfig(const Zil_OpConfig_t* opConfig) {
  V v(opConfig);
  v.opType(zil_op_type::GridSample);
  v.section(Section::Input).count(2);
  v.mandatory(0).rankBetween(4, 5);
  const Zil_Tensor_t* image = v.in(0);
  const uint32_t rank = V::rankOf(image);
  // The grid is held to the image's rank, so the single `rank` value drives both the grid checks
  // and the output checks below.
  v.mandatory(1).rank(rank);
  const Zil_Tensor_t* grid = v.in(1);
  v.check(V::dim(grid, 0) == V::dim(image, 0),
          "Incorrect Input[1] dimension at index 0. Expected %u but got %u.\n", V::dim(image, 0),
          V::dim(grid, 0));
  if (rank == 5) {
    v.check(V::dim(grid, 4) == 3,
            "Incorrect Input[1] dimension at index 4. Expected 3 but got %u.\n", V::dim(grid, 4));
  } else {
    v.check(V::dim(grid, 3) == 2,
            "Incorrect Input[1] dimension at index 3. Expected 2 but got %u.\n", V::dim(grid, 3));
  }

  // All three params are optional: "mode" must be below 2 and "padding_mode" below 3.
  v.section(Section::Param).countBetween(0, 3);
  v.optionalParam("align_corners").scalar(ZIL_DATATYPE_BOOL_8);
  const uint32_t mode = v.optionalParam("mode").scalar(ZIL_DATATYPE_UINT_32).u32();
  v.value(mode < 2, static_cast<int32_t>(mode));
  const uint32_t paddingMode = v.optionalParam("padding_mode").scalar(ZIL_DATATYPE_UINT_32).u32();
  v.value(paddingMode < 3, static_cast<int32_t>(paddingMode));
  v.foundParams();

  v.section(Section::Output).count(1);
  v.mandatory(0).rank(rank).dataTypeWarning({ZIL_DATATYPE_FLOAT_16, ZIL_DATATYPE_FLOAT_32});
  // The grid's spatial size and the image's channel count.
  std::vector<uint64_t> expected = {V::dim(image, 0), V::dim(grid, 1), V::dim(grid, 2)};
  if (rank == 5) expected.push_back(V::dim(grid, 3));
  expected.push_back(V::dim(image, rank - 1));
  expectDims(v, v.out(0), expected,
             "Incorrect Output[0] dimension at index %u. Expected %u but got %u.\n");
  return v.result();
}

// in[1] is a rank-2 FLOAT_32 tensor. The output must have the image's shape, and only
// "interpolation_mode" (0 or 1) may be given.
ValidationStatus validateImageProjectionTransformOpConfig(const Zil_OpConfig_t* opConfig) {
  V v(opConfig);
  v.opType(zil_op_type::ImageProjectionTransform);
  v.section(Section::Input).count(2);
  v.mandatory(0).rank(4);
  v.mandatory(1).rank(2).dataType({ZIL_DATATYPE_FLOAT_32});

  v.section(Section::Param).countBetween(0, 1);
  const uint32_t mode = v.optionalParam("interpolation_mode").scalar(ZIL_DATATYPE_UINT_32).u32();
  v.value(mode < 2, static_cast<int32_t>(mode));
  v.foundParams();

  v.section(Section::Output).count(1);
  v.mandatory(0).rank(4);
  v.sameShape(v.in(0), v.out(0));
  return v.result();
}
