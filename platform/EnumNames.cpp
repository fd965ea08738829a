/*
 * Converts runtime enumeration values to their enumerator texts and back through one NameEntry
 * table per enumeration. toText returns the text of the first row holding the value, and fromText
 * returns the value of the first row whose text matches exactly. Each public function binds one
 * table and one fallback for values or texts that no row answers. A row's Known flag can limit it
 * to one direction: a FromText row parses but is never printed, and a ToText row prints but never
 * parses, so its text falls to the function's fallback. Only some tables have a from-text
 * function.
 */
#include "platform/EnumNames.hpp"

#include <cstring>
#include <span>

namespace {

// Which conversions know an entry.
enum class Known { Both, ToText, FromText };

// known defaults to Both, so a row given only a value and a text serves both conversions.
struct NameEntry {
  uint32_t value;
  const char* text;
  Known known = Known::Both;
};

using NameTable = std::span<const NameEntry>;

// An entry whose text is the enumerator's own name.
#define ZIL_NAME(enumerator, ...) \
  NameEntry { enumerator, #enumerator __VA_OPT__(, ) __VA_ARGS__ }

// The fallback text of every to-text function except the hardware-info one, which passes its own
// literal.
constexpr const char* kUnknown = "UNKNOWN";

// Rows marked FromText are skipped; when two rows hold the same value, the earlier row's text is
// returned.
const char* toText(NameTable table, uint32_t value, const char* unknown = kUnknown) {
  for (const NameEntry& entry : table) {
    if (entry.known != Known::FromText && entry.value == value) return entry.text;
  }
  return unknown;
}

// A null text returns the fallback without scanning; strcmp makes the match exact and
// case-sensitive, and ToText rows are skipped.
uint32_t fromText(NameTable table, const char* text, uint32_t unknown) {
  if (text == nullptr) return unknown;
  for (const NameEntry& entry : table) {
    if (entry.known != Known::ToText && std::strcmp(entry.text, text) == 0) return entry.value;
  }
  return unknown;
}

// ZIL_PRIORITY_DEFAULT only parses, so printing never yields its text. ZIL_PRIORITY_UNDEFINED
// parses to itself, while text that no row matches gives ZIL_PRIORITY_NORMAL.
constexpr NameEntry kPriorityNames[] = {
    ZIL_NAME(ZIL_PRIORITY_LOW),           ZIL_NAME(ZIL_PRIORITY_NORMAL_LOW),
    ZIL_NAME(ZIL_PRIORITY_NORMAL),        ZIL_NAME(ZIL_PRIORITY_DEFAULT, Known::FromText),
    ZIL_NAME(ZIL_PRIORITY_NORMAL_HIGH),   ZIL_NAME(ZIL_PRIORITY_HIGH),
    ZIL_NAME(ZIL_PRIORITY_HIGH_PLUS),     ZIL_NAME(ZIL_PRIORITY_CRITICAL),
    ZIL_NAME(ZIL_PRIORITY_CRITICAL_PLUS), ZIL_NAME(ZIL_PRIORITY_UNDEFINED),
};

// Only versions 1 and 2 parse; "ZIL_TENSOR_VERSION_UNDEFINED" is refused yet lands on the same
// UNDEFINED fallback.
constexpr NameEntry kTensorVersionNames[] = {
    ZIL_NAME(ZIL_TENSOR_VERSION_1),
    ZIL_NAME(ZIL_TENSOR_VERSION_2),
    ZIL_NAME(ZIL_TENSOR_VERSION_UNDEFINED, Known::ToText),
};

// The three OPTIONAL types and UNDEFINED print but do not parse; their texts come back as
// ZIL_TENSOR_TYPE_UNDEFINED.
constexpr NameEntry kTensorTypeNames[] = {
    ZIL_NAME(ZIL_TENSOR_TYPE_APP_WRITE),
    ZIL_NAME(ZIL_TENSOR_TYPE_APP_READ),
    ZIL_NAME(ZIL_TENSOR_TYPE_APP_READWRITE),
    ZIL_NAME(ZIL_TENSOR_TYPE_NATIVE),
    ZIL_NAME(ZIL_TENSOR_TYPE_STATIC),
    ZIL_NAME(ZIL_TENSOR_TYPE_NULL),
    ZIL_NAME(ZIL_TENSOR_TYPE_UPDATEABLE_STATIC),
    ZIL_NAME(ZIL_TENSOR_TYPE_UPDATEABLE_NATIVE),
    ZIL_NAME(ZIL_TENSOR_TYPE_UPDATEABLE_APP_WRITE),
    ZIL_NAME(ZIL_TENSOR_TYPE_UPDATEABLE_APP_READ),
    ZIL_NAME(ZIL_TENSOR_TYPE_UPDATEABLE_APP_READWRITE),
    ZIL_NAME(ZIL_TENSOR_TYPE_OPTIONAL_APP_WRITE, Known::ToText),
    ZIL_NAME(ZIL_TENSOR_TYPE_OPTIONAL_APP_READ, Known::ToText),
    ZIL_NAME(ZIL_TENSOR_TYPE_OPTIONAL_APP_READWRITE, Known::ToText),
    ZIL_NAME(ZIL_TENSOR_TYPE_UNDEFINED, Known::ToText),
};

// RETRIEVE_RAW parses but is never printed; UNDEFINED prints, and its text parses only by falling
// to the fallback.
constexpr NameEntry kTensorMemTypeNames[] = {
    ZIL_NAME(ZIL_TENSORMEMTYPE_RAW),
    ZIL_NAME(ZIL_TENSORMEMTYPE_MEMHANDLE),
    ZIL_NAME(ZIL_TENSORMEMTYPE_RETRIEVE_RAW, Known::FromText),
    ZIL_NAME(ZIL_TENSORMEMTYPE_UNDEFINED, Known::ToText),
};

// Every row serves both directions; unmatched text falls back to FLAT_BUFFER, so it cannot be told
// apart from "ZIL_TENSOR_DATA_FORMAT_FLAT_BUFFER".
constexpr NameEntry kTensorDataFormatNames[] = {
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_FLAT_BUFFER),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_SPARSE),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_MX),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_RGBA8888),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_NV12),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_NV12_Y),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_NV12_UV),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_KGW_WEIGHT_LAYOUT),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_NV124R),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_NV124R_Y),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_NV124R_UV),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_P010),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_P010_Y),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_P010_UV),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_P016),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_P016_Y),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_P016_UV),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_TP10),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_TP10_Y),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_TP10_UV),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_TBAYER10_1X1),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_TBAYER10_2X2),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_TBAYER10_3X3),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_TBAYER10_4X4),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_BAYER16_10BPS_1X1),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_BAYER16_10BPS_2X2),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_BAYER16_10BPS_4X4),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_BAYER16_12BPS_1X1),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_BAYER16_12BPS_2X2),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_BAYER16_12BPS_4X4),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_BAYER16_14BPS_1X1),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_BAYER16_14BPS_2X2),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_BAYER16_14BPS_4X4),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_BAYER16_16BPS_1X1),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_BAYER16_16BPS_2X2),
    ZIL_NAME(ZIL_TENSOR_DATA_FORMAT_RPLZ_BAYER16_16BPS_4X4),
};

