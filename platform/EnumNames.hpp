// Conversions between runtime enumeration values and the texts of their enumerators. The
// to-text functions return static texts ("UNKNOWN" for a value without a name) that the
// caller never frees; the from-text functions compare whole, case-sensitive texts.
#pragma once

#include <cstdint>
#include <string>

#include "zil/ZilTypes.hpp"
#include "zil/ZilRuntimeTypes.hpp"

const char* propertyKeyToEnumName(Zil_PropertyKey_t key);

const char* priorityToEnumName(Zil_Priority_t priority);
// ZIL_PRIORITY_NORMAL for an unknown text; "ZIL_PRIORITY_DEFAULT" also gives it.
Zil_Priority_t priorityFromEnumName(const std::string& text);

const char* tensorVersionToEnumName(const Zil_TensorVersion_t& version);
Zil_TensorVersion_t tensorVersionFromEnumName(const char* text);

const char* tensorTypeToEnumName(const Zil_TensorType_t& type);
Zil_TensorType_t tensorTypeFromEnumName(const char* text);

const char* tensorMemTypeToEnumName(const Zil_TensorMemType_t& memType);
Zil_TensorMemType_t tensorMemTypeFromEnumName(const char* text);

const char* tensorDataFormatToEnumName(const Zil_TensorDataFormat_t& format);
// ZIL_TENSOR_DATA_FORMAT_FLAT_BUFFER for an unknown text.
Zil_TensorDataFormat_t tensorDataFormatFromEnumName(const char* text);

const char* sparseLayoutToEnumName(const Zil_SparseLayoutType_t& layout);

// Versions of the runtime's info structures, plain 32-bit numbers.
const char* devicePlatformInfoVersionToEnumName(const uint32_t& version);
// "UNKOWN" (sic) for a version without a name.
const char* deviceHardwareInfoVersionToEnumName(const uint32_t& version);
const char* deviceCoreInfoVersionToEnumName(const uint32_t& version);
const char* systemContextBinaryInfoVersionToEnumName(const uint32_t& version);
const char* systemContextGraphInfoVersionToEnumName(const uint32_t& version);
uint32_t systemContextGraphInfoVersionFromEnumName(const char* text);

const char* definitionToEnumName(const Zil_Definition_t& definition);
Zil_Definition_t definitionFromEnumName(const char* text);

const char* quantizationEncodingToEnumName(const Zil_QuantizationEncoding_t& encoding);
Zil_QuantizationEncoding_t quantizationEncodingFromEnumName(const char* text);

const char* quantizationEncodingMappingToEnumName(const Zil_QuantizationEncodingMapping_t& mapping);
Zil_QuantizationEncodingMapping_t quantizationEncodingMappingFromEnumName(const char* text);

const char* floatEncodingToEnumName(const Zil_FloatEncoding_t& encoding);
Zil_FloatEncoding_t floatEncodingFromEnumName(const char* text);
