/*
 * Registers the STFT op and validates it through two shared helpers: signalDims for the signal's
 * shape and checkFrames for the frame settings. canonicalizeOp runs both with the channel check
 * and also matches a linked window's length against "frame_length". inferOutputShapes refuses
 * dynamic shapes, then runs both helpers again without the channel check before it counts frames.
 * The frame count is computed only after checkFrames has ruled out a zero step and a frame longer
 * than the signal.
 */
#include "ops/conv/STFTOp.hpp"

#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {
const OpRegistration stftRegistration(STFTOp::kType, &STFTOp::create);
}  // namespace

void STFTOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kFrameStep);
  attrs.addIfAbsent<bool>(kOnesided, true);
  attrs.assertAttrExists(kFrameLength);
}

// The rank is tested first, so dims[2] in the channel test is always in range.
std::vector<uint32_t> STFTOp::signalDims(const char* method, bool withChannel) const {
  const std::vector<uint32_t> dims = requireInputs(*this, 1, method)[0]->dims();
  if (dims.size() != 3) {
    throwError<std::invalid_argument>(
        method, "STFTOp ", getName(),
        " expects input tensor with exactly 3 dimensions [batch, signal_length, 1].");
  }
  // inferOutputShapes passes false, so there a channel extent other than 1 is accepted; only
  // canonicalizeOp refuses it.
  if (withChannel && dims[2] != 1) {
    throwError<std::invalid_argument>(method, "STFTOp ", getName(),
                                      " expects input tensor with 1 channel for real inputs.");
  }
  return dims;
}

void STFTOp::checkFrames(uint32_t frameLength, uint32_t frameStep, uint32_t signalLength,
                         const char* method) const {
  // These refusals guard the frame formula: a zero step would divide by zero, and a frame longer
  // than the signal would make length - frameLength wrap around as unsigned.
  if (frameStep == 0) {
    throwError<std::invalid_argument>(method, "Invalid frameStep ", frameStep, " for STFTOp ",
                                      getName(), ". Must be > 0.");
  }
  if (frameLength == 0) {
    throwError<std::invalid_argument>(method, "Invalid frameLength ", frameLength, " for STFTOp ",
                                      getName(), ". Must be positive.");
  }
  if (frameLength > signalLength) {
    throwError<std::invalid_argument>(method, "Invalid frameLength ", frameLength, " for STFTOp ",
                                      getName(), ". Must be <= signal_length (", signalLength,
                                      ").");
  }
}

void STFTOp::canonicalizeOp(uint32_t numOutputs) {
  const char* method = "canonicalizeOp";
  // The base canonicalisation runs before the STFT checks.
  IrOp::canonicalizeOp(numOutputs);
  const auto dims = signalDims(method, true);
  const IrAttributes& attrs = *getAttrs();
  const auto frameLength = attrs.getAttr<uint32_t>(kFrameLength);
  const auto frameStep = attrs.getAttr<uint32_t>(kFrameStep);
  checkFrames(frameLength, frameStep, dims[1], method);
  const auto inputs = getInputs();
  // Input 1 is optional, and a null entry is skipped. A window with no dims counts as size 0.
  // checkFrames has already refused a frame length of 0, so such a window never matches and is
  // refused.
  if (inputs.size() >= 2 && inputs[1]) {
    const auto& window = inputs[1]->dims();
    const uint32_t size = window.empty() ? 0 : window[0];
    if (size != frameLength) {
      throwError<std::invalid_argument>(method, "Window size ", size, " must equal frame_length ",
                                        frameLength, " for STFTOp ", getName(), ".");
    }
  }
}

std::vector<std::vector<uint32_t>> STFTOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  const char* method = "inferOutputShapes";
  const IrAttributes& attrs = *getAttrs();
  const auto frameLength = attrs.getAttr<uint32_t>(kFrameLength);
  const auto frameStep = attrs.getAttr<uint32_t>(kFrameStep);
  const bool onesided = attrs.getAttr<bool>(kOnesided);
  // Tested before signalDims so that a dynamic signal is refused with this message rather than by
  // the extent checks.
  if (requireInputs(*this, 1, method)[0]->shape().isDynamic()) {
    throwError<std::invalid_argument>(
        method, "STFTOp ", getName(),
        " inputs have dynamic shapes. Use inferOutputTensorShapes instead.");
  }
  const auto dims = signalDims(method, false);
  checkFrames(frameLength, frameStep, dims[1], method);
  // Example: signal length 16000, frame length 400, step 160: 15600 / 160 rounds down to 97, plus
  // 1 gives 98 frames. One-sided, 400 / 2 + 1 = 201 bins, so the output is [batch, 98, 201, 2].
  const uint32_t frames = (dims[1] - frameLength) / frameStep + 1;
  return {{dims[0], frames, onesided ? frameLength / 2 + 1 : frameLength, 2}};
}

}  // namespace modeltools::ops
