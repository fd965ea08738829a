// The box-transform ops of detection heads: AxisAlignedBboxTransform (box deltas applied to
// regions of interest), BoxDecoder (box encodings decoded against anchors) and
// BatchPermutation (rows of input 0 gathered by the indices of input 1).
#pragma once

#include <cstdint>
#include <vector>

#include "ops/OpClass.hpp"
#include "ops/detection/DetectionConventions.hpp"

namespace modeltools::ops {

// Inputs: rois, deltas, batch splits, image info; outputs: boxes and, optionally, the batch of
// each box. All three constructors default "weights".
class AxisAlignedBboxTransformOp : public CheckedOpClass<AxisAlignedBboxTransformOp> {
 public:
  static constexpr const char* kType = "AxisAlignedBboxTransform";
  static constexpr const char* kClassName = "AxisAlignedBboxTransformOp";
  static constexpr const char* kWeights = "weights";

  using OpClass::OpClass;
  // Defaults "weights" to a FLOAT_32 tensor "weights" of dims [4] holding four ones (core).
  static void checkAttributes(IrAttributes& attrs);

  // Exactly 4 inputs and 1 or 2 outputs: input 1's dims, then [dims(input 3)[0]].
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Input 0's data type, then INT_32 when numOutputs is 2 (one entry for any other count).
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;
  void populateOutputAxisFormats(const AxisOrderPtr& axisOrder,
                                 const std::map<std::string, InputEncoding>& inputEncodings,
                                 bool timeSeries) override;
  // Refuses output 0 whose last extent differs from input 1's, then resizes as the base does.
  void resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) override;
};

// The four-argument constructor checks nothing.
class BoxDecoderOp : public OpClass<BoxDecoderOp> {
 public:
  static constexpr const char* kType = "BoxDecoder";
  static constexpr const char* kScaleY = "scale_y";
  static constexpr const char* kScaleX = "scale_x";
  static constexpr const char* kScaleH = "scale_h";
  static constexpr const char* kScaleW = "scale_w";

  using OpClass::OpClass;
  // Requires "scale_y", "scale_x", "scale_h" and "scale_w", in that order.
  static void checkAttributes(IrAttributes& attrs);

  // Input 0's dims.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // Two inputs of equal shape [?, B, 4]: output 0 takes that shape; other outputs are kept.
  void resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) override;
};

class BatchPermutationOp : public CheckedOpClass<BatchPermutationOp> {
 public:
  static constexpr const char* kType = "BatchPermutation";

  using OpClass::OpClass;

  // Input 0's dims with the first extent replaced by dims(input 1)[0].
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
