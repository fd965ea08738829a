// The short-time Fourier transform of a batch of real signals [batch, signal length, 1], cut into
// frames of "frame_length" samples every "frame_step" samples; the output is [batch, frames,
// bins, 2] with frame_length / 2 + 1 bins when one-sided, else frame_length.
#pragma once

#include "ops/OpClass.hpp"

namespace modeltools::ops {

class STFTOp : public OpClass<STFTOp> {
 public:
  static constexpr const char* kType = "Stft";
  static constexpr const char* kFrameStep = "frame_step";
  static constexpr const char* kOnesided = "onesided";
  static constexpr const char* kFrameLength = "frame_length";

  using OpClass::OpClass;
  // Requires "frame_step", defaults "onesided" true (core), requires "frame_length".
  static void checkAttributes(IrAttributes& attrs);

  // Checks the signal's shape, the frame settings and the window's length (input 1, when
  // linked); writes no attribute.
  void canonicalizeOp(uint32_t numOutputs) override;
  // Refuses a signal with dynamic axes, then checks the signal and the frame settings again (an
  // op need not have been canonicalised); [batch, (length - F) / T + 1, bins, 2].
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;

 private:
  // The signal's dims, refusing a rank other than 3 (and, withChannel, a channel extent not 1).
  std::vector<uint32_t> signalDims(const char* method, bool withChannel) const;
  // Refuses a frame step of 0, a frame length of 0 and one above the signal length.
  void checkFrames(uint32_t frameLength, uint32_t frameStep, uint32_t signalLength,
                   const char* method) const;
};

}  // namespace modeltools::ops
