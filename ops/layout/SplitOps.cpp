/*
 * Shape rules for Split, Pack and Unpack. Each canonicalizeOp resolves a signed INT_32 "axis" and
 * writes it back as UINT_32; Split also fills in an empty "split_index", and Unpack fills in
 * "num". Each inferOutputShapes then reads the UINT_32 axis, so canonicalisation has to come
 * first. Split checks its axis through the shared splitInputDims helper in canonicalisation,
 * inference and resizeOp. Pack and Unpack check theirs inline and report through
 * throwIncorrectAxis.
 */
#include "ops/layout/SplitOps.hpp"

#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/layout/LayoutOpSupport.hpp"

namespace modeltools::ops {

namespace {

// Each op type's name is paired with its create function by a namespace-scope OpRegistration,
// built during static initialisation.
const OpRegistration splitRegistration(SplitOp::kType, &SplitOp::create);
const OpRegistration packRegistration(PackOp::kType, &PackOp::create);
const OpRegistration unpackRegistration(UnpackOp::kType, &UnpackOp::create);

// Unpack makes one output per position along its axis: an extent above this (the most outputs
// the Python API lets one op have) is refused before the copies of the dims are made.
constexpr uint32_t kMaxUnpackOutputs = 1U << 20;

// Input 0's dims with the split axis checked against them.
std::vector<uint32_t> splitInputDims(const IrOp& op, int64_t axis, const char* method) {
  // The dims are input 0's. The axis is taken as int64_t so callers can pass a resolved unsigned
  // axis, or a signed one still negative after resolution, which is then refused.
  std::vector<uint32_t> dims = requireInputShapes(op, 1, method)[0];
  if (axis < 0 || axis >= static_cast<int64_t>(dims.size())) {
    throwError<std::invalid_argument>(method, "SplitOp ", op.getName(), " axis ", axis,
                                      " is out of range for rank ", dims.size(), ".");
  }
  return dims;
}

}  // namespace

// ---- Split ----

void SplitOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kAxis);
  attrs.assertAttrExists(kSplitIndex);
}

void SplitOp::canonicalizeOp(uint32_t numOutputs) {
  const char* method = "canonicalizeOp";
  IrOp::canonicalizeOp(numOutputs);
  IrAttributes& attrs = *getAttrs();
  const auto splitIndex = attrWordTensor(attrs, kSplitIndex, method);
  int64_t axis = attrs.getAttr<int32_t>(kAxis);
  const uint32_t rank = requireInputs(*this, 1, method)[0]->shape().rank();
  // Resolution adds the rank once: with rank 3, -1 becomes 2 and -4 becomes -1, which
  // splitInputDims then refuses. The check runs before the write-back, so a refused axis stays
  // INT_32.
  if (axis < 0) axis += rank;
  const std::vector<uint32_t> dims = splitInputDims(*this, axis, method);
  attrs.add<uint32_t>(kAxis, static_cast<uint32_t>(axis));
  // A non-empty split_index is kept as given; its cuts are only checked later, in
  // inferOutputShapes.
  if (splitIndex->elements() != 0) return;

  const uint32_t extent = dims[static_cast<size_t>(axis)];
  if (numOutputs == 0 || extent % numOutputs != 0) {
    throwError<std::invalid_argument>(method, "SplitOp ", getName(), " cannot split axis ", axis,
                                      " equally amongst ", numOutputs, " outputs.");
  }
  // Equal split: extent 12 over 3 outputs gives step 4 and cuts {4, 8}, stored as a UINT_32 tensor
  // of dims {2}. Extent 10 over 3 outputs, or any extent over 0 outputs, is refused above.
  const uint32_t step = extent / numOutputs;
  std::vector<uint32_t> cuts;
  for (uint32_t i = 1; i < numOutputs; ++i) cuts.push_back(i * step);
  replaceWithUint32Tensor(attrs, kSplitIndex, {numOutputs - 1}, cuts);
}

