// Element-wise mux: any number of inputs broadcast together; the output takes input 1's data
// type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/IrOp.hpp"

namespace modeltools::ops {

class ElementWiseMuxOp : public IrOp {
 public:
  static constexpr const char* kType = "ElementWiseMux";

  // No attribute is checked or defaulted by any constructor.
  ElementWiseMuxOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs);
  ElementWiseMuxOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                   const TensorList& inputs);
  ElementWiseMuxOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                   const TensorList& inputs, const TensorList& outputs);

  static std::shared_ptr<IrOp> create(const std::string& name, std::shared_ptr<IrAttributes> attrs,
                                      const TensorList& inputs, const TensorList& outputs);

  // Input 0's dims broadcast with every further input in turn.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // One entry: input 1's data type as it is.
  std::vector<Zil_DataType_t> inferOutputDatatypes(uint32_t numOutputs) override;
  // One entry: input 1's unquantized data type.
  std::vector<Zil_DataType_t> getDefaultOutputDtypes(uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
