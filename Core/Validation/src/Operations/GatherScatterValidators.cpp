// Validators of the indexing op types "Gather", "GatherElements", "GatherNd", "ScatterElements"
// and "ScatterNd": the shapes of data, indices, updates and output, and the index values
// themselves whenever the index tensor carries data.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

constexpr char kGatherIndexOutOfRange[] =
    "Input[1] value %d is out of range of Input[0] at dimension %u.\n";
constexpr char kGatherOutputShape[] =
    "Output 0 has incorrect shape at index %u. Expected %u and got %u.\n";
constexpr char kElementsAxisRange[] = "Axis value %u is not in range [0, %u ]";
constexpr char kElementsIndexOutOfRange[] =
    "Input[1] value %d is out of range of in[0][axis]. Must be in range [0, %u].";
constexpr char kBatchShapesDiffer[] =
    "Input[0] shape %u and Input[1] shape %u at dimension %u are not equal.";
constexpr char kIndexDepthTooLarge[] =
    "Invalid shape at index %u of Input[1]: %u. Expected to be <= %u";
constexpr char kIndexDepthZero[] = "Invalid shape at index %u of Input[1]: %u. Expected to be > 0";
constexpr char kNdIndexOutOfRange[] =
    "Input[1] index %s is out of range of Input[0] at dimension %u that has a size of %u";
constexpr char kNdOutputShape[] =
    "Output[0] has incorrect shape at index %u. Expected %u and got %u.\n";
constexpr char kScatterIndexOutOfRange[] =
    "Input[1] value %d is out of range of Input[0] at dimension %u that has a size of %u";
constexpr char kDuplicateEntry[] = "Duplicate entry %s detected in input[1].\n";
constexpr char kUpdatesCount[] =
    "Input[2] has invalid number of updates. Expected %u but got %u.\n";

// The values of an index tensor that carries data, as signed 32-bit integers. Nothing is read
// (and nothing checked) without data, with a buffer shorter than one element, or with elements
// that are not 4 bytes wide: such data cannot be read as 32-bit values within its buffer.
TensorValues<int32_t> indexValues(ValidatorSteps& v, const Zil_Tensor_t* indices) {
  // A config that has already failed in v also yields no values. Callers may therefore pass an
  // axis or a bound taken from a rejected config, and no index is read.
  if (!v || indices == nullptr || getTensorRawData(indices) == nullptr) return {};
  const uint32_t elementSize = getTensorElementSize(indices);
  if (elementSize != sizeof(int32_t) || indices->clientBuf.dataSize < elementSize) return {};
  return v.valuesOf<int32_t>(indices);
}

// Static index tensors hold no negative value; others may hold -1.
int64_t lowerIndexBound(const Zil_Tensor_t* indices) {
  // Example: for a static index tensor the bound is 0, so -1 is refused. For any other tensor
  // type, -1 passes and -2 does not.
  return indices->type == ZIL_TENSOR_TYPE_STATIC ? 0 : -1;
}

bool inRange(int64_t value, int64_t lower, uint32_t upper) {
  // value is int64_t, so upper is widened and the comparison stays signed. With lower -1 and upper
  // 5, the values -1 through 4 pass.
  return value >= lower && value < upper;
}

// Each index value must lie in [lower bound, upper); the first that does not fails with
// `message` (value, shown).
void checkIndexRange(ValidatorSteps& v, const Zil_Tensor_t* indices, uint32_t upper,
                     const char* message, uint32_t shown) {
  const TensorValues<int32_t> values = indexValues(v, indices);
  // An empty result covers missing data, a wrong element width, a short buffer or an earlier
  // failure. In each of these cases nothing is checked.
  if (values.size() == 0) return;
  const int64_t lower = lowerIndexBound(indices);
  // v.ok() ends the loop at the first value out of range, so only that value is named.
  for (size_t i = 0; v.ok() && i < values.size(); ++i) {
    v.check(inRange(values[i], lower, upper), message, values[i], shown);
  }
}

