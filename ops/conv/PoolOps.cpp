/*
 * Implements the 1-, 2- and 3-dimensional pooling ops on a shared PoolOp base.
 * checkAndDefaultAttrs validates and defaults the attributes, inferPoolShapes computes each
 * spatial output length with pooledLength and then the paddings that produce those lengths,
 * writing them back into "pad_amount", and countMacs derives MAC counts from the output and
 * filter. Lengths follow the padding strategy: implicit same ignores the given paddings, valid and
 * the floor strategies round down, and every other strategy rounds up, dropping one window when
 * the last would start past the padded input.
 */
#include "ops/conv/PoolOps.hpp"

#include <iostream>
#include <stdexcept>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/conv/ExtentArithmetic.hpp"
#include "ops/conv/SpatialLayout.hpp"

namespace modeltools::ops {

namespace {

// Each registration ties the op's kType to its create factory at static initialization.
const OpRegistration pool1dRegistration(Pool1dOp::kType, &Pool1dOp::create);
const OpRegistration pool2dRegistration(Pool2dOp::kType, &Pool2dOp::create);
const OpRegistration pool3dRegistration(Pool3dOp::kType, &Pool3dOp::create);

using Strategy = IrPaddingStrategies;

// A zero stride would divide by zero in the length and padding arithmetic.
void requireStride(uint32_t stride, const char* method) {
  if (stride == 0) {
    throwError<std::invalid_argument>(method, "Stride must be at least 1, but is 0.");
  }
}

using Wide = WideExtent;

bool isImplicitSame(Strategy strategy) {
  return strategy == Strategy::PADDING_SIZE_IMPLICIT_SAME_BEGIN ||
         strategy == Strategy::PADDING_SIZE_IMPLICIT_SAME_END;
}

// The quotient of numerator / divisor (divisor above 0) rounded down and up, for either sign of
// the numerator: what the single-precision rounding gives wherever the float values are exact.
Wide floorDivide(Wide numerator, Wide divisor) {
  // C++ division truncates toward zero, so an inexact negative quotient is moved one down:
  // floorDivide(-3, 2) is -2, and ceilDivide(3, 2) moves 1 up to 2.
  const Wide quotient = numerator / divisor;
  return (numerator % divisor != 0 && numerator < 0) ? quotient - 1 : quotient;
}
Wide ceilDivide(Wide numerator, Wide divisor) {
  const Wide quotient = numerator / divisor;
  return (numerator % divisor != 0 && numerator > 0) ? quotient + 1 : quotient;
}

// Any strategy but SAME_BEGIN maps to SameEnd; it is only reached with the two implicit same
// strategies.
WindowPadding sameSource(Strategy strategy) {
  return strategy == Strategy::PADDING_SIZE_IMPLICIT_SAME_BEGIN ? WindowPadding::SameBegin
                                                                : WindowPadding::SameEnd;
}

// Entries 0 to count - 1 of a 32-bit attribute tensor, refusing a shorter tensor.
std::vector<uint32_t> windowWords(const IrAttributes& attrs, const char* key, uint32_t count,
                                  const char* messageName, const std::string& opName,
                                  const char* method) {
  // The element count is checked first so that readAttrWords is not asked for more words than the
  // tensor holds.
  const auto tensor = attrWordTensor(attrs, key, method);
  if (tensor->elements() < count) {
    throwError<std::invalid_argument>(method, messageName, " ", opName, ": Attribute ", key,
                                      " holds ", tensor->elements(), " values, but ", count,
                                      " are needed.");
  }
  return readAttrWords<uint32_t>(attrs, key, method, count);
}

}  // namespace

// Both constructors forward the same three values to IrOp; they differ only in argument order.
PoolOp::PoolOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
               const std::string& type)
    : IrOp(name, type, attrs) {}

PoolOp::PoolOp(const std::string& name, const std::string& type,
               const std::shared_ptr<IrAttributes>& attrs)
    : IrOp(name, type, attrs) {}

void PoolOp::overrideDataAxisFormats(const AxisOrderPtr& axisOrder) {
  overrideDataInputFormat(*this, *axisOrder);
}

uint32_t PoolOp::calcOutputDim(uint32_t input, uint32_t filter, uint32_t padBegin, uint32_t padEnd,
                               uint32_t stride, IrPaddingStrategies strategy) {
  // Without an owner, refusal messages start right after the method name.
  return pooledLength(input, filter, padBegin, padEnd, stride, strategy, "calcOutputDim", {});
}

