// Validators of op types that permute, repeat, insert or remove axes of one input: "Transpose",
// "Tile", "ExpandDims", "Squeeze", "Argmax" and "Argmin". Each recomputes the output shape.
#include <vector>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

constexpr char kPermLength[] = "Permute dimensions are not equal to input rank. %u != %u.\n";
constexpr char kPermRepeated[] = "Perm has repeated value %u at index %u.\n";
constexpr char kMultiplesLength[] =
    "Number of elements for parameter multiples %u does not match rank(in[0]) %u.\n";
constexpr char kTileOutputDimension[] =
    "Incorrect Output[0] dimension at index %u. Expected %u but got %u.\n";
constexpr char kDuplicateAxes[] = "Duplicate value in axes %u at indices %u and %u.\n";
constexpr char kNoAxisGiven[] =
    "At least one of either axis (scalar) or axes (tensor) must be specified.";
constexpr char kInsertPastEnd[] =
    "Axes value %u at index %u is past the end of the expanded shape of rank %u.\n";
constexpr char kExpandOutputDimension[] =
    "Output[0] has incorrect dimension at index %u. Expected %u but got %u.\n";
constexpr char kSqueezedNotOne[] =
    "Input[0] has incorrect dimension at index %u. Expected 1 but got %u.\n";
constexpr char kSqueezeOutputRank[] = "Incorrect rank for Output[0]. Expected %u but got %u.";
constexpr char kSqueezeOutputDimension[] =
    "Incorrect dimension for Output[0] at idx %u. Expected %u but got %u.";
constexpr char kArgOutputDimensions[] = "Incorrect output[0] dimensions. Expected %s but got %s.\n";

// Copies each input dimension with its dynamic flag, the start for output shapes that keep every
// input axis in order.
std::vector<ExpectedDimension> expectedFrom(const Zil_Tensor_t* tensor) {
  std::vector<ExpectedDimension> result;
  for (uint32_t i = 0; i < ValidatorSteps::rankOf(tensor); ++i) {
    result.push_back({ValidatorSteps::dim(tensor, i), isDynamicDimension(tensor, i)});
  }
  return result;
}

ValidationStatus validateArgCommon(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  v.section(Section::Param).countBetween(1, 2);
  v.mandatoryParam("axis").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t axis = v.u32();
  // axis must name an existing input axis, so it must be below 3 for a rank-3 input.
  v.value(axis < rank, static_cast<int32_t>(axis));
  v.optionalParam("keep_dims").scalar(ZIL_DATATYPE_BOOL_8);
  const bool keepDims = v.boolean();
  v.foundParams();
  v.section(Section::Output).count(1).mandatory(0);
  v.dataTypeWarning({ZIL_DATATYPE_INT_32, ZIL_DATATYPE_UINT_32});
  // The expected shape reads input dimensions, so it is built only when every earlier step passed.
  if (!v) return v.result();

  std::vector<uint32_t> expected;
  // A rank-1 input always gives [1], whatever keep_dims says. Otherwise input [2, 3, 4] with axis
  // 1 gives [2, 4], or [2, 1, 4] with keep_dims.
  if (rank == 1) {
    expected.push_back(1);
  } else {
    for (uint32_t i = 0; i < rank; ++i) {
      if (i != axis) {
        expected.push_back(ValidatorSteps::dim(in0, i));
      } else if (keepDims) {
        expected.push_back(1);
      }
    }
  }
  const std::vector<uint32_t> found = ValidatorSteps::dims(v.out(0));
  // The dimensions are compared as whole lists, so a wrong output rank fails here too.
  v.check(found == expected, kArgOutputDimensions, vectorToString(expected).c_str(),
          vectorToString(found).c_str());
  return v.result();
}

}  // namespace

