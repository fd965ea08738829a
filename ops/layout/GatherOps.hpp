// Gather ops: select parts of the data tensor (input 0) by the indices tensor (input 1).
//
//   Gather          whole slices along "axis" (INT_32, kept INT_32 by canonicalisation); the
//                   indices' dims take the place of that axis;
//   GatherElements  single elements along "axis" (INT_32, UINT_32 once canonicalised); the output
//                   has the indices' shape;
//   GatherNd        slices addressed by index tuples in the last indices dim, after "batch_dims"
//                   (INT_32, UINT_32 once canonicalised) leading dims that both inputs share.
//
// Every operation needs both inputs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class GatherOp : public OpClass<GatherOp> {
 public:
  static constexpr const char* kType = "Gather";
  static constexpr const char* kAxis = "axis";

  using OpClass::OpClass;
  // Requires "axis".
  static void checkAttributes(IrAttributes& attrs);

  // Accepts "axis" in [-rank, rank) of the data and writes it back resolved, still as INT_32.
  void canonicalizeOp(uint32_t numOutputs) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // One shape, dynamic axes kept: data dims before the axis, all indices dims, data dims after
  // it. An axis outside [0, data rank) (never canonicalised) is refused.
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;
};

class GatherElementsOp : public OpClass<GatherElementsOp> {
 public:
  static constexpr const char* kType = "GatherElements";
  static constexpr const char* kAxis = "axis";

  using OpClass::OpClass;
  // Requires "axis".
  static void checkAttributes(IrAttributes& attrs);

  // Accepts "axis" in [-rank, rank) of the data and writes it back resolved as UINT_32.
  void canonicalizeOp(uint32_t numOutputs) override;
  // One dims list: the indices' dims.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class GatherNDOp : public OpClass<GatherNDOp> {
 public:
  static constexpr const char* kType = "GatherNd";
  static constexpr const char* kBatchDims = "batch_dims";

  using OpClass::OpClass;
  // Writes "batch_dims" = 0 (INT_32) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // The product of output 0's last three dims.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // Accepts "batch_dims" in [-rank, rank) of the data and writes it back resolved as UINT_32.
  void canonicalizeOp(uint32_t numOutputs) override;
  // One dims list: the indices' dims but the last, then the data dims past the batch dims and
  // the indexed ones. "batch_dims" is read as UINT_32 once canonicalised, INT_32 before.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // The indices (input 1) become NONTRIVIAL.
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;
  // Output 0 gets the inferred dims (static); other outputs are left alone.
  void resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
