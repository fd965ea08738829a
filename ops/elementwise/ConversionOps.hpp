// The ops that pass one tensor through with its shape unchanged while its representation changes,
// or not at all: Cast and Convert (the target data type is the output tensor's own), Quantize and
// Dequantize (a scale-offset encoding in "bw", "min", "max", "scale", "offset", "is_symmetric",
// which the ops never read) and Identity. None checks its inputs; each reads input 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

// The shape inference of Cast, Convert and Identity: input 0's shape with its dynamic axes,
// unchecked (so dynamic inputs pass through the graph, while the default inferOutputShapes still
// refuses them). std::runtime_error "inferOutputTensorShapes: Op <name> has no input" without an
// input.
template <class Derived>
class PassThroughShapeOp : public OpClass<Derived> {
 public:
  using OpClass<Derived>::OpClass;
  std::vector<IrTensorShape> inferOutputTensorShapes(const IrOp::AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;
};

class CastOp : public PassThroughShapeOp<CastOp> {
 public:
  static constexpr const char* kType = "Cast";
  using PassThroughShapeOp::PassThroughShapeOp;
};

class ConvertOp : public PassThroughShapeOp<ConvertOp> {
 public:
  static constexpr const char* kType = "Convert";
  static constexpr const char* kDynamicInputData = "dynamic_input_data";
  static constexpr const char* kDynamicOutputData = "dynamic_output_data";
  using PassThroughShapeOp::PassThroughShapeOp;
  // "dynamic_input_data" then "dynamic_output_data", false (BOOL_8, core) when absent.
  static void checkAttributes(IrAttributes& attrs);
};

class IdentityOp : public PassThroughShapeOp<IdentityOp> {
 public:
  static constexpr const char* kType = "Identity";
  using PassThroughShapeOp::PassThroughShapeOp;
};

class QuantizeOp : public OpClass<QuantizeOp> {
 public:
  static constexpr const char* kType = "Quantize";
  using OpClass::OpClass;
};

// Every output it is given (by a constructor, setOutputTensors or the graph) becomes not
// quantizable; its data type is FLOAT_32, the graph creating its output with that type as well.
class DequantizeOp : public IrOp {
 public:
  static constexpr const char* kType = "Dequantize";

  DequantizeOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs);
  DequantizeOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
               const TensorList& inputs);
  DequantizeOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
               const TensorList& inputs, const TensorList& outputs);
  static std::shared_ptr<IrOp> create(const std::string& name, std::shared_ptr<IrAttributes> attrs,
                                      const TensorList& inputs, const TensorList& outputs);

  // Appends (whatever the index) and clears the tensor's quantizable flag.
  void addOutputTensor(const TensorPtr& tensor, int32_t index = -1) override;
  // One entry, FLOAT_32, whatever the count.
  std::vector<Zil_DataType_t> inferOutputDatatypes(uint32_t numOutputs) override;
  std::vector<Zil_DataType_t> getDefaultOutputDtypes(uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