// Calls visit(tuple) for each whole tuple of `depth` index values, in order, while it returns
// true; values after the last whole tuple are not read.
template <class Visit>
void forEachIndexTuple(ValidatorSteps& v, const Zil_Tensor_t* indices, uint32_t depth,
                       Visit visit) {
  if (!v || depth == 0) return;
  const TensorValues<int32_t> values = indexValues(v, indices);
  // Integer division drops values that do not fill a tuple. For example, 7 values at depth 3 give
  // 2 tuples, and the seventh value is never read.
  const size_t tuples = values.size() / depth;
  if (tuples == 0) return;
  std::vector<int32_t> tuple(depth);
  for (size_t t = 0; v.ok() && t < tuples; ++t) {
    for (uint32_t j = 0; j < depth; ++j) tuple[j] = values[t * depth + j];
    // A visitor returning false ends the walk. The visitors below call v.fail just before they
    // return false.
    if (!visit(tuple)) return;
  }
}

}  // namespace

ValidationStatus validateGatherOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Gather);
  v.section(Section::Input).count(2).mandatory(0).rankNonZero();
  v.mandatory(1).dataTypeWarning(kIndexDataTypes).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const Zil_Tensor_t* in1 = v.in(1);
  const uint32_t r0 = ValidatorSteps::rankOf(in0);
  const uint32_t r1 = ValidatorSteps::rankOf(in1);
  v.section(Section::Param).count(1);
  v.mandatoryParam("axis").scalar(ZIL_DATATYPE_INT_32);
  const int32_t signedAxis = v.i32();
  // The axis must lie in [0, rank of input 0). If it does not, v has failed, and the index check
  // below reads nothing.
  v.value(signedAxis >= 0 && static_cast<uint32_t>(signedAxis) < r0, signedAxis);
  const uint32_t axis = static_cast<uint32_t>(signedAxis);
  checkIndexRange(v, in1, tensorDim(in0, axis), kGatherIndexOutOfRange, axis);

  // The output rank is r0 + r1 - 1. For example, data [3, 4] and indices [2, 5] at axis 1 give
  // rank 3, and the expected dims below are [3, 2, 5].
  v.section(Section::Output).count(1).mandatory(0).rank(r0 + r1 - 1);
  // The early return keeps an unchecked axis or rank from driving the dimension loops below.
  if (!v) return v.result();
  // in[0]'s dimensions with the one at the axis replaced by all of in[1]'s.
  std::vector<ExpectedDimension> expected;
  // Each expected dimension carries the size of its source dimension and whether that source
  // dimension is dynamic.
  const auto follow = [&](const Zil_Tensor_t* source, uint32_t index) {
    expected.push_back({tensorDim(source, index), isDynamicDimension(source, index)});
  };
  for (uint32_t i = 0; i < axis; ++i) follow(in0, i);
  for (uint32_t i = 0; i < r1; ++i) follow(in1, i);
  for (uint32_t i = axis + 1; i < r0; ++i) follow(in0, i);
  v.expectedDimensions(v.out(0), expected, kGatherOutputShape);
  return v.result();
}

ValidationStatus validateGatherElementsOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::GatherElements);
  v.section(Section::Param).countBetween(0, 1);
  v.optionalParam("axis").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t axis = v.u32(0);
  v.foundParams();
  v.section(Section::Input).count(2).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t r0 = ValidatorSteps::rankOf(in0);
  v.check(axis < r0, kElementsAxisRange, axis, r0 - 1);
  // Indices must have the data's rank and one of kIndexDataTypes. The output below must have the
  // indices' shape and the data's type.
  v.mandatory(1).rank(r0).dataType(kIndexDataTypes);
  const Zil_Tensor_t* in1 = v.in(1);
  // Each index must lie in [lower bound, size of input 0 at the axis). The message shows the
  // largest allowed index, which is that size minus one.
  checkIndexRange(v, in1, tensorDim(in0, axis), kElementsIndexOutOfRange, tensorDim(in0, axis) - 1);
  v.section(Section::Output).count(1).mandatory(0).rank(r0);
  const Zil_Tensor_t* out0 = v.out(0);
  v.sameDataType(in0, out0).sameShape(in1, out0);
  return v.result();
}

