/*
 * Gives the spatial ops their layout helpers. formatSpatialDims chooses the axis order's formatter
 * by the number of spatial lengths, requireSpatialRank refuses extents whose rank is not S + 2,
 * and overrideDataInputFormat sets input 0's axis format from the order's default for its rank.
 */
#include "ops/conv/SpatialLayout.hpp"

#include <stdexcept>
#include <string>

#include "ir/IrAttribute.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

std::vector<uint32_t> formatSpatialDims(const AxisOrder& axisOrder, uint32_t batch,
                                        const std::vector<uint32_t>& lengths, uint32_t channels) {
  switch (lengths.size()) {
    case 1:
      return axisOrder.formatNfcDims(batch, lengths[0], channels);
    case 2:
      return axisOrder.formatNhwcDims(batch, lengths[0], lengths[1], channels);
    case 3:
      return axisOrder.formatNdhwcDims(batch, lengths[0], lengths[1], lengths[2], channels);
    // Reached with zero lengths or with more than three; such input is refused.
    default:
      throwError<std::invalid_argument>("formatSpatialDims", "No layout for ", lengths.size(),
                                        " spatial axes.");
  }
}

void requireSpatialRank(const std::vector<uint32_t>& dims, uint32_t spatialAxes, const char* family,
                        const std::string& opName, const std::string& opType, const char* role,
                        const char* method) {
  // The + 2 counts batch and channels: 2 spatial axes need rank 4 and 3 need rank 5.
  if (dims.size() != spatialAxes + 2) {
    throwError<std::invalid_argument>(method, family, " op ", opName, " of type ", opType,
                                      " needs ", role, " of rank ", spatialAxes + 2,
                                      ", but got rank ", dims.size(), ".");
  }
}

void overrideDataInputFormat(IrOp& op, const AxisOrder& axisOrder) {
  const auto inputs = requireInputs(op, 1, "overrideDataAxisFormats");
  op.setInputAxisFormat(axisOrder.getDefaultAxisFormat(inputs[0]->shape().rank(), false), 0);
}

}  // namespace modeltools::ops
