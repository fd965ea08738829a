// Reshape: the single input with the extents of the attribute "shape" (signed 32-bit entries:
// a positive value is the extent, 0 copies the input extent at that position, -1 is inferred
// from the element count).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class ReshapeOp : public OpClass<ReshapeOp> {
 public:
  static constexpr const char* kType = "Reshape";
  static constexpr const char* kShape = "shape";

  using OpClass::OpClass;
  // Requires "shape" with supplemental usage.
  static void checkAttributes(IrAttributes& attrs);

  // One entry: calculateShape of input 0's extents and "shape".
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // The output's format from the stored input format and the shape change (NF, NCHW, NHWC, ...;
  // NONTRIVIAL when no rule applies).
  void populateOutputAxisFormats(const AxisOrderPtr& axisOrder,
                                 const std::map<std::string, InputEncoding>& inputEncodings,
                                 bool timeSeries) override;

  // The output extents for the input extents and the shape entries. Counts are 32-bit products
  // that wrap; an output count that divides the input count without being equal to it is folded
  // into the first output extent ([4, 6] with [2, 3] gives [8, 3]). opName only names the op in
  // messages. Failures are std::invalid_argument.
  static std::vector<uint32_t> calculateShape(const std::string& opName,
                                              const std::vector<uint32_t>& inputDims,
                                              const std::vector<int32_t>& shape);
  // The same rule on the first of the input shapes, with its own messages; one result.
  static std::vector<std::vector<uint32_t>> inferOutputShapes(
      const std::vector<std::vector<uint32_t>>& inputShapes, const std::vector<int32_t>& shape);
};

}  // namespace modeltools::ops
