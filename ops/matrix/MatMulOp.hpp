// MatMul: the product of inputs 0 and 1 over their last two axes, either operand optionally
// transposed there ("transpose_in0", "transpose_in1"), with the leading (batch) axes broadcast.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class MatMulOp : public OpClass<MatMulOp> {
 public:
  static constexpr const char* kType = "MatMul";
  static constexpr const char* kTransposeIn0 = "transpose_in0";
  static constexpr const char* kTransposeIn1 = "transpose_in1";

  using OpClass::OpClass;
  // Writes "transpose_in0" and "transpose_in1" = false (BOOL_8) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // K times the batch extents of both inputs (M and N do not enter).
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // Refuses dynamic inputs, then the dims of inferOutputTensorShapes.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // One shape [broadcast batch..., M, N], dynamic flags moving with their extents.
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;

 private:
  // Inputs 0 and 1, each of rank 2 or more (std::invalid_argument otherwise).
  TensorList matrixInputs(const char* method) const;
};

}  // namespace modeltools::ops
