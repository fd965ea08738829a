// What Python cannot reach of the unary, neuron, softmax, random and rotary-embedding ops: the
// registry's factories, the graph builders, the runtime records the ops translate into, and
// shape data read from an external file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <typeindex>

#include "graph/builders/OpBuilders.hpp"
#include "ir/ExternalDataInfo.hpp"
#include "ops/TranslationRegistry.hpp"
#include "ops/elementwise/ElementwiseUnaryOp.hpp"
#include "ops/elementwise/NeuronOps.hpp"
#include "ops/elementwise/RandomOps.hpp"
#include "ops/elementwise/SoftmaxOps.hpp"
#include "ops_elementwise/ElementwiseTestSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_elementwise_test;

// Each type is created from an empty map and checked for its class. The attribute names its
// factory leaves in that map must equal the listed defaults exactly, and in the same order.
TEST(ActivationRegistrations, TheRegistryCreatesEachTypeByName) {
  // Type, class, and the defaults the factory writes (only the classes whose defaults hold on
  // every construction path write any).
  expectRegistryCreates({
      {"Eltwise_Unary", typeid(ElementwiseUnaryOp), {}},
      {"Erf", typeid(ErfOp), {}},
      {"Logit", typeid(LogitOp), {}},
      {"IsInf", typeid(IsInfOp), {"detect_negative", "detect_positive"}},
      {"IsNan", typeid(IsNanOp), {}},
      {"ElementWiseNeuron", typeid(ElementwiseNeuronOp), {}},
      {"Neuron", typeid(NeuronOp), {}},
      {"Prelu", typeid(PreluOp), {}},
      {"Softmax", typeid(SoftmaxOp), {}},
      {"LogSoftmax", typeid(LogSoftmaxOp), {}},
      {"MaskedSoftmax", typeid(MaskedSoftmaxOp), {}},
      {"RandomNormalLike", typeid(RandomNormalLikeOp), {"mean", "scale"}},
      {"RandomUniformLike", typeid(RandomUniformLikeOp), {"high", "low"}},
      {"RotaryEmbedding", typeid(RotaryEmbeddingOp), {"interleaved"}},
  });
  // The factory of a class that defaults on every path also takes no map at all.
  auto op = IsInfOp::create("n", nullptr, {}, {});
  // Even with a null map, the created op owns an attributes map that carries its defaults.
  ASSERT_NE(op->getAttrs(), nullptr);
  EXPECT_TRUE(op->getAttrs()->getAttr<bool>("detect_positive"));
}

TEST(ActivationBuilders, AddElementWiseUnaryOp) {
  auto graph = graphWith({{"x", {2, 3}}});
  // The unary ops below read "s", the output of this softmax, so the builder works on a tensor
  // that another op produces.
  addSoftmaxOp(graph, "first", {"x"}, {"s"}, -1, 1.0F);
  for (const auto& [name, code] : std::vector<std::pair<std::string, uint32_t>>{
           {"SQRT", 15}, {"RECIPROCAL", 10}, {"ABS", 0}}) {
    addElementWiseUnaryOp(graph, "u_" + name, {"s"}, {"y_" + name}, name);
    // The op just added is the last one in the graph, and "first" stays first, as checked after
    // the loop.
    const auto op = graph->getOps().back();
    EXPECT_EQ(op->getName(), "u_" + name);
    EXPECT_NE(dynamic_cast<ElementwiseUnaryOp*>(op.get()), nullptr);
    EXPECT_EQ(op->getAttrs()->getAttr<uint32_t>("operation"), code);
    EXPECT_TRUE(op->getAttrs()->isCoreAttr("operation"));
    // The output takes the input's shape [2, 3].
    EXPECT_EQ(graph->getTensor("y_" + name)->dims(), (Dims{2, 3}));
  }
  EXPECT_EQ(graph->getOps().front()->getName(), "first");
  const std::size_t count = graph->getOps().size();
  // Name lookup is exact: lowercase, an empty name, a trailing space, and a name missing from the
  // table are all rejected.
  for (const std::string name : {"sqrt", "SOFTPLUS", "", "ABS "}) {
    EXPECT_EQ(errorText<std::runtime_error>(
                  [&] { addElementWiseUnaryOp(graph, "bad", {"x"}, {"z"}, name); }),
              "addElementWiseUnaryOp: Got unsupported Elementwise Unary op " + name);
  }
  // An unknown input tensor is rejected by addOp, not by the name check.
  EXPECT_EQ(errorText<std::runtime_error>(
                [&] { addElementWiseUnaryOp(graph, "bad", {"none"}, {"z"}, "ABS"); }),
            "addOp: Graph has no tensor none referred to as input for Op bad");
  // None of these failures left an op or an output tensor in the graph.
  EXPECT_EQ(graph->getOps().size(), count);
  EXPECT_FALSE(graph->hasTensor("z"));
}

