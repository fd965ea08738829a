// The base of every operation node of the IR: a name, a type name, a shared attribute map and
// ordered weak links to the input and output tensors, with the virtual operations through which
// the graph asks an op for its shapes, data types, axis formats and counts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ir/IrAttributes.hpp"
#include "ir/IrEnums.hpp"
#include "ir/IrTensorShape.hpp"
#include "ir/SmallList.hpp"
#include "zil/ZilTypes.hpp"

namespace modeltools {
class AxisOrder;
class IrTensor;
}  // namespace modeltools

namespace modeltools::ops {

class IrOp;

// What IrOp::accept calls: once per input tensor (direction 0), once per output tensor
// (direction 1), then once for the op. The returned texts are not used by accept.
class IrOpVisitor {
 public:
  virtual ~IrOpVisitor() = default;
  virtual std::string visitTensor(const std::shared_ptr<IrTensor>& tensor, uint32_t direction,
                                  void* context) = 0;
  virtual std::string visitOp(IrOp& op, void* context) = 0;
};

// Ops are shared through std::shared_ptr; weak_from_this() gives the identity that the
// translator's caches keep of an op (empty for an op not owned by a shared pointer).
class IrOp : public std::enable_shared_from_this<IrOp> {
 public:
  using TensorPtr = std::shared_ptr<IrTensor>;
  using TensorList = std::vector<std::shared_ptr<IrTensor>>;
  using AxisOrderPtr = std::shared_ptr<AxisOrder>;

  // No attribute map (getAttrs() is empty), no tensors.
  IrOp(const std::string& name, const std::string& type);
  // Shares the attribute map, which must be present (std::invalid_argument otherwise). When it
  // holds "quantizable", every constant tensor of its tensor attributes is made quantizable or
  // not accordingly.
  IrOp(const std::string& name, const std::string& type,
       const std::shared_ptr<IrAttributes>& attributes);
  // As above, then setInputTensors(inputs).
  IrOp(const std::string& name, const std::string& type,
       const std::shared_ptr<IrAttributes>& attributes, const TensorList& inputs);
  // As above, then each output appended with the base addOutputTensor.
  IrOp(const std::string& name, const std::string& type,
       const std::shared_ptr<IrAttributes>& attributes, const TensorList& inputs,
       const TensorList& outputs);
  // Copies name, type, flag, axis formats and links; shares the attribute map. The copy lists
  // the outputs as the original does (noted on them as well); assignment lists the other's
  // outputs in place of its own.
  IrOp(const IrOp& other);
  IrOp& operator=(const IrOp& other);
  // Takes the op off the listers of its outputs (IrTensor::getOutputListers).
  virtual ~IrOp();

