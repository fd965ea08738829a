// The 1-D, 2-D and 3-D transposed convolutions: data [batch, spatial..., channels] (in the graph's
// axis order), weights [kernel..., I, O]; the output has "group" * O channels. Shape inference
// honours a requested "output_size" and rewrites "pad_amount" and "output_padding" as the explicit
// UINT_32 values the strategy stands for.
#pragma once

#include <memory>
#include <string>

#include "ops/OpClass.hpp"
#include "ops/conv/TransposeConvOp.hpp"

namespace modeltools::ops {

class BaseTransposeConv1dOp : public TransposeConvOp {
 public:
  BaseTransposeConv1dOp(const std::string& name, const std::string& type,
                        const std::shared_ptr<IrAttributes>& attrs);
  // Kernel, I and the last three data extents (the batch included), divided by "group".
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // One entry in the order's NFC layout; rewrites "pad_amount" [2] and "output_padding" [1].
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class BaseTransposeConv2dOp : public TransposeConvOp {
 public:
  BaseTransposeConv2dOp(const std::string& name, const std::string& type,
                        const std::shared_ptr<IrAttributes>& attrs);
  // Kernel extents, I and the data extents after the batch, divided by "group".
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // One entry in the order's NHWC layout; rewrites "pad_amount" [2, 2] and "output_padding" [2].
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class BaseTransposeConv3dOp : public TransposeConvOp {
 public:
  BaseTransposeConv3dOp(const std::string& name, const std::string& type,
                        const std::shared_ptr<IrAttributes>& attrs);
  // Kernel extents, I and the data extents after the batch, divided by "group".
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // One entry in the order's NDHWC layout with "dilation"; rewrites "pad_amount" [3, 2] and
  // "output_padding" [3].
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

// Ops made by the registry are checked and defaulted as by the (name, attributes) constructor.
class TransposeConv1dOp : public OpClass<TransposeConv1dOp, BaseTransposeConv1dOp> {
 public:
  static constexpr const char* kType = "TransposeConv1d";

  using OpClass::OpClass;
  TransposeConv1dOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                    const TensorList& inputs, const TensorList& outputs);
  static void checkAttributes(IrAttributes& attrs);
};

// Ops made by the registry are neither checked nor defaulted.
class TransposeConv2dOp : public OpClass<TransposeConv2dOp, BaseTransposeConv2dOp> {
 public:
  static constexpr const char* kType = "TransposeConv2d";

  using OpClass::OpClass;
  static void checkAttributes(IrAttributes& attrs);
};

// Ops made by the registry are checked and defaulted as by the (name, attributes) constructor.
class TransposeConv3dOp : public OpClass<TransposeConv3dOp, BaseTransposeConv3dOp> {
 public:
  static constexpr const char* kType = "TransposeConv3d";

  using OpClass::OpClass;
  TransposeConv3dOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                    const TensorList& inputs, const TensorList& outputs);
  static void checkAttributes(IrAttributes& attrs);
};

}  // namespace modeltools::ops
