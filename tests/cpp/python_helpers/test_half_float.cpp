#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "ir/ExternalDataInfo.hpp"
#include "python/shared/HalfFloat.hpp"

using namespace modeltools;
using namespace modeltools::irgraph_wrapper_api;

namespace {

float bitsToFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

struct Fp16Case {
  float input;
  uint16_t expected;
};

TEST(HalfFloatBuffers, Fp16CasesRoundToNearestEven) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Fp16Case> cases = {
      {1.0f, 0x3C00},
      {-2.0f, 0xC000},
      {65504.0f, 0x7BFF},
      {65520.0f, 0x7C00},
      {6e-8f, 0x0001},
      {1e-8f, 0x0000},
      {-0.0f, 0x8000},
      {0.0f, 0x0000},
      {nan, 0x7E00},
      {-nan, 0xFE00},
      {inf, 0x7C00},
      {-inf, 0xFC00},
      {2049.0f, 0x6800},
      {2051.0f, 0x6802},
      {65519.0f, 0x7BFF},
      {1e10f, 0x7C00},
      {6.103515625e-05f, 0x0400},         // smallest normal half
      {bitsToFloat(0x7F800001), 0x7E00},  // signalling NaN payload dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(fp16FromFp32(c.input), c.expected);
  }
}

// The branch-free conversion must agree with the IR's reference conversion everywhere: every
// top-16-bit prefix with low halves around each rounding boundary, plus a sparse sweep.
TEST(HalfFloatBuffers, Fp16AgreesWithReferenceConversion) {
  const uint32_t lows[] = {0x0000, 0x0001, 0x0FFF, 0x1000, 0x1001, 0x1FFF, 0x2000,
                           0x2001, 0x3000, 0x7FFF, 0x8000, 0x8001, 0xF000, 0xFFFF};
  uint64_t mismatches = 0;
  for (uint32_t high = 0; high <= 0xFFFF; ++high) {
    for (uint32_t low : lows) {
      const float value = bitsToFloat((high << 16) | low);
      mismatches += fp16FromFp32(value) != float32ToFloat16Bits(value);
    }
  }
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 9973) {
    const float value = bitsToFloat(static_cast<uint32_t>(bits));
    mismatches += fp16FromFp32(value) != float32ToFloat16Bits(value);
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(HalfFloatBuffers, Bf16TruncatesUpperHalf) {
  const float input[] = {1.0f,
                         bitsToFloat(0x3F80C000),
                         -2.5f,
                         bitsToFloat(0x7F800001),  // NaN with low payload only
                         bitsToFloat(0xFF800001),  // the same, negative
                         bitsToFloat(0x7FC00000),  // quiet NaN
                         std::numeric_limits<float>::infinity()};
  uint16_t output[7] = {};
  convertFp32ToBf16(input, output, 7);
  EXPECT_EQ(output[0], 0x3F80);
  EXPECT_EQ(output[1], 0x3F80);  // truncated, not rounded up to 0x3F81
  EXPECT_EQ(output[2], 0xC020);
  EXPECT_EQ(output[3], 0x7FC0);  // stays a NaN, not an infinity
  EXPECT_EQ(output[4], 0xFFC0);
  EXPECT_EQ(output[5], 0x7FC0);
  EXPECT_EQ(output[6], 0x7F80);  // infinity stays infinity
}

TEST(HalfFloatBuffers, BufferConversionConvertsEachElement) {
  const float input[] = {1.0f, -2.0f, 65504.0f};
  uint16_t output[3] = {};
  convertFp32ToFp16(input, output, 3);
  EXPECT_EQ(output[0], 0x3C00);
  EXPECT_EQ(output[1], 0xC000);
  EXPECT_EQ(output[2], 0x7BFF);
  convertFp32ToFp16(input, output, 0);  // empty buffers are fine
}

}  // namespace
