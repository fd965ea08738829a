// Validators of the region-of-interest pooling op types "RoiAlign" and "RoiPooling" over their
// shared body.
#include "Operations/RoiPoolingValidators.hpp"

#include <cstring>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

constexpr char kRegionWidth[] = "In[1] was %u at dimension 1, expected 4.\n";
constexpr char kRoisInputs[] = "Num Rois is different between in[1] and in[2]. %u != %u.\n";
constexpr char kImageSizeRatio[] = "Image size ratio had dimension %u but expected 2.\n";
constexpr char kFeatures[] = "Num features differs between out[0] and in[0]. %u != %u.\n";
constexpr char kRoisOutput[] = "Num Rois is different between inputs and out[0]. %u != %u.\n";
constexpr char kWrongParamCount[] = "Wrong number of Parameters %u.\n";

}  // namespace

// The feature count F is read from in[0] dim 3, and the region count R from in[1] dim 0. Both are
// then compared against in[2] and out[0]. The param count depends on the op type: 1 to 5 for
// "RoiAlign", and exactly 1 otherwise.
ValidationStatus validateRoiCommon(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.section(Section::Input).count(3);
  v.mandatory(0).rank(4);
  const uint32_t features = tensorDim(v.in(0), 3);
  v.mandatory(1).rank(2);
  v.check(tensorDim(v.in(1), 1) == 4, kRegionWidth, tensorDim(v.in(1), 1));
  const uint32_t rois = tensorDim(v.in(1), 0);
  // A batch-index tensor of another data type only draws a warning, not a failure.
  v.mandatory(2).rank(1).dataTypeWarning({ZIL_DATATYPE_UINT_32});
  v.check(tensorDim(v.in(2), 0) == rois, kRoisInputs, rois, tensorDim(v.in(2), 0));

  v.section(Section::Param);
  const char* opType = v.opTypeName();
  if (opType != nullptr && std::strcmp(opType, zil_op_type::RoiAlign) == 0) {
    v.countBetween(1, 5);
  } else {
    v.count(1);
  }
  v.mandatoryParam("img_size_ratio").tensorParam().dataType({ZIL_DATATYPE_FLOAT_32}).rank(1);
  // v.tensor() is the "img_size_ratio" tensor just announced, which must hold exactly two values.
  v.check(tensorDim(v.tensor(), 0) == 2, kImageSizeRatio, tensorDim(v.tensor(), 0));

  v.section(Section::Output).count(1);
  v.mandatory(0).rank(4).sameDataType(v.in(0), v.out(0));
  v.check(tensorDim(v.out(0), 3) == features, kFeatures, tensorDim(v.out(0), 3), features);
  v.check(tensorDim(v.out(0), 0) == rois, kRoisOutput, rois, tensorDim(v.out(0), 0));
  return v.result();
}

// The common body runs on its own walker. This walker then re-enters the Param section to type the
// four optional params and count them.
ValidationStatus validateRoiAlignOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::RoiAlign);
  // Returning early keeps a wrong op type from being reported as the common body's result.
  if (!v) return v.result();
  const ValidationStatus common = validateRoiCommon(opConfig);
  if (common != kValidationSuccess) return common;
  v.section(Section::Param);
  v.optionalParam("num_samples_y").scalar(ZIL_DATATYPE_INT_32);
  v.optionalParam("num_samples_x").scalar(ZIL_DATATYPE_INT_32);
  v.optionalParam("aligned").scalar(ZIL_DATATYPE_BOOL_8);
  v.optionalParam("allow_invalid_roi").scalar(ZIL_DATATYPE_BOOL_8);
  // Only the optional params found by this walker are counted. For example, 3 params with
  // "aligned" and "num_samples_x" give 1 + 2 = 3, while an unknown third name gives 2 and fails.
  const uint32_t expected = 1 + v.paramsFound();  // "img_size_ratio" and the four
  v.check(expected == v.numParams(), kWrongParamCount, expected);
  return v.result();
}

ValidationStatus validateRoiPoolingOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::RoiPooling);
  // The param count is checked before the common body, which checks it again for this op type.
  v.section(Section::Param).count(1);
  if (!v) return v.result();
  return validateRoiCommon(opConfig);
}