std::vector<std::vector<uint32_t>> SplitOp::inferOutputShapes(const AxisOrderPtr&,
                                                              uint32_t numOutputs) {
  const char* method = "inferOutputShapes";
  const auto splitIndex = attrWordTensor(*getAttrs(), kSplitIndex, method);
  const uint32_t axis = getAttrs()->getAttr<uint32_t>(kAxis);
  const std::vector<uint32_t> dims = splitInputDims(*this, axis, method);
  const uint32_t extent = dims[axis];
  const uint64_t values = splitIndex->elements();
  // Fewer outputs than pieces are allowed: output i ends at cut i, so the tail past the last used
  // cut belongs to no output. With extent 10 and cuts {3, 7}, three outputs get 3, 4 and 3 on the
  // axis, and two outputs get 3 and 4.
  if (numOutputs > values + 1) {
    throwError<std::invalid_argument>(method, "SplitOp ", getName(), " has ", numOutputs,
                                      " outputs, but its split_index ", splitIndex->name(),
                                      " gives only ", values + 1, " pieces.");
  }
  std::vector<std::vector<uint32_t>> shapes;
  uint32_t begin = 0;
  for (uint32_t i = 0; i < numOutputs; ++i) {
    const uint32_t end = i < values ? readWord<uint32_t>(*splitIndex, i) : extent;
    if (end > extent) {
      throwError<std::invalid_argument>(method, "SplitOp ", getName(), " split_index value ", end,
                                        " at index ", i, " is past the extent ", extent,
                                        " of axis ", axis, ".");
    }
    // Equal consecutive cuts pass and give a piece of extent 0 on the axis.
    if (end < begin) {
      throwError<std::invalid_argument>(method, "SplitOp ", getName(),
                                        " split_index values must ascend, but ", end, " at index ",
                                        i, " follows ", begin, ".");
    }
    shapes.push_back(dims);
    shapes.back()[axis] = end - begin;
    begin = end;
  }
  return shapes;
}

void SplitOp::resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) {
  const char* method = "resizeOp";
  const uint32_t axis = getAttrs()->getAttr<uint32_t>(kAxis);
  const std::vector<uint32_t> dims = splitInputDims(*this, axis, method);
  uint64_t sum = 0;
  bool outputsHaveAxis = true;
  // Every output must reach the axis; once one does not, the sum stops growing and the resize is
  // refused. The sum is 64-bit, wider than the 32-bit extents it adds.
  for (const auto& output : getOutputs()) {
    const auto& outputDims = output->dims();
    outputsHaveAxis = outputsHaveAxis && axis < outputDims.size();
    if (outputsHaveAxis) sum += outputDims[axis];
  }
  if (!outputsHaveAxis || sum != dims[axis]) {
    throwError<std::invalid_argument>(
        method, "Unable to resize op ", getName(), " of type ", getType(),
        " due to mismatch between input dimension and sum of output dimensions along split "
        "axis.");
  }
  IrOp::resizeOp(axisOrder, numOutputs);
}

std::vector<uint32_t> SplitOp::convert_sizes_to_indices(const std::vector<uint32_t>& sizes) {
  std::vector<uint32_t> indices;
  WideExtent sum = 0;
  // The last size never enters a sum, so sizes {3, 4, 3} give cuts {3, 7}. The running sum is
  // checked against kMaxExtent before it is narrowed to 32 bits.
  for (size_t i = 0; i + 1 < sizes.size(); ++i) {
    sum += sizes[i];
    if (sum > kMaxExtent) {
      throwError<std::overflow_error>("convert_sizes_to_indices", "Split index ", i,
                                      ", the sum of sizes 0 to ", i, ", is ", wideText(sum),
                                      ", which does not fit in 32 bits.");
    }
    indices.push_back(static_cast<uint32_t>(sum));
  }
  return indices;
}

// ---- Pack ----

void PackOp::checkAttributes(IrAttributes& attrs) { attrs.assertAttrExists(kAxis); }

