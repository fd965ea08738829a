/*
 * Shape rules for StridedSlice, driven by "ranges" (one [begin, end, stride] row per input axis)
 * and four bit masks that default to 0. canonicalizeOp rewrites the rows of static axes into
 * non-negative, clamped bounds and stores them as an INT_32 tensor. inferOutputTensorShapes then
 * walks the rows: it inserts new axes by newAxesMask and drops shrunk ones. It sizes each kept
 * axis by ceilDiv, or by calcSliceSizeDynamic for a dynamic axis.
 */
#include "ops/layout/StridedSliceOp.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/layout/LayoutOpSupport.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration registration(StridedSliceOp::kType, &StridedSliceOp::create);

struct SliceRow {
  int32_t begin;
  int32_t end;
  int32_t stride;
};

// Row `row` of "ranges", read bounded.
SliceRow readRow(const IrOp& op, const IrStaticTensor& ranges, uint32_t row, const char* method) {
  const auto at = [&](uint32_t column) {
    return static_cast<int32_t>(
        readAttrWord2d(ranges, "ranges", method, op.getName(), row, column));
  };
  return {at(0), at(1), at(2)};
}

[[noreturn]] void throwInvalidStride(const char* method, const SliceRow& row, uint32_t axis) {
  throwError<std::invalid_argument>(method, "invalid stride ", row.stride, " for begin ", row.begin,
                                    " and end ", row.end, " at axis ", axis);
}

// ceil(numerator / denominator) in exact integer arithmetic (denominator not 0).
int64_t ceilDiv(int64_t numerator, int64_t denominator) {
  // C++ division truncates toward zero, so the quotient is raised only when the exact result is
  // positive and inexact: 7 / 2 gives 3, then 4, while -7 / 2 gives -3, already the ceiling of
  // -3.5.
  int64_t quotient = numerator / denominator;
  if (numerator % denominator != 0 && (numerator < 0) == (denominator < 0)) ++quotient;
  return quotient;
}

// Positions wrap every 32, so position 33 reads bit 1.
bool bitAt(uint32_t mask, uint64_t position) { return ((mask >> (position % 32)) & 1u) != 0; }

}  // namespace

void StridedSliceOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kRanges);
  for (const char* key : {kBeginMask, kEndMask, kShrinkAxes, kNewAxesMask}) {
    // Absent masks become 0, so shape inference can read all four unconditionally.
    attrs.addIfAbsent<uint32_t>(key, 0);
  }
}

void StridedSliceOp::canonicalizeOp(uint32_t numOutputs) {
  const char* method = "canonicalizeOp";
  IrOp::canonicalizeOp(numOutputs);
  IrAttributes& attrs = *getAttrs();
  const auto ranges = attrWordTensor(attrs, kRanges, method);
  const IrTensorShape shape = requireInputs(*this, 1, method)[0]->shape();
  const uint32_t rank = shape.rank();
  std::vector<int32_t> resolved;
  for (uint32_t axis = 0; axis < rank; ++axis) {
    const SliceRow row = readRow(*this, *ranges, axis, method);
    // Dynamic axes keep their row as given; calcSliceSizeDynamic handles them during shape
    // inference.
    if (shape.isDynamicDim(axis)) {
      resolved.insert(resolved.end(), {row.begin, row.end, row.stride});
      continue;
    }
    const int64_t extent = shape.dims()[axis];
    // The resolved bounds are stored as int32_t, so larger extents could not be represented.
    if (extent > std::numeric_limits<int32_t>::max()) {
      throwError<std::invalid_argument>(method, "StridedSliceOp ", getName(), " cannot slice axis ",
                                        axis, " of extent ", extent,
                                        ": extents above 2147483647 are not supported.");
    }
    if (row.stride == 0) throwInvalidStride(method, row, axis);
    int64_t begin = row.begin;
    int64_t end = row.end;
    if (begin < 0) begin += extent;
    int64_t lowestEnd = -1;
    // An end of -1 with a negative stride is kept as -1, meaning the slice runs down through index
    // 0; any other negative end counts from the extent.
    if (!(end == -1 && row.stride < 0)) {
      if (end < 0) end += extent;
      lowestEnd = row.stride > 0 ? 0 : -1;
    }
    // Worked rows on extent 10: {-3, -1, 1} becomes {7, 9, 1}, {9, -1, -1} stays {9, -1, -1}, and
    // {2, 100, 1} is clamped to {2, 10, 1}. {-20, 5, 1} resolves begin to -10, then clamps it to
    // {0, 5, 1}. {5, 5, 1} is empty and refused.
    if ((row.stride > 0 && (begin >= end || begin >= extent)) ||
        (row.stride < 0 && (begin < 0 || begin <= end))) {
      throwInvalidStride(method, row, axis);
    }
    begin = std::min(std::max<int64_t>(begin, 0), extent - 1);
    end = std::clamp(end, lowestEnd, extent);
    resolved.insert(resolved.end(),
                    {static_cast<int32_t>(begin), static_cast<int32_t>(end), row.stride});
  }
  // Only one row per input axis is written, so any rows of "ranges" beyond the input's rank are
  // dropped.
  attrs.add(kRanges, makeInt32Tensor(ranges->name(), {rank, 3}, resolved),
            IrAttrUsageType::IR_ATTR_USAGE_CORE);
}

