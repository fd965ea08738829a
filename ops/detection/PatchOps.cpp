/*
 * Registers ExtractGlimpse and ExtractPatches and implements their attribute defaults and
 * output-shape inference. Both take a rank-4 input, split it with the axis order's
 * extractSpatialDims into values indexed as batch, height, width and channels, and rebuild the
 * output shape with formatNhwcDims so it follows the graph's layout. ExtractGlimpse's resizeOp
 * checks its two inputs and the offsets' shape before it calls inferOutputShapes and sets output
 * 0's shape. ExtractPatches works out the patch rows and columns one axis at a time from size,
 * stride, rate and padding, with each count checked to fit 32 bits.
 */
#include "ops/detection/PatchOps.hpp"

#include <cmath>
#include <stdexcept>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration extractGlimpseRegistration(ExtractGlimpseOp::kType, &ExtractGlimpseOp::create);
const OpRegistration extractPatchesRegistration(ExtractPatchesOp::kType, &ExtractPatchesOp::create);

// A single-precision value rounded toward zero to 64 bits.
int64_t truncated(float value) { return static_cast<int64_t>(value); }

}  // namespace

// ---- ExtractGlimpseOp ----

void ExtractGlimpseOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kSize);
  // The two flags default to true and the noise mode to 0; "size" has no default.
  attrs.addIfAbsent<bool>(kCentered, true);
  attrs.addIfAbsent<bool>(kNormalized, true);
  attrs.addIfAbsent<int32_t>(kNoise, 0);
}

std::vector<std::vector<uint32_t>> ExtractGlimpseOp::inferOutputShapes(
    const AxisOrderPtr& axisOrder, uint32_t) {
  const char* method = "inferOutputShapes";
  // Only input 0 (the image) shapes the output; the offsets input is checked in resizeOp.
  const auto input = requireInputShapes(*this, 1, method)[0];
  if (input.size() != 4) {
    throwError<std::runtime_error>(method, "ExtractGlimpse accepts only 4-D tensor input");
  }
  const auto image = axisOrder->extractSpatialDims(input);
  // Word 0 of "size" is the glimpse height and word 1 is its width. The batch and channels come
  // from the input.
  const uint32_t height = readAttrWord<uint32_t>(*this, kSize, method, 0);
  const uint32_t width = readAttrWord<uint32_t>(*this, kSize, method, 1);
  return {axisOrder->formatNhwcDims(image[0], height, width, image[3])};
}

void ExtractGlimpseOp::resizeOp(const AxisOrderPtr& axisOrder, uint32_t) {
  // Every failure message starts with the layer's name.
  const auto fail = [this](const auto&... detail) {
    throwError<std::runtime_error>("resizeOp", "ExtractGlimpse layer ", getName(), detail...);
  };
  const auto inputs = getInputs();
  const auto outputs = getOutputs();
  // All the checks come before setShape, so output 0 is resized only when every check passes.
  if (inputs.size() != 2) fail(" has incorrectly defined multiple inputs.");
  if (outputs.size() != 1) fail(" has incorrectly defined multiple outputs.");
  const auto& image = inputs[0]->dims();
  const auto& offsets = inputs[1]->dims();
  if (image.size() != 4) fail(" must take in a 4-dimensional input.");
  if (offsets.size() != 2) {
    fail(" must take as input offsets with rank of 2, instead received offsets with rank of ",
         offsets.size());
  }
  // The offsets need one (y, x) pair per batch element. For example, an image with batch 8 needs
  // offsets [8, 2].
  if (offsets[0] != image[0] || offsets[1] != 2) {
    fail(" received offsets dimensions of [", offsets[0], ", ", offsets[1],
         "], expected dimensions is [", image[0], ", 2].");
  }
  // The shape comes from inferOutputShapes, so the two paths cannot disagree.
  const auto shapes = inferOutputShapes(axisOrder, 1);
  outputs[0]->setShape(shapes[0]);
}

// ---- ExtractPatchesOp ----

void ExtractPatchesOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kSize);
  attrs.assertAttrExists(kStride);
  attrs.assertAttrExists(kRate);
  attrs.assertAttrExists(kPadding);
}

std::vector<std::vector<uint32_t>> ExtractPatchesOp::inferOutputShapes(
    const AxisOrderPtr& axisOrder, uint32_t numOutputs) {
  const char* method = "inferOutputShapes";
  const auto fail = [&](const auto&... detail) {
    throwError<std::runtime_error>(method, "ExtractPatchesOp ", getName(), " error: ", detail...);
  };
  // Exactly one output and one rank-4 input are accepted.
  if (numOutputs != 1) fail("Expected ExtractPatchesOp with 1 output, got ", numOutputs, ".");
  const auto shapes = getInputShapes();
  if (shapes.size() != 1) fail("Expected ExtractPatchesOp with 1 input, got ", shapes.size(), ".");
  if (shapes[0].size() != 4) {
    fail("Expected ExtractPatchesOp with input rank 4, got ", shapes[0].size(), ".");
  }
  const auto image = axisOrder->extractSpatialDims(shapes[0]);
  const IrAttributes& attrs = *getAttrs();
  const auto size = readAttrWords<uint32_t>(attrs, kSize, method, 2, getName());
  const auto stride = readAttrWords<uint32_t>(attrs, kStride, method, 2, getName());
  const auto rate = readAttrWords<uint32_t>(attrs, kRate, method, 2, getName());
  // A nonzero padding means SAME padding; zero keeps whole windows only.
  const bool same = attrs.getAttr<uint32_t>(kPadding) != 0;
  // A zero stride would be a divisor below, so it is refused here.
  if (stride[0] == 0 || stride[1] == 0) {
    fail("Expected ExtractPatchesOp strides of at least 1, got [", stride[0], ", ", stride[1],
         "].");
  }
  const ExtentOwner owner{"ExtractPatchesOp", &getName()};
  // The depth is the flattened patch, size[0] × channels × size[1], checked to fit 32 bits. For
  // example, a 3 × 3 patch over 64 channels gives 576.
  const uint32_t depth =
      checkedExtent(WideExtent{size[0]} * image[3] * size[1], method, owner, "Output depth");
  static constexpr const char* kCountNames[] = {"Output rows", "Output columns"};
  uint32_t counts[2];
  for (int axis = 0; axis < 2; ++axis) {
    const uint32_t extent = image[1 + axis];
    const float divisor = static_cast<float>(stride[axis]);
    int64_t count = 0;
    if (same) {
      // SAME padding: ceil(extent / stride). For example, an extent of 10 with stride 3 gives
      // ceil(3.33) = 4.
      count = truncated(std::ceil(static_cast<float>(extent) / divisor));
    } else {
      // The window (size - 1) x rate + 1 must fit into the extent.
      const WideExtent window = (WideExtent{size[axis]} - 1) * rate[axis] + 1;
      if (window > extent) {
        fail("Expected ExtractPatchesOp patch window ", wideText(window),
             " to fit in the input extent ", extent, ".");
      }
      const WideExtent numerator = extent - window;
      // VALID padding: floor((extent − window) / stride + 1). For example, extent 10, window 5 and
      // stride 2 give floor(3.5) = 3. The division is done in single precision.
      count = truncated(std::floor(static_cast<float>(numerator) / divisor + 1.0f));
    }
    // Each axis count is checked to fit in 32 bits before it is stored.
    counts[axis] = checkedExtent(count, method, owner, kCountNames[axis]);
  }
  return {axisOrder->formatNhwcDims(image[0], counts[0], counts[1], depth)};
}

}  // namespace modeltools::ops
