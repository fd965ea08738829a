// Pieces the layout and shape op classes share beyond ops/OpToolkit.hpp.
#pragma once

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ir/IrAttribute.hpp"
#include "ir/IrTensor.hpp"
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

namespace modeltools::ops {

// The failure of an axis outside the rank: "<method>: <prefix><name><label><value>, is incorrect
// for rank <rank>." (label e.g. " axis provided, ").
[[noreturn]] inline void throwIncorrectAxis(const char* method, const char* prefix, const IrOp& op,
                                            const char* label, int64_t value, uint32_t rank) {
  throwError<std::invalid_argument>(method, prefix, op.getName(), label, value,
                                    ", is incorrect for rank ", rank, ".");
}

// The INT_32 attribute key resolved against input 0's rank r: negative values count from the
// end; the accepted range is [-r, r). Outside it, throwIncorrectAxis with the value as read. An
// op without an attribute map is refused as one whose map lacks the key.
inline uint32_t resolveAxisBelowRank(const IrOp& op, const std::string& key, const char* prefix,
                                     const char* label) {
  const char* method = "canonicalizeOp";
  const int32_t value = op.getAttrsOrEmpty().getAttr<int32_t>(key);
  const uint32_t rank = requireInputs(op, 1, method)[0]->shape().rank();
  const int64_t axis = value < 0 ? static_cast<int64_t>(value) + rank : value;
  if (axis < 0 || axis >= rank) throwIncorrectAxis(method, prefix, op, label, value, rank);
  return static_cast<uint32_t>(axis);
}

}  // namespace modeltools::ops
