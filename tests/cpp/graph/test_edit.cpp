// Graph edits as C++ sees them: trace hand-over by replace and squash, injection at an index and
// by layout, resize, printing, walking, output hand-over and the name generator.
#include <sstream>

#include "GraphTestSupport.hpp"
#include "graph/OpNameGenerator.hpp"
#include "ops/OpToolkit.hpp"
#include "translator/CustomOp.hpp"

namespace graph_test {
namespace {

using modeltools::IrTracePairs;
using modeltools::IrTraceTargetPair;
using modeltools::OP;
using modeltools::TENSOR;

// These are expected trace entries, each pairing a framework name with a kind. The tests compare
// whole records against them, so the order inside a record matters.
const IrTraceTargetPair fwA{"A", OP}, fwB{"B", OP}, fwC{"C", OP}, fwS{"S", OP}, fwT{"t", TENSOR},
    fwK{"k", TENSOR}, fwO{"o", TENSOR};

// in -> op0 -> op0_out -> op1 -> op1_out
IrGraph& chainOfTwo(IrGraph& graph) {
  addInput(graph, "in");
  addChain(graph, "in", 2);
  return graph;
}

// In every case op1's pairs move into the new op's record, and exactly one op record is left
// afterwards.
TEST(ReplaceTrace, OldPairsGoToTheNewOpsRecord) {
  struct Case {
    const char* newName;
    IrTracePairs newOpPairs;  // the new op's record before, if any
    IrTracePairs expected;    // the new op's record after
  };
  for (const Case& test : std::vector<Case>{
           {"fresh", {}, {fwA}},                // created for the new op
           {"traced", {fwB, fwA}, {fwA, fwB}},  // old pairs first, its own kept
           {"op1", {}, {fwA}},                  // same name: the record stays as it was
       }) {
    IrGraph graph("g");
    chainOfTwo(graph);
    graph.addTracePairs(OP, "op1", {fwA});
    // For "fresh" this adds an empty list. The record still has to exist for the replacement to
    // land in it.
    graph.addTracePairs(OP, test.newName, test.newOpPairs);
    // In the "traced" case the new op had {B, A} and ends with {A, B}. op1's A comes first, and
    // the A already present is not repeated.
    graph.replace(graph.getOp("op1"), testOp(test.newName));
    EXPECT_EQ(graph.getTracePairs(OP, test.newName), test.expected) << test.newName;
    if (std::string(test.newName) != "op1") {
      EXPECT_TRUE(graph.getTracePairs(OP, "op1").empty()) << test.newName;
    }
    EXPECT_EQ(graph.getTraceInfo().opTraceInfo.size(), 1u) << test.newName;
  }
}

// in -> op0 -> mid -> sq (also reading the constant k) -> out -> c1, c2
struct SquashGraph {
  IrGraph graph{"g"};
  // Kept as a member because squash is given the op pointer itself.
  std::shared_ptr<TestOp> squashed = testOp("sq");
  SquashGraph() {
    addInput(graph, "in");
    graph.addOp(testOp("op0"), {"in"}, {"mid"});
    graph.addTensor(tensorOf("k", modeltools::IR_TENSOR_TYPE_STATIC));
    squashed->shapeCount = 1;
    graph.addOp(squashed, {"mid", "k"}, {"out"});
    graph.addOp(testOp("c1"), {"out"}, {"c1_out"});
    graph.addOp(testOp("c2"), {"out"}, {"c2_out"});
    graph.addTracePairs(OP, "sq", {fwS});
    graph.addTracePairs(OP, "op0", {fwA});
    graph.addTracePairs(OP, "c1", {fwC});
    graph.addTracePairs(TENSOR, "mid", {fwT});
    graph.addTracePairs(TENSOR, "k", {fwK});
    graph.addTracePairs(TENSOR, "out", {fwO});
  }
};

// The bool arguments both false remove sq toward its producer op0. op0's record becomes sq's
// pairs, then the constant k's, then its own: {S, K, A}. The tensor "out" takes mid's pair ahead
// of its own: {T, O}. mid and k leave the tensor map together with their records.
TEST(SquashTrace, IntoPreviousHandsEverythingToTheProducer) {
  SquashGraph fixture;
  IrGraph& graph = fixture.graph;
  graph.squash(fixture.squashed, "mid", false, false);
  EXPECT_EQ(opNames(graph), (std::vector<std::string>{"op0", "c1", "c2"}));
  EXPECT_EQ(graph.getTracePairs(OP, "op0"), (IrTracePairs{fwS, fwK, fwA}));
  EXPECT_EQ(graph.getTracePairs(TENSOR, "out"), (IrTracePairs{fwT, fwO}));
  for (const char* gone : {"mid", "k"}) {
    EXPECT_FALSE(graph.hasTensor(gone)) << gone;
    EXPECT_TRUE(graph.getTracePairs(TENSOR, gone).empty()) << gone;
  }
  EXPECT_TRUE(graph.getTracePairs(OP, "sq").empty());
}

// With the first flag true, sq is removed toward its consumers. Its output tensor "out" goes, and
// "mid" takes out's pair ahead of its own: {O, T}.
TEST(SquashTrace, IntoNextHandsTheGrowingListToEachConsumer) {
  SquashGraph fixture;
  IrGraph& graph = fixture.graph;
  graph.squash(fixture.squashed, "mid", true, false);
  EXPECT_EQ(opNames(graph), (std::vector<std::string>{"op0", "c1", "c2"}));
  // c1 and c2 in address order; the one visited second also holds the first one's pairs.
  const bool c1First = graph.getOp("c1") < graph.getOp("c2");
  // The first consumer visited gets {S, O} plus its own pairs. The second gets that same growing
  // list, so it ends up with C either way. For example, if c2 comes first it gets {S, O}, and c1
  // then gets {S, O, C}.
  const IrTracePairs first = c1First ? IrTracePairs{fwS, fwO, fwC} : IrTracePairs{fwS, fwO};
  const IrTracePairs second = c1First ? IrTracePairs{fwS, fwO, fwC} : IrTracePairs{fwS, fwO, fwC};
  EXPECT_EQ(graph.getTracePairs(OP, c1First ? "c1" : "c2"), first);
  EXPECT_EQ(graph.getTracePairs(OP, c1First ? "c2" : "c1"), second);
  EXPECT_EQ(graph.getTracePairs(TENSOR, "mid"), (IrTracePairs{fwO, fwT}));
  EXPECT_FALSE(graph.hasTensor("out"));
  EXPECT_TRUE(graph.hasTensor("k"));  // detached, left in the map
  EXPECT_TRUE(graph.getTensor("k")->getConsumers().empty());
  EXPECT_TRUE(graph.getTracePairs(OP, "sq").empty());
}

// Index 0 and 1 place x before op0 or before op1. Index 99 is past the two ops, so x is appended
// at the end.
TEST(InjectAtIndex, PositionIsTheIndexOrTheEnd) {
  for (const uint64_t index : {uint64_t{0}, uint64_t{1}, uint64_t{99}}) {
    IrGraph graph("g");
    chainOfTwo(graph);
    graph.injectAtIndex(testOp("x"), "op0_out", "x_out", index);
    const std::vector<std::string> expected =
        index == 0   ? std::vector<std::string>{"x", "op0", "op1"}
        : index == 1 ? std::vector<std::string>{"op0", "x", "op1"}
                     : std::vector<std::string>{"op0", "op1", "x"};
    EXPECT_EQ(opNames(graph), expected) << index;
  }
  IrGraph graph("g");
  chainOfTwo(graph);
  // A missing tensor raises std::invalid_argument with this exact text, its prefix appearing
  // twice. A null op instead raises std::runtime_error.
  EXPECT_EQ(errorText<std::invalid_argument>(
                [&] { graph.injectAtIndex(testOp("x"), "nope", "x_out", 0); }),
            "injectAtIndex: injectAtIndex: tensor 'nope' not found in graph.");
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.injectAtIndex(nullptr, "in", "x_out", 0); }),
            "injectAtIndex: Invalid op");
}

