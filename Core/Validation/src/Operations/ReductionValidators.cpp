// Validators of the reduction op types "ReduceMax", "ReduceMean", "ReduceMin", "ReduceProd",
// "ReduceSum" and "ReduceSumSquare": one shared body, which also recomputes the output shape.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Operations/AxesListCheck.hpp"
#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

// Both messages name the output position, which differs from the input axis wherever reduced axes
// are dropped.
constexpr char kIncorrectDim[] = "Out[0] has incorrect dim at index %u. Got %u but expected %u.\n";
constexpr char kIncorrectKeptDim[] =
    "Out[0] has incorrect dim at index %u. Got %u but expected 1.\n";

// The output rank is the input rank when "keep_dims" is true. Otherwise it is the input rank minus
// the number of axes, raised to at least minimumRank. For example, rank 3 with axes {0, 1, 2}
// gives 0, which becomes 1 for "ReduceSum" but stays 0 for "ReduceSumSquare". The "axes" list is
// checked against the rank only when the input is not a scalar.
ValidationStatus validateReduceCommon(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  const char* opType = v.opTypeName();
  // "ReduceSumSquare" accepts a scalar input and may reduce to a scalar.
  const bool sumSquare =
      opType != nullptr && std::strcmp(opType, zil_op_type::ReduceSumSquare) == 0;
  const uint32_t minimumRank = sumSquare ? 0 : 1;

  v.section(Section::Input).count(1).mandatory(0);
  if (!sumSquare) v.rankNonZero();
  const Zil_Tensor_t* input = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(input);

  v.section(Section::Param).countBetween(1, 2);
  v.mandatoryParam("axes");
  std::vector<uint32_t> axes;
  if (rank != 0) axes = checkAxesList(v, rank, AxesLengthRule::OwnMessageBeforeDataType);
  bool keepDims = false;
  // With only one param, that param is "axes", so "keep_dims" is looked up only when a second
  // param is present.
  if (v.numParams() == 2 && v.optionalParam("keep_dims").present()) {
    keepDims = v.scalar(ZIL_DATATYPE_BOOL_8).boolean();
  }
  v.foundParams();

  v.section(Section::Output).count(1).mandatory(0);
  const Zil_Tensor_t* output = v.out(0);
  v.sameDataType(input, output);
  // A scalar input must give a scalar output, and there are no extents to walk.
  if (rank == 0) {
    v.rank(0);
    return v.result();
  }
  const uint32_t reducedRank = rank - static_cast<uint32_t>(axes.size());
  v.rank(keepDims ? rank : std::max(reducedRank, minimumRank));

  // position walks the output while axis walks the input. For input [2, 3, 4] with axes {1} and no
  // keep_dims, output position 1 is compared with input axis 2 (extent 4). With keep_dims,
  // position 1 must be 1.
  uint32_t position = 0;
  for (uint32_t axis = 0; v && axis < rank; ++axis) {
    const bool reduced = std::find(axes.begin(), axes.end(), axis) != axes.end();
    if (reduced && !keepDims) continue;
    const uint32_t found = ValidatorSteps::dim(output, position);
    // For a dynamic input axis, a kept axis must stay dynamic in the output. A reduced axis kept
    // by keep_dims must be static and equal to 1.
    if (!isDynamicDimension(input, axis)) {
      const uint32_t expected = reduced ? 1 : ValidatorSteps::dim(input, axis);
      v.check(found == expected, kIncorrectDim, position, found, expected);
    } else if (!reduced) {
      v.dynamicDimension(output, position);
    } else {
      v.staticDimension(output, position);
      v.check(found == 1, kIncorrectKeptDim, position, found);
    }
    ++position;
  }
  return v.result();
}

}  // namespace

// Each expansion defines one public validator that passes its op type name and the shared body to
// thinValidator.
#define ZIL_REDUCE_VALIDATOR(key)                                            \
  ValidationStatus validate##key##OpConfig(const Zil_OpConfig_t* opConfig) { \
    return thinValidator(opConfig, zil_op_type::key, validateReduceCommon);  \
  }

ZIL_REDUCE_VALIDATOR(ReduceMax)
ZIL_REDUCE_VALIDATOR(ReduceMean)
ZIL_REDUCE_VALIDATOR(ReduceMin)
ZIL_REDUCE_VALIDATOR(ReduceProd)
ZIL_REDUCE_VALIDATOR(ReduceSum)
ZIL_REDUCE_VALIDATOR(ReduceSumSquare)

#undef ZIL_REDUCE_VALIDATOR