ValidationStatus validateGatherNdOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::GatherNd);
  v.section(Section::Input).count(2).mandatory(0).rankNonZero();
  v.mandatory(1)
      .dataTypeWarning({ZIL_DATATYPE_UINT_32})
      .rankNonZero()
      .dataTypeWarning(kIndexDataTypes);
  const Zil_Tensor_t* in0 = v.in(0);
  const Zil_Tensor_t* in1 = v.in(1);
  const uint32_t r0 = ValidatorSteps::rankOf(in0);
  const uint32_t r1 = ValidatorSteps::rankOf(in1);

  v.section(Section::Param).countBetween(0, 1);
  v.optionalParam("batch_dims").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t batchDims = v.u32(0);
  // batch_dims must be below both ranks, so each tensor keeps at least one non-batch dimension.
  // Each leading batch dimension must then be equal in data and indices.
  v.value(batchDims < std::min(r0, r1), static_cast<int32_t>(batchDims));
  for (uint32_t j = 0; v.ok() && j < batchDims; ++j) {
    v.check(tensorDim(in0, j) == tensorDim(in1, j), kBatchShapesDiffer, tensorDim(in0, j),
            tensorDim(in1, j), j);
  }
  // Returning here keeps r1 - 1 and the batch arithmetic below from running on inputs that already
  // failed.
  if (!v) return v.result();
  // The last dimension of the indices is the depth, the number of coordinates in one tuple. It may
  // not exceed the data's non-batch dimensions and may not be zero.
  const uint32_t depth = tensorDim(in1, r1 - 1);
  v.check(depth <= r0 - batchDims, kIndexDepthTooLarge, r1 - 1, depth, r0 - batchDims);
  v.check(depth != 0, kIndexDepthZero, r1 - 1, 0u);
  forEachIndexTuple(v, in1, depth, [&](const std::vector<int32_t>& tuple) {
    const int64_t lower = lowerIndexBound(in1);
    for (uint32_t j = 0; j < depth; ++j) {
      // Coordinate j of a tuple indexes data dimension batchDims + j, the dimension just after the
      // batch dimensions.
      const uint32_t upper = tensorDim(in0, batchDims + j);
      if (!inRange(tuple[j], lower, upper)) {
        v.fail(kNdIndexOutOfRange, vectorToString(tuple).c_str(), j, upper);
        return false;
      }
    }
    return true;
  });
  v.foundParams();

  // Example: data [2, 3, 4] and indices [2, 1] with batch_dims 1 give depth 1 and rank (2 - 1) +
  // (3 - 1 - 1) = 2. The expected dims are the indices' leading [2] followed by the data's [4].
  v.section(Section::Output).count(1).mandatory(0).rank((r1 - 1) + (r0 - batchDims - depth));
  const Zil_Tensor_t* out0 = v.out(0);
  v.sameDataType(out0, in0);
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i + 1 < r1; ++i) expected.push_back(tensorDim(in1, i));
  for (uint32_t i = batchDims + depth; i < r0; ++i) expected.push_back(tensorDim(in0, i));
  for (uint32_t i = 0; v.ok() && i < expected.size(); ++i) {
    v.outputDimension(out0, i, expected[i], false, kNdOutputShape);
  }
  return v.result();
}

ValidationStatus validateScatterElementsOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::ScatterElements);
  v.section(Section::Input).count(3).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const Zil_Tensor_t* in1 = v.in(1);
  const Zil_Tensor_t* in2 = v.in(2);
  const uint32_t r0 = ValidatorSteps::rankOf(in0);
  // Indices must share the data's rank. Updates must have exactly the indices' shape and the
  // data's type.
  v.mandatory(1).sameRank(in1, in0).dataType(kIndexDataTypes);
  v.mandatory(2).sameShape(in2, in1).sameDataType(in2, in0);
  v.section(Section::Param).countBetween(0, 2);
  v.optionalParam("axis").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t axis = v.u32(0);
  // The axis must be below the data rank, and reduction is accepted from 0 through 3.
  v.value(axis < r0, static_cast<int32_t>(axis));
  v.optionalParam("reduction").scalar(ZIL_DATATYPE_UINT_32);
  v.value(v.u32() <= 3, static_cast<int32_t>(v.u32()));
  v.foundParams();
  // This is the same range check as Gather: every index must fit the data's size at the axis.
  checkIndexRange(v, in1, tensorDim(in0, axis), kGatherIndexOutOfRange, axis);
  v.section(Section::Output).count(1).mandatory(0);
  const Zil_Tensor_t* out0 = v.out(0);
  v.sameShape(out0, in0).sameDataType(out0, in0);
  return v.result();
}

