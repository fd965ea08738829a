/*
 * Tests the OpClass templates through probe classes, each op taking its type name from kType.
 * Defaults come from checkAttributes: the plain OpClass runs it in the two-argument constructor
 * but not in create, while CheckedOpClass runs it in every constructor and in create, even
 * creating a map when given none. A class listed as the second template argument passes its
 * checkAttributes or outputDataTypes rule to family members that declare neither. One
 * outputDataTypes rule answers both inferOutputDatatypes and getDefaultOutputDtypes, and a base
 * default fills the slots past the rule's entries.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ir/IrTensor.hpp"
#include "ops/OpClass.hpp"

using namespace modeltools;
using namespace modeltools::ops;

namespace {

// Test-only classes: one per construction policy, and a family member built on the checked one.
class NamedProbe : public OpClass<NamedProbe> {
 public:
  static constexpr const char* kType = "TestOnlyNamed";
  using OpClass::OpClass;
  // addIfAbsent writes 7 only when "mark" is missing, so a "mark" in the map shows that
  // checkAttributes ran.
  static void checkAttributes(IrAttributes& attrs) { attrs.addIfAbsent<int32_t>("mark", 7); }
};

class CheckedProbe : public CheckedOpClass<CheckedProbe> {
 public:
  static constexpr const char* kType = "TestOnlyChecked";
  using OpClass::OpClass;
  static void checkAttributes(IrAttributes& attrs) { attrs.addIfAbsent<int32_t>("mark", 7); }
};

// The member declares no checkAttributes, yet its maps gain "mark", so it runs CheckedProbe's
// check.
class CheckedMember : public CheckedOpClass<CheckedMember, CheckedProbe> {
 public:
  static constexpr const char* kType = "TestOnlyMember";
  using OpClass::OpClass;
};

// An output data-type rule: input 0's type, input 1's narrowed, then an index.
class TypedProbe : public OpClass<TypedProbe> {
 public:
  static constexpr const char* kType = "TestOnlyTyped";
  using OpClass::OpClass;
  std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t) {
    // The rule reads inputs 0 and 1, so it needs two inputs, and it yields three types.
    return {inputs[0], inputs.narrowed(1), ZIL_DATATYPE_INT_32};
  }
};

// TypedMember has no rule of its own and is expected to give exactly TypedProbe's types.
class TypedMember : public OpClass<TypedMember, TypedProbe> {
 public:
  static constexpr const char* kType = "TestOnlyTypedMember";
  using OpClass::OpClass;
};

}  // namespace

// Which constructors write the defaults, and the type name each op gets.
TEST(OpClassChecks, DefaultsFollowThePolicyOnEveryConstructor) {
  struct Case {
    const char* label;
    // Captureless lambdas convert to this function pointer, so all the rows share one field type.
    std::shared_ptr<IrOp> (*make)(const std::shared_ptr<IrAttributes>&);
    const char* type;
    bool defaulted;
  };
  const Case cases[] = {
      {"named, two arguments",
       [](const auto& a) -> std::shared_ptr<IrOp> { return std::make_shared<NamedProbe>("n", a); },
       "TestOnlyNamed", true},
      {"named, factory", [](const auto& a) { return NamedProbe::create("n", a, {}, {}); },
       "TestOnlyNamed", false},
      {"checked, three arguments",
       [](const auto& a) -> std::shared_ptr<IrOp> {
         return std::make_shared<CheckedProbe>("n", a, IrOp::TensorList{});
       },
       "TestOnlyChecked", true},
      {"checked, factory", [](const auto& a) { return CheckedProbe::create("n", a, {}, {}); },
       "TestOnlyChecked", true},
      {"family member, two arguments",
       [](const auto& a) -> std::shared_ptr<IrOp> {
         return std::make_shared<CheckedMember>("n", a);
       },
       "TestOnlyMember", true},
      {"family member, factory",
       [](const auto& a) { return CheckedMember::create("n", a, {}, {}); }, "TestOnlyMember", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto attrs = std::make_shared<IrAttributes>();
    const auto op = c.make(attrs);
    EXPECT_EQ(op->getType(), c.type);
    EXPECT_EQ(op->getAttrs(), attrs);
    // The map pointer is kept in every row, so the "mark" found here is in the caller's own map.
    EXPECT_EQ(attrs->has("mark"), c.defaulted);
  }
}

TEST(OpClassChecks, CheckedFactoryStartsAFreshMapWhenGivenNone) {
  // Both the checked class and its family member build a map for a null argument and fill "mark"
  // with 7.
  for (const auto& op :
       {CheckedProbe::create("n", nullptr, {}, {}), CheckedMember::create("n", nullptr, {}, {})}) {
    ASSERT_NE(op->getAttrs(), nullptr);
    EXPECT_EQ(op->getAttrs()->getAttr<int32_t>("mark"), 7);
  }
}

// Both data-type slots answer with the class's rule: the inferred types read the inputs' data
// types (INT_64 narrowed where the rule asks), the default ones the unquantized types (INT_64
// kept), and outputs past the rule's entries get the base's default.
TEST(OpClassDataTypes, BothSlotsFollowTheRule) {
  using Types = std::vector<Zil_DataType_t>;
  const auto quantized = std::make_shared<IrTensor>(
      "q", std::vector<uint32_t>{2}, ZIL_DATATYPE_UFIXED_POINT_8, ZIL_DATATYPE_FLOAT_32,
      AxisFormat::NOT_YET_DEFINED, AxisFormat::NOT_YET_DEFINED, IR_TENSOR_TYPE_APP_WRITE,
      std::vector<uint32_t>{});
  const auto wide = std::make_shared<IrTensor>("w", std::vector<uint32_t>{2}, ZIL_DATATYPE_INT_64,
                                               AxisFormat::NOT_YET_DEFINED,
                                               IR_TENSOR_TYPE_APP_WRITE, std::vector<uint32_t>{});
  for (const std::shared_ptr<IrOp>& op :
       {TypedProbe::create("t", std::make_shared<IrAttributes>(), {quantized, wide}, {}),
        TypedMember::create("t", std::make_shared<IrAttributes>(), {quantized, wide}, {})}) {
    // For inferred types, input 0 gives UFIXED_POINT_8, input 1's INT_64 is narrowed to INT_32,
    // and the third entry is INT_32. The call asks for 2 outputs but gets all three.
    EXPECT_EQ(op->inferOutputDatatypes(2),
              (Types{ZIL_DATATYPE_UFIXED_POINT_8, ZIL_DATATYPE_INT_32, ZIL_DATATYPE_INT_32}));
    // For default types, input 0 gives its unquantized FLOAT_32, INT_64 stays, INT_32 follows, and
    // outputs 4 and 5 take FLOAT_32 from the base.
    EXPECT_EQ(op->getDefaultOutputDtypes(5),
              (Types{ZIL_DATATYPE_FLOAT_32, ZIL_DATATYPE_INT_64, ZIL_DATATYPE_INT_32,
                     ZIL_DATATYPE_FLOAT_32, ZIL_DATATYPE_FLOAT_32}));
  }
  // A missing input is refused in the slot's own name.
  auto lone = TypedProbe::create("t", std::make_shared<IrAttributes>(), {quantized}, {});
  for (const bool inferred : {true, false}) {
    const std::string method = inferred ? "inferOutputDatatypes" : "getDefaultOutputDtypes";
    try {
      // Each slot is reached through its own call, so the caught message must carry that slot's
      // method name.
      inferred ? lone->inferOutputDatatypes(1) : lone->getDefaultOutputDtypes(1);
      // Reached only if the call returns, which means the missing second input went unnoticed.
      ADD_FAILURE() << method;
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()),
                method + ": Op t of type TestOnlyTyped needs at least 2 inputs, but has 1.");
    }
  }
}
