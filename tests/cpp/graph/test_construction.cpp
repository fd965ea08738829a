// Graph construction, plain settings, equality and the property mask.
#include <functional>

#include "GraphTestSupport.hpp"
#include "ir/AxisOrders.hpp"

namespace graph_test {
namespace {

using modeltools::IR_GRAPH_PROPERTY_MASK_ADAPTER_ONLY_QUANT_UPDATABLE;
using modeltools::IR_GRAPH_PROPERTY_MASK_FLOAT_ONLY_QUANT_UPDATABLE;
using modeltools::IR_GRAPH_PROPERTY_MASK_NO_QUANT_UPDATABLE;
using modeltools::IR_GRAPH_PROPERTY_MASK_UPDATABLE;

// An input name missing from the input-type map falls back to IR_INPUT_TYPE_DEFAULT rather than
// throwing. Everything not passed to the constructor starts empty, zero or off. The op config
// validator is created even though no op has been added yet.
TEST(GraphConstruction, MainConstructorCopiesMapsAndStartsEmpty) {
  auto order = std::make_shared<modeltools::OnnxAxisOrder>();
  IrGraph graph("g", order, {{"in", InputType::IR_INPUT_TYPE_IMAGE}}, {{"in", 8}},
                {{"in", ZIL_DATATYPE_UINT_8}}, {{"in", AxisFormat::NCHW}});
  EXPECT_EQ(graph.name(), "g");
  EXPECT_EQ(graph.getAxisOrder(), order);
  EXPECT_EQ(graph.getInputType("in"), InputType::IR_INPUT_TYPE_IMAGE);
  EXPECT_EQ(graph.getInputType("other"), InputType::IR_INPUT_TYPE_DEFAULT);
  EXPECT_EQ(graph.getInputEncodingsMap().at("in"), 8);
  EXPECT_EQ(graph.getInputDtypesMap().at("in"), ZIL_DATATYPE_UINT_8);
  EXPECT_EQ(graph.getInputAxisFormatsMap().at("in"), AxisFormat::NCHW);
  EXPECT_EQ(graph.getPropertyMask(), 0u);
  EXPECT_EQ(graph.getQuantEncodingVersion(), modeltools::QuantEncodingVersion::NONE);
  EXPECT_FALSE(graph.getOptionalBias());
  EXPECT_TRUE(graph.getBackendName().empty());
  EXPECT_TRUE(graph.getTensorMap().empty());
  EXPECT_TRUE(graph.getOps().empty());
  EXPECT_TRUE(graph.getTraceInfo().opTraceInfo.empty());
  EXPECT_NE(graph.getOpConfigValidator(), nullptr);
}

// The mask 0x100000005 has a bit set above bit 31, so reading it back proves the full 64-bit value
// is stored and not cut to 32 bits.
TEST(GraphConstruction, MaskConstructorsTakeFreshAxisOrderAndEmptyMaps) {
  IrGraph withMask("g", uint64_t{0x100000005});
  EXPECT_EQ(withMask.getPropertyMask(), 0x100000005u);
  // With no axis order given, the graph builds its own IrAxisOrder, and the input maps stay empty.
  EXPECT_NE(std::dynamic_pointer_cast<modeltools::IrAxisOrder>(withMask.getAxisOrder()), nullptr);
  EXPECT_TRUE(withMask.getInputTypesMap().empty());

  auto order = std::make_shared<modeltools::TfAxisOrder>();
  // The input-type-plus-mask constructor keeps the shared order it is handed. The encodings,
  // dtypes and axis-format maps still start empty.
  IrGraph withTypes("g", order, {{"x", InputType::IR_INPUT_TYPE_OPAQUE}}, uint64_t{2});
  EXPECT_EQ(withTypes.getAxisOrder(), order);
  EXPECT_EQ(withTypes.getInputType("x"), InputType::IR_INPUT_TYPE_OPAQUE);
  EXPECT_TRUE(withTypes.getInputEncodingsMap().empty());
  EXPECT_EQ(withTypes.getPropertyMask(), 2u);

  // Two graphs built from a name alone get axis orders of their own.
  EXPECT_NE(IrGraph("a").getAxisOrder(), IrGraph("b").getAxisOrder());
}

// A null axis order is refused at construction with std::invalid_argument, not accepted and
// checked later.
TEST(GraphConstruction, EmptyAxisOrderIsRefused) {
  EXPECT_EQ(errorText<std::invalid_argument>([] { IrGraph("g", nullptr); }),
            "IrGraph: Invalid axis order");
}

// Each setter round-trips through its getter. getName and name return the same value, as the
// earlier test reads name() after construction.
TEST(GraphConstruction, PlainSettings) {
  IrGraph graph("g");
  graph.setName("h");
  graph.setOptionalBias(true);
  graph.setQuantEncodingVersion(modeltools::QuantEncodingVersion::V2);
  // The entry holds its data type as a shared string, so the check below dereferences it.
  modeltools::UserCustomIOEntry entry{"out", std::make_shared<std::string>("int8"), nullptr, true};
  graph.setUserCustomIOEntries({entry});
  EXPECT_EQ(graph.getName(), "h");
  EXPECT_TRUE(graph.getOptionalBias());
  EXPECT_EQ(graph.getQuantEncodingVersion(), modeltools::QuantEncodingVersion::V2);
  ASSERT_EQ(graph.getUserCustomIOEntries().size(), 1u);
  EXPECT_EQ(*graph.getUserCustomIOEntries()[0].dataType, "int8");
}

// Builds the same small graph: input, constant, two ops, a trace record and source-op info.
void buildSample(IrGraph& graph) {
  addInput(graph, "in");
  graph.addTensor(ops_test::floatStaticTensor("w", {1, 2, 3, 4}));
  graph.addOp(testOp("a"), {"in"}, {"a_out"});
  auto b = testOp("b");
  b->shapeCount = 1;
  // Op b reads both a's output and the constant, and passes an explicit output axis format.
  graph.addOp(b, {"a_out", "w"}, {"b_out"}, {AxisFormat::NHWC});
  graph.addTracePairs(modeltools::OP, "a", {{"fw_a", modeltools::OP}});
  graph.addSrcOpInfo("a", {"x"}, {"y"});
  graph.addGraphOutputName("b_out");
}

// `other` is built with an Onnx axis order and an input-type map while `reference` has neither.
// The "identical" case passing therefore already shows that these take no part in equality.
TEST(GraphEquality, SameCallsGiveEqualGraphsAndEachDifferenceCounts) {
  IrGraph reference("g");
  buildSample(reference);
  struct Case {
    const char* what;
    std::function<void(IrGraph&)> change;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"identical", [](IrGraph&) {}, true},
      {"axis order, input maps and settings take no part",
       [](IrGraph& g) {
         // Changing optional bias and the quant encoding version also leaves the graphs equal.
         g.setOptionalBias(true);
         g.setQuantEncodingVersion(modeltools::QuantEncodingVersion::V1);
       },
       true},
      {"name", [](IrGraph& g) { g.setName("other"); }, false},
      {"property mask",
       [](IrGraph& g) { g.updateGraphPropertyMask(IR_GRAPH_PROPERTY_MASK_UPDATABLE, true); },
       false},
      {"extra tensor", [](IrGraph& g) { addInput(g, "extra"); }, false},
      {"tensor data type",
       [](IrGraph& g) { g.getTensor("a_out")->setDataType(ZIL_DATATYPE_INT_8); }, false},
      {"op order", [](IrGraph& g) { g.moveOptoIndex(g.getOp("b"), 0); }, false},
      {"consumer links", [](IrGraph& g) { g.getTensor("w")->addConsumer(g.getOp("a")); }, false},
      {"trace record", [](IrGraph& g) { g.removeTraceRecord(modeltools::OP, "a"); }, false},
      {"graph output names", [](IrGraph& g) { g.addGraphOutputName("x"); }, false},
      {"source-op info", [](IrGraph& g) { g.addSrcOpInfo("b", {}, {}); }, false},
      {"graph inputs",
       [](IrGraph& g) { g.updateTensorType("in", modeltools::IR_TENSOR_TYPE_NATIVE); }, false},
  };
  // Each case rebuilds `other` from scratch, so one case's change never leaks into the next.
  for (const auto& c : cases) {
    IrGraph other("g", std::make_shared<modeltools::OnnxAxisOrder>(),
                  {{"in", InputType::IR_INPUT_TYPE_IMAGE}});
    buildSample(other);
    c.change(other);
    // Both operators are checked, so == and != must stay exact opposites for every case.
    EXPECT_EQ(reference == other, c.equal) << c.what;
    EXPECT_EQ(reference != other, !c.equal) << c.what;
  }
}

// Bit 40 is set from the start to show that updates never touch bits they were not asked about.
TEST(GraphProperties, MaskBitsAndQueries) {
  IrGraph graph("g", uint64_t{1} << 40);
  graph.updateGraphPropertyMask(IR_GRAPH_PROPERTY_MASK_UPDATABLE, true);
  EXPECT_TRUE(graph.isUpdateable());
  EXPECT_TRUE(graph.isAllQuantUpdateable());
  graph.updateGraphPropertyMask(IR_GRAPH_PROPERTY_MASK_FLOAT_ONLY_QUANT_UPDATABLE, true);
  EXPECT_TRUE(graph.isFloatOnlyQuantUpdateable());
  EXPECT_TRUE(graph.isAllQuantUpdateable());  // bit 8 is ignored
  graph.updateGraphPropertyMask(IR_GRAPH_PROPERTY_MASK_NO_QUANT_UPDATABLE, true);
  EXPECT_TRUE(graph.isUpdateable());
  EXPECT_TRUE(graph.isNoQuantUpdateable());
  // Setting the no-quant bit makes isAllQuantUpdateable false while isUpdateable stays true.
  EXPECT_FALSE(graph.isAllQuantUpdateable());
  graph.updateGraphPropertyMask(IR_GRAPH_PROPERTY_MASK_NO_QUANT_UPDATABLE, false);
  graph.updateGraphPropertyMask(IR_GRAPH_PROPERTY_MASK_ADAPTER_ONLY_QUANT_UPDATABLE, true);
  EXPECT_TRUE(graph.isAdapterOnlyQuantUpdateable());
  // The adapter-only bit also turns all-quant off.
  EXPECT_FALSE(graph.isAllQuantUpdateable());
  // Clearing keeps every other bit, the upper 32 included.
  graph.updateGraphPropertyMask(IR_GRAPH_PROPERTY_MASK_ADAPTER_ONLY_QUANT_UPDATABLE, false);
  // Only bit 40 and the updatable and float-only bits remain. The expected value implies those two
  // bits together are 1 | 8.
  EXPECT_EQ(graph.getPropertyMask(), (uint64_t{1} << 40) | 1u | 8u);
}

}  // namespace
}  // namespace graph_test
