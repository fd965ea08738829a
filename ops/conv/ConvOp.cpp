/*
 * Implements the convolution base. File-local helpers check strides, divide with float rounding
 * and map strategies to padding sources. Public static formulas give output lengths and paddings.
 * Member methods read the inputs through an axis order, check ranks and compute each axis's output
 * length exactly via checkedOutputLength. outputLengthsWithExplicitPads then rewrites pad_amount
 * with the paddings from windowPaddings, and further methods count parameters and MACs. Subclasses
 * call readGeometry and then outputLengthsWithExplicitPads, which rely on the attributes
 * checkAndDefaultAttrs guarantees.
 */
#include "ops/conv/ConvOp.hpp"

#include <cmath>
#include <stdexcept>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/conv/ExtentArithmetic.hpp"

namespace modeltools::ops {

namespace {

using Strategy = IrPaddingStrategies;

void requireStride(uint32_t stride, const char* method) {
  if (stride == 0) {
    throwError<std::invalid_argument>(method, "Stride must be at least 1, but is 0.");
  }
}

// numerator / divisor in single precision, rounded up or down, plus `add` (in single precision),
// truncated to 64 bits.
int64_t roundedQuotient(WideExtent numerator, uint32_t divisor, bool roundUp, float add = 0.0f) {
  // Both operands pass through float, so values above 2^24 may be rounded before dividing; e.g. 10
  // / 4 = 2.5 gives 3 rounded up, 2 rounded down, and 4 or 3 with add 1.0.
  const float quotient = static_cast<float>(numerator) / static_cast<float>(divisor);
  const float rounded = (roundUp ? std::ceil(quotient) : std::floor(quotient)) + add;
  return static_cast<int64_t>(rounded);
}

// The low 32 bits of roundedQuotient.
uint32_t divideInFloat(uint32_t numerator, uint32_t divisor, bool roundUp, float add = 0.0f) {
  return static_cast<uint32_t>(roundedQuotient(numerator, divisor, roundUp, add));
}

// e.g. filter 3, dilation 2: 2 * 2 + 1 = 5 input positions spanned.
uint32_t effectiveKernel(uint32_t filter, uint32_t dilation) { return dilation * (filter - 1) + 1; }

bool isImplicitSame(Strategy strategy) {
  return strategy == Strategy::PADDING_SIZE_IMPLICIT_SAME_BEGIN ||
         strategy == Strategy::PADDING_SIZE_IMPLICIT_SAME_END;
}

// The effective kernel dilation * (filter - 1) + 1, exact.
WideExtent wideKernel(uint32_t filter, uint32_t dilation) {
  return WideExtent{dilation} * (WideExtent{filter} - 1) + 1;
}

// The paddings a strategy gives the output: the split of the implicit same strategies, none
// under VALID, else the given ones. The validator rounds down: where the strategy rounded up,
// the end padding reaches as far as the last kernel position does.
WindowPadding paddingSource(Strategy strategy) {
  switch (strategy) {
    case Strategy::PADDING_SIZE_IMPLICIT_SAME_BEGIN:
      return WindowPadding::SameBegin;
    case Strategy::PADDING_SIZE_IMPLICIT_SAME_END:
      return WindowPadding::SameEnd;
    case Strategy::PADDING_SIZE_IMPLICIT_VALID:
      return WindowPadding::None;
    default:
      return WindowPadding::GivenToLastWindow;
  }
}

}  // namespace

ConvOp::ConvOp(const std::string& name, const std::string& type,
               const std::shared_ptr<IrAttributes>& attrs)
    : IrOp(name, type, attrs) {}

uint32_t ConvOp::calc_conv_output_dim(uint32_t input, uint32_t filter, uint32_t padBegin,
                                      uint32_t padEnd, uint32_t stride, uint32_t dilation,
                                      IrPaddingStrategies strategy) {
  requireStride(stride, "calc_conv_output_dim");
  const uint32_t kernel = effectiveKernel(filter, dilation);
  if (strategy == Strategy::PADDING_SIZE_IMPLICIT_VALID) {
    // VALID: e.g. input 7, kernel 3, stride 2 gives ceil(5 / 2) = 3.
    return divideInFloat(input - kernel + 1, stride, true);
  }
  // Implicit same ignores the kernel: input 7, stride 2 gives ceil(3.5) = 4.
  if (isImplicitSame(strategy)) return divideInFloat(input, stride, true);
  const uint32_t span = input + padBegin + padEnd - kernel;
  // EXPLICIT_FLOOR rounds down and other strategies round up, both plus one: input 7, pads 1 and
  // 0, kernel 3, stride 2 gives 5 / 2 = 2.5, so 3 under EXPLICIT_FLOOR and 4 otherwise.
  return divideInFloat(span, stride, strategy != Strategy::PADDING_SIZE_EXPLICIT_FLOOR, 1.0f);
}

std::vector<uint32_t> ConvOp::calc_conv_padding_size(uint32_t input, uint32_t filter,
                                                     uint32_t dilation, uint32_t stride,
                                                     IrPaddingStrategies strategy,
                                                     const std::vector<uint32_t>& pads) {
  if (isImplicitSame(strategy)) {
    // e.g. input 5, filter 3, dilation 1, stride 1: total 3 - 5 + 0 + 4 = 2, giving [1, 1]; an odd
    // total loses its remainder on both sides.
    const uint32_t total = filter - input + (filter - 1) * (dilation - 1) + (input - 1) * stride;
    return {total >> 1, total >> 1};
  }
  if (strategy == Strategy::PADDING_SIZE_IMPLICIT_VALID) return {0, 0};
  return pads;
}

std::vector<uint32_t> ConvOp::calc_same_padding_size(uint32_t input, uint32_t filter,
                                                     uint32_t dilation, uint32_t stride,
                                                     bool extraAtBegin) {
  requireStride(stride, "calc_same_padding_size");
  const uint32_t output = divideInFloat(input, stride, true);
  // The total is what the ceil(input / stride) positions need; e.g. input 5, filter 1, stride 3:
  // output 2, total 1 - 5 + 0 + 3 = -1, giving [0, 0].
  const uint32_t total = filter - input + (filter - 1) * (dilation - 1) + (output - 1) * stride;
  // A negative total (read as signed) means the strided kernel never reaches past the input.
  if (static_cast<int32_t>(total) < 0) return {0, 0};
  // e.g. input 6, filter 4, dilation 1, stride 1: total 3, half 1, giving [2, 1] with extraAtBegin
  // and [1, 2] without.
  const uint32_t half = total >> 1;
  if (extraAtBegin) return {total - half, half};
  return {half, total - half};
}

std::vector<uint32_t> ConvOp::calcPaddingForOutputDim(uint32_t input, uint32_t filter,
                                                      uint32_t output, uint32_t stride,
                                                      uint32_t dilation,
                                                      IrPaddingStrategies strategy,
                                                      uint32_t padBegin, uint32_t padEnd) {
  // The window carries the exact kernel and the caller's output length; windowPaddings chooses the
  // pair, given an empty context for its refusals.
  const StridedWindow axis{input, wideKernel(filter, dilation), stride, output};
  const auto pads = windowPaddings(axis, paddingSource(strategy), padBegin, padEnd,
                                   "calcPaddingForOutputDim", {});
  return {pads[0], pads[1]};
}

uint32_t ConvOp::checkedOutputLength(uint32_t input, uint32_t filter, uint32_t padBegin,
                                     uint32_t padEnd, uint32_t stride, uint32_t dilation,
                                     IrPaddingStrategies strategy, const char* method,
                                     const ExtentOwner& context) {
  requireStride(stride, "calc_conv_output_dim");
  const WideExtent kernel = wideKernel(filter, dilation);
  // Checked first so that an effective kernel past 32 bits is refused with this op's context
  // instead of wrapping.
  checkedExtent(kernel, method, context, "Effective kernel");
  int64_t length = 0;
  if (isImplicitSame(strategy)) {
    length = roundedQuotient(input, stride, true);
  } else {
    const bool valid = strategy == Strategy::PADDING_SIZE_IMPLICIT_VALID;
    // VALID pads nothing: a kernel wider than the input leaves no position, as under the other
    // strategies one wider than the padded input does.
    if (valid) padBegin = padEnd = 0;
    // Refuses a kernel wider than the padded input, so the numerator below is at least zero.
    requireWindowInside(input, kernel, padBegin, padEnd, method, context, "Kernel");
    const WideExtent numerator = WideExtent{input} + padBegin + padEnd - kernel;
    // VALID adds one before rounding up: input 7, kernel 3, stride 2 gives ceil(5 / 2) = 3; pads 1
    // and 1 under EXPLICIT_FLOOR give floor(6 / 2) + 1 = 4.
    length = valid ? roundedQuotient(numerator + 1, stride, true)
                   : roundedQuotient(numerator, stride,
                                     strategy != Strategy::PADDING_SIZE_EXPLICIT_FLOOR, 1.0f);
  }
  return checkedExtent(length, method, context, "Output extent");
}

uint64_t ConvOp::paramsCount(const AxisOrderPtr& axisOrder) {
  const char* method = "paramsCount";
  // Data and weights are required; a third input is counted as the bias.
  const auto inputs = requireInputs(*this, 2, method);
  // e.g. weights 3x3x16x32 give 4608, and a bias of length 32 brings the count to 4640.
  WideExtent count = wideProduct(axisOrder->extractConvWeightsDims(inputs[1]->dims()));
  if (inputs.size() >= 3) {
    const auto& bias = inputs[2]->dims();
    if (bias.empty()) {
      throw std::out_of_range("paramsCount: Bias " + inputs[2]->name() + " of op " + getName() +
                              " has no dims.");
    }
    count += bias[0];
  }
  return checkedCount(count, method, countOwner(), "Parameter count");
}

void ConvOp::overrideDataAxisFormats(const AxisOrderPtr& axisOrder) {
  const auto inputs = requireInputs(*this, 2, "overrideDataAxisFormats");
  // Only inputs 0 and 1 get formats; a bias keeps its own.
  setInputAxisFormat(axisOrder->getDefaultAxisFormat(inputs[0]->shape().rank(), false), 0);
  setInputAxisFormat(axisOrder->getConvWeightsAxisFormat(inputs[1]->shape().rank()), 1);
}

void ConvOp::checkAndDefaultAttrs(IrAttributes& attrs, uint32_t spatialAxes, bool grouped,
                                  SparseIndicesRule sparse) {
  // The two attributes without defaults are checked first, so a missing one throws before anything
  // is added.
  attrs.assertAttrExists(kStride);
  attrs.assertAttrExists(kPadAmount);
  // Room for the defaults below at once: the array then keeps no spare entries.
  const bool defaultsIndices = sparse == SparseIndicesRule::DefaultIndices;
  // Each bool adds 1 for a default about to be added; e.g. Conv2d given only stride and pad_amount
  // reserves size + 5.
  attrs.reserve(attrs.size() + (grouped && !attrs.has(kGroup)) +
                (defaultsIndices && !attrs.has(kReuseSparseIndices)) + !attrs.has(kDilation) +
                !attrs.has(kPaddingSizeStrategy) + !attrs.has(kBiasOpName));
  if (grouped) attrs.addIfAbsent<uint32_t>(kGroup, 1);
  if (defaultsIndices) {
    attrs.addIfAbsent<bool>(kReuseSparseIndices, false);
  } else if (sparse == SparseIndicesRule::RequireIndicies) {
    attrs.assertAttrExists(kReuseSparseIndicies);
  }
  // A UINT_32 tensor of dims [S] filled with 1, e.g. [1, 1] for 2-D, so outputLength can read it
  // per axis.
  if (!attrs.has(kDilation)) {
    attrs.add(kDilation,
              makeUint32Tensor(kDilation, {spatialAxes}, std::vector<uint32_t>(spatialAxes, 1)));
  }
  attrs.addIfAbsent<uint8_t>(kPaddingSizeStrategy,
                             static_cast<uint8_t>(IrPaddingStrategies::PADDING_SIZE_EXPLICIT_FLOOR),
                             IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
  attrs.addIfAbsent<std::string>(kBiasOpName, "", IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
}

void ConvOp::requireRank(const std::vector<uint32_t>& dims, uint32_t spatialAxes, const char* role,
                         const char* method) const {
  if (dims.size() < spatialAxes + 2) {
    throwError<std::invalid_argument>(method, "Convolution op ", getName(), " of type ", getType(),
                                      " needs ", role, " of rank ", spatialAxes + 2,
                                      ", but got rank ", dims.size(), ".");
  }
}

ConvOp::Geometry ConvOp::readGeometry(const AxisOrderPtr& axisOrder, uint32_t spatialAxes,
                                      const char* method) const {
  const auto inputs = requireInputs(*this, 2, method);
  Geometry geometry{axisOrder->extractSpatialDims(inputs[0]->dims()),
                    axisOrder->extractConvWeightsDims(inputs[1]->dims())};
  requireRank(geometry.data, spatialAxes, "data", method);
  requireRank(geometry.weights, spatialAxes, "weights", method);
  return geometry;
}

uint32_t ConvOp::outputLength(const Geometry& geometry, uint32_t axis, const char* method) const {
  const IrAttributes& attrs = *getAttrs();
  // pad_amount is read as a flat list of begin/end pairs: axis 1 of a 2-D op uses words 2 and 3.
  const auto padBegin = readAttrWord<uint32_t>(*this, kPadAmount, method, 2 * axis);
  const auto padEnd = readAttrWord<uint32_t>(*this, kPadAmount, method, 2 * axis + 1);
  const auto stride = readAttrWord<uint32_t>(*this, kStride, method, axis);
  const auto dilation = readAttrWord<uint32_t>(*this, kDilation, method, axis);
  const auto strategy = static_cast<Strategy>(attrs.getAttr<uint8_t>(kPaddingSizeStrategy));
  const ExtentOwner owner{"Convolution op", &getName(), &getType(), axis};
  // Data index 1 + axis skips the batch; weights index axis because the kernel extents come first.
  return checkedOutputLength(geometry.data[1 + axis], geometry.weights[axis], padBegin, padEnd,
                             stride, dilation, strategy, method, owner);
}

std::vector<uint32_t> ConvOp::outputLengthsWithExplicitPads(const Geometry& geometry,
                                                            uint32_t spatialAxes,
                                                            const char* method,
                                                            bool keepGivenPads) {
  std::vector<uint32_t> lengths;
  for (uint32_t axis = 0; axis < spatialAxes; ++axis) {
    // All lengths are computed before pad_amount is touched, so every axis reads the original
    // paddings.
    lengths.push_back(outputLength(geometry, axis, method));
  }
  IrAttributes& attrs = *getAttrs();
  const auto source =
      paddingSource(static_cast<Strategy>(attrs.getAttr<uint8_t>(kPaddingSizeStrategy)));
  std::vector<uint32_t> given;
  std::vector<uint32_t> pads;
  for (uint32_t axis = 0; axis < spatialAxes; ++axis) {
    const WideExtent kernel =
        wideKernel(geometry.weights[axis], readAttrWord<uint32_t>(*this, kDilation, method, axis));
    // Pairs the data extent, exact kernel and stride with the length just computed, so the
    // paddings are those that reproduce it.
    const StridedWindow window{geometry.data[1 + axis], kernel,
                               readAttrWord<uint32_t>(*this, kStride, method, axis), lengths[axis]};
    const uint32_t padBegin = readAttrWord<uint32_t>(*this, kPadAmount, method, 2 * axis);
    const uint32_t padEnd = readAttrWord<uint32_t>(*this, kPadAmount, method, 2 * axis + 1);
    const ExtentOwner owner{"Convolution op", &getName(), &getType(), axis};
    const auto pair = windowPaddings(window, source, padBegin, padEnd, method, owner);
    // given mirrors pad_amount's flat layout so the two lists compare as a whole.
    given.insert(given.end(), {padBegin, padEnd});
    pads.insert(pads.end(), pair.begin(), pair.end());
  }
  // e.g. 1-D EXPLICIT_FLOOR pads that already give the length leave the attribute as it is; 2-D
  // and 3-D always replace it.
  if (!keepGivenPads || pads != given) {
    replaceWithUint32Tensor(attrs, kPadAmount, {spatialAxes, 2}, pads);
  }
  return lengths;
}

uint64_t ConvOp::convMacs(const AxisOrderPtr& axisOrder, uint32_t spatialAxes) const {
  const auto inputs = requireInputs(*this, 2, "macs");
  const auto weights = axisOrder->extractConvWeightsDims(inputs[1]->dims());
  requireRank(weights, spatialAxes, "weights", "macs");
  // e.g. output 1x8x8x32 and weights 3x3x16x32 give 8 * 8 * 32 = 2048 times 3 * 3 * 16 = 144, so
  // 294912.
  const WideExtent count =
      cappedProduct(wideProductOfLast(requireOutputs(*this, 1, "macs")[0]->dims(), 3),
                    wideProduct(weights, 0, spatialAxes + 1));
  return checkedCount(count, "macs", countOwner(), "MAC count");
}

ExtentOwner ConvOp::countOwner() const { return {"Convolution op", &getName(), &getType()}; }

}  // namespace modeltools::ops
