// Conversions between a sparse tensor (which keeps its dense shape in the graph) and its parts:
//
//   CreateSparse      one sparse tensor (hybrid COO) from the indices of its specified elements
//                     (input 0, [m, n]) and their values (input 1, [m, dense dims...]); its
//                     data type is the values';
//   GetSparseIndices  the indices part of sparse input 0: [N, rank - 1] of INT_32;
//   GetSparseValues   the values part of sparse input 0: [N, last dim];
//
// with N the UINT_32 attribute "num_specified_elements".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

// Writes its own constructors (as OpClass would, without checks): its outputs are linked
// through its own addOutputTensor.
class CreateSparseOp : public IrOp {
 public:
  static constexpr const char* kType = "CreateSparse";

  CreateSparseOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs);
  CreateSparseOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                 const TensorList& inputs);
  CreateSparseOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                 const TensorList& inputs, const TensorList& outputs);
  static std::shared_ptr<IrOp> create(const std::string& name, std::shared_ptr<IrAttributes> attrs,
                                      const TensorList& inputs, const TensorList& outputs);

  // Links the output and, unless it has a sparse layout already, gives it the hybrid COO layout
  // of the indices: m specified elements, n sparse dimensions (input 0 of dims [m, n]).
  void addOutputTensor(const TensorPtr& tensor, int32_t index = -1) override;
  // One dims list, the sparse tensor's dense shape: n sparse extents, then input 1's dims after
  // the first. A sparse extent is one more than the largest index of its column when the indices
  // are a constant of INT_32 or UINT_32, else unknown (1, and dynamic in
  // inferOutputTensorShapes). Indices not of rank 2 with n of 1 or more, values of rank 0, and
  // negative indices or an index of 4294967295 are refused (std::invalid_argument).
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // The shape of inferOutputShapes (dynamic inputs refused as IrOp does), its sparse axes
  // dynamic when the indices are not a constant the op can read.
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;
  // [input 1's data type], whatever the count; needs both inputs. It answers both data-type
  // slots, as OpClass would.
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
  std::vector<Zil_DataType_t> inferOutputDatatypes(uint32_t numOutputs) override;
  std::vector<Zil_DataType_t> getDefaultOutputDtypes(uint32_t numOutputs) override;
};

class GetSparseIndicesOp : public OpClass<GetSparseIndicesOp> {
 public:
  static constexpr const char* kType = "GetSparseIndices";

  using OpClass::OpClass;
  // Requires "num_specified_elements".
  static void checkAttributes(IrAttributes& attrs);

  // One dims list [N, rank - 1]; an input of rank 0 is refused.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // [INT_32], whatever the count.
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
};

class GetSparseValuesOp : public OpClass<GetSparseValuesOp> {
 public:
  static constexpr const char* kType = "GetSparseValues";

  using OpClass::OpClass;
  // Requires "num_specified_elements".
  static void checkAttributes(IrAttributes& attrs);

  // One dims list [N, last dim]; an input of rank 0 is refused.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
