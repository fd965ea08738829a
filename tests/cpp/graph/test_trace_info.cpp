// Trace operations for callers, framework names, the statistics pass and the trace records that
// the I/O data-type change leaves.
#include "GraphTestSupport.hpp"
#include "ops/TranslationRegistry.hpp"

namespace graph_test {
namespace {

using modeltools::IrTracePairs;
using modeltools::IrTraceTargetPair;
using modeltools::OP;
using modeltools::TENSOR;

// Framework-side pairs: fwA and fwC are ops, fwB and fwW are tensors.
const IrTraceTargetPair fwA{"A", OP}, fwB{"B", TENSOR}, fwC{"C", OP}, fwW{"w", TENSOR};

// Every fixture starts with the op record "p" holding {fwA} and the tensor record "q" holding
// {fwB}, while x and target have none; each case builds its own because a hand-over with removal
// consumes the records.
struct TraceFixture {
  IrGraph graph{"g"};
  std::shared_ptr<IrTensor> x = tensorOf("x", modeltools::IR_TENSOR_TYPE_NATIVE);
  std::shared_ptr<IrTensor> q = tensorOf("q", modeltools::IR_TENSOR_TYPE_NATIVE);
  std::shared_ptr<TestOp> p = testOp("p");
  std::shared_ptr<TestOp> target = testOp("target");
  TraceFixture() {
    graph.addTracePairs(OP, "p", {fwA});
    graph.addTracePairs(TENSOR, "q", {fwB});
  }
};

TEST(UpdateTraceInfo, SourcesOfTheTargetsKindComeFirst) {
  TraceFixture tensors;
  // For tensor targets the tensor sources {q} come first and the op sources {p} second, so x
  // receives {fwB, fwA}, and the nullptr target is passed over without error.
  tensors.graph.updateTraceInfo(std::vector<IrGraph::TensorPtr>{tensors.x, nullptr}, {tensors.q},
                                {tensors.p}, false);
  EXPECT_EQ(tensors.graph.getTracePairs(TENSOR, "x"), (IrTracePairs{fwB, fwA}));
  TraceFixture ops;
  // With op targets the op sources come first, so target gets {fwA, fwB}; the final true drops the
  // sources' own records afterwards.
  ops.graph.updateTraceInfo(std::vector<IrGraph::OpPtr>{ops.target}, {ops.p}, {ops.q}, true);
  EXPECT_EQ(ops.graph.getTracePairs(OP, "target"), (IrTracePairs{fwA, fwB}));
  EXPECT_TRUE(ops.graph.getTracePairs(OP, "p").empty());  // removed after the hand-over
  EXPECT_TRUE(ops.graph.getTracePairs(TENSOR, "q").empty());
  // A target that is also a source loses the record it was just given.
  TraceFixture self;
  // Removal runs after the hand-over, so p first receives its own pairs and then loses them.
  self.graph.updateTraceInfo(std::vector<IrGraph::OpPtr>{self.p}, {self.p}, {self.q}, true);
  EXPECT_TRUE(self.graph.getTracePairs(OP, "p").empty());
}

TEST(UpdateTraceInfo, RefusalsAndUntracedSourcesChangeNothing) {
  TraceFixture fixture;
  IrGraph& graph = fixture.graph;
  const auto before = graph.getTraceInfo();
  // Empty targets, or both source lists empty, throw without changing any record.
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              graph.updateTraceInfo(std::vector<IrGraph::TensorPtr>{}, {fixture.q}, {}, true);
            }),
            "updateTraceInfo: updateTraceInfo called with empty targets list");
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              graph.updateTraceInfo(std::vector<IrGraph::OpPtr>{fixture.target}, {}, {}, true);
            }),
            "updateTraceInfo: updateTraceInfo called with empty sources lists");
  // The only source, target, has no record, so x gains nothing and not even an empty record
  // appears.
  graph.updateTraceInfo(std::vector<IrGraph::TensorPtr>{fixture.x}, {}, {fixture.target}, false);
  EXPECT_EQ(graph.getTraceInfo(), before);
  // removeTraceInfo passes over nullptr and names without a record, such as x, and drops the
  // records of p and q.
  graph.removeTraceInfo(std::vector<IrGraph::OpPtr>{nullptr, fixture.p});
  graph.removeTraceInfo(std::vector<IrGraph::TensorPtr>{fixture.x, fixture.q});
  EXPECT_TRUE(graph.getTraceInfo().opTraceInfo.empty());
  EXPECT_TRUE(graph.getTraceInfo().tensorTraceInfo.empty());
}

