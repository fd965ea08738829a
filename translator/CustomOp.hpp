// An op whose type the system does not know (IR type "custom"). Its output shapes come from the
// attributes "output_dim<i>" the converter attached or, failing those, from a converter op
// package (translator/OpPackageLoader.hpp); its output data types always come from the package.
// No op factory is registered for it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/IrOp.hpp"

namespace modeltools::ops {

class CustomOp : public IrOp {
 public:
  // Type "custom" over the given map (shared, not copied); requires "custom_type", then
  // "package_name" (std::runtime_error "assertAttrExists: Attribute: <key> not present.").
  CustomOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs);
  // The same, then the inputs.
  CustomOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
           const TensorList& inputs);
  // The same, then the outputs.
  CustomOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
           const TensorList& inputs, const TensorList& outputs);
  ~CustomOp() override;

  // For i = 0 .. n-1 takes (and removes) the constant tensor "output_dim<i>" and keeps its
  // unsigned 32-bit values as the next shape unless they are all 0 (or none). When no shape is
  // kept, asks the package named by "converter_op_package_lib" (std::runtime_error
  // "inferOutputShapes: Please provide the op package library" without one). The axis order is
  // not used.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // The package's data types (std::runtime_error "inferOutputDatatypes: Please provide the op
  // package library" without "converter_op_package_lib").
  std::vector<Zil_DataType_t> inferOutputDatatypes(uint32_t numOutputs) override;
  // The first inference consumes the "output_dim<i>" attributes; when none is left and no package
  // library is named, the outputs keep the shapes they have. Otherwise as the base.
  void resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) override;

  // Removes "converter_op_package_lib"; applies "inputs_quantizability" (one byte per input,
  // nonzero = quantizable) to the inputs and removes it. std::invalid_argument
  // "postProcessOp: inputs_quantizability attribute is not a valid tensor" when it holds no tensor,
  // "postProcessOp: Mismatch between inputs and quantizability list size." when its element count
  // is not the number of inputs.
  void postProcessOp();
};

}  // namespace modeltools::ops
