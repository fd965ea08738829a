// Graph inputs and outputs, neighbouring ops, op positions, source-op info and clearing; the op
// sequence index.
#include <algorithm>
#include <functional>
#include <iostream>
#include <sstream>

#include "GraphTestSupport.hpp"
#include "graph/OpSequence.hpp"

namespace graph_test {
namespace {

using namespace modeltools;

// Captures what the graph writes to standard output.
class StdoutCapture {
 public:
  // Member order matters here. buffer_ is declared before previous_, so it already exists when
  // previous_'s initializer hands its buffer to std::cout. rdbuf returns the buffer it replaces,
  // and that buffer is kept for the destructor.
  StdoutCapture() : previous_(std::cout.rdbuf(buffer_.rdbuf())) {}
  // The saved buffer is restored in the destructor body, which runs before buffer_ is destroyed,
  // so std::cout never points at a destroyed buffer.
  ~StdoutCapture() { std::cout.rdbuf(previous_); }
  std::string text() const { return buffer_.str(); }

 private:
  std::ostringstream buffer_;
  std::streambuf* previous_;
};

// Only a tensor that is not a graph input and has no consumers is promoted. unused_in keeps its
// input type. The static c and the chain's last output op1_out become APP_READ outputs. already,
// an output from the start, is neither named in the message nor added twice.
TEST(GraphOutputs, ZeroConsumerTensorsBecomeOutputsOnce) {
  IrGraph graph("g");
  addInput(graph, "in");
  addInput(graph, "unused_in");
  graph.addTensor(ops_test::floatStaticTensor("c", {1}));
  graph.addTensor(tensorOf("already", IR_TENSOR_TYPE_APP_READ));
  addChain(graph, "in", 2);
  {
    StdoutCapture capture;
    graph.setZeroConsumersTensorsAsGraphOutput();
    // The message names only the tensors this call promoted, in the order they were appended to
    // the output list.
    EXPECT_EQ(capture.text(),
              "setZeroConsumersTensorsAsGraphOutput: Added zero-consumer tensors as graph "
              "outputs: c, op1_out\n");
  }
  // already comes first because adding an APP_READ tensor put it on the output list before the
  // promotion ran.
  EXPECT_EQ(tensorNames(graph.getOutputTensorsOfGraph()),
            (std::vector<std::string>{"already", "c", "op1_out"}));
  EXPECT_EQ(graph.getTensor("c")->getTensorType(), IR_TENSOR_TYPE_APP_READ);
  EXPECT_EQ(graph.getTensor("unused_in")->getTensorType(), IR_TENSOR_TYPE_APP_WRITE);
  // A second call finds nothing left to promote and prints nothing, so the call can be repeated.
  StdoutCapture capture;
  graph.setZeroConsumersTensorsAsGraphOutput();
  EXPECT_EQ(capture.text(), "");
}

TEST(GraphOutputs, OrderByNames) {
  IrGraph graph("g");
  for (const char* name : {"a", "b", "c"}) graph.addTensor(tensorOf(name, IR_TENSOR_TYPE_APP_READ));
  // Names are written over the output list by position, so the list is reordered without adding or
  // removing entries.
  graph.setGraphOutputTensorNamesInOrder({"c", "b", "a"});
  EXPECT_EQ(tensorNames(graph.getOutputTensorsOfGraph()),
            (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(graph.getGraphOutputNames(), (std::vector<std::string>{"c", "b", "a"}));

  // Fewer names: the tail keeps what it held, so an output can appear twice.
  graph.setGraphOutputTensorNamesInOrder({"a"});
  EXPECT_EQ(tensorNames(graph.getOutputTensorsOfGraph()),
            (std::vector<std::string>{"a", "b", "a"}));

  // Names are written one at a time. b lands at position 0 before x is found missing, so the
  // failure leaves a partly rewritten list. Meanwhile getGraphOutputNames still reports the last
  // call that succeeded, {a}.
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              graph.setGraphOutputTensorNamesInOrder({"b", "x"});
            }),
            "setGraphOutputTensorNamesInOrder: Error: Onnx output Tensor: x missing in converted "
            "graph");
  EXPECT_EQ(tensorNames(graph.getOutputTensorsOfGraph()),
            (std::vector<std::string>{"b", "b", "a"}));
  EXPECT_EQ(graph.getGraphOutputNames(), std::vector<std::string>{"a"});

