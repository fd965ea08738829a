// Validators of "Resize" and of the two older resize forms "ResizeBilinear" and
// "ResizeNearestNeighbor" (on the shared resize body). The spatial output sizes are not known to
// the op config, so only batch and channel are compared.
#include "Operations/BuiltinValidators.hpp"
#include "Operations/SharedValidationBodies.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

constexpr char kNearestModeNotAdmitted[] =
    "Param nearest_mode was provided when interpolation_mode is not set to Nearest";
constexpr char kCubicCoeffNotAdmitted[] =
    "Param cubic_coeff was provided when interpolation_mode is not set to Cubic";
constexpr char kResizeBatch[] =
    "Incorrect batch output dimension at index 0. Expected %u but got %u";
constexpr char kResizeChannel[] =
    "Incorrect output channel dimension at index %u. Expected %u but got %u";

// interpolation_mode values that admit "nearest_mode" and "cubic_coeff" respectively.
constexpr uint32_t kInterpolationNearest = 0;
constexpr uint32_t kInterpolationCubic = 2;

// An optional UINT_32 scalar at most `highest`; whether it is present, and its value.
bool optionalMode(ValidatorSteps& v, const char* name, uint32_t highest, uint32_t& mode) {
  if (!v.optionalParam(name).present()) return false;
  mode = v.scalar(ZIL_DATATYPE_UINT_32).u32();
  v.value(mode <= highest, static_cast<int32_t>(mode));
  return true;
}

}  // namespace

// Unlike the shared rank-4 body, any nonzero rank is accepted. Batch is compared at index 0 and
// channel at the last index, so a rank-4 input compares dims 0 and 3, and a rank-3 input compares
// dims 0 and 2.
ValidationStatus validateResizeOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Resize);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* input = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(input);

  v.section(Section::Param).countBetween(0, 5);
  v.optionalParam("exclude_outside").scalar(ZIL_DATATYPE_BOOL_8);
  // "transformation_mode" and "nearest_mode" both write into `mode`. Only their ranges are
  // checked, and the value is not used further.
  uint32_t mode = 0;
  optionalMode(v, "transformation_mode", 3, mode);
  // The default is Nearest, but the checks below depend on interpolationGiven. Without
  // "interpolation_mode", both "nearest_mode" and "cubic_coeff" are admitted.
  uint32_t interpolation = kInterpolationNearest;
  const bool interpolationGiven = optionalMode(v, "interpolation_mode", 2, interpolation);
  if (optionalMode(v, "nearest_mode", 3, mode)) {
    v.check(!interpolationGiven || interpolation == kInterpolationNearest, kNearestModeNotAdmitted);
  }
  if (v.optionalParam("cubic_coeff").present()) {
    v.scalar(ZIL_DATATYPE_FLOAT_32);
    v.check(!interpolationGiven || interpolation == kInterpolationCubic, kCubicCoeffNotAdmitted);
  }
  // Any param among the five names that was not looked up above fails here.
  v.foundParams();

  v.section(Section::Output).count(1).mandatory(0).rank(rank);
  const Zil_Tensor_t* output = v.out(0);
  v.sameDataType(output, input);
  const uint32_t inBatch = ValidatorSteps::dim(input, 0);
  const uint32_t outBatch = ValidatorSteps::dim(output, 0);
  v.check(outBatch == inBatch, kResizeBatch, inBatch, outBatch);
  const uint32_t last = rank - 1;
  const uint32_t inChannel = ValidatorSteps::dim(input, last);
  const uint32_t outChannel = ValidatorSteps::dim(output, last);
  v.check(outChannel == inChannel, kResizeChannel, last, inChannel, outChannel);
  return v.result();
}

// The shared body fixes rank 4 and picks the param count (0 to 3 or 0 to 2) from this op type
// name.
ValidationStatus validateResizeBilinearOpConfig(const Zil_OpConfig_t* opConfig) {
  return thinValidator(opConfig, zil_op_type::ResizeBilinear, validateResizeCommon);
}

ValidationStatus validateResizeNearestNeighborOpConfig(const Zil_OpConfig_t* opConfig) {
  return thinValidator(opConfig, zil_op_type::ResizeNearestNeighbor, validateResizeCommon);
}