TEST(ActivationBuilders, AddSoftmaxOp) {
  auto graph = graphWith({{"x", {2, 5}}});
  addSoftmaxOp(graph, "sm", {"x"}, {"y"}, -1, 1.0F);
  const auto op = graph->getOps().back();
  EXPECT_NE(dynamic_cast<SoftmaxOp*>(op.get()), nullptr);
  // Axis -1 on a rank-2 input is stored normalised as 1.
  EXPECT_EQ(op->getAttrs()->getAttr<uint32_t>("axis"), 1u);
  EXPECT_EQ(op->getAttrs()->getAttr<float>("beta"), 1.0F);
  EXPECT_EQ(graph->getTensor("y")->dims(), (Dims{2, 5}));
  EXPECT_EQ(graph->getTensor("y")->getProducer(), op);

  // The valid range for rank 2 is [-2, 2), so axis 2 is rejected during canonicalizeOp.
  EXPECT_EQ(
      errorText<std::invalid_argument>([&] { addSoftmaxOp(graph, "bad", {"x"}, {"z"}, 2, 0.5F); }),
      "canonicalizeOp: SoftmaxOp bad axis 2 is out of range [-2, 2) for an input of rank 2.");
  EXPECT_THROW(addSoftmaxOp(graph, "two", {"x"}, {"z1", "z2"}, 0, 1.0F), std::runtime_error);
  // Both failed calls left only "sm" in the graph.
  EXPECT_EQ(graph->getOps().size(), 1u);
  EXPECT_THROW(addSoftmaxOp(nullptr, "sm", {"x"}, {"y"}, 0, 1.0F), std::invalid_argument);
}

namespace {

// The record of the graph's op "op", linked to input x [2, 5] (and its other inputs).
const Zil_OpConfig_t& translated(IrGraph& graph, const std::shared_ptr<IrOp>& op,
                                 const std::vector<std::string>& inputs = {"x"}) {
  // The named inputs must already be in the graph, and the output "y" is created here.
  graph.addOp(op, inputs, {"y"});
  return *graph.getZilOp(op->getName());
}

}  // namespace

