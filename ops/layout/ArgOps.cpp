/*
 * Implements Arg, CumulativeSum and Buffer. ArgOp is built directly on IrOp: its two- and
 * three-argument constructors validate "arg_type", require "axis" and set the key names that
 * canonicalizeOp and inferOutputShapes read, while the registered factory goes through the
 * four-argument constructor. canonicalizeOp must precede inferOutputShapes, which reads the axis
 * as UINT_32. CumSum and Buffer use checkAttributes for defaults and derive their shapes from
 * input 0.
 */
#include "ops/layout/ArgOps.hpp"

#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/layout/LayoutOpSupport.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration argRegistration(ArgOp::kType, &ArgOp::create);
const OpRegistration cumSumRegistration(CumSumOp::kType, &CumSumOp::create);
const OpRegistration bufferRegistration(BufferOp::kType, &BufferOp::create);

// Refuses zero inputs as well as two or more; the count is passed in so callers can check either a
// constructor argument or the op's current inputs.
void requireOneInput(const ArgOp& op, std::size_t count, const char* method) {
  if (count != 1) {
    throwError<std::invalid_argument>(method, "ArgOp ", op.getName(),
                                      " error: ArgOp expect 1 ipnut, but the size of inputs is ",
                                      count);
  }
}

}  // namespace

// ---- Arg ----

ArgOp::ArgOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs)
    : IrOp(name, kType, attrs) {
  attrs->assertAttrExists(kArgType);
  const std::string& argType = attrs->getAttr<std::string>(kArgType);
  // The comparison is exact, so case variants such as "argmax" are refused.
  if (argType != "Argmax" && argType != "Argmin") {
    throwError<std::invalid_argument>("ArgOp", "ArgOp ", name,
                                      " error: Unrecognized ArgOp type: ", argType);
  }
  axisParamName = "axis";
  keepDimsParamName = "keep_dims";
  attrs->assertAttrExists(axisParamName);
  attrs->addIfAbsent<bool>(keepDimsParamName, false);
}

ArgOp::ArgOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
             const TensorList& inputs)
    : ArgOp(name, attrs) {
  // The count is checked before the inputs are attached, so a refused op never holds them.
  requireOneInput(*this, inputs.size(), "ArgOp");
  setInputTensors(inputs);
}

ArgOp::ArgOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
             const TensorList& inputs, const TensorList& outputs)
    : IrOp(name, kType, attrs) {
  setInputTensors(inputs);
  setOutputTensors(outputs);
}

std::shared_ptr<IrOp> ArgOp::create(const std::string& name, std::shared_ptr<IrAttributes> attrs,
                                    const TensorList& inputs, const TensorList& outputs) {
  return std::make_shared<ArgOp>(name, std::move(attrs), inputs, outputs);
}

void ArgOp::canonicalizeOp(uint32_t numOutputs) {
  const char* method = "canonicalizeOp";
  // The base canonicalisation runs before the input count is checked and the axis is resolved.
  IrOp::canonicalizeOp(numOutputs);
  requireOneInput(*this, getInputs().size(), method);
  getAttrs()->add<uint32_t>(
      axisParamName, resolveAxisBelowRank(*this, axisParamName, "ArgOp ", " axis provided: "));
}

std::vector<std::vector<uint32_t>> ArgOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  const char* method = "inferOutputShapes";
  const uint32_t axis = getAttrs()->getAttr<uint32_t>(axisParamName);
  const bool keepDims = getAttrs()->getAttr<bool>(keepDimsParamName);
  const std::vector<uint32_t> dims = requireInputShapes(*this, 1, method)[0];
  // A rank-1 input always yields [1], with or without keep_dims and whatever the axis.
  if (dims.size() == 1) return {{1}};
  // A rank-0 input skips both the check and the loop, giving an empty dims list.
  if (!dims.empty() && axis >= dims.size()) {
    throwIncorrectAxis(method, "ArgOp ", *this, " axis provided: ", axis,
                       static_cast<uint32_t>(dims.size()));
  }
  std::vector<uint32_t> out;
  // For dims [2, 3, 4] and axis 1 the output is [2, 4], or [2, 1, 4] under keep_dims.
  for (uint32_t i = 0; i < dims.size(); ++i) {
    if (i != axis) {
      out.push_back(dims[i]);
    } else if (keepDims) {
      out.push_back(1);
    }
  }
  return {out};
}

std::vector<Zil_DataType_t> ArgOp::inferOutputDatatypes(uint32_t) { return {ZIL_DATATYPE_INT_32}; }

std::vector<Zil_DataType_t> ArgOp::getDefaultOutputDtypes(uint32_t numOutputs) {
  // The qualified call bypasses virtual dispatch, so a subclass override of inferOutputDatatypes
  // does not change this default.
  return ArgOp::inferOutputDatatypes(numOutputs);
}

// ---- CumulativeSum ----

void CumSumOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<bool>("exclusive", false);
  attrs.addIfAbsent<bool>("reverse", false);
}

std::vector<std::vector<uint32_t>> CumSumOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  return {requireInputShapes(*this, 1, "inferOutputShapes")[0]};
}

// ---- Buffer ----

void BufferOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kBufferSize);
  attrs.assertAttrExists(kBufferDim);
  attrs.addIfAbsent<uint32_t>("stride", 1);
  attrs.addIfAbsent<uint32_t>("buffer_padding", 0);
  attrs.addIfAbsent<uint32_t>("mode", 0);
}

std::vector<std::vector<uint32_t>> BufferOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  const char* method = "inferOutputShapes";
  const uint32_t size = getAttrs()->getAttr<uint32_t>(kBufferSize);
  const uint32_t dim = getAttrs()->getAttr<uint32_t>(kBufferDim);
  std::vector<uint32_t> dims = requireInputShapes(*this, 1, method)[0];
  if (dim >= dims.size()) {
    throwError<std::invalid_argument>(method, "BufferOp ", getName(), " buffer_dim ", dim,
                                      " is out of range for rank ", dims.size(), ".");
  }
  // For dims [1, 10, 8], buffer_dim 1 and buffer_size 4 the output is [1, 4, 8]; the size may be
  // larger or smaller than the extent it replaces.
  dims[dim] = size;
  return {dims};
}

}  // namespace modeltools::ops
