/*
 * Implements Eltwise_Ternary. Shapes broadcast all three inputs, while data types look only at
 * input 1. The default-type query branches on whether "eltwise_type" equals the select string. MAC
 * counting and NONTRIVIAL propagation reuse the binary op's helpers, so axis formats are decided
 * by inputs 0 and 1 and applied to all three.
 */
#include "ops/elementwise/ElementwiseTernaryOp.hpp"

#include <stdexcept>

#include "ir/IrBroadcast.hpp"
#include "ir/IrTensor.hpp"
#include "ir/IrTensorUtils.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/elementwise/ElementwiseBinaryOp.hpp"

namespace modeltools::ops {

namespace {
const OpRegistration registration(ElementwiseTernaryOp::kType, &ElementwiseTernaryOp::create);
}  // namespace

void ElementwiseTernaryOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kEltwiseType);
  // Presence alone is not enough: the attribute must also carry supplemental usage. This check
  // comes after assertAttrExists, so a missing attribute fails there first.
  if (!attrs.isSupplAttr(kEltwiseType)) {
    throwError<std::invalid_argument>("ElementwiseTernaryOp", kEltwiseType,
                                      " attribute must be set as supplemental attribute");
  }
}

uint64_t ElementwiseTernaryOp::macs(const AxisOrderPtr&) {
  return elementwiseMacs(*this, "ElementwiseTernaryOp");
}

std::vector<std::vector<uint32_t>> ElementwiseTernaryOp::inferOutputShapes(
    const AxisOrderPtr& axisOrder, uint32_t) {
  const auto dims = requireInputShapes(*this, 3, "inferOutputShapes");
  return {getBroadcastedShape(dims[0], dims[1], dims[2], axisOrder, false)};
}

std::vector<Zil_DataType_t> ElementwiseTernaryOp::inferOutputDatatypes(uint32_t) {
  return {narrowInt64DataType(requireInputs(*this, 2, "inferOutputDatatypes")[1]->dataType())};
}

std::vector<Zil_DataType_t> ElementwiseTernaryOp::getDefaultOutputDtypes(uint32_t numOutputs) {
  // The comparison is exact, so any other eltwise_type, including a differently cased select, gets
  // the base IrOp default.
  if (getAttrs()->getAttr<std::string>(kEltwiseType) == kSelect) {
    return {requireInputs(*this, 2, "getDefaultOutputDtypes")[1]->unquantizedDataType()};
  }
  return IrOp::getDefaultOutputDtypes(numOutputs);
}

void ElementwiseTernaryOp::overrideDataAxisFormats(const AxisOrderPtr&) {
  propagateNontrivialAxisFormats(*this);
}

void ElementwiseTernaryOp::populateOutputAxisFormats(const AxisOrderPtr&,
                                                     const std::map<std::string, InputEncoding>&,
                                                     bool) {}

}  // namespace modeltools::ops
