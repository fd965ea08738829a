/*
 * Registers four image-sampling op factories at static initialisation and implements their
 * attribute defaults, constructors, MAC counts, output shapes and axis formats. CropAndResize and
 * GridSample share samplingMacs, which charges only mode 0, and build their shapes through the
 * graph's axis order from input 0's extracted dims. ImageProjectionTransform echoes input 0's
 * shape. ColorTransform checks its encoding pair when constructed, not at shape time.
 */
#include "ops/detection/ImageSamplingOps.hpp"

#include <stdexcept>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensor.hpp"
#include "ops/ColorTransformEncodings.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

// The colour tables are filled right after the factory is registered, before any op exists.
struct ColorTransformRegistration {
  ColorTransformRegistration() {
    const OpRegistration registration(ColorTransformOp::kType, &ColorTransformOp::create);
    registerColorTransformEncodings();
  }
};

const ColorTransformRegistration colorTransformRegistration;
const OpRegistration cropAndResizeRegistration(CropAndResizeOp::kType, &CropAndResizeOp::create);
const OpRegistration gridSampleRegistration(GridSampleOp::kType, &GridSampleOp::create);
const OpRegistration imageProjectionTransformRegistration(ImageProjectionTransformOp::kType,
                                                          &ImageProjectionTransformOp::create);

// Mode 0 samples every output element bilinearly: the output extents after the first multiplied;
// any other mode costs nothing.
uint64_t samplingMacs(const IrOp& op, const char* className, const char* modeKey) {
  // Any nonzero mode returns 0 without looking at shapes; mode 0 with output [10, 7, 7, 256]
  // counts 7 * 7 * 256 = 12544.
  if (op.getAttrs()->getAttr<uint32_t>(modeKey) != 0) return 0;
  return outputMacs(op, className, 1, kAllButFirst);
}

}  // namespace

// ---- ColorTransformOp ----

void ColorTransformOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kInputEncodingIn);
  attrs.assertAttrExists(kInputEncodingOut);
}

ColorTransformOp::ColorTransformOp(const std::string& name,
                                   const std::shared_ptr<IrAttributes>& attrs)
    : OpClass(name, attrs) {
  // Both encodings are read as UINT_8 and the pair is checked here, so an unsupported pair throws
  // during construction.
  const auto in = attrs->getAttr<uint8_t>(kInputEncodingIn);
  const auto out = attrs->getAttr<uint8_t>(kInputEncodingOut);
  if (!isSupportedColorTransform(in, out)) {
    throw std::invalid_argument(
        "ColorTransformOp: Unsupported color transformation requested for op " + name);
  }
}

ColorTransformOp::ColorTransformOp(const std::string& name,
                                   const std::shared_ptr<IrAttributes>& attrs,
                                   const TensorList& inputs)
    : ColorTransformOp(name, attrs) {
  // The delegated constructor has already checked the encoding pair, so inputs are attached only
  // to an op whose pair is supported.
  setInputTensors(inputs);
}

// ---- CropAndResizeOp ----

void CropAndResizeOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kResizeDims);
  attrs.addIfAbsent<uint32_t>(kInterpolationMode, 0);
  attrs.addIfAbsent<float>(kExtrapolationValue, 0.0f);
}

uint64_t CropAndResizeOp::macs(const AxisOrderPtr&) {
  return samplingMacs(*this, "CropAndResizeOp", kInterpolationMode);
}

