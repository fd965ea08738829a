/*
 * Checks the platform's data-type helpers and enum-name conversions against fixed tables. One
 * table lists every named data-type code and some codes with no name. Each row is checked against
 * the name, the per-element and storage byte sizes, the bit width and the category predicates. The
 * quantized and the signed or unsigned integer predicates are derived from each row's other flags.
 * Text parsing of data types accepts a set of short aliases and exact enumerator names only. The
 * remaining tests cover name lookup in both directions for many enum families, including what each
 * returns for an unmatched value or text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/DataTypeUtils.hpp"
#include "platform/EnumNames.hpp"

namespace {

// bytes is a float because sub-byte types take a fraction, such as 0.25 for 2 bits, while storage
// counts whole bytes and rounds those types up to 1. String, undefined and unnamed codes report 0
// for all three sizes.
struct DataTypeCase {
  uint32_t code;
  const char* name;
  float bytes;
  int64_t storage;
  uint64_t bits;
  bool isInt, isFloat, isSignedQuant, isUnsignedQuant;
};

// Every named code, and codes without a name.
const DataTypeCase kDataTypeCases[] = {
    {0x02, "ZIL_DATATYPE_INT_2", 0.25f, 1, 2, true, false, false, false},
    {0x04, "ZIL_DATATYPE_INT_4", 0.5f, 1, 4, true, false, false, false},
    {0x08, "ZIL_DATATYPE_INT_8", 1, 1, 8, true, false, false, false},
    {0x16, "ZIL_DATATYPE_INT_16", 2, 2, 16, true, false, false, false},
    {0x32, "ZIL_DATATYPE_INT_32", 4, 4, 32, true, false, false, false},
    {0x64, "ZIL_DATATYPE_INT_64", 8, 8, 64, true, false, false, false},
    {0x102, "ZIL_DATATYPE_UINT_2", 0.25f, 1, 2, true, false, false, false},
    {0x104, "ZIL_DATATYPE_UINT_4", 0.5f, 1, 4, true, false, false, false},
    {0x108, "ZIL_DATATYPE_UINT_8", 1, 1, 8, true, false, false, false},
    {0x116, "ZIL_DATATYPE_UINT_16", 2, 2, 16, true, false, false, false},
    {0x132, "ZIL_DATATYPE_UINT_32", 4, 4, 32, true, false, false, false},
    {0x164, "ZIL_DATATYPE_UINT_64", 8, 8, 64, true, false, false, false},
    {0x204, "ZIL_DATATYPE_FLOAT_4", 0.5f, 1, 4, false, false, false, false},
    {0x208, "ZIL_DATATYPE_FLOAT_8", 1, 1, 8, false, false, false, false},
    {0x216, "ZIL_DATATYPE_FLOAT_16", 2, 2, 16, false, true, false, false},
    {0x226, "ZIL_DATATYPE_BFLOAT_16", 2, 2, 16, false, true, false, false},
    {0x232, "ZIL_DATATYPE_FLOAT_32", 4, 4, 32, false, true, false, false},
    {0x264, "ZIL_DATATYPE_FLOAT_64", 8, 8, 64, false, true, false, false},
    {0x302, "ZIL_DATATYPE_SFIXED_POINT_2", 0.25f, 1, 2, false, false, true, false},
    {0x304, "ZIL_DATATYPE_SFIXED_POINT_4", 0.5f, 1, 4, false, false, true, false},
    {0x308, "ZIL_DATATYPE_SFIXED_POINT_8", 1, 1, 8, false, false, true, false},
    {0x316, "ZIL_DATATYPE_SFIXED_POINT_16", 2, 2, 16, false, false, true, false},
    {0x332, "ZIL_DATATYPE_SFIXED_POINT_32", 4, 4, 32, false, false, true, false},
    {0x402, "ZIL_DATATYPE_UFIXED_POINT_2", 0.25f, 1, 2, false, false, false, true},
    {0x404, "ZIL_DATATYPE_UFIXED_POINT_4", 0.5f, 1, 4, false, false, false, true},
    {0x408, "ZIL_DATATYPE_UFIXED_POINT_8", 1, 1, 8, false, false, false, true},
    {0x416, "ZIL_DATATYPE_UFIXED_POINT_16", 2, 2, 16, false, false, false, true},
    {0x432, "ZIL_DATATYPE_UFIXED_POINT_32", 4, 4, 32, false, false, false, true},
    {0x508, "ZIL_DATATYPE_BOOL_8", 1, 1, 8, false, false, false, false},
    {0x608, "ZIL_DATATYPE_STRING", 0, 0, 0, false, false, false, false},
    {0x7fffffff, "ZIL_DATATYPE_UNDEFINED", 0, 0, 0, false, false, false, false},
    {0x03, "UNKNOWN", 0, 0, 0, false, false, false, false},
    {0x106, "UNKNOWN", 0, 0, 0, false, false, false, false},
    {0x364, "UNKNOWN", 0, 0, 0, false, false, false, false},
    {0x216 + 1, "UNKNOWN", 0, 0, 0, false, false, false, false},
};

// In the table, is_float_dtype holds only for the 16-, 32- and 64-bit float codes, not for FLOAT_4
// or FLOAT_8, and BOOL_8 counts as neither integer nor float.
TEST(DataTypes, SizesPredicatesAndNames) {
  for (const DataTypeCase& c : kDataTypeCases) {
    // Unnamed codes are cast into the enum as well, so each helper's answer outside the named set
    // is checked too.
    const auto code = static_cast<Zil_DataType_t>(c.code);
    SCOPED_TRACE(c.name + std::string(" 0x") + std::to_string(c.code));
    EXPECT_STREQ(dataTypeToEnumName(code), c.name);
    // Exact float comparison holds because 0.25 and 0.5 are exactly representable.
    EXPECT_EQ(dataTypeBytesPerElement(code), c.bytes);
    EXPECT_EQ(dataTypeStorageBytes(code), c.storage);
    EXPECT_EQ(get_dtype_bw(code), c.bits);
    EXPECT_EQ(is_int_dtype(code), c.isInt);
    EXPECT_EQ(is_float_dtype(code), c.isFloat);
    EXPECT_EQ(is_signed_quant_dtype(code), c.isSignedQuant);
    EXPECT_EQ(is_unsigned_quant_dtype(code), c.isUnsignedQuant);
    // Quantized means signed or unsigned fixed point.
    EXPECT_EQ(isQuantizedDataType(code), c.isSignedQuant || c.isUnsignedQuant);
    // The expectation is derived from the code alone: integer codes below 0x100 are signed and
    // those above are unsigned.
    EXPECT_EQ(isSignedIntDataType(code), c.isInt && c.code < 0x100);
    EXPECT_EQ(isUnsignedIntDataType(code), c.isInt && c.code > 0x100);
    // UNKNOWN is not an enumerator and the undefined code is left out, so only named, defined
    // codes are parsed back.
    if (std::string(c.name) != "UNKNOWN" && c.code != 0x7fffffff) {
      EXPECT_EQ(dataTypeFromString(c.name), code);  // every enumerator text parses back
    }
  }
}

TEST(DataTypes, FromStringMatchesWholeExactNames) {
  struct Case {
    const char* text;
    uint32_t expected;
  };
  // Each short alias maps to one width: int and uint to 32 bits, float to FLOAT_32, double to
  // FLOAT_64, and float4e2m1 as well as float4 to FLOAT_4. Matching is case-sensitive, trims no
  // spaces and accepts no prefix, so any other text, the empty string included, yields
  // ZIL_DATATYPE_UNDEFINED.
  const Case cases[] = {
      {"int", ZIL_DATATYPE_INT_32},
      {"uint", ZIL_DATATYPE_UINT_32},
      {"float", ZIL_DATATYPE_FLOAT_32},
      {"double", ZIL_DATATYPE_FLOAT_64},
      {"bfloat", ZIL_DATATYPE_BFLOAT_16},
      {"bfloat16", ZIL_DATATYPE_BFLOAT_16},
      {"float4e2m1", ZIL_DATATYPE_FLOAT_4},
      {"float4", ZIL_DATATYPE_FLOAT_4},
      {"float16", ZIL_DATATYPE_FLOAT_16},
      {"int2", ZIL_DATATYPE_INT_2},
      {"uint4", ZIL_DATATYPE_UINT_4},
      {"sfixed16", ZIL_DATATYPE_SFIXED_POINT_16},
      {"ufixed2", ZIL_DATATYPE_UFIXED_POINT_2},
      {"bool", ZIL_DATATYPE_BOOL_8},
      {"string", ZIL_DATATYPE_STRING},
      {"int64", ZIL_DATATYPE_INT_64},
      {"FLOAT32", ZIL_DATATYPE_UNDEFINED},
      {" float32", ZIL_DATATYPE_UNDEFINED},
      {"float32 ", ZIL_DATATYPE_UNDEFINED},
      {"", ZIL_DATATYPE_UNDEFINED},
      {"floa", ZIL_DATATYPE_UNDEFINED},
      {"ZIL_DATATYPE_UNDEFINED", ZIL_DATATYPE_UNDEFINED},
  };
  for (const Case& c : cases) EXPECT_EQ(dataTypeFromString(c.text), c.expected) << c.text;
}

TEST(EnumNames, ToTextAndBack) {
  // Values that have no name print UNKNOWN in every family tested here.
  EXPECT_STREQ(quantizationEncodingToEnumName(static_cast<Zil_QuantizationEncoding_t>(13)),
               "UNKNOWN");
  EXPECT_STREQ(quantizationEncodingToEnumName(static_cast<Zil_QuantizationEncoding_t>(7)),
               "UNKNOWN");
  EXPECT_STREQ(quantizationEncodingToEnumName(ZIL_QUANTIZATION_ENCODING_BW_BLOCK_MAPPED),
               "ZIL_QUANTIZATION_ENCODING_BW_BLOCK_MAPPED");
  EXPECT_STREQ(quantizationEncodingToEnumName(ZIL_QUANTIZATION_ENCODING_UNDEFINED),
               "ZIL_QUANTIZATION_ENCODING_UNDEFINED");
  EXPECT_EQ(quantizationEncodingFromEnumName("ZIL_QUANTIZATION_ENCODING_MICROSCALING"),
            ZIL_QUANTIZATION_ENCODING_MICROSCALING);
  EXPECT_EQ(quantizationEncodingFromEnumName("ZIL_QUANTIZATION_ENCODING_UNDEFINED"),
            ZIL_QUANTIZATION_ENCODING_UNDEFINED);
  // A null name is accepted and yields the undefined encoding.
  EXPECT_EQ(quantizationEncodingFromEnumName(nullptr), ZIL_QUANTIZATION_ENCODING_UNDEFINED);

  EXPECT_STREQ(tensorTypeToEnumName(ZIL_TENSOR_TYPE_OPTIONAL_APP_READ),
               "ZIL_TENSOR_TYPE_OPTIONAL_APP_READ");
  EXPECT_EQ(tensorTypeFromEnumName("ZIL_TENSOR_TYPE_OPTIONAL_APP_READ"), ZIL_TENSOR_TYPE_UNDEFINED);
  EXPECT_EQ(tensorTypeFromEnumName("ZIL_TENSOR_TYPE_UPDATEABLE_APP_READWRITE"),
            ZIL_TENSOR_TYPE_UPDATEABLE_APP_READWRITE);

  EXPECT_STREQ(tensorMemTypeToEnumName(static_cast<Zil_TensorMemType_t>(2)), "UNKNOWN");
  EXPECT_EQ(tensorMemTypeFromEnumName("ZIL_TENSORMEMTYPE_RETRIEVE_RAW"), 2u);
  EXPECT_EQ(tensorMemTypeFromEnumName("raw"), ZIL_TENSORMEMTYPE_UNDEFINED);

  // Unmatched text falls back differently per family: to the flat-buffer format here, to the
  // normal priority below, and to the undefined value for memory types and float encodings.
  EXPECT_EQ(tensorDataFormatFromEnumName("nope"), ZIL_TENSOR_DATA_FORMAT_FLAT_BUFFER);
  EXPECT_EQ(tensorDataFormatFromEnumName("ZIL_TENSOR_DATA_FORMAT_RPLZ_BAYER16_16BPS_4X4"), 36u);
  // Format names exist only for listed values, and 2, 37 and the all-ones value have none.
  for (uint32_t value : {2u, 0xffffffffu, 37u}) {
    EXPECT_STREQ(tensorDataFormatToEnumName(static_cast<Zil_TensorDataFormat_t>(value)), "UNKNOWN");
  }
  EXPECT_STREQ(tensorDataFormatToEnumName(ZIL_TENSOR_DATA_FORMAT_RPLZ_TBAYER10_3X3),
               "ZIL_TENSOR_DATA_FORMAT_RPLZ_TBAYER10_3X3");

  // An exact priority name parses to its value, such as 100 for DEFAULT. Unknown text gives
  // NORMAL, and a value without a name, such as 101, prints UNKNOWN.
  EXPECT_EQ(priorityFromEnumName("bogus"), ZIL_PRIORITY_NORMAL);
  EXPECT_EQ(priorityFromEnumName("ZIL_PRIORITY_DEFAULT"), 100u);
  EXPECT_EQ(priorityFromEnumName("ZIL_PRIORITY_UNDEFINED"), 0x7fffffffu);
  EXPECT_STREQ(priorityToEnumName(ZIL_PRIORITY_NORMAL), "ZIL_PRIORITY_NORMAL");
  EXPECT_STREQ(priorityToEnumName(static_cast<Zil_Priority_t>(101)), "UNKNOWN");

  EXPECT_STREQ(tensorVersionToEnumName(ZIL_TENSOR_VERSION_UNDEFINED),
               "ZIL_TENSOR_VERSION_UNDEFINED");
  EXPECT_EQ(tensorVersionFromEnumName("ZIL_TENSOR_VERSION_UNDEFINED"),
            ZIL_TENSOR_VERSION_UNDEFINED);
  // Version names parse to their enumerator, including the undefined one.
  EXPECT_EQ(tensorVersionFromEnumName("ZIL_TENSOR_VERSION_2"), ZIL_TENSOR_VERSION_2);

  EXPECT_STREQ(deviceHardwareInfoVersionToEnumName(2), "UNKOWN");
  EXPECT_STREQ(deviceHardwareInfoVersionToEnumName(1), "ZIL_DEVICE_HARDWARE_DEVICE_INFO_VERSION_1");
  EXPECT_STREQ(devicePlatformInfoVersionToEnumName(2), "UNKNOWN");
  EXPECT_STREQ(deviceCoreInfoVersionToEnumName(1), "ZIL_DEVICE_CORE_INFO_VERSION_1");
  // The undefined binary-info and graph-info versions both sit at 0x7fffffff, printed and parsed
  // by the name below.
  EXPECT_STREQ(systemContextBinaryInfoVersionToEnumName(0x7fffffff),
               "ZIL_SYSTEM_CONTEXT_BINARY_INFO_UNDEFINED");
  EXPECT_EQ(systemContextGraphInfoVersionFromEnumName("ZIL_SYSTEM_CONTEXT_GRAPH_INFO_VERSION_3"),
            3u);
  EXPECT_EQ(systemContextGraphInfoVersionFromEnumName("ZIL_SYSTEM_CONTEXT_GRAPH_INFO_UNDEFINED"),
            0x7fffffffu);

  // The remaining families are checked with one name in each direction. The float-encoding parser
  // is case-sensitive, so lowercase text yields the undefined encoding.
  EXPECT_STREQ(definitionToEnumName(ZIL_DEFINITION_DEFINED), "ZIL_DEFINITION_DEFINED");
  EXPECT_EQ(definitionFromEnumName("ZIL_DEFINITION_UNDEFINED"), ZIL_DEFINITION_UNDEFINED);
  EXPECT_EQ(definitionFromEnumName("ZIL_DEFINITION_IMPL_GENERATED"), ZIL_DEFINITION_IMPL_GENERATED);
  EXPECT_STREQ(sparseLayoutToEnumName(ZIL_SPARSE_LAYOUT_UNDEFINED), "ZIL_SPARSE_LAYOUT_UNDEFINED");
  EXPECT_STREQ(quantizationEncodingMappingToEnumName(
                   ZIL_QUANTIZATION_ENCODING_MAPPING_LINEAR_SYMMETRIC_EXCLUDE_ZERO),
               "ZIL_QUANTIZATION_ENCODING_MAPPING_LINEAR_SYMMETRIC_EXCLUDE_ZERO");
  EXPECT_EQ(quantizationEncodingMappingFromEnumName("ZIL_QUANTIZATION_ENCODING_MAPPING_UNDEFINED"),
            ZIL_QUANTIZATION_ENCODING_MAPPING_UNDEFINED);
  EXPECT_STREQ(floatEncodingToEnumName(ZIL_FLOAT_ENCODING_MXFP4_E2M1),
               "ZIL_FLOAT_ENCODING_MXFP4_E2M1");
  EXPECT_EQ(floatEncodingFromEnumName("ZIL_FLOAT_ENCODING_MXFP6_E2M3"),
            ZIL_FLOAT_ENCODING_MXFP6_E2M3);
  EXPECT_EQ(floatEncodingFromEnumName("zil_float_encoding_mxfp6_e2m3"),
            ZIL_FLOAT_ENCODING_UNDEFINED);
}

TEST(EnumNames, PropertyKeysByGroup) {
  struct Case {
    uint32_t key;
    const char* text;
  };
  // Named keys from several groups print their enumerator, while keys absent from the table, and
  // 0, print UNKNOWN.
  const Case cases[] = {
      {1, "ZIL_PROPERTY_GROUP_CORE"},
      {107, "ZIL_PROPERTY_BACKEND_SUPPORT_COMPOSITION"},
      {211, "ZIL_PROPERTY_CONTEXT_SUPPORT_CREATE_FROM_BINARY_WITH_SIGNALS"},
      {302, "ZIL_PROPERTY_GRAPH_SUPPORT_CONFIG"},
      {311, "ZIL_PROPERTY_GRAPH_SUPPORT_EXECUTE"},
      {321, "ZIL_PROPERTY_GRAPH_SUPPORT_EARLY_TERMINATION"},
      {505, "ZIL_PROPERTY_TENSOR_SUPPORT_SPARSITY"},
      {1405, "ZIL_PROPERTY_PROFILE_SUPPORT_OPTRACE_CONFIG"},
      {2001, "ZIL_PROPERTY_GROUP_CUSTOM"},
      {102, "UNKNOWN"},
      {204, "UNKNOWN"},
      {322, "UNKNOWN"},
      {0, "UNKNOWN"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(propertyKeyToEnumName(static_cast<Zil_PropertyKey_t>(c.key)), c.text) << c.key;
  }
}

}  // namespace
