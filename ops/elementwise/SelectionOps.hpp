// Selections whose outputs differ from their input in shape and type: TopK (values and indices
// of the k largest or smallest entries along the last axis), NonZero (the coordinates of the
// non-zero elements, sized for the worst case) and OneHot (indices expanded into one-hot
// vectors of a given depth at an axis, typed by the on-value).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class TopKOp : public OpClass<TopKOp> {
 public:
  static constexpr const char* kType = "TopK";

  using OpClass::OpClass;
  // Requires "k"; "largest" true when absent.
  static void checkAttributes(IrAttributes& attrs);

  // numOutputs copies of input 0's dims with the last one replaced by k.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Input 0's data type, then INT_32 for the indices when two or more are asked for.
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
};

class NonZeroOp : public OpClass<NonZeroOp> {
 public:
  static constexpr const char* kType = "NonZero";

  using OpClass::OpClass;

  // One shape [element count, rank] of input 0; a rank-0 or empty input is refused.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // One entry: INT_32.
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
  // Output 0 becomes NONTRIVIAL.
  void populateOutputAxisFormats(const AxisOrderPtr& axisOrder,
                                 const std::map<std::string, InputEncoding>& inputEncodings,
                                 bool timeSeries) override;
};

class OneHotOp : public OpClass<OneHotOp> {
 public:
  static constexpr const char* kType = "OneHot";

  using OpClass::OpClass;
  // Requires "depth"; "axis" -1 (INT_32), "on_value" 1.0 and "off_value" 0.0 when absent.
  static void checkAttributes(IrAttributes& attrs);

  // Resolves "axis" against input 0's rank plus one (refusing one past it) and stores UINT_32.
  void canonicalizeOp(uint32_t numOutputs) override;
  // Input 0's dims with "depth" inserted before the canonical "axis".
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // One entry each: the data type of "on_value".
  std::vector<Zil_DataType_t> inferOutputDatatypes(uint32_t numOutputs) override;
  std::vector<Zil_DataType_t> getDefaultOutputDtypes(uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
