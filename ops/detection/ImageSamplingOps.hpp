// Ops that resample or recode image tensors:
//   ColorTransformOp            colour-encoding conversion between two codes of the supported
//                               table (ops/ColorTransformEncodings.hpp);
//   CropAndResizeOp             crops boxes (input 1) out of an image batch (input 0) and resizes
//                               each to "resize_dims" [height, width];
//   GridSampleOp                samples an image (rank 4 or 5) at the positions of a grid of the
//                               same rank;
//   ImageProjectionTransformOp  a projective transform, output shaped like the input.
// Outputs with a layout follow the graph's axis order. Attribute tensors are read through the
// toolkit's loading, bounds-checked readers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class ColorTransformOp : public OpClass<ColorTransformOp> {
 public:
  static constexpr const char* kType = "ColorTransform";
  static constexpr const char* kInputEncodingIn = "input_encoding_in";
  static constexpr const char* kInputEncodingOut = "input_encoding_out";

  using OpClass::OpClass;
  // Both encodings required (UINT_8); their pair must be a supported transform
  // (std::invalid_argument otherwise).
  ColorTransformOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs);
  ColorTransformOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                   const TensorList& inputs);
  static void checkAttributes(IrAttributes& attrs);
};

class CropAndResizeOp : public OpClass<CropAndResizeOp> {
 public:
  static constexpr const char* kType = "CropAndResize";
  static constexpr const char* kResizeDims = "resize_dims";
  static constexpr const char* kInterpolationMode = "interpolation_mode";
  static constexpr const char* kExtrapolationValue = "extrapolation_value";

  using OpClass::OpClass;
  // "resize_dims" required; "interpolation_mode" 0 and "extrapolation_value" 0.0 when absent.
  static void checkAttributes(IrAttributes& attrs);

  // Mode 0 (bilinear): the product of the output extents after the first; else 0.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // The order's formatNhwcDims(boxes, height, width, channels).
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class GridSampleOp : public CheckedOpClass<GridSampleOp> {
 public:
  static constexpr const char* kType = "GridSample";
  static constexpr const char* kAlignCorners = "align_corners";
  static constexpr const char* kMode = "mode";
  static constexpr const char* kPaddingMode = "padding_mode";

  // The factory's constructor writes the defaults too.
  using OpClass::OpClass;
  // "align_corners" false, "mode" 0 and "padding_mode" 0 when absent.
  static void checkAttributes(IrAttributes& attrs);

  // Mode 0 (bilinear): the product of the output extents after the first; else 0.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // [batch, grid spatial extents..., channels] in the order's layout.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Input 0 the order's default format for its rank, input 1 (the grid) NONTRIVIAL.
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;
};

class ImageProjectionTransformOp : public OpClass<ImageProjectionTransformOp> {
 public:
  static constexpr const char* kType = "ImageProjectionTransform";
  static constexpr const char* kInterpolationMode = "interpolation_mode";

  using OpClass::OpClass;
  // "interpolation_mode" 0 (UINT_32) when absent.
  static void checkAttributes(IrAttributes& attrs);

  // Input 0's extents.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // FLOAT_32 once, whatever the count.
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
};

}  // namespace modeltools::ops
