/*
 * Shape and type rules for building a sparse tensor from indices (input 0, dims [m, n]) and values
 * (input 1), and for sizing the indices and values read back from one. CreateSparseOp sets each of
 * the n dense extents to one past the largest index when the indices are a constant INT_32 or
 * UINT_32 tensor, and to 1 otherwise, then appends the values dims after the first. Its
 * tensor-shape form marks those n axes dynamic when the indices cannot be read. Outputs take the
 * values' data type and get hybrid COO parameters from the indices dims as they are attached.
 */
#include "ops/layout/SparseOps.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration createSparseRegistration(CreateSparseOp::kType, &CreateSparseOp::create);
const OpRegistration getSparseIndicesRegistration(GetSparseIndicesOp::kType,
                                                  &GetSparseIndicesOp::create);
const OpRegistration getSparseValuesRegistration(GetSparseValuesOp::kType,
                                                 &GetSparseValuesOp::create);

constexpr const char* kNumSpecified = "num_specified_elements";

// (N, input 0's dims), refusing an input of rank 0, which has no element dims to describe.
std::pair<uint32_t, std::vector<uint32_t>> sparseInput(const IrOp& op, const char* prefix) {
  const char* method = "inferOutputShapes";
  // Read as UINT_32, while checkAttributes only requires that the attribute exists.
  const uint32_t count = op.getAttrs()->getAttr<uint32_t>(kNumSpecified);
  const auto input = requireInputs(op, 1, method)[0];
  if (input->dims().empty()) {
    throwError<std::invalid_argument>(method, prefix, op.getName(),
                                      " needs a sparse input of rank 1 or more, but ",
                                      input->name(), " has rank 0.");
  }
  return {count, input->dims()};
}

// Whether the op can read the index values: a constant of 32-bit integers.
bool readableIndices(const IrTensor& indices) {
  return indices.isStatic() &&
         (indices.dataType() == ZIL_DATATYPE_INT_32 || indices.dataType() == ZIL_DATATYPE_UINT_32);
}

// The number of sparse dimensions n of the indices [m, n], refused when not of that form.
uint32_t sparseDimensions(const IrOp& op, const IrTensor& indices, const char* method) {
  const auto& dims = indices.dims();
  if (dims.size() != 2 || dims[1] == 0) {
    throwError<std::invalid_argument>(method, "CreateSparseOp ", op.getName(),
                                      " needs indices of dims [m, n] with n of 1 or more, but "
                                      "input ",
                                      indices.name(), " has dims ", dimsText(dims), ".");
  }
  return dims[1];
}

}  // namespace

CreateSparseOp::CreateSparseOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs)
    : IrOp(name, kType, attrs) {}

CreateSparseOp::CreateSparseOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                               const TensorList& inputs)
    : IrOp(name, kType, attrs) {
  setInputTensors(inputs);
}

// The outputs are set here, once the object is a CreateSparseOp, so that they go through its
// addOutputTensor.
CreateSparseOp::CreateSparseOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                               const TensorList& inputs, const TensorList& outputs)
    : IrOp(name, kType, attrs) {
  setInputTensors(inputs);
  setOutputTensors(outputs);
}

std::shared_ptr<IrOp> CreateSparseOp::create(const std::string& name,
                                             std::shared_ptr<IrAttributes> attrs,
                                             const TensorList& inputs, const TensorList& outputs) {
  return std::make_shared<CreateSparseOp>(name, std::move(attrs), inputs, outputs);
}

void CreateSparseOp::addOutputTensor(const TensorPtr& tensor, int32_t index) {
  IrOp::addOutputTensor(tensor, index);
  IrSparseParamsInfo& sparse = tensor->getSparseParams();
  // Sparse parameters already set on the tensor are kept; only an undefined layout is filled in.
  if (sparse.layout != ZIL_SPARSE_LAYOUT_UNDEFINED) return;
  const auto inputs = getInputs();
  // Without an input 0 of rank 2, the output keeps its undefined layout.
  if (inputs.empty() || inputs[0]->dims().size() != 2) return;
  const auto& indices = inputs[0]->dims();
  sparse = IrSparseParamsInfo(IrSparseHybridCooInfo(indices[0], indices[1]));
}

