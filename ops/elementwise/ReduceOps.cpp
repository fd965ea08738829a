/*
 * Implements ReduceOp and MomentsOp and registers a factory for each. Both read the "axes"
 * attribute tensor word by word: ReduceOp refuses a repeated raw value at construction, and
 * canonicalizeOp replaces the axes with values resolved against input 0's rank as UINT_32. Shape
 * inference and output-format assignment read the axes as unsigned, so a negative axis not yet
 * resolved by canonicalizeOp matches no dimension. Without keep_dims, a reduction over exactly the
 * spatial axes of input 0's layout makes output 0 NC. MomentsOp gives two outputs with the same
 * reduced shape and input 0's data type.
 */
#include "ops/elementwise/ReduceOps.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/elementwise/ElementwiseSupport.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration momentsRegistration(MomentsOp::kType, &MomentsOp::create);
const OpRegistration reduceRegistration(ReduceOp::kType, &ReduceOp::create);

constexpr const char* kAxes = "axes";
constexpr const char* kKeepDims = "keep_dims";
constexpr const char* kReduceType = "reduce_type";

// The first extent of the loaded 32-bit "axes" tensor entries, read as T.
template <typename T>
std::vector<T> axesValues(const IrOp& op, const char* method) {
  // getAttrsOrEmpty lets an op without an attribute map reach the lookup for "axes".
  const auto axes = attrWordTensor(op.getAttrsOrEmpty(), kAxes, method);
  if (axes->dims().empty()) {
    throwError<std::invalid_argument>(method, op.getType(), " op ", op.getName(), ": axes tensor ",
                                      axes->name(), " has no dims.");
  }
  std::vector<T> values;
  // Only the first extent gives the entry count.
  const uint32_t count = axes->dims()[0];
  values.reserve(count);
  // readWord<T> reads the same 32-bit word as T: int32_t before canonicalisation, uint32_t after
  // it.
  for (uint32_t i = 0; i < count; ++i) values.push_back(readWord<T>(*axes, i));
  return values;
}

// A layout paired with its spatial axes, in the order a matching axes list must start with.
struct LayoutPattern {
  AxisFormat format;
  std::vector<uint32_t> axes;
};

const std::array<LayoutPattern, 6>& spatialPatterns() {
  // The function-local static is built once, on the first call; each format appears once, so at
  // most one entry can match a given input format.
  static const std::array<LayoutPattern, 6> patterns{{
      {AxisFormat::NCDHW, {2, 3, 4}},
      {AxisFormat::NDHWC, {1, 2, 3}},
      {AxisFormat::NCHW, {2, 3}},
      {AxisFormat::NHWC, {1, 2}},
      {AxisFormat::NCF, {2}},
      {AxisFormat::NFC, {1}},
  }};
  return patterns;
}

}  // namespace

// ---- Reduce ----

ReduceOp::ReduceOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs)
    : OpClass(name, attrs) {
  // Duplicates are compared as raw stored values, before canonicalizeOp resolves negative ones.
  std::vector<int32_t> seen;
  for (const int32_t axis : axesValues<int32_t>(*this, "ReduceOp")) {
    if (std::find(seen.begin(), seen.end(), axis) != seen.end()) {
      throwError<std::invalid_argument>("ReduceOp", "ReduceOp (", name, ") axes ", axis,
                                        " can't be repeated");
    }
    seen.push_back(axis);
  }
}

ReduceOp::ReduceOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                   const TensorList& inputs)
    : ReduceOp(name, attrs) {
  setInputTensors(inputs);
}

void ReduceOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kReduceType);
  // Presence alone is not enough: reduce_type must also be stored as a supplemental attribute.
  if (!attrs.isSupplAttr(kReduceType)) {
    throwError<std::invalid_argument>("ReduceOp", kReduceType,
                                      " attribute must be set as supplemental attribute");
  }
  attrs.assertAttrExists(kAxes);
  attrs.addIfAbsent<bool>(kKeepDims, false);
}

void ReduceOp::canonicalizeOp(uint32_t numOutputs) {
  const std::vector<int32_t> axes = axesValues<int32_t>(*this, "canonicalizeOp");
  const int64_t rank = requireInputs(*this, 1, "canonicalizeOp")[0]->shape().rank();
  std::vector<uint32_t> resolved;
  resolved.reserve(axes.size());
  for (const int32_t axis : axes) {
    // Worked example: with rank 4, axes {-1, 1} become {3, 1}, and -5 resolves to -1 and is
    // refused.
    const int64_t value = axis < 0 ? axis + rank : axis;
    if (value < 0 || value > rank) {
      throwError<std::invalid_argument>("canonicalizeOp",
                                        "Reduce param axis must be >= 0 and <= rank(input[0]) ",
                                        rank, ", but get:", value);
    }
    resolved.push_back(static_cast<uint32_t>(value));
  }
  // The resolved list replaces "axes" as a one-dimensional UINT_32 tensor sized by its entry
  // count.
  replaceWithUint32Tensor(getOrCreateAttrs(), kAxes, {static_cast<uint32_t>(resolved.size())},
                          resolved);
  IrOp::canonicalizeOp(numOutputs);
}

