#include "ops/conv/PoolOps.hpp"

#include <cmath>
#include <iostream>
#include <stdexcept>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/conv/SpatialLayout.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration pool1dRegistration(Pool1dOp::kType, &Pool1dOp::create);
const OpRegistration pool2dRegistration(Pool2dOp::kType, &Pool2dOp::create);
const OpRegistration pool3dRegistration(Pool3dOp::kType, &Pool3dOp::create);

using Strategy = IrPaddingStrategies;

void requireStride(uint32_t stride, const char* method) {
  if (stride == 0) {
    throwError<std::invalid_argument>(method, "Stride must be at least 1, but is 0.");
  }
}

// A single-precision value truncated toward zero to a 32-bit integer.
int32_t truncated(float value) { return static_cast<int32_t>(static_cast<int64_t>(value)); }

// Entries 0 to count - 1 of a 32-bit attribute tensor, refusing a shorter tensor.
std::vector<uint32_t> windowWords(const IrAttributes& attrs, const char* key, uint32_t count,
                                  const char* messageName, const std::string& opName,
                                  const char* method) {
  const auto tensor = attrWordTensor(attrs, key, method);
  if (tensor->elements() < count) {
    throwError<std::invalid_argument>(method, messageName, " ", opName, ": Attribute ", key,
                                      " holds ", tensor->elements(), " values, but ", count,
                                      " are needed.");
  }
  return readAttrWords<uint32_t>(attrs, key, method, count);
}

}  // namespace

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
  requireStride(stride, "calcOutputDim");
  const uint32_t padding = padBegin + padEnd;
  const uint32_t span = input - filter + padding;
  const auto divisor = static_cast<float>(stride);
  int32_t output = 0;
  if (strategy == Strategy::PADDING_SIZE_IMPLICIT_VALID) {
    output = truncated(std::ceil(static_cast<float>(static_cast<int32_t>(span + 1)) / divisor));
  } else if (strategy == Strategy::PADDING_SIZE_IMPLICIT_SAME_BEGIN ||
             strategy == Strategy::PADDING_SIZE_IMPLICIT_SAME_END) {
    output = truncated(std::ceil(static_cast<float>(input) / divisor));
  } else if (strategy == Strategy::PADDING_SIZE_EXPLICIT_RIGHTHANDED) {
    const auto passed = static_cast<uint32_t>(static_cast<int64_t>(static_cast<float>(span)));
    output = static_cast<int32_t>(passed / stride + 1);
  } else {
    const float quotient = static_cast<float>(static_cast<int32_t>(span)) / divisor;
    const bool floor = strategy == Strategy::PADDING_SIZE_EXPLICIT_FLOOR;
    output = truncated((floor ? std::floor(quotient) : std::ceil(quotient)) + 1.0f);
  }
  const auto lastStart =
      static_cast<int32_t>(stride * (static_cast<uint32_t>(output) - 1) - padding);
  if (static_cast<int64_t>(lastStart) >= static_cast<int64_t>(input)) {
    std::cout << "calcOutputDim: Output dim for pool layer beyond border, decrementing from "
              << output << " to " << output - 1 << std::endl;
    --output;
  }
  return static_cast<uint32_t>(output);
}

std::vector<uint32_t> PoolOp::calc_pool_padding_size(uint32_t input, uint32_t output,
                                                     uint32_t stride, uint32_t filter,
                                                     IrPaddingStrategies strategy,
                                                     uint32_t padBegin, uint32_t padEnd) {
  const auto total = static_cast<int32_t>(filter + stride * (output - 1) - input);
  if (total >= 0) {
    const int32_t half = total / 2;
    if (strategy == Strategy::PADDING_SIZE_IMPLICIT_SAME_BEGIN) {
      return {static_cast<uint32_t>(total - half), static_cast<uint32_t>(half)};
    }
    if (strategy == Strategy::PADDING_SIZE_IMPLICIT_SAME_END) {
      return {static_cast<uint32_t>(half), static_cast<uint32_t>(total - half)};
    }
  }
  return {padBegin, padEnd};
}

std::vector<uint32_t> PoolOp::calc_same_padding_size(uint32_t input, uint32_t filter,
                                                     uint32_t dilation, uint32_t stride,
                                                     bool largerFirst) {
  requireStride(stride, "calc_same_padding_size");
  const auto output = static_cast<uint32_t>(
      truncated(std::floor(static_cast<float>(input - 1) / static_cast<float>(stride))) + 1);
  const uint32_t total = (output - 1) * stride + (filter - 1) * (dilation - 1) + filter - input;
  // A negative total (read as signed): the strided window never reaches past the input.
  if (static_cast<int32_t>(total) < 0) return {0, 0};
  const float half = static_cast<float>(total) * 0.5f;
  const auto larger = static_cast<uint32_t>(truncated(std::ceil(half)));
  const auto smaller = static_cast<uint32_t>(truncated(std::floor(half)));
  if (largerFirst) return {larger, smaller};
  return {smaller, larger};
}

