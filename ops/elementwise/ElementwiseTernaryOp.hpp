// Element-wise ternary op: inputs 0, 1 and 2 broadcast together; "eltwise_type" names the
// runtime operation, of which select ("ElementWiseSelect") takes its output type from input 1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class ElementwiseTernaryOp : public OpClass<ElementwiseTernaryOp> {
 public:
  static constexpr const char* kType = "Eltwise_Ternary";
  static constexpr const char* kEltwiseType = "eltwise_type";
  static constexpr const char* kSelect = "ElementWiseSelect";

  using OpClass::OpClass;
  // Requires "eltwise_type" with supplemental usage.
  static void checkAttributes(IrAttributes& attrs);

  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // The broadcast of the dims of inputs 0, 1 and 2.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // One entry: input 1's data type, INT_64 narrowed to INT_32.
  std::vector<Zil_DataType_t> inferOutputDatatypes(uint32_t numOutputs) override;
  // Select: one entry, input 1's unquantized data type; otherwise the IrOp default.
  std::vector<Zil_DataType_t> getDefaultOutputDtypes(uint32_t numOutputs) override;
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;
  // Assigns no format: the outputs keep theirs.
  void populateOutputAxisFormats(const AxisOrderPtr& axisOrder,
                                 const std::map<std::string, InputEncoding>& inputEncodings,
                                 bool timeSeries) override;
};

}  // namespace modeltools::ops
