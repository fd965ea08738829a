#include "ops/elementwise/ElementWiseMuxOp.hpp"

#include "ir/IrBroadcast.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {
const OpRegistration registration(ElementWiseMuxOp::kType, &ElementWiseMuxOp::create);
}  // namespace

ElementWiseMuxOp::ElementWiseMuxOp(const std::string& name,
                                   const std::shared_ptr<IrAttributes>& attrs)
    : IrOp(name, kType, attrs) {}

ElementWiseMuxOp::ElementWiseMuxOp(const std::string& name,
                                   const std::shared_ptr<IrAttributes>& attrs,
                                   const TensorList& inputs)
    : ElementWiseMuxOp(name, attrs) {
  setInputTensors(inputs);
}

ElementWiseMuxOp::ElementWiseMuxOp(const std::string& name,
                                   const std::shared_ptr<IrAttributes>& attrs,
                                   const TensorList& inputs, const TensorList& outputs)
    : IrOp(name, kType, attrs) {
  setInputTensors(inputs);
  setOutputTensors(outputs);
}

std::shared_ptr<IrOp> ElementWiseMuxOp::create(const std::string& name,
                                               std::shared_ptr<IrAttributes> attrs,
                                               const TensorList& inputs,
                                               const TensorList& outputs) {
  return makeOp<ElementWiseMuxOp>(name, std::move(attrs), inputs, outputs);
}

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