void PoolOp::checkAndDefaultAttrs(IrAttributes& attrs, const char* messageName, bool poolTypeRules,
                                  IrAttrUsageType roundingUsage) {
  attrs.assertAttrExists(kPoolType);
  if (!attrs.isSupplAttr(kPoolType)) {
    throwError<std::invalid_argument>(messageName, kPoolType,
                                      " attribute must be set as supplemental attr");
  }
  if (poolTypeRules) {
    const std::string& poolType = attrs.getAttr<std::string>(kPoolType);
    if (poolType == kL2Pool2d) {
      attrs.addIfAbsent<uint32_t>(kP, 2, IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
    } else if (poolType == kPoolAvg2d) {
      attrs.assertAttrExists(kCountPadForEdges);
    }
  }
  attrs.assertAttrExists(kFilterSize);
  attrs.assertAttrExists(kStride);
  attrs.assertAttrExists(kPadAmount);
  attrs.addIfAbsent<uint32_t>(kRoundingMode, 0, roundingUsage);
  attrs.addIfAbsent<uint8_t>(kPaddingSizeStrategy,
                             static_cast<uint8_t>(Strategy::PADDING_SIZE_EXPLICIT),
                             IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
}

std::vector<std::vector<uint32_t>> PoolOp::inferPoolShapes(const AxisOrderPtr& axisOrder,
                                                           uint32_t numOutputs,
                                                           uint32_t spatialAxes, bool scalarWindow,
                                                           const char* messageName) {
  const char* method = "inferOutputShapes";
  const auto inputs = requireInputs(*this, 1, method);
  const auto data = axisOrder->extractSpatialDims(inputs[0]->dims());
  requireSpatialRank(data, spatialAxes, "Pooling", getName(), getType(), "data", method);
  IrAttributes& attrs = *getAttrs();
  std::vector<uint32_t> filter;
  std::vector<uint32_t> stride;
  if (scalarWindow) {
    filter.push_back(attrs.getAttr<uint32_t>(kFilterSize));
    stride.push_back(attrs.getAttr<uint32_t>(kStride));
  } else {
    filter = windowWords(attrs, kFilterSize, spatialAxes, messageName, getName(), method);
    stride = windowWords(attrs, kStride, spatialAxes, messageName, getName(), method);
  }
  const auto given =
      windowWords(attrs, kPadAmount, 2 * spatialAxes, messageName, getName(), method);
  const auto strategy = static_cast<Strategy>(attrs.getAttr<uint8_t>(kPaddingSizeStrategy));

  std::vector<uint32_t> lengths;
  for (uint32_t axis = 0; axis < spatialAxes; ++axis) {
    lengths.push_back(calcOutputDim(data[1 + axis], filter[axis], given[2 * axis],
                                    given[2 * axis + 1], stride[axis], strategy));
  }
  std::vector<uint32_t> pads;
  for (uint32_t axis = 0; axis < spatialAxes; ++axis) {
    const auto pair =
        calc_pool_padding_size(data[1 + axis], lengths[axis], stride[axis], filter[axis], strategy,
                               given[2 * axis], given[2 * axis + 1]);
    pads.insert(pads.end(), pair.begin(), pair.end());
  }
  const std::vector<uint32_t> padDims =
      spatialAxes == 1 ? std::vector<uint32_t>{2} : std::vector<uint32_t>{spatialAxes, 2};
  replaceWithUint32Tensor(attrs, kPadAmount, padDims, pads);
  return std::vector<std::vector<uint32_t>>(
      numOutputs, formatSpatialDims(*axisOrder, data[0], lengths, data[spatialAxes + 1]));
}

uint64_t PoolOp::averagingMacs() const {
  const auto window = readAttrWords<uint32_t>(*this, kFilterSize, "macs", 2);
  const uint32_t area = window[0] * window[1];
  return area * productOfLastDims(requireOutputs(*this, 1, "macs")[0]->dims(), 3);
}

void Pool1dOp::checkAttributes(IrAttributes& attrs) {
  checkAndDefaultAttrs(attrs, "Pool1dOp", true, IrAttrUsageType::IR_ATTR_USAGE_CORE);
}

uint64_t Pool1dOp::macs(const AxisOrderPtr&) {
  return productOfLastDims(requireOutputs(*this, 1, "macs")[0]->dims(), 3);
}

std::vector<std::vector<uint32_t>> Pool1dOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                               uint32_t numOutputs) {
  return inferPoolShapes(axisOrder, numOutputs, 1, true, "Pool1dOp");
}

void Pool2dOp::checkAttributes(IrAttributes& attrs) {
  checkAndDefaultAttrs(attrs, "Pool2dOp", true, IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
}

uint64_t Pool2dOp::macs(const AxisOrderPtr&) {
  const std::string& poolType = getAttrs()->getAttr<std::string>(kPoolType);
  if (poolType == kPoolAvg2d) return averagingMacs();
  if (poolType == kL2Pool2d) {
    return productOfLastDims(requireOutputs(*this, 1, "macs")[0]->dims(), 3);
  }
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
  if (getAttrs()->getAttr<std::string>(kPoolType) == kPoolAvg3d) return averagingMacs();
  return 0;
}

std::vector<std::vector<uint32_t>> Pool3dOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                               uint32_t numOutputs) {
  return inferPoolShapes(axisOrder, numOutputs, 3, false, "Pool3dOp");
}

}  // namespace modeltools::ops
