/*
 * Tests how IrAttribute holds one typed value (scalar, text or shared static tensor) with a data
 * type code, a param type and a usage, and how IrAttributes keeps such values under names. Each
 * test builds attributes through add, addAttribute, addIfAbsent or a constructor, then reads them
 * back through the typed getters and checks type codes, usage flags, the order of listNames,
 * equality and printing. Failing reads are checked against exact exception texts through
 * errorText, so any change to the library's wording breaks these tests. Tensor ownership is
 * checked through shared_ptr use counts, which count every attribute that holds the tensor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ir/IrAttributes.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ops_framework/OpsTestSupport.hpp"

using namespace modeltools;
using namespace ops_test;

namespace {

// Short names for the usage values passed as the last argument of add and of the IrAttribute
// constructors.
constexpr auto CORE = IrAttrUsageType::IR_ATTR_USAGE_CORE;
constexpr auto SUPPL = IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL;
constexpr auto LEGACY = IrAttrUsageType::IR_ATTR_USAGE_LEGACY;

// Adds value as a supplemental attribute, reads it back with the same T, and checks the data type
// code, the scalar param type and the usage flag; SCOPED_TRACE labels any failure with the
// expected code. A second attribute built directly with CORE checks that the constructor maps T to
// the same code as add.
template <typename T>
void expectRoundTrip(const T& value, Zil_DataType_t code) {
  IrAttributes attrs;
  attrs.add<T>("v", value, SUPPL);
  SCOPED_TRACE(code);
  EXPECT_EQ(attrs.getAttr<T>("v"), value);
  EXPECT_EQ(attrs.getAttribute("v").getDataType(), code);
  EXPECT_EQ(attrs.getAttribute("v").getAttrType(), ZIL_PARAMTYPE_SCALAR);
  EXPECT_TRUE(attrs.isSupplAttr("v"));
  IrAttribute direct(value, CORE);
  EXPECT_EQ(direct.getDataType(), code);
}

}  // namespace

// Each integer type is tried at an extreme, such as uint64 max or int64 min, so truncation or a
// lost sign would show as a wrong round trip.
TEST(IrAttributes, TypedAddAndGetRoundTripEveryValueType) {
  expectRoundTrip<bool>(true, ZIL_DATATYPE_BOOL_8);
  expectRoundTrip<bool>(false, ZIL_DATATYPE_BOOL_8);
  expectRoundTrip<uint8_t>(255, ZIL_DATATYPE_UINT_8);
  expectRoundTrip<uint16_t>(65535, ZIL_DATATYPE_UINT_16);
  expectRoundTrip<uint32_t>(4294967295u, ZIL_DATATYPE_UINT_32);
  expectRoundTrip<uint64_t>(std::numeric_limits<uint64_t>::max(), ZIL_DATATYPE_UINT_64);
  expectRoundTrip<int8_t>(-128, ZIL_DATATYPE_INT_8);
  expectRoundTrip<int16_t>(-32768, ZIL_DATATYPE_INT_16);
  expectRoundTrip<int32_t>(-1, ZIL_DATATYPE_INT_32);
  expectRoundTrip<int64_t>(std::numeric_limits<int64_t>::min(), ZIL_DATATYPE_INT_64);
  expectRoundTrip<float>(0.1f, ZIL_DATATYPE_FLOAT_32);
  expectRoundTrip<std::string>("pelo", ZIL_DATATYPE_STRING);
}

TEST(IrAttributes, StoredFormsInTheIntegerSlot) {
  // Signed values are sign-extended, unsigned ones zero-extended, bool stored
  // as 0 or 1.
  EXPECT_EQ(IrAttribute(int8_t{-1}, CORE).getIntegerValue(), -1);
  // 255 must come back as 255, not -1, because uint8 is zero-extended into the wider slot.
  EXPECT_EQ(IrAttribute(uint8_t{255}, CORE).getIntegerValue(), 255);
  // The expected value is a long long, so a 32-bit wrap to -1 would fail here.
  EXPECT_EQ(IrAttribute(uint32_t{4294967295u}, CORE).getIntegerValue(), 4294967295ll);
  EXPECT_EQ(IrAttribute(true, CORE).getIntegerValue(), 1);
  // A text literal is a string attribute, never a bool.
  EXPECT_EQ(IrAttribute("x", CORE).getDataType(), ZIL_DATATYPE_STRING);
  IrAttributes attrs;
  attrs.add("s", "text");
  EXPECT_EQ(attrs.getAttr<std::string>("s"), "text");
  // The string getter hands out the stored text itself.
  EXPECT_EQ(&attrs.getAttr<std::string>("s"), &attrs.getAttribute("s").getStringValue());
}

// Each getter compares the requested C++ type's code with the stored one exactly and throws on any
// mismatch, even where the value would fit, as with int32 read as int64.
TEST(IrAttributes, GettersAcceptOnlyTheExactStoredType) {
  IrAttributes attrs;
  attrs.add<int32_t>("axis", -1);
  attrs.add<bool>("flag", true);
  // FLOAT_16 has no C++ value type here, so this attribute is built from codes alone and can only
  // be refused by the float getter.
  attrs.addAttribute("half", IrAttribute(ZIL_DATATYPE_FLOAT_16, ZIL_PARAMTYPE_SCALAR, CORE));
  attrs.add("weights", uint32StaticTensor("w", {1, 2}));

  struct Case {
    const char* label;
    std::function<void()> read;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"int64 of int32", [&] { attrs.getAttr<int64_t>("axis"); },
       "getAttr: Invalid requested type: ZIL_DATATYPE_INT_64 for attr: axis "
       "with type: "
       "ZIL_DATATYPE_INT_32"},
      {"uint32 of int32", [&] { attrs.getAttr<uint32_t>("axis"); },
       "getAttr: Invalid requested type: ZIL_DATATYPE_UINT_32 for attr: axis "
       "with type: "
       "ZIL_DATATYPE_INT_32"},
      {"uint8 of bool", [&] { attrs.getAttr<uint8_t>("flag"); },
       "getAttr: Invalid requested type: ZIL_DATATYPE_UINT_8 for attr: flag "
       "with type: "
       "ZIL_DATATYPE_BOOL_8"},
      {"float of float16", [&] { attrs.getAttr<float>("half"); },
       "getAttr: Invalid requested type: ZIL_DATATYPE_FLOAT_32 for attr: half "
       "with type: "
       "ZIL_DATATYPE_FLOAT_16"},
      {"scalar of tensor", [&] { attrs.getAttr<float>("weights"); },
       "getAttr: Attribute weights is not a scalar type"},
      {"tensor of scalar", [&] { attrs.getStaticTensor("axis"); },
       "getStaticTensor: Attribute axis is not a tensor!"},
      {"missing scalar", [&] { attrs.getAttr<int32_t>("x"); },
       "assertAttrExists: Attribute: x not present."},
      {"missing tensor", [&] { attrs.getStaticTensor("x"); },
       "assertAttrExists: Attribute: x not present."},
      {"missing tensor name", [&] { attrs.getStaticTensorName("x"); },
       "assertAttrExists: Attribute: x not present."},
      {"usage of missing", [&] { attrs.isCoreAttr("x"); },
       "assertAttrExists: Attribute: x not present."},
  };
  // Each read must throw std::runtime_error, and the text of that exception must match c.text word
  // for word.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(errorText<std::runtime_error>(c.read), c.text);
  }
  // The failed reads leave the map unchanged: axis still reads -1 and all four entries remain.
  EXPECT_EQ(attrs.getAttr<int32_t>("axis"), -1);
  EXPECT_EQ(attrs.size(), 4u);
}

TEST(IrAttributes, TensorAttributesShareTheirTensor) {
  auto tensor = uint32StaticTensor("pads", {3, 4});
  IrAttributes attrs;
  attrs.add("pad_amount", tensor, LEGACY);
  const IrAttribute& attribute = attrs.getAttribute("pad_amount");
  EXPECT_EQ(attribute.getAttrType(), ZIL_PARAMTYPE_TENSOR);
  EXPECT_EQ(attribute.getDataType(), ZIL_DATATYPE_UINT_32);
  // The == compares shared_ptrs, so this checks that the attribute holds the caller's tensor
  // itself, not a copy.
  EXPECT_EQ(attrs.getStaticTensor("pad_amount"), tensor);
  EXPECT_EQ(attrs.getStaticTensorName("pad_amount"), "pads");
  EXPECT_TRUE(attrs.isLegacyAttr("pad_amount"));
  EXPECT_FALSE(attrs.isCoreAttr("pad_amount"));
  // Copying the whole map shares the same tensor pointer instead of duplicating the tensor.
  IrAttributes copy(attrs);
  EXPECT_EQ(copy.getStaticTensor("pad_amount"), tensor);
  // The data type is the tensor's at the time the attribute was made.
  tensor->setDataType(ZIL_DATATYPE_INT_32);
  EXPECT_EQ(attrs.getAttribute("pad_amount").getDataType(), ZIL_DATATYPE_UINT_32);
}

// A tensor attribute and a text share one slot: each reads the other's value as empty, and
// copying or assigning across the two kinds keeps owners and values right.
TEST(IrAttribute, TextAndTensorShareOneSlotAcrossCopiesAndAssignments) {
  auto tensor = uint32StaticTensor("t", {2});
  const std::string longText(40, 'x');  // a heap block of its own
  const IrAttribute text(longText, CORE);
  const IrAttribute tensorAttr(tensor, CORE);
  const IrAttribute bare(ZIL_DATATYPE_UINT_32, ZIL_PARAMTYPE_TENSOR, CORE);
  EXPECT_EQ(text.getStaticTensor(), nullptr);
  EXPECT_EQ(tensorAttr.getStringValue(), "");
  EXPECT_EQ(bare.getStaticTensor(), nullptr);

  // Each assignment between a text and a tensor attribute must release the old kind's value; the
  // use counts that follow prove this for the tensor.
  IrAttribute slot(text);
  slot = tensorAttr;  // text to tensor
  EXPECT_EQ(slot.getStaticTensor(), tensor);
  EXPECT_EQ(slot.getStringValue(), "");
  // Three holders: the local tensor, tensorAttr and slot.
  EXPECT_EQ(tensor.use_count(), 3);
  slot = text;  // tensor to text
  EXPECT_EQ(slot.getStringValue(), longText);
  // Back to two once slot holds text again, so the tensor was released on the switch.
  EXPECT_EQ(tensor.use_count(), 2);
  IrAttribute moved(std::move(slot));
  EXPECT_EQ(moved.getStringValue(), longText);
  slot = IrAttribute(tensor, SUPPL);  // a moved-from attribute takes a new value
  moved = std::move(slot);
  EXPECT_EQ(moved.getStaticTensor(), tensor);
  EXPECT_TRUE(moved.getAttrUsage() == SUPPL);
  moved = moved;  // self-assignment keeps the value
  EXPECT_EQ(moved.getStaticTensor(), tensor);
  // Three holders again: the local tensor, tensorAttr and moved; neither the moved-from slot nor
  // the self-assignment adds one.
  EXPECT_EQ(tensor.use_count(), 3);
  // An empty string is a valid text value and reads back as empty.
  EXPECT_EQ(IrAttribute(std::string(), CORE).getStringValue(), "");
}

TEST(IrAttributes, EmptyTensorPointersAreRefused) {
  IrAttributes attrs;
  attrs.add<int32_t>("w", 1);
  // A null tensor pointer is refused with std::invalid_argument before anything is stored, so the
  // existing int attribute "w" survives.
  EXPECT_EQ(
      errorText<std::invalid_argument>([&] { attrs.add("w", std::shared_ptr<IrStaticTensor>()); }),
      "add: Static tensor for attr w must not be empty");
  EXPECT_EQ(attrs.getAttr<int32_t>("w"), 1);  // unchanged
  // The constructor applies the same check as add.
  EXPECT_THROW(IrAttribute(std::shared_ptr<IrStaticTensor>(), CORE), std::invalid_argument);
  // A tensor attribute made from bare codes holds no tensor: reading it fails
  // cleanly, and it is left out of the tensor list.
  attrs.addAttribute("t", IrAttribute(ZIL_DATATYPE_UINT_32, ZIL_PARAMTYPE_TENSOR, CORE));
  attrs.add("real", uint32StaticTensor("r", {1}));
  EXPECT_EQ(errorText<std::runtime_error>([&] { attrs.getStaticTensor("t"); }),
            "getStaticTensor: Attribute t holds no tensor!");
  // getStaticTensors lists only attributes that really hold a tensor, so the bare "t" is skipped
  // and only "r" remains.
  ASSERT_EQ(attrs.getStaticTensors().size(), 1u);
  EXPECT_EQ(attrs.getStaticTensors()[0]->name(), "r");
}

TEST(IrAttributes, AddingReplacesAndNamesAreListedBytewise) {
  IrAttributes attrs;
  attrs.add<int32_t>("a", 1);
  // Adding under an existing name replaces the entry, even with another type, so the size stays 4
  // rather than 5.
  attrs.add("a", "now text");
  attrs.add<float>("b", 2.0f);
  attrs.add<bool>("B", true);
  attrs.add<uint8_t>("_u", 1);
  EXPECT_EQ(attrs.size(), 4u);
  EXPECT_EQ(attrs.getAttribute("a").getDataType(), ZIL_DATATYPE_STRING);
  // Names sort by byte value: 'B' (0x42) < '_' (0x5F) < 'a' (0x61) < 'b'.
  EXPECT_EQ(attrs.listNames(), (std::vector<std::string>{"B", "_u", "a", "b"}));
  // Re-adding an attribute from the map itself.
  attrs.addAttribute("b", attrs.getAttribute("b"));
  EXPECT_EQ(attrs.getAttr<float>("b"), 2.0f);
  // Defaults never overwrite a present value of any type.
  EXPECT_FALSE(attrs.addIfAbsent<uint32_t>("a", 7));
  EXPECT_EQ(attrs.getAttr<std::string>("a"), "now text");
  EXPECT_TRUE(attrs.addIfAbsent<uint32_t>("c", 7));
  EXPECT_EQ(attrs.getAttr<uint32_t>("c"), 7u);
  // addIfAbsent with no usage argument stores the attribute as core.
  EXPECT_TRUE(attrs.isCoreAttr("c"));
  // Values read from the map itself, added under names that go before them as the map grows.
  for (int i = 0; i < 8; ++i) {
    attrs.addAttribute("0" + std::to_string(i), attrs.getAttribute("b"));
    EXPECT_TRUE(
        attrs.addIfAbsent<std::string>("1" + std::to_string(i), attrs.getAttr<std::string>("a")));
  }
  EXPECT_EQ(attrs.getAttr<float>("07"), 2.0f);
  EXPECT_EQ(attrs.getAttr<std::string>("17"), "now text");
  // 5 entries (a, b, B, _u, c) plus 8 "0i" and 8 "1i" entries gives 21.
  EXPECT_EQ(attrs.size(), 21u);
  attrs.remove("10");
  EXPECT_EQ(attrs.listNames().front(), "00");
  // After "10" is removed, "00" to "07" fill indices 0 to 7, so "11" comes next at index 8.
  EXPECT_EQ(attrs.listNames()[8], "11");
}

TEST(IrAttributes, RemoveAndClear) {
  IrAttributes attrs;
  attrs.add<int32_t>("a", 1);
  attrs.add<int32_t>("b", 2);
  // Removing a missing name throws std::invalid_argument with this exact text and changes nothing.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { attrs.remove("x"); }),
            "remove: Unable to remove attrx. Does not exist.");
  EXPECT_EQ(attrs.size(), 2u);
  attrs.remove("a");
  EXPECT_FALSE(attrs.has("a"));
  EXPECT_TRUE(attrs.has("b"));
  attrs.clear();
  EXPECT_TRUE(attrs.empty());
}

TEST(IrAttributes, BuiltFromAMap) {
  IrAttributes attrs(IrAttributes::AttributeMap{{"k", IrAttribute(int8_t{5}, CORE)},
                                                {"j", IrAttribute(std::string("v"), SUPPL)}});
  EXPECT_EQ(attrs.size(), 2u);
  EXPECT_EQ(attrs.getAttr<int8_t>("k"), 5);
  // listNames sorts by name, so "j" comes before "k" whatever order the initializer list gives.
  EXPECT_EQ(attrs.listNames(), (std::vector<std::string>{"j", "k"}));
  EXPECT_EQ(IrAttributes().size(), 0u);
}

TEST(IrAttribute, KindPredicates) {
  // bool counts as integral, matching its storage in the integer slot.
  EXPECT_TRUE(IrAttribute(true, CORE).isIntegral());
  EXPECT_TRUE(IrAttribute(uint64_t{1}, CORE).isIntegral());
  EXPECT_FALSE(IrAttribute(1.0f, CORE).isIntegral());
  EXPECT_TRUE(IrAttribute(1.0f, CORE).isFloat());
  EXPECT_TRUE(IrAttribute(ZIL_DATATYPE_FLOAT_16, ZIL_PARAMTYPE_SCALAR, CORE).isFloat());
  EXPECT_TRUE(IrAttribute("s", CORE).isString());
  // isString needs a scalar param type as well as the STRING code.
  EXPECT_FALSE(IrAttribute(ZIL_DATATYPE_STRING, ZIL_PARAMTYPE_TENSOR, CORE).isString());
}

TEST(IrAttribute, Equality) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto tensorA = floatStaticTensor("w", {1.0f, 2.0f});
  auto tensorB = floatStaticTensor("w", {1.0f, 3.0f});
  auto tensorA2 = floatStaticTensor("w", {1.0f, 2.0f});
  struct Case {
    const char* label;
    IrAttribute a;
    IrAttribute b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"same int", IrAttribute(int32_t{3}, CORE), IrAttribute(int32_t{3}, CORE), true},
      {"other value", IrAttribute(int32_t{3}, CORE), IrAttribute(int32_t{4}, CORE), false},
      {"other type", IrAttribute(int32_t{3}, CORE), IrAttribute(uint32_t{3}, CORE), false},
      {"other usage", IrAttribute(int32_t{3}, CORE), IrAttribute(int32_t{3}, SUPPL), false},
      {"strings", IrAttribute("x", CORE), IrAttribute("x", CORE), true},
      {"other strings", IrAttribute("x", CORE), IrAttribute("y", CORE), false},
      {"floats", IrAttribute(0.5f, CORE), IrAttribute(0.5f, CORE), true},
      {"NaN", IrAttribute(nan, CORE), IrAttribute(nan, CORE), false},
      {"same tensor", IrAttribute(tensorA, CORE), IrAttribute(tensorA, CORE), true},
      {"equal tensors", IrAttribute(tensorA, CORE), IrAttribute(tensorA2, CORE), true},
      {"different tensors", IrAttribute(tensorA, CORE), IrAttribute(tensorB, CORE), false},
      {"tensor and none", IrAttribute(tensorA, CORE),
       IrAttribute(ZIL_DATATYPE_FLOAT_32, ZIL_PARAMTYPE_TENSOR, CORE), false},
      {"type without value slot",
       IrAttribute(ZIL_DATATYPE_SFIXED_POINT_8, ZIL_PARAMTYPE_SCALAR, CORE),
       IrAttribute(ZIL_DATATYPE_SFIXED_POINT_8, ZIL_PARAMTYPE_SCALAR, CORE), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
  // The param type is an unnamed value cast from a raw number; operator== refuses it with
  // std::invalid_argument instead of comparing.
  IrAttribute invalid(ZIL_DATATYPE_INT_8, static_cast<Zil_ParamType_t>(7), CORE);
  EXPECT_EQ(errorText<std::invalid_argument>([&] { (void)(invalid == invalid); }),
            "operator==: Attribute type INVALID encountered");
}

TEST(IrAttributes, EqualityIgnoresInsertionOrder) {
  IrAttributes a;
  a.add<int32_t>("x", 1);
  a.add("y", "t");
  IrAttributes b;
  b.add("y", "t");
  b.add<int32_t>("x", 1);
  // Map equality looks up entries by name, so insertion order does not matter.
  EXPECT_TRUE(a == b);
  b.add<int32_t>("z", 1);
  EXPECT_TRUE(a != b);
  IrAttributes c;
  c.add<int32_t>("x", 1);
  c.add("w", "t");
  // Same size and one shared entry are not enough: every name must match.
  EXPECT_FALSE(a == c);  // same size, other name
}

TEST(IrAttribute, PrintsCodesButNotTheValue) {
  std::ostringstream out;
  // The printout gives the data type's name and the param type and usage as numbers, and leaves
  // out the value 42.
  out << IrAttribute(int32_t{42}, SUPPL);
  EXPECT_EQ(out.str(),
            "IrAttribute Info\n  datatype: ZIL_DATATYPE_INT_32\n  "
            "attrtype: 0\n  attrUsage: 2\n");
}