ValidationStatus validateTransposeOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Transpose);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  v.section(Section::Param).count(1);
  v.mandatoryParam("perm").tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(1);
  const uint32_t length = ValidatorSteps::dim(v.tensor(), 0);
  v.check(length == rank, kPermLength, length, rank);
  const TensorValues<uint32_t> perm = v.values<uint32_t>();
  // seen marks input axes already used. It is left empty after a failure, and the loop, which
  // stops on failure, then never indexes it.
  std::vector<bool> seen(v.ok() ? rank : 0, false);
  for (uint32_t i = 0; v.ok() && i < perm.size(); ++i) {
    const uint32_t element = perm[i];
    v.value(element < rank, static_cast<int32_t>(element));
    // seen is read only while v.ok(), because an out-of-range element has just failed the value
    // check. perm {0, 2, 0} fails at index 2 with value 0.
    v.check(!v.ok() || !seen[element], kPermRepeated, element, i);
    if (v.ok()) seen[element] = true;
  }
  v.foundParams();
  v.section(Section::Output).count(1).mandatory(0);
  const Zil_Tensor_t* out0 = v.out(0);
  v.sameDataType(in0, out0).sameRank(in0, out0);
  // Output dimension i is input dimension perm[i], with that axis's dynamic flag: [2, 3, 4] with
  // perm {2, 0, 1} expects [4, 2, 3].
  for (uint32_t i = 0; v.ok() && i < rank; ++i) {
    v.outputDimension(out0, i, ValidatorSteps::dim(in0, perm[i]), isDynamicDimension(in0, perm[i]));
  }
  return v.result();
}

ValidationStatus validateTileOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Tile);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  v.section(Section::Param).count(1);
  v.mandatoryParam("multiples").tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(1);
  const Zil_Tensor_t* multiples = v.tensor();
  const uint32_t length = ValidatorSteps::dim(multiples, 0);
  v.check(length == rank, kMultiplesLength, length, rank);
  v.foundParams();
  v.section(Section::Output).count(1).mandatory(0);
  const Zil_Tensor_t* out0 = v.out(0);
  v.sameDataType(in0, out0).sameRank(in0, out0);
  // The multiples are read only now, so a missing buffer is reported against Output[0].
  const TensorValues<uint32_t> factors = v.valuesOf<uint32_t>(multiples);
  for (uint32_t i = 0; v.ok() && i < rank; ++i) {
    // The product is taken in 64 bits, so a result past UINT32_MAX is reported instead of
    // wrapping, such as factor 3 on a dimension of 2^31.
    const uint64_t expected = uint64_t{factors[i]} * ValidatorSteps::dim(in0, i);
    if (expected > UINT32_MAX) {
      v.fail(kTileOutputDimension, i, shownDimension(expected), ValidatorSteps::dim(out0, i));
    }
    // Tiled dimensions are never dynamic: [2, 3] with multiples {2, 1} expects [4, 3].
    v.outputDimension(out0, i, static_cast<uint32_t>(expected), false, kTileOutputDimension);
  }
  return v.result();
}

ValidationStatus validateExpandDimsOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::ExpandDims);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  v.section(Section::Param).countBetween(1, 2);
  // Presence is probed by name before anything is announced, so the branch below can prefer axes
  // over axis.
  const bool hasAxes = opConfig != nullptr && getParamByName("axes", *opConfig) != nullptr;
  const bool hasAxis = opConfig != nullptr && getParamByName("axis", *opConfig) != nullptr;
  // Where the new unit axes go, in the order they are inserted.
  std::vector<uint32_t> insertions;
  uint32_t found = 0;
  if (hasAxes) {
    v.optionalParam("axes").tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(1);
    // Each listed axis adds one unit dimension, so the output rank is the input rank plus the list
    // length, kept in 64 bits.
    const uint64_t outRank = uint64_t{rank} + ValidatorSteps::dim(v.tensor(), 0);
    const TensorValues<uint32_t> axes = v.values<uint32_t>();
    // firstAt holds the first list index of each output-axis value, with UINT32_MAX for unseen
    // values. It is sized only when the steps so far passed.
    std::vector<uint32_t> firstAt(v.ok() ? static_cast<size_t>(outRank) : 0, UINT32_MAX);
    for (uint32_t k = 0; v.ok() && k < axes.size(); ++k) {
      const uint32_t element = axes[k];
      v.value(element < outRank, static_cast<int32_t>(element));
      if (!v) break;
      // axes {1, 1} reports value 1 at indices 1 and 0.
      v.check(firstAt[element] == UINT32_MAX, kDuplicateAxes, element, k, firstAt[element]);
      firstAt[element] = k;
      insertions.push_back(element);
    }
    // A given "axis" is counted but neither announced nor checked.
    found = hasAxis ? 2 : 1;
  } else if (hasAxis) {
    v.optionalParam("axis").scalar(ZIL_DATATYPE_UINT_32);
    // A single axis may equal the rank, which appends the unit dimension: axis 2 on [3, 4] gives
    // [3, 4, 1].
    v.value(v.u32() <= rank, static_cast<int32_t>(v.u32()));
    insertions.push_back(v.u32());
    found = 1;
  } else if (v.ok()) {
    // No failure is recorded here, only a debug log, and found stays 0.
    logValidationMessage(kValidationLevelDebug, kNoAxisGiven);
  }
  v.foundParamsTotal(found);

  v.section(Section::Output).count(1).mandatory(0);
  const Zil_Tensor_t* out0 = v.out(0);
  v.sameDataType(in0, out0);
  v.rank(static_cast<uint32_t>(rank + insertions.size()));
  std::vector<ExpectedDimension> expected = expectedFrom(in0);
  for (uint32_t k = 0; v.ok() && k < insertions.size(); ++k) {
    // Elements out of ascending order may name a place past the shape built so far.
    v.check(insertions[k] <= expected.size(), kInsertPastEnd, insertions[k], k,
            static_cast<uint32_t>(expected.size()));
    // Each insertion goes into the shape built so far. [3, 4] with axes {0, 3} becomes [1, 3, 4]
    // and then [1, 3, 4, 1].
    if (v.ok()) expected.insert(expected.begin() + insertions[k], ExpectedDimension{1, false});
  }
  v.expectedDimensions(out0, expected, kExpandOutputDimension);
  return v.result();
}

