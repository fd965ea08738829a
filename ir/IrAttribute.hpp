// One typed op parameter: a scalar of one of eleven value types or a constant tensor, with its
// runtime data type, its kind (scalar or tensor) and how the op uses it.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "ir/IrEnums.hpp"
#include "zil/ZilTypes.hpp"

namespace modeltools {

class IrStaticTensor;

// Throws E whose text is the method's name, ": " and the parts written in order to a string
// stream, the form every failure of the IR and of the ops takes.
template <typename E = std::runtime_error, typename... Parts>
[[noreturn]] void throwError(const char* method, const Parts&... parts) {
  std::stringstream message;
  message << method << ": ";
  (message << ... << parts);
  throw E(message.str());
}

// The data type that belongs to each scalar value type. Reading and writing are exact: a value is
// readable only as the type whose code it was stored with.
template <typename T>
struct IrAttrValueTraits;

#define ZIL_ATTR_VALUE_TYPE(TYPE, CODE)              \
  template <>                                        \
  struct IrAttrValueTraits<TYPE> {                   \
    static constexpr Zil_DataType_t dataType = CODE; \
  }
ZIL_ATTR_VALUE_TYPE(bool, ZIL_DATATYPE_BOOL_8);
ZIL_ATTR_VALUE_TYPE(uint8_t, ZIL_DATATYPE_UINT_8);
ZIL_ATTR_VALUE_TYPE(uint16_t, ZIL_DATATYPE_UINT_16);
ZIL_ATTR_VALUE_TYPE(uint32_t, ZIL_DATATYPE_UINT_32);
ZIL_ATTR_VALUE_TYPE(uint64_t, ZIL_DATATYPE_UINT_64);
ZIL_ATTR_VALUE_TYPE(int8_t, ZIL_DATATYPE_INT_8);
ZIL_ATTR_VALUE_TYPE(int16_t, ZIL_DATATYPE_INT_16);
ZIL_ATTR_VALUE_TYPE(int32_t, ZIL_DATATYPE_INT_32);
ZIL_ATTR_VALUE_TYPE(int64_t, ZIL_DATATYPE_INT_64);
ZIL_ATTR_VALUE_TYPE(float, ZIL_DATATYPE_FLOAT_32);
ZIL_ATTR_VALUE_TYPE(std::string, ZIL_DATATYPE_STRING);
#undef ZIL_ATTR_VALUE_TYPE

// One of the eleven scalar value types an attribute can hold.
template <typename T>
concept IrAttrValueType = requires {
  IrAttrValueTraits<T>::dataType;
};

// The data type code of value type T, e.g. attrDataTypeOf<uint32_t> is ZIL_DATATYPE_UINT_32.
template <IrAttrValueType T>
inline constexpr Zil_DataType_t attrDataTypeOf = IrAttrValueTraits<T>::dataType;

class IrAttribute {
 public:
  // The three codes as given; no value.
  IrAttribute(Zil_DataType_t dataType, Zil_ParamType_t attrType, IrAttrUsageType attrUsage);

  // A scalar of one of the eleven value types; integers and bool live in the integer slot
  // (sign- or zero-extended), float in the float slot, text in the string slot.
  template <IrAttrValueType T>
  IrAttribute(const T& value, IrAttrUsageType attrUsage)
      : dataType(attrDataTypeOf<T>),
        attrType(ZIL_PARAMTYPE_SCALAR),
        attrUsage(attrUsage),
        stringValue() {
    if constexpr (std::is_same_v<T, std::string>) {
      // An empty text takes no heap block: it reads as noText().
      if (!value.empty()) stringValue = std::make_shared<const std::string>(value);
    } else if constexpr (std::is_same_v<T, float>) {
      floatValue = value;
    } else {
      integerValue = static_cast<int64_t>(value);
    }
  }
  // Text literals are strings, never bools.
  IrAttribute(const char* value, IrAttrUsageType attrUsage)
      : IrAttribute(std::string(value), attrUsage) {}

  // A tensor attribute sharing the tensor; its data type is the tensor's at this moment. An empty
  // pointer is refused with std::invalid_argument.
  IrAttribute(const std::shared_ptr<IrStaticTensor>& tensor, IrAttrUsageType attrUsage);

  IrAttribute(const IrAttribute& other);
  IrAttribute(IrAttribute&& other) noexcept;
  IrAttribute& operator=(const IrAttribute& other);
  IrAttribute& operator=(IrAttribute&& other) noexcept;
  ~IrAttribute();

  Zil_DataType_t getDataType() const { return dataType; }
  Zil_ParamType_t getAttrType() const { return attrType; }
  IrAttrUsageType getAttrUsage() const { return attrUsage; }

  // The raw value slots; only the one the data type selects carries meaning.
  int64_t getIntegerValue() const { return integerValue; }
  float getFloatValue() const { return floatValue; }
  const std::string& getStringValue() const {
    return !holdsTensor() && stringValue ? *stringValue : noText();
  }
  // Empty for an attribute that is not a tensor attribute.
  const std::shared_ptr<IrStaticTensor>& getStaticTensor() const {
    return holdsTensor() ? staticTensor : noTensor();
  }

  bool isIntegral() const;
  bool isFloat() const;
  bool isString() const;

  // Equal codes, then equal values: integers and bool by the integer slot, floats numerically
  // (NaN equals nothing), strings by text, tensors by tensor equality (both empty counts as
  // equal). An attribute kind that is neither scalar nor tensor throws std::invalid_argument.
  bool operator==(const IrAttribute& other) const;
  bool operator!=(const IrAttribute& other) const { return !(*this == other); }

 private:
  static const std::string& noText();
  static const std::shared_ptr<IrStaticTensor>& noTensor();
  bool holdsTensor() const { return attrType == ZIL_PARAMTYPE_TENSOR; }
  // Starts the slot that the kind selects as a copy of (or taken from) other's.
  void copyHeld(const IrAttribute& other);
  void takeHeld(IrAttribute& other) noexcept;
  void destroyHeld() noexcept;

  Zil_DataType_t dataType;
  Zil_ParamType_t attrType;
  IrAttrUsageType attrUsage;
  float floatValue = 0.0f;
  int64_t integerValue = 0;
  // One slot for the text or the tensor, whichever the kind selects: a tensor attribute holds
  // the tensor, any other attribute its text (none unless a non-empty string scalar). Text lives
  // out of line (few attributes hold any); copies share it, as it never changes.
  union {
    std::shared_ptr<const std::string> stringValue;
    std::shared_ptr<IrStaticTensor> staticTensor;
  };
};

// "IrAttribute Info", then the data type, kind and usage, one per line; the value is not shown.
std::ostream& operator<<(std::ostream& out, const IrAttribute& attribute);

}  // namespace modeltools
