// Adding ops: by names, with shapes, by type and already linked; lookups.
#include <sstream>
#include <string>
#include <utility>

#include "GraphTestSupport.hpp"
#include "ops/layout/SparseOps.hpp"

namespace graph_test {
namespace {

using namespace modeltools;

// What a rejected call must leave as it was: tensors with their fields and links, ops in order
// with the input axis formats they recorded, the graph input and output counts.
std::string snapshot(const IrGraph& graph) {
  // Each tensor contributes its streamed text, its axis format as a number, its sparse layout, its
  // producer's name (empty without one) and its consumers' names, so a change to any link or to
  // these fields alters the string.
  std::ostringstream text;
  for (const auto& [name, tensor] : graph.getTensorMap()) {
    text << *tensor << static_cast<int64_t>(tensor->axisFormat()) << " "
         << tensor->getSparseParams().layout << "<-"
         << (tensor->getProducer() ? tensor->getProducer()->getName() : "") << "->";
    for (const auto& consumer : tensor->getConsumers()) text << consumer->getName() << ",";
    text << ";";
  }
  // Op order and each op's stored input axis formats; a failed call that reordered ops or stored
  // formats on a graph op would change this part.
  for (const auto& op : graph.getOps()) {
    text << op->getName() << "(";
    for (const int32_t format : op->getStoredInputAxisFormats()) text << format << ",";
    text << ") ";
  }
  // The two counts are written back to back: one graph input and no outputs append "10".
  text << graph.getInputTensorsToGraph().size() << graph.getOutputTensorsOfGraph().size();
  return text.str();
}

TEST(AddOpByNames, LinksInputsAndCreatesOutputs) {
  IrGraph graph("g");
  addInput(graph, "in");
  graph.addTensor(tensorOf("other", IR_TENSOR_TYPE_NATIVE, {7}));
  auto op = testOp("a");
  // Two {2, 3} shapes for the two output names; the data-type count stays -1, so the plain op's
  // defaults apply.
  op->shapeCount = 2;
  // The formats go to the outputs in order: x gets NC and y gets NF. The input "in" is named
  // twice.
  graph.addOp(op, {"in", "in"}, {"x", "y"}, {AxisFormat::NC, AxisFormat::NF});
  EXPECT_TRUE(op->isCanonicalized());
  EXPECT_EQ(op->getInputs().size(), 2u);                        // a repeated name links twice ...
  EXPECT_EQ(graph.getTensor("in")->getConsumers().size(), 1u);  // ... and consumes once
  const auto x = graph.getTensor("x");
  ASSERT_TRUE(x);
  EXPECT_EQ(x->getProducer(), op);
  EXPECT_EQ(x->dims(), (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(x->dataType(), ZIL_DATATYPE_FLOAT_32);
  EXPECT_EQ(x->axisFormat(), AxisFormat::NC);
  // Only axisFormat takes the listed format; srcAxisFormat is left NOT_YET_DEFINED.
  EXPECT_EQ(x->srcAxisFormat(), AxisFormat::NOT_YET_DEFINED);
  // New outputs are NATIVE whatever the input's APP_WRITE type.
  EXPECT_EQ(x->getTensorType(), IR_TENSOR_TYPE_NATIVE);
  EXPECT_EQ(graph.getTensor("y")->axisFormat(), AxisFormat::NF);
  EXPECT_EQ(tensorNames(op->getOutputs()), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(graph.getOp("a"), op);
  // A successful addOp runs validateOp exactly once.
  EXPECT_EQ(op->validateOpCalls, 1);

  // Without formats the outputs are NOT_YET_DEFINED; the plain op infers its input's shape.
  graph.addOp(testOp("b"), {"other"}, {"z"});
  EXPECT_EQ(graph.getTensor("z")->axisFormat(), AxisFormat::NOT_YET_DEFINED);
  EXPECT_EQ(graph.getTensor("z")->dims(), std::vector<uint32_t>{7});
  EXPECT_EQ(opNames(graph), (std::vector<std::string>{"a", "b"}));
}

// An output name that already names a tensor reuses that tensor: dims {9, 9}, INT_8, NHWC and
// APP_READ survive, although the plain op would infer the input's {1, 4}. Only the producer link
// is set.
TEST(AddOpByNames, ReusesAnExistingOutputUnchanged) {
  IrGraph graph("g");
  addInput(graph, "in");
  auto existing = tensorOf("out", IR_TENSOR_TYPE_APP_READ, {9, 9});
  existing->setDataType(ZIL_DATATYPE_INT_8);
  graph.addTensor(existing);
  auto first = testOp("first");
  graph.addOp(first, {"in"}, {"out"}, {AxisFormat::NC});
  EXPECT_EQ(graph.getTensor("out"), existing);
  EXPECT_EQ(existing->dims(), (std::vector<uint32_t>{9, 9}));
  EXPECT_EQ(existing->dataType(), ZIL_DATATYPE_INT_8);
  EXPECT_EQ(existing->axisFormat(), AxisFormat::NHWC);
  EXPECT_EQ(existing->getTensorType(), IR_TENSOR_TYPE_APP_READ);
  EXPECT_EQ(existing->getProducer(), first);
  // A tensor has one producer: a second op is refused, naming both, before any change.
  const std::string before = snapshot(graph);
  auto second = testOp("second");
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.addOp(second, {"in"}, {"out"}); }),
            "addOp: Tensor out is already produced by Op first; Op second cannot produce it too");
  EXPECT_EQ(snapshot(graph), before);
  EXPECT_EQ(existing->getProducer(), first);
  // Nothing was recorded on the refused op either.
  EXPECT_TRUE(second->getStoredInputAxisFormats().empty());
}

// Traced: ops [op0, op1]. Index 0 puts first at the front; -1 appends last; 4 equals the op count
// then and also appends; 2 goes before the op at position 2, which is op1, giving the expected
// order.
TEST(AddOpByNames, InsertionIndex) {
  IrGraph graph("g");
  addInput(graph, "in");
  addChain(graph, "in", 2);  // op0, op1
  graph.addOp(testOp("first"), {"in"}, {"f"}, {}, 0);
  graph.addOp(testOp("last"), {"in"}, {"l"}, {}, -1);
  graph.addOp(testOp("atCount"), {"in"}, {"c"}, {}, 4);
  graph.addOp(testOp("middle"), {"in"}, {"m"}, {}, 2);
  EXPECT_EQ(opNames(graph),
            (std::vector<std::string>{"first", "op0", "middle", "op1", "last", "atCount"}));
  // getOpIndex and getOp(index) must agree for every op after the insertions shifted positions.
  for (const auto& op : graph.getOps()) {
    EXPECT_EQ(graph.getOp(graph.getOpIndex(op)), op);
  }
}

// Each case is refused by a check that runs before any link is made. The error type is checked
// too: index and axis-format errors are std::invalid_argument, the rest std::runtime_error.
TEST(AddOpByNames, RejectedArgumentsChangeNothing) {
  IrGraph graph("g");
  addInput(graph, "in");
  addInput(graph, "in2");
  addChain(graph, "in", 1);  // op0 -> op0_out
  const std::string before = snapshot(graph);
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string text;
    bool invalidArgument;
  };
  // With one op in the graph, the valid indices are -1, 0 and 1, so 2 and -2 lie just outside.
  const std::vector<Case> cases = {
      {"empty op", [&] { graph.addOp(nullptr, {"in"}, {"o"}); }, "addOp: Invalid op", false},
      {"duplicate name before any link", [&] { graph.addOp(testOp("op0"), {"in2"}, {"op0_out"}); },
       "addOp: Op op0 already exists in graph", false},
      {"missing input after a present one",
       [&] { graph.addOp(testOp("n"), {"in2", "nope"}, {"o"}); },
       "addOp: Graph has no tensor nope referred to as input for Op n", false},
      {"index past the op count", [&] { graph.addOp(testOp("n"), {"in"}, {"o"}, {}, 2); },
       "addOp: Invalid insertion index 2 for op n", true},
      {"index below -1", [&] { graph.addOp(testOp("n"), {"in"}, {"o"}, {}, -2); },
       "addOp: Invalid insertion index -2 for op n", true},
      {"short axis format list",
       [&] {
         auto op = testOp("n");
         // Two shapes match the two output names, so the single axis format is the only mismatch.
         op->shapeCount = 2;
         graph.addOp(op, {"in"}, {"o", "p"}, {AxisFormat::NC});
       },
       "addOp: Op n has 1 output axis formats but 2 output names", true},
  };
  for (const auto& c : cases) {
    const std::string text = c.invalidArgument ? errorText<std::invalid_argument>(c.call)
                                               : errorText<std::runtime_error>(c.call);
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(snapshot(graph), before) << c.what;
  }
}

// Each case fails in a step after "in", "op0_out" and the existing tensor "reused" have been
// linked. The graph must take all of those links back, leaving reused without a producer and the
// name n free.
TEST(AddOpByNames, FailureInALaterStepUndoesTheLinks) {
  IrGraph graph("g");
  addInput(graph, "in");
  auto reused = tensorOf("reused", IR_TENSOR_TYPE_NATIVE);
  graph.addTensor(reused);
  addChain(graph, "in", 1);
  const std::string before = snapshot(graph);
  struct Case {
    const char* what;
    std::function<void(TestOp&)> setUp;
    std::string text;
  };
  // The cases are traced with two output names. The first fails in canonicalisation. shapeCount 3
  // fails the shape count. shapeCount 2 with dtypeCount 1 passes the shape check but fails the
  // data-type check. shapeCount 2 with failValidateOp reaches the last step.
  const std::vector<Case> cases = {
      {"canonicalisation", [](TestOp& op) { op.failCanonicalize = true; },
       "canonicalizeOp: refused"},
      {"shape count", [](TestOp& op) { op.shapeCount = 3; },
       "addOp: Op n produced 3 output shapes but has 2 outputs."},
      {"data type count",
       [](TestOp& op) {
         op.shapeCount = 2;
         op.dtypeCount = 1;
       },
       "addOp: Op n produced 1 default output data types but has 2 outputs."},
      {"validateOp",
       [](TestOp& op) {
         op.shapeCount = 2;
         op.failValidateOp = true;
       },
       "validateOp: refused"},
  };
  for (const auto& c : cases) {
    // A fresh op for each case, so flags and links from one case do not reach the next.
    auto op = testOp("n");
    c.setUp(*op);
    EXPECT_EQ(anyErrorText([&] { graph.addOp(op, {"in", "op0_out"}, {"new", "reused"}); }), c.text)
        << c.what;
    EXPECT_EQ(snapshot(graph), before) << c.what;
    EXPECT_EQ(reused->getProducer(), nullptr) << c.what;
    EXPECT_TRUE(op->getStoredInputAxisFormats().empty()) << c.what;
    EXPECT_FALSE(graph.hasOp("n")) << c.what;
  }
  // The op itself can be added once it behaves.
  auto op = testOp("n");
  op->shapeCount = 2;
  // Accepted under the same name, which shows that the failed calls left no op n behind.
  graph.addOp(op, {"in", "op0_out"}, {"new", "reused"});
  EXPECT_EQ(reused->getProducer(), op);
}

// Links present in both directions before the call belong to the caller; a failed call undoes only
// what it added itself.
TEST(AddOpByNames, RejectedCallKeepsTheLinksTheCallerMadeByHand) {
  IrGraph graph("g");
  addInput(graph, "in");
  auto reused = tensorOf("reused", IR_TENSOR_TYPE_NATIVE);
  graph.addTensor(reused);
  auto op = testOp("n");
  op->addInputTensor(graph.getTensor("in"));
  op->addOutputTensor(reused);  // linked by hand before the call, both ways
  graph.getTensor("in")->addConsumer(op);
  reused->setProducer(op);
  // One shape matches the single output name that both calls give.
  op->shapeCount = 1;
  op->failValidateOp = true;
  // Naming the linked output again would list it twice; a refusal of the op's own check.
  for (const auto& [outputName, text] :
       {std::pair<std::string, std::string>{"reused", "addOp: Op n lists output reused twice"},
        {"fresh", "validateOp: refused"}}) {
    // For "reused" the duplicate-output check refuses. For "fresh" the call reaches validateOp, so
    // the undo must drop tensor fresh and its link while keeping the hand-made links.
    EXPECT_EQ(anyErrorText([&] { graph.addOp(op, {"in"}, {outputName}); }), text);
    ASSERT_EQ(op->getOutputs().size(), 1u);
    EXPECT_EQ(op->getOutputs()[0], reused);
    ASSERT_EQ(op->getInputs().size(), 1u);
    EXPECT_EQ(op->getInputs()[0], graph.getTensor("in"));
    EXPECT_EQ(reused->getProducer(), op);
    EXPECT_TRUE(graph.getTensor("in")->getConsumers().contains(op));
    EXPECT_FALSE(graph.hasTensor("fresh"));
  }
  // Links made one way only are refused before the call links anything.
  auto oneWay = testOp("oneWay");
  oneWay->addInputTensor(graph.getTensor("in"));
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.addOp(oneWay, {"in"}, {"o"}); }),
            "addOp: Tensor in referred to as input for Op oneWay does not list the op as a "
            "consumer");
  // The one-way link stays on the op; only the graph is checked unchanged.
  EXPECT_EQ(oneWay->getInputs().size(), 1u);
  EXPECT_FALSE(graph.hasTensor("o"));
}

