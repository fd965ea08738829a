// Pieces the layout and shape op classes share beyond ops/OpToolkit.hpp.
#pragma once

#include <cstdint>
#include <set>
#include <stdexcept>
#include <vector>

#include "ir/IrAttribute.hpp"
#include "ir/IrTensorShape.hpp"
#include "ops/IrOp.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

// The set of positions whose flag is set.
inline std::set<uint32_t> dynamicAxesOf(const std::vector<bool>& flags) {
  std::set<uint32_t> axes;
  for (uint32_t i = 0; i < flags.size(); ++i) {
    if (flags[i]) axes.insert(i);
  }
  return axes;
}

// The static form of a class whose own inferOutputTensorShapes handles dynamic axes: refuses
// dynamic inputs with "inferOutputShapes: <prefix><name><suffix>", then returns the dims of the
// first shape of Op's own inferOutputTensorShapes (called directly, not through the virtual
// slot); no shape at all fails with "No output shapes infered for <name> op.".
template <class Op>
std::vector<std::vector<uint32_t>> staticDimsOf(Op& op, const char* prefix, const char* suffix,
                                                const IrOp::AxisOrderPtr& axisOrder,
                                                uint32_t numOutputs) {
  if (hasDynamicInput(op)) {
    throwError<std::invalid_argument>("inferOutputShapes", prefix, op.getName(), suffix);
  }
  const auto shapes = op.Op::inferOutputTensorShapes(axisOrder, numOutputs);
  if (shapes.empty()) {
    throwError("inferOutputShapes", "No output shapes infered for ", op.getName(), " op.");
  }
  return {shapes[0].dims()};
}

}  // namespace modeltools::ops