// Each case calls one of three members through a pointer. The permute name is the input's name
// plus "." plus the target format. Example: NHWC dims {1,2,3,4} move the last axis to position 1,
// giving {1,4,2,3}.
TEST(InjectPermuteByLayout, FormatAndRankChooseThePermute) {
  using Member = void (IrGraph::*)(const IrGraph::TensorPtr&, const IrGraph::OpPtr&);
  struct Case {
    Member member;
    AxisFormat format;
    std::vector<uint32_t> dims;
    const char* permuteName;  // empty: nothing injected
    std::vector<uint32_t> permutedDims;
  };
  const Member first = &IrGraph::injectPermuteToChannelFirst;
  const Member last = &IrGraph::injectPermuteToChannelLast;
  const Member ncf = &IrGraph::injectPermuteToNcf;
  // NONTRIVIAL counts as channel-last only at rank 5. NC, ANY, NOT_YET_DEFINED and HWIO inject
  // nothing.
  const std::vector<Case> cases = {
      {first, AxisFormat::NHWC, {1, 2, 3, 4}, "in.NCHW", {1, 4, 2, 3}},
      {first, AxisFormat::NONTRIVIAL, {1, 2, 3, 4, 5}, "in.NCDHW", {1, 5, 2, 3, 4}},
      {last, AxisFormat::NCHW, {1, 2, 3, 4}, "in.NHWC", {1, 3, 4, 2}},
      {last, AxisFormat::NCDHW, {1, 2, 3, 4, 5}, "in.NDHWC", {1, 3, 4, 5, 2}},
      {last, AxisFormat::NCF, {1, 2, 3}, "in.NFC", {1, 3, 2}},
      {ncf, AxisFormat::NFC, {1, 2, 3}, "in.NCF", {1, 3, 2}},
      {last, AxisFormat::NONTRIVIAL, {1, 2, 3}, "", {}},
      {first, AxisFormat::NC, {1, 2}, "", {}},
      {last, AxisFormat::ANY, {1, 2, 3, 4}, "", {}},
      {ncf, AxisFormat::NOT_YET_DEFINED, {1, 2, 3}, "", {}},
      {first, AxisFormat::HWIO, {1, 2, 3, 4}, "", {}},
  };
  for (const auto& test : cases) {
    IrGraph graph("g");
    auto input =
        std::make_shared<IrTensor>("in", test.dims, ZIL_DATATYPE_FLOAT_32, test.format,
                                   modeltools::IR_TENSOR_TYPE_APP_WRITE, std::vector<uint32_t>{});
    graph.addTensor(input);
    auto consumer = testOp("user");
    graph.addOp(consumer, {"in"}, {"user_out"});
    (graph.*test.member)(input, consumer);
    const std::string name = test.permuteName;
    if (name.empty()) {
      // The rank is streamed with the failure because several no-op cases share an empty name.
      EXPECT_EQ(opNames(graph), (std::vector<std::string>{"user"})) << test.dims.size();
      continue;
    }
    EXPECT_EQ(opNames(graph), (std::vector<std::string>{name, "user"}));
    EXPECT_EQ(graph.getTensor(name)->dims(), test.permutedDims) << name;
    // The consumer's first input is rewired to the permute's output.
    EXPECT_EQ(consumer->getInputs().front()->name(), name);
  }
}

