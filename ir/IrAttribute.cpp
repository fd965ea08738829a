#include "ir/IrAttribute.hpp"

#include <stdexcept>

#include "ir/IrStaticTensor.hpp"
#include "platform/DataTypeUtils.hpp"

namespace modeltools {

IrAttribute::IrAttribute(Zil_DataType_t dataType, Zil_ParamType_t attrType,
                         IrAttrUsageType attrUsage)
    : dataType(dataType), attrType(attrType), attrUsage(attrUsage) {}

namespace {

const std::shared_ptr<IrStaticTensor>& checkedTensor(const std::shared_ptr<IrStaticTensor>& t) {
  if (!t) {
    throwError<std::invalid_argument>("IrAttribute",
                                      "Static tensor of a tensor attribute must not be empty");
  }
  return t;
}

}  // namespace

IrAttribute::IrAttribute(const std::shared_ptr<IrStaticTensor>& staticTensor,
                         IrAttrUsageType attrUsage)
    : dataType(checkedTensor(staticTensor)->dataType()),
      attrType(ZIL_PARAMTYPE_TENSOR),
      attrUsage(attrUsage),
      staticTensor(staticTensor) {}

const std::string& IrAttribute::noText() {
  static const std::string none;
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
    if (staticTensor == other.staticTensor) return true;
    if (!staticTensor || !other.staticTensor) return false;
    return static_cast<const IrTensor&>(*staticTensor) ==
           static_cast<const IrTensor&>(*other.staticTensor);
  }
  if (attrType != ZIL_PARAMTYPE_SCALAR) {
    throwError<std::invalid_argument>("operator==", "Attribute type INVALID encountered");
  }
  if (isIntegral()) return integerValue == other.integerValue;
  if (isFloat()) return floatValue == other.floatValue;
  if (dataType == ZIL_DATATYPE_STRING) return getStringValue() == other.getStringValue();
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
