/*
 * Implements TopK, NonZero and OneHot. checkAttributes fills defaults, OneHot's canonicalizeOp
 * turns its signed axis into an unsigned one, and shape and type inference then read those
 * attributes. Shapes come from input 0's dims plus an attribute (k or depth), or from its element
 * count and rank. Types are fixed INT_32, input 0's type or the on-value's type. OneHot's
 * inferOutputShapes reads "axis" as UINT_32, so it expects canonicalizeOp to have run first.
 */
#include "ops/elementwise/SelectionOps.hpp"

#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

// Each registration ties an op type name to its factory while this file's statics are initialised.
const OpRegistration nonZeroRegistration(NonZeroOp::kType, &NonZeroOp::create);
const OpRegistration oneHotRegistration(OneHotOp::kType, &OneHotOp::create);
const OpRegistration topKRegistration(TopKOp::kType, &TopKOp::create);

constexpr const char* kAxis = "axis";
constexpr const char* kDepth = "depth";
constexpr const char* kOnValue = "on_value";

}  // namespace

// ---- TopK ----

void TopKOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists("k");
  attrs.addIfAbsent<bool>("largest", true);
}

std::vector<std::vector<uint32_t>> TopKOp::inferOutputShapes(const AxisOrderPtr&,
                                                             uint32_t numOutputs) {
  std::vector<uint32_t> dims = requireInputs(*this, 1, "inferOutputShapes")[0]->dims();
  const uint32_t k = getAttrsOrEmpty().getAttr<uint32_t>("k");
  // A rank-0 input has no last axis to replace, so its output is just [k]; for dims [2, 5] and k 3
  // every output is [2, 3].
  if (!dims.empty()) dims.pop_back();
  dims.push_back(k);
  return std::vector<std::vector<uint32_t>>(numOutputs, dims);
}

std::vector<Zil_DataType_t> TopKOp::outputDataTypes(const InputTypes& inputs, uint32_t numOutputs) {
  // Only input 0's type is read; a request for one output gets one entry, and a request for three
  // or more still gets a list of two.
  std::vector<Zil_DataType_t> types{inputs[0]};
  if (numOutputs >= 2) types.push_back(ZIL_DATATYPE_INT_32);
  return types;
}

// ---- NonZero ----

std::vector<std::vector<uint32_t>> NonZeroOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  const auto input = requireInputs(*this, 1, "inferOutputShapes")[0];
  const uint32_t rank = input->shape().rank();
  if (rank == 0) {
    throwError<std::runtime_error>("inferOutputShapes", "NonZeroOp ", getName(),
                                   " error: Expected NonZeroOp with nonzero input rank, got ", 0,
                                   ".");
  }
  // elements() refuses a count past 32 bits instead of wrapping it.
  const uint32_t count = input->elements();
  // A zero count would make a [0, rank] output, so an empty input is refused; for dims [2, 3] the
  // result is [6, 2].
  if (count == 0) {
    throwError<std::runtime_error>("inferOutputShapes", "NonZeroOp ", getName(),
                                   " error: Expected NonZeroOp with nonzero input elements, got ",
                                   0, ".");
  }
  return {{count, rank}};
}

std::vector<Zil_DataType_t> NonZeroOp::outputDataTypes(const InputTypes&, uint32_t) {
  return {ZIL_DATATYPE_INT_32};
}

void NonZeroOp::populateOutputAxisFormats(const AxisOrderPtr&,
                                          const std::map<std::string, InputEncoding>&, bool) {
  requireOutputs(*this, 1, "populateOutputAxisFormats")[0]->setAxisFormat(AxisFormat::NONTRIVIAL);
}

// ---- OneHot ----

void OneHotOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kDepth);
  attrs.addIfAbsent<int32_t>(kAxis, -1);
  attrs.addIfAbsent<float>(kOnValue, 1.0F);
  attrs.addIfAbsent<float>("off_value", 0.0F);
}

void OneHotOp::canonicalizeOp(uint32_t numOutputs) {
  IrAttributes& attrs = getOrCreateAttrs();
  const int32_t axis = attrs.getAttr<int32_t>(kAxis);
  const int64_t rank = requireInputs(*this, 1, "canonicalizeOp")[0]->shape().rank();
  // Negative axes count from one past the last axis, since the output gains a dimension: for rank
  // 2, axis -1 resolves to 2 (append) and -3 to 0, while 3 and -4 are refused.
  const int64_t resolved = axis < 0 ? axis + rank + 1 : axis;
  if (resolved < 0 || resolved > rank) {
    throwError<std::invalid_argument>("canonicalizeOp",
                                      "OneHot param axix must be <= rank(input[0]): ", rank,
                                      ", but get:", resolved);
  }
  attrs.add<uint32_t>(kAxis, static_cast<uint32_t>(resolved));
  IrOp::canonicalizeOp(numOutputs);
}

std::vector<std::vector<uint32_t>> OneHotOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  const IrAttributes& attrs = getAttrsOrEmpty();
  const uint32_t axis = attrs.getAttr<uint32_t>(kAxis);
  const uint32_t depth = attrs.getAttr<uint32_t>(kDepth);
  std::vector<uint32_t> dims = requireInputs(*this, 1, "inferOutputShapes")[0]->dims();
  if (axis > dims.size()) {  // an axis written through the attributes after canonicalisation
    throwError<std::invalid_argument>("inferOutputShapes", "OneHotOp ", getName(), " axis ", axis,
                                      " is past the input rank ", dims.size(), ".");
  }
  // For dims [3, 4], axis 2 and depth 5 the output is [3, 4, 5]; axis 0 gives [5, 3, 4].
  dims.insert(dims.begin() + axis, depth);
  return {dims};
}

std::vector<Zil_DataType_t> OneHotOp::inferOutputDatatypes(uint32_t numOutputs) {
  return OneHotOp::getDefaultOutputDtypes(numOutputs);
}

std::vector<Zil_DataType_t> OneHotOp::getDefaultOutputDtypes(uint32_t) {
  // A single entry whatever numOutputs is: the stored data type of "on_value", so the output type
  // follows how that attribute was written rather than input 0.
  return {getAttrsOrEmpty().getAttribute(kOnValue).getDataType()};
}

}  // namespace modeltools::ops