TEST(ActivationTranslation, RuntimeTypesAndParameters) {
  struct Case {
    std::shared_ptr<IrOp> op;
    std::string opType;
    std::map<std::string, Zil_DataType_t> params;
    std::vector<std::string> inputs = {"x"};
  };
  constexpr auto kLegacy = IrAttrUsageType::IR_ATTR_USAGE_LEGACY;
  constexpr auto kSuppl = IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL;
  std::vector<Case> cases;
  // Without eltwise_type, operation 12 stays a plain ElementWiseUnary record with one parameter.
  cases.push_back({std::make_shared<ElementwiseUnaryOp>(
                       "op", with([](IrAttributes& a) { a.add<uint32_t>("operation", 12); })),
                   "ElementWiseUnary",
                   {{"operation", ZIL_DATATYPE_UINT_32}}});
  // An eltwise_type of ElementWiseSoftplus turns the record into ElementWiseNeuron, carrying beta
  // along with operation.
  cases.push_back({std::make_shared<ElementwiseUnaryOp>("op", with([](IrAttributes& a) {
                                                          a.add<uint32_t>("operation", 0);
                                                          a.add<std::string>("eltwise_type",
                                                                             "ElementWiseSoftplus");
                                                          a.add<float>("beta", 2.0F);
                                                        })),
                   "ElementWiseNeuron",
                   {{"operation", ZIL_DATATYPE_UINT_32}, {"beta", ZIL_DATATYPE_FLOAT_32}}});
  // Given only operation 7, the record still carries beta and threshold, so translation supplies
  // them.
  cases.push_back({std::make_shared<ElementwiseNeuronOp>(
                       "op", with([](IrAttributes& a) { a.add<uint32_t>("operation", 7); })),
                   "ElementWiseNeuron",
                   {{"operation", ZIL_DATATYPE_UINT_32},
                    {"beta", ZIL_DATATYPE_FLOAT_32},
                    {"threshold", ZIL_DATATYPE_FLOAT_32}}});
  cases.push_back({std::make_shared<NeuronOp>("op", with([&](IrAttributes& a) {
                                                a.add<std::string>("neuron_type", "Tanh", kSuppl);
                                                a.add<float>("gain", 3.0F,
                                                             kLegacy);  // not a parameter
                                              })),
                   // TANH takes no parameter: the legacy "alpha" and "beta" stay out.
                   "ElementWiseNeuron",
                   {{"operation", ZIL_DATATYPE_UINT_32}}});
  cases.push_back(
      {std::make_shared<SoftmaxOp>("op", with([](IrAttributes& a) { a.add<float>("beta", 0.5F); })),
       "Softmax",
       {{"axis", ZIL_DATATYPE_UINT_32}, {"beta", ZIL_DATATYPE_FLOAT_32}}});
  // The axis is set as int32 0 yet appears in the record as uint32, like Softmax's axis.
  cases.push_back({std::make_shared<LogSoftmaxOp>(
                       "op", with([](IrAttributes& a) { a.add<int32_t>("axis", 0); })),
                   "LogSoftmax",
                   {{"axis", ZIL_DATATYPE_UINT_32}, {"beta", ZIL_DATATYPE_FLOAT_32}}});
  cases.push_back({std::make_shared<MaskedSoftmaxOp>("op", attrs()),
                   "MaskedSoftmax",
                   {{"mode", ZIL_DATATYPE_UINT_32}},
                   {"x", "mask"}});
  cases.push_back(
      {std::make_shared<IsInfOp>("op", attrs()),
       "IsInf",
       {{"detect_negative", ZIL_DATATYPE_BOOL_8}, {"detect_positive", ZIL_DATATYPE_BOOL_8}}});
  cases.push_back({std::make_shared<IsNanOp>("op", attrs()), "IsNan", {}});
  cases.push_back({std::make_shared<ErfOp>("op", attrs()), "Erf", {}});
  cases.push_back({std::make_shared<LogitOp>("op", attrs()), "Logit", {}});
  cases.push_back({std::make_shared<PreluOp>("op", attrs()), "Prelu", {}, {"x", "slope"}});
  cases.push_back({std::make_shared<RandomUniformLikeOp>("op", attrs()),
                   "RandomUniformLike",
                   {{"high", ZIL_DATATYPE_FLOAT_32}, {"low", ZIL_DATATYPE_FLOAT_32}}});
  cases.push_back(
      {std::make_shared<RotaryEmbeddingOp>(
           "op", with([](IrAttributes& a) { a.add<uint32_t>("rotary_embedding_dim", 4); })),
       "RotaryEmbedding",
       {{"interleaved", ZIL_DATATYPE_BOOL_8}, {"rotary_embedding_dim", ZIL_DATATYPE_UINT_32}}});
  for (const auto& c : cases) {
    // Every case gets the same graph. Ops that use only "x" ignore mask [2, 5] and slope [5].
    auto graph = graphWith({{"x", {2, 5}}, {"mask", {2, 5}}, {"slope", {5}}});
    const Zil_OpConfig_t& config = translated(*graph, c.op, c.inputs);
    ASSERT_NE(config.opType, nullptr) << c.opType;
    EXPECT_STREQ(config.opType, c.opType.c_str());
    EXPECT_STREQ(config.name, "op");
    const auto params = scalarParams(config);
    // Equal counts show that every parameter in these records is a scalar.
    EXPECT_EQ(params.size(), config.numParams) << c.opType;
    std::map<std::string, Zil_DataType_t> types;
    for (const auto& [name, scalar] : params) types[name] = scalar.dataType;
    EXPECT_EQ(types, c.params) << c.opType;
    EXPECT_EQ(config.numInputs, c.inputs.size());
    EXPECT_EQ(config.numOutputs, 1u);
  }
}

