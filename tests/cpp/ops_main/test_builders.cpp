/*
 * Checks the graph builders, which create an op from tensor names already in an IrGraph, add its
 * output tensor "y" and append the op. graphWith makes the starting graph and builtOp inspects the
 * result, so each builder call sits between the two. Every built op must be the graph's last, be
 * canonicalised and be the producer of "y" with the expected dims. Attribute checks cover the
 * stored tensors' names, data types and values. The failure checks show that errors of the op, the
 * graph and the argument lists reach the caller unchanged, with no op left in the graph.
 */
#include <gtest/gtest.h>

#include "graph/IrGraph.hpp"
#include "graph/builders/OpBuilders.hpp"
#include "ops/conv/Conv2dOps.hpp"
#include "ops/layout/ConcatOp.hpp"
#include "ops/layout/ReshapeOp.hpp"
#include "ops/layout/TransposeOp.hpp"
#include "ops_main/OpsMainSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_main_test;

namespace {

// Tensors come from tensor(), so they are FLOAT_32 and stay alive past the graph.
std::shared_ptr<IrGraph> graphWith(const std::vector<std::pair<std::string, Dims>>& tensors) {
  auto graph = std::make_shared<IrGraph>("g");
  for (const auto& [name, dims] : tensors) graph->addTensor(tensor(name, dims));
  return graph;
}

// The op the builder appended, checked to be the last one and to produce "y" of these dims.
std::shared_ptr<IrOp> builtOp(const IrGraph& graph, const Dims& outputDims) {
  EXPECT_FALSE(graph.getOps().empty());
  const auto op = graph.getOps().back();
  const auto output = graph.getTensor("y");
  EXPECT_NE(output, nullptr);
  // A missing "y" has already failed the test; returning here avoids dereferencing null.
  if (!output) return op;
  EXPECT_EQ(output->dims(), outputDims);
  EXPECT_EQ(output->getProducer(), op);
  EXPECT_TRUE(op->isCanonicalized());
  return op;
}

}  // namespace

TEST(OpBuilders, TransposeReshapeAndConcat) {
  auto graph = graphWith({{"x", {1, 3, 224, 224}}});
  // Permutation {0, 2, 3, 1} takes output axis i from input axis perm[i], so {1, 3, 224, 224}
  // becomes {1, 224, 224, 3}.
  addTransposeOp(graph, "t1", {"x"}, {"y"}, {0, 2, 3, 1});
  auto transpose = builtOp(*graph, {1, 224, 224, 3});
  EXPECT_NE(dynamic_cast<TransposeOp*>(transpose.get()), nullptr);
  EXPECT_EQ(transpose->getName(), "t1");
  const auto perm = transpose->getAttrs()->getStaticTensor("perm");
  EXPECT_EQ(perm->name(), "perm");
  EXPECT_EQ(perm->dataType(), ZIL_DATATYPE_UINT_32);
  // The permutation is stored as a UINT_32 static tensor named perm.
  EXPECT_EQ(wordsOf(*perm), (Dims{0, 2, 3, 1}));

  graph = graphWith({{"x", {2, 3, 4}}});
  // Shape {0, -1} on {2, 3, 4} gives {2, 12}: 24 elements over a first extent of 2 leave 12 for
  // the -1.
  addReshapeOp(graph, "r1", {"x"}, {"y"}, {0, -1});
  auto reshape = builtOp(*graph, {2, 12});
  EXPECT_NE(dynamic_cast<ReshapeOp*>(reshape.get()), nullptr);
  const auto shape = reshape->getAttrs()->getStaticTensor("shape");
  EXPECT_EQ(shape->name(), "shape");
  EXPECT_EQ(shape->dataType(), ZIL_DATATYPE_INT_32);
  // The shape tensor is stored as INT_32 and marked supplemental.
  EXPECT_TRUE(reshape->getAttrs()->isSupplAttr("shape"));

  graph = graphWith({{"a", {2, 3}}, {"b", {2, 5}}});
  // The signed axis -1 is stored as unsigned 1 for rank 2, and the extents on that axis add up, 3
  // + 5 = 8.
  addConcatOp(graph, "c1", {"a", "b"}, {"y"}, -1);
  auto concat = builtOp(*graph, {2, 8});
  EXPECT_NE(dynamic_cast<ConcatOp*>(concat.get()), nullptr);
  EXPECT_EQ(concat->getAttrs()->getAttr<uint32_t>("axis"), 1u);

  // Failures of the op and of the graph pass out unchanged.
  graph = graphWith({{"x", {2, 3}}});
  EXPECT_EQ(errorText<std::invalid_argument>([&] {
              // With {4, -1} the 6 elements of {2, 3} cannot be matched, and the message compares
              // 6 with 4.
              addReshapeOp(graph, "r2", {"x"}, {"y"}, {4, -1});
            }),
            "calculateShape: Unable to calculate ReshapeOp output shape for op r2. shape params "
            "dont result in same cumulative total sum for input and output. 6 != 4");
  // An input name the graph lacks raises runtime_error.
  EXPECT_THROW(addTransposeOp(graph, "t2", {"missing"}, {"y"}, {1, 0}), std::runtime_error);
  // Neither failed build appended an op.
  EXPECT_TRUE(graph->getOps().empty());
  // A null graph is refused with invalid_argument.
  EXPECT_EQ(errorText<std::invalid_argument>([] { addConcatOp(nullptr, "c", {}, {"y"}, 0); }),
            "addConcatOp: Invalid graph");
}