std::vector<std::vector<uint32_t>> CropAndResizeOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                                      uint32_t) {
  const char* method = "inferOutputShapes";
  const auto shapes = requireInputShapes(*this, 2, method);
  const auto image = axisOrder->extractSpatialDims(shapes[0]);
  // The last extracted extent is taken as the channel count, and extent 0 of input 1 as the number
  // of boxes.
  const uint32_t channels = image.back();
  const uint32_t boxes = entryAt(shapes[1], 0);
  const auto resizeDims = attrWordTensor(*getAttrs(), kResizeDims, method);
  const uint32_t length = entryAt(resizeDims->dims(), 0);
  // resize_dims must hold exactly two words: [7, 7] with 10 boxes and 256 channels gives
  // formatNhwcDims(10, 7, 7, 256).
  if (length != 2) {
    throwError<std::runtime_error>(method, "CropAndResizeOp ", getName(),
                                   " error: Expected CropAndResizeOp resize_dims with size 2, "
                                   "but actual size is ",
                                   length);
  }
  const uint32_t height = readAttrWord<uint32_t>(*this, kResizeDims, method, 0);
  const uint32_t width = readAttrWord<uint32_t>(*this, kResizeDims, method, 1);
  return {axisOrder->formatNhwcDims(boxes, height, width, channels)};
}

// ---- GridSampleOp ----

void GridSampleOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<bool>(kAlignCorners, false);
  attrs.addIfAbsent<uint32_t>(kMode, 0);
  attrs.addIfAbsent<uint32_t>(kPaddingMode, 0);
}

uint64_t GridSampleOp::macs(const AxisOrderPtr&) {
  return samplingMacs(*this, "GridSampleOp", kMode);
}

std::vector<std::vector<uint32_t>> GridSampleOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                                   uint32_t) {
  const auto shapes = requireInputShapes(*this, 2, "inferOutputShapes");
  const auto& input = shapes[0];
  const auto image = axisOrder->extractSpatialDims(input);
  const auto& grid = shapes[1];
  const uint32_t batch = entryAt(image, 0);
  // The grid must match the extracted image's rank; the grid's last extent never reaches the
  // output shape.
  if (image.size() != grid.size()) {
    throwError<std::runtime_error>("inferOutputShapes", "GridSampleOp ", getName(), ", input rank ",
                                   image.size(), " is not equal to grid rank ", grid.size());
  }
  // Rank 5 takes its three spatial extents from grid[1..3] and channels from image[4]; in the
  // rank-4 branch, image [2, 32, 32, 16] with grid [2, 8, 8, 2] gives formatNhwcDims(2, 8, 8, 16).
  if (input.size() == 5) {
    return {axisOrder->formatNdhwcDims(batch, grid[1], grid[2], grid[3], image[4])};
  }
  if (input.size() == 4) return {axisOrder->formatNhwcDims(batch, grid[1], grid[2], image[3])};
  // Ranks other than 4 and 5 that passed the rank match end here.
  throwError<std::runtime_error>("inferOutputShapes", "GridSampleOp ", getName(),
                                 ", only support input rank 4 or 5, got input rank ", image.size());
}

void GridSampleOp::overrideDataAxisFormats(const AxisOrderPtr& axisOrder) {
  const auto inputs = requireInputs(*this, 2, "overrideDataAxisFormats");
  // Input 0's format comes from its own rank, so rank-4 and rank-5 images each get the order's
  // default; the grid is left NONTRIVIAL.
  setInputAxisFormat(axisOrder->getDefaultAxisFormat(inputs[0]->shape().rank(), false), 0);
  setInputAxisFormat(AxisFormat::NONTRIVIAL, 1);
}

// ---- ImageProjectionTransformOp ----

void ImageProjectionTransformOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<uint32_t>(kInterpolationMode, 0);
}

std::vector<std::vector<uint32_t>> ImageProjectionTransformOp::inferOutputShapes(
    const AxisOrderPtr&, uint32_t) {
  // Only input 0 is required, and its shape is returned as the single output shape.
  return {requireInputShapes(*this, 1, "inferOutputShapes")[0]};
}

std::vector<Zil_DataType_t> ImageProjectionTransformOp::outputDataTypes(const InputTypes&,
                                                                        uint32_t) {
  // The type is FLOAT_32 regardless of input 0's type.
  return {ZIL_DATATYPE_FLOAT_32};
}

}  // namespace modeltools::ops
