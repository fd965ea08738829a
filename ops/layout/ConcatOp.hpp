// Concat: the inputs joined end to end along the axis "axis"; every other extent must agree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/IrOp.hpp"

namespace modeltools::ops {

class ConcatOp : public IrOp {
 public:
  static constexpr const char* kType = "Concat";
  static constexpr const char* kAxis = "axis";

  // Writes "axis" = -1 (INT_32) when absent.
  ConcatOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs);
  ConcatOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
           const TensorList& inputs);
  // Checks nothing and writes no default.
  ConcatOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
           const TensorList& inputs, const TensorList& outputs);

  static std::shared_ptr<IrOp> create(const std::string& name, std::shared_ptr<IrAttributes> attrs,
                                      const TensorList& inputs, const TensorList& outputs);

  // Reads "axis" as INT_32, resolves a negative value against input 0's rank and writes it back
  // as UINT_32 (so it runs once per attribute map).
  void canonicalizeOp(uint32_t numOutputs) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Reads "axis" as UINT_32; one shape: input 0's with the concat axis the (wrapping) sum of the
  // inputs' extents there, dynamic when it is dynamic in some input.
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;

  // The same rule on bare shapes standing in for the inputs.
  static std::vector<IrTensorShape> inferOutputTensorShapes(
      const std::vector<IrTensorShape>& inputShapes, uint32_t axis);
};

}  // namespace modeltools::ops
