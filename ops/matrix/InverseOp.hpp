// Inverse: the inverse of the square matrices in the last two axes of input 0, up to 2 x 2.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class InverseOp : public OpClass<InverseOp> {
 public:
  static constexpr const char* kType = "Inverse";

  using OpClass::OpClass;

  // Input 0's dims, after checking rank >= 2, a square last pair and a size of at most 2.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
