// Concat: the inputs joined end to end along the axis "axis"; every other extent must agree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class ConcatOp : public OpClass<ConcatOp> {
 public:
  static constexpr const char* kType = "Concat";
  static constexpr const char* kAxis = "axis";

  using OpClass::OpClass;
  // Writes "axis" = -1 (INT_32) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // Reads "axis" as INT_32, resolves a negative value against input 0's rank and writes it back
  // as UINT_32 (so it runs once per attribute map).
  void canonicalizeOp(uint32_t numOutputs) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Reads "axis" as UINT_32; one shape: input 0's with the concat axis the sum of the inputs'
  // extents there (refused past 32 bits), dynamic when it is dynamic in some input.
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;

  // The same rule on bare shapes standing in for the inputs.
  static std::vector<IrTensorShape> inferOutputTensorShapes(
      const std::vector<IrTensorShape>& inputShapes, uint32_t axis);
};

}  // namespace modeltools::ops
