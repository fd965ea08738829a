// Validation of op configs through the translator and the validator, translator access, and the
// dropping of cached records when the graph renames or replaces what they describe.
#include <cstring>

#include "GraphTestSupport.hpp"
#include "ir/IrAttribute.hpp"

namespace graph_test {
namespace {

using namespace modeltools;

int castValidations = 0;
ValidationStatus countCast(const Zil_OpConfig_t*) {
  ++castValidations;
  return kValidationSuccess;
}

class GraphValidation : public ::testing::Test {
 protected:
  void SetUp() override {
    castValidations = 0;
    ASSERT_EQ(registerCustomOpValidator(graph.getOpConfigValidator(), &countCast, "Cast"), 0u);
    addInput(graph, "in");
  }
  std::shared_ptr<TestOp> addCast(const std::string& name, const std::string& input,
                                  bool doValidation = false) {
    auto op = testOp(name, "Cast");
    graph.addOp(op, {input}, {name + "_out"}, {}, -1, doValidation);
    return op;
  }
  IrGraph graph{"g"};
};

TEST_F(GraphValidation, EmptyGraphValidates) { EXPECT_NO_THROW(graph.validateGraph()); }

TEST_F(GraphValidation, FirstFailureStopsTheWalkAndCarriesTheMessages) {
  auto a = addCast("a", "in");
  // A Cast whose output shape differs from its input's: the Cast validator refuses it.
  auto b = testOp("b", "Cast");
  graph.addOp(b, {"a_out"}, {"b_out"}, {IrTensorShape({2, 2})}, {}, -1, false);
  auto c = addCast("c", "b_out");
  const int validateOpCallsBefore = c->validateOpCalls;

  const std::string text = errorText<std::runtime_error>([&] { graph.validateGraph(); });
  const std::string messages = getValidationMessage(graph.getOpConfigValidator());
  EXPECT_FALSE(messages.empty());
  EXPECT_EQ(text, "validateZilOpConfig: Failed ZIL validation for b with error\n" + messages);
  EXPECT_EQ(a->validateOpCalls, 2);  // once when added, once by the walk
  EXPECT_EQ(b->validateOpCalls, 1);  // only when added: the walk stopped before it
  EXPECT_EQ(c->validateOpCalls, validateOpCallsBefore);
  EXPECT_EQ(castValidations, 1);
}

TEST_F(GraphValidation, UnknownTypeSaysItHasNoValidatorAndCarriesNoEarlierText) {
  // A failing op first leaves its messages in the context; the next graph's unknown type must
  // not show them.
  IrGraph failing("f");
  failing.addTensor(ops_test::makeTensor("in", {}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY));
  failing.addOp(testOp("c", "Cast"), {"in"}, {"c_out"});
  EXPECT_THROW(failing.validateGraph(), std::runtime_error);
  EXPECT_FALSE(getValidationMessage(failing.getOpConfigValidator()).empty());

  graph.addOp(testOp("u", "NoSuchType"), {"in"}, {"u_out"});
  const std::string text = errorText<std::runtime_error>([&] { graph.validateGraph(); });
  EXPECT_EQ(text,
            "validateZilOpConfig: Failed ZIL validation for u with error\n"
            "No validator exists for op type NoSuchType (status 4005).\n");
}

TEST_F(GraphValidation, ValidationKeepsNoRecordAndReusesOneAskedFor) {
  graph.addTensor(ops_test::floatStaticTensor("w", {1, 2, 3, 4}));
  addCast("c", "w", true);
  EXPECT_EQ(castValidations, 1);
  graph.validateGraph();
  EXPECT_EQ(castValidations, 2);
  // add_op validated without constant data; nothing of it was kept, so the record asked for
  // now is translated with the data.
  Zil_OpConfig_t* config = graph.getZilOp("c");
  ASSERT_EQ(config->numInputs, 1u);
  EXPECT_NE(config->inputs[0].clientBuf.data, nullptr);
  graph.validateGraph();
  EXPECT_EQ(castValidations, 3);
  EXPECT_EQ(graph.getZilOp("c"), config);
  EXPECT_EQ(graph.getZilOp(uint32_t{0}), config);
  EXPECT_EQ(graph.getZilOps(), std::vector<Zil_OpConfig_t*>{config});
}

TEST_F(GraphValidation, RejectedValidationLeavesTheGraphAsItWas) {
  addCast("a", "in");
  const size_t tensorsBefore = graph.getTensorMap().size();
  auto op = testOp("u", "NoSuchType");
  EXPECT_NE(errorText<std::runtime_error>([&] {
              graph.addOp(op, {"a_out"}, {"u_out"}, {}, -1, true);
            }).find("validateZilOpConfig: Failed ZIL validation for u with error\n"),
            std::string::npos);
  EXPECT_FALSE(graph.hasOp("u"));
  EXPECT_EQ(graph.getTensorMap().size(), tensorsBefore);
  EXPECT_TRUE(graph.getTensor("a_out")->getConsumers().empty());
  EXPECT_TRUE(op->getStoredInputAxisFormats().empty());

  // By type: the producer taken over is handed back.
  graph.addTensor(tensorOf("t", IR_TENSOR_TYPE_NATIVE));
  EXPECT_THROW(
      graph.addOp("v", "NoSuchType", std::make_shared<IrAttributes>(), {"a_out"}, {"t"}, true, ""),
      std::runtime_error);
  EXPECT_FALSE(graph.getTensor("t")->getProducer());
  EXPECT_TRUE(graph.getTensor("a_out")->getConsumers().empty());
}

TEST_F(GraphValidation, TranslatorAccessChecksItsArguments) {
  addCast("a", "in");
  EXPECT_EQ(errorText<std::out_of_range>([&] { graph.getZilOp(uint32_t{1}); }), "vector");
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.getZilOp("none"); }),
            "getZilOp: Op none doesn't exist in the graph");
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.getZilTensor("none"); }),
            "getZilTensor: Tensor none does not exist!");
  EXPECT_STREQ(graph.getZilTensor("a_out")->name, "a_out");
}

