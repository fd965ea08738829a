/*
 * Implements Lrn. Its MAC count and its shape check both branch on "region": zero means across
 * channels, any other value within a channel. checkAttributes supplies region and the float
 * coefficients, which macs and inferOutputShapes then read. resizeOp insists on one input and one
 * output before delegating to IrOp.
 */
#include "ops/elementwise/LrnOp.hpp"

#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {
const OpRegistration registration(LrnOp::kType, &LrnOp::create);
}  // namespace

void LrnOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists("radius");
  attrs.addIfAbsent<float>("alpha", 1.0F);
  attrs.addIfAbsent<float>("beta", 0.5F);
  attrs.addIfAbsent<float>("bias", 1.0F);
  attrs.addIfAbsent<uint32_t>("region", 0);
}

uint64_t LrnOp::macs(const AxisOrderPtr&) {
  const IrAttributes& attrs = getAttrsOrEmpty();
  const uint32_t region = attrs.getAttr<uint32_t>("region");
  if (region == 0) return outputMacs(*this, "LrnOp", 3, kAllButFirst);
  // Worked case: radius 2 gives width 5 and a factor of 25. Radius -3 gives width -5, whose
  // magnitude 5 is used. Widening to int64 first keeps 2 x radius + 1 from overflowing 32 bits.
  const int64_t width = 2 * static_cast<int64_t>(attrs.getAttr<int32_t>("radius")) + 1;
  const uint32_t magnitude = static_cast<uint32_t>(width < 0 ? -width : width);  // below 2^32
  const auto& dims = requireOutputs(*this, 1, "macs")[0]->dims();
  // The last dims.size() - 1 extents are all but the first. For output dims {1, 8, 16, 16}, P is
  // 2048, so radius 2 gives 51200 MACs.
  const WideExtent product = wideProductOfLast(dims, static_cast<int32_t>(dims.size()) - 1);
  return checkedCount(cappedProduct(product, WideExtent{magnitude} * magnitude), "macs", "LrnOp",
                      *this, "MAC count");
}

std::vector<std::vector<uint32_t>> LrnOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                            uint32_t numOutputs) {
  const uint32_t region = getAttrsOrEmpty().getAttr<uint32_t>("region");
  const uint32_t rank = requireInputs(*this, 1, "inferOutputShapes")[0]->shape().rank();
  if (region != 0 && rank != 4) {
    throwError<std::runtime_error>("inferOutputShapes", "LrnOp ", getName(),
                                   " error: Expected Input rank to be 4 for WITHIN LRN, got ", rank,
                                   ".");
  }
  return IrOp::inferOutputShapes(axisOrder, numOutputs);
}

void LrnOp::resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) {
  const std::size_t inputs = getInputs().size();
  const std::size_t outputs = getOutputs().size();
  if (inputs != outputs) {
    throwError<std::runtime_error>(
        "resizeOp", "LrnOp ", getName(),
        " error: Expected input counts == output counts, got input counts ", inputs,
        " != ", " output counts ", outputs, ".");
  }
  if (inputs != 1) {
    throwError<std::runtime_error>("resizeOp", "LrnOp ", getName(),
                                   " error: Expected exactly 1 input, got ", inputs, ".");
  }
  IrOp::resizeOp(axisOrder, numOutputs);
}

}  // namespace modeltools::ops
