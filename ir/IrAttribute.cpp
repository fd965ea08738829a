/*
 * Implements the lifetime and comparison of IrAttribute, whose text and tensor share one union
 * slot. The kind code attrType decides which union member is alive. The constructors start that
 * member, copyHeld and takeHeld start it from another attribute, and destroyHeld ends it. So
 * attrType must be set before the slot is started and still name it when the slot is ended. Copy
 * assignment goes through a temporary and move assignment, and equality compares the three codes
 * before the value that the data type selects.
 */
#include "ir/IrAttribute.hpp"

#include <memory>
#include <stdexcept>
#include <utility>

#include "ir/IrStaticTensor.hpp"
#include "platform/DataTypeUtils.hpp"

namespace modeltools {

// Both kinds start with an empty shared pointer, so a string scalar made here reads as noText()
// and a tensor attribute made here holds no tensor.
IrAttribute::IrAttribute(Zil_DataType_t dataType, Zil_ParamType_t attrType,
                         IrAttrUsageType attrUsage)
    : dataType(dataType), attrType(attrType), attrUsage(attrUsage) {
  if (holdsTensor()) {
    std::construct_at(&staticTensor);
  } else {
    std::construct_at(&stringValue);
  }
}

namespace {

// Runs inside the member initializer list, so an empty pointer throws before dataType() is called
// on it.
const std::shared_ptr<IrStaticTensor>& checkedTensor(const std::shared_ptr<IrStaticTensor>& t) {
  if (!t) {
    throwError<std::invalid_argument>("IrAttribute",
                                      "Static tensor of a tensor attribute must not be empty");
  }
  return t;
}

}  // namespace

IrAttribute::IrAttribute(const std::shared_ptr<IrStaticTensor>& tensor, IrAttrUsageType attrUsage)
    : dataType(checkedTensor(tensor)->dataType()),
      attrType(ZIL_PARAMTYPE_TENSOR),
      attrUsage(attrUsage),
      staticTensor(tensor) {}

IrAttribute::IrAttribute(const IrAttribute& other)
    : dataType(other.dataType),
      attrType(other.attrType),
      attrUsage(other.attrUsage),
      floatValue(other.floatValue),
      integerValue(other.integerValue) {
  // attrType is already other's here, so copyHeld starts the same union member that other holds.
  copyHeld(other);
}

IrAttribute::IrAttribute(IrAttribute&& other) noexcept
    : dataType(other.dataType),
      attrType(other.attrType),
      attrUsage(other.attrUsage),
      floatValue(other.floatValue),
      integerValue(other.integerValue) {
  // The moved-from slot is left empty but still alive, so other's destructor stays valid.
  takeHeld(other);
}

IrAttribute& IrAttribute::operator=(const IrAttribute& other) {
  if (this != &other) {
    // The copy first: other's tensor or text may be owned through this attribute alone.
    IrAttribute copy(other);
    *this = std::move(copy);
  }
  return *this;
}

IrAttribute& IrAttribute::operator=(IrAttribute&& other) noexcept {
  if (this != &other) {
    // Ends the old member while attrType still names it; takeHeld starts the member for the new
    // kind only after the codes are overwritten. Swapping these steps would destroy or start the
    // wrong union member when the two kinds differ.
    destroyHeld();
    dataType = other.dataType;
    attrType = other.attrType;
    attrUsage = other.attrUsage;
    floatValue = other.floatValue;
    integerValue = other.integerValue;
    takeHeld(other);
  }
  return *this;
}

IrAttribute::~IrAttribute() { destroyHeld(); }

void IrAttribute::copyHeld(const IrAttribute& other) {
  if (holdsTensor()) {
    std::construct_at(&staticTensor, other.staticTensor);
  } else {
    std::construct_at(&stringValue, other.stringValue);
  }
}

void IrAttribute::takeHeld(IrAttribute& other) noexcept {
  if (holdsTensor()) {
    std::construct_at(&staticTensor, std::move(other.staticTensor));
  } else {
    std::construct_at(&stringValue, std::move(other.stringValue));
  }
}

void IrAttribute::destroyHeld() noexcept {
  if (holdsTensor()) {
    std::destroy_at(&staticTensor);
  } else {
    std::destroy_at(&stringValue);
  }
}

// A function-local static, so the reference getStringValue returns for attributes without text
// outlives the call.
const std::string& IrAttribute::noText() {
  static const std::string none;
  return none;
}

const std::shared_ptr<IrStaticTensor>& IrAttribute::noTensor() {
  static const std::shared_ptr<IrStaticTensor> none;
  return none;
}

bool IrAttribute::isIntegral() const { return isIntegralDataType(dataType); }

bool IrAttribute::isFloat() const {
  return dataType == ZIL_DATATYPE_FLOAT_32 || dataType == ZIL_DATATYPE_FLOAT_16;
}

bool IrAttribute::isString() const {
  return dataType == ZIL_DATATYPE_STRING && attrType == ZIL_PARAMTYPE_SCALAR;
}

bool IrAttribute::operator==(const IrAttribute& other) const {
  if (dataType != other.dataType || attrType != other.attrType || attrUsage != other.attrUsage) {
    return false;
  }
  if (attrType == ZIL_PARAMTYPE_TENSOR) {
    // The same pointer, including both empty, is equal without touching either tensor; otherwise
    // the comparison goes through IrTensor's operator==.
    if (staticTensor == other.staticTensor) return true;
    if (!staticTensor || !other.staticTensor) return false;
    return static_cast<const IrTensor&>(*staticTensor) ==
           static_cast<const IrTensor&>(*other.staticTensor);
  }
  // Reached only for kinds that are neither tensor nor scalar.
  if (attrType != ZIL_PARAMTYPE_SCALAR) {
    throwError<std::invalid_argument>("operator==", "Attribute type INVALID encountered");
  }
  if (isIntegral()) return integerValue == other.integerValue;
  if (isFloat()) return floatValue == other.floatValue;
  if (dataType == ZIL_DATATYPE_STRING) return getStringValue() == other.getStringValue();
  // Scalars whose data type none of the branches above select compare equal once their codes
  // match.
  return true;
}

std::ostream& operator<<(std::ostream& out, const IrAttribute& attribute) {
  out << "IrAttribute Info" << std::endl;
  out << "  datatype: " << dataTypeToEnumName(attribute.getDataType()) << std::endl;
  out << "  attrtype: " << static_cast<uint32_t>(attribute.getAttrType()) << std::endl;
  out << "  attrUsage: " << static_cast<uint32_t>(attribute.getAttrUsage()) << std::endl;
  return out;
}

}  // namespace modeltools
