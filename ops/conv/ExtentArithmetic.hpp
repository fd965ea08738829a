// Exact arithmetic of the output extents of the spatial ops. Extents, kernels, paddings, strides
// and factors are 32-bit values; their sums, differences and products are taken in a signed
// 128-bit integer, which holds any such expression exactly, and a result that does not fit back
// into an unsigned 32-bit extent is refused instead of wrapping into a silent wrong value.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace modeltools::ops {

using WideExtent = __int128;

inline constexpr WideExtent kMaxExtent = std::numeric_limits<uint32_t>::max();

// Decimal text of a wide value.
std::string wideText(WideExtent value);

// value as a 32-bit extent; std::overflow_error "<method>: <context><what> <value> does not fit
// in 32 bits." when it is negative or above 2^32 - 1.
uint32_t checkedExtent(WideExtent value, const char* method, const std::string& context,
                       const char* what);

}  // namespace modeltools::ops
