/*
 * Maps each runtime data-type code to its size, class and names through a single constexpr table,
 * kDataTypes. Every function scans the table linearly and stops at the first matching row; a code
 * with no row falls to a fixed fallback that differs per function. The class column alone drives
 * the predicates, so a new type needs only one row with its class, size and names.
 */
#include "platform/DataTypeUtils.hpp"

#include <span>

namespace {

// SmallFloat is kept apart from Float so that is_float_dtype leaves out FLOAT_4 and FLOAT_8; no
// predicate accepts rows of class Other.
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
  // A float, so that sub-byte types can hold fractions: 0.25 for the 2-bit codes, 0.5 for the
  // 4-bit ones.
  float bytesPerElement;
  const char* displayName;  // "Int_8", "sFxp_16" ...: the data type as tensors show it
  const char* shortName;
  // An optional second short name; rows that give only one short name leave it nullptr.
  const char* otherShortName = nullptr;
};

// Stringizes the code into the name field, so ZIL_DATATYPE_INT_8 gets the text
// "ZIL_DATATYPE_INT_8".
#define ZIL_DATATYPE(code, ...) \
  DataTypeEntry { code, #code, __VA_ARGS__ }

// In the order in which names are matched.
constexpr DataTypeEntry kDataTypes[] = {
    ZIL_DATATYPE(ZIL_DATATYPE_INT_2, TypeClass::SignedInt, 0.25f, nullptr, "int2"),
    ZIL_DATATYPE(ZIL_DATATYPE_INT_4, TypeClass::SignedInt, 0.5f, nullptr, "int4"),
    ZIL_DATATYPE(ZIL_DATATYPE_INT_8, TypeClass::SignedInt, 1, "Int_8", "int8"),
    ZIL_DATATYPE(ZIL_DATATYPE_INT_16, TypeClass::SignedInt, 2, "Int_16", "int16"),
    ZIL_DATATYPE(ZIL_DATATYPE_INT_32, TypeClass::SignedInt, 4, "Int_32", "int32", "int"),
    ZIL_DATATYPE(ZIL_DATATYPE_INT_64, TypeClass::SignedInt, 8, "Int_64", "int64"),
    ZIL_DATATYPE(ZIL_DATATYPE_UINT_2, TypeClass::UnsignedInt, 0.25f, nullptr, "uint2"),
    ZIL_DATATYPE(ZIL_DATATYPE_UINT_4, TypeClass::UnsignedInt, 0.5f, nullptr, "uint4"),
    ZIL_DATATYPE(ZIL_DATATYPE_UINT_8, TypeClass::UnsignedInt, 1, "Uint_8", "uint8"),
    ZIL_DATATYPE(ZIL_DATATYPE_UINT_16, TypeClass::UnsignedInt, 2, "Uint_16", "uint16"),
    ZIL_DATATYPE(ZIL_DATATYPE_UINT_32, TypeClass::UnsignedInt, 4, "Uint_32", "uint32", "uint"),
    ZIL_DATATYPE(ZIL_DATATYPE_UINT_64, TypeClass::UnsignedInt, 8, "Uint_64", "uint64"),
    ZIL_DATATYPE(ZIL_DATATYPE_FLOAT_4, TypeClass::SmallFloat, 0.5f, "Float_4", "float4",
                 "float4e2m1"),
    ZIL_DATATYPE(ZIL_DATATYPE_FLOAT_8, TypeClass::SmallFloat, 1, "Float_8", "float8"),
    ZIL_DATATYPE(ZIL_DATATYPE_FLOAT_16, TypeClass::Float, 2, "Float_16", "float16"),
    ZIL_DATATYPE(ZIL_DATATYPE_BFLOAT_16, TypeClass::Float, 2, "BFloat_16", "bfloat16", "bfloat"),
    ZIL_DATATYPE(ZIL_DATATYPE_FLOAT_32, TypeClass::Float, 4, "Float_32", "float32", "float"),
    ZIL_DATATYPE(ZIL_DATATYPE_FLOAT_64, TypeClass::Float, 8, nullptr, "float64", "double"),
    ZIL_DATATYPE(ZIL_DATATYPE_SFIXED_POINT_2, TypeClass::SignedFixed, 0.25f, "sFxp_2", "sfixed2"),
    ZIL_DATATYPE(ZIL_DATATYPE_SFIXED_POINT_4, TypeClass::SignedFixed, 0.5f, "sFxp_4", "sfixed4"),
    ZIL_DATATYPE(ZIL_DATATYPE_SFIXED_POINT_8, TypeClass::SignedFixed, 1, "sFxp_8", "sfixed8"),
    ZIL_DATATYPE(ZIL_DATATYPE_SFIXED_POINT_16, TypeClass::SignedFixed, 2, "sFxp_16", "sfixed16"),
    ZIL_DATATYPE(ZIL_DATATYPE_SFIXED_POINT_32, TypeClass::SignedFixed, 4, "sFxp_32", "sfixed32"),
    ZIL_DATATYPE(ZIL_DATATYPE_UFIXED_POINT_2, TypeClass::UnsignedFixed, 0.25f, "uFxp_2", "ufixed2"),
    ZIL_DATATYPE(ZIL_DATATYPE_UFIXED_POINT_4, TypeClass::UnsignedFixed, 0.5f, "uFxp_4", "ufixed4"),
    ZIL_DATATYPE(ZIL_DATATYPE_UFIXED_POINT_8, TypeClass::UnsignedFixed, 1, "uFxp_8", "ufixed8"),
    ZIL_DATATYPE(ZIL_DATATYPE_UFIXED_POINT_16, TypeClass::UnsignedFixed, 2, "uFxp_16", "ufixed16"),
    ZIL_DATATYPE(ZIL_DATATYPE_UFIXED_POINT_32, TypeClass::UnsignedFixed, 4, "uFxp_32", "ufixed32"),
    ZIL_DATATYPE(ZIL_DATATYPE_BOOL_8, TypeClass::Other, 1, "Bool_8", "bool"),
    ZIL_DATATYPE(ZIL_DATATYPE_STRING, TypeClass::Other, 0, nullptr, "string"),
    ZIL_DATATYPE(ZIL_DATATYPE_UNDEFINED, TypeClass::Other, 0, "Undefined", nullptr),
};

#undef ZIL_DATATYPE

// The first row with the code wins; a code without a row gives nullptr, which every caller maps to
// its own fallback.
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
  // Sub-byte sizes round up to one byte (INT_4's 0.5 gives 1); whole sizes are kept as they are,
  // and 0 stays 0 because of the lower bound.
  if (bytes > 0.0f && bytes < 1.0f) return 1;
  return static_cast<int64_t>(bytes);
}

