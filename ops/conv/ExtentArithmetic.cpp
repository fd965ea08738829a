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

}  // namespace modeltools::ops