  // More names than outputs is refused before anything is written, as the unchanged list below
  // shows.
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              graph.setGraphOutputTensorNamesInOrder({"a", "b", "a", "b"});
            }),
            "setGraphOutputTensorNamesInOrder: Got 4 output names but the graph has only 3 "
            "outputs");
  EXPECT_EQ(tensorNames(graph.getOutputTensorsOfGraph()),
            (std::vector<std::string>{"b", "b", "a"}));
}

TEST(GraphOutputs, ReplaceGraphOutputTensorByNameOrAppend) {
  IrGraph graph("g");
  auto a = tensorOf("a", IR_TENSOR_TYPE_APP_READ);
  graph.addTensor(a);
  graph.addTensor(tensorOf("b", IR_TENSOR_TYPE_APP_READ));
  // The tensor passed as the old output is a fresh object; only its name, b, has to match an
  // entry.
  graph.replaceGraphOutputTensor(tensorOf("new", IR_TENSOR_TYPE_NATIVE),
                                 tensorOf("b", IR_TENSOR_TYPE_NATIVE));  // matched by name
  // A null old tensor, like a name not on the list, appends the new tensor at the end instead of
  // replacing one.
  graph.replaceGraphOutputTensor(tensorOf("x", IR_TENSOR_TYPE_NATIVE), nullptr);
  graph.replaceGraphOutputTensor(tensorOf("y", IR_TENSOR_TYPE_NATIVE),
                                 tensorOf("absent", IR_TENSOR_TYPE_NATIVE));
  EXPECT_EQ(tensorNames(graph.getOutputTensorsOfGraph()),
            (std::vector<std::string>{"a", "new", "x", "y"}));
}

TEST(GraphTensorsQueries, RemoveUnusedAndNonNullTensors) {
  IrGraph graph("g");
  addInput(graph, "in");
  addInput(graph, "unused");
  graph.addTensor(tensorOf("null", IR_TENSOR_TYPE_NULL));
  addChain(graph, "in", 1);
  // Only the NULL-typed tensor is left out; unused counts although nothing consumes it.
  EXPECT_EQ(tensorNames(graph.getNonNullTensors()),
            (std::vector<std::string>{"in", "op0_out", "unused"}));
  // Removal works on the tensor map. The consumer-less input and the NULL tensor leave the map,
  // while the input list keeps its own references, as the size check below shows.
  graph.removeUnusedTensors();
  EXPECT_FALSE(graph.hasTensor("unused"));
  EXPECT_FALSE(graph.hasTensor("null"));
  EXPECT_TRUE(graph.hasTensor("in"));
  EXPECT_TRUE(graph.hasTensor("op0_out"));
  EXPECT_EQ(graph.getInputTensorsToGraph().size(), 2u);  // still an input
}

