// Validators of "Im2Col" and "Col2Im", which share their patch params and patch count (taken on
// the image: the input of "Im2Col", the output of "Col2Im"), and of "Correlation1D".
#include <vector>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ConvolutionValidators.hpp"
#include "Operations/SpatialParams.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

constexpr char kKernelSizeDimension[] =
    "Incorrect Kernel Size dimension at index 0. Expected 2 but got %u.\n";
constexpr char kStrideDimension[] =
    "Incorrect Stride dimension at index 0. Expected 2 but got %u.\n";
constexpr char kDilationDimension[] = "Dilation expected dimension 2 but was %u.\n";
constexpr char kBatchSize[] = "Output batch size %u does not match input batch size %u.\n";
constexpr char kKernelExceedsImage[] =
    "Dilated kernel size %u exceeds padded image size %u at image index %u.\n";
constexpr char kCorrelationDepth[] = "Incorrect output depth. Expected (2 * %u + 1) but got %u.\n";

// The messages of the columns tensor's dimensions 1 and 2 (the output of "Im2Col", the input of
// "Col2Im").
struct ColumnTexts {
  // Format used when columns dimension 1, the per-patch size kh * kw * C, is wrong.
  const char* patchSize;
  // Format used when columns dimension 2, the patch count, is wrong.
  const char* patchCount;
};
constexpr ColumnTexts kIm2ColTexts{
    "Output dimension at index 1 is incorrect. Expected %u but got %u.\n",
    "Output dimension at index 2 is incorrect. Expected %u but got %u.\n"};
constexpr ColumnTexts kCol2ImTexts{
    "Input dimension at index 1 is incorrect. Expected %u but got %u.\n",
    "Input dimension at index 2 is incorrect. Expected %u but got %u.\n"};

// The columns tensor [batch, kh * kw * C, L] of an image [batch, H, W, C].
ValidationStatus validatePatchesCommon(const Zil_OpConfig_t* opConfig, bool imageIsInput) {
  // imageIsInput picks the direction. True is "Im2Col", with a rank 4 image in and rank 3 columns
  // out. False is "Col2Im", with the ranks swapped. Every later step is shared.
  ValidatorSteps v(opConfig);
  v.opType(imageIsInput ? zil_op_type::Im2Col : zil_op_type::Col2Im);
  v.section(Section::Input).count(1).mandatory(0).rank(imageIsInput ? 4 : 3);

  v.section(Section::Param).countBetween(3, 4);
  v.mandatoryParam("kernel_size");
  const std::vector<uint32_t> kernel = perAxisTensor(v, 2, kKernelSizeDimension, false);
  v.mandatoryParam("stride");
  const std::vector<uint32_t> stride = perAxisTensor(v, 2, kStrideDimension, true);
  v.mandatoryParam("pad_amount");
  const std::vector<uint32_t> padding = padAmountTotals(v, 2, kPadAmountRows2, kPadAmountColumns2);
  // Without a "dilation" param, both spatial axes use dilation 1.
  std::vector<uint32_t> dilation{1, 1};
  if (v.optionalParam("dilation").present()) {
    dilation = perAxisTensor(v, 2, kDilationDimension, true);
  }

  v.section(Section::Output).count(1).mandatory(0).rank(imageIsInput ? 3 : 4);
  const Zil_Tensor_t* input = v.in(0);
  const Zil_Tensor_t* output = v.out(0);
  v.sameDataType(input, output);
  const uint32_t inputBatch = ValidatorSteps::dim(input, 0);
  const uint32_t outputBatch = ValidatorSteps::dim(output, 0);
  v.check(outputBatch == inputBatch, kBatchSize, outputBatch, inputBatch);

  const Zil_Tensor_t* image = imageIsInput ? input : output;
  const Zil_Tensor_t* columns = imageIsInput ? output : input;
  const ColumnTexts& texts = imageIsInput ? kIm2ColTexts : kCol2ImTexts;
  // The product is taken in 64 bits through saturatingProduct. Example: a 3 x 3 kernel over an
  // image with 4 channels gives a patch size of 36.
  const uint64_t patchSize =
      saturatingProduct(uint64_t{kernel[0]} * kernel[1], ValidatorSteps::dim(image, 3));
  v.check(ValidatorSteps::dim(columns, 1) == patchSize, texts.patchSize, shownDimension(patchSize),
          ValidatorSteps::dim(columns, 1));
  uint64_t patchCount = 1;
  // Axis 0 reads image dimension 1 (height) and axis 1 reads image dimension 2 (width). The patch
  // count is the product of both per-axis counts, and the loop stops after a failed check.
  for (uint32_t axis = 0; v && axis < 2; ++axis) {
    // Rows along the height, then columns along the width.
    const uint32_t size = ValidatorSteps::dim(image, axis + 1);
    const uint32_t patches =
        convolutionOutputSize(size, kernel[axis], padding[axis], stride[axis], dilation[axis]);
    // The extent shown for a zero count is the dilated kernel size. For example, kernel 3 with
    // dilation 2 spans (3 - 1) * 2 + 1 = 5.
    const uint32_t extent = (kernel[axis] - 1) * dilation[axis] + 1;
    v.check(patches != 0, kKernelExceedsImage, extent, size + padding[axis], axis + 1);
    patchCount *= patches;
  }
  v.check(ValidatorSteps::dim(columns, 2) == patchCount, texts.patchCount,
          shownDimension(patchCount), ValidatorSteps::dim(columns, 2));
  return v.result();
}

}  // namespace

ValidationStatus validateIm2ColOpConfig(const Zil_OpConfig_t* opConfig) {
  return validatePatchesCommon(opConfig, true);
}

ValidationStatus validateCol2ImOpConfig(const Zil_OpConfig_t* opConfig) {
  return validatePatchesCommon(opConfig, false);
}

ValidationStatus validateCorrelation1DOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Correlation1D);
  v.section(Section::Input).count(2).mandatory(0).rank(4);
  v.mandatory(1).rank(4);
  v.sameDataType(v.in(0), v.in(1)).sameStaticShape(v.in(0), v.in(1));

  v.section(Section::Param).count(2);
  // displacement is the only param value used. "shift" is only required to be an int32 scalar.
  const uint32_t displacement = v.mandatoryParam("displacement").scalar(ZIL_DATATYPE_UINT_32).u32();
  v.mandatoryParam("shift").scalar(ZIL_DATATYPE_INT_32);

  v.section(Section::Output).count(1).mandatory(0).rank(4);
  const Zil_Tensor_t* output = v.out(0);
  v.sameDataType(v.in(0), output);
  // The first three output dims must equal input 0's, and only dimension 3 is derived.
  for (uint32_t i = 0; v && i < 3; ++i)
    v.outputDimension(output, i, ValidatorSteps::dim(v.in(0), i));
  const uint32_t depth = ValidatorSteps::dim(output, 3);
  // Example: displacement 4 requires an output depth of 2 * 4 + 1 = 9.
  v.check(depth == 2 * displacement + 1, kCorrelationDepth, displacement, depth);
  return v.result();
}
