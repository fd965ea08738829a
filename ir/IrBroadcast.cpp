/*
 * Computes broadcast shapes with right-aligned rules: a shorter shape is padded with leading 1s,
 * and each pair of extents must match or one of them must be 1. Plain dims go through
 * broadcastAligned, optionally after both shapes are permuted into IR axis order and the result is
 * permuted back. IrTensorShape also tracks dynamic axes, which shift when padding and must agree
 * unless a static 1 broadcasts. Incompatible shapes throw std::invalid_argument.
 */
#include "ir/IrBroadcast.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace modeltools {

std::vector<uint32_t> padDimsToRank(std::vector<uint32_t> dims, uint32_t rank) {
  // Prepends 1s: {3,4} at rank 4 becomes {1,1,3,4}. Dims already at or above the rank are returned
  // unchanged.
  if (dims.size() < rank) dims.insert(dims.begin(), rank - dims.size(), 1u);
  return dims;
}

IrTensorShape padShapeToRank(const IrTensorShape& shape, uint32_t rank) {
  if (rank < shape.rank()) {
    std::ostringstream msg;
    msg << "padShapeToRank: cannot pad " << shape << " to the smaller rank " << rank;
    throw std::invalid_argument(msg.str());
  }
  const uint32_t added = rank - shape.rank();
  std::set<uint32_t> axes;
  // Padding adds axes in front, so each dynamic axis index moves up by the number added. {3,4}
  // with axis 0 dynamic, padded to rank 4, gives dims {1,1,3,4} with axis 2 dynamic.
  for (uint32_t axis : shape.dynamicAxes()) axes.insert(axis + added);
  return IrTensorShape(padDimsToRank(shape.dims(), rank), std::move(axes));
}

namespace {

std::vector<uint32_t> broadcastAligned(const std::vector<uint32_t>& a,
                                       const std::vector<uint32_t>& b) {
  const std::vector<uint32_t>& longer = a.size() >= b.size() ? a : b;
  std::vector<uint32_t> result(longer);
  const size_t paired = std::min(a.size(), b.size());
  // Walks k from the last axis backwards over the axes both shapes have, keeping the longer
  // shape's leading extents as they are. For {2,1,5} and {3,1}: 5 and 1 give 5, then 1 and 3 give
  // 3, so the result is {2,3,5}.
  for (size_t k = 1; k <= paired; ++k) {
    const uint32_t x = a[a.size() - k];
    const uint32_t y = b[b.size() - k];
    uint32_t extent;
    if (x == y || y == 1) {
      extent = x;
    } else if (x == 1) {
      extent = y;
    } else {
      throw std::invalid_argument("getBroadcastedShape: Unable to broadcast shapes");
    }
    result[result.size() - k] = extent;
  }
  return result;
}

}  // namespace

std::vector<uint32_t> getBroadcastedShape(std::vector<uint32_t> a, std::vector<uint32_t> b,
                                          const std::shared_ptr<AxisOrder>& axisOrder,
                                          bool permute) {
  if (!permute) {
    const auto rank = static_cast<uint32_t>(std::max(a.size(), b.size()));
    return broadcastAligned(padDimsToRank(std::move(a), rank), padDimsToRank(std::move(b), rank));
  }
  if (!axisOrder) {
    throw std::invalid_argument("getBroadcastedShape: no axis order to permute the shapes with");
  }
  const AxisOrder& order = *axisOrder;
  // Both shapes are broadcast in IR axis order, and the result is permuted back.
  const std::vector<uint32_t> result =
      broadcastAligned(order.permuteDimsToIr(a, AxisFormat::NOT_YET_DEFINED, false, false),
                       order.permuteDimsToIr(b, AxisFormat::NOT_YET_DEFINED, false, false));
  return order.permuteDimsFromIr(result, AxisFormat::NOT_YET_DEFINED, false, false);
}

std::vector<uint32_t> getBroadcastedShape(std::vector<uint32_t> a, std::vector<uint32_t> b,
                                          std::vector<uint32_t> c,
                                          const std::shared_ptr<AxisOrder>& axisOrder,
                                          bool permute) {
  // Broadcasts pairwise: a with b, b with c, then the two results. b is copied into the first call
  // because the second call still needs it. For {3,1}, {1,4} and {4} this gives {3,4}, then {1,4},
  // then {3,4}.
  std::vector<uint32_t> ab = getBroadcastedShape(a, b, axisOrder, permute);
  std::vector<uint32_t> bc = getBroadcastedShape(std::move(b), std::move(c), axisOrder, permute);
  return getBroadcastedShape(std::move(ab), std::move(bc), axisOrder, permute);
}

IrTensorShape getBroadcastedTensorShape(IrTensorShape a, IrTensorShape b) {
  const uint32_t rank = std::max(a.rank(), b.rank());
  a = padShapeToRank(a, rank);
  b = padShapeToRank(b, rank);
  std::vector<uint32_t> dims(rank);
  std::set<uint32_t> axes;
  // Counts down from rank to zero; a rank of 0 runs no iteration and yields an empty shape.
  for (uint32_t i = rank; i-- > 0;) {
    const uint32_t x = a.dims()[i];
    const uint32_t y = b.dims()[i];
    const bool fx = a.isDynamicDim(i);
    const bool fy = b.isDynamicDim(i);
    bool dynamic;
    // Equal extents must also agree in dynamism, so a static 5 against a dynamic 5 matches no
    // branch and throws. Only a static 1 broadcasts, taking the other side's extent and dynamism;
    // a dynamic 1 does not.
    if (x == y && fx == fy) {
      dims[i] = x;
      dynamic = fx;
    } else if (x == 1 && !fx) {
      dims[i] = y;
      dynamic = fy;
    } else if (y == 1 && !fy) {
      dims[i] = x;
      dynamic = fx;
    } else {
      std::ostringstream msg;
      msg << "getBroadcastedTensorShape: Unable to broadcast shapes: " << a << " and " << b;
      throw std::invalid_argument(msg.str());
    }
    if (dynamic) axes.insert(i);
  }
  return IrTensorShape(std::move(dims), std::move(axes));
}

}  // namespace modeltools