TEST(TraceInfo, SetAddAndCollect) {
  IrGraph graph("g");
  // Each named op and tensor gets the pairs; the second call on op1 puts the new fwC ahead of the
  // existing fwA and fwB.
  graph.addTraceInfo({"op1", "op2"}, {"t1"}, {fwA, fwB});
  graph.addTraceInfo({"op1"}, {}, {fwC});
  EXPECT_EQ(graph.getTracePairs(OP, "op1"), (IrTracePairs{fwC, fwA, fwB}));
  // Collection walks the keys in order and unions their pairs: t1 gives {fwA, fwB}, op1 adds only
  // the unseen fwC, and the unknown "none" adds nothing.
  EXPECT_EQ(graph.collectTracePairs({{TENSOR, "t1"}, {OP, "op1"}, {OP, "none"}}),
            (IrTracePairs{fwA, fwB, fwC}));
  const modeltools::IrTraceInfo copy = graph.getTraceInfo();
  IrGraph other("h");
  // Setting a copy on an empty graph reproduces it exactly.
  other.setTraceInfo(copy);
  EXPECT_EQ(other.getTraceInfo(), copy);
  other.setTraceInfo(other.getTraceInfo());  // its own: nothing happens
  EXPECT_EQ(other.getTraceInfo(), copy);
}

TEST(FrameworkNames, DerivedSortedUniqueAndSetOnce) {
  IrGraph graph("g");
  // Names come from the pairs of both lists, split by each pair's kind; conv1 appears twice and is
  // kept once, and the record names conv and w_ir are not included.
  graph.addTracePairs(OP, "conv", {{"conv1", OP}, fwW});
  graph.addTracePairs(TENSOR, "w_ir", {fwW, {"conv1", OP}});
  graph.initializeFwOpTensorNames();
  EXPECT_EQ(graph.getFwOpNames(), (std::vector<std::string>{"conv1"}));
  EXPECT_EQ(graph.getFwTensorNames(), (std::vector<std::string>{"w"}));
  testing::internal::CaptureStdout();
  // Once names are present, initialization and both setters only print a skip notice, so the
  // tensor names stay {"w"} rather than {"other"}.
  graph.initializeFwOpTensorNames();
  graph.setFwOpNames({"conv1"});
  graph.setFwTensorNames({"other"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "initializeFwOpTensorNames: The graph already has a framework op or/and tensor names "
            "recorded. Hence skip to create them from IrGraph.\n"
            "setFwOpNames: The graph already has a framework op names recorded. Hence skip.\n"
            "setFwTensorNames: The graph already has a framework tensor names recorded. Hence "
            "skip.\n");
  EXPECT_EQ(graph.getFwTensorNames(), (std::vector<std::string>{"w"}));
  IrGraph fresh("g");
  // A setter keeps the given order; only derived names are sorted.
  fresh.setFwOpNames({"b", "a"});
  EXPECT_EQ(fresh.getFwOpNames(), (std::vector<std::string>{"b", "a"}));
  // sortedUnique orders by byte value, so the empty string precedes "B", which precedes the
  // lower-case names, and the repeated "b" is kept once.
  EXPECT_EQ(modeltools::sortedUnique({"b", "a", "B", "b", ""}),
            (std::vector<std::string>{"", "B", "a", "b"}));
}

TEST(TraceCompleteness, ReportsEveryDifferenceOnceInOrder) {
  IrGraph graph("g");
  // The graph holds the tensors in, op0_out and unused and the op op0; tensor records exist for
  // in, op0_out and gone, which is not in the graph.
  addInput(graph, "in");
  addChain(graph, "in", 1);
  graph.addTensor(tensorOf("unused", modeltools::IR_TENSOR_TYPE_NATIVE));
  graph.addTracePairs(OP, "op0", {{"conv", OP}, fwW});
  for (const char* name : {"in", "op0_out", "gone"}) graph.addTracePairs(TENSOR, name, {fwW});
  graph.setFwOpNames({"conv", "extra", "extra"});
  graph.setFwTensorNames({"w"});
  testing::internal::CaptureStdout();
  graph.validateTraceInfoCompleteness("s");
  // The record tensor gone is absent from the graph and the framework op extra is in no record, so
  // each is reported, extra once though set twice; the untraced unused draws no warning, and the
  // tensor report precedes the op report.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "validateTraceInfoCompleteness: WARNING: Tensor names in framework tracing record are "
            "not all contained by target irgraph in stage s, please check below tensors:\n"
            "operator(): missing tensor: gone\n"
            "validateTraceInfoCompleteness: WARNING: Op names in source model are not all "
            "contained by framework tracing record in stage s, please check below ops:\n"
            "operator(): missing op: extra\n");
}

// A plain op whose counts are set by the test; the type is registered below under a name only
// this test uses, with a factory that writes into the map it is given.
class CountingOp : public modeltools::ops::IrOp {
 public:
  // Counts come from the attribute map: macs reads "macs" as uint32_t and throws when "fail" is
  // present, while paramsCount returns 5000000000, more than fits in 32 bits.
  CountingOp(const std::string& name, const std::string& type,
             const std::shared_ptr<modeltools::IrAttributes>& attrs)
      : IrOp(name, type, attrs) {}
  uint64_t macs(const AxisOrderPtr&) override {
    if (getAttrsOrEmpty().has("fail")) throw std::runtime_error("macs: refused");
    return getAttrsOrEmpty().getAttr<uint32_t>("macs");
  }
  uint64_t paramsCount(const AxisOrderPtr&) override { return 5000000000ull; }
};