TEST_F(GraphValidation, ResetTranslatorTranslatesAfresh) {
  auto op = addCast("a", "in");
  EXPECT_STREQ(graph.getZilOps()[0]->packageName, "pelo.vonk");
  op->getOrCreateAttrs().add("packageName", std::string("my.pkg"),
                             IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
  // The edited map is seen without a reset; a reset translates afresh too.
  EXPECT_STREQ(graph.getZilOps()[0]->packageName, "my.pkg");
  graph.resetTranslator();
  EXPECT_STREQ(graph.getZilOps()[0]->packageName, "my.pkg");
}

TEST_F(GraphValidation, EditsDropTheRecordsTheyTouch) {
  graph.addTensor(ops_test::floatStaticTensor("w", {1, 2}));
  auto reader = testOp("reader", "Cast");
  graph.addOp(reader, {"w"}, {"r_out"});
  addCast("a", "in");
  graph.getZilOps();

  graph.updateTensorName("in", "renamed_in");
  EXPECT_STREQ(graph.getZilOp("a")->inputs[0].name, "renamed_in");

  graph.changeOpName(graph.getOp("a"), "b");
  EXPECT_STREQ(graph.getZilOp("b")->name, "b");

  graph.swapTensorNames("a_out", "r_out");
  EXPECT_STREQ(graph.getZilOp("reader")->outputs[0].name, "a_out");

  graph.updateStaticTensor("w", {7, 8});
  const Zil_OpConfig_t* config = graph.getZilOp("reader");
  ASSERT_NE(config->inputs[0].clientBuf.data, nullptr);
  float values[2];
  std::memcpy(values, config->inputs[0].clientBuf.data, sizeof(values));
  EXPECT_EQ(values[1], 8.0f);
}

}  // namespace
}  // namespace graph_test
