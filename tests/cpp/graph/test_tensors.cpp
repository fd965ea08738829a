// Graph tensors: adding (and the input/output lists), lookups, renaming, retyping, swapping,
// constant replacement, op renaming and quantization copies.
#include <cstring>

#include "GraphTestSupport.hpp"
#include "ir/IrQuantizationInfo.hpp"
#include "ir/TransformManager.hpp"

namespace graph_test {
namespace {

using namespace modeltools;

// A defined encoding, used wherever a test needs quantization that is actually set. After
// resetQinfoForAllTensors the encoding type reads as undefined instead.
IrQuantizationInfo scaleOffset() {
  return IrQuantizationInfo(IrQuantizationEncodingInfo(8, -1.0f, 1.0f));
}

// Only the two app types touch the lists: APP_WRITE tensors join the inputs and APP_READ tensors
// the outputs, each in the order added. Native, static, read-write and the type made from 11 go to
// the map alone.
TEST(GraphTensors, AddTensorDecidesInputsAndOutputsByType) {
  IrGraph graph("g");
  for (const auto& [name, type] :
       std::vector<std::pair<std::string, IrTensorType>>{{"w1", IR_TENSOR_TYPE_APP_WRITE},
                                                         {"r1", IR_TENSOR_TYPE_APP_READ},
                                                         {"n", IR_TENSOR_TYPE_NATIVE},
                                                         {"s", IR_TENSOR_TYPE_STATIC},
                                                         {"rw", IR_TENSOR_TYPE_APP_READWRITE},
                                                         {"opt", static_cast<IrTensorType>(11)},
                                                         {"w2", IR_TENSOR_TYPE_APP_WRITE},
                                                         {"r2", IR_TENSOR_TYPE_APP_READ}}) {
    graph.addTensor(tensorOf(name, type));
  }
  EXPECT_EQ(tensorNames(graph.getInputTensorsToGraph()), (std::vector<std::string>{"w1", "w2"}));
  EXPECT_EQ(tensorNames(graph.getOutputTensorsOfGraph()), (std::vector<std::string>{"r1", "r2"}));
  EXPECT_EQ(graph.getTensorMap().size(), 8u);
}

TEST(GraphTensors, AddTensorRefusesEmptyAndDuplicateLeavingTheFirst) {
  IrGraph graph("g");
  auto first = addInput(graph, "x");
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.addTensor(IrGraph::TensorPtr{}); }),
            "addTensor: Invalid tensor");
  EXPECT_EQ(errorText<std::runtime_error>(
                [&] { graph.addTensor(tensorOf("x", IR_TENSOR_TYPE_APP_WRITE)); }),
            "addTensor: Tensor x already exists!");
  // The refused duplicate leaves the first tensor in the map and the input list at one entry.
  EXPECT_EQ(graph.getTensor("x"), first);
  EXPECT_EQ(graph.getInputTensorsToGraph().size(), 1u);
}

TEST(GraphTensors, AddTensorFieldsAppliesQuantizationOnlyToFixedPoint) {
  IrGraph graph("g");
  // This field form builds a NATIVE tensor. The second axis format becomes its source axis format,
  // and true marks it quantizable.
  graph.addTensor("f", {1, 2}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF, AxisFormat::NCF, true,
                  IrQuantizationInfo());
  const auto f = graph.getTensor("f");
  EXPECT_TRUE(f->isQuantizable());
  EXPECT_EQ(f->getTensorType(), IR_TENSOR_TYPE_NATIVE);
  EXPECT_EQ(f->srcAxisFormat(), AxisFormat::NCF);

  EXPECT_EQ(errorText<std::runtime_error>([&] {
              // A float data type given together with a set quantization is refused.
              graph.addTensor("q", {1}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF, AxisFormat::NF, true,
                              scaleOffset());
            }),
            "addTensor: Tensor q has unquantized dataType 562 but the QuantInfo has been set to 0");
  // A fixed-point type goes through setQInfo, which refuses a tensor that is not quantizable.
  EXPECT_EQ(errorText<std::invalid_argument>([&] {
              graph.addTensor("u", {1}, ZIL_DATATYPE_UFIXED_POINT_8, AxisFormat::NF, AxisFormat::NF,
                              false, scaleOffset());
            }),
            "setQInfo: Can't set quantization data with data type: ZIL_DATATYPE_UFIXED_POINT_8 "
            "for: u with quantizable flag 0");
  // Neither refused call leaves its tensor behind in the map.
  EXPECT_FALSE(graph.hasTensor("q"));
  EXPECT_FALSE(graph.hasTensor("u"));
}