// Runs during static initialization, before any test; the factory writes "touched" into the map it
// receives, which lets the test see whether an op's own map reached it.
const bool probeRegistered = [] {
  modeltools::ops::TranslationRegistry::getInstance().registerTranslationMethod(
      "StatsProbe",
      [](const std::string& name, std::shared_ptr<modeltools::IrAttributes> attrs,
         const modeltools::ops::IrOp::TensorList&, const modeltools::ops::IrOp::TensorList&) {
        attrs->add("touched", true);
        return std::make_shared<CountingOp>(name, "StatsProbe", attrs);
      },
      false);
  return true;
}();

// Ops a, b and c carry MACs 7, 11 and 13, and b is set to fail.
TEST(ReEvalMacsParams, TotalsWarningsAndUntouchedAttributes) {
  ASSERT_TRUE(probeRegistered);
  IrGraph graph("g");
  addInput(graph, "in");
  std::vector<std::shared_ptr<modeltools::IrAttributes>> maps;
  for (const auto& [name, macs, fail] : std::vector<std::tuple<std::string, uint32_t, bool>>{
           {"a", 7, false}, {"b", 11, true}, {"c", 13, false}}) {
    maps.push_back(std::make_shared<modeltools::IrAttributes>());
    maps.back()->add("macs", macs);
    if (fail) maps.back()->add("fail", true);
    graph.addOp(std::make_shared<CountingOp>(name, "StatsProbe", maps.back()), {"in"},
                {name + "_out"});
  }
  testing::internal::CaptureStdout();
  // The failing b is reported and left out of both totals: MACs 7 + 13 = 20 and params 2 ×
  // 5000000000 = 10000000000.
  const auto [macs, params] = graph.reEvalMacsParams();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "reEvalMacsParams: WARNING: Failed to calculate MACs/params for op b: macs: refused\n"
            "reEvalMacsParams: Re-evaluated graph statistics after IrOptimizer optimization "
            "passes:\n"
            "reEvalMacsParams: Total MACs: 20\n"
            "reEvalMacsParams: Total Params Count: 10000000000\n");
  EXPECT_EQ(macs, 20u);
  EXPECT_EQ(params, 10000000000ull);  // 64-bit totals
  // Each op still holds its original map, and none of them gained "touched".
  for (size_t i = 0; i < maps.size(); ++i) {
    EXPECT_EQ(graph.getOps()[i]->getAttrs(), maps[i]);
    EXPECT_FALSE(maps[i]->has("touched"));
  }
  IrGraph empty("e");
  testing::internal::CaptureStdout();
  // An empty graph prints the header and zero totals with no warning.
  EXPECT_EQ(empty.reEvalMacsParams(), (std::pair<uint64_t, uint64_t>{0, 0}));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "reEvalMacsParams: Re-evaluated graph statistics after IrOptimizer optimization "
            "passes:\nreEvalMacsParams: Total MACs: 0\nreEvalMacsParams: Total Params Count: 0\n");
}

TEST(ModifyIoDatatype, BoundaryRecordsFollowTheTensor) {
  IrGraph graph("g");
  addInput(graph, "in");
  addChain(graph, "in", 1);
  // op0_out is retyped APP_READ before the change, and modifyIoDatatype then places a conversion
  // after it.
  graph.updateTensorType("op0_out", modeltools::IR_TENSOR_TYPE_APP_READ);
  graph.addTracePairs(TENSOR, "in", {fwB});
  graph.addTracePairs(TENSOR, "op0_out", {fwW});
  // Each boundary gains a conversion op named from the source type, tensor name and destination
  // type; the input's conversion precedes op0 and the output's follows it.
  graph.modifyIoDatatype({{"in", "float16"}, {"op0_out", "int8"}});
  const std::string inOp = "ZIL_DATATYPE_FLOAT_16_converted_in_ZIL_DATATYPE_FLOAT_32";
  const std::string outOp = "ZIL_DATATYPE_FLOAT_32_converted_op0_out_ZIL_DATATYPE_INT_8";
  EXPECT_EQ(opNames(graph), (std::vector<std::string>{inOp, "op0", outOp}));
  // The new op and the new _converted tensor each receive the boundary tensor's pairs, and the
  // boundary tensor keeps its own.
  EXPECT_EQ(graph.getTracePairs(OP, inOp), (IrTracePairs{fwB}));
  EXPECT_EQ(graph.getTracePairs(TENSOR, "in_converted"), (IrTracePairs{fwB}));
  EXPECT_EQ(graph.getTracePairs(TENSOR, "in"), (IrTracePairs{fwB}));
  EXPECT_EQ(graph.getTracePairs(OP, outOp), (IrTracePairs{fwW}));
  EXPECT_EQ(graph.getTracePairs(TENSOR, "op0_out_converted"), (IrTracePairs{fwW}));
}

}  // namespace
}  // namespace graph_test