TEST(ActivationTranslation, ParameterValues) {
  auto graph = graphWith({{"x", {2, 5}}});
  auto neuron =
      std::make_shared<NeuronOp>("op", with([](IrAttributes& a) {
                                   a.add<std::string>("neuron_type", "ReluMinMax",
                                                      IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
                                   a.add<float>("min_value", -1.0F);
                                   a.add<float>("max_value", 6.0F);
                                 }));
  auto params = scalarParams(translated(*graph, neuron));
  // The ReluMinMax neuron type is translated as operation 5, with its min and max bounds passed
  // through as floats.
  EXPECT_EQ(params.at("operation").value.uint32Value, 5u);
  EXPECT_EQ(params.at("min_value").value.floatValue, -1.0F);
  EXPECT_EQ(params.at("max_value").value.floatValue, 6.0F);
  EXPECT_TRUE(neuron->getAttrs()->has("neuron_type"));  // the rewrite lives in the record only

  graph = graphWith({{"x", {2, 3, 4}}});
  auto softmax = std::make_shared<SoftmaxOp>("op", attrs());
  params = scalarParams(translated(*graph, softmax));
  // With no axis set, a rank-3 input gets axis 2, its last axis.
  EXPECT_EQ(params.at("axis").value.uint32Value, 2u);
}

TEST(RandomNormalLikeOp, ShapeDataIsLoadedFromItsFileAndDecodedByDataType) {
  const std::string path = ::testing::TempDir() + "random_shape.bin";
  // The two int64 values are written raw to a temporary file. They become the output shape [7, 3],
  // read only through the tensor's external data.
  const int64_t values[] = {7, 3};
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values), sizeof(values));
  }
  // The external data starts at offset 0 and covers exactly the 16 bytes written, as 2 elements of
  // type INT_64.
  const ExternalDataInfo info{path, 0, sizeof(values), {2}, ZIL_DATATYPE_INT_64};
  auto shape = std::make_shared<IrStaticTensor>(
      "shape", Dims{2}, static_cast<uint32_t>(sizeof(values)), info, ZIL_DATATYPE_INT_64,
      ZIL_DATATYPE_INT_64, false, IrQuantizationInfo{}, AxisFormat::ANY, AxisFormat::ANY, false,
      IR_TENSOR_TYPE_STATIC, false);
  keepAlive(shape);
  auto op = linked<RandomNormalLikeOp>(attrs(), {shape});
  // The shape comes from the decoded file contents, and the output data type is INT_32 although
  // the map sets none.
  EXPECT_EQ(op->inferOutputShapes(irOrder(), 1), std::vector<Dims>{(Dims{7, 3})});
  EXPECT_EQ(op->inferOutputDatatypes(1), std::vector<Zil_DataType_t>{ZIL_DATATYPE_INT_32});
  // The file is removed only after inference has read it.
  std::remove(path.c_str());

  // A shape tensor with a dynamic axis has no element count.
  auto dynamic =
      std::make_shared<IrTensor>("d", IrTensorShape({2}, {0}), ZIL_DATATYPE_INT_32, AxisFormat::ANY,
                                 AxisFormat::ANY, IR_TENSOR_TYPE_NATIVE, Dims{});
  keepAlive(dynamic);
  // Axis 0 of the shape tensor is dynamic, so the element count, and therefore the output rank, is
  // unknown, and inference throws.
  EXPECT_THROW(linked<RandomNormalLikeOp>(attrs(), {dynamic})->inferOutputShapes(irOrder(), 1),
               std::runtime_error);
}

TEST(ActivationOps, MissingInputsFailInOrder) {
  const std::vector<std::shared_ptr<IrOp>> ops{
      std::make_shared<ElementwiseUnaryOp>(
          "op", with([](IrAttributes& a) { a.add<uint32_t>("operation", 0); })),
      std::make_shared<LogitOp>("op", attrs()),
      std::make_shared<IsNanOp>("op", attrs()),
      std::make_shared<SoftmaxOp>("op", attrs()),
      std::make_shared<MaskedSoftmaxOp>("op", attrs()),
      std::make_shared<RandomNormalLikeOp>("op", attrs()),
      std::make_shared<RotaryEmbeddingOp>("op", attrs()),
  };
  // Each op here has no inputs linked, and each one throws invalid_argument instead of reading
  // past its input list.
  for (const auto& op : ops) {
    EXPECT_THROW(op->inferOutputTensorShapes(irOrder(), 1), std::invalid_argument) << op->getType();
  }
  // canonicalizeOp also needs the input, since the softmax axis is resolved against its rank.
  EXPECT_THROW(std::make_shared<SoftmaxOp>("op", attrs())->canonicalizeOp(1),
               std::invalid_argument);
  // Prelu is linked to x alone, without its slope, so both shape inference and the MAC count
  // reject the missing second input.
  auto prelu = linked<PreluOp>(attrs(), {tensor("x", {2})});
  EXPECT_THROW(prelu->inferOutputShapes(irOrder(), 1), std::invalid_argument);
  EXPECT_THROW(prelu->macs(irOrder()), std::invalid_argument);
}