ValidationStatus validateScatterNdOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::ScatterNd);
  v.section(Section::Param).countBetween(0, 1);
  v.optionalParam("reduction").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t reduction = v.u32(0);
  // ScatterNd accepts reduction values from 0 through 2 only.
  v.value(reduction <= 2, static_cast<int32_t>(reduction));
  v.foundParams();

  v.section(Section::Input).count(3).mandatory(0).rankNonZero();
  v.mandatory(1).dataTypeWarning(kIndexDataTypes).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const Zil_Tensor_t* in1 = v.in(1);
  const Zil_Tensor_t* in2 = v.in(2);
  const uint32_t r0 = ValidatorSteps::rankOf(in0);
  const uint32_t r1 = ValidatorSteps::rankOf(in1);
  // The last index dimension is the depth, and it may not exceed the data rank. Because it is read
  // as signed, a size above INT32_MAX becomes negative and is refused.
  const int32_t signedDepth = static_cast<int32_t>(tensorDim(in1, r1 - 1));
  v.value(signedDepth >= 0 && static_cast<uint32_t>(signedDepth) <= r0, signedDepth);
  if (!v) return v.result();
  const uint32_t depth = static_cast<uint32_t>(signedDepth);

  // A depth of 0 addresses no element, so there is no tuple to check.
  std::map<std::vector<int32_t>, uint32_t> occurrences;
  // Coordinate j of each tuple must be a valid position in data dimension j. Each tuple that
  // passes is counted in occurrences, keyed by all its coordinates.
  forEachIndexTuple(v, in1, depth, [&](const std::vector<int32_t>& tuple) {
    const int64_t lower = lowerIndexBound(in1);
    for (uint32_t j = 0; j < depth; ++j) {
      if (!inRange(tuple[j], lower, tensorDim(in0, j))) {
        v.fail(kScatterIndexOutOfRange, tuple[j], j, tensorDim(in0, j));
        return false;
      }
    }
    ++occurrences[tuple];
    return true;
  });
  // Repeated tuples are reported only with reduction 0, and through warn rather than check. Only
  // the first repeated tuple in the map's key order is named.
  if (v && reduction == 0) {
    const auto duplicate = std::find_if(occurrences.begin(), occurrences.end(),
                                        [](const auto& entry) { return entry.second > 1; });
    if (duplicate != occurrences.end()) {
      v.warn(kDuplicateEntry, vectorToString(duplicate->first).c_str());
    }
  }

  // The updates rank is (r1 - 1) + (r0 - depth). For example, data [4, 5] and indices [3, 1] give
  // 1 + 1 = 2, with updates dim 0 equal to 3. For data [8] with indices [1] the formula gives 0,
  // so allOne requires rank 1 instead.
  const bool allOne = r0 == 1 && r1 == 1 && depth == 1;
  v.mandatory(2).rank(allOne ? 1 : (r1 - 1) + (r0 - depth));
  // A rank-0 update is one single update: there is no count to compare.
  v.check(ValidatorSteps::rankOf(in2) == 0 || tensorDim(in2, 0) == tensorDim(in1, 0), kUpdatesCount,
          tensorDim(in1, 0), tensorDim(in2, 0));

  v.section(Section::Output).count(1);
  const Zil_Tensor_t* out0 = v.out(0);
  v.check(ValidatorSteps::rankOf(out0) == r0, protocol_text::kIncorrectRank, "Output", 0u,
          ValidatorSteps::rankOf(out0));
  // The output must have the data's shape and the updates' data type.
  v.mandatory(0).sameShape(out0, in0).sameDataType(out0, in2);
  return v.result();
}
