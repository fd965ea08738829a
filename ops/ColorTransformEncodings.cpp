/*
 * Holds the process-wide table of supported colour-transform pairs, fills it from a fixed list,
 * and answers whether a pair is in the set or whether its 16-bit code is in the code vector.
 */
#include "ops/ColorTransformEncodings.hpp"

#include <algorithm>
#include <array>

namespace modeltools::ops {

ColorTransformEncodingTable& colorTransformEncodingTable() {
  static ColorTransformEncodingTable table;
  return table;
}

void registerColorTransformEncodings() {
  static constexpr std::array<ColorTransformEncodingPair, 8> kPairs = {
      {{2, 1}, {3, 1}, {2, 0}, {3, 0}, {6, 1}, {6, 0}, {5, 1}, {5, 0}}};
  ColorTransformEncodingTable& table = colorTransformEncodingTable();
  for (const auto& pair : kPairs) {
    // insert(...).second is false for a pair already present, so a repeated call appends no
    // duplicate code and the set and vector keep the same entries.
    if (table.supportedColorTransforms.insert(pair).second) {
      table.colorTransformCodes.push_back(colorTransformCode(pair.first, pair.second));
    }
  }
}

bool isSupportedColorTransform(uint8_t inputEncoding, uint8_t outputEncoding) {
  return colorTransformEncodingTable().supportedColorTransforms.contains(
      {inputEncoding, outputEncoding});
}

bool isRegisteredColorTransform(uint8_t inputEncoding, uint8_t outputEncoding) {
  const auto& codes = colorTransformEncodingTable().colorTransformCodes;
  return std::find(codes.begin(), codes.end(), colorTransformCode(inputEncoding, outputEncoding)) !=
         codes.end();
}

}  // namespace modeltools::ops