std::vector<IrTensorShape> StridedSliceOp::inferOutputTensorShapes(const AxisOrderPtr&, uint32_t) {
  const char* method = "inferOutputTensorShapes";
  const IrAttributes& attrs = *getAttrs();
  const uint32_t newAxesMask = attrs.getAttr<uint32_t>(kNewAxesMask);
  const uint32_t shrinkAxes = attrs.getAttr<uint32_t>(kShrinkAxes);
  const uint32_t beginMask = attrs.getAttr<uint32_t>(kBeginMask);
  const uint32_t endMask = attrs.getAttr<uint32_t>(kEndMask);
  const IrTensorShape shape = requireInputs(*this, 1, method)[0]->shape();
  if (shape.isDynamic()) {
    const std::pair<const char*, uint32_t> masks[] = {{kNewAxesMask, newAxesMask},
                                                      {kShrinkAxes, shrinkAxes},
                                                      {kBeginMask, beginMask},
                                                      {kEndMask, endMask}};
    for (const auto& [key, value] : masks) {
      if (value != 0) {
        throwError<std::invalid_argument>(method, "Attribute ", key, " is not supported in op ",
                                          getName(), " which has dynamic dimensions.");
      }
    }
  }
  const auto ranges = attrWordTensor(attrs, kRanges, method);
  const uint32_t rows = ranges->dims().empty() ? 0 : ranges->dims()[0];
  if (rows < shape.rank()) {
    throwError<std::invalid_argument>(method, "Unsupported length for ranges in", getName(),
                                      ". Expected length of ranges >= ", shape.rank(), ". Got ",
                                      rows, ".");
  }
  // With every bit set no position is ever free for an input axis.
  if (rows > 0 && newAxesMask == std::numeric_limits<uint32_t>::max()) {
    throwError<std::invalid_argument>(method, "Attribute ", kNewAxesMask, " of op ", getName(),
                                      " has all 32 bits set, which leaves no position for an "
                                      "input axis.");
  }
  std::vector<uint32_t> dims;
  std::set<uint32_t> dynamicAxes;
  uint64_t inserted = 0;
  for (uint32_t axis = 0; axis < rows; ++axis) {
    // Positions count output axes, so an input axis sits at axis + inserted. Take input [4, 6],
    // newAxesMask 1 and rows {0, 4, 1}, {0, 6, 2}: position 0 becomes a new 1, and axis 0 lands at
    // position 1 with extent 4. Axis 1 lands at position 2 with ceil(6 / 2) = 3, giving [1, 4, 3].
    while (bitAt(newAxesMask, axis + inserted)) {
      dims.push_back(1);
      ++inserted;
    }
    // A shrunk axis is tested at the same output position and leaves no dim; its row is not read.
    if (bitAt(shrinkAxes, axis + inserted)) continue;
    const SliceRow row = readRow(*this, *ranges, axis, method);
    if (shape.isDynamicDim(axis)) {
      const auto [extent, dynamic] = calcSliceSizeDynamic(row.begin, row.end, row.stride, axis);
      if (dynamic) dynamicAxes.insert(static_cast<uint32_t>(dims.size()));
      dims.push_back(extent);
      continue;
    }
    // Rows that were never canonicalised can reach here, so a zero stride is checked again.
    if (row.stride == 0) throwInvalidStride(method, row, axis);
    // The difference is taken in 64 bits so end - begin cannot overflow; the canonical row {9, -1,
    // -1} gives ceilDiv(-10, -1) = 10.
    const int64_t extent =
        ceilDiv(static_cast<int64_t>(row.end) - row.begin, static_cast<int64_t>(row.stride));
    if (extent < 0) {
      throwError<std::invalid_argument>(
          method, "StridedSliceOp ", getName(), " range begin = ", row.begin, " end = ", row.end,
          " stride = ", row.stride, " at axis ", axis, " gives a negative extent.");
    }
    dims.push_back(static_cast<uint32_t>(extent));
  }
  return {IrTensorShape(std::move(dims), std::move(dynamicAxes))};
}

std::pair<uint32_t, bool> StridedSliceOp::calcSliceSizeDynamic(int32_t begin, int32_t end,
                                                               int32_t stride,
                                                               uint32_t axis) const {
  const char* method = "calcSliceSizeDynamic";
  if (stride != 1) {
    throwError(method, "For StridedSlice op ", getName(), " stride ", stride,
               " is not supported for axis ", axis, " with dynamic dimensions.");
  }
  // The stored extent of the dynamic axis serves as its current size.
  const int64_t extent = getInputs().at(0)->dims().at(axis);
  const int64_t b = begin;
  const int64_t e = end;
  // Order matters: a full range must be caught before the last case, which would report the same
  // size as fixed. With extent 10, {0, 10} gives 10 dynamic, {-3, 10} gives 3 fixed, {2, -1} gives
  // 7 dynamic and {2, 5} gives 3 fixed.
  if (b == 0 && e == extent) return {static_cast<uint32_t>(extent), true};
  if (b < 0 && e == extent) return {static_cast<uint32_t>(-b), false};
  if (b >= 0 && e < 0 && e + extent - b >= 0) {
    return {static_cast<uint32_t>(e + extent - b), true};
  }
  if (b >= 0 && e >= 0 && e > b) return {static_cast<uint32_t>(e - b), false};
  throwError(method, "For StridedSlice op ", getName(), " combination of ", " begin = ", begin,
             " end = ", end, " stride = ", 1, " is not supported for axis ", axis,
             " with dynamic dimensions.");
}

std::vector<std::vector<uint32_t>> StridedSliceOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                                     uint32_t numOutputs) {
  return staticDimsOf(*this, "StridedSliceOp ",
                      " inputs have dynamic shapes. Use inferOutputTensorShapes instead.",
                      axisOrder, numOutputs);
}

}  // namespace modeltools::ops