TEST(GraphNeighbours, InputAndOutputNodesAndTypes) {
  IrGraph graph("g");
  addInput(graph, "in");
  graph.addTensor(ops_test::floatStaticTensor("w", {1, 2, 3, 4}));
  graph.addOp(testOp("p", "Producer"), {"in"}, {"t"});
  auto mid = testOp("mid", "Mid");
  mid->shapeCount = 1;
  graph.addOp(mid, {"in", "t", "w", "t"}, {"m"});
  graph.addOp(testOp("c1", "Zeta"), {"m"}, {"o1"});
  graph.addOp(testOp("c2", "Alpha"), {"m"}, {"o2"});
  graph.addOp(testOp("c3", "Zeta"), {"m"}, {"o3"});

  // There is one entry per input position, repeats included. in and the static w have no producing
  // op and give null, while both uses of t give p.
  const auto inputNodes = graph.getOpInputNodes(mid);
  ASSERT_EQ(inputNodes.size(), 4u);
  EXPECT_EQ(inputNodes[0], nullptr);  // a graph input has no producer
  EXPECT_EQ(inputNodes[1], graph.getOp("p"));
  EXPECT_EQ(inputNodes[2], nullptr);
  EXPECT_EQ(inputNodes[3], graph.getOp("p"));
  // The type query drops null producers and repeats, so four input positions give a single type.
  EXPECT_EQ(graph.getInputOpTypes(mid), std::vector<std::string>{"Producer"});

  auto outputNodes = graph.getOpOutputNodes(mid);
  // The three consumer ops come back ordered by pointer value.
  EXPECT_EQ(outputNodes.size(), 3u);
  EXPECT_TRUE(std::is_sorted(outputNodes.begin(), outputNodes.end()));
  // Types are deduplicated and sorted by name: c1 and c3 are both Zeta, but Zeta appears once,
  // after Alpha.
  EXPECT_EQ(graph.getOutputOpTypes(mid), (std::vector<std::string>{"Alpha", "Zeta"}));
  // c1's output o1 has no consumers, so the result is an empty list rather than an error.
  EXPECT_TRUE(graph.getOutputOpTypes(graph.getOp("c1")).empty());

  EXPECT_EQ(tensorNames(graph.getOpOutputTensors("mid")), std::vector<std::string>{"m"});
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.getOpOutputTensors("none"); }),
            "getOpOutputTensors: Op none doesn't exist in the graph");

  // An empty op is refused under the name of the query that was asked.
  const IrGraph::OpPtr none;
  for (const auto& [method, call] : std::vector<std::pair<std::string, std::function<void()>>>{
           {"getOpOutputNodes", [&] { graph.getOpOutputNodes(none); }},
           {"getOpInputNodes", [&] { graph.getOpInputNodes(none); }},
           {"getOutputOpTypes", [&] { graph.getOutputOpTypes(none); }},
           {"getInputOpTypes", [&] { graph.getInputOpTypes(none); }}}) {
    // Each query reports the refusal under its own name.
    EXPECT_EQ(errorText<std::runtime_error>(call), method + ": Invalid op");
  }
}

TEST(GraphOpOrder, IndexAndMove) {
  IrGraph graph("g");
  addInput(graph, "in");
  addChain(graph, "in", 3);
  const auto first = graph.getOp("op0");
  // Positions follow the op order: op2, the third op added, is at 2.
  EXPECT_EQ(graph.getOpIndex(graph.getOp("op2")), 2u);
  // An op not in the graph gives the op count, 3, rather than an error.
  EXPECT_EQ(graph.getOpIndex(testOp("stray")), 3u);

  // With three ops the valid targets are 0 to 2. Both failures below leave the order untouched.
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.moveOptoIndex(first, 3); }),
            "moveOptoIndex: Invalid insertion index 3 for op op0");
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.moveOptoIndex(testOp("stray"), 0); }),
            "moveOptoIndex: Op stray not found in graph");
  EXPECT_EQ(opNames(graph), (std::vector<std::string>{"op0", "op1", "op2"}));
  // Moving to 2 takes op0 out and puts it at position 2 of the remaining list, so it ends last.
  graph.moveOptoIndex(first, 2);
  EXPECT_EQ(opNames(graph), (std::vector<std::string>{"op1", "op2", "op0"}));
  EXPECT_EQ(graph.getOpIndex(first), 2u);
  graph.moveOptoIndex(first, 0);
  EXPECT_EQ(opNames(graph), (std::vector<std::string>{"op0", "op1", "op2"}));
}

