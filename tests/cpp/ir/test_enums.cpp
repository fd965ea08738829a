/*
 * Pins the layout of the enumerations. The static_asserts fix each enum's underlying type and
 * whether it is scoped, with no implicit conversion to that type, or unscoped, converting
 * implicitly, so any change breaks the build. The two tests compare chosen data-type codes and
 * sentinel or alias members against fixed numbers.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "graph/IrGraphPropertyMask.hpp"
#include "ir/IrEnums.hpp"
#include "zil/ZilTypes.hpp"

using namespace modeltools;

namespace {

// Scoped enumerations compare only with their own members (also from Python); unscoped ones
// convert to integers. The underlying type fixes the width and how Python reads the value.
template <typename E, typename Underlying, bool scoped>
constexpr bool hasShape =
    std::is_same_v<std::underlying_type_t<E>, Underlying>&& std::is_convertible_v<E, Underlying> ==
    !scoped;

// Scoped enumerations, with widths from uint8_t to uint32_t, including two with a signed int32_t
// type that holds negative sentinels.
static_assert(hasShape<AxisFormat, uint32_t, true>);
static_assert(hasShape<InputType, uint8_t, true>);
static_assert(hasShape<IrAttrUsageType, uint8_t, true>);
static_assert(hasShape<ops::IrPaddingStrategies, uint8_t, true>);
static_assert(hasShape<TransformType, uint8_t, true>);
static_assert(hasShape<ops::IrOpAffinity, int32_t, true>);
static_assert(hasShape<QuantEncodingVersion, int32_t, true>);
// Unscoped enumerations, all 32-bit unsigned, including the mask type and the data and encoding
// types.
static_assert(hasShape<IrTensorType, uint32_t, false>);
static_assert(hasShape<IrTraceTargetType, uint32_t, false>);
static_assert(hasShape<IrGraphProperty, uint32_t, false>);
static_assert(hasShape<IrGraphPropertyMask, uint32_t, false>);
static_assert(hasShape<Zil_DataType_t, uint32_t, false>);
static_assert(hasShape<Zil_TensorType_t, uint32_t, false>);
static_assert(hasShape<Zil_ParamType_t, uint32_t, false>);
static_assert(hasShape<Zil_SparseLayoutType_t, uint32_t, false>);
static_assert(hasShape<Zil_QuantizationEncoding_t, uint32_t, false>);
static_assert(hasShape<Zil_QuantizationEncodingMapping_t, uint32_t, false>);
static_assert(hasShape<Zil_BlockwiseExpansionBlockScaleStorageType_t, uint32_t, false>);
static_assert(hasShape<Zil_FloatEncoding_t, uint32_t, false>);
static_assert(hasShape<Zil_Definition_t, uint32_t, false>);
// InputEncoding is an alias of uint8_t rather than an enum, so it is checked with is_same
// directly; underlying_type_t on a non-enum would not compile.
static_assert(std::is_same_v<InputEncoding, uint8_t>);

TEST(Enums, DataTypeCodesFollowClassAndDecimalWidth) {
  EXPECT_EQ(ZIL_DATATYPE_INT_16, 22u);
  EXPECT_EQ(ZIL_DATATYPE_FLOAT_32, 562u);
  EXPECT_EQ(ZIL_DATATYPE_BFLOAT_16, 0x226u);
  EXPECT_EQ(ZIL_DATATYPE_FLOAT_16, 0x216u);
  EXPECT_EQ(ZIL_DATATYPE_FLOAT_64, 612u);
  EXPECT_EQ(ZIL_DATATYPE_UFIXED_POINT_32, 1074u);
  EXPECT_EQ(ZIL_DATATYPE_STRING, 1544u);
  // UNDEFINED equals 2147483647, the largest signed 32-bit value.
  EXPECT_EQ(ZIL_DATATYPE_UNDEFINED, 2147483647u);
}

TEST(Enums, SpecialValues) {
  EXPECT_EQ(static_cast<uint8_t>(ops::IrPaddingStrategies::PADDING_SIZE_INVALID), 255);
  EXPECT_EQ(static_cast<uint8_t>(TransformType::TRANSFORM_UNKNOWN), 255);
  // NOT_YET_DEFINED holds the all-ones uint32_t value 4294967295, which reads as -1 after
  // conversion to int32_t.
  EXPECT_EQ(static_cast<int32_t>(AxisFormat::NOT_YET_DEFINED), -1);
  EXPECT_EQ(static_cast<uint32_t>(AxisFormat::NOT_YET_DEFINED), 4294967295u);
  EXPECT_EQ(static_cast<uint32_t>(AxisFormat::OIF), 23u);
  EXPECT_EQ(static_cast<int32_t>(ops::IrOpAffinity::UNSET), -1);
  EXPECT_EQ(static_cast<int32_t>(ops::IrOpAffinity::INVALID), -2);
  // VOQ_FIXED8_TF is a second name for VOQ_FIXED_TF, and both equal 5.
  EXPECT_EQ(ops::IrOpAffinity::VOQ_FIXED8_TF, ops::IrOpAffinity::VOQ_FIXED_TF);
  EXPECT_EQ(static_cast<int32_t>(ops::IrOpAffinity::VOQ_FIXED_TF), 5);
  EXPECT_EQ(IR_TENSOR_TYPE_CONTEXT_STATIC, 0x70000000u);
  EXPECT_EQ(IR_TENSOR_TYPE_UNDEFINED, 0x7fffffffu);
  EXPECT_EQ(ZIL_TENSOR_TYPE_OPTIONAL_APP_READWRITE, 13u);
  EXPECT_EQ(ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED, 8u);
  EXPECT_EQ(ZIL_QUANTIZATION_ENCODING_ARRAY_OF, 13u);
  // Each mask bit is 1 shifted left by its property's index.
  EXPECT_EQ(IR_GRAPH_PROPERTY_MASK_ADAPTER_ONLY_QUANT_UPDATABLE,
            1u << IR_GRAPH_PROPERTY_ADAPTER_ONLY_QUANT_UPDATABLE);
  EXPECT_EQ(IR_GRAPH_PROPERTY_MASK_FLOAT_ONLY_QUANT_UPDATABLE,
            1u << IR_GRAPH_PROPERTY_FLOAT_ONLY_QUANT_UPDATABLE);
}

}  // namespace
