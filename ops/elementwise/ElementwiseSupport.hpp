// What the element-wise, activation, normalisation and selection op families share.
#pragma once

#include <cstdint>
#include <vector>

#include "ir/IrTensorShape.hpp"
#include "ops/IrOp.hpp"

namespace modeltools::ops {

// One entry: input 0's shape with its dynamic axes (its dims).
std::vector<IrTensorShape> firstInputShape(const IrOp& op, const char* method);
std::vector<std::vector<uint32_t>> firstInputDims(const IrOp& op, const char* method);

// std::invalid_argument "inferOutputShapes: <className> <name> has dynamic inputs. Use
// inferOutputTensorShapes instead." when some input has a dynamic axis.
void refuseDynamicInputs(const IrOp& op, const char* className);

// Reads "axis" as INT_32, resolves a negative value against input 0's rank and writes it back
// as UINT_32; an axis outside [-rank, rank) is refused before anything changes with
// std::invalid_argument "canonicalizeOp: <className> <name> axis <a> is out of range [-r, r)
// for an input of rank r.".
void canonicalizeAxis(IrOp& op, const char* className);

}  // namespace modeltools::ops
