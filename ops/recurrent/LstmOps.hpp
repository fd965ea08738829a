// LSTM layers. LstmOp runs over a single time step (input 0 of rank 2, [batch, input size]) or a
// sequence (rank 3) and takes its output sizes from the weights: C = input 1 extent 0 (cell
// units), H = input 4 extent 1 (output size). RolledLstmOp takes the sequence form only; its
// output layout follows the graph's axis order and its output size comes from an optional
// projection input 8, else "hidden_size".
//
// Every constructor, the four-argument one included, writes the missing defaults into the shared
// attribute map in the order of the keys below, "hidden_size" being required after the first ten.
// Extents are read through entryAt: a shape too short for an extent an operation reads raises
// std::out_of_range "vector". An op with fewer inputs (or outputs) than an operation reads is
// refused with std::invalid_argument naming the op and the count it needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class LstmOp : public CheckedOpClass<LstmOp> {
 public:
  static constexpr const char* kType = "Lstm";
  static constexpr const char* kDirection = "direction";
  static constexpr const char* kCellClipThreshold = "cell_clip_threshold";
  static constexpr const char* kOutputClipThreshold = "output_clip_threshold";
  static constexpr const char* kTimeMajor = "time_major";
  static constexpr const char* kInputGateQscale = "input_gate_qscale";
  static constexpr const char* kForgetGateQscale = "forget_gate_qscale";
  static constexpr const char* kCellGateQscale = "cell_gate_qscale";
  static constexpr const char* kOutputGateQscale = "output_gate_qscale";
  static constexpr const char* kHiddenStateOffset = "hidden_state_offset";
  static constexpr const char* kHiddenStateQscale = "hidden_state_qscale";
  static constexpr const char* kHiddenSize = "hidden_size";
  static constexpr const char* kResetStateAtTimeStep0 = "reset_state_at_time_step_0";
  static constexpr const char* kH0InputName = "h_0_input_name";
  static constexpr const char* kC0InputName = "c_0_input_name";
  static constexpr const char* kSequenceContinuationName = "sequence_continuation_name";
  static constexpr const char* kXStaticName = "x_static_name";

  // Every constructor, the family's (name, type, attributes) one too, writes the defaults.
  using OpClass::OpClass;
  static void checkAttributes(IrAttributes& attrs);

  // Rank 2: E x (4 x (I + E) + 3); rank 3: T x E x (4 x (F + E) + 3). Both counts are taken
  // whole and refused past 64 bits.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // Rank 2: 4 x C x (I + E + 1); rank 3: 4 x hidden_size x (F + E + 1).
  uint64_t paramsCount(const AxisOrderPtr& axisOrder) override;
  // Always three shapes: [d0, H] or [d0, d1, H], then [b, C] and [b, H].
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  std::vector<Zil_DataType_t> inferOutputDatatypes(uint32_t numOutputs) override;
  // numOutputs times FLOAT_32.
  std::vector<Zil_DataType_t> getDefaultOutputDtypes(uint32_t numOutputs) override;
  // Input 0 NF (rank 2) or the order's time-series format (rank 3); every later input NONTRIVIAL.
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;

 protected:
  // The name the messages give the class.
  virtual const char* className() const { return "LstmOp"; }
  // The rank the class expects in its messages.
  virtual const char* expectedRankText() const {
    return "2 for single timestep and 3 for multi timestep";
  }
  [[noreturn]] void throwRankError(const char* method, std::size_t rank) const;
  // The sequence formulas over (batch, time, feature) of input 0 and E = output 0 extent 2.
  uint64_t sequenceMacs(const AxisOrderPtr& axisOrder, const char* method) const;
  uint64_t sequenceParamsCount(const AxisOrderPtr& axisOrder, const char* method) const;
};

class RolledLstmOp : public CheckedOpClass<RolledLstmOp, LstmOp> {
 public:
  static constexpr const char* kType = "RolledLstm";

  using OpClass::OpClass;

  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  uint64_t paramsCount(const AxisOrderPtr& axisOrder) override;
  // The order's formatNtfDims(N, T, O), [N, hidden_size] and [N, O].
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;

 protected:
  const char* className() const override { return "RolledLstmOp"; }
  const char* expectedRankText() const override { return "3"; }

 private:
  // Input 0's dims, refusing any rank but 3.
  std::vector<uint32_t> sequenceInput(const char* method) const;
};

}  // namespace modeltools::ops
