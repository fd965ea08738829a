/*
 * Out-of-line support for readAttrAs: the two throwers keep message building out of the template,
 * and readWideInteger turns an integral attribute into a sign and a magnitude.
 */
#include "translator/AttributeConversion.hpp"

#include <stdexcept>

#include "ir/IrTensor.hpp"

namespace modeltools::detail {

void throwAttrDoesNotFit(const std::string& name, const std::string& valueText,
                         const char* typeName) {
  throwError<std::invalid_argument>("readAttrAs", "Value ", valueText, " of attribute ", name,
                                    " does not fit in the requested type ", typeName);
}

void throwAttrNotNumeric(const std::string& name) {
  throwError("readAttrAs", "Attribute ", name, " is not a number");
}

bool readWideInteger(const IrAttribute& attribute, WideInteger& out) {
  const Zil_DataType_t dataType = attribute.getDataType();
  // Any other data type returns false and leaves out untouched, so the caller reports the
  // attribute as not numeric.
  if (!isIntegralDataType(dataType) && !isFixedPointDataType(dataType)) return false;
  const int64_t raw = attribute.getIntegerValue();
  // For UINT_64, a raw value below zero is a stored value above the signed range, so its bits are
  // kept as they are. Negating in uint64 arithmetic avoids overflow: raw -5 gives magnitude 5, and
  // INT64_MIN gives 2^63.
  if (dataType == ZIL_DATATYPE_UINT_64 || raw >= 0) {
    out = {false, static_cast<uint64_t>(raw)};
  } else {
    out = {true, uint64_t{0} - static_cast<uint64_t>(raw)};
  }
  return true;
}

}  // namespace modeltools::detail
