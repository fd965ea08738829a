// Tile and Expand: ops that enlarge their single input by repetition.
//
//   Tile    repeats the input along every axis by the signed 32-bit entries of the tensor
//           attribute "multiples" (one per input axis);
//   Expand  broadcasts the input to the target dims held in the tensor attribute "shape" (each
//           at least 1).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class TileOp : public OpClass<TileOp> {
 public:
  static constexpr const char* kType = "Tile";
  static constexpr const char* kMultiples = "multiples";

  using OpClass::OpClass;
  // Requires "multiples".
  static void checkAttributes(IrAttributes& attrs);

  // numOutputs dims lists: the tiled dims first, all-zero lists after it. Refuses an output count
  // of 0, negative multiples and extents that do not fit in 32 bits.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class ExpandOp : public OpClass<ExpandOp> {
 public:
  static constexpr const char* kType = "Expand";
  static constexpr const char* kShape = "shape";

  using OpClass::OpClass;
  // Requires "shape".
  static void checkAttributes(IrAttributes& attrs);

  // One dims list: input 0's dims broadcast with "shape" (no permutation).
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