std::vector<std::vector<uint32_t>> CreateSparseOp::inferOutputShapes(const AxisOrderPtr&,
                                                                     uint32_t) {
  const char* method = "inferOutputShapes";
  const auto inputs = requireInputs(*this, 2, method);
  const IrTensor& indices = *inputs[0];
  const IrTensor& values = *inputs[1];
  const uint32_t sparseRank = sparseDimensions(*this, indices, method);
  if (values.dims().empty()) {
    throwError<std::invalid_argument>(method, "CreateSparseOp ", getName(),
                                      " needs values of rank 1 or more, but input ", values.name(),
                                      " has rank 0.");
  }
  // Extents start at 1, so with no index rows (m = 0) or unreadable indices every sparse extent is
  // 1.
  std::vector<uint32_t> dims(sparseRank, 1);
  if (readableIndices(indices)) {
    const auto& constant = static_cast<const IrStaticTensor&>(indices);
    constant.ensureData();
    const uint64_t count = indices.dims()[0] * static_cast<uint64_t>(sparseRank);
    const bool isSigned = indices.dataType() == ZIL_DATATYPE_INT_32;
    for (uint64_t i = 0; i < count; ++i) {
      // Elements are read as 32-bit words for either type. A negative signed index is refused, and
      // so is UINT32_MAX, whose extent of index + 1 would wrap to 0.
      const uint32_t word = constant.getElement<uint32_t>(i);
      if ((isSigned && static_cast<int32_t>(word) < 0) || word == UINT32_MAX) {
        throwError<std::invalid_argument>(
            method, "CreateSparseOp ", getName(), " index ",
            isSigned ? std::to_string(static_cast<int32_t>(word)) : std::to_string(word), " at [",
            i / sparseRank, ", ", i % sparseRank, "] of ", indices.name(),
            " addresses no element of a dense extent.");
      }
      uint32_t& extent = dims[i % sparseRank];
      // Example: indices [[0, 2], [3, 1]] give extents max(0, 3) + 1 = 4 and max(2, 1) + 1 = 3;
      // with values [2, 5] the output is [4, 3, 5].
      extent = std::max(extent, word + 1);
    }
  }
  dims.insert(dims.end(), values.dims().begin() + 1, values.dims().end());
  return {dims};
}

std::vector<IrTensorShape> CreateSparseOp::inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                                   uint32_t numOutputs) {
  std::vector<IrTensorShape> shapes = IrOp::inferOutputTensorShapes(axisOrder, numOutputs);
  const auto indices = getInputs()[0];
  // Readable constant indices give exact extents, so the base shapes are returned unchanged.
  if (readableIndices(*indices)) return shapes;
  std::set<uint32_t> unknown;
  // Every sparse axis is marked dynamic because its extent of 1 was not derived from index values.
  for (uint32_t axis = 0; axis < indices->dims()[1]; ++axis) unknown.insert(axis);
  return {IrTensorShape(shapes[0].dims(), std::move(unknown))};
}

std::vector<Zil_DataType_t> CreateSparseOp::outputDataTypes(const InputTypes& inputs, uint32_t) {
  // The output type is the values' type (input 1).
  return {inputs[1]};
}

std::vector<Zil_DataType_t> CreateSparseOp::inferOutputDatatypes(uint32_t numOutputs) {
  return outputDataTypes(InputTypes(*this, InputTypes::Slot::Inferred), numOutputs);
}

std::vector<Zil_DataType_t> CreateSparseOp::getDefaultOutputDtypes(uint32_t numOutputs) {
  // Defaults come from the Default input slot and are combined with the base class defaults by
  // withBaseDefaults.
  return withBaseDefaults(outputDataTypes(InputTypes(*this, InputTypes::Slot::Default), numOutputs),
                          IrOp::getDefaultOutputDtypes(numOutputs));
}

void GetSparseIndicesOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kNumSpecified);
}

std::vector<std::vector<uint32_t>> GetSparseIndicesOp::inferOutputShapes(const AxisOrderPtr&,
                                                                         uint32_t) {
  const auto [count, dims] = sparseInput(*this, "GetSparseIndicesOp ");
  // Example: an input of dims [3, 4, 5] with num_specified_elements 7 gives indices of [7, 2].
  return {{count, static_cast<uint32_t>(dims.size() - 1)}};
}

std::vector<Zil_DataType_t> GetSparseIndicesOp::outputDataTypes(const InputTypes&, uint32_t) {
  return {ZIL_DATATYPE_INT_32};
}

void GetSparseValuesOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kNumSpecified);
}

std::vector<std::vector<uint32_t>> GetSparseValuesOp::inferOutputShapes(const AxisOrderPtr&,
                                                                        uint32_t) {
  const auto [count, dims] = sparseInput(*this, "GetSparseValuesOp ");
  // For the same input, the values output is [7, 5]: the count by the last extent.
  return {{count, dims.back()}};
}

}  // namespace modeltools::ops
