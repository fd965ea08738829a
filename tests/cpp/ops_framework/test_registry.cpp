/*
 * Tests the process-wide translation registry, which maps op type strings to factory functions. A
 * test-only class registers itself during static initialisation through a namespace-scope
 * OpRegistration object, so its entry exists before any test runs. The tests then build ops by
 * name, check the exact error texts for a failed lookup and for a factory that throws, and
 * exercise refused duplicate registration and forced overwrite. The registry's state is shared
 * across tests, so the overwrite test puts the probe's factory back at its end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ops/IrOp.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/TranslationRegistry.hpp"
#include "ops_framework/OpsTestSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_test;

namespace {

// A test-only op class registered the way every op class file registers itself.
class ProbeOp : public IrOp {
 public:
  // The same string is both the registry key and the type the op reports, and lookup by it is
  // case-sensitive.
  static constexpr const char* kType = "TestOnlyProbe";
  ProbeOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
          const TensorList& inputs, const TensorList& outputs)
      : IrOp(name, kType, attrs, inputs, outputs) {
    // Throws when "required" is missing, which gives the registry a factory failure to report; the
    // empty map in the failure test relies on this.
    getAttrs()->assertAttrExists("required");
  }
  // Matches the factory signature the registry stores and passes the attribute pointer through
  // unchanged, so the built op holds the caller's very map.
  static std::shared_ptr<IrOp> create(const std::string& name, std::shared_ptr<IrAttributes> attrs,
                                      const TensorList& inputs, const TensorList& outputs) {
    return std::make_shared<ProbeOp>(name, attrs, inputs, outputs);
  }
};

// Runs before main. Registering the same type a second time without overwrite throws
// invalid_argument, as the duplicate test shows.
const OpRegistration probeRegistration(ProbeOp::kType, &ProbeOp::create);

// Returns a fresh map on each call, because a call that succeeds moves the map out of the caller's
// handle.
std::shared_ptr<IrAttributes> requiredAttrs() {
  auto attrs = std::make_shared<IrAttributes>();
  attrs->add<int32_t>("required", 1);
  return attrs;
}

}  // namespace

TEST(TranslationRegistry, LoadTimeRegistrationBuildsOpsOfTheClass) {
  auto& registry = TranslationRegistry::getInstance();
  // getInstance returns the same object on every call.
  EXPECT_EQ(&registry, &TranslationRegistry::getInstance());
  EXPECT_TRUE(registry.hasTranslationMethod("TestOnlyProbe"));
  // Only the exact spelling is registered; the lowercase form has no entry.
  EXPECT_FALSE(registry.hasTranslationMethod("testonlyprobe"));

  auto in = makeTensor("in", {2}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
  auto out = makeTensor("out", {2}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
  auto attrs = requiredAttrs();
  const IrAttributes* shared = attrs.get();
  auto op = registry.applyMethod("TestOnlyProbe", "p", std::move(attrs), {in}, {out});
  // Together with the failure test, this shows that a successful call empties the caller's handle
  // while a failed lookup leaves it untouched.
  EXPECT_EQ(attrs, nullptr);  // the caller's handle was moved out
  ASSERT_NE(dynamic_cast<ProbeOp*>(op.get()), nullptr);
  EXPECT_EQ(op->getName(), "p");
  EXPECT_EQ(op->getType(), "TestOnlyProbe");
  // Pointer identity: the op holds the map that was passed in, not a copy.
  EXPECT_EQ(op->getAttrs().get(), shared);
  EXPECT_EQ(op->getInputs(), (IrOp::TensorList{in}));
  EXPECT_EQ(op->getOutputs(), (IrOp::TensorList{out}));
  // The op lists its tensors, but building it does not record it as a consumer of its input.
  EXPECT_EQ(in->getConsumers().size(), 0u);  // tensor links are not touched
}

TEST(TranslationRegistry, FailuresOfLookupAndOfTheFactory) {
  auto& registry = TranslationRegistry::getInstance();
  // Neither name has an entry in this test binary, so each produces the lookup error, which embeds
  // the type name.
  for (const std::string type : {"Pool2d", "custom"}) {
    auto attrs = requiredAttrs();
    EXPECT_EQ(errorText<std::runtime_error>(
                  [&] { registry.applyMethod(type, "p", std::move(attrs), {}, {}); }),
              "applyMethod: Error creating translation type: " + type +
                  ". Is your translation registered?");
    EXPECT_NE(attrs, nullptr);  // nothing was taken
  }
  // The probe's constructor throws on this empty map. The registry rethrows that as runtime_error
  // with its own prefix added in front of the original message.
  auto empty = std::make_shared<IrAttributes>();
  EXPECT_EQ(errorText<std::runtime_error>(
                [&] { registry.applyMethod("TestOnlyProbe", "p", std::move(empty), {}, {}); }),
            "applyMethod: Translation applyMethod returned with error: assertAttrExists: "
            "Attribute: required not present.");
  // The lock was released on the way out.
  EXPECT_NE(registry.applyMethod("TestOnlyProbe", "p", requiredAttrs(), {}, {}), nullptr);
}

TEST(TranslationRegistry, DuplicateRegistrationAndOverwrite) {
  auto& registry = TranslationRegistry::getInstance();
  // Counts how often the replacement factory runs, so the test can show that the overwrite took
  // effect.
  int calls = 0;
  TranslationMethod replacement = [&calls](const std::string& name,
                                           std::shared_ptr<IrAttributes> attrs,
                                           const IrOp::TensorList&, const IrOp::TensorList&) {
    ++calls;
    return std::make_shared<IrOp>(name, "TestOnlyOverwrite", attrs);
  };
  // With false (no overwrite), a new name is accepted and the call returns true.
  EXPECT_TRUE(registry.registerTranslationMethod("TestOnlyOverwrite", replacement, false));
  EXPECT_EQ(errorText<std::invalid_argument>([&] {
              registry.registerTranslationMethod("TestOnlyOverwrite", replacement, false);
            }),
            "registerTranslationMethod: Translation: TestOnlyOverwrite already registered");
  // A second OpRegistration for an existing type fails in its constructor with the registry's
  // duplicate text.
  EXPECT_EQ(
      errorText<std::invalid_argument>([] { OpRegistration("TestOnlyProbe", &ProbeOp::create); }),
      "registerTranslationMethod: Translation: TestOnlyProbe already registered");
  // The probe's entry survived the refused registration; overwrite replaces it.
  EXPECT_NE(dynamic_cast<ProbeOp*>(
                registry.applyMethod("TestOnlyProbe", "p", requiredAttrs(), {}, {}).get()),
            nullptr);
  // With true, the existing probe entry is replaced and the call returns true.
  EXPECT_TRUE(registry.registerTranslationMethod("TestOnlyProbe", replacement, true));
  // The replacement checks no attributes, so an empty map now succeeds where the probe's
  // constructor would have thrown.
  auto op = registry.applyMethod("TestOnlyProbe", "p", std::make_shared<IrAttributes>(), {}, {});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(dynamic_cast<ProbeOp*>(op.get()), nullptr);
  // Restores the probe's factory, so any later use of this entry again builds ProbeOp objects.
  registry.registerTranslationMethod("TestOnlyProbe", &ProbeOp::create, true);
}
