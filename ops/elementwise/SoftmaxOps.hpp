// Softmax variants, each keeping the shape of its data input: Softmax and LogSoftmax over a
// signed "axis" that canonicalisation resolves, and MaskedSoftmax (data and mask).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class SoftmaxOp : public OpClass<SoftmaxOp> {
 public:
  static constexpr const char* kType = "Softmax";
  static constexpr const char* kAxis = "axis";
  static constexpr const char* kBeta = "beta";

  using OpClass::OpClass;
  // "axis" -1 (INT_32) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // Reads "axis" as INT_32, refuses one outside [-rank, rank) of input 0 and writes the
  // resolved axis back as UINT_32 (so it runs once per attribute map).
  void canonicalizeOp(uint32_t numOutputs) override;
  // Input 0's shape with its dynamic axes.
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;
};

class LogSoftmaxOp : public OpClass<LogSoftmaxOp> {
 public:
  static constexpr const char* kType = "LogSoftmax";

  using OpClass::OpClass;
  // Requires "axis"; "beta" 1.0 (FLOAT_32) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // As SoftmaxOp's.
  void canonicalizeOp(uint32_t numOutputs) override;
};

class MaskedSoftmaxOp : public OpClass<MaskedSoftmaxOp> {
 public:
  static constexpr const char* kType = "MaskedSoftmax";

  using OpClass::OpClass;
  // "mode" 0 (UINT_32, uncompressed) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // One entry: input 0's dims; the mask is not examined.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
