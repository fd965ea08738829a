// Element-wise mux: any number of inputs broadcast together; the output takes input 1's data
// type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class ElementWiseMuxOp : public OpClass<ElementWiseMuxOp> {
 public:
  static constexpr const char* kType = "ElementWiseMux";

  using OpClass::OpClass;

  // Input 0's dims broadcast with every further input in turn.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // One entry: input 1's data type as it is.
  std::vector<Zil_DataType_t> inferOutputDatatypes(uint32_t numOutputs) override;
  // One entry: input 1's unquantized data type.
  std::vector<Zil_DataType_t> getDefaultOutputDtypes(uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
