// GRU layers over a sequence: input 0 of rank 3, [time, batch, features] when "time_major" is
// true and [batch, time, features] otherwise. Output 0 keeps input 0's first two extents and has
// "hidden_size" last; output 1 is [1, batch, hidden_size]. MergedWeightsGruOp, the merged-weights
// variant, gives its second output only when asked for two or more.
//
// Every constructor, the four-argument one included, writes the missing defaults into the shared
// attribute map in the order of the keys below, "hidden_size" being required after the first
// three.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class GruOp : public CheckedOpClass<GruOp> {
 public:
  static constexpr const char* kType = "Gru";
  static constexpr const char* kDirection = "direction";
  static constexpr const char* kLinearBeforeReset = "linear_before_reset";
  static constexpr const char* kTimeMajor = "time_major";
  static constexpr const char* kHiddenSize = "hidden_size";
  static constexpr const char* kH0InputName = "h_0_input_name";
  static constexpr const char* kActivation = "activation";
  static constexpr const char* kGateActivation = "gate_activation";
  static constexpr const char* kRecGateActivation = "rec_gate_activation";

  // Every constructor, the family's (name, type, attributes) one too, writes the defaults.
  using OpClass::OpClass;
  static void checkAttributes(IrAttributes& attrs);

  // [d0, d1, hidden_size] and [1, batch, hidden_size].
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  std::vector<Zil_DataType_t> inferOutputDatatypes(uint32_t numOutputs) override;
  // numOutputs times FLOAT_32.
  std::vector<Zil_DataType_t> getDefaultOutputDtypes(uint32_t numOutputs) override;
  // Input 0 TNF when "time_major", else the order's time-series format; later inputs NONTRIVIAL.
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;

 protected:
  // The name the messages give the class.
  virtual const char* className() const { return "GruOp"; }
  // Whether output 1 is given only when two or more outputs are asked for.
  virtual bool secondOutputOnRequest() const { return false; }

 private:
  // Input 0's dims, refusing any rank but 3.
  std::vector<uint32_t> sequenceInput(const char* method) const;
};

class MergedWeightsGruOp : public CheckedOpClass<MergedWeightsGruOp, GruOp> {
 public:
  static constexpr const char* kType = "MergedWeightsGru";

  using OpClass::OpClass;

  // numOutputs times FLOAT_32, without the virtual call.
  std::vector<Zil_DataType_t> inferOutputDatatypes(uint32_t numOutputs) override;

 protected:
  const char* className() const override { return "MergedWeightsGruOp"; }
  bool secondOutputOnRequest() const override { return true; }
};

}  // namespace modeltools::ops
