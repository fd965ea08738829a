// An encoding-kind numbering of 14 values and its mapping onto the runtime's quantization
// encodings, with predicates that ask which runtime encoding a kind maps to. Each predicate takes
// a kind value or any holder with a `kind` member.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>

#include "zil/ZilTypes.hpp"

namespace modeltools {

// Kinds 0 to 13 give 0, 1, 2, 3, 4, 5, 4, 3, 0, 1, 2, 11, 12, 13; any larger kind gives
// ZIL_QUANTIZATION_ENCODING_UNDEFINED.
constexpr Zil_QuantizationEncoding_t toZilQuantizationEncoding(uint32_t kind) {
  constexpr std::array<Zil_QuantizationEncoding_t, 14> kTable = {
      ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET,    ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET,
      ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET, ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET,
      ZIL_QUANTIZATION_ENCODING_BLOCK,           ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION,
      ZIL_QUANTIZATION_ENCODING_BLOCK,           ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET,
      ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET,    ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET,
      ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET, ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK,
      ZIL_QUANTIZATION_ENCODING_MICROSCALING,    ZIL_QUANTIZATION_ENCODING_ARRAY_OF};
  return kind < kTable.size() ? kTable[kind] : ZIL_QUANTIZATION_ENCODING_UNDEFINED;
}

template <typename Holder>
concept QuantEncodingKindHolder = requires(const Holder& holder) {
  { holder.kind } -> std::convertible_to<uint32_t>;
};

#define ZIL_QUANT_KIND_PREDICATE(NAME, ENCODING)                                    \
  constexpr bool NAME(uint32_t kind) {                                              \
    return toZilQuantizationEncoding(kind) == ZIL_QUANTIZATION_ENCODING_##ENCODING; \
  }                                                                                 \
  template <QuantEncodingKindHolder Holder>                                         \
  constexpr bool NAME(const Holder& holder) {                                       \
    return NAME(static_cast<uint32_t>(holder.kind));                                \
  }
// Kinds 0 and 8.
ZIL_QUANT_KIND_PREDICATE(isScaleOffsetKind, SCALE_OFFSET)
// Kinds 1 and 9.
ZIL_QUANT_KIND_PREDICATE(isAxisScaleOffsetKind, AXIS_SCALE_OFFSET)
// Kinds 2 and 10.
ZIL_QUANT_KIND_PREDICATE(isBwScaleOffsetKind, BW_SCALE_OFFSET)
// Kinds 3 and 7.
ZIL_QUANT_KIND_PREDICATE(isBwAxisScaleOffsetKind, BW_AXIS_SCALE_OFFSET)
// Kinds 4 and 6.
ZIL_QUANT_KIND_PREDICATE(isBlockKind, BLOCK)
// Kind 5.
ZIL_QUANT_KIND_PREDICATE(isBlockwiseExpansionKind, BLOCKWISE_EXPANSION)
#undef ZIL_QUANT_KIND_PREDICATE

}  // namespace modeltools