ValidationStatus validateSqueezeOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Squeeze);
  // The input must have rank 2 or more.
  v.section(Section::Input).count(1).mandatory(0).rankBetween(2, UINT32_MAX);
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  v.section(Section::Param).countBetween(0, 1);
  v.optionalParam("axes").tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(1);
  const bool hasAxes = v.present();
  const TensorValues<uint32_t> axes = v.values<uint32_t>();
  std::vector<bool> squeezed(v.ok() ? rank : 0, false);
  std::vector<uint32_t> firstAt(v.ok() ? rank : 0, UINT32_MAX);
  for (uint32_t j = 0; v.ok() && j < axes.size(); ++j) {
    const uint32_t element = axes[j];
    v.value(element < rank, static_cast<int32_t>(element));
    if (!v) break;
    const uint32_t extent = ValidatorSteps::dim(in0, element);
    // A listed axis must have extent 1 unless it is dynamic.
    v.check(isDynamicDimension(in0, element) || extent == 1, kSqueezedNotOne, element, extent);
    v.check(firstAt[element] == UINT32_MAX, kDuplicateAxes, element, j, firstAt[element]);
    firstAt[element] = j;
    squeezed[element] = true;
  }
  v.foundParams();
  v.section(Section::Output).count(1).mandatory(0);
  const Zil_Tensor_t* out0 = v.out(0);
  // Any output rank up to the input rank passes here; the exact rank is compared with the computed
  // shape below.
  v.sameDataType(in0, out0).rankBetween(0, rank);
  if (!v) return v.result();

  std::vector<ExpectedDimension> expected;
  for (uint32_t i = 0; i < rank; ++i) {
    const bool dynamic = isDynamicDimension(in0, i);
    // With axes, exactly the listed axes are dropped. Without, each static extent-1 axis is
    // dropped and dynamic ones are kept: [1, 3, 1, 5] gives [3, 5].
    const bool kept = hasAxes ? !squeezed[i] : (ValidatorSteps::dim(in0, i) != 1 || dynamic);
    if (kept) expected.push_back({ValidatorSteps::dim(in0, i), dynamic});
  }
  // Squeezing every axis leaves [1], not rank 0: [1, 1] gives [1].
  if (expected.empty()) expected.push_back({1, false});
  const uint32_t outRank = ValidatorSteps::rankOf(out0);
  v.check(outRank == expected.size(), kSqueezeOutputRank, static_cast<uint32_t>(expected.size()),
          outRank);
  v.expectedDimensions(out0, expected, kSqueezeOutputDimension);
  return v.result();
}

ValidationStatus validateArgmaxOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Argmax);
  // The shared body runs only after the op type matches, and it builds its own ValidatorSteps from
  // the same config.
  return v ? validateArgCommon(opConfig) : v.result();
}

ValidationStatus validateArgminOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Argmin);
  return v ? validateArgCommon(opConfig) : v.result();
}