uint64_t get_dtype_bw(Zil_DataType_t dataType) {
  // INT_2 gives 0.25 x 8 = 2 bits; FLOAT_32 gives 4 x 8 = 32.
  return static_cast<uint64_t>(dataTypeBytesPerElement(dataType) * 8.0f);
}

const char* dataTypeToEnumName(Zil_DataType_t dataType) {
  const DataTypeEntry* entry = findDataType(dataType);
  return entry != nullptr ? entry->name : "UNKNOWN";
}

Zil_DataType_t dataTypeFromString(const std::string& text) {
  for (const DataTypeEntry& entry : kDataTypes) {
    // Each row is tried on its short name, then its second short name, then its enumerator text.
    // UNDEFINED's row has no short name, so only its enumerator text reaches it.
    if ((entry.shortName != nullptr && text == entry.shortName) ||
        (entry.otherShortName != nullptr && text == entry.otherShortName) || text == entry.name) {
      return entry.code;
    }
  }
  return ZIL_DATATYPE_UNDEFINED;
}

const char* dataTypeDisplayName(Zil_DataType_t dataType) {
  const DataTypeEntry* entry = findDataType(dataType);
  // A row with a null display name gets the same "Invalid" as a code without a row.
  return entry != nullptr && entry->displayName != nullptr ? entry->displayName : "Invalid";
}

bool isSignedIntDataType(Zil_DataType_t dataType) {
  return hasClass(dataType, TypeClass::SignedInt);
}

bool isUnsignedIntDataType(Zil_DataType_t dataType) {
  return hasClass(dataType, TypeClass::UnsignedInt);
}

bool is_int_dtype(Zil_DataType_t dataType) {
  // Only one class is tested, chosen by comparing the code with 0x101: the signed class at or
  // below it, the unsigned class above it.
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
  // True for any fixed-point row, signed or unsigned, of any width.
  return is_signed_quant_dtype(dataType) || is_unsigned_quant_dtype(dataType);
}
