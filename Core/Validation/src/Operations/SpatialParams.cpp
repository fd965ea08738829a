/*
 * Reads the UINT_32 tensor param that the caller has just announced on `v`. perAxisTensor copies a
 * rank-1 tensor of `count` values, and padAmountTotals sums each (before, after) row of a [count,
 * 2] tensor. Both run the type and shape checks before reading, and they read values only while
 * `v` still passes.
 */
#include "Operations/SpatialParams.hpp"

#include "Operations/ValidatorSteps.hpp"

std::vector<uint32_t> perAxisTensor(ValidatorSteps& v, uint32_t count, const char* lengthMessage,
                                    bool nonzero) {
  v.tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(1);
  const uint32_t length = ValidatorSteps::dim(v.tensor(), 0);
  v.check(length == count, lengthMessage, length);
  const TensorValues<uint32_t> data = v.values<uint32_t>();
  std::vector<uint32_t> values(count, 0);
  for (uint32_t axis = 0; v && axis < count; ++axis) {
    values[axis] = data[axis];
    if (nonzero) v.value(values[axis] != 0, 0);
  }
  // When `v` has failed, the caller gets all zeros, never a partly copied vector.
  if (!v) values.assign(count, 0);
  return values;
}

std::vector<uint32_t> padAmountTotals(ValidatorSteps& v, uint32_t count, const char* rowsMessage,
                                      const char* columnsMessage) {
  v.tensorParam().dataType({ZIL_DATATYPE_UINT_32}).rank(2);
  const Zil_Tensor_t* pad = v.tensor();
  v.check(ValidatorSteps::dim(pad, 0) == count, rowsMessage, ValidatorSteps::dim(pad, 0));
  v.check(ValidatorSteps::dim(pad, 1) == 2, columnsMessage, ValidatorSteps::dim(pad, 1));
  const TensorValues<uint32_t> data = v.values<uint32_t>();
  std::vector<uint32_t> totals(count, 0);
  for (uint32_t axis = 0; v && axis < count; ++axis) {
    // Row r keeps its before amount at 2r and its after amount at 2r + 1, so rows (1, 2) and (0,
    // 3) give totals 3 and 3.
    totals[axis] = data[2 * axis] + data[2 * axis + 1];
  }
  return totals;
}