bool PoolOp::roundsUp(IrPaddingStrategies strategy) {
  // Every strategy outside these five rounds up, PADDING_SIZE_EXPLICIT, the default, included.
  return !isImplicitSame(strategy) && strategy != Strategy::PADDING_SIZE_IMPLICIT_VALID &&
         strategy != Strategy::PADDING_SIZE_EXPLICIT_RIGHTHANDED &&
         strategy != Strategy::PADDING_SIZE_EXPLICIT_FLOOR;
}

uint32_t PoolOp::pooledLength(uint32_t input, uint32_t filter, uint32_t padBegin, uint32_t padEnd,
                              uint32_t stride, IrPaddingStrategies strategy, const char* method,
                              const ExtentOwner& context) {
  requireStride(stride, "calcOutputDim");
  // Paddings are summed wide; span is the room the window start has on the padded input,
  // non-negative once requireWindowInside passes.
  const Wide padding = Wide{padBegin} + padEnd;
  const Wide span = Wide{input} + padding - filter;
  Wide output = 0;
  bool beyondBorder = false;
  if (isImplicitSame(strategy)) {
    // The given paddings play no part; the last window always starts inside the input.
    output = ceilDivide(input, stride);
  } else {
    const bool valid = strategy == Strategy::PADDING_SIZE_IMPLICIT_VALID;
    // No position: a window wider than the padded input is refused under every such strategy.
    requireWindowInside(input, filter, padBegin, padEnd, method, context, "Filter");
    // Example: input 8, filter 3, no paddings, stride 2, span 5: valid gives ceil(6 / 2) = 3,
    // rounding up gives ceil(5 / 2) + 1 = 4, and the floor strategies give 5 / 2 + 1 = 3.
    if (valid) {
      output = ceilDivide(span + 1, stride);
    } else if (roundsUp(strategy)) {
      output = ceilDivide(span, stride) + 1;
    } else {
      output = span / stride + 1;
    }
    // Ceil rounding may place the last window beyond the border: one window less.
    beyondBorder = Wide{stride} * (output - 1) - padding >= input;
  }
  const Wide length = beyondBorder ? output - 1 : output;
  // Paddings near 2^32 with a stride of 1 can push the length past 32 bits; it is refused rather
  // than narrowed.
  if (length > kMaxExtent) {
    throwError<std::overflow_error>(method, context, "Output extent ",
                                    static_cast<uint64_t>(length), " (input ", input, ", filter ",
                                    filter, ", paddings ", padBegin, " and ", padEnd, ", stride ",
                                    stride, ") does not fit in 32 bits.");
  }
  if (beyondBorder) {
    // The decrement is reported on standard output, not as an error.
    std::cout << "calcOutputDim: Output dim for pool layer beyond border, decrementing from "
              << static_cast<int64_t>(output) << " to " << static_cast<int64_t>(length)
              << std::endl;
  }
  return static_cast<uint32_t>(length);
}

std::vector<uint32_t> PoolOp::calc_pool_padding_size(uint32_t input, uint32_t output,
                                                     uint32_t stride, uint32_t filter,
                                                     IrPaddingStrategies strategy,
                                                     uint32_t padBegin, uint32_t padEnd) {
  // Non-same strategies return the given paddings unchanged; same strategies ignore them and split
  // the reach of the given output.
  if (!isImplicitSame(strategy)) return {padBegin, padEnd};
  const auto pads = windowPaddings({input, filter, stride, output}, sameSource(strategy), 0, 0,
                                   "calc_pool_padding_size", {});
  return {pads[0], pads[1]};
}

std::vector<uint32_t> PoolOp::calc_same_padding_size(uint32_t input, uint32_t filter,
                                                     uint32_t dilation, uint32_t stride,
                                                     bool largerFirst) {
  requireStride(stride, "calc_same_padding_size");
  // Floor division keeps input 0 at output 0; truncating (0 - 1) / stride would give 0 and so
  // output 1.
  const Wide output = floorDivide(Wide{input} - 1, stride) + 1;
  // The window covers the dilated filter, filter + (filter - 1)(dilation - 1). Example: input 7,
  // filter 3, dilation 2, stride 2: output 4, total 6 + 2 + 3 - 7 = 4, split {2, 2}.
  const Wide total =
      (output - 1) * stride + (Wide{filter} - 1) * (Wide{dilation} - 1) + filter - Wide{input};
  // A negative total: the strided window never reaches past the input.
  if (total < 0) return {0, 0};
  const auto smaller = static_cast<uint32_t>(total / 2);
  const uint32_t larger =
      checkedExtent(total - total / 2, "calc_same_padding_size", {}, "The padding");
  if (largerFirst) return {larger, smaller};
  return {smaller, larger};
}

