/*
 * Infers output shapes for the block rearrangement ops. Both spatial ops take input 0's (N, H, W,
 * C) from the axis order through spatialDims, read the two "block_size" extents through
 * blockExtent, and grow height and width with scaled. The result goes back to the axis order to be
 * laid out, and BatchToSpace first cuts its crops with cropped. Each product and sum is formed in
 * 64 bits and checked or divided before narrowing. ChannelShuffle keeps its shape; it only
 * canonicalises its axis and checks channel counts before resizing.
 */
#include "ops/layout/BlockRearrangeOps.hpp"

#include <limits>
#include <stdexcept>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/layout/LayoutOpSupport.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration batchToSpaceRegistration(BatchToSpaceOp::kType, &BatchToSpaceOp::create);
const OpRegistration depthToSpaceRegistration(DepthToSpaceOp::kType, &DepthToSpaceOp::create);
const OpRegistration channelShuffleRegistration(ChannelShuffleOp::kType, &ChannelShuffleOp::create);

constexpr const char* kMethod = "inferOutputShapes";

struct Nhwc {
  uint32_t n, h, w, c;
};

// Input 0's (batch, height, width, channels) through the axis order; the input must have rank 4.
Nhwc spatialDims(const IrOp& op, const IrOp::AxisOrderPtr& axisOrder, const char* prefix) {
  const auto input = requireInputs(op, 1, kMethod)[0];
  // The axis order is checked first because it is dereferenced both for the extraction here and
  // for the final layout.
  if (!axisOrder) {
    throwError<std::invalid_argument>(kMethod, prefix, op.getName(), " needs an axis order.");
  }
  if (input->dims().size() != 4) {
    throwError<std::invalid_argument>(kMethod, prefix, op.getName(),
                                      " needs an input of rank 4, but input ", input->name(),
                                      " has rank ", input->dims().size(), ".");
  }
  // at() throws std::out_of_range rather than reading past a shorter result.
  const auto dims = axisOrder->extractSpatialDims(input->dims());
  return {dims.at(0), dims.at(1), dims.at(2), dims.at(3)};
}

// Element i of "block_size", read bounded, refused when 0 ("height" for 0, "width" for 1).
uint32_t blockExtent(const IrOp& op, uint32_t i, const char* prefix) {
  const auto extent = readAttrWord<uint32_t>(op, "block_size", kMethod, i);
  // Both extents divide a dimension of the input, so zero is refused before any division.
  if (extent == 0) {
    throwError<std::invalid_argument>(kMethod, prefix, op.getName(), " has zero block ",
                                      i == 0 ? "height" : "width",
                                      ", cause the error of division by 0 when calculating output "
                                      "dim.");
  }
  return extent;
}

// extent * factor, refused past 32 bits.
uint32_t scaled(const IrOp& op, uint32_t extent, uint32_t factor, const char* what,
                const char* prefix) {
  // Widening first keeps the product exact: 65536 x 65536 is 4294967296, one past the 32-bit
  // maximum, and is refused instead of wrapping to 0.
  const uint64_t product = static_cast<uint64_t>(extent) * factor;
  if (product > std::numeric_limits<uint32_t>::max()) {
    throwError<std::overflow_error>(kMethod, prefix, op.getName(), " output ", what, " ", extent,
                                    " x ", factor, " does not fit in 32 bits.");
  }
  return static_cast<uint32_t>(product);
}

// The extent left after cropping row of "crops" from it, refused when the crops exceed it.
uint32_t cropped(const IrOp& op, uint32_t extent, const IrStaticTensor& crops, uint32_t row,
                 const char* what) {
  const uint32_t first = readAttrWord2d(crops, "crops", kMethod, op.getName(), row, 0);
  const uint32_t second = readAttrWord2d(crops, "crops", kMethod, op.getName(), row, 1);
  // Summed in 64 bits so two large crops cannot wrap; extent 8 with crops 1 and 2 leaves 5, and
  // crops summing exactly to the extent leave 0.
  const uint64_t total = static_cast<uint64_t>(first) + second;
  if (total > extent) {
    throwError<std::invalid_argument>(kMethod, "BatchToSpaceOp ", op.getName(), " crops of ", first,
                                      " and ", second, " exceed the output ", what, " ", extent,
                                      ".");
  }
  return extent - static_cast<uint32_t>(total);
}

}  // namespace

// ---- BatchToSpace ----

void BatchToSpaceOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kBlockSize);
  // The default cuts nothing on any side, so the output is the input scaled by the block.
  if (!attrs.has(kCrops)) attrs.add(kCrops, makeUint32Tensor(kCrops, {2, 2}, {0, 0, 0, 0}));
}

std::vector<std::vector<uint32_t>> BatchToSpaceOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                                     uint32_t) {
  const char* prefix = "BatchToSpaceOp ";
  const Nhwc in = spatialDims(*this, axisOrder, prefix);
  const uint32_t bh = blockExtent(*this, 0, prefix);
  const uint32_t bw = blockExtent(*this, 1, prefix);
  const auto crops = attrWordTensor(*getAttrs(), kCrops, kMethod);
  // The divisor is formed in 64 bits so bh * bw cannot wrap, and the division floors: N 8 with a 2
  // x 2 block gives 2, and N 6 gives 1.
  const auto batch = static_cast<uint32_t>(in.n / (static_cast<uint64_t>(bh) * bw));
  // Row 0 of "crops" trims the height and row 1 the width, each after scaling: H 3 with bh 2 and
  // crops 1 and 0 gives 5.
  const uint32_t height =
      cropped(*this, scaled(*this, in.h, bh, "height", prefix), *crops, 0, "height");
  const uint32_t width =
      cropped(*this, scaled(*this, in.w, bw, "width", prefix), *crops, 1, "width");
  return {axisOrder->formatNhwcDims(batch, height, width, in.c)};
}

// ---- DepthToSpace ----

void DepthToSpaceOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kBlockSize);
  attrs.addIfAbsent<uint32_t>(kMode, 0);
}

std::vector<std::vector<uint32_t>> DepthToSpaceOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                                     uint32_t) {
  const char* prefix = "DepthToSpaceOp ";
  const Nhwc in = spatialDims(*this, axisOrder, prefix);
  const uint32_t bh = blockExtent(*this, 0, prefix);
  const uint32_t bw = blockExtent(*this, 1, prefix);
  // C 16 with a 2 x 2 block gives 4 channels while H and W double; a channel count not divisible
  // by bh * bw is floored.
  const auto channels = static_cast<uint32_t>(in.c / (static_cast<uint64_t>(bh) * bw));
  return {axisOrder->formatNhwcDims(in.n, scaled(*this, in.h, bh, "height", prefix),
                                    scaled(*this, in.w, bw, "width", prefix), channels)};
}

// ---- ChannelShuffle ----

void ChannelShuffleOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kNumGroups);
  attrs.addIfAbsent<int32_t>(kAxis, -1);
}

void ChannelShuffleOp::canonicalizeOp(uint32_t numOutputs) {
  const char* method = "canonicalizeOp";
  IrOp::canonicalizeOp(numOutputs);
  const uint32_t rank = requireInputs(*this, 1, method)[0]->shape().rank();
  const int32_t axis = getAttrs()->getAttr<int32_t>(kAxis);
  // For rank 4, axis -1 becomes 3 and -5 becomes -1, which is refused; the 64-bit sum keeps rank
  // plus a negative axis from wrapping.
  const int64_t resolved = axis < 0 ? static_cast<int64_t>(axis) + rank : axis;
  if (resolved < 0) {
    throwIncorrectAxis(method, "ChannelShuffleOp ", *this, " axis provided, ", axis, rank);
  }
  getAttrs()->add<uint32_t>(kAxis, static_cast<uint32_t>(resolved));
}

void ChannelShuffleOp::resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) {
  const char* method = "resizeOp";
  const auto inputs = getInputs();
  const auto outputs = getOutputs();
  if (inputs.size() != outputs.size()) {
    throwError(method, "ChannelShuffle layer ", getName(), " input counts ", inputs.size(),
               " != ", " output counts ", outputs.size(), ".");
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    const auto& in = inputs[i]->dims();
    const auto& out = outputs[i]->dims();
    // back() on an empty dims list is undefined, so rank-0 tensors are refused before the channel
    // comparison.
    if (in.empty() || out.empty()) {
      throwError(method, "ChannelShuffle layer ", getName(), " input ", inputs[i]->name(),
                 " and output ", outputs[i]->name(),
                 " must have a channel dim, but one has rank 0.");
    }
    // Only the last dim is compared, so other extents may differ between an input and its output.
    if (in.back() != out.back()) {
      throwError(method, "ChannelShuffle layer ", getName(), " input channels ", in.back(),
                 " != output channels ", out.back(), ".");
    }
  }
  // The base resize runs only after every pair passes.
  IrOp::resizeOp(axisOrder, numOutputs);
}

}  // namespace modeltools::ops
