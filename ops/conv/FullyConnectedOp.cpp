/*
 * Registers and implements the FullyConnected op: attribute defaults, MAC and parameter counts,
 * output-shape inference and resizing. Weight extents for shapes come from the axis order's
 * extractFcWeightsDims as [output features, input features], while the counts multiply the raw
 * weight dims. Every count and derived extent is formed wide and checked before it is narrowed.
 */
#include "ops/conv/FullyConnectedOp.hpp"

#include <stdexcept>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/conv/ExtentArithmetic.hpp"

namespace modeltools::ops {

namespace {

// Built during static initialization, this ties kType to create so the op can be made by its type
// name.
const OpRegistration fullyConnectedRegistration(FullyConnectedOp::kType, &FullyConnectedOp::create);

}  // namespace

void FullyConnectedOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<bool>(kKeepDims, false);
  attrs.addIfAbsent<bool>(kTransposeA, false, IrAttrUsageType::IR_ATTR_USAGE_LEGACY);
  attrs.addIfAbsent<bool>(kTransposeB, true, IrAttrUsageType::IR_ATTR_USAGE_LEGACY);
  attrs.addIfAbsent<std::string>(kBiasOpName, "bias", IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
}

uint64_t FullyConnectedOp::macs(const AxisOrderPtr&) {
  // Example: weights [10, 64] give 640 MACs; weights without dims give the empty product 1.
  return checkedCount(wideProduct(requireInputs(*this, 2, "macs")[1]->dims()), "macs",
                      "FullyConnectedOp", *this, "MAC count");
}

uint64_t FullyConnectedOp::paramsCount(const AxisOrderPtr&) {
  const auto inputs = requireInputs(*this, 2, "paramsCount");
  WideExtent count = wideProduct(inputs[1]->dims());
  if (inputs.size() >= 3) {
    const auto& bias = inputs[2]->dims();
    if (bias.empty()) {
      throwError<std::invalid_argument>("paramsCount", "Bias ", inputs[2]->name(), " of op ",
                                        getName(), " has no dims.");
    }
    // Only the first bias extent is added, whatever the bias rank.
    count += bias[0];
  }
  return checkedCount(count, "paramsCount", "FullyConnectedOp", *this, "Parameter count");
}

std::vector<std::vector<uint32_t>> FullyConnectedOp::inferOutputShapes(
    const AxisOrderPtr& axisOrder, uint32_t) {
  const char* method = "inferOutputShapes";
  const auto inputs = requireInputs(*this, 2, method);
  const auto& data = inputs[0]->dims();
  const auto weights = axisOrder->extractFcWeightsDims(inputs[1]->dims());
  // Checked before the data so that the row division below never divides by zero.
  if (weights[0] == 0 || weights[1] == 0) {
    throwError<std::invalid_argument>(method, "FullyConnected op ", getName(), ": weights ",
                                      inputs[1]->name(), " must not have a zero extent.");
  }
  if (data.empty()) {
    throwError<std::invalid_argument>(method, "FullyConnected op ", getName(), ": data ",
                                      inputs[0]->name(), " needs at least one dimension.");
  }
  // Rank-1 data yields [F] whatever keep_dims says.
  if (data.size() == 1) return {{weights[0]}};
  if (getAttrs()->getAttr<bool>(kKeepDims)) {
    std::vector<uint32_t> dims = data;
    dims.back() = weights[0];
    return {dims};
  }
  // Integer division of the element count by N: data [2, 3, 4] with N 12 gives 24 / 12 = 2, so [2,
  // F].
  return {{checkedExtent(wideProduct(data) / weights[1], method, {"FullyConnected op", &getName()},
                         "Output rows"),
           weights[0]}};
}

void FullyConnectedOp::resizeOp(const AxisOrderPtr& axisOrder, uint32_t) {
  const char* method = "resizeOp";
  const auto inputs = requireInputs(*this, 2, method);
  const auto output = requireOutputs(*this, 1, method)[0];
  std::vector<uint32_t> dims = output->dims();
  // leading counts the output dims before the feature extent; an output of rank 0 or 1 has none
  // and is refused.
  const std::size_t leading = dims.empty() ? 0 : dims.size() - 1;
  if (leading == 0) {
    throwError<std::runtime_error>(method, "FullyConnected layer name ", getName(),
                                   "can not be resized");
  }
  const auto& data = inputs[0]->dims();
  if (data.size() < leading) {
    throwError<std::runtime_error>(method, "Layer ", getName(), ": data ", inputs[0]->name(),
                                   " has ", data.size(), " dimensions, but the output keeps ",
                                   leading, " leading ones.");
  }
  const uint32_t features = dims.back();
  // The data dims from leading onward must multiply to the weights' input width; example: output
  // [1, 10] and data [8, 4, 4] give leading 1 and size 16.
  const WideExtent size = wideProduct(data, leading);
  const auto weights = axisOrder->extractFcWeightsDims(inputs[1]->dims());
  if (size != weights[1]) {
    throwError<std::runtime_error>(method, "Layer ", getName(), ": mismatch between size of input",
                                   " (", wideText(size), ") and width of weight matrix (",
                                   weights[1], ")");
  }
  if (features != weights[0]) {
    throwError<std::runtime_error>(method, "Layer ", getName(),
                                   ": mismatch between number of output features (", features,
                                   " and height of weight matrix", " (", weights[0], ")");
  }
  // Only the leading extents change: in the example the output becomes [8, 10], keeping its
  // feature extent.
  for (std::size_t i = 0; i < leading; ++i) dims[i] = data[i];
  output->setShape(dims);
}

}  // namespace modeltools::ops
