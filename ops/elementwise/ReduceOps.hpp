// Reductions: ReduceOp, the one IR op of every reduction (the runtime reduction named by the
// supplemental "reduce_type"), over a tensor of axes, and MomentsOp, mean and variance over a
// set of axes (two outputs of the same reduced shape).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class ReduceOp : public OpClass<ReduceOp> {
 public:
  static constexpr const char* kType = "Reduce";

  using OpClass::OpClass;
  // The attribute checks and defaults, then the refusal of a repeated value in "axes".
  ReduceOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs);
  ReduceOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
           const TensorList& inputs);
  // Requires a supplemental "reduce_type" and "axes"; "keep_dims" false when absent.
  static void checkAttributes(IrAttributes& attrs);

  // Replaces "axes" by a UINT_32 tensor of its values resolved against input 0's rank r,
  // refusing one outside [0, r].
  void canonicalizeOp(uint32_t numOutputs) override;
  // Refuses dynamic inputs, then the dims of inferOutputTensorShapes.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Input 0's shape without (or, keeping dims, with 1 at) the reduced axes; [1] when nothing
  // is left. The kept axes keep their dynamic flags.
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;
  // Keeping dims: the IrOp default. Otherwise output 0 becomes NC when the leading axes reduce
  // exactly the spatial axes of input 0's layout, and NONTRIVIAL else.
  void populateOutputAxisFormats(const AxisOrderPtr& axisOrder,
                                 const std::map<std::string, InputEncoding>& inputEncodings,
                                 bool timeSeries) override;
};

class MomentsOp : public OpClass<MomentsOp> {
 public:
  static constexpr const char* kType = "Moments";

  using OpClass::OpClass;
  // Requires "axes", then "keep_dims".
  static void checkAttributes(IrAttributes& attrs);

  // Two identical entries: input 0's dims without (or, keeping dims, with 1 at) the axes.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Two entries, input 0's data type as stored.
  std::vector<Zil_DataType_t> inferOutputDatatypes(uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