// "in" is listed before each bad entry, yet its dims stay {1, 4}. All names are therefore checked
// before any tensor is resized.
TEST(Resize, RefusalsComeBeforeAnyChange) {
  IrGraph graph("g");
  chainOfTwo(graph);
  graph.addTensor(tensorOf("native", modeltools::IR_TENSOR_TYPE_NATIVE));
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              graph.resize({{"in", {2, 8}}, {"zz", {1}}});
            }),
            "resize: Unable to resize the graph as it has no tensor zz referred to as input.");
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              graph.resize({{"in", {2, 8}}, {"native", {1}}});
            }),
            "resize: Tensor native is not an input to the graph. Resize shall be done only when "
            "the inputs to graph are modified.");
  EXPECT_EQ(graph.getTensor("in")->dims(), (std::vector<uint32_t>{1, 4}));
}

// Resizing an input nobody reads changes only that tensor. Resizing "in" reshapes every downstream
// op's output and rebuilds the Zil op config.
TEST(Resize, ConsumedInputsReshapeEveryOpAndDropStaleRecords) {
  IrGraph graph("g");
  addInput(graph, "in");
  addInput(graph, "unused");
  for (const char* name : {"a", "b"}) {
    graph.addOp(std::make_shared<modeltools::ops::IrOp>(
                    name, "Cast", std::make_shared<modeltools::IrAttributes>()),
                {name == std::string("a") ? "in" : "a_out"}, {std::string(name) + "_out"});
  }
  // The config pointer is fetched again after the resize, not reused, because the record is
  // rebuilt.
  const Zil_OpConfig_t* before = graph.getZilOp("b");
  ASSERT_EQ(before->outputs[0].dimensions[1], 4u);
  graph.resize({{"unused", {3, 3}}});  // nothing reads it: only its own shape changes
  EXPECT_EQ(graph.getTensor("unused")->dims(), (std::vector<uint32_t>{3, 3}));
  EXPECT_EQ(graph.getTensor("b_out")->dims(), (std::vector<uint32_t>{1, 4}));
  graph.resize({{"in", {2, 8}}});
  EXPECT_EQ(graph.getTensor("b_out")->dims(), (std::vector<uint32_t>{2, 8}));
  const Zil_OpConfig_t* after = graph.getZilOp("b");
  EXPECT_EQ(after->outputs[0].dimensions[0], 2u);
  EXPECT_EQ(after->outputs[0].dimensions[1], 8u);
}

