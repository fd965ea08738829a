// Squeeze and ExpandDims: ops that change a tensor's rank by axes of extent 1, both driven by the
// tensor attribute "axes" (signed 32-bit entries, negative values counting from the input's
// rank; sorted, distinct UINT_32 entries once canonicalised).
//
//   Squeeze     removes the listed axes of extent 1, or every axis of extent 1 without "axes";
//   ExpandDims  inserts an axis of extent 1 at each listed position of the growing result.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class SqueezeOp : public OpClass<SqueezeOp> {
 public:
  static constexpr const char* kType = "Squeeze";
  static constexpr const char* kAxes = "axes";

  using OpClass::OpClass;

  // Without "axes" nothing happens and the op stays uncanonicalised; otherwise the entries are
  // resolved against input 0's rank (values from -rank to rank are accepted), checked for
  // repeats and stored sorted as a new UINT_32 tensor.
  void canonicalizeOp(uint32_t numOutputs) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // One shape: input 0 without its listed axes of extent 1 (dynamic axes allowed elsewhere).
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;
};

class ExpandDimsOp : public OpClass<ExpandDimsOp> {
 public:
  static constexpr const char* kType = "ExpandDims";
  static constexpr const char* kAxes = "axes";

  using OpClass::OpClass;
  // Requires "axes".
  static void checkAttributes(IrAttributes& attrs);

  // As SqueezeOp's, with "axes" always present.
  void canonicalizeOp(uint32_t numOutputs) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // One shape: input 0 with an extent 1 inserted at each entry of "axes" in stored order; an
  // entry past the end of the result so far is refused.
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