// Read only by sparseLayoutToEnumName, so its UNDEFINED row prints like any other row.
constexpr NameEntry kSparseLayoutNames[] = {
    ZIL_NAME(ZIL_SPARSE_LAYOUT_HYBRID_COO),
    ZIL_NAME(ZIL_SPARSE_LAYOUT_UNDEFINED),
};

// DEFINITION_UNDEFINED prints only; its text still parses through the fallback to the same value.
constexpr NameEntry kDefinitionNames[] = {
    ZIL_NAME(ZIL_DEFINITION_IMPL_GENERATED),
    ZIL_NAME(ZIL_DEFINITION_DEFINED),
    ZIL_NAME(ZIL_DEFINITION_UNDEFINED, Known::ToText),
};

// ARRAY_OF (13) has no text.
constexpr NameEntry kQuantizationEncodingNames[] = {
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_BLOCK),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_VECTOR),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_BW_BLOCK_MAPPED),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_BW_BLOCKWISE_EXPANSION_MAPPED),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_MICROSCALING),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_UNDEFINED, Known::ToText),
};

// Three mappings go both ways; UNDEFINED prints only and is also the from-text fallback.
constexpr NameEntry kQuantizationEncodingMappingNames[] = {
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_MAPPING_STANDARD_SYMMETRIC),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_MAPPING_ASYMMETRIC_PLUS_ONE),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_MAPPING_LINEAR_SYMMETRIC_EXCLUDE_ZERO),
    ZIL_NAME(ZIL_QUANTIZATION_ENCODING_MAPPING_UNDEFINED, Known::ToText),
};

