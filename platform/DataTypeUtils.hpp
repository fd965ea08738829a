// Sizes, bit widths, class predicates and names of the runtime's data-type codes
// (Zil_DataType_t). Codes without an entry count as unknown: size 0, every predicate false,
// name "UNKNOWN". The other runtime enumerations' names are in platform/EnumNames.hpp.
#pragma once

#include <cstdint>
#include <string>

#include "zil/ZilTypes.hpp"
#include "platform/EnumNames.hpp"

// Bytes per element, fractional for sub-byte types; 0 for STRING and unknown codes.
float dataTypeBytesPerElement(Zil_DataType_t dataType);
// Whole bytes per element: 1 for every sub-byte type, else the bytes per element.
int64_t dataTypeStorageBytes(Zil_DataType_t dataType);
// Bits per element: 8 times the bytes per element (0 for STRING and unknown codes).
uint64_t get_dtype_bw(Zil_DataType_t dataType);
// The enumerator text ("ZIL_DATATYPE_FLOAT_32"), "UNKNOWN" for an unknown code.
const char* dataTypeToEnumName(Zil_DataType_t dataType);
// The code named by a short name ("float32", "float", "int", "bool" ...) or by an enumerator
// text; exact, case-sensitive. ZIL_DATATYPE_UNDEFINED for every other text.
Zil_DataType_t dataTypeFromString(const std::string& text);
// The data type as tensors show it: "Int_8", "Uint_16", "Float_32", "BFloat_16", "sFxp_8",
// "uFxp_16", "Bool_8", "Undefined" for ZIL_DATATYPE_UNDEFINED; "Invalid" for STRING, the 2- and
// 4-bit integers, FLOAT_64 and unknown codes.
const char* dataTypeDisplayName(Zil_DataType_t dataType);

// INT_2 to INT_64 and UINT_2 to UINT_64.
bool is_int_dtype(Zil_DataType_t dataType);
// FLOAT_16, BFLOAT_16, FLOAT_32 and FLOAT_64 (not FLOAT_4 or FLOAT_8).
bool is_float_dtype(Zil_DataType_t dataType);
// SFIXED_POINT_2 to SFIXED_POINT_32.
bool is_signed_quant_dtype(Zil_DataType_t dataType);
// UFIXED_POINT_2 to UFIXED_POINT_32.
bool is_unsigned_quant_dtype(Zil_DataType_t dataType);
bool isQuantizedDataType(Zil_DataType_t dataType);
bool isSignedIntDataType(Zil_DataType_t dataType);
bool isUnsignedIntDataType(Zil_DataType_t dataType);
