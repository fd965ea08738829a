/*
 * Registers Inverse and gives input 0's dims unchanged as the output shape, after checking that
 * the last two axes form a square matrix of size 2 or less.
 */
#include "ops/matrix/InverseOp.hpp"

#include <stdexcept>

#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {
const OpRegistration registration(InverseOp::kType, &InverseOp::create);
}  // namespace

std::vector<std::vector<uint32_t>> InverseOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  const char* method = "inferOutputShapes";
  const auto dims = requireInputShapes(*this, 1, method)[0];
  const size_t rank = dims.size();
  if (rank < 2) {
    throwError<std::invalid_argument>(method, "Inverse Op ", getName(),
                                      " expects rank 2 or above, but got ", rank);
  }
  const uint32_t last = dims[rank - 1];
  if (last != dims[rank - 2]) {
    throwError<std::invalid_argument>(method, "Inverse Op ", getName(),
                                      " expects a square matrix, but got ", last, " x ",
                                      dims[rank - 2]);
  }
  // Extents 0, 1 and 2 pass. A [4,3,3] input is refused here, while [4,2,2] returns [4,2,2].
  if (last >= 3) {
    throwError<std::invalid_argument>(
        method, "Currently, only inverse of up to 2x2 matrices are supported. In op ", getName(),
        " got ", last, "X", last);
  }
  return {dims};
}

}  // namespace modeltools::ops
