/*
 * Exact extent arithmetic in the 128-bit WideExtent: sums and products are formed wide, and
 * checkedExtent and checkedCount narrow them to 32-bit extents and 64-bit counts or throw with the
 * ExtentOwner text as context. windowPaddings and requireWindowInside derive and check the
 * paddings of one strided axis.
 */
#include "ops/conv/ExtentArithmetic.hpp"

#include <algorithm>
#include <stdexcept>

#include "ir/IrAttribute.hpp"

namespace modeltools::ops {

// Digits come lowest first and are reversed at the end. Each remainder is made positive instead of
// negating value, which would overflow for the most negative value. Example: -45 gives remainders
// -5 and -4, text "54-", reversed "-45".
std::string wideText(WideExtent value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  std::string digits;
  while (value != 0) {
    const auto digit = static_cast<int>(value % 10);
    digits.push_back(static_cast<char>('0' + (digit < 0 ? -digit : digit)));
    value /= 10;
  }
  if (negative) digits.push_back('-');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

std::ostream& operator<<(std::ostream& out, const ExtentOwner& owner) {
  // Without a name nothing is written, not even the trailing ": ".
  if (owner.name == nullptr) return out;
  out << owner.kind << " " << *owner.name;
  if (owner.type != nullptr) out << " of type " << *owner.type;
  if (owner.axis >= 0) out << ", spatial axis " << owner.axis;
  return out << ": ";
}

uint32_t checkedExtent(WideExtent value, const char* method, const ExtentOwner& owner,
                       const char* what) {
  if (value < 0 || value > kMaxExtent) {
    throwError<std::overflow_error>(method, owner, what, " ", wideText(value),
                                    " does not fit in 32 bits.");
  }
  return static_cast<uint32_t>(value);
}

std::array<uint32_t, 2> windowPaddings(const StridedWindow& axis, WindowPadding source,
                                       uint32_t padBegin, uint32_t padEnd, const char* method,
                                       const ExtentOwner& owner) {
  // How far the last position reaches past the unpadded input.
  const WideExtent reach =
      WideExtent{axis.stride} * (WideExtent{axis.output} - 1) + axis.window - axis.input;
  const char* what = "The padding";
  // For reach 3 the halves are 1 and 2, giving {2, 1} under SameBegin and {1, 2} under SameEnd;
  // only the larger half needs the 32-bit check.
  if (source == WindowPadding::SameBegin || source == WindowPadding::SameEnd) {
    if (reach < 0) return {0, 0};
    const auto smaller = static_cast<uint32_t>(reach / 2);
    const uint32_t larger = checkedExtent(reach - reach / 2, method, owner, what);
    if (source == WindowPadding::SameBegin) return {larger, smaller};
    return {smaller, larger};
  }
  // None drops the given paddings, then shares the last-window path with GivenToLastWindow.
  if (source == WindowPadding::None) padBegin = padEnd = 0;
  if (source == WindowPadding::Given) return {padBegin, padEnd};
  // Example: input 6, window 3, stride 2, output 3, no paddings: reach 4 + 3 - 6 = 1, so the end
  // padding becomes 1.
  const WideExtent past = reach - padBegin - padEnd;
  if (past <= 0) return {padBegin, padEnd};
  return {padBegin, checkedExtent(WideExtent{padEnd} + past, method, owner, what)};
}

void requireWindowInside(uint32_t input, WideExtent window, uint32_t padBegin, uint32_t padEnd,
                         const char* method, const ExtentOwner& owner, const char* windowName) {
  const WideExtent padded = WideExtent{input} + padBegin + padEnd;
  if (padded < window) {
    throwError<std::invalid_argument>(method, owner, windowName, " ", wideText(window),
                                      " is wider than the padded input of ", wideText(padded), ".");
  }
}

WideExtent cappedProduct(WideExtent a, WideExtent b) {
  if (a == 0 || b == 0) return 0;
  // The division test comes before the multiplication, so a * b is formed only within the cap; the
  // zero case also keeps b from being a divisor.
  return a > kWideCap / b ? kWideCap : std::min(a * b, kWideCap);
}

WideExtent wideProduct(const std::vector<uint32_t>& dims, std::size_t from, std::size_t to) {
  WideExtent product = 1;
  for (std::size_t i = from; i < std::min(to, dims.size()); ++i) {
    product = cappedProduct(product, dims[i]);
  }
  return product;
}

WideExtent wideProductOfLast(const std::vector<uint32_t>& dims, int64_t n) {
  if (n <= 0 || static_cast<std::size_t>(n) > dims.size()) return 1;
  return wideProduct(dims, dims.size() - static_cast<std::size_t>(n));
}

uint64_t checkedCount(WideExtent value, const char* method, const ExtentOwner& owner,
                      const char* what) {
  if (value < 0 || value > WideExtent{std::numeric_limits<uint64_t>::max()}) {
    throwError<std::overflow_error>(method, owner, what, " does not fit in 64 bits.");
  }
  return static_cast<uint64_t>(value);
}

}  // namespace modeltools::ops
