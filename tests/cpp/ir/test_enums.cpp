#include <gtest/gtest.h>

#include "ir/IrEnums.hpp"
#include "ir/ZilTypes.hpp"

using namespace modeltools;

TEST(Enums, DataTypeCodesFollowClassAndDecimalWidth) {
  EXPECT_EQ(ZIL_DATATYPE_INT_16, 22u);
  EXPECT_EQ(ZIL_DATATYPE_FLOAT_32, 562u);
  EXPECT_EQ(ZIL_DATATYPE_BFLOAT_16, 0x226u);
  EXPECT_EQ(ZIL_DATATYPE_FLOAT_16, 0x216u);
  EXPECT_EQ(ZIL_DATATYPE_UNDEFINED, 2147483647u);
  static_assert(sizeof(Zil_DataType_t) == 4);
}

TEST(Enums, WidthsAndSpecialValues) {
  static_assert(sizeof(ops::IrPaddingStrategies) == 1);
  static_assert(sizeof(TransformType) == 1);
  static_assert(sizeof(IrAttrUsageType) == 1);
  static_assert(sizeof(InputType) == 1);
  EXPECT_EQ(static_cast<uint8_t>(ops::IrPaddingStrategies::PADDING_SIZE_INVALID), 255);
  EXPECT_EQ(static_cast<uint8_t>(TransformType::TRANSFORM_UNKNOWN), 255);
  EXPECT_EQ(static_cast<int32_t>(AxisFormat::NOT_YET_DEFINED), -1);
  EXPECT_EQ(static_cast<uint32_t>(AxisFormat::NOT_YET_DEFINED), 4294967295u);
  EXPECT_EQ(static_cast<int32_t>(ops::IrOpAffinity::UNSET), -1);
  EXPECT_EQ(static_cast<int32_t>(ops::IrOpAffinity::INVALID), -2);
  EXPECT_EQ(ops::IrOpAffinity::VOQ_FIXED8_TF, ops::IrOpAffinity::VOQ_FIXED_TF);
  EXPECT_EQ(IR_TENSOR_TYPE_CONTEXT_STATIC, 0x70000000u);
  EXPECT_EQ(ZIL_QUANTIZATION_ENCODING_ARRAY_OF, 13u);
}