TEST(AddOpWithShapes, TakesTheGivenShapes) {
  IrGraph graph("g");
  addInput(graph, "in");
  auto op = testOp("s");
  op->shapeCount = 5;  // never asked
  // Output o takes {4, 5, 6} from the given list, not from the op.
  graph.addOp(op, {"in"}, {"o"}, {IrTensorShape({4, 5, 6})}, {}, -1, false);
  EXPECT_EQ(graph.getTensor("o")->dims(), (std::vector<uint32_t>{4, 5, 6}));
  // The length of the shape list must equal the number of output names; the refusal leaves no
  // tensor p.
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              graph.addOp(testOp("t"), {"in"}, {"p", "q"}, {IrTensorShape({1})}, {}, -1, false);
            }),
            "addOp: Output shapes size (1) does not match output names size (2) for op t");
  EXPECT_FALSE(graph.hasTensor("p"));
}

// The by-type overload builds the op from a type name and attributes and requires every output to
// exist already; it creates no tensors and infers nothing.
TEST(AddOpByType, BuildsAPlainOpOverExistingTensors) {
  IrGraph graph("g");
  addInput(graph, "in");
  auto out = tensorOf("out", IR_TENSOR_TYPE_NATIVE, {3, 3});
  graph.addTensor(out);
  graph.addTensor(tensorOf("other", IR_TENSOR_TYPE_NATIVE));
  const std::string before = snapshot(graph);
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              graph.addOp("p", "Plain", std::make_shared<IrAttributes>(), {"in"}, {"nope"}, false,
                          "");
            }),
            "addOp: Graph has no tensor nope referred to as output for Op p");
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              graph.addOp("p", "Plain", std::make_shared<IrAttributes>(), {"nope"}, {"out"}, false,
                          "");
            }),
            "addOp: Graph has no tensor nope referred to as input for Op p");
  // Neither missing-tensor refusal changed the graph.
  EXPECT_EQ(snapshot(graph), before);

  graph.addOp("p", "Plain", std::make_shared<IrAttributes>(), {"in"}, {"out"}, false, "");
  const auto op = graph.getOp("p");
  ASSERT_TRUE(op);
  EXPECT_EQ(op->getType(), "Plain");
  EXPECT_EQ(out->getProducer(), op);
  EXPECT_EQ(out->dims(), (std::vector<uint32_t>{3, 3}));  // no inference
  EXPECT_TRUE(graph.getTensor("in")->getConsumers().contains(op));

  // A second op of that name is refused before it takes over "other".
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              graph.addOp("p", "Plain", std::make_shared<IrAttributes>(), {"in"}, {"other"}, false,
                          "");
            }),
            "addOp: Op p already exists in graph");
  // Refused on the name before any link: other has no producer, and in still lists only p.
  EXPECT_FALSE(graph.getTensor("other")->getProducer());
  EXPECT_EQ(graph.getTensor("in")->getConsumers().size(), 1u);

  // Another producer's tensor and an op reading its own output are refused before any link.
  const std::string after = snapshot(graph);
  const auto addPlain = [&](const std::string& name, std::vector<std::string> inputs,
                            std::vector<std::string> outputs) {
    graph.addOp(name, "Plain", std::make_shared<IrAttributes>(), inputs, outputs, false, "");
  };
  // All outputs are checked before linking: other is free, but out is taken, and other is left
  // unlinked.
  EXPECT_EQ(errorText<std::runtime_error>([&] { addPlain("q", {"in"}, {"other", "out"}); }),
            "addOp: Tensor out is already produced by Op p; Op q cannot produce it too");
  // An output that also appears among the inputs counts as reading its own output.
  EXPECT_EQ(errorText<std::runtime_error>([&] { addPlain("q", {"in", "other"}, {"other"}); }),
            "addOp: Op q reads its own output other");
  EXPECT_EQ(errorText<std::runtime_error>([&] { addPlain("q", {"in"}, {"other", "other"}); }),
            "addOp: Op q lists output other twice");
  EXPECT_EQ(snapshot(graph), after);
  // What the graph holds decides, not the fields a caller set by hand: p still produces out
  // after out was told otherwise, and in named as produced by an op that does not list it.
  out->resetProducer();
  // resetProducer cleared only out's field; the graph still holds p as out's producer, so q is
  // refused.
  EXPECT_EQ(errorText<std::runtime_error>([&] { addPlain("q", {"in"}, {"out"}); }),
            "addOp: Tensor out is already produced by Op p; Op q cannot produce it too");
  out->setProducer(op);
  // in now names p as its producer, although p lists in only as an input. The graph refuses an
  // input whose recorded producer does not produce it.
  graph.getTensor("in")->setProducer(op);
  EXPECT_EQ(errorText<std::runtime_error>([&] { addPlain("q", {"in"}, {"other"}); }),
            "addOp: Tensor in referred to as input for Op q names Op p as its producer, which is "
            "not an op of the graph producing it");
}

