// Arithmetic shared by the convolution validators.
#pragma once

#include <cstdint>

// The output size of one spatial axis of a convolution: (input + padding - e) / stride + 1 with
// the effective filter length e = (filter - 1) * dilation + 1, in wrapping 32-bit arithmetic with
// integer division. 0 when the padded input is shorter than e, or the stride is 0.
uint32_t convolutionOutputSize(uint32_t input, uint32_t filter, uint32_t padding, uint32_t stride,
                               uint32_t dilation);
