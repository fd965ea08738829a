// Output-size arithmetic of the convolution, transposed-convolution, pooling and patch validators.
#pragma once

#include <cstdint>

// The output size of one spatial axis of a convolution: (input + padding - e) / stride + 1 with
// the effective filter length e = (filter - 1) * dilation + 1, in wrapping 32-bit arithmetic with
// integer division. 0 when the padded input is shorter than e, or the stride is 0.
uint32_t convolutionOutputSize(uint32_t input, uint32_t filter, uint32_t padding, uint32_t stride,
                               uint32_t dilation);

// The output size of one spatial axis of a transposed convolution: full - padding with
// full = (input - 1) * stride + (filter - 1) * dilation + outputPadding + 1, in wrapping 32-bit
// arithmetic. 0 when the padding exceeds full.
uint32_t transposeConvolutionOutputSize(uint32_t input, uint32_t filter, uint32_t padding,
                                        uint32_t stride, uint32_t dilation, uint32_t outputPadding);

// The output size of one spatial axis of a pooling: (input + padding - filter) / stride + 1,
// rounded down, or rounded up in single precision; then, as the IR's pooling ops do, one less
// when the last window would start at or past the end of the input (stride * (size - 1) -
// padding >= input, in exact arithmetic). When the padded input is shorter than the filter the
// difference counts as 0 rounding down (size 1) and there is no valid size rounding up (0). 0
// when the stride is 0.
uint32_t poolingOutputSize(uint32_t input, uint32_t filter, uint32_t padding, uint32_t stride,
                           bool roundUp);
