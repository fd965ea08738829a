/*
 * Registers SpaceToBatch and SpaceToDepth and derives their output shapes from 4-D data that the
 * axis order gives as [N, H, W, C]. Both ops read the height and width from "block_size" through
 * blockExtent, which refuses a zero extent before any division. SpaceToBatch adds the "pad_amount"
 * rows to H and W, divides by the block and multiplies the batch by it. SpaceToDepth divides H and
 * W unpadded and multiplies the channels. Sums and products are formed as WideExtent and brought
 * back to 32 bits through checkedExtent, labelled with the output axis.
 */
#include "ops/conv/SpaceToBlockOps.hpp"

#include <stdexcept>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/conv/ExtentArithmetic.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration spaceToBatchRegistration(SpaceToBatchOp::kType, &SpaceToBatchOp::create);
const OpRegistration spaceToDepthRegistration(SpaceToDepthOp::kType, &SpaceToDepthOp::create);

// Input 0 as [N, H, W, C], refusing data of another rank (the axis order reads ranks 3 to 5).
std::vector<uint32_t> spatialData(const IrOp& op, const AxisOrder& axisOrder, const char* className,
                                  const char* method) {
  // The axis order may yield 3 to 5 extents; only a 4-extent result passes, so the indices 0 to 3
  // used by both ops are in range.
  const auto data = axisOrder.extractSpatialDims(requireInputs(op, 1, method)[0]->dims());
  if (data.size() != 4) {
    throwError<std::invalid_argument>(method, className, " ", op.getName(),
                                      " expects input tensor with exactly 4 dimensions, but got ",
                                      data.size(), ".");
  }
  return data;
}

// Block extent `index` ("height" 0, "width" 1), read bounded, refusing 0.
uint32_t blockExtent(const IrOp& op, const char* className, uint32_t index, const char* method) {
  // Example: "block_size" [2, 3] gives height 2 for index 0 and width 3 for index 1.
  const auto extent = readAttrWord<uint32_t>(op, "block_size", method, index);
  if (extent == 0) {
    throwError<std::invalid_argument>(method, className, " ", op.getName(), " has zero block ",
                                      index == 0 ? "height" : "width",
                                      ", cause the error of division by 0 when calculating "
                                      "output dim.");
  }
  return extent;
}

}  // namespace

void SpaceToBatchOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kBlockSize);
  // The default is added only when the key is absent; a supplied "pad_amount" is left as it is.
  // Row 0 holds the two H paddings and row 1 the two W paddings.
  if (!attrs.has(kPadAmount)) {
    attrs.add(kPadAmount, makeUint32Tensor(kPadAmount, {2, 2}, {0, 0, 0, 0}));
  }
}

std::vector<std::vector<uint32_t>> SpaceToBatchOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                                     uint32_t) {
  const char* method = "inferOutputShapes";
  const auto data = spatialData(*this, *axisOrder, "SpaceToBatchOp", method);
  const uint32_t blockHeight = blockExtent(*this, "SpaceToBatchOp", 0, method);
  const uint32_t blockWidth = blockExtent(*this, "SpaceToBatchOp", 1, method);
  const auto pads = attrWordTensor(*getAttrs(), kPadAmount, method);
  const auto pad = [&](uint32_t row, uint32_t column) {
    return readAttrWord2d(*pads, kPadAmount, method, getName(), row, column);
  };
  // Example: H 5 with paddings 1 and 0 and block height 2 gives 6 / 2 = 3. W 7 with no padding and
  // block width 3 gives 7 / 3 = 2, the remainder dropped. N 1 gives a batch of 1 * 2 * 3 = 6, so
  // the output is [6, 3, 2, C].
  const WideExtent height = WideExtent{data[1]} + pad(0, 0) + pad(0, 1);
  const WideExtent width = WideExtent{data[2]} + pad(1, 0) + pad(1, 1);
  const ExtentOwner context{"SpaceToBatchOp", &getName()};
  const uint32_t batch = checkedExtent(WideExtent{data[0]} * blockHeight * blockWidth, method,
                                       context, "Output batch");
  // The quotients are checked too: with a block extent of 1 the padded sum passes through
  // undivided and can exceed 32 bits.
  const uint32_t outHeight = checkedExtent(height / blockHeight, method, context, "Output height");
  const uint32_t outWidth = checkedExtent(width / blockWidth, method, context, "Output width");
  return {axisOrder->formatNhwcDims(batch, outHeight, outWidth, data[3])};
}

void SpaceToDepthOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kBlockSize);
  attrs.addIfAbsent<uint32_t>(kMode, 0);
  attrs.addIfAbsent<std::string>(kDataFormat, "NHWC", IrAttrUsageType::IR_ATTR_USAGE_LEGACY);
}

std::vector<std::vector<uint32_t>> SpaceToDepthOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                                     uint32_t) {
  const char* method = "inferOutputShapes";
  const auto data = spatialData(*this, *axisOrder, "SpaceToDepthOp", method);
  const uint32_t blockHeight = blockExtent(*this, "SpaceToDepthOp", 0, method);
  const uint32_t blockWidth = blockExtent(*this, "SpaceToDepthOp", 1, method);
  // H / bh and W / bw are plain 32-bit divisions that cannot grow, so only the depth product is
  // checked. Example: [1, 6, 6, 3] with a 2 x 2 block gives [1, 3, 3, 12].
  return {axisOrder->formatNhwcDims(
      data[0], data[1] / blockHeight, data[2] / blockWidth,
      checkedExtent(WideExtent{data[3]} * blockHeight * blockWidth, method,
                    {"SpaceToDepthOp", &getName()}, "Output depth"))};
}

}  // namespace modeltools::ops
