// The colour transformations the ColorTransform op supports: pairs of (input encoding, output
// encoding) codes. The ColorTransform op class's registration fills the table once while the
// library loads, right after registering its factory; the op's constructor checks an op's pair
// against the set and the op translator compares it with the pair constants.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace modeltools::ops {

// (input encoding, output encoding), ordered by the input code, then the output code.
using ColorTransformEncodingPair = std::pair<uint8_t, uint8_t>;

struct ColorTransformEncodingTable {
  // The supported pairs.
  std::set<ColorTransformEncodingPair> supportedPairs;
  // The same pairs in registration order as two-byte constants: byte 0 the input code, byte 1
  // the output code.
  std::vector<std::array<uint8_t, 2>> pairConstants;
};

// The process-wide table (a function-local object, created on first use, destroyed at exit).
ColorTransformEncodingTable& colorTransformEncodingTable();

// Fills the table with the eight supported pairs (2, 1), (3, 1), (2, 0), (3, 0), (6, 1), (6, 0),
// (5, 1), (5, 0). Filling twice changes nothing.
void registerColorTransformEncodings();

// Whether the pair is among the registered pair constants.
bool isRegisteredColorTransform(uint8_t inputEncoding, uint8_t outputEncoding);

}  // namespace modeltools::ops
