// Converting reads of scalar op attributes. IrAttributes' getters are exact (a value reads back
// only as the type it was stored with); the translator rewrites some attributes into the
// runtime's types whatever type they had, and reads them through readAttrAs.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "ir/IrAttributes.hpp"

namespace modeltools {

namespace detail {

// Refuses a value that T cannot hold: std::invalid_argument "readAttrAs: Value <value> of
// attribute <name> does not fit in the requested type <typeName>".
[[noreturn]] void throwAttrDoesNotFit(const std::string& name, const std::string& valueText,
                                      const char* typeName);
// std::runtime_error "readAttrAs: Attribute <name> is not a number" (a string or tensor).
[[noreturn]] void throwAttrNotNumeric(const std::string& name);

// The integer slot of an integral or fixed-point attribute, widened so that UINT_64 values
// above the signed range keep their value.
struct WideInteger {
  bool negative;
  uint64_t magnitude;  // the absolute value
};
bool readWideInteger(const IrAttribute& attribute, WideInteger& out);

template <typename T>
const char* typeNameOf() {
  if constexpr (std::is_same_v<T, bool>)
    return "bool";
  else if constexpr (std::is_same_v<T, float>)
    return "float";
  else if constexpr (std::is_same_v<T, uint8_t>)
    return "uint8";
  else if constexpr (std::is_same_v<T, uint16_t>)
    return "uint16";
  else if constexpr (std::is_same_v<T, uint32_t>)
    return "uint32";
  else if constexpr (std::is_same_v<T, uint64_t>)
    return "uint64";
  else if constexpr (std::is_same_v<T, int8_t>)
    return "int8";
  else if constexpr (std::is_same_v<T, int16_t>)
    return "int16";
  else if constexpr (std::is_same_v<T, int32_t>)
    return "int32";
  else
    return "int64";
}

}  // namespace detail

// The scalar attribute `name` read as T (bool, float or an integer type of 8 to 64 bits),
// converting from whichever numeric type it was stored with:
// - to float: any integer or float value (integers round to the nearest float);
// - to bool: nonzero is true;
// - to an integer type: an integer value within T's range, or a float holding a whole number
//   within T's range.
// A missing attribute fails as IrAttributes::getAttribute does; a string or tensor attribute
// with std::runtime_error; a value T cannot hold with std::invalid_argument. Never truncates or
// wraps silently.
template <typename T>
T readAttrAs(const IrAttributes& attrs, const std::string& name) {
  static_assert(std::is_same_v<T, bool> || std::is_same_v<T, float> || std::is_integral_v<T>);
  const IrAttribute& attribute = attrs.getAttribute(name);
  if (attribute.getAttrType() != ZIL_PARAMTYPE_SCALAR) detail::throwAttrNotNumeric(name);
  if (attribute.isFloat()) {
    const float value = attribute.getFloatValue();
    if constexpr (std::is_same_v<T, float>) {
      return value;
    } else if constexpr (std::is_same_v<T, bool>) {
      return value != 0.0f;
    } else {
      // The range test is done in long double, which holds every 64-bit integer bound exactly
      // enough for these comparisons; NaN fails it.
      const long double wide = value;
      if (!(std::trunc(wide) == wide &&
            wide >= static_cast<long double>(std::numeric_limits<T>::min()) &&
            wide <= static_cast<long double>(std::numeric_limits<T>::max()))) {
        detail::throwAttrDoesNotFit(name, std::to_string(value), detail::typeNameOf<T>());
      }
      return static_cast<T>(wide);
    }
  }
  detail::WideInteger integer{};
  if (!detail::readWideInteger(attribute, integer)) detail::throwAttrNotNumeric(name);
  if constexpr (std::is_same_v<T, float>) {
    const float magnitude = static_cast<float>(integer.magnitude);
    return integer.negative ? -magnitude : magnitude;
  } else if constexpr (std::is_same_v<T, bool>) {
    return integer.magnitude != 0;
  } else {
    using Unsigned = std::make_unsigned_t<T>;
    const uint64_t maxMagnitude =
        integer.negative
            ? (std::is_signed_v<T> ? uint64_t{std::numeric_limits<Unsigned>::max() / 2} + 1 : 0)
            : uint64_t{std::numeric_limits<T>::max()};
    if (integer.magnitude > maxMagnitude) {
      detail::throwAttrDoesNotFit(name,
                                  (integer.negative ? "-" : "") + std::to_string(integer.magnitude),
                                  detail::typeNameOf<T>());
    }
    if (!integer.negative) return static_cast<T>(integer.magnitude);
    // Negative and within range: T is signed here; 0 - magnitude in unsigned arithmetic, then
    // the two's complement bit pattern back to T.
    return static_cast<T>(
        static_cast<Unsigned>(Unsigned{0} - static_cast<Unsigned>(integer.magnitude)));
  }
}

}  // namespace modeltools
