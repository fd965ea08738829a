/*
 * Registers ElementWiseMux and implements its inference. The output shape folds a pairwise
 * broadcast over the inputs from left to right, starting from input 0. Both data-type queries ask
 * requireInputs for two inputs and read input 1, while the shape query asks for only one.
 */
#include "ops/elementwise/ElementWiseMuxOp.hpp"

#include "ir/IrBroadcast.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {
const OpRegistration registration(ElementWiseMuxOp::kType, &ElementWiseMuxOp::create);
}  // namespace

std::vector<std::vector<uint32_t>> ElementWiseMuxOp::inferOutputShapes(
    const AxisOrderPtr& axisOrder, uint32_t) {
  const auto dims = requireInputShapes(*this, 1, "inferOutputShapes");
  std::vector<uint32_t> result = dims[0];
  for (size_t i = 1; i < dims.size(); ++i) {
    result = getBroadcastedShape(result, dims[i], axisOrder, false);
  }
  return {result};
}

std::vector<Zil_DataType_t> ElementWiseMuxOp::inferOutputDatatypes(uint32_t) {
  return {requireInputs(*this, 2, "inferOutputDatatypes")[1]->dataType()};
}

std::vector<Zil_DataType_t> ElementWiseMuxOp::getDefaultOutputDtypes(uint32_t) {
  return {requireInputs(*this, 2, "getDefaultOutputDtypes")[1]->unquantizedDataType()};
}

}  // namespace modeltools::ops
