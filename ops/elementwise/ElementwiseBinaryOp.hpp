// Element-wise binary op: inputs 0 and 1 combined by the operation that "operation" selects,
// under NumPy-style broadcasting (dynamic axes included).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

// Operation codes of "operation".
enum class ElementwiseBinaryOperation : uint32_t {
  ADD = 0,
  AND = 1,
  DIVIDE = 2,
  EQUAL = 3,
  FLOOR_DIV = 4,
  FMOD = 5,
  GREATER = 6,
  GREATER_EQUAL = 7,
  LESS = 8,
  LESS_EQUAL = 9,
  MAXIMUM = 10,
  MINIMUM = 11,
  MOD = 12,
  MULTIPLY = 13,
  NOT_EQUAL = 14,
  OR = 15,
  POWER = 16,
  SQUARED_DIFFERENCE = 17,
  SUBTRACT = 18,
  XOR = 19,
};

class ElementwiseBinaryOp : public OpClass<ElementwiseBinaryOp> {
 public:
  static constexpr const char* kType = "Eltwise_Binary";
  static constexpr const char* kOperation = "operation";
  static constexpr const char* kEltwiseType = "eltwise_type";

  using OpClass::OpClass;
  // Requires "operation".
  static void checkAttributes(IrAttributes& attrs);

  // The product of the last three extents of output 0 (1 below rank 3).
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // Refuses dynamic inputs, then the dims of the one broadcast shape.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // The broadcast of inputs 0 and 1; only a static 1 stretches.
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;
  // One entry: BOOL_8 for the comparison and logical operations, else input 0's data type with
  // INT_64 narrowed to INT_32 (kept by the default types).
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
  // Every input becomes NONTRIVIAL when the input of larger rank (either, at equal ranks) is.
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;
  // Assigns no format: the outputs keep theirs.
  void populateOutputAxisFormats(const AxisOrderPtr& axisOrder,
                                 const std::map<std::string, InputEncoding>& inputEncodings,
                                 bool timeSeries) override;
};

// What the binary and ternary ops share: the MAC count over output 0, and the NONTRIVIAL
// propagation decided by inputs 0 and 1 and applied to every input.
uint64_t elementwiseMacs(const IrOp& op, const char* className);
void propagateNontrivialAxisFormats(IrOp& op);

}  // namespace modeltools::ops
