// Exact arithmetic of the output extents of the spatial ops. Extents, kernels, paddings, strides
// and factors are 32-bit values; their sums, differences and products are taken in a signed
// 128-bit integer, which holds any such expression exactly, and a result that does not fit back
// into an unsigned 32-bit extent is refused instead of wrapping into a silent wrong value.
#pragma once

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace modeltools::ops {

using WideExtent = __int128;

inline constexpr WideExtent kMaxExtent = std::numeric_limits<uint32_t>::max();

// Decimal text of a wide value.
std::string wideText(WideExtent value);

// Whose extent is checked, written into a refusal only (so nothing is formatted on the way of an
// extent that fits): "<kind> <name>", " of type <type>" when a type is given, ", spatial axis
// <axis>" when an axis is given, then ": "; nothing at all without a name (the static rules).
struct ExtentOwner {
  const char* kind = "";
  const std::string* name = nullptr;
  const std::string* type = nullptr;
  int64_t axis = -1;
};
std::ostream& operator<<(std::ostream& out, const ExtentOwner& owner);

// value as a 32-bit extent; std::overflow_error "<method>: <owner><what> <value> does not fit in
// 32 bits." when it is negative or above 2^32 - 1.
uint32_t checkedExtent(WideExtent value, const char* method, const ExtentOwner& owner,
                       const char* what);

}  // namespace modeltools::ops
