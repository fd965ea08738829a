// The validator of "StridedSlice": the output shape is recomputed row by row from the ranges
// (begin, end, stride per row), the masks of whole-range begins and ends, the new unit axes and
// the shrunk axes, together with which output dimensions stay dynamic.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

constexpr char kInvalidNewAxesMask[] =
    "Invalid new_axes_mask. Expected <= %u number of unset bits before the most significant bit "
    "but got %u.\n";
constexpr char kRangesDimension[] =
    "Ranges has invalid dimension at index %u. Expected %u but got %u.\n";
constexpr char kShrinkBeginOutOfRange[] =
    "Begin value %i is out of the range of shrinked dimension %u at index %u.\n";
constexpr char kIncorrectBegin[] = "Incorrect begin range value %i at index %u.\n";
constexpr char kIncorrectEnd[] = "Incorrect end range value %i at index %u.\n";
constexpr char kStrideZero[] = "Stride is zero at index %u.\n";
constexpr char kInvalidRange[] =
    "Begin %i, End %i, and Stride %i values are invalid at index %u.\n";
constexpr char kNegativeDynamicStride[] =
    "Negative strides at ranges[%u][2] (%u) is not supported for dynamic dimensions.\n";
constexpr char kOutputDimension[] =
    "Out[0] has incorrect dimension at index %u. Expected %u but got %u.\n";

// Mask bit r is bit (r modulo 32) of the 32-bit value.
bool bitOf(uint32_t mask, uint64_t row) { return ((mask >> (row % 32)) & 1u) != 0; }

// The optional scalar mask `name`, 0 when absent.
uint32_t maskParam(ValidatorSteps& v, const char* name) {
  v.optionalParam(name).scalar(ZIL_DATATYPE_UINT_32);
  return v.u32(0);
}

// Values printed through a signed conversion, kept in range.
int printable(int64_t value) {
  return static_cast<int>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

}  // namespace

ValidationStatus validateStridedSliceOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::StridedSlice);
  v.section(Section::Input).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* in0 = v.in(0);
  const uint32_t rank = ValidatorSteps::rankOf(in0);

  v.section(Section::Param).countBetween(1, 5);
  const uint32_t newAxesMask = maskParam(v, "new_axes_mask");
  uint32_t newAxisCount = 0;
  if (newAxesMask != 0) {
    const uint32_t width = static_cast<uint32_t>(std::bit_width(newAxesMask));
    newAxisCount = static_cast<uint32_t>(std::popcount(newAxesMask));
    const uint32_t unset = width - newAxisCount;
    v.check(unset <= rank, kInvalidNewAxesMask, rank, unset);
  }
  const uint64_t rows = uint64_t{rank} + newAxisCount;
  v.mandatoryParam("ranges").tensorParam().dataType({ZIL_DATATYPE_INT_32}).rank(2);
  const Zil_Tensor_t* ranges = v.tensor();
  v.check(ValidatorSteps::dim(ranges, 0) == rows, kRangesDimension, 0u, static_cast<uint32_t>(rows),
          ValidatorSteps::dim(ranges, 0));
  v.check(ValidatorSteps::dim(ranges, 1) == 3, kRangesDimension, 1u, 3u,
          ValidatorSteps::dim(ranges, 1));
  const uint32_t beginMask = maskParam(v, "begin_mask");
  const uint32_t endMask = maskParam(v, "end_mask");
  const uint32_t shrinkMask = maskParam(v, "shrink_axes");
  v.foundParams();

  v.section(Section::Output).count(1).mandatory(0);
  const Zil_Tensor_t* out0 = v.out(0);
  v.sameDataType(out0, in0);
  const TensorValues<int32_t> values = v.valuesOf<int32_t>(ranges);

  // Row arithmetic is 64-bit, so no begin, end or extent can overflow.
  std::vector<ExpectedDimension> expected;
  uint32_t newAxes = 0;
  uint32_t shrunk = 0;
  for (uint64_t r = 0; v.ok() && r < rows; ++r) {
    const uint32_t row = static_cast<uint32_t>(r);
    if (bitOf(newAxesMask, r)) {
      expected.push_back({1, false});
      ++newAxes;
      continue;
    }
    const uint32_t axis = row - newAxes;
    const int64_t b = values[r * 3];
    const int64_t e = values[r * 3 + 1];
    const int64_t s = values[r * 3 + 2];
    const int64_t extent = ValidatorSteps::dim(in0, axis);
    const bool shrink = bitOf(shrinkMask, r);
    const int64_t nb = b < 0 ? b + extent : b;
    v.check(!shrink || (nb > -extent && nb < extent), kShrinkBeginOutOfRange, printable(nb),
            static_cast<uint32_t>(extent), row);
    const int64_t ne = (e < 0 && s > 0) ? e + extent : e;
    int64_t begin = 0;
    int64_t end = 0;
    int64_t wholeEnd = 0;
    if (s > 0) {
      begin = nb > extent ? extent : std::max<int64_t>(nb, 0);
      end = std::clamp<int64_t>(ne, 0, extent);
      wholeEnd = extent;
    } else {
      begin = nb >= extent ? extent - 1 : std::max<int64_t>(nb, 0);
      end = ne < 0 ? -1 : (ne >= extent ? extent - 1 : ne);
      wholeEnd = -1;
    }
    if (bitOf(beginMask, r)) begin = s > 0 ? 0 : extent - 1;
    v.check(begin >= 0, kIncorrectBegin, printable(begin), row);
    if (shrink) {
      // A shrunk row yields no output dimension; its end and stride are not looked at.
      ++shrunk;
      continue;
    }
    if (bitOf(endMask, r)) end = wholeEnd;
    v.check(end >= -1, kIncorrectEnd, printable(end), row);
    v.check(s != 0, kStrideZero, row);
    // (end - begin) * s > 0, by signs: the product itself may not fit in 64 bits.
    const int64_t span = end - begin;
    v.check((span > 0 && s > 0) || (span < 0 && s < 0), kInvalidRange, printable(b), printable(e),
            printable(s), row);
    if (!v) break;
    const float steps = std::ceil(static_cast<float>(span) / static_cast<float>(s));
    const uint32_t size = static_cast<uint32_t>(saturatingFloatToInt<int32_t>(steps));
    bool dynamic = false;
    if (isDynamicDimension(in0, axis)) {
      v.check(s > 0, kNegativeDynamicStride, row, static_cast<uint32_t>(s));
      dynamic = bitOf(endMask, r) || size == extent || (b >= 0 && (e >= extent || e < 0));
    }
    // The dimension this row yields, whatever rows before it were shrunk.
    expected.push_back({size, dynamic});
  }

  v.rank(static_cast<uint32_t>(rank + newAxes - shrunk));
  v.expectedDimensions(out0, expected, kOutputDimension);
  return v.result();
}