TEST(GraphSourceInfo, AddSrcOpInfoKeepsTheFirstAndClearKeepsLists) {
  IrGraph graph("g", std::make_shared<IrAxisOrder>(), {{"in", InputType::IR_INPUT_TYPE_IMAGE}},
                uint64_t{1});
  graph.addSrcOpInfo("op", {"i1"}, {"o1"});
  // A second record for the same op name is ignored, so the first inputs and outputs stay.
  graph.addSrcOpInfo("op", {"i2"}, {"o2"});
  EXPECT_EQ(graph.getSrcOpInfo().at("op").at("inputs"), std::vector<std::string>{"i1"});
  EXPECT_EQ(graph.getSrcOpInfo().at("op").at("outputs"), std::vector<std::string>{"o1"});

  addInput(graph, "in");
  addChain(graph, "in", 2);
  graph.addGraphOutputName("op1_out");
  graph.addTracePairs(OP, "op0", {{"fw", OP}});
  // clear empties the tensor map, the ops with their name lookup, and the source-op info. It keeps
  // the input list, the output names, the trace info, the input types and the updateable flag.
  graph.clear();
  EXPECT_TRUE(graph.getTensorMap().empty());
  EXPECT_TRUE(graph.getOps().empty());
  EXPECT_FALSE(graph.hasOp("op0"));
  EXPECT_TRUE(graph.getSrcOpInfo().empty());
  // The input list still holds in although the tensor map is empty.
  EXPECT_EQ(tensorNames(graph.getInputTensorsToGraph()), std::vector<std::string>{"in"});
  EXPECT_EQ(graph.getGraphOutputNames(), std::vector<std::string>{"op1_out"});
  EXPECT_EQ(graph.getTraceInfo().opTraceInfo.size(), 1u);
  EXPECT_EQ(graph.getInputType("in"), InputType::IR_INPUT_TYPE_IMAGE);
  EXPECT_TRUE(graph.isUpdateable());
  // The cleared graph takes the same op names again.
  addInput(graph, "x");
  addChain(graph, "x", 1);
  EXPECT_TRUE(graph.hasOp("op0"));
}

// The position tree stays in step with the list through appends, insertions (many at one spot),
// moves, replacements and erasures, and with repeats of one op.
TEST(OpSequence, PositionsStayInStep) {
  OpSequence sequence;
  std::vector<std::shared_ptr<ops::IrOp>> reference;
  std::vector<std::shared_ptr<ops::IrOp>> pool;
  for (int i = 0; i < 8; ++i) pool.push_back(testOp("p" + std::to_string(i)));
  auto check = [&](const char* step) {
    ASSERT_EQ(sequence.ops(), reference) << step;
    ASSERT_EQ(sequence.size(), reference.size()) << step;
    for (size_t i = 0; i < reference.size(); ++i) EXPECT_EQ(sequence.at(i), reference[i]) << step;
    for (const auto& op : pool) {
      const auto first = std::find(reference.begin(), reference.end(), op);
      EXPECT_EQ(sequence.indexOf(op.get()), static_cast<size_t>(first - reference.begin())) << step;
      EXPECT_EQ(sequence.contains(op.get()), first != reference.end()) << step;
    }
  };
  for (int i = 0; i < 4; ++i) {
    sequence.append(pool[i]);
    reference.push_back(pool[i]);
  }
  check("append");
  for (int i = 0; i < 60; ++i) {  // always between the same two neighbours
    auto op = testOp("x" + std::to_string(i));
    pool.push_back(op);
    sequence.insert(2, op);
    reference.insert(reference.begin() + 2, op);
  }
  check("insert in the middle");
  for (int i = 0; i < 30; ++i) {
    sequence.insert(0, pool[4 + (i % 4)]);
    reference.insert(reference.begin(), pool[4 + (i % 4)]);
  }
  check("insert at the front, with repeats");
  sequence.move(0, reference.size() - 1);
  std::rotate(reference.begin(), reference.begin() + 1, reference.end());
  check("move");
  EXPECT_EQ(sequence.replaceAll(pool[5].get(), pool[0]),
            static_cast<size_t>(std::count(reference.begin(), reference.end(), pool[5])));
  std::replace(reference.begin(), reference.end(), pool[5], pool[0]);
  check("replace");
  EXPECT_EQ(sequence.eraseAll(pool[0].get()),
            static_cast<size_t>(std::count(reference.begin(), reference.end(), pool[0])));
  std::erase(reference, pool[0]);
  check("erase all");
  sequence.erase(3);
  reference.erase(reference.begin() + 3);
  check("erase one");
  sequence.clear();
  reference.clear();
  check("clear");
}

}  // namespace
}  // namespace graph_test