void PackOp::canonicalizeOp(uint32_t numOutputs) {
  // Negative values count from rank + 1, but -rank is the lowest accepted (it becomes 1).
  const char* method = "canonicalizeOp";
  const int32_t axis = getAttrs()->getAttr<int32_t>(kAxis);
  const uint32_t rank = requireInputs(*this, 1, method)[0]->shape().rank();
  // Negative axes count from rank + 1 because the output has one more axis. With rank 3, -1
  // becomes 3 (appended last) and -3 becomes 1, while -4 would be 0 and is refused; 0 to 3 pass
  // unchanged and 4 is refused.
  const int64_t resolved = axis < 0 ? static_cast<int64_t>(axis) + rank + 1 : axis;
  if ((axis < 0 && resolved < 1) || resolved > rank) {
    throwIncorrectAxis(method, "PackOp ", *this, " axis = ", axis, rank);
  }
  // The resolved axis is written before the base call, so the base canonicalisation runs only once
  // the axis is accepted.
  getAttrs()->add<uint32_t>(kAxis, static_cast<uint32_t>(resolved));
  IrOp::canonicalizeOp(numOutputs);
}

std::vector<std::vector<uint32_t>> PackOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  const char* method = "inferOutputShapes";
  const uint32_t axis = getAttrs()->getAttr<uint32_t>(kAxis);
  const auto shapes = requireInputShapes(*this, 1, method);
  std::vector<uint32_t> dims = shapes[0];
  if (axis > dims.size()) {
    throwIncorrectAxis(method, "PackOp ", *this, " axis = ", axis,
                       static_cast<uint32_t>(dims.size()));
  }
  // Only input 0's dims are used, and the new extent is the input count: four inputs of [2, 3]
  // with axis 1 give [2, 4, 3].
  dims.insert(dims.begin() + axis, static_cast<uint32_t>(shapes.size()));
  return {dims};
}

// ---- Unpack ----

void UnpackOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kAxis);
  // Filling in 0 lets canonicalizeOp read "num" unconditionally; there, 0 is replaced by the
  // axis's extent.
  attrs.addIfAbsent<int32_t>(kNum, 0, IrAttrUsageType::IR_ATTR_USAGE_LEGACY);
}

void UnpackOp::canonicalizeOp(uint32_t numOutputs) {
  IrAttributes& attrs = *getAttrs();
  attrs.getAttr<int32_t>(kAxis);  // "axis" is read before "num"
  const int32_t num = attrs.getAttr<int32_t>(kNum);
  const uint32_t axis = resolveAxisBelowRank(*this, kAxis, "UnpackOp ", " axis = ");
  // The extent is read on the resolved axis: for input [2, 5, 3] with the axis resolved to 1 and
  // num 0, "num" becomes 5.
  const uint32_t extent = getInputs()[0]->dims()[axis];
  attrs.add<uint32_t>(kAxis, axis);
  // "num" is the IR's own count: it stays out of the runtime's record whatever usage it had.
  attrs.add<uint32_t>(kNum, num == 0 ? extent : static_cast<uint32_t>(num),
                      IrAttrUsageType::IR_ATTR_USAGE_LEGACY);
  IrOp::canonicalizeOp(numOutputs);
}

std::vector<std::vector<uint32_t>> UnpackOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  const char* method = "inferOutputShapes";
  const uint32_t axis = getAttrs()->getAttr<uint32_t>(kAxis);
  std::vector<uint32_t> dims = requireInputShapes(*this, 1, method)[0];
  if (axis >= dims.size()) {
    throwIncorrectAxis(method, "UnpackOp ", *this, " axis = ", axis,
                       static_cast<uint32_t>(dims.size()));
  }
  // The output count comes from the input's extent, not from "num": input [2, 5, 3] with axis 1
  // gives five dims lists [2, 3], and an extent of 0 gives none.
  const uint32_t count = dims[axis];
  if (count > kMaxUnpackOutputs) {
    throwError<std::invalid_argument>(method, "UnpackOp ", getName(), " would have ", count,
                                      " outputs, above the limit of ", kMaxUnpackOutputs, ".");
  }
  dims.erase(dims.begin() + axis);
  return std::vector<std::vector<uint32_t>>(count, dims);
}

}  // namespace modeltools::ops
