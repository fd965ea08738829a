/*
 * Builds a new sequence whose entry i is dims[order[i]]. For example, {1, 3, 224, 224} with
 * NCHW_TO_NHWC gives {1, 224, 224, 3}.
 */
#include "ir/AxisOrder.hpp"

#include <sstream>
#include <stdexcept>

namespace modeltools {

AxisOrder::~AxisOrder() = default;

std::vector<uint32_t> permuteByOrder(const std::vector<uint32_t>& dims, PermuteOrder order) {
  std::vector<uint32_t> result;
  // The result has one entry per order element, so matching the rank is left to callers.
  result.reserve(order.size());
  for (uint32_t axis : order) {
    if (axis >= dims.size()) {
      std::ostringstream msg;
      msg << "permuteByOrder: illegal order ";
      printDims(msg, order);
      msg << " for dims ";
      printDims(msg, dims);
      throw std::invalid_argument(msg.str());
    }
    result.push_back(dims[axis]);
  }
  return result;
}

}  // namespace modeltools