TEST(GraphTensors, AddTensorWithTypeAndFullForms) {
  IrGraph graph("g");
  // This form takes the stored data type first, then the unquantized one. A fixed-point type with
  // a set quantization gives a quantized tensor that remembers float as its unquantized type, and
  // APP_WRITE puts it on the input list.
  graph.addTensor("in", {1, 3}, ZIL_DATATYPE_UFIXED_POINT_8, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF,
                  true, scaleOffset(), IR_TENSOR_TYPE_APP_WRITE);
  const auto in = graph.getTensor("in");
  EXPECT_TRUE(in->isQuantized());
  EXPECT_EQ(in->unquantizedDataType(), ZIL_DATATYPE_FLOAT_32);
  EXPECT_EQ(graph.getInputTensorsToGraph().front(), in);

  // The full form also takes the tensor type and an updateable flag; APP_READ puts the tensor on
  // the output list.
  graph.addTensor("full", {2}, ZIL_DATATYPE_FLOAT_32, ZIL_DATATYPE_FLOAT_32, true,
                  IrQuantizationInfo(), AxisFormat::NF, AxisFormat::NC, IR_TENSOR_TYPE_APP_READ,
                  true, {0});
  EXPECT_TRUE(graph.getTensor("full")->isUpdateable());
  EXPECT_EQ(graph.getOutputTensorsOfGraph().front()->name(), "full");

  const float values[] = {1.5f, 2.5f};
  // The data form takes a byte count, here sizeof(values) = 2 × 4 = 8, and a pointer. The tensor
  // keeps its own copy of the bytes, so it is not borrowed.
  graph.addTensor("const", {2}, sizeof(values), values, ZIL_DATATYPE_FLOAT_32,
                  ZIL_DATATYPE_FLOAT_32, false, IrQuantizationInfo(), AxisFormat::NF,
                  AxisFormat::NF, false, IR_TENSOR_TYPE_STATIC, false, {}, nullptr);
  const auto constant = graph.getStaticTensor("const");
  ASSERT_TRUE(constant);
  EXPECT_EQ(constant->getElement<float>(1), 2.5f);
  EXPECT_FALSE(constant->isBorrowed());
  // getStaticTensor gives null both for a tensor that is not static and for a missing name.
  EXPECT_EQ(graph.getStaticTensor("in"), nullptr);
  EXPECT_EQ(graph.getStaticTensor("missing"), nullptr);
  EXPECT_EQ(graph.getTensor("missing"), nullptr);
  EXPECT_FALSE(graph.hasTensor("missing"));
}

TEST(GraphTensors, AddTensorCopiesAConstantUnderANewName) {
  IrGraph graph("g");
  auto source = ops_test::floatStaticTensor("w", {1, 2});
  source->setUpdateable(true);
  // The source starts without a transform manager; adding the copy gives it one, which the copy
  // then shares.
  ASSERT_FALSE(source->getTransformManager());
  graph.addTensor("w_copy", source);
  const auto copy = graph.getStaticTensor("w_copy");
  ASSERT_TRUE(copy);
  ASSERT_TRUE(source->getTransformManager());
  EXPECT_EQ(copy->getTransformManager(), source->getTransformManager());
  // The copy gets a fresh id and its own data buffer but keeps the dims, the contents (8 bytes,
  // two floats) and the updateable flag. The source itself is not added to the graph.
  EXPECT_NE(copy->id(), source->id());
  EXPECT_TRUE(copy->isUpdateable());
  EXPECT_EQ(copy->dims(), source->dims());
  EXPECT_NE(copy->ensureData(), source->ensureData());  // its own buffer
  EXPECT_EQ(std::memcmp(copy->ensureData(), source->ensureData(), 8), 0);
  EXPECT_FALSE(graph.hasTensor("w"));
  // The new name is checked against the map, so a second copy under w_copy is refused.
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.addTensor("w_copy", source); }),
            "addTensor: Tensor w_copy already exists!");
}

