/*
 * Registers the Pad op, checks its attributes and infers its output shape from the "pad_amount"
 * attribute tensor, which must hold a begin and an end amount for each axis of the data. Data
 * formats follow the axis order's default for input 0.
 */
#include "ops/conv/PadOp.hpp"

#include <stdexcept>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/conv/ExtentArithmetic.hpp"
#include "ops/conv/SpatialLayout.hpp"

namespace modeltools::ops {

namespace {
const OpRegistration padRegistration(PadOp::kType, &PadOp::create);
}  // namespace

void PadOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kPadAmount);
  attrs.assertAttrExists(kScheme);
  attrs.addIfAbsent<float>(kPadConstantValue, 0.0f);
}

std::vector<std::vector<uint32_t>> PadOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  const char* method = "inferOutputShapes";
  const std::vector<uint32_t> data = requireInputs(*this, 1, method)[0]->dims();
  const IrAttributes& attrs = *getAttrs();
  const auto& padDims = attrs.getStaticTensor(kPadAmount)->dims();
  if (padDims.size() < 2) {
    throwError<std::invalid_argument>(method, "Input Pad shape for op ", getName(),
                                      " must have 2 dimensions [rank, 2], but has ", padDims.size(),
                                      ".");
  }
  if (padDims[1] != 2) {
    throwError<std::invalid_argument>(method, "Input Pad shape for op ", getName(),
                                      " dims()[1] must be equal with 2, but get:", padDims[1]);
  }
  // With the two checks above, this makes 2 * rank words available to read below.
  if (padDims[0] != data.size()) {
    throwError<std::invalid_argument>(method, "Input Pad shape :", padDims[0], " for op ",
                                      getName(), "must be equal with Input[0] rank :", data.size());
  }
  // Word 2 * axis is the begin amount and 2 * axis + 1 the end amount of that axis.
  const auto amounts = readAttrWords<uint32_t>(attrs, kPadAmount, method, 2 * data.size());
  std::vector<uint32_t> dims = data;
  for (std::size_t axis = 0; axis < dims.size(); ++axis) {
    const uint32_t begin = amounts[2 * axis];
    const uint32_t end = amounts[2 * axis + 1];
    // An amount is read as unsigned or, where that does not fit, as a two's-complement negative
    // amount (2^32 - 1 takes one away); the extent must fit 32 bits under one of the readings.
    const WideExtent grown = WideExtent{dims[axis]} + begin + end;
    const WideExtent shrunk =
        WideExtent{dims[axis]} + static_cast<int32_t>(begin) + static_cast<int32_t>(end);
    // The unsigned reading wins whenever it fits. Example: extent 10 with begin 2 and end 2^32 - 1
    // overflows unsigned, but reads as 10 + 2 - 1 = 11.
    if (grown <= kMaxExtent) {
      dims[axis] = static_cast<uint32_t>(grown);
    } else if (shrunk >= 0 && shrunk <= kMaxExtent) {
      dims[axis] = static_cast<uint32_t>(shrunk);
    } else {
      // A result that fits neither reading, including one that shrinks below zero, is refused.
      throwError<std::overflow_error>(method, "Pad op ", getName(), ", axis ", axis, ": Extent ",
                                      dims[axis], " padded by ", begin, " and ", end,
                                      " does not fit in 32 bits.");
    }
  }
  return {dims};
}

void PadOp::overrideDataAxisFormats(const AxisOrderPtr& axisOrder) {
  overrideDataInputFormat(*this, *axisOrder);
}

}  // namespace modeltools::ops
