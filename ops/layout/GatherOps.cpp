/*
 * Shape rules and axis canonicalisation for the three gather ops, each registered under its type
 * name. Canonicalisation runs the base step first, requires both inputs and resolves the axis
 * attribute against the data rank through resolveAxisBelowRank. Gather writes the result back as
 * INT_32 and the other two write UINT_32, which fixes the type later readers must use. Gather
 * infers tensor shapes with dynamic flags and derives its static dims from them, while
 * GatherElements and GatherNd work on static dims only.
 */
#include "ops/layout/GatherOps.hpp"

#include <algorithm>
#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/layout/LayoutOpSupport.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration gatherRegistration(GatherOp::kType, &GatherOp::create);
const OpRegistration gatherElementsRegistration(GatherElementsOp::kType, &GatherElementsOp::create);
const OpRegistration gatherNdRegistration(GatherNDOp::kType, &GatherNDOp::create);

constexpr const char* kAxisProvided = " axis provided, ";

}  // namespace

// ---- Gather ----

void GatherOp::checkAttributes(IrAttributes& attrs) { attrs.assertAttrExists(kAxis); }

void GatherOp::canonicalizeOp(uint32_t numOutputs) {
  IrOp::canonicalizeOp(numOutputs);
  requireInputs(*this, 2, "canonicalizeOp");
  const uint32_t axis = resolveAxisBelowRank(*this, kAxis, "GatherOp ", kAxisProvided);
  getAttrs()->add<int32_t>(kAxis, static_cast<int32_t>(axis));
}

std::vector<IrTensorShape> GatherOp::inferOutputTensorShapes(const AxisOrderPtr&, uint32_t) {
  const char* method = "inferOutputTensorShapes";
  const auto inputs = requireInputs(*this, 2, method);
  const IrTensorShape& data = inputs[0]->shape();
  const IrTensorShape& indices = inputs[1]->shape();
  const int32_t axis = getAttrs()->getAttr<int32_t>(kAxis);
  // The range is checked again because this can run on an axis that was never canonicalised, where
  // a negative value is still stored.
  if (axis < 0 || static_cast<uint32_t>(axis) >= data.rank()) {
    throwError<std::invalid_argument>(method, "GatherOp ", getName(), " axis ", axis,
                                      " is out of range for rank ", data.rank(), ".");
  }
  // The indices' dims are spliced in place of the axis, and the flags follow the same splice: data
  // [5, 6, 7], indices [2, 3] and axis 1 give [5, 2, 3, 7].
  std::vector<uint32_t> dims(data.dims().begin(), data.dims().begin() + axis);
  std::vector<bool> flags(data.dynamicFlags().begin(), data.dynamicFlags().begin() + axis);
  dims.insert(dims.end(), indices.dims().begin(), indices.dims().end());
  flags.insert(flags.end(), indices.dynamicFlags().begin(), indices.dynamicFlags().end());
  dims.insert(dims.end(), data.dims().begin() + axis + 1, data.dims().end());
  flags.insert(flags.end(), data.dynamicFlags().begin() + axis + 1, data.dynamicFlags().end());
  return {IrTensorShape(std::move(dims), dynamicAxesOf(flags))};
}

std::vector<std::vector<uint32_t>> GatherOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                               uint32_t numOutputs) {
  // The static dims come from GatherOp's own tensor-shape inference and are refused when an input
  // is dynamic.
  return staticDimsOf(*this, "GatherOp ",
                      " has dynamic outputs. Use inferOutputTensorShapes instead.", axisOrder,
                      numOutputs);
}

// ---- GatherElements ----

void GatherElementsOp::checkAttributes(IrAttributes& attrs) { attrs.assertAttrExists(kAxis); }

void GatherElementsOp::canonicalizeOp(uint32_t numOutputs) {
  IrOp::canonicalizeOp(numOutputs);
  requireInputs(*this, 2, "canonicalizeOp");
  getAttrs()->add<uint32_t>(kAxis,
                            resolveAxisBelowRank(*this, kAxis, "GatherElementsOp ", kAxisProvided));
}

std::vector<std::vector<uint32_t>> GatherElementsOp::inferOutputShapes(const AxisOrderPtr&,
                                                                       uint32_t) {
  // Only the indices (input 1) shape is used; the data shape must exist but is not compared.
  return {requireInputShapes(*this, 2, "inferOutputShapes")[1]};
}

// ---- GatherNd ----

void GatherNDOp::checkAttributes(IrAttributes& attrs) { attrs.addIfAbsent<int32_t>(kBatchDims, 0); }

uint64_t GatherNDOp::macs(const AxisOrderPtr&) { return outputMacs(*this, "GatherNDOp", 1, 3); }

void GatherNDOp::canonicalizeOp(uint32_t numOutputs) {
  IrOp::canonicalizeOp(numOutputs);
  requireInputs(*this, 2, "canonicalizeOp");
  getAttrs()->add<uint32_t>(
      kBatchDims, resolveAxisBelowRank(*this, kBatchDims, "GatherNDOp ", " batch_dims provided, "));
}

std::vector<std::vector<uint32_t>> GatherNDOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  const char* method = "inferOutputShapes";
  const auto shapes = requireInputShapes(*this, 2, method);
  const std::vector<uint32_t>& data = shapes[0];
  const std::vector<uint32_t>& indices = shapes[1];
  // Before canonicalisation a negative INT_32 value is cast to a large unsigned one, which the
  // range check below refuses.
  const uint32_t batchDims = isCanonicalized()
                                 ? getAttrs()->getAttr<uint32_t>(kBatchDims)
                                 : static_cast<uint32_t>(getAttrs()->getAttr<int32_t>(kBatchDims));
  if (data.empty() || indices.empty()) {
    throwError(method, "The data rank and indices rank must be >= 1 for op ", getName());
  }
  if (batchDims >= std::min(data.size(), indices.size())) {
    throwError(method,
               "The batch_dims must be a value in [0, min(data.rank, indices.rank)) for op ",
               getName());
  }
  for (uint32_t i = 0; i < batchDims; ++i) {
    if (data[i] != indices[i]) {
      throwError(method, "The first b dimensions in the shape of indices tensor ",
                 "and data tensor must be equal for op ", getName());
    }
  }
  const uint32_t tupleLength = indices.back();
  // The last indices extent is the length of each index tuple and must lie in [1, data rank -
  // batch_dims].
  if (tupleLength == 0 || tupleLength > data.size() - batchDims) {
    throwError(method,
               "The indices_shape[-1] must have a value [1, data.rank - batch_dims] for op ",
               getName());
  }
  // Example: data [2, 3, 4, 5], indices [2, 6, 2] and batch_dims 1. The leading extents 2 match,
  // and the tuple length 2 indexes data dims 1 and 2. The output is [2, 6] followed by [5], so [2,
  // 6, 5].
  std::vector<uint32_t> dims(indices.begin(), indices.end() - 1);
  dims.insert(dims.end(), data.begin() + batchDims + tupleLength, data.end());
  return {dims};
}

void GatherNDOp::overrideDataAxisFormats(const AxisOrderPtr&) {
  requireInputs(*this, 2, "overrideDataAxisFormats")[1]->setAxisFormat(AxisFormat::NONTRIVIAL);
}

void GatherNDOp::resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) {
  // The call is qualified with the class name, so resizing uses GatherNDOp's own rule, not
  // whatever the virtual slot holds.
  const auto dims = GatherNDOp::inferOutputShapes(axisOrder, numOutputs).at(0);
  requireOutputs(*this, 1, "resizeOp")[0]->setShape(dims);
}

}  // namespace modeltools::ops
