// Ops whose output has the shape of their first input: ScatterElements (updates written along
// one axis at the given indices), ScatterND (slices written at index tuples) and SparseToDense.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

// Its defaults hold on every construction path.
class ScatterElementsOp : public CheckedOpClass<ScatterElementsOp> {
 public:
  static constexpr const char* kType = "ScatterElements";

  using OpClass::OpClass;
  // "axis" 0 (INT_32) and "reduction" 0 (UINT_32) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // The product of the last three extents of output 0.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // Resolves "axis" against input 0's rank, refusing one outside it, and stores it UINT_32.
  void canonicalizeOp(uint32_t numOutputs) override;
  // One entry: input 0's dims.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // The indices (input 1) and updates (input 2) become NONTRIVIAL.
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;
};

class ScatterNDOp : public OpClass<ScatterNDOp> {
 public:
  static constexpr const char* kType = "ScatterNd";

  using OpClass::OpClass;
  // "reduction" 0 (UINT_32) when absent.
  static void checkAttributes(IrAttributes& attrs);

  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;
};

// SparseToDense: everything is the IrOp default.
class SparseToDenseOp : public OpClass<SparseToDenseOp> {
 public:
  static constexpr const char* kType = "SparseToDense";
  using OpClass::OpClass;
};

}  // namespace modeltools::ops