// Five MX encodings go both ways; UNDEFINED prints only and is also the from-text fallback.
constexpr NameEntry kFloatEncodingNames[] = {
    ZIL_NAME(ZIL_FLOAT_ENCODING_MXFP8_E5M2), ZIL_NAME(ZIL_FLOAT_ENCODING_MXFP8_E4M3),
    ZIL_NAME(ZIL_FLOAT_ENCODING_MXFP6_E3M2), ZIL_NAME(ZIL_FLOAT_ENCODING_MXFP6_E2M3),
    ZIL_NAME(ZIL_FLOAT_ENCODING_MXFP4_E2M1), ZIL_NAME(ZIL_FLOAT_ENCODING_UNDEFINED, Known::ToText),
};

// Read only by propertyKeyToEnumName, so the rows are used just for printing. Group keys and
// support keys share this one table, and a key with no row prints "UNKNOWN".
constexpr NameEntry kPropertyKeyNames[] = {
    ZIL_NAME(ZIL_PROPERTY_GROUP_CORE),
    ZIL_NAME(ZIL_PROPERTY_GROUP_BACKEND),
    ZIL_NAME(ZIL_PROPERTY_BACKEND_SUPPORT_OP_PACKAGE),
    ZIL_NAME(ZIL_PROPERTY_BACKEND_SUPPORT_PLATFORM_OPTIONS),
    ZIL_NAME(ZIL_PROPERTY_BACKEND_SUPPORT_COMPOSITION),
    ZIL_NAME(ZIL_PROPERTY_GROUP_CONTEXT),
    ZIL_NAME(ZIL_PROPERTY_CONTEXT_SUPPORT_CACHING),
    ZIL_NAME(ZIL_PROPERTY_CONTEXT_SUPPORT_CONFIGURATION),
    ZIL_NAME(ZIL_PROPERTY_CONTEXT_SUPPORT_CONFIG_ENABLE_GRAPHS),
    ZIL_NAME(ZIL_PROPERTY_CONTEXT_SUPPORT_CONFIG_MEMORY_LIMIT_HINT),
    ZIL_NAME(ZIL_PROPERTY_CONTEXT_SUPPORT_CONFIG_PERSISTENT_BINARY),
    ZIL_NAME(ZIL_PROPERTY_CONTEXT_SUPPORT_CONFIG_BINARY_COMPATIBILITY_TYPE),
    ZIL_NAME(ZIL_PROPERTY_CONTEXT_SUPPORT_VALIDATE_BINARY),
    ZIL_NAME(ZIL_PROPERTY_CONTEXT_SUPPORT_CREATE_FROM_BINARY_WITH_SIGNALS),
    ZIL_NAME(ZIL_PROPERTY_GROUP_GRAPH),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_CONFIG),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_SIGNALS),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_ASYNC_EXECUTION),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_NULL_INPUTS),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_PRIORITY_CONTROL),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_FINALIZE_SIGNAL),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_EXECUTE_SIGNAL),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_EXECUTE_ASYNC_SIGNAL),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_CONTINUOUS_PROFILING),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_EXECUTE),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_BATCH_MULTIPLE),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_EXECUTE_PER_API_PROFILING),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_SUBGRAPH),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_PROFILING_STATE),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_SET_PROFILING_NUM_EXECUTIONS),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_ENV_OPTION_BIND_MEM_HANDLES),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_ENV_OPTION_POPULATE_CLIENT_BUFS),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_FINALIZE_DESERIALIZED_GRAPH),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_CUSTOM_PROPERTY),
    ZIL_NAME(ZIL_PROPERTY_GRAPH_SUPPORT_EARLY_TERMINATION),
    ZIL_NAME(ZIL_PROPERTY_GROUP_OP_PACKAGE),
    ZIL_NAME(ZIL_PROPERTY_OP_PACKAGE_SUPPORTS_VALIDATION),
    ZIL_NAME(ZIL_PROPERTY_OP_PACKAGE_SUPPORTS_OP_IMPLS),
    ZIL_NAME(ZIL_PROPERTY_OP_PACKAGE_SUPPORTS_DUPLICATE_NAMES),
    ZIL_NAME(ZIL_PROPERTY_GROUP_TENSOR),
    ZIL_NAME(ZIL_PROPERTY_TENSOR_SUPPORT_MEMHANDLE_TYPE),
    ZIL_NAME(ZIL_PROPERTY_TENSOR_SUPPORT_CONTEXT_TENSORS),
    ZIL_NAME(ZIL_PROPERTY_TENSOR_SUPPORT_DYNAMIC_DIMENSIONS),
    ZIL_NAME(ZIL_PROPERTY_TENSOR_SUPPORT_SPARSITY),
    ZIL_NAME(ZIL_PROPERTY_GROUP_ERROR),
    ZIL_NAME(ZIL_PROPERTY_ERROR_GET_VERBOSE_MESSAGE),
    ZIL_NAME(ZIL_PROPERTY_GROUP_MEMORY),
    ZIL_NAME(ZIL_PROPERTY_MEMORY_SUPPORT_MEM_TYPE_ION),
    ZIL_NAME(ZIL_PROPERTY_MEMORY_SUPPORT_MEM_TYPE_CUSTOM),
    ZIL_NAME(ZIL_PROPERTY_MEMORY_SUPPORT_MEM_TYPE_DMA_BUF),
    ZIL_NAME(ZIL_PROPERTY_GROUP_SIGNAL),
    ZIL_NAME(ZIL_PROPERTY_SIGNAL_SUPPORT_ABORT),
    ZIL_NAME(ZIL_PROPERTY_SIGNAL_SUPPORT_TIMEOUT),
    ZIL_NAME(ZIL_PROPERTY_GROUP_LOG),
    ZIL_NAME(ZIL_PROPERTY_LOG_SUPPORTS_DEFAULT_STREAM),
    ZIL_NAME(ZIL_PROPERTY_GROUP_PROFILE),
    ZIL_NAME(ZIL_PROPERTY_PROFILE_SUPPORT_CUSTOM_CONFIG),
    ZIL_NAME(ZIL_PROPERTY_PROFILE_SUPPORT_MAX_EVENTS_CONFIG),
    ZIL_NAME(ZIL_PROPERTY_PROFILE_SUPPORTS_EXTENDED_EVENT),
    ZIL_NAME(ZIL_PROPERTY_PROFILE_SUPPORT_OPTRACE_CONFIG),
    ZIL_NAME(ZIL_PROPERTY_GROUP_DEVICE),
    ZIL_NAME(ZIL_PROPERTY_DEVICE_SUPPORT_INFRASTRUCTURE),
    ZIL_NAME(ZIL_PROPERTY_GROUP_CUSTOM),
};

