// Split, Pack and Unpack: ops that cut a tensor into pieces along an axis or stack tensors along
// a new one. Their "axis" (and Unpack's "num") is INT_32 until canonicalised and UINT_32 after,
// so each op is canonicalised once, before shape inference.
//
//   Split   cuts input 0 along "axis" at the positions of the tensor "split_index" (ascending,
//           absolute; empty asks for equal pieces), one piece per output;
//   Pack    stacks its inputs (all of input 0's shape) along a new axis "axis" of the output;
//   Unpack  removes "axis", one output per position along it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class SplitOp : public OpClass<SplitOp> {
 public:
  static constexpr const char* kType = "Split";
  static constexpr const char* kAxis = "axis";
  static constexpr const char* kSplitIndex = "split_index";

  using OpClass::OpClass;
  // Requires "axis" and "split_index".
  static void checkAttributes(IrAttributes& attrs);

  // Sets the flag, resolves a negative "axis" against input 0's rank (an axis outside the rank
  // is refused) and writes it back as UINT_32; an empty "split_index" becomes the numOutputs - 1
  // cut positions of an equal split.
  void canonicalizeOp(uint32_t numOutputs) override;
  // numOutputs dims lists, the pieces between consecutive cuts. Refuses an axis outside the
  // input's rank, more outputs than pieces and cuts that descend or pass the axis's extent.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Allowed only while the outputs' extents on the axis add up to the input's.
  void resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) override;

  // The cut positions that split pieces of the given sizes: the running sums of every size but
  // the last (a sum past 32 bits is refused); fewer than two sizes give none.
  static std::vector<uint32_t> convert_sizes_to_indices(const std::vector<uint32_t>& sizes);
};

class PackOp : public OpClass<PackOp> {
 public:
  static constexpr const char* kType = "Pack";
  static constexpr const char* kAxis = "axis";

  using OpClass::OpClass;
  // Requires "axis".
  static void checkAttributes(IrAttributes& attrs);

  // Accepts "axis" from -rank to rank of input 0; a negative value a becomes a + rank + 1.
  // Sets the flag only on success.
  void canonicalizeOp(uint32_t numOutputs) override;
  // One dims list: input 0's with the number of inputs inserted at "axis".
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class UnpackOp : public OpClass<UnpackOp> {
 public:
  static constexpr const char* kType = "UnPack";
  static constexpr const char* kAxis = "axis";
  static constexpr const char* kNum = "num";

  using OpClass::OpClass;
  // Requires "axis"; writes "num" = 0 (INT_32, legacy usage) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // Accepts "axis" from -rank to rank - 1; "num" 0 becomes the extent on the axis. Both are
  // written back as UINT_32, "num" with legacy usage (the runtime's UnPack takes no "num"); the
  // flag is set only on success.
  void canonicalizeOp(uint32_t numOutputs) override;
  // One dims list per position along "axis": input 0's without that axis.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