// The linked overload takes an op that already lists its tensors; every listed tensor must be in
// the graph before anything is linked.
TEST(AddOpLinked, ChecksNameAndTensorsThenInserts) {
  IrGraph graph("g");
  auto in = addInput(graph, "in");
  auto out = tensorOf("out", IR_TENSOR_TYPE_NATIVE);
  auto stray = tensorOf("stray", IR_TENSOR_TYPE_NATIVE);
  graph.addTensor(out);
  auto op = testOp("linked");
  op->addInputTensor(in);
  op->addOutputTensor(stray);
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.addOp(IrGraph::OpPtr{}); }),
            "addOp: Invalid op");
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.addOp(op); }),
            "addOp: Graph has no tensor stray referred to as output for Op linked");
  // out replaces stray, and out is in the graph.
  op->setOutputTensors({out});
  auto other = testOp("other");
  other->addInputTensor(stray);
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.addOp(other); }),
            "addOp: Graph has no tensor stray referred to as input for Op other");
  // With no ops in the graph only -1 and 0 are valid, so 1 is refused.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { graph.addOp(op, 1); }),
            "addOp: Invalid insertion index 1 for op linked");
  // A failing validateOp takes back the links the call made.
  const std::string before = snapshot(graph);
  op->failValidateOp = true;
  EXPECT_EQ(errorText<std::invalid_argument>([&] { graph.addOp(op); }), "validateOp: refused");
  EXPECT_EQ(snapshot(graph), before);
  op->failValidateOp = false;
  graph.addOp(op, 0);
  // Two calls: the failed one and this one. The stray-tensor and index refusals above ran before
  // validateOp.
  EXPECT_EQ(op->validateOpCalls, 2);
  // What the caller had not linked back, the graph links.
  EXPECT_EQ(out->getProducer(), op);
  EXPECT_TRUE(in->getConsumers().contains(op));
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.addOp(op); }),
            "addOp: Op linked already exists in graph");
  EXPECT_EQ(graph.getOps().size(), 1u);

  // An output that another op produces, and an op reading its own output, are refused.
  auto second = testOp("second");
  second->addInputTensor(in);
  second->addOutputTensor(out);
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.addOp(second); }),
            "addOp: Tensor out is already produced by Op linked; Op second cannot produce it too");
  auto looped = testOp("looped");
  looped->addInputTensor(out);
  // out is already produced by linked, and that conflict is reported instead of the self-read.
  looped->addOutputTensor(out);
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.addOp(looped); }),
            "addOp: Tensor out is already produced by Op linked; Op looped cannot produce it too");
  // spare has no producer, so spare_loop gets past the producer check and reaches the self-read
  // check.
  graph.addTensor(tensorOf("spare", IR_TENSOR_TYPE_NATIVE));
  auto spare = testOp("spare_loop");
  spare->addInputTensor(graph.getTensor("spare"));
  spare->addOutputTensor(graph.getTensor("spare"));
  const std::string linkedState = snapshot(graph);
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.addOp(spare); }),
            "addOp: Op spare_loop reads its own output spare");
  EXPECT_EQ(snapshot(graph), linkedState);
}