TEST(OpBuilders, Conv2dWithItsDefaultsAndCheckedLists) {
  auto graph = graphWith({{"x", {1, 224, 224, 3}}, {"w", {3, 3, 3, 16}}});
  // Stride {2, 2}, begin and end paddings of 1 per spatial axis, group 1 and dilation {1, 1}: each
  // spatial extent is (224 + 1 + 1 - 3) / 2 rounded down, plus 1, which is 112.
  addConv2dOp(graph, "conv", {"x", "w"}, {"y"}, {2, 2}, {{1, 1}, {1, 1}}, 1, {1, 1});
  auto conv = builtOp(*graph, {1, 112, 112, 16});
  EXPECT_NE(dynamic_cast<Conv2dOp*>(conv.get()), nullptr);
  const auto& map = *conv->getAttrs();
  // The map ends up with seven entries, bias_op_name and reuse_sparse_indices among them, though
  // the builder takes no such arguments.
  EXPECT_EQ(map.listNames(),
            (std::vector<std::string>{"bias_op_name", "dilation", "group", "pad_amount",
                                      "padding_size_strategy", "reuse_sparse_indices", "stride"}));
  EXPECT_EQ(wordsOf(*map.getStaticTensor("stride")), (Dims{2, 2}));
  // The padding pairs are stored as one [2, 2] tensor holding begin and end for each axis.
  EXPECT_EQ(map.getStaticTensor("pad_amount")->dims(), (Dims{2, 2}));
  EXPECT_EQ(wordsOf(*map.getStaticTensor("pad_amount")), (Dims{1, 1, 1, 1}));
  EXPECT_EQ(map.getAttr<uint32_t>("group"), 1u);
  // Without a strategy argument the stored strategy is 5.
  EXPECT_EQ(map.getAttr<uint8_t>("padding_size_strategy"), 5);

  struct Case {
    std::vector<uint32_t> stride;
    std::vector<std::vector<uint32_t>> paddings;
    std::vector<uint32_t> dilation;
    std::string text;
  };
  // Each case breaks one list length; the text after the builder's name says which list it was and
  // how many values it got.
  const std::vector<Case> cases{
      {{1, 1, 1}, {{0, 0}, {0, 0}}, {1, 1}, "stride needs 2 values, but 3 were given."},
      {{1}, {{0, 0}, {0, 0}}, {1, 1}, "stride needs 2 values, but 1 were given."},
      {{1, 1}, {{0, 0}}, {1, 1}, "paddings needs 2 [begin, end] pairs, but 1 were given."},
      {{1, 1}, {{0, 0}, {0}}, {1, 1}, "padding pair 1 needs 2 values, but 1 were given."},
      {{1, 1}, {{0, 0}, {0, 0}}, {}, "dilation needs 2 values, but 0 were given."},
  };
  // One graph serves all cases, since a refused build adds nothing to it.
  auto fresh = graphWith({{"x", {1, 8, 8, 3}}, {"w", {3, 3, 3, 4}}});
  for (const auto& c : cases) {
    EXPECT_EQ(errorText<std::invalid_argument>([&] {
                addConv2dOp(fresh, "conv", {"x", "w"}, {"y"}, c.stride, c.paddings, 1, c.dilation);
              }),
              "addConv2dOp: " + c.text);
  }
  EXPECT_TRUE(fresh->getOps().empty());
  EXPECT_FALSE(fresh->hasTensor("y"));
}