// The info-structure versions have no enumeration of their own.
constexpr NameEntry kDevicePlatformInfoVersionNames[] = {{1, "ZIL_DEVICE_PLATFORM_INFO_VERSION_1"}};
// Version 1 only; other versions print the literal passed by deviceHardwareInfoVersionToEnumName.
constexpr NameEntry kDeviceHardwareInfoVersionNames[] = {
    {1, "ZIL_DEVICE_HARDWARE_DEVICE_INFO_VERSION_1"}};
// Version 1 only; any other version prints "UNKNOWN".
constexpr NameEntry kDeviceCoreInfoVersionNames[] = {{1, "ZIL_DEVICE_CORE_INFO_VERSION_1"}};
// Printed only. Versions 1 to 3 and the 0x7fffffff row each print their text; other values print
// "UNKNOWN".
constexpr NameEntry kSystemContextBinaryInfoVersionNames[] = {
    {1, "ZIL_SYSTEM_CONTEXT_BINARY_INFO_VERSION_1"},
    {2, "ZIL_SYSTEM_CONTEXT_BINARY_INFO_VERSION_2"},
    {3, "ZIL_SYSTEM_CONTEXT_BINARY_INFO_VERSION_3"},
    {0x7fffffff, "ZIL_SYSTEM_CONTEXT_BINARY_INFO_UNDEFINED"},
};
// The UNDEFINED row prints only, but systemContextGraphInfoVersionFromEnumName returns that row's
// value 0x7fffffff as its fallback, so the row's text still maps there.
constexpr NameEntry kSystemContextGraphInfoVersionNames[] = {
    {1, "ZIL_SYSTEM_CONTEXT_GRAPH_INFO_VERSION_1"},
    {2, "ZIL_SYSTEM_CONTEXT_GRAPH_INFO_VERSION_2"},
    {3, "ZIL_SYSTEM_CONTEXT_GRAPH_INFO_VERSION_3"},
    {0x7fffffff, "ZIL_SYSTEM_CONTEXT_GRAPH_INFO_UNDEFINED", Known::ToText},
};

#undef ZIL_NAME

}  // namespace

const char* propertyKeyToEnumName(Zil_PropertyKey_t key) { return toText(kPropertyKeyNames, key); }

const char* priorityToEnumName(Zil_Priority_t priority) { return toText(kPriorityNames, priority); }

Zil_Priority_t priorityFromEnumName(const std::string& text) {
  // c_str is never null, so only the table scan decides; unmatched text gives ZIL_PRIORITY_NORMAL.
  return static_cast<Zil_Priority_t>(fromText(kPriorityNames, text.c_str(), ZIL_PRIORITY_NORMAL));
}

const char* tensorVersionToEnumName(const Zil_TensorVersion_t& version) {
  return toText(kTensorVersionNames, version);
}