// The custom op's output shape comes from its output_dim0 attribute {5, 6}, so resizing the input
// to {2, 8} does not change it.
TEST(Resize, CustomOpKeepsItsGivenOutputShapes) {
  IrGraph graph("g");
  addInput(graph, "in");
  auto attrs = std::make_shared<modeltools::IrAttributes>();
  attrs->add("custom_type", std::string("Mine"));
  attrs->add("package_name", std::string("pkg"));
  attrs->add("output_dim0", modeltools::ops::makeUint32Tensor("d0", {2}, {5, 6}));
  graph.addOp(std::make_shared<modeltools::ops::CustomOp>("custom", attrs), {"in"}, {"c_out"});
  graph.resize({{"in", {2, 8}}});
  EXPECT_EQ(graph.getTensor("c_out")->dims(), (std::vector<uint32_t>{5, 6}));
}

// The text must match exactly, including the op's address, blank lines and "inType" without a
// space.
TEST(Print, ListsOpsAndTheirTensors) {
  IrGraph graph("g");
  addInput(graph, "in");
  graph.addOp(testOp("op0", "Relu"), {"in"}, {"out"});
  testing::internal::CaptureStdout();
  graph.print();
  const std::string text = testing::internal::GetCapturedStdout();
  std::ostringstream address;
  // The address is formatted as const void* so it matches how print writes it.
  address << static_cast<const void*>(graph.getOp("op0").get());
  EXPECT_EQ(text,
            "print: IrGraph\n"
            "print: Op: " +
                address.str() +
                "\n"
                "print: Op: op0\n\n"
                "print: OpType: Relu\n\n"
                "print: Input in\n\n"
                "print: Input Name: inType : ZIL_DATATYPE_FLOAT_32\n\n"
                "print: Output out\n\n"
                "print: Output Name: outType : ZIL_DATATYPE_FLOAT_32\n\n");
}

