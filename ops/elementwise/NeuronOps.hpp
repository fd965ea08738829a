// Activation ops applied element by element: the generic neuron op (the activation a numeric
// "operation" code), the older named form ("neuron_type") and the parametric rectifier Prelu.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

// Activation codes of ElementwiseNeuronOp's "operation".
enum class NeuronOperation : uint32_t {
  ELU = 0,
  GELU = 1,
  HARD_SIGMOID = 2,
  HARD_SWISH = 3,
  RELU = 4,
  RELU_MIN_MAX = 5,
  SIGMOID = 6,
  SOFTPLUS = 7,
  TANH = 8,
};

// A framework's activation name in the IR's spelling: the name upper-cased byte by byte, then
// "RELU" -> "Relu", "TANH" -> "Tanh", "SIGMOID" -> "Sigmoid", "ELU" -> "Elu";
// std::invalid_argument "extractNeuronType: Neuron type:: <name as given> is not a valid neuron
// type" for any other name.
std::string extractNeuronTypeName(const std::string& name);

class ElementwiseNeuronOp : public OpClass<ElementwiseNeuronOp> {
 public:
  static constexpr const char* kType = "ElementWiseNeuron";
  static constexpr const char* kOperation = "operation";

  using OpClass::OpClass;
  // Requires "operation" (UINT_32), then the defaults or required clamps of its code.
  static void checkAttributes(IrAttributes& attrs);
  static std::string extractNeuronType(const std::string& name) {
    return extractNeuronTypeName(name);
  }

  // The product of the last three extents of output 0.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // Refuses dynamic inputs, then the dims of inferOutputTensorShapes.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Input 0's shape with its dynamic axes.
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;
};

class NeuronOp : public OpClass<NeuronOp> {
 public:
  static constexpr const char* kType = "Neuron";
  static constexpr const char* kNeuronType = "neuron_type";

  using OpClass::OpClass;
  // Requires a supplemental "neuron_type", then the defaults or required clamps of its name.
  static void checkAttributes(IrAttributes& attrs);
  static std::string extractNeuronType(const std::string& name) {
    return extractNeuronTypeName(name);
  }

  uint64_t macs(const AxisOrderPtr& axisOrder) override;
};

// Prelu: the data (input 0) and the coefficients (input 1), whose rank is 1 or the data's.
class PreluOp : public OpClass<PreluOp> {
 public:
  static constexpr const char* kType = "Prelu";

  using OpClass::OpClass;

  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // The coefficient rank check, then input 0's dims.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