TEST(GraphTensors, UpdateTensorMapReplacesTheEntryOnly) {
  IrGraph graph("g");
  addInput(graph, "x");
  auto replacement = tensorOf("x", IR_TENSOR_TYPE_NATIVE);
  // Only the map entry is swapped; the input list still holds the tensor that addInput added.
  graph.updateTensorMap(replacement);
  EXPECT_EQ(graph.getTensor("x"), replacement);
  EXPECT_NE(graph.getInputTensorsToGraph().front(), replacement);
  // A null tensor and a name not already in the map are both refused, so this call never adds an
  // entry.
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.updateTensorMap(nullptr); }),
            "updateTensorMap: Invalid tensor");
  EXPECT_EQ(errorText<std::runtime_error>(
                [&] { graph.updateTensorMap(tensorOf("y", IR_TENSOR_TYPE_NATIVE)); }),
            "updateTensorMap: Tensor y does not exist!");
}

TEST(GraphTensors, UpdateTensorNameMovesEntryIdAndTrace) {
  IrGraph graph("g");
  auto x = tensorOf("x", IR_TENSOR_TYPE_APP_READ);
  graph.addTensor(x);
  addInput(graph, "taken");
  graph.addGraphOutputName("x");
  const IrTraceTargetPair fwX{"fw_x", TENSOR}, fwY{"fw_y", TENSOR};
  graph.addTracePairs(TENSOR, "x", {fwX});
  graph.addTracePairs(TENSOR, "y", {fwY});

  // Equal names return at once, so even a name that is absent gives no error.
  graph.updateTensorName("same", "same");  // equal names: nothing, even when absent
  // A taken new name and a missing old name are both refused.
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.updateTensorName("x", "taken"); }),
            "updateTensorName: Tensor with name: taken already exists!");
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.updateTensorName("none", "z"); }),
            "updateTensorName: Tensor none does not exist!");

  const uint32_t oldId = x->id();
  // Renaming moves the map entry to y, renames the tensor object itself and gives it a new id. The
  // output list shows y because it holds the same object.
  graph.updateTensorName("x", "y");
  EXPECT_FALSE(graph.hasTensor("x"));
  EXPECT_EQ(graph.getTensor("y"), x);
  EXPECT_EQ(x->name(), "y");
  EXPECT_NE(x->id(), oldId);
  EXPECT_EQ(graph.getOutputTensorsOfGraph().front()->name(), "y");
  // The recorded graph output names are not rewritten and still say x.
  EXPECT_EQ(graph.getGraphOutputNames(), std::vector<std::string>{"x"});
  // The moved pairs join the record already under the new name, first.
  EXPECT_TRUE(graph.getTracePairs(TENSOR, "x").empty());
  EXPECT_EQ(graph.getTracePairs(TENSOR, "y"), (IrTracePairs{fwX, fwY}));
  // The record under x is removed rather than left empty, so only one tensor record remains.
  EXPECT_EQ(graph.getTraceInfo().tensorTraceInfo.size(), 1u);
}

TEST(GraphTensors, UpdateTensorTypeMovesBetweenLists) {
  IrGraph graph("g");
  auto a = addInput(graph, "a");
  addInput(graph, "b");
  graph.addTensor(tensorOf("out", IR_TENSOR_TYPE_APP_READ));
  graph.addTensor(tensorOf("n", IR_TENSOR_TYPE_NATIVE));

  graph.updateTensorType("a", IR_TENSOR_TYPE_APP_WRITE);  // same type: nothing moves
  EXPECT_EQ(tensorNames(graph.getInputTensorsToGraph()), (std::vector<std::string>{"a", "b"}));
  // Changing APP_WRITE to APP_READ takes a off the inputs and appends it to the outputs, after
  // out.
  graph.updateTensorType("a", IR_TENSOR_TYPE_APP_READ);
  EXPECT_EQ(a->getTensorType(), IR_TENSOR_TYPE_APP_READ);
  EXPECT_EQ(tensorNames(graph.getInputTensorsToGraph()), std::vector<std::string>{"b"});
  EXPECT_EQ(tensorNames(graph.getOutputTensorsOfGraph()), (std::vector<std::string>{"out", "a"}));
  // A native tensor turned APP_WRITE is appended to the end of the inputs.
  graph.updateTensorType("n", IR_TENSOR_TYPE_APP_WRITE);
  EXPECT_EQ(tensorNames(graph.getInputTensorsToGraph()), (std::vector<std::string>{"b", "n"}));
  // Changing APP_READ to a type that has no list removes a from the outputs.
  graph.updateTensorType("a", IR_TENSOR_TYPE_STATIC);
  EXPECT_EQ(tensorNames(graph.getOutputTensorsOfGraph()), std::vector<std::string>{"out"});
  EXPECT_EQ(
      errorText<std::runtime_error>([&] { graph.updateTensorType("none", IR_TENSOR_TYPE_NATIVE); }),
      "updateTensorType: Tensor none does not exist!");
}

