#include "ops/conv/ExtentArithmetic.hpp"

#include <algorithm>
#include <stdexcept>

#include "ir/IrAttribute.hpp"

namespace modeltools::ops {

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
  if (source == WindowPadding::SameBegin || source == WindowPadding::SameEnd) {
    if (reach < 0) return {0, 0};
    const auto smaller = static_cast<uint32_t>(reach / 2);
    const uint32_t larger = checkedExtent(reach - reach / 2, method, owner, what);
    if (source == WindowPadding::SameBegin) return {larger, smaller};
    return {smaller, larger};
  }
  if (source == WindowPadding::None) padBegin = padEnd = 0;
  if (source == WindowPadding::Given) return {padBegin, padEnd};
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

std::span<const uint32_t> lastDims(const std::vector<uint32_t>& dims, std::size_t n) {
  if (n > dims.size()) return {};
  return std::span<const uint32_t>(dims).last(n);
}

WideCount& WideCount::operator*=(uint64_t factor) {
  if (factor == 0) {
    value_ = 0;
    overflowed_ = false;
  } else if (!overflowed_) {
    overflowed_ = __builtin_mul_overflow(value_, factor, &value_);
  }
  return *this;
}

WideCount& WideCount::operator+=(uint64_t term) {
  if (!overflowed_) overflowed_ = __builtin_add_overflow(value_, term, &value_);
  return *this;
}

uint64_t WideCount::checked(const char* method, const ExtentOwner& owner, const char* what,
                            uint64_t divisor) const {
  const unsigned __int128 count = value_ / divisor;
  if (overflowed_ || count > std::numeric_limits<uint64_t>::max()) {
    throwError<std::overflow_error>(method, owner, what, " does not fit in 64 bits.");
  }
  return static_cast<uint64_t>(count);
}

}  // namespace modeltools::ops
