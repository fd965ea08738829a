/*
 * Registers the resize op, writes its attribute defaults and checks them, and derives its output
 * shape. inferOutputShapes gets [batch, spatial extents..., channels] for input 0 from the axis
 * order. It scales each spatial extent by the factor for its axis and puts the dims back in the
 * order's layout through formatSpatialDims. macs reads the interpolation mode to which
 * checkAttributes gives a default.
 */
#include "ops/conv/ResizeOp.hpp"

#include <cmath>
#include <stdexcept>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/conv/SpatialLayout.hpp"

namespace modeltools::ops {

namespace {

// Constructed at static initialisation, so the factory is bound to the type name "Resize" before
// any lookup.
const OpRegistration resizeRegistration(ResizeOp::kType, &ResizeOp::create);

constexpr auto kSupplemental = IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL;

// Called after the scale's default is added, so a scale the caller already supplied under another
// usage is still refused.
void requireSupplemental(const IrAttributes& attrs, const char* key) {
  if (!attrs.isSupplAttr(key)) {
    throwError<std::invalid_argument>("ResizeOp", key,
                                      " attribute must be set as supplemental attr");
  }
}

}  // namespace

void ResizeOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<bool>(kExcludeOutside, false, kSupplemental);
  attrs.addIfAbsent<bool>(kAntialias, false, kSupplemental);
  attrs.addIfAbsent<uint32_t>(kInterpolationMode, 0, kSupplemental);
  attrs.addIfAbsent<uint32_t>(kTransformationMode, 3, kSupplemental);
  attrs.addIfAbsent<uint32_t>(kNearestMode, 0, kSupplemental);
  attrs.addIfAbsent<float>(kCubicCoeff, -0.75f, kSupplemental);
  attrs.addIfAbsent<float>(kScaleDepth, 1.0f, kSupplemental);
  requireSupplemental(attrs, kScaleDepth);
  attrs.addIfAbsent<float>(kScaleHeight, 1.0f, kSupplemental);
  requireSupplemental(attrs, kScaleHeight);
  // "scale_width" alone has no default: data with any spatial axis needs an explicit width factor.
  attrs.assertAttrExists(kScaleWidth);
  requireSupplemental(attrs, kScaleWidth);
}

std::vector<std::vector<uint32_t>> ResizeOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                               uint32_t) {
  const char* method = "inferOutputShapes";
  const auto data = axisOrder->extractSpatialDims(requireInputs(*this, 1, method)[0]->dims());
  const IrAttributes& attrs = *getAttrs();
  // Example: extent 7 and factor 1.5 give 10.5, which std::round takes to 11; extent 3 and factor
  // 0.1 give 0.3, which rounds to a length of 0 without being refused.
  const auto scaled = [&](uint32_t extent, const char* key) {
    const float factor = attrs.getAttr<float>(key);
    if (!std::isfinite(factor) || factor <= 0.0f) {
      throwError<std::invalid_argument>(method, "ResizeOp ", getName(), ": ", key,
                                        " must be a finite factor above 0, but is ", factor, ".");
    }
    const float product = std::round(static_cast<float>(extent) * factor);
    // The largest float below 2^32 is 4294967040, so every product that passes fits a uint32_t and
    // the cast below is defined. An infinite product fails the comparison and is refused.
    if (!(product < 4294967296.0f)) {
      throwError<std::invalid_argument>(method, "ResizeOp ", getName(), ": extent ", extent,
                                        " scaled by ", key, " ", factor,
                                        " does not fit in 32 bits.");
    }
    return static_cast<uint32_t>(product);
  };
  // Depth, height and width in that order; a rank-3 input has only a width.
  static constexpr const char* kScales[] = {kScaleDepth, kScaleHeight, kScaleWidth};
  // The spatial axes are the extents between batch and channels. The factors are aligned from the
  // end of kScales. With 2 axes the index runs 1, 2 (height, width); with 1 axis it is 2 (width);
  // with 3 axes it is 0, 1, 2.
  const std::size_t spatialAxes = data.size() - 2;
  std::vector<uint32_t> lengths;
  for (std::size_t axis = 0; axis < spatialAxes; ++axis) {
    lengths.push_back(scaled(data[1 + axis], kScales[3 - spatialAxes + axis]));
  }
  return {formatSpatialDims(*axisOrder, data[0], lengths, data.back())};
}

uint64_t ResizeOp::macs(const AxisOrderPtr&) {
  if (getAttrs()->getAttr<uint32_t>(kInterpolationMode) == 0) return 0;
  return outputMacs(*this, "ResizeOp", 1, kAllButFirst);
}

void ResizeOp::overrideDataAxisFormats(const AxisOrderPtr& axisOrder) {
  overrideDataInputFormat(*this, *axisOrder);
}

}  // namespace modeltools::ops