Zil_TensorVersion_t tensorVersionFromEnumName(const char* text) {
  // A null text is accepted and yields ZIL_TENSOR_VERSION_UNDEFINED.
  return static_cast<Zil_TensorVersion_t>(
      fromText(kTensorVersionNames, text, ZIL_TENSOR_VERSION_UNDEFINED));
}

const char* tensorTypeToEnumName(const Zil_TensorType_t& type) {
  return toText(kTensorTypeNames, type);
}

Zil_TensorType_t tensorTypeFromEnumName(const char* text) {
  return static_cast<Zil_TensorType_t>(fromText(kTensorTypeNames, text, ZIL_TENSOR_TYPE_UNDEFINED));
}

const char* tensorMemTypeToEnumName(const Zil_TensorMemType_t& memType) {
  return toText(kTensorMemTypeNames, memType);
}

Zil_TensorMemType_t tensorMemTypeFromEnumName(const char* text) {
  // The text "ZIL_TENSORMEMTYPE_RETRIEVE_RAW" gives that value, though printing the value gives
  // another row's text or "UNKNOWN".
  return static_cast<Zil_TensorMemType_t>(
      fromText(kTensorMemTypeNames, text, ZIL_TENSORMEMTYPE_UNDEFINED));
}

const char* tensorDataFormatToEnumName(const Zil_TensorDataFormat_t& format) {
  return toText(kTensorDataFormatNames, format);
}

Zil_TensorDataFormat_t tensorDataFormatFromEnumName(const char* text) {
  return static_cast<Zil_TensorDataFormat_t>(
      fromText(kTensorDataFormatNames, text, ZIL_TENSOR_DATA_FORMAT_FLAT_BUFFER));
}

const char* sparseLayoutToEnumName(const Zil_SparseLayoutType_t& layout) {
  return toText(kSparseLayoutNames, layout);
}

const char* devicePlatformInfoVersionToEnumName(const uint32_t& version) {
  // Only version 1 has a row; any other version prints "UNKNOWN".
  return toText(kDevicePlatformInfoVersionNames, version);
}

const char* deviceHardwareInfoVersionToEnumName(const uint32_t& version) {
  // Passes its own fallback literal, so unknown versions do not print kUnknown.
  return toText(kDeviceHardwareInfoVersionNames, version, "UNKOWN");
}

const char* deviceCoreInfoVersionToEnumName(const uint32_t& version) {
  return toText(kDeviceCoreInfoVersionNames, version);
}

const char* systemContextBinaryInfoVersionToEnumName(const uint32_t& version) {
  return toText(kSystemContextBinaryInfoVersionNames, version);
}

const char* systemContextGraphInfoVersionToEnumName(const uint32_t& version) {
  return toText(kSystemContextGraphInfoVersionNames, version);
}

uint32_t systemContextGraphInfoVersionFromEnumName(const char* text) {
  return fromText(kSystemContextGraphInfoVersionNames, text, 0x7fffffff);
}

const char* definitionToEnumName(const Zil_Definition_t& definition) {
  return toText(kDefinitionNames, definition);
}

Zil_Definition_t definitionFromEnumName(const char* text) {
  return static_cast<Zil_Definition_t>(fromText(kDefinitionNames, text, ZIL_DEFINITION_UNDEFINED));
}

const char* quantizationEncodingToEnumName(const Zil_QuantizationEncoding_t& encoding) {
  return toText(kQuantizationEncodingNames, encoding);
}

Zil_QuantizationEncoding_t quantizationEncodingFromEnumName(const char* text) {
  return static_cast<Zil_QuantizationEncoding_t>(
      fromText(kQuantizationEncodingNames, text, ZIL_QUANTIZATION_ENCODING_UNDEFINED));
}

const char* quantizationEncodingMappingToEnumName(
    const Zil_QuantizationEncodingMapping_t& mapping) {
  return toText(kQuantizationEncodingMappingNames, mapping);
}

Zil_QuantizationEncodingMapping_t quantizationEncodingMappingFromEnumName(const char* text) {
  return static_cast<Zil_QuantizationEncodingMapping_t>(fromText(
      kQuantizationEncodingMappingNames, text, ZIL_QUANTIZATION_ENCODING_MAPPING_UNDEFINED));
}

const char* floatEncodingToEnumName(const Zil_FloatEncoding_t& encoding) {
  return toText(kFloatEncodingNames, encoding);
}

Zil_FloatEncoding_t floatEncodingFromEnumName(const char* text) {
  return static_cast<Zil_FloatEncoding_t>(
      fromText(kFloatEncodingNames, text, ZIL_FLOAT_ENCODING_UNDEFINED));
}
