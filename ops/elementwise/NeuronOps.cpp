/*
 * Implements three op types. ElementwiseNeuronOp is chosen by a numeric "operation" code, NeuronOp
 * by a supplemental string attribute, and Prelu takes a coefficient input. Both checkAttributes
 * fill per-operation defaults through addIfAbsent, so values already present are kept, and every
 * MAC count uses the shared element-wise helper. extractNeuronTypeName maps a name, in any case,
 * to a spelling such as "Tanh".
 */
#include "ops/elementwise/NeuronOps.hpp"

#include <array>
#include <cctype>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/elementwise/ElementwiseBinaryOp.hpp"
#include "ops/elementwise/ElementwiseSupport.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration elementwiseNeuronRegistration(ElementwiseNeuronOp::kType,
                                                   &ElementwiseNeuronOp::create);
const OpRegistration neuronRegistration(NeuronOp::kType, &NeuronOp::create);
const OpRegistration preluRegistration(PreluOp::kType, &PreluOp::create);

constexpr const char* kAlpha = "alpha";
constexpr const char* kBeta = "beta";
constexpr const char* kMinValue = "min_value";
constexpr const char* kMaxValue = "max_value";
constexpr const char* kThreshold = "threshold";

// Keys are upper case because the lookup upper-cases its input first, so "relu", "Relu" and "RELU"
// all give "Relu".
constexpr std::array<std::pair<std::string_view, const char*>, 4> kNeuronTypes{{
    {"RELU", "Relu"},
    {"TANH", "Tanh"},
    {"SIGMOID", "Sigmoid"},
    {"ELU", "Elu"},
}};

void requireClamps(const IrAttributes& attrs) {
  attrs.assertAttrExists(kMinValue);
  attrs.assertAttrExists(kMaxValue);
}

}  // namespace

std::string extractNeuronTypeName(const std::string& name) {
  std::string upper = name;
  // Casting to unsigned char keeps bytes above 127 within the range std::toupper accepts.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& [key, spelling] : kNeuronTypes) {
    if (key == upper) return spelling;
  }
  // Names that NeuronOp handles, such as "ReluMinMax" or "HardSigmoid", are not in the table and
  // reach this error.
  throwError<std::invalid_argument>("extractNeuronType", "Neuron type:: ", name,
                                    " is not a valid neuron type");
}

void ElementwiseNeuronOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kOperation);
  // The code is read only after assertAttrExists, so a missing "operation" fails there. Codes with
  // no case fall to default and add nothing.
  switch (static_cast<NeuronOperation>(attrs.getAttr<uint32_t>(kOperation))) {
    case NeuronOperation::ELU:
      attrs.addIfAbsent<float>(kAlpha, 1.0F);
      break;
    case NeuronOperation::HARD_SIGMOID:
      attrs.addIfAbsent<float>(kAlpha, 0.2F);
      attrs.addIfAbsent<float>(kBeta, 0.5F);
      break;
    case NeuronOperation::RELU_MIN_MAX:
      requireClamps(attrs);
      break;
    case NeuronOperation::SOFTPLUS:
      attrs.addIfAbsent<float>(kBeta, 1.0F);
      attrs.addIfAbsent<float>(kThreshold, -1.0F);
      break;
    default:
      break;
  }
}

uint64_t ElementwiseNeuronOp::macs(const AxisOrderPtr&) {
  return elementwiseMacs(*this, "ElementwiseNeuronOp");
}

std::vector<std::vector<uint32_t>> ElementwiseNeuronOp::inferOutputShapes(
    const AxisOrderPtr& axisOrder, uint32_t numOutputs) {
  // The dynamic check comes first; inferOutputTensorShapes on its own lets dynamic axes through.
  refuseDynamicInputs(*this, "ElementwiseNeuronOp");
  return dimsOf(ElementwiseNeuronOp::inferOutputTensorShapes(axisOrder, numOutputs));
}

std::vector<IrTensorShape> ElementwiseNeuronOp::inferOutputTensorShapes(const AxisOrderPtr&,
                                                                        uint32_t) {
  return firstInputShape(*this, "inferOutputTensorShapes");
}

void NeuronOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kNeuronType);
  if (!attrs.isSupplAttr(kNeuronType)) {
    throwError<std::invalid_argument>("NeuronOp", kNeuronType,
                                      " attribute must be set as supplemental attribute");
  }
  const std::string& type = attrs.getAttr<std::string>(kNeuronType);
  // Only Tanh's alpha and beta are added with legacy usage; the other defaults use addIfAbsent's
  // default usage.
  constexpr auto legacy = IrAttrUsageType::IR_ATTR_USAGE_LEGACY;
  // The comparisons are exact and case-sensitive, so any other type, such as "Relu", passes with
  // no defaults.
  if (type == "Elu") {
    attrs.addIfAbsent<float>(kAlpha, 1.0F);
  } else if (type == "Tanh") {
    attrs.addIfAbsent<float>(kAlpha, 1.0F, legacy);
    attrs.addIfAbsent<float>(kBeta, 1.0F, legacy);
  } else if (type == "ReluMinMax") {
    requireClamps(attrs);
  } else if (type == "HardSigmoid") {
    attrs.addIfAbsent<float>(kAlpha, 0.2F);
    attrs.addIfAbsent<float>(kBeta, 0.5F);
  }
}

uint64_t NeuronOp::macs(const AxisOrderPtr&) { return elementwiseMacs(*this, "NeuronOp"); }

uint64_t PreluOp::macs(const AxisOrderPtr&) { return elementwiseMacs(*this, "PreluOp"); }

std::vector<std::vector<uint32_t>> PreluOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  const auto inputs = requireInputs(*this, 2, "inferOutputShapes");
  const uint32_t dataRank = inputs[0]->shape().rank();
  const uint32_t coefficientRank = inputs[1]->shape().rank();
  // Worked case: data of rank 4 accepts a coefficient of rank 1 or 4, and rank 2 or 3 throws. Only
  // ranks are compared, and the output is the data's dims.
  if (coefficientRank != 1 && coefficientRank != dataRank) {
    throwError<std::invalid_argument>("inferOutputShapes",
                                      "Prelu coefficient rank must equal either 1 or input rank {",
                                      dataRank, "}, but Got {", coefficientRank, "}instead.");
  }
  return {inputs[0]->dims()};
}

}  // namespace modeltools::ops