// A sparse op gives a declared output it links a sparse layout; a call refused after that link
// leaves the tensor as it was.
TEST(AddOpByNames, RefusedSparseOpLeavesTheDeclaredOutputDense) {
  IrGraph graph("g");
  const auto indices = addInput(graph, "indices");
  indices->setShape(std::vector<uint32_t>{3, 2});
  indices->setDataType(ZIL_DATATYPE_INT_32);
  addInput(graph, "values")->setShape(std::vector<uint32_t>{3});
  auto out = tensorOf("out", IR_TENSOR_TYPE_NATIVE, {3, 3});
  out->setDataType(ZIL_DATATYPE_INT_8);  // the values are FLOAT_32: the validator refuses
  graph.addTensor(out);
  const auto sparse = [] {
    return std::make_shared<ops::CreateSparseOp>("cs", std::make_shared<IrAttributes>());
  };
  const std::string before = snapshot(graph);
  // The first call fails ZIL validation because out is INT_8 while the values are FLOAT_32; the
  // layout it was given must be back to UNDEFINED.
  EXPECT_NE(anyErrorText([&] {
              graph.addOp(sparse(), {"indices", "values"}, {"out"}, {}, -1, true);
            }).find("Failed ZIL validation for cs"),
            std::string::npos);
  EXPECT_EQ(out->getSparseParams().layout, ZIL_SPARSE_LAYOUT_UNDEFINED);
  // With the shapes given, a second output too large to create is refused after the first link.
  EXPECT_NE(anyErrorText([&] {
              // 65536 * 65536 * 2 = 2^33 elements, past 32 bits, so creating huge fails after out
              // was linked.
              graph.addOp(sparse(), {"indices", "values"}, {"out", "huge"},
                          {IrTensorShape({3, 3}), IrTensorShape({65536, 65536, 2})}, {}, -1, false);
            }).find("does not fit in 32 bits"),
            std::string::npos);
  EXPECT_EQ(out->getSparseParams().layout, ZIL_SPARSE_LAYOUT_UNDEFINED);
  EXPECT_EQ(snapshot(graph), before);
  EXPECT_EQ(out->dataType(), ZIL_DATATYPE_INT_8);
  // Accepted, the output takes the layout.
  out->setDataType(ZIL_DATATYPE_FLOAT_32);
  // Once out is FLOAT_32 like the values, the validator accepts, and out keeps the HYBRID_COO
  // layout.
  graph.addOp(sparse(), {"indices", "values"}, {"out"}, {}, -1, true);
  EXPECT_EQ(out->getSparseParams().layout, ZIL_SPARSE_LAYOUT_HYBRID_COO);
}

TEST(GraphOps, Lookups) {
  IrGraph graph("g");
  addInput(graph, "in");
  addChain(graph, "in", 2);
  EXPECT_EQ(graph.getOp("missing"), nullptr);
  EXPECT_FALSE(graph.hasOp("missing"));
  EXPECT_TRUE(graph.hasOp("op1"));
  EXPECT_EQ(graph.getOp(uint32_t{1})->getName(), "op1");
  // Index 2 equals the op count, so it is out of range and gives nullptr, just as a missing name
  // does.
  EXPECT_EQ(graph.getOp(uint32_t{2}), nullptr);
}

}  // namespace
}  // namespace graph_test