// Graph inputs are visited in the order they were added, then ops in list order. Every call gets
// the same context pointer.
TEST(Accept, VisitsInputsThenOpsInOrder) {
  struct Recorder : modeltools::IrGraphVisitor {
    std::vector<std::string> seen;
    std::string visitGraphInput(const std::shared_ptr<IrTensor>& tensor, void* context) override {
      seen.push_back("in:" + tensor->name() + *static_cast<std::string*>(context));
      return {};
    }
    std::string visitGraphOp(const IrGraph::OpPtr& op, void* context) override {
      seen.push_back("op:" + op->getName() + *static_cast<std::string*>(context));
      return {};
    }
  } recorder;
  IrGraph graph("g");
  chainOfTwo(graph);
  addInput(graph, "in2");
  std::string mark = "!";
  graph.accept(recorder, &mark);
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"in:in!", "in:in2!", "op:op0!", "op:op1!"}));
}

// A tensor that is not a graph output hands over nothing, so spare keeps its native type.
TEST(TransferGraphOutputTensor, OnlyAnOutputHandsItsPlaceOver) {
  IrGraph graph("g");
  auto out = tensorOf("out", modeltools::IR_TENSOR_TYPE_APP_READ);
  auto other = tensorOf("other", modeltools::IR_TENSOR_TYPE_APP_READ);
  auto native = tensorOf("native", modeltools::IR_TENSOR_TYPE_NATIVE);
  auto spare = tensorOf("spare", modeltools::IR_TENSOR_TYPE_NATIVE);
  for (const auto& tensor : {out, other, native, spare}) graph.addTensor(tensor);
  graph.transferGraphOutputTensor(native, spare);  // not an output: nothing happens
  EXPECT_EQ(spare->getTensorType(), modeltools::IR_TENSOR_TYPE_NATIVE);
  graph.transferGraphOutputTensor(out, native);
  // native takes out's place at the front of the output list. out drops off the list but keeps its
  // APP_READ type.
  EXPECT_EQ(tensorNames(graph.getOutputTensorsOfGraph()),
            (std::vector<std::string>{"native", "other"}));
  EXPECT_EQ(native->getTensorType(), modeltools::IR_TENSOR_TYPE_APP_READ);
  EXPECT_EQ(out->getTensorType(), modeltools::IR_TENSOR_TYPE_APP_READ);
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.transferGraphOutputTensor(out, nullptr); }),
            "transferGraphOutputTensor: transferGraphOutputTensor called with null tensor "
            "pointer");
}

// The result is true only when a static input feeds an APP_READ output whose dims match the
// input's {1, 4}. A native output, swapped dims {4, 1} or a non-static input each give false. The
// op is never added to the graph.
TEST(ProducesStaticOutput, ConstantStraightOntoAnEqualGraphOutput) {
  struct Case {
    modeltools::IrTensorType inputType;
    modeltools::IrTensorType outputType;
    std::vector<uint32_t> outputDims;
    bool expected;
  };
  const auto STATIC = modeltools::IR_TENSOR_TYPE_STATIC;
  const auto READ = modeltools::IR_TENSOR_TYPE_APP_READ;
  const auto NATIVE = modeltools::IR_TENSOR_TYPE_NATIVE;
  for (const Case& test : std::vector<Case>{{STATIC, READ, {1, 4}, true},
                                            {STATIC, NATIVE, {1, 4}, false},
                                            {STATIC, READ, {4, 1}, false},
                                            {NATIVE, READ, {1, 4}, false}}) {
    IrGraph graph("g");
    std::shared_ptr<IrTensor> input;
    if (test.inputType == STATIC) {
      input = modeltools::ops::makeUint32Tensor("in", {1, 4}, {1, 2, 3, 4});
    } else {
      input = tensorOf("in", test.inputType);
    }
    auto output = tensorOf("out", test.outputType, test.outputDims);
    auto op = testOp("op");
    op->addInputTensor(input);
    op->addOutputTensor(output);
    EXPECT_EQ(graph.producesStaticOutput(op), test.expected);
  }
  IrGraph graph("g");
  // A null op, or an op with no tensors, gives false rather than throwing.
  EXPECT_FALSE(graph.producesStaticOutput(nullptr));
  EXPECT_FALSE(graph.producesStaticOutput(testOp("bare")));
}

