// Ops whose output takes its shape from input 0: the random-normal op (input 0 a constant
// tensor whose values are the output shape), the random-uniform op and rotary position
// embedding (input 0's shape). Their defaults are written on every construction path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class RandomNormalLikeOp : public CheckedOpClass<RandomNormalLikeOp> {
 public:
  static constexpr const char* kType = "RandomNormalLike";

  using OpClass::OpClass;
  // "mean" 0.0 and "scale" 1.0 (FLOAT_32) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // One entry: the values of the constant input 0, loaded and decoded by its data type
  // (INT_32, UINT_32, INT_64 or UINT_64), each a valid 32-bit extent.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class RandomUniformLikeOp : public CheckedOpClass<RandomUniformLikeOp> {
 public:
  static constexpr const char* kType = "RandomUniformLike";

  using OpClass::OpClass;
  // "low" 0.0 and "high" 1.0 (FLOAT_32) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // One entry: input 0's dims.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class RotaryEmbeddingOp : public CheckedOpClass<RotaryEmbeddingOp> {
 public:
  static constexpr const char* kType = "RotaryEmbedding";

  using OpClass::OpClass;
  // "interleaved" false (BOOL_8) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // One entry: input 0's dims.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
