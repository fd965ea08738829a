// Normalisations: batch, group, instance, L2, layer and RMS normalisation. Each keeps the shape
// of its data input (input 0); they differ in their attributes, their MAC counts, the layout
// forced on the data input and the canonical form of their axis attributes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

// Batchnorm: no attributes; it may be made from a name alone, without an attribute map.
class BatchnormOp : public IrOp {
 public:
  static constexpr const char* kType = "Batchnorm";

  explicit BatchnormOp(const std::string& name);
  BatchnormOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs);
  BatchnormOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
              const TensorList& inputs);
  BatchnormOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
              const TensorList& inputs, const TensorList& outputs);
  static std::shared_ptr<IrOp> create(const std::string& name, std::shared_ptr<IrAttributes> attrs,
                                      const TensorList& inputs, const TensorList& outputs);

  // The trailing-dims count of output 0 (see trailingDimsCount).
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Input 0 takes the order's default format for its rank.
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;
};

class GroupNormOp : public OpClass<GroupNormOp> {
 public:
  static constexpr const char* kType = "GroupNorm";

  using OpClass::OpClass;
  // Requires "epsilon", then "group".
  static void checkAttributes(IrAttributes& attrs);

  // 5 x the trailing-dims count.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class InstanceNormOp : public OpClass<InstanceNormOp> {
 public:
  static constexpr const char* kType = "InstanceNorm";

  using OpClass::OpClass;
  // "mode" 0, "region" 0 (UINT_32), "epsilon" 1e-12, "normalize_variance" true when absent.
  static void checkAttributes(IrAttributes& attrs);

  // 5 (mode 0) or 3 (any other mode) x the trailing-dims count.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Input 0 takes the order's default format for its rank.
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;
};

class L2NormOp : public OpClass<L2NormOp> {
 public:
  static constexpr const char* kType = "L2Norm";

  using OpClass::OpClass;
  // "axis" 0 (INT_32) and "epsilon" 1e-12 when absent.
  static void checkAttributes(IrAttributes& attrs);

  // 2 x the product of the last three output extents.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // Resolves "axis" against input 0's rank (refusing one outside it) and stores it UINT_32.
  void canonicalizeOp(uint32_t numOutputs) override;
  // Refuses an op with other than one input, then the IrOp default.
  void resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) override;
};

class LayerNormOp : public OpClass<LayerNormOp> {
 public:
  static constexpr const char* kType = "LayerNorm";

  using OpClass::OpClass;
  // "epsilon" 0.001 when absent, then requires "axes".
  static void checkAttributes(IrAttributes& attrs);

  // 5 x the product of the last three output extents.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // Replaces "axes" by a UINT_32 tensor of its values with negative ones resolved against
  // input 0's rank (no range check).
  void canonicalizeOp(uint32_t numOutputs) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class RMSNormOp : public OpClass<RMSNormOp> {
 public:
  static constexpr const char* kType = "RmsNorm";

  using OpClass::OpClass;
  // "epsilon" 1e-6 when absent, then requires "axes".
  static void checkAttributes(IrAttributes& attrs);

  // Refuses dynamic inputs, else input 0's dims.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Input 0's shape with its dynamic axes.
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
