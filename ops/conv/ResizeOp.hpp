// The op that scales the spatial extents of 3-D, 4-D or 5-D data by per-axis factors. The
// interpolation settings are carried for the runtime (the translator turns them into the
// runtime's Resize, ResizeBilinear or ResizeNearestNeighbor).
#pragma once

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class ResizeOp : public OpClass<ResizeOp> {
 public:
  static constexpr const char* kType = "Resize";
  static constexpr const char* kExcludeOutside = "exclude_outside";
  static constexpr const char* kAntialias = "antialias";
  static constexpr const char* kInterpolationMode = "interpolation_mode";
  static constexpr const char* kTransformationMode = "transformation_mode";
  static constexpr const char* kNearestMode = "nearest_mode";
  static constexpr const char* kCubicCoeff = "cubic_coeff";
  static constexpr const char* kScaleDepth = "scale_depth";
  static constexpr const char* kScaleHeight = "scale_height";
  static constexpr const char* kScaleWidth = "scale_width";

  using OpClass::OpClass;
  // Defaults the interpolation settings (supplemental), "scale_depth" and "scale_height" 1.0;
  // requires "scale_width"; every scale must be supplemental.
  static void checkAttributes(IrAttributes& attrs);

  // Each spatial extent times its factor in single precision, rounded half away from zero. A
  // factor that is not finite and positive, or a result beyond 32 bits, is refused.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // 0 for nearest interpolation, else every output extent but the first.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  // Input 0 gets the order's default format for its rank.
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;
};

}  // namespace modeltools::ops
