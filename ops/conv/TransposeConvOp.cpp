/*
 * Implements the per-axis size arithmetic of transposed convolutions and the shape inference, MAC
 * count and attribute defaults that the 1-D, 2-D and 3-D ops share. inferTransposeConvShapes works
 * in two passes over the spatial axes. The first reads each axis's attributes, computes checked
 * output lengths and reconciles them with a requested "output_size", writing "output_padding" when
 * a requested axis is longer. The second reads the attributes again, so it sees that write, and
 * turns each axis's strategy into explicit paddings through calcExplicitPaddingSize. Both
 * "pad_amount" and "output_padding" are then written back, while "padding_size_strategy" is left
 * as it was.
 */
#include "ops/conv/TransposeConvOp.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/conv/ExtentArithmetic.hpp"
#include "ops/conv/SpatialLayout.hpp"

namespace modeltools::ops {

namespace {

using Strategy = IrPaddingStrategies;

// The two implicit same strategies give the same length and the same total padding; they differ
// only in which side receives the larger half.
bool isImplicitSame(Strategy strategy) {
  return strategy == Strategy::PADDING_SIZE_IMPLICIT_SAME_BEGIN ||
         strategy == Strategy::PADDING_SIZE_IMPLICIT_SAME_END;
}

// The span a dilated kernel covers. For example, kernel 3 with dilation 2 gives 2 * 2 + 1 = 5.
uint32_t effectiveKernel(uint32_t kernel, uint32_t dilation) { return dilation * (kernel - 1) + 1; }

// A single-precision value truncated toward zero to 64 bits; the low 32 bits.
uint32_t truncated(float value) { return static_cast<uint32_t>(static_cast<int64_t>(value)); }

// The attributes of one spatial axis, read in the order the arithmetic takes them.
struct AxisAttrs {
  // Words 2 * axis and 2 * axis + 1 of "pad_amount", which holds a begin and an end pair for each
  // axis, flattened.
  uint32_t padBegin;
  uint32_t padEnd;
  uint32_t stride;
  // One byte for the whole op, so every axis reads the same strategy.
  Strategy strategy;
  uint32_t outputPadding;
  // Stays 1 when the op reads no dilation, so the effective kernel equals the kernel.
  uint32_t dilation;
};

// Called twice for each axis by inferTransposeConvShapes, and the second call picks up any
// "output_padding" written in between.
AxisAttrs readAxis(const IrAttributes& attrs, uint32_t axis, bool withDilation, const char* method,
                   const std::string& opName) {
  AxisAttrs read{};
  read.padBegin =
      readAttrWord<uint32_t>(attrs, TransposeConvOp::kPadAmount, method, 2 * axis, opName);
  read.padEnd =
      readAttrWord<uint32_t>(attrs, TransposeConvOp::kPadAmount, method, 2 * axis + 1, opName);
  read.stride = readAttrWord<uint32_t>(attrs, TransposeConvOp::kStride, method, axis, opName);
  read.strategy =
      static_cast<Strategy>(attrs.getAttr<uint8_t>(TransposeConvOp::kPaddingSizeStrategy));
  read.outputPadding =
      readAttrWord<uint32_t>(attrs, TransposeConvOp::kOutputPadding, method, axis, opName);
  read.dilation =
      withDilation ? readAttrWord<uint32_t>(attrs, TransposeConvOp::kDilation, method, axis, opName)
                   : 1;
  return read;
}

// [begin pad, end pad, output padding] of a requested length: an output padding of the stride or
// more (which the runtime refuses) trades what it has too much against the paddings, the end pad
// first, which leaves the length as it is. A length within reach always gets below the stride.
void keepOutputPaddingBelowStride(std::vector<uint32_t>& pads, uint32_t stride) {
  // Returns unchanged when nothing is over. When both paddings together are smaller than the
  // excess, the output padding stays at the stride or more.
  if (stride == 0 || pads[2] < stride) return;
  // Example: stride 2 and pads [3, 1, 4] give an excess of 3. The end gives 1 and the begin gives
  // 2, leaving [1, 0, 1]. The length term -(3 + 1) + 4 = 0 becomes -(1 + 0) + 1 = 0, so the length
  // is the same.
  const uint32_t excess = pads[2] - (stride - 1);
  const uint32_t fromEnd = std::min(excess, pads[1]);
  const uint32_t fromBegin = std::min(excess - fromEnd, pads[0]);
  pads[1] -= fromEnd;
  pads[0] -= fromBegin;
  pads[2] -= fromEnd + fromBegin;
}

}  // namespace

TransposeConvOp::TransposeConvOp(const std::string& name, const std::string& type,
                                 const std::shared_ptr<IrAttributes>& attrs)
    : IrOp(name, type, attrs) {}

void TransposeConvOp::overrideDataAxisFormats(const AxisOrderPtr& axisOrder) {
  const auto inputs = requireInputs(*this, 2, "overrideDataAxisFormats");
  setInputAxisFormat(axisOrder->getDefaultAxisFormat(inputs[0]->shape().rank(), false), 0);
  setInputAxisFormat(axisOrder->getTransposeConvWeightsAxisFormat(inputs[1]->shape().rank()), 1);
}

uint32_t TransposeConvOp::calcOutputDim(uint32_t input, uint32_t kernel, uint32_t padBegin,
                                        uint32_t padEnd, uint32_t stride,
                                        IrPaddingStrategies strategy, uint32_t outputPadding,
                                        uint32_t dilation) {
  const uint32_t k = effectiveKernel(kernel, dilation);
  // Kernel, paddings and output padding play no part here. For example, input 4 with stride 2
  // gives 8.
  if (isImplicitSame(strategy)) return input * stride;
  // This is (input - 1) * stride + k written without the subtraction from input, so it agrees with
  // that form modulo 2^32.
  if (strategy == Strategy::PADDING_SIZE_IMPLICIT_VALID) return input * stride - stride + k;
  // Example: input 4, kernel 3, stride 2, paddings 1 and 1, output padding 1 and dilation 1 give 3
  // * 2 - 2 + 1 + 3 = 8.
  return (input - 1) * stride - (padBegin + padEnd) + outputPadding + k;
}

std::vector<uint32_t> TransposeConvOp::calcExplicitPaddingSize(
    uint32_t input, uint32_t output, uint32_t kernel, uint32_t stride, IrPaddingStrategies strategy,
    uint32_t padBegin, uint32_t padEnd, uint32_t outputPadding, uint32_t dilation) {
  // Exact: totals of 2^31 or more are paddings, not negative ones, and nothing wraps.
  const char* method = "calcExplicitPaddingSize";
  // The length with neither padding nor output padding. For example, input 4, kernel 3, stride 2
  // and dilation 1 give 2 + 6 + 1 = 9.
  const WideExtent unpadded = WideExtent{dilation} * (WideExtent{kernel} - 1) +
                              WideExtent{stride} * (WideExtent{input} - 1) + 1;
  if (!isImplicitSame(strategy)) {
    // VALID pads nothing; the others keep what they were given. An output of another length
    // (a requested one) is reached by the output padding or, when shorter, the end padding.
    if (strategy == Strategy::PADDING_SIZE_IMPLICIT_VALID) padBegin = padEnd = outputPadding = 0;
    // How far the requested output lies from the length the current values give. Example: unpadded
    // 9, paddings 1 and 1 and output padding 0 with output 8 give 8 - 7 = 1, so the output padding
    // becomes 1. With output 6 the result is -1, so the end padding becomes 2.
    const WideExtent missing = WideExtent{output} - (unpadded + outputPadding - padBegin - padEnd);
    if (missing > 0) {
      outputPadding = checkedExtent(outputPadding + missing, method, {}, "The output padding");
    } else if (missing < 0) {
      padEnd = checkedExtent(padEnd - missing, method, {}, "The padding");
    }
    return {padBegin, padEnd, outputPadding};
  }
  // Positive when the output is shorter than the unpadded length. For example, unpadded 9 and
  // output 8 give 1.
  const WideExtent needed = unpadded - output;
  const WideExtent total = needed + outputPadding;
  if (total >= 0) {
    // total is not negative here, so the division floors. first is the smaller half and second is
    // the larger; a total of 1 gives 0 and 1.
    const WideExtent half = total / 2;
    // This cast cannot lose bits whenever the check on second passes, because half never exceeds
    // total - half.
    const auto first = static_cast<uint32_t>(half);
    const uint32_t second = checkedExtent(total - half, method, {}, "The padding");
    // SAME_END puts the larger half at the end, for example [0, 1, op]; SAME_BEGIN gives [1, 0,
    // op].
    if (strategy == Strategy::PADDING_SIZE_IMPLICIT_SAME_END) return {first, second, outputPadding};
    return {second, first, outputPadding};
  }
  // How far the output padding can still grow while it stays below the stride.
  const WideExtent allowed = WideExtent{stride} - outputPadding - 1;
  // Example: input 4, kernel 1 and stride 2 give unpadded 7. Output 8 and output padding 0 then
  // give a total of -1 and allowed 1, so nothing is refused and the result is [0, 0, 1].
  if (allowed < -total) {
    throwError<std::invalid_argument>(
        method, "Unable to adjust TransposeConv implicit pad strategy. Got pad difference of ",
        wideText(-total), ", which is greater than the allowed pad difference ", wideText(allowed));
  }
  // No padding: under the implicit same strategies the given paddings play no part.
  return {0, 0, checkedExtent(-needed, method, {}, "The output padding")};
}

uint32_t TransposeConvOp::checkedOutputLength(uint32_t input, uint32_t kernel, uint32_t padBegin,
                                              uint32_t padEnd, uint32_t stride,
                                              IrPaddingStrategies strategy, uint32_t outputPadding,
                                              uint32_t dilation, const char* method,
                                              const ExtentOwner& context) {
  const WideExtent k = WideExtent{dilation} * (WideExtent{kernel} - 1) + 1;
  // Only the check matters; the wide k is used below.
  checkedExtent(k, method, context, "Effective kernel");
  WideExtent length = 0;
  if (isImplicitSame(strategy)) {
    // Computed wide, so a product past 32 bits reaches the final check instead of wrapping.
    length = WideExtent{input} * stride;
  } else if (strategy == Strategy::PADDING_SIZE_IMPLICIT_VALID) {
    length = (WideExtent{input} - 1) * stride + k;
  } else {
    const WideExtent unpadded = (WideExtent{input} - 1) * stride + outputPadding + k;
    // Paddings that take the whole output leave no position.
    if (WideExtent{padBegin} + padEnd >= unpadded) {
      throwError<std::invalid_argument>(method, context, "Paddings ", padBegin, " and ", padEnd,
                                        " are not shorter than the unpadded output of ",
                                        wideText(unpadded), ".");
    }
    length = unpadded - padBegin - padEnd;
  }
  return checkedExtent(length, method, context, "Output extent");
}

std::vector<uint32_t> TransposeConvOp::calc_padding_size(uint32_t a, uint32_t b, uint32_t c,
                                                         IrPaddingStrategies strategy,
                                                         std::vector<uint32_t> pads, uint32_t d) {
  // The pads argument is returned only here; the implicit same strategies ignore it.
  if (!isImplicitSame(strategy)) return pads;
  // The unsigned sum wraps modulo 2^32 before it is converted to float. Example: a 4, b 2, c 3 and
  // d 9 give 9 - 3 + 6 + 1 = 13, whose smaller half is 6, so SAME_END returns [6, 7] and
  // SAME_BEGIN returns [7, 6].
  const auto total = static_cast<float>(d - c + (a - 1) * b + 1);
  const float smaller = std::floor(0.5f * total);
  if (strategy == Strategy::PADDING_SIZE_IMPLICIT_SAME_END) {
    return {truncated(smaller), truncated(total - smaller)};
  }
  return {truncated(total - smaller), truncated(smaller)};
}

std::vector<uint32_t> TransposeConvOp::calc_same_padding_size(uint32_t, uint32_t a, uint32_t b,
                                                              uint32_t c, bool largerFirst,
                                                              uint32_t d) {
  // Example: a 4, d 2, c 3 and b 7 give 6 + 3 - 7 + 1 = 3, so half is 1.5 and the result is 2 and
  // 1, the 2 first when largerFirst.
  const float half = static_cast<float>((a - 1) * d + c - b + 1) * 0.5f;
  const uint32_t larger = truncated(std::ceil(half));
  const uint32_t smaller = truncated(std::floor(half));
  if (largerFirst) return {larger, smaller};
  return {smaller, larger};
}

void TransposeConvOp::checkAndDefaultAttrs(IrAttributes& attrs, uint32_t spatialAxes,
                                           bool withDilation) {
  attrs.assertAttrExists(kStride);
  attrs.assertAttrExists(kPadAmount);
  // For example, three axes without a "dilation" attribute get [1, 1, 1].
  if (withDilation && !attrs.has(kDilation)) {
    attrs.add(kDilation,
              makeUint32Tensor(kDilation, {spatialAxes}, std::vector<uint32_t>(spatialAxes, 1)));
  }
  attrs.addIfAbsent<uint32_t>(kGroup, 1);
  if (!attrs.has(kOutputPadding)) {
    attrs.add(kOutputPadding, makeUint32Tensor(kOutputPadding, {spatialAxes},
                                               std::vector<uint32_t>(spatialAxes, 0)));
  }
  attrs.addIfAbsent<uint8_t>(kPaddingSizeStrategy,
                             static_cast<uint8_t>(Strategy::PADDING_SIZE_EXPLICIT_FLOOR),
                             IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
  // Zeros mean nothing is requested. inferTransposeConvShapes honours "output_size" only when
  // every axis is nonzero.
  if (!attrs.has(kOutputSize)) {
    attrs.add(kOutputSize,
              makeUint32Tensor(kOutputSize, {spatialAxes}, std::vector<uint32_t>(spatialAxes, 0)),
              IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
  }
  attrs.addIfAbsent<std::string>(kBiasOpName, "", IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
}

uint64_t TransposeConvOp::transposeConvMacs(const AxisOrderPtr& axisOrder, uint32_t spatialAxes,
                                            int32_t dataDims) const {
  const auto inputs = requireInputs(*this, 2, "macs");
  const auto weights = axisOrder->extractTransposeConvWeightsDims(inputs[1]->dims());
  requireSpatialRank(weights, spatialAxes, "TransposeConv", getName(), getType(), "weights",
                     "macs");
  const uint32_t group = getAttrs()->getAttr<uint32_t>(kGroup);
  if (group == 0) {
    throwError<std::invalid_argument>("macs", "TransposeConv op ", getName(), " of type ",
                                      getType(), " has group 0.");
  }
  // Capped past any count that a division by the group could bring back below 2^64.
  const WideExtent count = cappedProduct(wideProductOfLast(inputs[0]->dims(), dataDims),
                                         wideProduct(weights, 0, spatialAxes + 1));
  return checkedCount(count / group, "macs", {"TransposeConv op", &getName(), &getType()},
                      "MAC count");
}

std::vector<std::vector<uint32_t>> TransposeConvOp::inferTransposeConvShapes(
    const AxisOrderPtr& axisOrder, uint32_t spatialAxes, bool withDilation) {
  const char* method = "inferOutputShapes";
  const auto inputs = requireInputs(*this, 2, method);
  // Index 0 holds the batch and indices 1 to S hold the spatial extents, which the loops read as
  // data[1 + axis].
  const auto data = axisOrder->extractSpatialDims(inputs[0]->dims());
  const auto weights = axisOrder->extractTransposeConvWeightsDims(inputs[1]->dims());
  requireSpatialRank(data, spatialAxes, "TransposeConv", getName(), getType(), "data", method);
  requireSpatialRank(weights, spatialAxes, "TransposeConv", getName(), getType(), "weights",
                     method);
  IrAttributes& attrs = *getAttrs();

  // Zeros here mean the axis has no request.
  const auto requested =
      readAttrWords<uint32_t>(attrs, kOutputSize, method, spatialAxes, getName());
  std::vector<uint32_t> lengths;
  // Per axis, the longest output any paddings reach: no padding, and an output padding one below
  // the stride (the most the runtime takes).
  std::vector<WideExtent> reachable;
  for (uint32_t axis = 0; axis < spatialAxes; ++axis) {
    const AxisAttrs a = readAxis(attrs, axis, withDilation, method, getName());
    // The runtime takes an output padding only below the stride, under every strategy: refused
    // here, before any attribute is rewritten, rather than traded against the paddings.
    if (a.stride != 0 && a.outputPadding >= a.stride) {
      throwError<std::invalid_argument>(
          method, "TransposeConv op ", getName(), " has output padding ", a.outputPadding,
          " along spatial axis ", axis, ", but it must stay below the stride ", a.stride, ".");
    }
    lengths.push_back(checkedOutputLength(data[1 + axis], weights[axis], a.padBegin, a.padEnd,
                                          a.stride, a.strategy, a.outputPadding, a.dilation, method,
                                          {"TransposeConv op", &getName(), &getType(), axis}));
    // Example: input 4, kernel 3 and stride 2 give 3 * 2 + 3 + 1 = 10.
    reachable.push_back((WideExtent{data[1 + axis]} - 1) * a.stride +
                        effectiveKernel(weights[axis], a.dilation) + a.stride - 1);
  }

  // A single zero in "output_size" discards the whole request, and the computed lengths stand.
  bool allRequested = true;
  bool anyLonger = false;
  for (uint32_t axis = 0; axis < spatialAxes; ++axis) {
    allRequested = allRequested && requested[axis] != 0;
    anyLonger = anyLonger || requested[axis] > lengths[axis];
  }
  // When every axis is requested but none is longer, "output_padding" is not rewritten. Shorter
  // axes are reached later, when calcExplicitPaddingSize raises the end padding.
  if (allRequested) {
    if (anyLonger) {
      std::vector<uint32_t> padding;
      for (uint32_t axis = 0; axis < spatialAxes; ++axis) {
        // An axis requested shorter than computed would need a negative output padding.
        if (requested[axis] < lengths[axis]) {
          throwError<std::invalid_argument>(
              method, "TransposeConv op ", getName(), " requests output size ", requested[axis],
              " along spatial axis ", axis, ", below the computed length ", lengths[axis],
              ", while another axis needs output padding to grow; the output padding cannot be "
              "negative.");
        }
        // Only the difference from the computed length is stored. The second pass reads it back
        // and calcExplicitPaddingSize raises it further by any length that is still missing.
        padding.push_back(requested[axis] - lengths[axis]);
      }
      // A length past every padding's reach would take an output padding of the stride or more.
      for (uint32_t axis = 0; axis < spatialAxes; ++axis) {
        if (requested[axis] > lengths[axis] && requested[axis] > reachable[axis]) {
          throwError<std::invalid_argument>(
              method, "TransposeConv op ", getName(), " requests output size ", requested[axis],
              " along spatial axis ", axis, ", but the longest length reachable is ",
              wideText(reachable[axis]), ": the output padding must stay below the stride.");
        }
      }
      // This write comes before the second pass, which reads "output_padding" again through
      // readAxis.
      replaceWithUint32Tensor(attrs, kOutputPadding, {spatialAxes}, padding);
    }
    lengths = requested;
  }

  const uint32_t group = attrs.getAttr<uint32_t>(kGroup);
  // weights[S + 1] is O. For example, group 2 with O 4 gives 8 channels.
  const uint32_t channels = checkedExtent(WideExtent{group} * weights[spatialAxes + 1], method,
                                          {"TransposeConv op", &getName()}, "Output channels");
  std::vector<std::vector<uint32_t>> shapes{
      formatSpatialDims(*axisOrder, data[0], lengths, channels)};

  std::vector<uint32_t> pads;
  std::vector<uint32_t> outputPadding;
  for (uint32_t axis = 0; axis < spatialAxes; ++axis) {
    // Reads the attributes again so this pass uses the "output_padding" written above.
    const AxisAttrs a = readAxis(attrs, axis, withDilation, method, getName());
    auto explicitPads =
        calcExplicitPaddingSize(data[1 + axis], lengths[axis], weights[axis], a.stride, a.strategy,
                                a.padBegin, a.padEnd, a.outputPadding, a.dilation);
    // Only requested lengths can raise the output padding to the stride or more, so only they are
    // traded back into the paddings.
    if (allRequested) keepOutputPaddingBelowStride(explicitPads, a.stride);
    pads.push_back(explicitPads[0]);
    pads.push_back(explicitPads[1]);
    outputPadding.push_back(explicitPads[2]);
  }
  // One-dimensional ops keep a flat [2] "pad_amount"; the others use [S, 2].
  const std::vector<uint32_t> padDims =
      spatialAxes == 1 ? std::vector<uint32_t>{2} : std::vector<uint32_t>{spatialAxes, 2};
  replaceWithUint32Tensor(attrs, kPadAmount, padDims, pads);
  replaceWithUint32Tensor(attrs, kOutputPadding, {spatialAxes}, outputPadding);
  return shapes;
}

}  // namespace modeltools::ops