TEST(GraphTensors, SwapTensorNamesExchangesObjectsAndNames) {
  IrGraph graph("g");
  auto a = addInput(graph, "a");
  auto b = tensorOf("b", IR_TENSOR_TYPE_NATIVE);
  graph.addTensor(b);
  // Either name missing is refused, and the failed calls rename nothing.
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.swapTensorNames("none", "b"); }),
            "swapTensorNames: Tensor none does not exist!");
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.swapTensorNames("a", "none"); }),
            "swapTensorNames: Tensor none does not exist!");
  EXPECT_EQ(a->name(), "a");
  const uint32_t idA = a->id();
  // The map entries exchange objects and each tensor takes the other's name. a also gets a new id,
  // and the input list, which holds object a, now shows a tensor named b.
  graph.swapTensorNames("a", "b");
  EXPECT_EQ(graph.getTensor("a"), b);
  EXPECT_EQ(b->name(), "a");
  EXPECT_EQ(graph.getTensor("b"), a);
  EXPECT_EQ(a->name(), "b");
  EXPECT_NE(a->id(), idA);
  EXPECT_EQ(graph.getInputTensorsToGraph().front(), a);  // lists hold the same objects
}

TEST(GraphTensors, EraseUpdatableAndResetQuantization) {
  IrGraph graph("g");
  // An empty graph has no updatable tensors.
  EXPECT_TRUE(graph.getAllUpdatableTensors().empty());
  graph.addTensor("q", {1}, ZIL_DATATYPE_UFIXED_POINT_8, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF,
                  true, scaleOffset(), IR_TENSOR_TYPE_NATIVE);
  graph.getTensor("q")->setUpdateable(true);
  addInput(graph, "plain");
  // Only q was marked updateable, so the set holds its name alone.
  EXPECT_EQ(graph.getAllUpdatableTensors(), std::set<std::string>{"q"});
  graph.resetQinfoForAllTensors();
  EXPECT_EQ(graph.getTensor("q")->getEncoding().type, ZIL_QUANTIZATION_ENCODING_UNDEFINED);
  graph.eraseTensor("plain");
  // Erasing a name that is not in the map is not an error.
  graph.eraseTensor("absent");
  EXPECT_FALSE(graph.hasTensor("plain"));
  EXPECT_EQ(graph.getInputTensorsToGraph().size(), 1u);  // the lists keep their references
}

