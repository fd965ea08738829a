// Exact arithmetic of the output extents of the spatial ops. Extents, kernels, paddings, strides
// and factors are 32-bit values; their sums, differences and products are taken in a signed
// 128-bit integer, which holds any such expression exactly, and a result that does not fit back
// into an unsigned 32-bit extent is refused instead of wrapping into a silent wrong value.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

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

// ---- Paddings of a strided window ----

// One spatial axis of a window op: the input extent, the (effective) window extent, the step
// and the number of window positions the op gives the axis.
struct StridedWindow {
  uint32_t input;
  WideExtent window;
  uint32_t stride;
  uint32_t output;
};

// Where the paddings of an axis come from.
enum class WindowPadding {
  Given,              // the given paddings, as they are
  GivenToLastWindow,  // the given paddings, the end one reaching as far as the last window does
  None,               // no padding, the end reaching as far as the last window does
  SameBegin,          // the whole padding the positions need, the larger half at the begin
  SameEnd,            // the whole padding the positions need, the larger half at the end
};

// The [begin, end] paddings under which the positions lie on the padded input. The same
// sources split (output - 1) * stride + window - input ([0, 0] when that is negative); the
// sources that reach the last window extend the end padding by as far as the last window passes
// the padded input, so that the padded input holds exactly the positions with rounding down. A
// padding past 32 bits is refused with std::overflow_error "<method>: <owner>The padding <value>
// does not fit in 32 bits.".
std::array<uint32_t, 2> windowPaddings(const StridedWindow& axis, WindowPadding source,
                                       uint32_t padBegin, uint32_t padEnd, const char* method,
                                       const ExtentOwner& owner);

// Refuses a window wider than the input padded by the paddings, with std::invalid_argument
// "<method>: <owner><windowName> <window> is wider than the padded input of <padded>.".
void requireWindowInside(uint32_t input, WideExtent window, uint32_t padBegin, uint32_t padEnd,
                         const char* method, const ExtentOwner& owner, const char* windowName);

// ---- Products and counts ----
//
// Output extents, MAC counts and parameter counts are formed as WideExtent and checked once
// against what they are returned as, so that none wraps into a silent wrong value.

// a x b for non-negative values, held at kWideCap when the product would pass it: far past any
// 64-bit count, even after a division by a 32-bit value.
inline constexpr WideExtent kWideCap = WideExtent{1} << 120;
WideExtent cappedProduct(WideExtent a, WideExtent b);

// The product of dims[from] to dims[to - 1] (1 for none), capped as cappedProduct.
WideExtent wideProduct(const std::vector<uint32_t>& dims, std::size_t from = 0,
                       std::size_t to = SIZE_MAX);

// The product of the last n extents, 1 when n <= 0 or n exceeds the rank (the rule of
// IrOp::productOfLastDims, without its 64-bit wrap).
WideExtent wideProductOfLast(const std::vector<uint32_t>& dims, int64_t n);

// value as a 64-bit count; std::overflow_error "<method>: <owner><what> does not fit in 64
// bits." when it is negative or above 2^64 - 1.
uint64_t checkedCount(WideExtent value, const char* method, const ExtentOwner& owner,
                      const char* what);

}  // namespace modeltools::ops
