// Ops whose output shape follows from one input and a few scalar attributes:
//
//   Arg            the index of the largest or smallest element ("arg_type" "Argmax" or
//                  "Argmin") along "axis"; the axis is dropped, or kept with extent 1 when
//                  "keep_dims" is set. Outputs are INT_32 (inferred) or UINT_32 (default);
//   CumulativeSum  a running sum; the output has the input's shape;
//   Buffer         the input's shape with dim "buffer_dim" set to "buffer_size".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class ArgOp : public IrOp {
 public:
  static constexpr const char* kType = "Arg";
  static constexpr const char* kArgType = "arg_type";

  // Requires "arg_type" to be exactly "Argmax" or "Argmin" (std::invalid_argument otherwise),
  // then "axis"; writes "keep_dims" = false when absent.
  ArgOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs);
  // The above, then exactly one input (std::invalid_argument otherwise).
  ArgOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
        const TensorList& inputs);
  // No check and no default: such an op knows no axis or keep-dims key, so it serves only the
  // counts that read neither.
  ArgOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
        const TensorList& inputs, const TensorList& outputs);

  static std::shared_ptr<IrOp> create(const std::string& name, std::shared_ptr<IrAttributes> attrs,
                                      const TensorList& inputs, const TensorList& outputs);

  // Needs exactly one input; accepts the axis in [-rank, rank) and writes it back as UINT_32.
  void canonicalizeOp(uint32_t numOutputs) override;
  // One dims list: [1] for a rank-1 input, else the input's dims without the axis (or with
  // extent 1 there under keep_dims).
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // [INT_32], whatever the count; the outputs add_op creates get it too.
  std::vector<Zil_DataType_t> inferOutputDatatypes(uint32_t numOutputs) override;
  std::vector<Zil_DataType_t> getDefaultOutputDtypes(uint32_t numOutputs) override;

  const std::string& getAxisParamName() const { return axisParamName; }
  const std::string& getKeepDimsParamName() const { return keepDimsParamName; }

 private:
  std::string axisParamName;
  std::string keepDimsParamName;
};

class CumSumOp : public CheckedOpClass<CumSumOp> {
 public:
  static constexpr const char* kType = "CumulativeSum";

  using OpClass::OpClass;
  // Writes "exclusive" and "reverse" = false when absent; "axis" is neither checked nor
  // defaulted.
  static void checkAttributes(IrAttributes& attrs);

  // One dims list: input 0's.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class BufferOp : public CheckedOpClass<BufferOp> {
 public:
  static constexpr const char* kType = "Buffer";
  static constexpr const char* kBufferSize = "buffer_size";
  static constexpr const char* kBufferDim = "buffer_dim";

  using OpClass::OpClass;
  // Requires "buffer_size" and "buffer_dim"; writes "stride" = 1, "buffer_padding" = 0 and
  // "mode" = 0 (UINT_32) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // One dims list: input 0's with dim "buffer_dim" (below the rank) set to "buffer_size".
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
