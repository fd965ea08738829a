// IrTensor: construction and ids, sizes and strides, quantization rules, runtime tensor types,
// permute orders back to the source layout, equality and printing.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>
#include <utility>

#include "TensorTestUtil.hpp"
#include "ir/AxisFormat.hpp"
#include "ir/IrTensor.hpp"
#include "ops/IrOp.hpp"

namespace {

using namespace modeltools;
using Dims = std::vector<uint32_t>;

// Tests IrTensor: its constructor forms and ids, default settings, sizes and strides, quantization
// setters, runtime tensor type, permute orders derived from axis formats, equality and printing.
// The helpers plain and scaleOffset8 build a native, unquantized tensor and a defined 8-bit
// encoding, so each test changes only what it checks. Table tests pair input rows with expected
// rows and add SCOPED_TRACE or streamed context so a failing row can be found. Some tests depend
// on call order: ids follow construction order, and the lending tests depend on the order of
// lendEncoding, writes and giveBackEncoding.
constexpr AxisFormat kNyd = AxisFormat::NOT_YET_DEFINED;

// Builds a native tensor with no explicit permute order. Both axis formats default to
// NOT_YET_DEFINED, so a permute order is derived only when a caller passes both formats.
IrTensor plain(const std::string& name, const Dims& dims, Zil_DataType_t dataType,
               AxisFormat axisFormat = kNyd, AxisFormat srcAxisFormat = kNyd) {
  return IrTensor(name, dims, dataType, axisFormat, srcAxisFormat, IR_TENSOR_TYPE_NATIVE, {});
}

// A defined encoding of bitwidth 8. Later tests read bw back as 8. Its other two arguments are
// fixed values that the tests only compare for equality.
IrQuantizationInfo scaleOffset8() {
  return IrQuantizationInfo(IrQuantizationEncodingInfo(8, -1, 1));
}

// ---- construction and ids ----

TEST(TensorConstruct, IdsAreFreshPerTensorAndRename) {
  IrTensor a = plain("t", {2}, ZIL_DATATYPE_FLOAT_32);
  IrTensor b = plain("t", {2}, ZIL_DATATYPE_FLOAT_32);
  // Ids come from a counter that each construction advances by one. This holds only if nothing
  // else constructs a tensor between a and b.
  EXPECT_EQ(b.id(), a.id() + 1);
  EXPECT_EQ(a, b);  // ids take no part in equality

  const uint32_t before = b.id();
  // Renaming also draws a fresh id from the counter, so the id afterwards is strictly larger.
  b.setName("u");
  EXPECT_EQ(b.name(), "u");
  EXPECT_GT(b.id(), before);
  // setId overrides the counter value directly.
  b.setId(7);
  EXPECT_EQ(b.id(), 7u);
}

TEST(TensorConstruct, DefaultsFollowTheDataType) {
  // For a FLOAT_32 tensor built through the short form, the defaults are: quantizable, unquantized
  // type equal to the data type, undefined encoding and sparse layout, not updateable, no producer
  // or consumers, and not static.
  IrTensor f32 = plain("f", {1}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF);
  EXPECT_TRUE(f32.isQuantizable());
  EXPECT_EQ(f32.unquantizedDataType(), ZIL_DATATYPE_FLOAT_32);
  EXPECT_EQ(f32.getEncoding().type, ZIL_QUANTIZATION_ENCODING_UNDEFINED);
  EXPECT_EQ(f32.getSparseParams().layout, ZIL_SPARSE_LAYOUT_UNDEFINED);
  EXPECT_FALSE(f32.isUpdateable());
  EXPECT_EQ(f32.getProducer(), nullptr);
  EXPECT_TRUE(f32.getConsumers().empty());
  EXPECT_FALSE(f32.isStatic());

  // This form takes no source format, so srcAxisFormat stays NOT_YET_DEFINED. FLOAT_16 is not
  // quantizable by default, unlike FLOAT_32.
  IrTensor f16("h", Dims{1}, ZIL_DATATYPE_FLOAT_16, AxisFormat::NF, IR_TENSOR_TYPE_APP_WRITE, {});
  EXPECT_FALSE(f16.isQuantizable());
  EXPECT_EQ(f16.srcAxisFormat(), kNyd);
  EXPECT_TRUE(f16.isAppWriteTensor());

  // Form 5: the unquantized type is given, quantizable still follows the data type.
  IrTensor q("q", Dims{1}, ZIL_DATATYPE_UFIXED_POINT_8, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF,
             AxisFormat::NC, IR_TENSOR_TYPE_NATIVE, {});
  // The explicit FLOAT_32 unquantized type does not make a UFIXED_POINT_8 tensor quantizable. The
  // flag is decided by the stored data type alone.
  EXPECT_FALSE(q.isQuantizable());
  EXPECT_EQ(q.unquantizedDataType(), ZIL_DATATYPE_FLOAT_32);
  EXPECT_EQ(q.srcAxisFormat(), AxisFormat::NC);
}

TEST(TensorConstruct, ShapeFormsKeepDynamicAxes) {
  // Dims {1,4} with axis 0 listed as dynamic.
  IrTensorShape shape({1, 4}, {0});
  IrTensor t("s", shape, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF, kNyd, IR_TENSOR_TYPE_NATIVE, {});
  EXPECT_EQ(t.shape(), shape);
  // The producer form with a null producer and no order argument. NF with an undefined source
  // yields an empty permute order.
  IrTensor out("o", shape, nullptr, ZIL_DATATYPE_INT_32, AxisFormat::NF, kNyd,
               IR_TENSOR_TYPE_NATIVE);
  EXPECT_EQ(out.shape(), shape);
  EXPECT_TRUE(out.getPermuteOrderToSrc().empty());

  // Setting plain Dims replaces the whole shape, and the tensor no longer has the dynamic axis 0.
  t.setShape(Dims{3, 5});
  EXPECT_EQ(t.shape(), IrTensorShape({3, 5}));
}

TEST(TensorConstruct, QuantizationFormsApplyDefinedInfoOnly) {
  const IrQuantizationInfo q8 = scaleOffset8();
  // Quantizable and defined: the info is applied.
  IrTensor a("a", Dims{2}, ZIL_DATATYPE_UFIXED_POINT_8, ZIL_DATATYPE_FLOAT_32, true, q8,
             AxisFormat::NF, kNyd, IR_TENSOR_TYPE_NATIVE, true, {});
  EXPECT_EQ(a.getEncoding(), q8);
  EXPECT_TRUE(a.isUpdateable());
  EXPECT_TRUE(a.isQuantized());
  // An undefined info leaves the default, whatever else it carries.
  IrQuantizationInfo undefinedButMarked;
  undefinedButMarked.overridden = true;
  IrTensor b("b", Dims{2}, ZIL_DATATYPE_FLOAT_32, ZIL_DATATYPE_FLOAT_32, false, undefinedButMarked,
             AxisFormat::NF, IR_TENSOR_TYPE_NATIVE, {});
  // Because the info's type is undefined, it is not applied, and the tensor's encoding compares
  // equal to a default one.
  EXPECT_EQ(b.getEncoding(), IrQuantizationInfo());
  EXPECT_FALSE(b.isQuantizable());
  // A defined info on a non-quantizable tensor rejects the construction.
  EXPECT_INVALID_ARGUMENT(
      IrTensor("c", Dims{2}, ZIL_DATATYPE_UFIXED_POINT_8, ZIL_DATATYPE_FLOAT_32, false, q8,
               AxisFormat::NF, kNyd, IR_TENSOR_TYPE_NATIVE, Dims{}),
      "setQInfo: Can't set quantization data with data type: ZIL_DATATYPE_UFIXED_POINT_8 for: c "
      "with quantizable flag 0");
}

TEST(TensorConstruct, EveryFormSetsWhatItTakesAndDefaultsTheRest) {
  const IrQuantizationInfo q8 = scaleOffset8();
  const IrQuantizationInfo none;
  // Axis 0 of the shared dynamic shape is dynamic. Rows marked dynamic must reproduce exactly this
  // shape.
  const IrTensorShape dyn({1, 2}, {0});
  const Dims d{1, 2};
  // A producer op that forms 10 and 11 attach. getProducer must return this same shared pointer.
  auto op = std::make_shared<ops::IrOp>("p", "Gen");
  constexpr auto F32 = ZIL_DATATYPE_FLOAT_32;
  constexpr auto F16 = ZIL_DATATYPE_FLOAT_16;
  constexpr auto U8 = ZIL_DATATYPE_UFIXED_POINT_8;
  constexpr auto NATIVE = IR_TENSOR_TYPE_NATIVE;
  constexpr auto NF = AxisFormat::NF;
  constexpr auto NC = AxisFormat::NC;
  const IrSparseParamsInfo coo(IrSparseHybridCooInfo(3, 2));
  // Forms 5 and 13 are covered above.
  const IrTensor tensors[] = {
      IrTensor("t", d, F32, NF, NC, NATIVE, {1, 0}),                       // 1
      IrTensor("t", d, F16, NF, NATIVE, {}),                               // 2
      IrTensor("t", dyn, F16, NF, NC, NATIVE, {}),                         // 3
      IrTensor("t", dyn, U8, F32, true, q8, NF, NC, NATIVE, {}),           // 4
      IrTensor("t", d, U8, F32, true, q8, NF, NATIVE, true, {}),           // 6
      IrTensor("t", d, F32, F16, false, none, NF, NATIVE, {0, 1}),         // 7
      IrTensor("t", d, U8, F32, true, q8, NF, NC, NATIVE, {}),             // 8
      IrTensor("t", d, U8, F32, true, q8, NF, NC, NATIVE, true, {}),       // 9
      IrTensor("t", d, op, F16, NF, NC, NATIVE, {1, 0}),                   // 10
      IrTensor("t", dyn, op, F32, NF, NC, NATIVE),                         // 11
      IrTensor("t", d, U8, F32, true, q8, NF, NC, NATIVE, coo, true, {}),  // 12
  };
  // The expected properties of one constructed tensor, one row for each entry of tensors in the
  // same order.
  struct Expected {
    AxisFormat src;
    Zil_DataType_t unquantized;
    bool quantizable, updateable, quantized, hasProducer, dynamic;
    Dims permute;  // NF from NC derives no order: only a given one shows
  };
  const Expected expected[] = {
      {NC, F32, true, false, false, false, false, {1, 0}},     // 1
      {kNyd, F16, false, false, false, false, false, {}},      // 2
      {NC, F16, false, false, false, false, true, {}},         // 3
      {NC, F32, true, false, true, false, true, {}},           // 4
      {kNyd, F32, true, true, true, false, false, {}},         // 6
      {kNyd, F16, false, false, false, false, false, {0, 1}},  // 7
      {NC, F32, true, false, true, false, false, {}},          // 8
      {NC, F32, true, true, true, false, false, {}},           // 9
      {NC, F16, false, false, false, true, false, {1, 0}},     // 10
      {NC, F32, true, false, false, true, true, {}},           // 11
      {NC, F32, true, true, true, false, false, {}},           // 12
  };
  // Keeps the two tables in step at compile time. Adding a form without its expected row fails the
  // build.
  static_assert(std::size(tensors) == std::size(expected));
  for (size_t i = 0; i < std::size(tensors); ++i) {
    SCOPED_TRACE(i);
    const IrTensor& t = tensors[i];
    const Expected& e = expected[i];
    EXPECT_EQ(t.name(), "t");
    EXPECT_EQ(t.axisFormat(), NF);
    EXPECT_EQ(t.srcAxisFormat(), e.src);
    EXPECT_EQ(t.getTensorType(), NATIVE);
    // Row 7 shows that an explicitly given unquantized type (F16) is kept even when the data type
    // is F32.
    EXPECT_EQ(t.unquantizedDataType(), e.unquantized);
    EXPECT_EQ(t.isQuantizable(), e.quantizable);
    EXPECT_EQ(t.isUpdateable(), e.updateable);
    // Quantized rows must carry q8 exactly. All other rows must carry the default info, including
    // row 7, which passed an undefined info.
    EXPECT_EQ(t.getEncoding(), e.quantized ? q8 : none);
    EXPECT_EQ(t.getProducer(), e.hasProducer ? op : nullptr);
    EXPECT_TRUE(t.getConsumers().empty());
    EXPECT_EQ(t.shape(), e.dynamic ? dyn : IrTensorShape(d));
    // A given order is kept as is, even the identity {0,1} of form 7.
    EXPECT_EQ(t.getPermuteOrderToSrc(), e.permute);
  }
  // Form 12 keeps the counts of a hybrid COO description.
  EXPECT_EQ(tensors[10].getSparseParams().cooInfo.numSpecifiedElements, 3u);
}

TEST(TensorConstruct, SparseDescription) {
  const IrQuantizationInfo none;
  // Builds a quantizable FLOAT_32 tensor with an undefined encoding, so only the sparse
  // description differs between calls.
  auto make = [&](const IrSparseParamsInfo& sparse) {
    return IrTensor("s", Dims{4}, ZIL_DATATYPE_FLOAT_32, ZIL_DATATYPE_FLOAT_32, true, none,
                    AxisFormat::NF, kNyd, IR_TENSOR_TYPE_NATIVE, sparse, Dims{});
  };
  // A hybrid COO description: 5 specified elements over 2 sparse dimensions. The layout and both
  // counts must come back unchanged.
  IrTensor coo = make(IrSparseParamsInfo(IrSparseHybridCooInfo(5, 2)));
  EXPECT_EQ(coo.getSparseParams().layout, ZIL_SPARSE_LAYOUT_HYBRID_COO);
  EXPECT_EQ(coo.getSparseParams().cooInfo.numSpecifiedElements, 5u);
  EXPECT_EQ(coo.getSparseParams().cooInfo.numSparseDimensions, 2u);

  IrSparseParamsInfo undefinedWithCounts;
  undefinedWithCounts.cooInfo = IrSparseHybridCooInfo(9, 9);
  // The counts 9 and 9 come with an undefined layout. The tensor reports numSpecifiedElements as
  // 1, so counts given without the COO layout are not kept.
  IrTensor plainLayout = make(undefinedWithCounts);
  EXPECT_EQ(plainLayout.getSparseParams().layout, ZIL_SPARSE_LAYOUT_UNDEFINED);
  EXPECT_EQ(plainLayout.getSparseParams().cooInfo.numSpecifiedElements, 1u);
}

// ---- sizes and strides ----

struct SizeCase {
  // Input dims and data type, then the expected elements, element strides, byte strides and byte
  // size.
  Dims dims;
  Zil_DataType_t dataType;
  uint32_t elements;
  Dims strides;
  Dims byteStrides;
  uint32_t size;
};

TEST(TensorSizes, Table) {
  // Worked row: dims {2,3,4} give row-major strides {3*4, 4, 1} = {12,4,1}. FLOAT_32 multiplies
  // these by 4, giving {48,16,4} and 24*4 = 96 bytes. Empty dims give 0 elements, not 1. The 4-bit
  // type is counted as one byte per element. A zero dim gives a zero stride for every axis before
  // it, so {65536,65536,0} does not overflow. STRING has zero byte strides and size.
  const SizeCase cases[] = {
      {{}, ZIL_DATATYPE_FLOAT_32, 0, {}, {}, 0},
      {{2, 3, 4}, ZIL_DATATYPE_FLOAT_32, 24, {12, 4, 1}, {48, 16, 4}, 96},
      {{2, 3, 4}, ZIL_DATATYPE_SFIXED_POINT_4, 24, {12, 4, 1}, {12, 4, 1}, 24},
      {{5}, ZIL_DATATYPE_INT_64, 5, {1}, {8}, 40},
      {{3, 0, 2}, ZIL_DATATYPE_UINT_16, 0, {0, 2, 1}, {0, 4, 2}, 0},
      {{65536, 65536, 0}, ZIL_DATATYPE_UINT_8, 0, {0, 0, 1}, {0, 0, 1}, 0},
      {{2, 2}, ZIL_DATATYPE_STRING, 4, {2, 1}, {0, 0}, 0},
  };
  for (const auto& c : cases) {
    // Prints the row's dims, so a failure names its row.
    SCOPED_TRACE(::testing::PrintToString(c.dims));
    IrTensor t = plain("t", c.dims, c.dataType);
    EXPECT_EQ(t.elements(), c.elements);
    EXPECT_EQ(t.strides(), c.strides);
    EXPECT_EQ(t.byteStrides(), c.byteStrides);
    EXPECT_EQ(t.size(), c.size);
  }
}

TEST(TensorSizes, OverflowRaisesInsteadOfWrapping) {
  // 65536*65536 = 2^32 elements, one past the 32-bit range, so elements and size throw
  // overflow_error.
  IrTensor big = plain("big", {65536, 65536}, ZIL_DATATYPE_UINT_8);
  expectThrowText<std::overflow_error>(
      [&] { big.elements(); },
      "elements: Number of elements of tensor named big with shape IrTensorShape(dims = "
      "[65536,65536] , dy_axes=[]) does not fit in 32 bits");
  EXPECT_THROW(big.size(), std::overflow_error);
  // Strides still fit, because the stride of axis 0 leaves out its own dim: {65536, 1}.
  EXPECT_EQ(big.strides(), (Dims{65536, 1}));
  // With a leading 2, the stride of axis 0 is 65536*65536 = 2^32, so strides throws as well.
  IrTensor deep = plain("deep", {2, 65536, 65536}, ZIL_DATATYPE_UINT_8);
  expectThrowText<std::overflow_error>(
      [&] { deep.strides(); },
      "strides: Strides of tensor named deep with shape IrTensorShape(dims = [2,65536,65536] , "
      "dy_axes=[]) do not fit in 32 bits");

  // Elements fit, bytes do not.
  IrTensor wide = plain("wide", {1u << 29, 2}, ZIL_DATATYPE_FLOAT_32);
  // 2^29 * 2 = 2^30 elements fit. The byte size 2^30 * 4 = 2^32 does not, yet byte strides {2*4,
  // 4} = {8,4} do.
  EXPECT_EQ(wide.elements(), 1u << 30);
  EXPECT_EQ(wide.strides(), (Dims{2, 1}));
  expectThrowText<std::overflow_error>(
      [&] { wide.size(); },
      "size: Byte size of tensor named wide (1073741824 elements of ZIL_DATATYPE_FLOAT_32) does "
      "not fit in 32 bits");
  EXPECT_EQ(wide.byteStrides(), (Dims{8, 4}));
  // Here the element stride of axis 0 is 2^30, and its byte stride 2^32 overflows.
  IrTensor wideRows = plain("r", {2, 1u << 30}, ZIL_DATATYPE_FLOAT_32);
  EXPECT_EQ(wideRows.strides(), (Dims{1u << 30, 1}));
  EXPECT_THROW(wideRows.byteStrides(), std::overflow_error);

  // The bound is inclusive: 2^32-1 one-byte elements give a size of exactly the uint32 maximum.
  IrTensor largest = plain("l", {std::numeric_limits<uint32_t>::max()}, ZIL_DATATYPE_UINT_8);
  EXPECT_EQ(largest.size(), std::numeric_limits<uint32_t>::max());
}

TEST(TensorSizes, DynamicShapesAreRefused) {
  // Axis 0 is dynamic, so no element count or stride can be computed.
  IrTensor t("d", IrTensorShape({1, 3}, {0}), ZIL_DATATYPE_FLOAT_32, AxisFormat::NF, kNyd,
             IR_TENSOR_TYPE_NATIVE, {});
  const std::string shape = "IrTensorShape(dims = [1,3] , dy_axes=[0])";
  const std::string elementsText =
      "elements: Cannot get number of elements for tensor named d with dynamic shape " + shape;
  const std::string stridesText =
      "strides: Cannot get strides for tensor named d with dynamic shape " + shape;
  EXPECT_INVALID_ARGUMENT(t.elements(), elementsText);
  // size fails with the message of elements, and byteStrides fails with the message of strides.
  // The printed shape shows dims [1,3] even though axis 0 is dynamic.
  EXPECT_INVALID_ARGUMENT(t.size(), elementsText);
  EXPECT_INVALID_ARGUMENT(t.strides(), stridesText);
  EXPECT_INVALID_ARGUMENT(t.byteStrides(), stridesText);
}

// ---- quantization ----

TEST(TensorQuant, SetQInfoRules) {
  IrTensor t = plain("t", {2}, ZIL_DATATYPE_FLOAT_32);
  // A quantized data type with an undefined info is refused on a quantizable tensor.
  EXPECT_INVALID_ARGUMENT(t.setQInfo(ZIL_DATATYPE_UFIXED_POINT_8, IrQuantizationInfo()),
                          "setQInfo: Must set valid quantization info w/quantized data types");
  // A non-quantized type with an undefined info is refused too. The flag prints as 1 for this
  // quantizable tensor.
  EXPECT_INVALID_ARGUMENT(t.setQInfo(ZIL_DATATYPE_FLOAT_32, IrQuantizationInfo()),
                          "setQInfo: Can't set quantization data with data type: "
                          "ZIL_DATATYPE_FLOAT_32 for: t with quantizable flag 1");
  EXPECT_EQ(t.dataType(), ZIL_DATATYPE_FLOAT_32);  // unchanged by the failures
  EXPECT_EQ(t.getEncoding(), IrQuantizationInfo());

  // A defined info is accepted with a float data type. It replaces the encoding and leaves the
  // data type FLOAT_32.
  t.setQInfo(ZIL_DATATYPE_FLOAT_32, scaleOffset8());  // any data type with a defined info
  EXPECT_EQ(t.getEncoding(), scaleOffset8());
  t.setQInfo(ZIL_DATATYPE_UFIXED_POINT_8, scaleOffset8());
  EXPECT_EQ(t.dataType(), ZIL_DATATYPE_UFIXED_POINT_8);
  EXPECT_TRUE(t.isQuantized());

  // INT_8 is not quantizable, so the flag error is reported here even though the info is also
  // undefined.
  IrTensor fixed = plain("f", {2}, ZIL_DATATYPE_INT_8);
  EXPECT_INVALID_ARGUMENT(fixed.setQInfo(ZIL_DATATYPE_UFIXED_POINT_8, IrQuantizationInfo()),
                          "setQInfo: Can't set quantization data with data type: "
                          "ZIL_DATATYPE_UFIXED_POINT_8 for: f with quantizable flag 0");
}

TEST(TensorQuant, IsQuantizedNeedsFixedPointOfFourBitsOrMore) {
  // These types count as not quantized even with a defined encoding: 2-bit fixed point, INT_8 and
  // FLOAT_32.
  for (Zil_DataType_t type : {ZIL_DATATYPE_UFIXED_POINT_2, ZIL_DATATYPE_SFIXED_POINT_2,
                              ZIL_DATATYPE_INT_8, ZIL_DATATYPE_FLOAT_32}) {
    IrTensor t = plain("t", {1}, ZIL_DATATYPE_FLOAT_32);
    t.setQInfo(type, scaleOffset8());
    EXPECT_FALSE(t.isQuantized()) << type;
  }
  // Fixed point of 4 bits counts as quantized, and so does fixed point of 32 bits.
  for (Zil_DataType_t type : {ZIL_DATATYPE_UFIXED_POINT_4, ZIL_DATATYPE_SFIXED_POINT_32}) {
    IrTensor t = plain("t", {1}, ZIL_DATATYPE_FLOAT_32);
    t.setQInfo(type, scaleOffset8());
    EXPECT_TRUE(t.isQuantized()) << type;
  }
  // Two free helpers: 2-bit fixed point is not counted as fixed point, BOOL_8 counts as integral,
  // and INT_4 does not.
  EXPECT_TRUE(isFixedPointDataType(ZIL_DATATYPE_UFIXED_POINT_16));
  EXPECT_FALSE(isFixedPointDataType(ZIL_DATATYPE_UFIXED_POINT_2));
  EXPECT_TRUE(isIntegralDataType(ZIL_DATATYPE_BOOL_8));
  EXPECT_FALSE(isIntegralDataType(ZIL_DATATYPE_INT_4));
}

TEST(TensorQuant, SetQuantizable) {
  IrTensor f16 = plain("h", {1}, ZIL_DATATYPE_FLOAT_16);
  // Only FLOAT_32 among the types shown may be made quantizable. The message names FLOAT_16.
  EXPECT_INVALID_ARGUMENT(f16.setQuantizable(true),
                          "setQuantizable: Tensor: h must be of type float to be quantizable, "
                          "but it's: ZIL_DATATYPE_FLOAT_16");
  IrTensor f32 = plain("f", {1}, ZIL_DATATYPE_FLOAT_32);
  f32.setQInfo(ZIL_DATATYPE_FLOAT_32, scaleOffset8());
  // Turning quantizable off sets the encoding type to undefined and keeps encInfo.
  f32.setQuantizable(false);
  EXPECT_FALSE(f32.isQuantizable());
  EXPECT_EQ(f32.getEncoding().type, ZIL_QUANTIZATION_ENCODING_UNDEFINED);
  EXPECT_EQ(f32.getEncoding().encInfo, scaleOffset8().encInfo);  // only the kind changes
  f32.setQuantizable(true);
  EXPECT_TRUE(f32.isQuantizable());
}

TEST(TensorQuant, SetFloatQInfoChecksBeforeChanging) {
  IrTensor t = plain("t", {1}, ZIL_DATATYPE_FLOAT_32);
  t.setQInfo(ZIL_DATATYPE_UFIXED_POINT_8, scaleOffset8());
  // A non-float type makes setFloatQInfo throw. The checks below show that the flag, the encoding
  // and the data type are all unchanged.
  EXPECT_INVALID_ARGUMENT(t.setFloatQInfo(ZIL_DATATYPE_INT_8, scaleOffset8()),
                          "setFloatQInfo: Datatype provided to setFloatQInfo should be float but "
                          "got ZIL_DATATYPE_INT_8");
  EXPECT_TRUE(t.isQuantizable());
  EXPECT_EQ(t.getEncoding(), scaleOffset8());
  EXPECT_EQ(t.dataType(), ZIL_DATATYPE_UFIXED_POINT_8);

  // A float type is accepted. The tensor becomes non-quantizable with data type FLOAT_16. Its
  // encoding has an undefined type, is_fixed_point false, bw 8 kept from the info passed in, and
  // the overridden flag set.
  t.setFloatQInfo(ZIL_DATATYPE_FLOAT_16, scaleOffset8());
  EXPECT_FALSE(t.isQuantizable());
  EXPECT_EQ(t.dataType(), ZIL_DATATYPE_FLOAT_16);
  EXPECT_EQ(t.getEncoding().type, ZIL_QUANTIZATION_ENCODING_UNDEFINED);
  EXPECT_FALSE(t.getEncoding().encInfo.is_fixed_point);
  EXPECT_EQ(t.getEncoding().encInfo.bw, 8u);
  EXPECT_TRUE(t.getEncoding().overridden);
  EXPECT_TRUE(t.isOverriddenFloat());
}

TEST(TensorQuant, OverriddenFixedPointByKind) {
  IrAxisQuantizationEncodingInfo axis;
  // A per-axis encoding with two entries.
  axis.encInfos = {IrQuantizationEncodingInfo(8, -1, 1), IrQuantizationEncodingInfo(8, -2, 2)};
  IrTensor perAxis = plain("a", {2}, ZIL_DATATYPE_FLOAT_32);
  perAxis.setQInfo(ZIL_DATATYPE_UFIXED_POINT_8, IrQuantizationInfo(axis));
  EXPECT_FALSE(perAxis.isOverriddenFloat());  // not overridden yet
  // For the per-axis kind, every axis entry (entry 1 is checked) gets is_fixed_point cleared and
  // overridden set. The scalar encInfo keeps is_fixed_point true.
  perAxis.setOverriddenFixedPoint(false);
  EXPECT_TRUE(perAxis.getEncoding().overridden);
  EXPECT_FALSE(perAxis.getEncoding().axisEncInfo.encInfos[1].is_fixed_point);
  EXPECT_TRUE(perAxis.getEncoding().encInfo.is_fixed_point);
  EXPECT_TRUE(perAxis.isOverriddenFloat());

  IrTensor undefinedKind = plain("u", {2}, ZIL_DATATYPE_FLOAT_32);
  // With the undefined kind, this call alone makes isOverriddenFloat report true.
  undefinedKind.setOverriddenFixedPoint(false);
  EXPECT_TRUE(undefinedKind.isOverriddenFloat());

  IrTensor emptyAxis = plain("e", {2}, ZIL_DATATYPE_FLOAT_32);
  // Sets the kind directly through the writable reference, with no axis entries present.
  emptyAxis.getEncoding().type = ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET;
  emptyAxis.setOverriddenFixedPoint(false);
  EXPECT_FALSE(emptyAxis.isOverriddenFloat());  // no first encoding

  IrTensor block = plain("b", {2}, ZIL_DATATYPE_FLOAT_32);
  // For the block kind the call leaves encInfo as it was. The default is_fixed_point is true, and
  // isOverriddenFloat stays false.
  block.getEncoding().type = ZIL_QUANTIZATION_ENCODING_BLOCK;
  block.setOverriddenFixedPoint(false);
  EXPECT_TRUE(block.getEncoding().encInfo.is_fixed_point);  // other kinds write nothing
  EXPECT_FALSE(block.isOverriddenFloat());
}

TEST(TensorQuant, ResetEncoding) {
  IrTensor t = plain("t", {1}, ZIL_DATATYPE_FLOAT_32);
  t.setQInfo(ZIL_DATATYPE_UFIXED_POINT_8, scaleOffset8());
  // Sets the overridden flag by hand, to check that reset clears it as well.
  t.getEncoding().overridden = true;
  t.resetEncoding();
  // Reset returns the type, encInfo and overridden flag to their defaults.
  EXPECT_EQ(t.getEncoding(), IrQuantizationInfo());
  EXPECT_EQ(t.getEncoding().encInfo, IrQuantizationEncodingInfo());
  EXPECT_FALSE(t.getEncoding().overridden);
}

TEST(TensorQuant, WritableEncodingStaysValidAndCopiesAreIndependent) {
  IrTensor t = plain("t", {1}, ZIL_DATATYPE_FLOAT_32);
  const IrTensor& readOnly = t;
  EXPECT_EQ(readOnly.getEncoding(), IrQuantizationInfo());  // no record of its own yet
  // The writable reference is taken before any set call. It must stay valid and show every later
  // change.
  IrQuantizationInfo& encoding = t.getEncoding();
  t.setQInfo(ZIL_DATATYPE_UFIXED_POINT_8, scaleOffset8());
  EXPECT_EQ(encoding, scaleOffset8());  // the reference follows every later change
  // The const accessor returns the same object once the tensor has its own record.
  EXPECT_EQ(&readOnly.getEncoding(), &encoding);

  IrTensor copy(t);
  // A copy owns a separate record. Changing its bitwidth leaves the original at 8.
  copy.getEncoding().encInfo.bw = 4;
  EXPECT_EQ(encoding, scaleOffset8());
  copy = plain("c", {1}, ZIL_DATATYPE_FLOAT_32);  // assigning a tensor without quantization
  EXPECT_EQ(copy.getEncoding(), IrQuantizationInfo());
  t.resetEncoding();
  EXPECT_EQ(encoding, IrQuantizationInfo());
  // Assigning a tensor copies into the existing record, so the earlier reference still points to
  // it.
  t = copy;
  t.setQuantizable(false);
  EXPECT_EQ(&t.getEncoding(), &encoding);
  EXPECT_EQ(encoding, IrQuantizationInfo());

  IrTensor fresh = plain("f", {1}, ZIL_DATATYPE_FLOAT_32);
  // Turning quantizable off and resetting a tensor that never wrote its encoding must still leave
  // default readings.
  fresh.setQuantizable(false);  // nothing to clear
  fresh.resetEncoding();
  EXPECT_EQ(std::as_const(fresh).getEncoding(), IrQuantizationInfo());
  EXPECT_FALSE(fresh.isOverriddenFloat());
  EXPECT_FALSE(fresh.isQuantized());
}

// A record lent to a view goes back while it is untouched; any write, to any field of any
// record, or a reference handed out meanwhile keeps it.
TEST(TensorQuant, LentEncodingGoesBackOnlyUntouched) {
  // This tensor is never accessed through non-const getEncoding. The test takes its const address
  // as the default that all untouched tensors share.
  const IrTensor reference = plain("r", {1}, ZIL_DATATYPE_FLOAT_32);
  const IrQuantizationInfo* shared = &reference.getEncoding();  // the shared default
  const auto holdsOwn = [shared](const IrTensor& t) { return &t.getEncoding() != shared; };

  IrTensor t = plain("t", {1}, ZIL_DATATYPE_FLOAT_32);
  bool made = false;
  // lendEncoding sets made to true when it creates a record for the call.
  IrQuantizationInfo& lent = t.lendEncoding(made);
  EXPECT_TRUE(made);
  // holdsOwn takes a const tensor, so it reads through the const accessor. An untouched lent
  // record stays invisible to it.
  EXPECT_FALSE(holdsOwn(t));  // read-only readers see the shared default while it is untouched
  bool again = true;
  // A second lend returns the same record and sets made to false.
  EXPECT_EQ(&t.lendEncoding(again), &lent);
  EXPECT_FALSE(again);
  // Copying a tensor whose lent record is untouched gives a copy that still reads the shared
  // default.
  IrTensor copy(t);  // the copy makes no record of its own for an untouched one
  EXPECT_FALSE(holdsOwn(copy));
  // Giving back an untouched record drops it, so the next lend creates a new one and sets made
  // again.
  t.giveBackEncoding(lent);
  t.lendEncoding(made);
  EXPECT_TRUE(made);  // the record given back went

  using Write = std::function<void(IrQuantizationInfo&)>;
  // Each entry writes one field: the kind, the flag, a nested field, -0.0f into scale, the axis
  // record of an inactive kind, or the index tensor of the array-of record. Every one of these
  // must keep the record after it is given back.
  const std::pair<const char*, Write> writes[] = {
      {"kind", [](IrQuantizationInfo& q) { q.type = ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET; }},
      {"flag", [](IrQuantizationInfo& q) { q.overridden = true; }},
      {"nested", [](IrQuantizationInfo& q) { q.encInfo.bw = 8; }},
      {"negative zero", [](IrQuantizationInfo& q) { q.encInfo.scale = -0.0f; }},
      {"inactive record", [](IrQuantizationInfo& q) { q.axisEncInfo.axis = 3; }},
      {"array-of index", [](IrQuantizationInfo& q) {
         q.arrayOfEncInfo.indexTensor = std::make_shared<IrTensor>(
             "i", Dims{1}, ZIL_DATATYPE_UINT_8, kNyd, kNyd, IR_TENSOR_TYPE_NATIVE, Dims{});
       }}};
  for (const auto& [what, write] : writes) {
    IrTensor w = plain("w", {1}, ZIL_DATATYPE_FLOAT_32);
    IrQuantizationInfo& record = w.lendEncoding(made);
    write(record);
    w.giveBackEncoding(record);
    // The record survives the give-back and is still the one the tensor returns.
    EXPECT_EQ(&w.getEncoding(), &record) << what;  // kept, with what was written
  }

  // Written back to the default values, it goes; handed out meanwhile, it stays.
  IrTensor restored = plain("s", {1}, ZIL_DATATYPE_FLOAT_32);
  IrQuantizationInfo& record = restored.lendEncoding(made);
  // Writes through setQInfo while the record is lent, so the tensor holds its own record.
  restored.setQInfo(ZIL_DATATYPE_FLOAT_32, scaleOffset8());
  EXPECT_TRUE(holdsOwn(restored));
  // Resetting puts the values back to the defaults. The give-back then drops the record, because
  // the decision depends on the contents at give-back time.
  restored.resetEncoding();
  restored.giveBackEncoding(record);
  EXPECT_FALSE(holdsOwn(restored));
  IrTensor pinned = plain("p", {1}, ZIL_DATATYPE_FLOAT_32);
  IrQuantizationInfo& lentOut = pinned.lendEncoding(made);
  // Handing out a writable reference while the record is lent pins it. After the give-back, the
  // const accessor still returns that reference's address.
  IrQuantizationInfo& kept = pinned.getEncoding();
  pinned.giveBackEncoding(lentOut);
  EXPECT_EQ(&std::as_const(pinned).getEncoding(), &kept);
  // A record the tensor already had is not lent: giving it back changes nothing.
  IrTensor owned = plain("o", {1}, ZIL_DATATYPE_FLOAT_32);
  // The non-const getEncoding gives the tensor its own record first. The lend then returns that
  // record with made false, and giving it back leaves it in place.
  IrQuantizationInfo& own = owned.getEncoding();
  EXPECT_EQ(&owned.lendEncoding(made), &own);
  EXPECT_FALSE(made);
  owned.giveBackEncoding(own);
  EXPECT_EQ(&std::as_const(owned).getEncoding(), &own);
}

// ---- runtime tensor type ----

TEST(TensorZilType, Table) {
  struct Case {
    // A raw role value cast to IrTensorType, so the test can also try values outside 0..5 and
    // 11..13.
    uint32_t role;
    bool updateable;
    Zil_TensorType_t expected;
  };
  // With updateable set, roles 0..4 map to the UPDATEABLE variants and every other value,
  // including 5, maps to undefined. Without it, 5 maps to NULL, 11..13 to the OPTIONAL variants,
  // 0x70000000 to STATIC like role 4, and 6, 10 and 0x7fffffff to undefined.
  const Case cases[] = {
      {0, true, ZIL_TENSOR_TYPE_UPDATEABLE_APP_WRITE},
      {1, true, ZIL_TENSOR_TYPE_UPDATEABLE_APP_READ},
      {2, true, ZIL_TENSOR_TYPE_UPDATEABLE_APP_READWRITE},
      {3, true, ZIL_TENSOR_TYPE_UPDATEABLE_NATIVE},
      {4, true, ZIL_TENSOR_TYPE_UPDATEABLE_STATIC},
      {5, true, ZIL_TENSOR_TYPE_UNDEFINED},
      {0x70000000, true, ZIL_TENSOR_TYPE_UNDEFINED},
      {0, false, ZIL_TENSOR_TYPE_APP_WRITE},
      {1, false, ZIL_TENSOR_TYPE_APP_READ},
      {2, false, ZIL_TENSOR_TYPE_APP_READWRITE},
      {3, false, ZIL_TENSOR_TYPE_NATIVE},
      {5, false, ZIL_TENSOR_TYPE_NULL},
      {11, false, ZIL_TENSOR_TYPE_OPTIONAL_APP_WRITE},
      {12, false, ZIL_TENSOR_TYPE_OPTIONAL_APP_READ},
      {13, false, ZIL_TENSOR_TYPE_OPTIONAL_APP_READWRITE},
      {4, false, ZIL_TENSOR_TYPE_STATIC},
      {0x70000000, false, ZIL_TENSOR_TYPE_STATIC},
      {6, false, ZIL_TENSOR_TYPE_UNDEFINED},
      {10, false, ZIL_TENSOR_TYPE_UNDEFINED},
      {0x7fffffff, false, ZIL_TENSOR_TYPE_UNDEFINED},
  };
  for (const auto& c : cases) {
    IrTensor t = plain("t", {1}, ZIL_DATATYPE_FLOAT_32);
    t.setTensorType(static_cast<IrTensorType>(c.role));
    t.setUpdateable(c.updateable);
    EXPECT_EQ(t.getZilTensorType(), c.expected) << c.role << " updateable " << c.updateable;
  }
}

TEST(TensorZilType, RolePredicates) {
  struct Case {
    uint32_t role;
    bool (IrTensor::*predicate)() const;
  };
  // Each predicate is paired with the one role that makes it true. 0x7fffffff is the role that
  // isUndefinedTensor accepts.
  const Case cases[] = {
      {0, &IrTensor::isAppWriteTensor},
      {1, &IrTensor::isAppReadTensor},
      {2, &IrTensor::isAppReadWriteTensor},
      {3, &IrTensor::isNativeTensor},
      {5, &IrTensor::isNullTensor},
      {0x7fffffff, &IrTensor::isUndefinedTensor},
      {11, &IrTensor::isOptionalAppWriteTensor},
      {12, &IrTensor::isOptionalAppReadTensor},
      {13, &IrTensor::isOptionalAppReadWriteTensor},
  };
  // Checks all 9 x 9 pairs: each predicate is true for its own role and false for the other eight.
  for (const auto& c : cases) {
    for (const auto& other : cases) {
      IrTensor t = plain("t", {1}, ZIL_DATATYPE_FLOAT_32);
      t.setTensorType(static_cast<IrTensorType>(other.role));
      EXPECT_EQ((t.*c.predicate)(), c.role == other.role) << c.role << " vs " << other.role;
    }
  }
}

// ---- permute order back to the source layout ----

TEST(TensorPermuteOrder, Table) {
  struct Case {
    Dims dims;
    AxisFormat current;
    AxisFormat src;
    Dims expected;
  };
  // Entry i of an order is the axis of the current layout that holds source axis i. For NHWC from
  // NCHW, source N C H W sit at current axes 0,3,1,2. For HWIO from OIHW, O I H W sit at 3,2,0,1.
  // An undefined format on either side, or ANY or NONTRIVIAL except NONTRIVIAL current over a
  // defined source, gives no order. Equal formats give the identity. For rank 3, NHWC from NCHW is
  // cut to {0,3,1}.
  const Case cases[] = {
      {{1, 2, 3, 4}, AxisFormat::NCHW, kNyd, {}},
      {{1, 2, 3, 4}, kNyd, AxisFormat::NCHW, {}},
      {{1, 2, 3, 4, 5}, AxisFormat::NDHWC, AxisFormat::NDHWC, {0, 1, 2, 3, 4}},
      {{1, 2, 3}, AxisFormat::NONTRIVIAL, AxisFormat::NCHW, {0, 1, 2}},
      {{1, 2, 3}, AxisFormat::ANY, AxisFormat::NCF, {}},
      {{1, 2, 3}, AxisFormat::NFC, AxisFormat::ANY, {}},
      {{1, 2, 3}, AxisFormat::NFC, AxisFormat::NONTRIVIAL, {}},
      {{1, 2, 3, 4}, AxisFormat::NHWC, AxisFormat::NCHW, {0, 3, 1, 2}},
      {{1, 2, 3, 4}, AxisFormat::HWIO, AxisFormat::OIHW, {3, 2, 0, 1}},
      {{1, 2, 3}, AxisFormat::NTF, AxisFormat::TNF, {1, 0, 2}},
      {{1, 2, 3, 4, 5}, AxisFormat::NDHWC, AxisFormat::NCDHW, {0, 4, 1, 2, 3}},
      {{1, 2, 3}, AxisFormat::NHWC, AxisFormat::NCF, {0, 3, 1, 2}},  // table, whatever the rank
      {{1, 2, 3, 4}, AxisFormat::NCHW, AxisFormat::NCF, {0, 1, 2, 3}},
      {{1, 2, 3, 4, 5}, AxisFormat::NHWC, AxisFormat::NCDHW, {0, 3, 1, 2}},
      {{1, 2}, AxisFormat::NC, AxisFormat::NF, {}},
      {{1, 2, 3, 4, 5}, AxisFormat::NHWC, AxisFormat::NCHW, {}},  // rank past the letters
      {{1, 2, 3}, AxisFormat::NHWC, AxisFormat::NCHW, {0, 3, 1}},
  };
  for (const auto& c : cases) {
    IrTensor t = plain("t", c.dims, ZIL_DATATYPE_FLOAT_32, c.current, c.src);
    // Streams both formats, source first, so a failing row can be identified.
    EXPECT_EQ(t.getPermuteOrderToSrc(), c.expected)
        << axisFormatToString(c.src) << " -> " << axisFormatToString(c.current);
  }
}

TEST(TensorPermuteOrder, ExplicitOrderWins) {
  IrTensor t = plain("t", {1, 2, 3, 4}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NHWC, AxisFormat::NCHW);
  // An explicit order replaces the derived {0,3,1,2}.
  t.setPermuteOrderToSrc({3, 2, 1, 0});
  EXPECT_EQ(t.getPermuteOrderToSrc(), (Dims{3, 2, 1, 0}));
}

// ---- equality and printing ----

TEST(TensorEquality, ComparedFieldsOnly) {
  // Differs from layoutsDiffer only in axis formats, tensor type and permute order. None of these
  // take part in equality.
  IrTensor base = plain("t", {2, 3}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF, AxisFormat::NC);
  IrTensor layoutsDiffer = plain("t", {2, 3}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NC, kNyd);
  layoutsDiffer.setTensorType(IR_TENSOR_TYPE_APP_READ);
  layoutsDiffer.setPermuteOrderToSrc({1, 0});
  EXPECT_EQ(base, layoutsDiffer);

  using Change = std::function<void(IrTensor&)>;
  // Each change touches one compared field of an otherwise equal tensor, and each must make it
  // unequal to base.
  const std::pair<const char*, Change> changes[] = {
      {"name", [](IrTensor& t) { t.setName("u"); }},
      {"data type", [](IrTensor& t) { t.setDataType(ZIL_DATATYPE_FLOAT_16); }},
      {"shape", [](IrTensor& t) { t.setShape(IrTensorShape({2, 3}, {1})); }},
      {"quantizable", [](IrTensor& t) { t.setQuantizable(false); }},
      {"updateable", [](IrTensor& t) { t.setUpdateable(true); }},
      {"quantization", [](IrTensor& t) { t.setQInfo(ZIL_DATATYPE_FLOAT_32, scaleOffset8()); }},
      {"sparse layout",
       [](IrTensor& t) { t.getSparseParams() = IrSparseParamsInfo(IrSparseHybridCooInfo()); }},
  };
  for (const auto& [what, change] : changes) {
    IrTensor other = plain("t", {2, 3}, ZIL_DATATYPE_FLOAT_32);
    change(other);
    EXPECT_NE(base, other) << what;
  }

  // Hybrid COO counts count; counts of another layout do not.
  IrTensor cooA = plain("t", {2, 3}, ZIL_DATATYPE_FLOAT_32);
  IrTensor cooB = plain("t", {2, 3}, ZIL_DATATYPE_FLOAT_32);
  cooA.getSparseParams() = IrSparseParamsInfo(IrSparseHybridCooInfo(4, 1));
  cooB.getSparseParams() = IrSparseParamsInfo(IrSparseHybridCooInfo(4, 2));
  EXPECT_NE(cooA, cooB);
  // Counts written under the undefined layout leave the tensor equal to base.
  IrTensor countsOnly = plain("t", {2, 3}, ZIL_DATATYPE_FLOAT_32);
  countsOnly.getSparseParams().cooInfo = IrSparseHybridCooInfo(4, 2);
  EXPECT_EQ(base, countsOnly);
}

TEST(TensorEquality, PlainTensorNeverEqualsStaticOne) {
  IrTensor t("w", Dims{2}, ZIL_DATATYPE_FLOAT_32, kNyd, kNyd, IR_TENSOR_TYPE_STATIC, {});
  const float values[] = {1.0f, 2.0f};
  // Same name, dims and data type as t, backed by 8 bytes of float data. The tensors still compare
  // unequal in both argument orders.
  IrStaticTensor s("w", Dims{2}, sizeof values, values, ZIL_DATATYPE_FLOAT_32);
  EXPECT_NE(t, s);
  EXPECT_NE(s, t);
}

TEST(TensorEquality, ArrayOfIndexTensorsCompareByContent) {
  // Builds a fresh static UINT_8 index tensor on each call. Tensors made with the same name are
  // distinct objects with different ids.
  auto index = [](const std::string& name) {
    return std::make_shared<IrTensor>(name, Dims{4}, ZIL_DATATYPE_UINT_8, kNyd, kNyd,
                                      IR_TENSOR_TYPE_STATIC, Dims{});
  };
  IrArrayOfEncodingInfo a;
  a.vectorElements = {scaleOffset8()};
  a.indexTensor = index("idx");
  IrArrayOfEncodingInfo b = a;
  // The index tensors are compared by their contents, not by pointer. Two separately made index
  // tensors with the same name are equal.
  b.indexTensor = index("idx");  // a distinct but equal tensor
  EXPECT_EQ(a, b);
  b.indexTensor = index("other");
  EXPECT_NE(a, b);

  IrTensor ta = plain("t", {4}, ZIL_DATATYPE_FLOAT_32);
  IrTensor tb = plain("t", {4}, ZIL_DATATYPE_FLOAT_32);
  ta.setQInfo(ZIL_DATATYPE_FLOAT_32, IrQuantizationInfo(a));
  tb.setQInfo(ZIL_DATATYPE_FLOAT_32, IrQuantizationInfo(b));
  // The index tensor inside a tensor's encoding takes part in tensor equality. Setting a matching
  // index again restores equality.
  EXPECT_NE(ta, tb);
  b.indexTensor = index("idx");
  tb.setQInfo(ZIL_DATATYPE_FLOAT_32, IrQuantizationInfo(b));
  EXPECT_EQ(ta, tb);
}

TEST(TensorPrint, ThreeLinesThenQuantization) {
  IrTensor t = plain("t", {1, 2}, ZIL_DATATYPE_FLOAT_32);
  t.setQInfo(ZIL_DATATYPE_UFIXED_POINT_8, scaleOffset8());
  std::ostringstream quant;
  // The expected text ends with whatever the encoding's own operator<< prints, so this test does
  // not fix that format.
  quant << t.getEncoding();
  std::ostringstream out;
  out << t;
  // The header line gives the data type and the unquantized type, then the shape line, then an
  // indented quantized flag.
  EXPECT_EQ(out.str(),
            "IrTensor: t, dtype: ZIL_DATATYPE_UFIXED_POINT_8, unquantized dtype: "
            "ZIL_DATATYPE_FLOAT_32\n"
            "Shape: IrTensorShape(dims = [1,2] , dy_axes=[])\n"
            "  Is data Quantized: True\n" +
                quant.str());

  IrTensor plainOne = plain("p", {}, ZIL_DATATYPE_INT_8);
  std::ostringstream out2;
  out2 << plainOne;
  // For an unquantized tensor, the printout shows the undefined encoding type as its raw number,
  // followed by a fixed line.
  EXPECT_EQ(out2.str(),
            "IrTensor: p, dtype: ZIL_DATATYPE_INT_8, unquantized dtype: ZIL_DATATYPE_INT_8\n"
            "Shape: IrTensorShape(dims = [] , dy_axes=[])\n"
            "  Is data Quantized: False\n"
            "  Quantization type: 2147483647\n"
            "unknown quantization encoding\n");
}

}  // namespace