std::vector<std::vector<uint32_t>> ReduceOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                               uint32_t numOutputs) {
  refuseDynamicInputs(*this, "ReduceOp");
  // The qualified call always uses ReduceOp's own tensor-shape inference, not a subclass override.
  return dimsOf(ReduceOp::inferOutputTensorShapes(axisOrder, numOutputs));
}

std::vector<IrTensorShape> ReduceOp::inferOutputTensorShapes(const AxisOrderPtr&, uint32_t) {
  const IrTensorShape input = requireInputs(*this, 1, "inferOutputTensorShapes")[0]->shape();
  const std::vector<uint32_t> values = axesValues<uint32_t>(*this, "inferOutputTensorShapes");
  // The set gives quick membership tests and merges any repeated axis.
  const std::set<uint32_t> axes(values.begin(), values.end());
  const bool keepDims = getAttrsOrEmpty().getAttr<bool>(kKeepDims);
  std::vector<uint32_t> dims;
  std::set<uint32_t> dynamicAxes;
  for (uint32_t j = 0; j < input.rank(); ++j) {
    if (axes.count(j) == 0) {
      // The dynamic flag is recorded at the output position, dims.size() before the push: input
      // [N?, 3, 5] reduced over axis 1 gives [N?, 5] with dynamic axis {0}. A reduced axis kept as
      // 1 is never dynamic.
      if (input.isDynamicDim(j)) dynamicAxes.insert(static_cast<uint32_t>(dims.size()));
      dims.push_back(input.dims()[j]);
    } else if (keepDims) {
      dims.push_back(1);
    }
  }
  // A full reduction without keep_dims leaves no extent: input [4, 5] over axes {0, 1} gives [1].
  if (dims.empty()) dims.push_back(1);
  return {IrTensorShape(std::move(dims), std::move(dynamicAxes))};
}

void ReduceOp::populateOutputAxisFormats(const AxisOrderPtr& axisOrder,
                                         const std::map<std::string, InputEncoding>& inputEncodings,
                                         bool timeSeries) {
  // Keeping dims preserves the rank, so the IrOp default assignment applies.
  if (getAttrsOrEmpty().getAttr<bool>(kKeepDims)) {
    IrOp::populateOutputAxisFormats(axisOrder, inputEncodings, timeSeries);
    return;
  }
  const std::vector<uint32_t> axes = axesValues<uint32_t>(*this, "populateOutputAxisFormats");
  const auto output = requireOutputs(*this, 1, "populateOutputAxisFormats")[0];
  const auto& stored = getStoredInputAxisFormats();
  AxisFormat format = AxisFormat::NONTRIVIAL;
  for (const auto& pattern : spatialPatterns()) {
    // Only the pattern of input 0's stored layout is compared; if no formats are stored, the
    // output stays NONTRIVIAL.
    if (stored.empty() || static_cast<AxisFormat>(stored[0]) != pattern.format) continue;
    // A list shorter than the layout's pattern does not match it.
    if (axes.size() >= pattern.axes.size() &&
        std::equal(pattern.axes.begin(), pattern.axes.end(), axes.begin())) {
      format = AxisFormat::NC;
    }
  }
  // Only output 0 receives the format.
  output->setAxisFormat(format);
}

// ---- Moments ----

void MomentsOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kAxes);
  // Unlike ReduceOp, keep_dims has no default here and must already be present.
  attrs.assertAttrExists(kKeepDims);
}

std::vector<std::vector<uint32_t>> MomentsOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  const std::vector<uint32_t> input = requireInputs(*this, 1, "inferOutputShapes")[0]->dims();
  const std::vector<uint32_t> axes =
      readAllAttrWords<uint32_t>(getAttrsOrEmpty(), kAxes, "inferOutputShapes");
  const bool keepDims = getAttrsOrEmpty().getAttr<bool>(kKeepDims);
  std::vector<uint32_t> dims;
  // No [1] fallback: input [2, 3, 4] over axis 1 without keep_dims gives [2, 4], but reducing
  // every axis gives an empty shape.
  for (uint32_t j = 0; j < input.size(); ++j) {
    if (std::find(axes.begin(), axes.end(), j) == axes.end()) {
      dims.push_back(input[j]);
    } else if (keepDims) {
      dims.push_back(1);
    }
  }
  // The mean and the variance get the same dims.
  return {dims, dims};
}

std::vector<Zil_DataType_t> MomentsOp::inferOutputDatatypes(uint32_t) {
  const Zil_DataType_t dataType = requireInputs(*this, 1, "inferOutputDatatypes")[0]->dataType();
  // Both outputs take input 0's data type unchanged.
  return {dataType, dataType};
}

}  // namespace modeltools::ops