// A name passed through getOpName is recorded as used, so the next generated name skips conv_2 and
// yields conv_3. The number comes from the op type's counter, not from the prefix.
TEST(OpNameGenerator, CountersSkipUsedNames) {
  modeltools::OpNameGenerator names;
  EXPECT_EQ(names.generateUniqueName("conv", "Conv"), "conv_0");
  EXPECT_EQ(names.generateUniqueName("conv", "Conv"), "conv_1");
  EXPECT_EQ(names.getOpName("Conv", "", testOp("conv_2")), "conv_2");
  EXPECT_EQ(names.generateUniqueName("conv", "Conv"), "conv_3");
  EXPECT_EQ(names.generateUniqueName("other", "Conv"), "other_3");  // one counter per type
  EXPECT_EQ(names.getOpName("Relu", "", testOp("")), "Relu_0");
  EXPECT_EQ(names.getOpName("Relu", "act", testOp("")), "act_0");
  EXPECT_EQ(errorText<std::invalid_argument>([&] { names.generateUniqueName("", "Conv"); }),
            "namePrefixStr and opType must not be empty");
  EXPECT_EQ(errorText<std::runtime_error>([&] { names.getOpName("Conv", "", nullptr); }),
            "getOpName: Op does not exist!");
  modeltools::OpNameGenerator crowded;
  // Names t_0 to t_10000 are all taken, so generation gives up after 10000 tries and leaves the T
  // counter at 10000.
  for (int i = 0; i <= 10000; ++i) crowded.getOpName("T", "", testOp("t_" + std::to_string(i)));
  EXPECT_EQ(errorText<std::runtime_error>([&] { crowded.generateUniqueName("t", "T"); }),
            "Failed to generate unique name after 10000 attempts");
  EXPECT_EQ(crowded.getOpTypeCounters().at("T"), 10000);
}

// The examples show the rules. A prefix and suffix give "p_n_0". The underscore flag with a
// fallback gives "_n_f". An empty name falls back to the type, giving "Add_0". A "/" suffix is
// replaced by the fallback, or dropped if there is none. A plain suffix is appended.
TEST(OpNameGenerator, ComposeOpNameRules) {
  struct Case {
    const char* name;
    bool underscore;
    const char* prefix;
    const char* suffix;
    const char* fallback;
    const char* expected;
  };
  modeltools::OpNameGenerator names;
  for (const Case& test : std::vector<Case>{
           {"n", false, "p", "s", "f", "p_n_0"},
           {"n", true, "", "", "f", "_n_f"},
           {"", false, "", "", "", "Add_0"},
           {"n", false, "", "/", "f", "n_f"},
           {"n", false, "", "/", "", "n"},
           {"n", false, "", "s", "f", "n_s"},
           {"n", false, "", "s", "f", "n_s"},  // recorded, not checked
       }) {
    EXPECT_EQ(names.composeOpName("Add", test.name, test.underscore, test.prefix, test.suffix,
                                  test.fallback),
              test.expected);
  }
  // Composed names are recorded in the used set even though a repeat is returned unchanged.
  EXPECT_TRUE(names.getUsedNames().contains("n_s"));
}

}  // namespace
}  // namespace graph_test
