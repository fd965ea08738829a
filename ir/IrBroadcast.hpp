// NumPy-style broadcasting of extents and shapes, and left-padding to a rank.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensorShape.hpp"

namespace modeltools {

// The extents with 1s inserted at the front until there are at least rank of them.
std::vector<uint32_t> padDimsToRank(std::vector<uint32_t> dims, uint32_t rank);

// The shape with 1s inserted at the front up to rank extents, its dynamic axes moved up by as
// many. A rank below the shape's is rejected with std::invalid_argument.
IrTensorShape padShapeToRank(const IrTensorShape& shape, uint32_t rank);

// The broadcast of two (or three) extents sequences, aligned at their last axes. With permute
// set, the inputs are first permuted from axisOrder's layout to the IR's and the result back;
// the axis order is read only then. Incompatible extents throw std::invalid_argument.
std::vector<uint32_t> getBroadcastedShape(std::vector<uint32_t> a, std::vector<uint32_t> b,
                                          const std::shared_ptr<AxisOrder>& axisOrder,
                                          bool permute);
std::vector<uint32_t> getBroadcastedShape(std::vector<uint32_t> a, std::vector<uint32_t> b,
                                          std::vector<uint32_t> c,
                                          const std::shared_ptr<AxisOrder>& axisOrder,
                                          bool permute);

// The broadcast of two shapes. A dynamic axis is never stretched: it only meets an equal dynamic
// axis or a static extent of 1.
IrTensorShape getBroadcastedTensorShape(IrTensorShape a, IrTensorShape b);

}  // namespace modeltools
