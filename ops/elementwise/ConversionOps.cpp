/*
 * Registers five conversion ops. Cast, Convert and Identity share one pass-through shape rule,
 * explicitly instantiated here. Convert defaults its two dynamic-data flags. Dequantize derives
 * from IrOp directly and has three constructors and a create factory. It overrides addOutputTensor
 * so each of its outputs is marked not quantizable, and it reports FLOAT_32 as its output type.
 */
#include "ops/elementwise/ConversionOps.hpp"

#include "ir/IrAttribute.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"

namespace modeltools::ops {

namespace {
const OpRegistration castRegistration(CastOp::kType, &CastOp::create);
const OpRegistration convertRegistration(ConvertOp::kType, &ConvertOp::create);
const OpRegistration identityRegistration(IdentityOp::kType, &IdentityOp::create);
const OpRegistration quantizeRegistration(QuantizeOp::kType, &QuantizeOp::create);
const OpRegistration dequantizeRegistration(DequantizeOp::kType, &DequantizeOp::create);
}  // namespace

// Returns one shape, input 0's, whatever number of outputs is requested.
template <class Derived>
std::vector<IrTensorShape> PassThroughShapeOp<Derived>::inferOutputTensorShapes(
    const IrOp::AxisOrderPtr&, uint32_t) {
  const IrOp::TensorList inputs = this->getInputs();
  // With no inputs there is no shape to copy, so an error is raised instead.
  if (inputs.empty()) {
    throwError("inferOutputTensorShapes", "Op ", this->getName(), " has no input");
  }
  return {inputs.front()->shape()};
}

// These explicit instantiations emit the template's definition for the three ops that use it.
template class PassThroughShapeOp<CastOp>;
template class PassThroughShapeOp<ConvertOp>;
template class PassThroughShapeOp<IdentityOp>;

void ConvertOp::checkAttributes(IrAttributes& attrs) {
  // Each flag is added as a CORE attribute set to false only when absent; a present value is kept.
  for (const char* key : {kDynamicInputData, kDynamicOutputData}) {
    if (!attrs.has(key)) attrs.add<bool>(key, false, IrAttrUsageType::IR_ATTR_USAGE_CORE);
  }
}

DequantizeOp::DequantizeOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs)
    : IrOp(name, kType, attrs) {}

DequantizeOp::DequantizeOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                           const TensorList& inputs)
    : IrOp(name, kType, attrs) {
  setInputTensors(inputs);
}

// The outputs are set here, once the object is a DequantizeOp, so that they go through its
// addOutputTensor.
DequantizeOp::DequantizeOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                           const TensorList& inputs, const TensorList& outputs)
    : IrOp(name, kType, attrs) {
  setInputTensors(inputs);
  setOutputTensors(outputs);
}

std::shared_ptr<IrOp> DequantizeOp::create(const std::string& name,
                                           std::shared_ptr<IrAttributes> attrs,
                                           const TensorList& inputs, const TensorList& outputs) {
  // Uses the four-argument constructor, so outputs are attached through DequantizeOp's own
  // addOutputTensor.
  return std::make_shared<DequantizeOp>(name, std::move(attrs), inputs, outputs);
}

void DequantizeOp::addOutputTensor(const TensorPtr& tensor, int32_t) {
  // The requested index is dropped and -1 is passed to the base. The tensor is marked not
  // quantizable only after the base has added it.
  IrOp::addOutputTensor(tensor, -1);
  tensor->setQuantizable(false);
}

std::vector<Zil_DataType_t> DequantizeOp::inferOutputDatatypes(uint32_t) {
  // A single FLOAT_32 entry is returned whatever number of outputs is requested.
  return {ZIL_DATATYPE_FLOAT_32};
}

std::vector<Zil_DataType_t> DequantizeOp::getDefaultOutputDtypes(uint32_t numOutputs) {
  // The qualified call makes the default types the same as the inferred ones.
  return DequantizeOp::inferOutputDatatypes(numOutputs);
}

}  // namespace modeltools::ops
