// The colour transformations the ColorTransform op supports: pairs of (input encoding, output
// encoding) codes. The ColorTransform op class's registration fills the tables once while the
// library loads, right after registering its factory; the op's constructor checks an op's pair
// against the set and the op translator compares it with the 16-bit codes.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace modeltools::ops {

// (input encoding, output encoding), ordered by the input code, then the output code.
using ColorTransformEncodingPair = std::pair<uint8_t, uint8_t>;

// The code of a pair: the input encoding in the low byte, the output encoding in the high byte.
constexpr uint16_t colorTransformCode(uint8_t inputEncoding, uint8_t outputEncoding) {
  return static_cast<uint16_t>(inputEncoding | (outputEncoding << 8));
}

struct ColorTransformEncodingTable {
  // The supported pairs, which the op's constructor searches.
  std::set<ColorTransformEncodingPair> supportedColorTransforms;
  // The same pairs as 16-bit codes, in registration order, which the translator reads.
  std::vector<uint16_t> colorTransformCodes;
};

// The process-wide table (a function-local object, created on first use, destroyed at exit).
ColorTransformEncodingTable& colorTransformEncodingTable();

// Fills the table with the eight supported pairs (2, 1), (3, 1), (2, 0), (3, 0), (6, 1), (6, 0),
// (5, 1), (5, 0), whose codes are 0x0102, 0x0103, 0x0002, 0x0003, 0x0106, 0x0006, 0x0105,
// 0x0005. Filling twice changes nothing.
void registerColorTransformEncodings();

// Whether the pair is in the supported set (what the op's constructor asks).
bool isSupportedColorTransform(uint8_t inputEncoding, uint8_t outputEncoding);

// Whether the pair's code is among the registered codes (what the translator asks).
bool isRegisteredColorTransform(uint8_t inputEncoding, uint8_t outputEncoding);

}  // namespace modeltools::ops