void PoolOp::checkAndDefaultAttrs(IrAttributes& attrs, const char* messageName, bool poolTypeRules,
                                  IrAttrUsageType roundingUsage) {
  attrs.assertAttrExists(kPoolType);
  // A pool_type that exists but is not supplemental is refused too.
  if (!attrs.isSupplAttr(kPoolType)) {
    throwError<std::invalid_argument>(messageName, kPoolType,
                                      " attribute must be set as supplemental attr");
  }
  // The runtime's L2 pooling always rounds its window count down: by default the op does too.
  Strategy strategy = Strategy::PADDING_SIZE_EXPLICIT;
  // Pool3d passes false, so its pool type adds no defaults or requirements here.
  if (poolTypeRules) {
    const std::string& poolType = attrs.getAttr<std::string>(kPoolType);
    if (poolType == kL2Pool2d) {
      attrs.addIfAbsent<uint32_t>(kP, 2, IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
      strategy = Strategy::PADDING_SIZE_EXPLICIT_FLOOR;
    } else if (poolType == kPoolAvg2d) {
      attrs.assertAttrExists(kCountPadForEdges);
    }
  }
  attrs.assertAttrExists(kFilterSize);
  attrs.assertAttrExists(kStride);
  attrs.assertAttrExists(kPadAmount);
  // Added only when absent, so an existing strategy or rounding mode overrides the pool-type
  // default above.
  attrs.addIfAbsent<uint32_t>(kRoundingMode, 0, roundingUsage);
  attrs.addIfAbsent<uint8_t>(kPaddingSizeStrategy, static_cast<uint8_t>(strategy),
                             IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
}

std::vector<std::vector<uint32_t>> PoolOp::inferPoolShapes(const AxisOrderPtr& axisOrder,
                                                           uint32_t numOutputs,
                                                           uint32_t spatialAxes, bool scalarWindow,
                                                           const char* messageName) {
  const char* method = "inferOutputShapes";
  const auto inputs = requireInputs(*this, 1, method);
  // Entry 0, then the spatial extents, then entry spatialAxes + 1, which formatSpatialDims passes
  // through around the new lengths.
  const auto data = axisOrder->extractSpatialDims(inputs[0]->dims());
  requireSpatialRank(data, spatialAxes, "Pooling", getName(), getType(), "data", method);
  IrAttributes& attrs = *getAttrs();
  std::vector<uint32_t> filter;
  std::vector<uint32_t> stride;
  // Pool1d reads a single filter and stride value; the others read one word per spatial axis.
  if (scalarWindow) {
    filter.push_back(attrs.getAttr<uint32_t>(kFilterSize));
    stride.push_back(attrs.getAttr<uint32_t>(kStride));
  } else {
    filter = windowWords(attrs, kFilterSize, spatialAxes, messageName, getName(), method);
    stride = windowWords(attrs, kStride, spatialAxes, messageName, getName(), method);
  }
  // Paddings are stored as begin, end for each axis, 2 * spatialAxes words.
  const auto given =
      windowWords(attrs, kPadAmount, 2 * spatialAxes, messageName, getName(), method);
  const auto strategy = static_cast<Strategy>(attrs.getAttr<uint8_t>(kPaddingSizeStrategy));

  std::vector<uint32_t> lengths;
  for (uint32_t axis = 0; axis < spatialAxes; ++axis) {
    const ExtentOwner owner{messageName, &getName(), nullptr, axis};
    lengths.push_back(pooledLength(data[1 + axis], filter[axis], given[2 * axis],
                                   given[2 * axis + 1], stride[axis], strategy, method, owner));
  }
  // The paddings that give the lengths. The runtime's L2 pooling takes no rounding mode: where
  // the strategy rounded up, its end padding reaches as far as the last window does.
  WindowPadding source = attrs.getAttr<std::string>(kPoolType) == kL2Pool2d
                             ? WindowPadding::GivenToLastWindow
                             : WindowPadding::Given;
  // Same strategies override the source, for L2 pooling as well, so the given paddings are
  // replaced by the split reach.
  if (isImplicitSame(strategy)) source = sameSource(strategy);
  std::vector<uint32_t> pads;
  // Second pass: the lengths just found serve as each axis's output count in windowPaddings.
  for (uint32_t axis = 0; axis < spatialAxes; ++axis) {
    const ExtentOwner owner{messageName, &getName(), nullptr, axis};
    const auto pair = windowPaddings({data[1 + axis], filter[axis], stride[axis], lengths[axis]},
                                     source, given[2 * axis], given[2 * axis + 1], method, owner);
    pads.insert(pads.end(), pair.begin(), pair.end());
  }
  const std::vector<uint32_t> padDims =
      spatialAxes == 1 ? std::vector<uint32_t>{2} : std::vector<uint32_t>{spatialAxes, 2};
  // The attribute is overwritten with the derived paddings, shape [2] for one axis or [axes, 2]; a
  // later pass reads these as the given ones.
  replaceWithUint32Tensor(attrs, kPadAmount, padDims, pads);
  // Every requested output gets the same shape.
  return std::vector<std::vector<uint32_t>>(
      numOutputs, formatSpatialDims(*axisOrder, data[0], lengths, data[spatialAxes + 1]));
}

uint64_t PoolOp::countMacs(const char* messageName, uint32_t windowAxes) const {
  // Example: output [1, 4, 4, 8] gives 128, and an average 3 x 3 filter makes it 1152; an output
  // rank below 3 gives 1 here.
  WideExtent count = wideProductOfLast(requireOutputs(*this, 1, "macs")[0]->dims(), 3);
  if (windowAxes != 0) {
    count = cappedProduct(
        count, wideProduct(readAttrWords<uint32_t>(*this, kFilterSize, "macs", windowAxes)));
  }
  return checkedCount(count, "macs", {messageName, &getName()}, "MAC count");
}

void Pool1dOp::checkAttributes(IrAttributes& attrs) {
  // Pool1d's rounding mode is a core attribute, Pool2d's a supplemental one.
  checkAndDefaultAttrs(attrs, "Pool1dOp", true, IrAttrUsageType::IR_ATTR_USAGE_CORE);
}

uint64_t Pool1dOp::macs(const AxisOrderPtr&) { return countMacs("Pool1dOp", 0); }

std::vector<std::vector<uint32_t>> Pool1dOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                               uint32_t numOutputs) {
  return inferPoolShapes(axisOrder, numOutputs, 1, true, "Pool1dOp");
}

void Pool2dOp::checkAttributes(IrAttributes& attrs) {
  checkAndDefaultAttrs(attrs, "Pool2dOp", true, IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
}

uint64_t Pool2dOp::macs(const AxisOrderPtr&) {
  const std::string& poolType = getAttrs()->getAttr<std::string>(kPoolType);
  // Average pooling counts the window too, L2 only the output elements, and any other type gives
  // 0.
  if (poolType == kPoolAvg2d) return countMacs("Pool2dOp", 2);
  if (poolType == kL2Pool2d) return countMacs("Pool2dOp", 0);
  return 0;
}

std::vector<std::vector<uint32_t>> Pool2dOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                               uint32_t numOutputs) {
  return inferPoolShapes(axisOrder, numOutputs, 2, false, "Pool2dOp");
}

void Pool3dOp::checkAttributes(IrAttributes& attrs) {
  checkAndDefaultAttrs(attrs, "Pool3dOp", false, IrAttrUsageType::IR_ATTR_USAGE_CORE);
}

uint64_t Pool3dOp::macs(const AxisOrderPtr&) {
  // Only kPoolAvg3d has a count, taken through countMacs with two window axes; other types give 0.
  if (getAttrs()->getAttr<std::string>(kPoolType) == kPoolAvg3d) return countMacs("Pool3dOp", 2);
  return 0;
}

std::vector<std::vector<uint32_t>> Pool3dOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                               uint32_t numOutputs) {
  return inferPoolShapes(axisOrder, numOutputs, 3, false, "Pool3dOp");
}

}  // namespace modeltools::ops
