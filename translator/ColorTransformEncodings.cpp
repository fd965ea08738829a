/*
 * Keeps the process-wide table of supported colour-transform pairs. Registration adds each
 * constant pair to the set, and appends it to the ordered constant list only when it is newly
 * inserted, so each pair appears in the list once.
 */
#include "translator/ColorTransformEncodings.hpp"

#include <algorithm>

namespace modeltools::ops {

ColorTransformEncodingTable& colorTransformEncodingTable() {
  static ColorTransformEncodingTable table;
  return table;
}

void registerColorTransformEncodings() {
  static constexpr std::array<std::array<uint8_t, 2>, 8> kPairs = {
      {{2, 1}, {3, 1}, {2, 0}, {3, 0}, {6, 1}, {6, 0}, {5, 1}, {5, 0}}};
  ColorTransformEncodingTable& table = colorTransformEncodingTable();
  for (const auto& pair : kPairs) {
    // For a pair already present, emplace's second is false, so registering again appends nothing.
    if (table.supportedPairs.emplace(pair[0], pair[1]).second) table.pairConstants.push_back(pair);
  }
}

bool isRegisteredColorTransform(uint8_t inputEncoding, uint8_t outputEncoding) {
  const auto& constants = colorTransformEncodingTable().pairConstants;
  const std::array<uint8_t, 2> pair{inputEncoding, outputEncoding};
  // A linear search over the registered constants. Before registration the list is empty, and
  // every pair is refused.
  return std::find(constants.begin(), constants.end(), pair) != constants.end();
}

}  // namespace modeltools::ops