  // ---- Virtual operations (defaults are those of a plain op) ----
  virtual uint64_t macs(const AxisOrderPtr& axisOrder);
  virtual uint64_t paramsCount(const AxisOrderPtr& axisOrder);
  // Links the tensor as an output at index (-1 or the count appends). Overrides must still link.
  virtual void addOutputTensor(const TensorPtr& tensor, int32_t index = -1);
  // Normalises the attributes for numOutputs outputs and sets the canonicalized flag; the base
  // only sets the flag.
  virtual void canonicalizeOp(uint32_t numOutputs);
  // Static output extents; the base gives one entry per input, a copy of its dims.
  virtual std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                               uint32_t numOutputs);
  // One shape per output; the base refuses dynamic inputs, then wraps inferOutputShapes.
  virtual std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                             uint32_t numOutputs);
  // numOutputs entries: the base gives input 0's data type with INT_64 narrowed to INT_32;
  // an op without inputs gets ZIL_DATATYPE_UNDEFINED entries.
  virtual std::vector<Zil_DataType_t> inferOutputDatatypes(uint32_t numOutputs);
  // numOutputs entries: the base gives input 0's unquantized data type unchanged; an op without
  // inputs gets ZIL_DATATYPE_UNDEFINED entries.
  virtual std::vector<Zil_DataType_t> getDefaultOutputDtypes(uint32_t numOutputs);
  virtual void overrideDataAxisFormats(const AxisOrderPtr& axisOrder);
  virtual void populateOutputAxisFormats(const AxisOrderPtr& axisOrder,
                                         const std::map<std::string, InputEncoding>& inputEncodings,
                                         bool timeSeries);
  // Throws std::invalid_argument when the op is not well-formed.
  virtual void validateOp();
  // Re-derives the output shapes (inferOutputTensorShapes) and assigns them to the outputs.
  virtual void resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs);

  // ---- Accessors ----
  const std::string& getName() const { return name; }
  void setName(const std::string& newName) { name = newName; }
  const std::string& getType() const {
    return *reinterpret_cast<const std::string*>(typeAndFlag & ~kCanonicalizedBit);
  }
  // The shared attribute map; empty for an op built from (name, type) only.
  const std::shared_ptr<IrAttributes>& getAttrs() const { return attributes; }
  // The attribute map for reading; an op without one reads as an empty map.
  const IrAttributes& getAttrsOrEmpty() const;
  // The attribute map for writing; an op without one gets a new empty map first.
  IrAttributes& getOrCreateAttrs();
  bool isCanonicalized() const { return (typeAndFlag & kCanonicalizedBit) != 0; }
  void setCanonicalized(bool value) {
    typeAndFlag = (typeAndFlag & ~kCanonicalizedBit) | (value ? kCanonicalizedBit : 0);
  }

  // ---- Tensor links ----
  // Every link locked, in order; an empty or expired link throws std::runtime_error.
  TensorList getInputs() const;
  TensorList getOutputs() const;
  // Inputs become the tensors, and the recorded input axis formats their current formats.
  void setInputTensors(const TensorList& tensors);
  // Clears the outputs, then adds each tensor through the virtual addOutputTensor(tensor, -1).
  void setOutputTensors(const TensorList& tensors);
  void addInputTensor(const TensorPtr& tensor, int32_t index = -1);
  // Index outside the list: std::out_of_range.
  void setInputTensor(const TensorPtr& tensor, uint32_t index);
  void removeInputTensor(uint32_t index);
  // Removes every position holding the tensor (the same object).
  void removeInputTensor(const TensorPtr& tensor);
  void replaceInputTensor(const TensorPtr& oldTensor, const TensorPtr& newTensor);
  // Records the format for input index and sets it on that input tensor; an index outside the
  // inputs throws std::invalid_argument.
  void setInputAxisFormat(const AxisFormat& format, uint32_t index);
  void setOutputTensor(const TensorPtr& tensor, uint32_t index);
  void removeOutputTensor(uint32_t index);
  void removeOutputTensor(const TensorPtr& tensor);
  void replaceOutputTensor(const TensorPtr& oldTensor, const TensorPtr& newTensor);
  // The distinct linked tensors, ordered by address.
  std::set<TensorPtr> getInputTensorSet() const;
  std::set<TensorPtr> getOutputTensorSet() const;

  // ---- Derived views ----
  std::vector<std::vector<uint32_t>> getInputShapes() const;
  std::vector<std::vector<uint32_t>> getOutputShapes() const;
  // The current axis format of each input tensor, read from the tensors.
  std::vector<int32_t> getInputAxisFormats() const;
  // The input axis formats recorded by the op, one per input.
  using AxisFormatList = SmallList<int32_t, 2>;
  const AxisFormatList& getStoredInputAxisFormats() const { return inputAxisFormats; }
  // Product of the last n extents, widened to 64 bits; 1 when n <= 0 or n exceeds the rank.
  static uint64_t productOfLastDims(const std::vector<uint32_t>& dims, int32_t n);

  // ---- Op affinity ----
  // Stored as the INT_32 attribute "op_affinity" with supplemental usage.
  void setOpAffinity(const IrOpAffinity& affinity);
  // UNSET when the op has no "op_affinity" attribute.
  IrOpAffinity getOpAffinity() const;

  void accept(IrOpVisitor& visitor, void* context);

  // Changes with every change of the tensor links (inputs, outputs, recorded input formats).
  uint64_t getLinkStamp() const { return linkStamp; }

  // Equal names, equal types, and equal attribute maps (or both without one).
  friend bool operator==(const IrOp& a, const IrOp& b);
  friend bool operator!=(const IrOp& a, const IrOp& b) { return !(a == b); }

 private:
  using Link = std::weak_ptr<IrTensor>;

  // Every change of the output links goes through these, so that each output tensor's listers
  // hold the op once per link that holds the tensor. Noting may fail (out of memory) and then
  // changes nothing; forgetting never fails, and skips a tensor that is gone.
  void noteListing(const TensorPtr& tensor);
  void forgetListing(const Link& link) noexcept;
  void forgetAllListings() noexcept;
  // Notes the op on the tensor of every output link, or on none of them when one fails.
  void noteAllListings();

  std::string name;
  // Op types are few: each is kept once for the process, and an op points at its type. The
  // copy is aligned, so the lowest bit of its address is free: it holds the canonicalized flag.
  static_assert(alignof(std::string) > 1);
  static constexpr uintptr_t kCanonicalizedBit = 1;
  uintptr_t typeAndFlag;
  std::shared_ptr<IrAttributes> attributes;
  AxisFormatList inputAxisFormats;
  SmallList<Link, 2> inputs;
  SmallList<Link, 1> outputs;
  uint64_t linkStamp = 0;
};

std::ostream& operator<<(std::ostream& out, const IrOp& op);

}  // namespace modeltools::ops
