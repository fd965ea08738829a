// Helpers of the ops with S spatial axes (convolutions, transposed convolutions, pooling): the
// output dims in the axis order's layout and the rank guard of the extents an axis order gave.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ir/AxisOrder.hpp"
#include "ops/IrOp.hpp"

namespace modeltools::ops {

// (batch, lengths..., channels) in the order's NFC, NHWC or NDHWC layout for 1, 2 or 3 lengths.
std::vector<uint32_t> formatSpatialDims(const AxisOrder& axisOrder, uint32_t batch,
                                        const std::vector<uint32_t>& lengths, uint32_t channels);

// Refuses extents (as the axis order gave them) of a rank other than S + 2 with
// std::invalid_argument "<method>: <family> op <name> of type <type> needs <role> of rank <S+2>,
// but got rank <r>.".
void requireSpatialRank(const std::vector<uint32_t>& dims, uint32_t spatialAxes, const char* family,
                        const std::string& opName, const std::string& opType, const char* role,
                        const char* method);

// Input 0 of the op gets the order's default format for its rank (not time series): the op's
// stored format and the tensor's.
void overrideDataInputFormat(IrOp& op, const AxisOrder& axisOrder);

}  // namespace modeltools::ops
