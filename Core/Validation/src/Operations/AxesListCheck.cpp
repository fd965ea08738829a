/*
 * Checks an announced tensor param as an axes list for an input of a given rank: rank 1, UINT_32,
 * no longer than the rank, each element below the rank and no value repeated. The rule argument
 * only swaps the length and data-type steps and picks the length message. Both element loops stop
 * at the first failure.
 */
#include "Operations/AxesListCheck.hpp"

#include "Operations/ValidatorSteps.hpp"

namespace {

constexpr char kTooManyAxes[] =
    "Incorrect axes dimension at index 0. Expected dimension to be <= %u but got %u. ";
constexpr char kDuplicateAxis[] = "Duplicate value in axes %u at indices %u and %u.\n";

}  // namespace

std::vector<uint32_t> checkAxesList(ValidatorSteps& v, uint32_t inputRank, AxesLengthRule rule) {
  v.tensorParam().rank(1);
  const uint32_t length = ValidatorSteps::dim(v.tensor(), 0);
  if (rule == AxesLengthRule::OwnMessageBeforeDataType) {
    v.check(length <= inputRank, kTooManyAxes, inputRank, length);
    v.dataType({ZIL_DATATYPE_UINT_32});
  } else {
    v.dataType({ZIL_DATATYPE_UINT_32});
    v.check(length <= inputRank, protocol_text::kIncorrectRank, ValidatorSteps::sectionName(),
            ValidatorSteps::index(), length);
  }
  const std::vector<uint32_t> axes = v.values<uint32_t>().toVector();
  for (size_t i = 0; v && i < axes.size(); ++i) {
    v.value(axes[i] < inputRank, static_cast<int32_t>(axes[i]));
  }
  // Pairwise scan that names the later index first: axes {1, 0, 1} fail at indices 2 and 0.
  for (size_t i = 0; v && i < axes.size(); ++i) {
    for (size_t earlier = 0; v && earlier < i; ++earlier) {
      v.check(axes[i] != axes[earlier], kDuplicateAxis, axes[i], static_cast<uint32_t>(i),
              static_cast<uint32_t>(earlier));
    }
  }
  return v ? axes : std::vector<uint32_t>{};
}
