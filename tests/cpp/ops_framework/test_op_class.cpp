#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ops/OpClass.hpp"

using namespace modeltools;
using namespace modeltools::ops;

namespace {

// Test-only classes: one per construction policy, and a family member built on the checked one.
class NamedProbe : public OpClass<NamedProbe> {
 public:
  static constexpr const char* kType = "TestOnlyNamed";
  using OpClass::OpClass;
  static void checkAttributes(IrAttributes& attrs) { attrs.addIfAbsent<int32_t>("mark", 7); }
};

class CheckedProbe : public CheckedOpClass<CheckedProbe> {
 public:
  static constexpr const char* kType = "TestOnlyChecked";
  using OpClass::OpClass;
  static void checkAttributes(IrAttributes& attrs) { attrs.addIfAbsent<int32_t>("mark", 7); }
};

class CheckedMember : public CheckedOpClass<CheckedMember, CheckedProbe> {
 public:
  static constexpr const char* kType = "TestOnlyMember";
  using OpClass::OpClass;
};

}  // namespace

// Which constructors write the defaults, and the type name each op gets.
TEST(OpClassChecks, DefaultsFollowThePolicyOnEveryConstructor) {
  struct Case {
    const char* label;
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
    EXPECT_EQ(attrs->has("mark"), c.defaulted);
  }
}

TEST(OpClassChecks, CheckedFactoryStartsAFreshMapWhenGivenNone) {
  for (const auto& op :
       {CheckedProbe::create("n", nullptr, {}, {}), CheckedMember::create("n", nullptr, {}, {})}) {
    ASSERT_NE(op->getAttrs(), nullptr);
    EXPECT_EQ(op->getAttrs()->getAttr<int32_t>("mark"), 7);
  }
}
