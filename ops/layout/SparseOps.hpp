// Conversions between a sparse tensor (which keeps its dense shape in the graph) and its parts:
//
//   CreateSparse      a sparse tensor from the indices of its specified elements (input 0) and
//                     their values (input 1); its data type is the values';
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

class CreateSparseOp : public OpClass<CreateSparseOp> {
 public:
  static constexpr const char* kType = "CreateSparse";

  using OpClass::OpClass;

  // [input 1's data type], whatever the count; needs both inputs.
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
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
