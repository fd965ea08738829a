// Validators of the colour conversions the translator makes of a colour-transform op: ARGB to
// RGB ([N, H, W, 4] to [N, H, W, 3]) and the packed YUV frames NV12 and NV21 to RGB.
#include "Operations/ColorConversionValidators.hpp"

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;
using V = ValidatorSteps;

constexpr char kArgbChannels[] = "Expected last input dimensions to be 4 but was %u.\n";
constexpr char kYuvBatch[] = "Output batch dimension %u does not match expected batch dimension %u";
constexpr char kYuvChannels[] = "Output has invalid dimension at index %u. Expected %u but got %u";
constexpr char kYuvElements[] = "Incorrect total number of output dims. Expected %u but got %u.\n";

// Checks the NV12 or NV21 op type; the shared body holds every other rule.
ValidationStatus validateYuvToRgb(const Zil_OpConfig_t* opConfig, const char* opType) {
  V v(opConfig);
  v.opType(opType);
  return v ? validateYuvToRgbCommon(opConfig) : v.result();
}

}  // namespace

ValidationStatus validateArgbToRgbOpConfig(const Zil_OpConfig_t* opConfig) {
  V v(opConfig);
  v.opType(zil_op_type::ArgbToRgb);
  v.section(Section::Input).count(1);
  v.mandatory(0).rank(4);
  const Zil_Tensor_t* input = v.in(0);
  v.check(V::dim(input, 3) == 4, kArgbChannels, V::dim(input, 3));

  v.section(Section::Param).countBetween(1, 2);
  // input_order, when given, must be 0 or 1. reverse_output is required, so there are one or two
  // params.
  const uint32_t inputOrder = v.optionalParam("input_order").scalar(ZIL_DATATYPE_UINT_32).u32();
  v.value(inputOrder < 2, static_cast<int32_t>(inputOrder));
  v.mandatoryParam("reverse_output").scalar(ZIL_DATATYPE_BOOL_8);
  v.foundParams();

  v.section(Section::Output).count(1);
  v.mandatory(0).rank(4);
  const Zil_Tensor_t* output = v.out(0);
  v.sameDataType(input, output);
  for (uint32_t index = 0; index < 4; ++index) {
    // The output keeps the input's first three dimensions with 3 channels: [1, 8, 8, 4] expects
    // [1, 8, 8, 3].
    v.outputDimension(output, index, index == 3 ? 3 : V::dim(input, index));
  }
  return v.result();
}

ValidationStatus validateNv12ToRgbOpConfig(const Zil_OpConfig_t* opConfig) {
  return validateYuvToRgb(opConfig, zil_op_type::Nv12ToRgb);
}

ValidationStatus validateNv21ToRgbOpConfig(const Zil_OpConfig_t* opConfig) {
  return validateYuvToRgb(opConfig, zil_op_type::Nv21ToRgb);
}

ValidationStatus validateYuvToRgbCommon(const Zil_OpConfig_t* opConfig) {
  V v(opConfig);
  v.section(Section::Input).count(1);
  v.mandatory(0).rank(2);
  const Zil_Tensor_t* input = v.in(0);

  v.section(Section::Param).count(1);
  const int32_t outputOrder = v.mandatoryParam("output_order").scalar(ZIL_DATATYPE_INT_32).i32();
  // The signed order is compared as unsigned, so only 0 and 1 pass; -1 becomes a large value and
  // fails.
  v.value(static_cast<uint32_t>(outputOrder) < 2, outputOrder);

  v.section(Section::Output).count(1);
  v.mandatory(0).rank(4);
  const Zil_Tensor_t* output = v.out(0);
  v.check(V::dim(output, 0) == V::dim(input, 0), kYuvBatch, V::dim(output, 0), V::dim(input, 0));
  v.check(V::dim(output, 3) == 3, kYuvChannels, 3u, 3u, V::dim(output, 3));
  // The output holds twice the input's elements: input [2, 12] has 24, so 48 are needed, as in [2,
  // 2, 4, 3].
  const uint64_t expected = saturatingProduct(2, V::dimProduct(input));
  v.check(V::dimProduct(output) == expected, kYuvElements, shownDimension(expected),
          shownDimension(V::dimProduct(output)));
  return v.result();
}