TEST(GraphTensors, UpdateStaticTensorReplacesEveryInputPosition) {
  IrGraph graph("g");
  auto old = ops_test::floatStaticTensor("w", {1, 2, 3, 4});
  old->setPermuteOrderToSrc({0});
  graph.addTensor(old);
  addInput(graph, "in");
  auto op = testOp("mul");
  op->shapeCount = 1;
  graph.addOp(op, {"w", "in", "w"}, {"out"});

  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.updateStaticTensor("none", {}); }),
            "updateStaticTensor: Graph has no tensor none .");
  EXPECT_EQ(errorText<std::invalid_argument>([&] {
              // A tensor of four elements takes exactly four values, so two values are refused.
              graph.updateStaticTensor("w", {1, 2});
            }),
            "updateStaticTensor: Tensor w has 4 elements but 2 values were given");
  // Both refusals leave the original tensor in the map.
  EXPECT_EQ(graph.getTensor("w"), old);

  // Success builds a new static tensor rather than writing into the old one.
  graph.updateStaticTensor("w", {5, 6, 7, 8});
  const auto replacement = graph.getStaticTensor("w");
  ASSERT_TRUE(replacement);
  ASSERT_NE(replacement, old);
  // The values are stored as floats, so four values give 4 × 4 = 16 bytes.
  EXPECT_EQ(replacement->getElement<float>(3), 8.0f);
  EXPECT_EQ(replacement->getDataSize(), 16u);
  EXPECT_EQ(replacement->getTensorType(), IR_TENSOR_TYPE_STATIC);
  // The permute order carries over from the old tensor, but the transform manager does not.
  EXPECT_EQ(replacement->getPermuteOrderToSrc(), std::vector<uint32_t>{0});
  EXPECT_FALSE(replacement->getTransformManager());
  const auto inputs = op->getInputs();
  // Every input slot of the consumer that held the old tensor, positions 0 and 2, now holds the
  // replacement; in is untouched.
  EXPECT_EQ(inputs[0], replacement);
  EXPECT_EQ(inputs[1]->name(), "in");
  EXPECT_EQ(inputs[2], replacement);
  // The op uses the replacement twice but is listed only once among its consumers.
  EXPECT_EQ(replacement->getConsumers().size(), 1u);
  EXPECT_EQ(old->getConsumers().size(), 1u);  // the old tensor itself is not changed

  // Without consumers nothing changes.
  auto lonely = ops_test::floatStaticTensor("lonely", {1});
  graph.addTensor(lonely);
  graph.updateStaticTensor("lonely", {2});
  EXPECT_EQ(graph.getTensor("lonely"), lonely);
}

TEST(GraphTensors, ChangeOpNameMovesTheOpMapEntry) {
  IrGraph graph("g");
  addInput(graph, "in");
  addChain(graph, "in", 2);
  const auto op = graph.getOp("op0");
  // Renaming an op to the name it already has counts as a clash.
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.changeOpName(op, "op0"); }),
            "changeOpName: Op op0 already exists in the graph");
  // An op the graph does not hold is refused.
  EXPECT_EQ(errorText<std::runtime_error>([&] { graph.changeOpName(testOp("stray"), "x"); }),
            "changeOpName: Op stray doesn't exist in the graph");
  // The op object is renamed and its map entry moves to the new name, while its place in the op
  // order is kept.
  graph.changeOpName(op, "renamed");
  EXPECT_EQ(op->getName(), "renamed");
  EXPECT_EQ(graph.getOp("renamed"), op);
  EXPECT_FALSE(graph.hasOp("op0"));
  EXPECT_EQ(opNames(graph), (std::vector<std::string>{"renamed", "op1"}));
}

TEST(GraphTensors, QuantizationCopies) {
  IrGraph graph("g");
  auto quantized = tensorOf("q", IR_TENSOR_TYPE_NATIVE);
  // q gets a fixed-point type with a defined encoding and is marked updateable, so it is the only
  // tensor here with something to copy.
  quantized->setQInfo(ZIL_DATATYPE_UFIXED_POINT_8, scaleOffset());
  quantized->setUpdateable(true);
  auto target = tensorOf("t", IR_TENSOR_TYPE_NATIVE);
  auto fixed = tensorOf("f", IR_TENSOR_TYPE_NATIVE);
  fixed->setQuantizable(false);

  copyQuantInfo(target, quantized);  // undefined source: nothing
  EXPECT_TRUE(quantized->isQuantized());
  copyQuantInfo(quantized, fixed);  // target not quantizable: nothing
  EXPECT_EQ(fixed->getEncoding().type, ZIL_QUANTIZATION_ENCODING_UNDEFINED);
  graph.syncQuantInfo(target, quantized, false);  // first undefined, one way only: nothing
  EXPECT_EQ(target->getEncoding().type, ZIL_QUANTIZATION_ENCODING_UNDEFINED);
  graph.syncQuantInfo(target, quantized, true);  // both ways: copied back to the first
  // The copy carries the data type and the updateable flag as well as the encoding.
  EXPECT_EQ(target->dataType(), ZIL_DATATYPE_UFIXED_POINT_8);
  EXPECT_EQ(target->getEncoding(), quantized->getEncoding());
  EXPECT_TRUE(target->isUpdateable());
}

}  // namespace
}  // namespace graph_test
