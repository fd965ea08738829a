#include "platform/DataTypeUtils.hpp"

#include <span>

namespace {

enum class TypeClass {
  SignedInt,
  UnsignedInt,
  Float,
  SmallFloat,
  SignedFixed,
  UnsignedFixed,
  Other
};

struct DataTypeEntry {
  Zil_DataType_t code;
  const char* name;
  TypeClass typeClass;
  float bytesPerElement;
  const char* shortName;
  const char* otherShortName = nullptr;
};

#define ZIL_DATATYPE(code, ...) \
  DataTypeEntry { code, #code, __VA_ARGS__ }

// In the order in which names are matched.
constexpr DataTypeEntry kDataTypes[] = {
    ZIL_DATATYPE(ZIL_DATATYPE_INT_2, TypeClass::SignedInt, 0.25f, "int2"),
    ZIL_DATATYPE(ZIL_DATATYPE_INT_4, TypeClass::SignedInt, 0.5f, "int4"),
    ZIL_DATATYPE(ZIL_DATATYPE_INT_8, TypeClass::SignedInt, 1, "int8"),
    ZIL_DATATYPE(ZIL_DATATYPE_INT_16, TypeClass::SignedInt, 2, "int16"),
    ZIL_DATATYPE(ZIL_DATATYPE_INT_32, TypeClass::SignedInt, 4, "int32", "int"),
    ZIL_DATATYPE(ZIL_DATATYPE_INT_64, TypeClass::SignedInt, 8, "int64"),
    ZIL_DATATYPE(ZIL_DATATYPE_UINT_2, TypeClass::UnsignedInt, 0.25f, "uint2"),
    ZIL_DATATYPE(ZIL_DATATYPE_UINT_4, TypeClass::UnsignedInt, 0.5f, "uint4"),
    ZIL_DATATYPE(ZIL_DATATYPE_UINT_8, TypeClass::UnsignedInt, 1, "uint8"),
    ZIL_DATATYPE(ZIL_DATATYPE_UINT_16, TypeClass::UnsignedInt, 2, "uint16"),
    ZIL_DATATYPE(ZIL_DATATYPE_UINT_32, TypeClass::UnsignedInt, 4, "uint32", "uint"),
    ZIL_DATATYPE(ZIL_DATATYPE_UINT_64, TypeClass::UnsignedInt, 8, "uint64"),
    ZIL_DATATYPE(ZIL_DATATYPE_FLOAT_4, TypeClass::SmallFloat, 0.5f, "float4", "float4e2m1"),
    ZIL_DATATYPE(ZIL_DATATYPE_FLOAT_8, TypeClass::SmallFloat, 1, "float8"),
    ZIL_DATATYPE(ZIL_DATATYPE_FLOAT_16, TypeClass::Float, 2, "float16"),
    ZIL_DATATYPE(ZIL_DATATYPE_BFLOAT_16, TypeClass::Float, 2, "bfloat16", "bfloat"),
    ZIL_DATATYPE(ZIL_DATATYPE_FLOAT_32, TypeClass::Float, 4, "float32", "float"),
    ZIL_DATATYPE(ZIL_DATATYPE_FLOAT_64, TypeClass::Float, 8, "float64", "double"),
    ZIL_DATATYPE(ZIL_DATATYPE_SFIXED_POINT_2, TypeClass::SignedFixed, 0.25f, "sfixed2"),
    ZIL_DATATYPE(ZIL_DATATYPE_SFIXED_POINT_4, TypeClass::SignedFixed, 0.5f, "sfixed4"),
    ZIL_DATATYPE(ZIL_DATATYPE_SFIXED_POINT_8, TypeClass::SignedFixed, 1, "sfixed8"),
    ZIL_DATATYPE(ZIL_DATATYPE_SFIXED_POINT_16, TypeClass::SignedFixed, 2, "sfixed16"),
    ZIL_DATATYPE(ZIL_DATATYPE_SFIXED_POINT_32, TypeClass::SignedFixed, 4, "sfixed32"),
    ZIL_DATATYPE(ZIL_DATATYPE_UFIXED_POINT_2, TypeClass::UnsignedFixed, 0.25f, "ufixed2"),
    ZIL_DATATYPE(ZIL_DATATYPE_UFIXED_POINT_4, TypeClass::UnsignedFixed, 0.5f, "ufixed4"),
    ZIL_DATATYPE(ZIL_DATATYPE_UFIXED_POINT_8, TypeClass::UnsignedFixed, 1, "ufixed8"),
    ZIL_DATATYPE(ZIL_DATATYPE_UFIXED_POINT_16, TypeClass::UnsignedFixed, 2, "ufixed16"),
    ZIL_DATATYPE(ZIL_DATATYPE_UFIXED_POINT_32, TypeClass::UnsignedFixed, 4, "ufixed32"),
    ZIL_DATATYPE(ZIL_DATATYPE_BOOL_8, TypeClass::Other, 1, "bool"),
    ZIL_DATATYPE(ZIL_DATATYPE_STRING, TypeClass::Other, 0, "string"),
    ZIL_DATATYPE(ZIL_DATATYPE_UNDEFINED, TypeClass::Other, 0, nullptr),
};

#undef ZIL_DATATYPE

const DataTypeEntry* findDataType(Zil_DataType_t code) {
  for (const DataTypeEntry& entry : kDataTypes) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

bool hasClass(Zil_DataType_t code, TypeClass typeClass) {
  const DataTypeEntry* entry = findDataType(code);
  return entry != nullptr && entry->typeClass == typeClass;
}

}  // namespace

float dataTypeBytesPerElement(Zil_DataType_t dataType) {
  const DataTypeEntry* entry = findDataType(dataType);
  return entry != nullptr ? entry->bytesPerElement : 0.0f;
}

int64_t dataTypeStorageBytes(Zil_DataType_t dataType) {
  const float bytes = dataTypeBytesPerElement(dataType);
  if (bytes > 0.0f && bytes < 1.0f) return 1;
  return static_cast<int64_t>(bytes);
}

uint64_t get_dtype_bw(Zil_DataType_t dataType) {
  return static_cast<uint64_t>(dataTypeBytesPerElement(dataType) * 8.0f);
}

const char* dataTypeToEnumName(Zil_DataType_t dataType) {
  const DataTypeEntry* entry = findDataType(dataType);
  return entry != nullptr ? entry->name : "UNKNOWN";
}

Zil_DataType_t dataTypeFromString(const std::string& text) {
  for (const DataTypeEntry& entry : kDataTypes) {
    if ((entry.shortName != nullptr && text == entry.shortName) ||
        (entry.otherShortName != nullptr && text == entry.otherShortName) || text == entry.name) {
      return entry.code;
    }
  }
  return ZIL_DATATYPE_UNDEFINED;
}

bool isSignedIntDataType(Zil_DataType_t dataType) {
  return hasClass(dataType, TypeClass::SignedInt);
}

bool isUnsignedIntDataType(Zil_DataType_t dataType) {
  return hasClass(dataType, TypeClass::UnsignedInt);
}

bool is_int_dtype(Zil_DataType_t dataType) {
  return dataType <= 0x101 ? isSignedIntDataType(dataType) : isUnsignedIntDataType(dataType);
}

bool is_float_dtype(Zil_DataType_t dataType) { return hasClass(dataType, TypeClass::Float); }

bool is_signed_quant_dtype(Zil_DataType_t dataType) {
  return hasClass(dataType, TypeClass::SignedFixed);
}

bool is_unsigned_quant_dtype(Zil_DataType_t dataType) {
  return hasClass(dataType, TypeClass::UnsignedFixed);
}

bool isQuantizedDataType(Zil_DataType_t dataType) {
  return is_signed_quant_dtype(dataType) || is_unsigned_quant_dtype(dataType);
}
