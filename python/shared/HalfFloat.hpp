// 32-bit float buffers to 16-bit float bit patterns: IEEE half precision and bfloat16. Plain
// functions without Python types, so the buffer wrappers and their tests share them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace modeltools::irgraph_wrapper_api {

// IEEE 754 binary16 bits of a 32-bit float, rounded to nearest even (subnormal halves
// included); magnitudes of 65520 and above become infinity; every NaN becomes 0x7E00 with its
// sign. Branch-free: two scalings move the value to where one float addition rounds it to 10
// mantissa bits. Relies on plain IEEE float arithmetic (no fast-math, no fused multiply-add
// across the steps; the build uses ISO C++, where GCC does not contract them).
inline uint16_t fp16FromFp32(float value) {
  const float scaleToInfinity = std::bit_cast<float>(uint32_t{0x77800000});  // 2^112
  const float scaleToZero = std::bit_cast<float>(uint32_t{0x08800000});      // 2^-110
  const uint32_t w = std::bit_cast<uint32_t>(value);
  const float magnitude = std::bit_cast<float>(w & 0x7FFFFFFFu);
  float base = (magnitude * scaleToInfinity) * scaleToZero;

  const uint32_t shl1 = w + w;
  const uint32_t sign = w & 0x80000000u;
  uint32_t bias = shl1 & 0xFF000000u;
  bias = bias < 0x71000000u ? 0x71000000u : bias;

  base = std::bit_cast<float>((bias >> 1) + 0x07800000u) + base;
  const uint32_t bits = std::bit_cast<uint32_t>(base);
  const uint32_t nonsign = ((bits >> 13) & 0x00007C00u) + (bits & 0x00000FFFu);
  return static_cast<uint16_t>((sign >> 16) | (shl1 > 0xFF000000u ? 0x7E00u : nonsign));
}

// The upper 16 bits of the float's pattern: truncation, no rounding. A NaN whose payload lies
// only in the lower half would truncate to an infinity; it keeps its sign and becomes quiet.
inline uint16_t bf16FromFp32(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const auto upper = static_cast<uint16_t>(bits >> 16);
  const bool isNan = (bits & 0x7FFFFFFFu) > 0x7F800000u;
  return isNan ? static_cast<uint16_t>(upper | 0x0040u) : upper;
}

inline void convertFp32ToFp16(const float* input, uint16_t* output, size_t count) {
  for (size_t i = 0; i < count; ++i) output[i] = fp16FromFp32(input[i]);
}

inline void convertFp32ToBf16(const float* input, uint16_t* output, size_t count) {
  for (size_t i = 0; i < count; ++i) output[i] = bf16FromFp32(input[i]);
}

}  // namespace modeltools::irgraph_wrapper_api
