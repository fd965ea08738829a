/*
 * Checks the binary, ternary and mux elementwise ops against expected shapes, datatypes, MAC
 * counts, axis formats and exact error text. Each op is built by the support header's linked
 * helper from an attribute map plus input tensors, and sometimes output tensors. The binary op
 * takes its behaviour from a uint32 operation code, and the ternary op takes it from a
 * supplemental eltwise_type string. Shapes go through both the static inferOutputShapes, which
 * refuses dynamic inputs, and inferOutputTensorShapes, which carries dynamic axes through
 * broadcasting. Messages are compared whole through errorText, so any change in wording breaks
 * these tests.
 */
#include <gtest/gtest.h>

#include "ops/elementwise/ElementWiseMuxOp.hpp"
#include "ops/elementwise/ElementwiseBinaryOp.hpp"
#include "ops/elementwise/ElementwiseTernaryOp.hpp"
#include "ops_main/OpsMainSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_main_test;

namespace {

// The binary constructor demands this key, as the assertAttrExists check below shows, so every
// binary op here gets it from this helper unless the missing key is what is tested.
std::shared_ptr<IrAttributes> operation(uint32_t code) {
  auto map = attrs();
  map->add<uint32_t>("operation", code);
  return map;
}

// Supplemental is the default because the ternary constructor rejects a core-usage eltwise_type.
// Passing IR_ATTR_USAGE_CORE is how that rejection is reached.
std::shared_ptr<IrAttributes> eltwiseType(
    const std::string& type, IrAttrUsageType usage = IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL) {
  auto map = attrs();
  map->add<std::string>("eltwise_type", type, usage);
  return map;
}

}  // namespace

TEST(ElementwiseBinaryOp, BroadcastWithAndWithoutDynamicAxes) {
  struct Case {
    IrTensorShape a, b;
    IrTensorShape expected;
  };
  // Shapes align from the right. {4,1} against {3} with axis 0 dynamic gives {4,3}, and the flag
  // moves to output axis 1 because b's only axis lines up there. A dynamic 1 meeting a static 1
  // stays dynamic.
  const std::vector<Case> cases{
      {IrTensorShape({2, 3, 4}), IrTensorShape({4}), IrTensorShape({2, 3, 4})},
      {IrTensorShape({3, 1}), IrTensorShape({1, 5}), IrTensorShape({3, 5})},
      {IrTensorShape({8, 16}, {0}), IrTensorShape({1, 16}), IrTensorShape({8, 16}, {0})},
      {IrTensorShape({4, 1}), IrTensorShape({3}, {0}), IrTensorShape({4, 3}, {1})},
      {IrTensorShape({1}, {0}), IrTensorShape({1}), IrTensorShape({1}, {0})},
  };
  auto make = [](const IrTensorShape& shape) { return shaped("t", shape); };
  for (const auto& c : cases) {
    auto op = linked<ElementwiseBinaryOp>(operation(0), {make(c.a), make(c.b)});
    EXPECT_EQ(op->inferOutputTensorShapes(irOrder(), 1), std::vector<IrTensorShape>{c.expected});
    // Any dynamic input sends the static form to this fixed error, even when the broadcast itself
    // succeeds.
    if (c.a.isDynamic() || c.b.isDynamic()) {
      EXPECT_EQ(errorText<std::invalid_argument>([&] { op->inferOutputShapes(irOrder(), 1); }),
                "inferOutputShapes: ElementwiseBinaryOp op has dynamic inputs. Use "
                "inferOutputTensorShapes instead.");
    } else {
      EXPECT_EQ(op->inferOutputShapes(irOrder(), 1), std::vector<Dims>{c.expected.dims()});
    }
  }
  // Each pair fails: 2 against 4 cannot broadcast, two 8s still differ in their dynamic flag, and
  // a dynamic size-1 axis is not stretched to 5 as a static 1 would be.
  for (const auto& [a, b] : std::vector<std::pair<IrTensorShape, IrTensorShape>>{
           {IrTensorShape({2, 3}), IrTensorShape({4, 3})},
           {IrTensorShape({8}, {0}), IrTensorShape({8})},
           {IrTensorShape({1}, {0}), IrTensorShape({5})}}) {
    auto op = linked<ElementwiseBinaryOp>(operation(0), {make(a), make(b)});
    EXPECT_THROW(op->inferOutputTensorShapes(irOrder(), 1), std::invalid_argument);
  }
  auto op = linked<ElementwiseBinaryOp>(operation(0), {tensor("a", {2, 3}), tensor("b", {4, 3})});
  EXPECT_EQ(errorText<std::invalid_argument>([&] { op->inferOutputTensorShapes(irOrder(), 1); }),
            "getBroadcastedTensorShape: Unable to broadcast shapes: IrTensorShape(dims = [2,3] , "
            "dy_axes=[]) and IrTensorShape(dims = [4,3] , dy_axes=[])");
  // An extra input's dynamic axis also refuses the static form.
  auto third = linked<ElementwiseBinaryOp>(
      operation(0), {tensor("a", {2}), tensor("b", {2}), tensor("c", {2}, {0})});
  EXPECT_THROW(third->inferOutputShapes(irOrder(), 1), std::invalid_argument);
}

TEST(ElementwiseBinaryOp, OutputDataTypesMacsAndConstruction) {
  // These codes yield BOOL_8. Every other code from 0 to 25 yields INT_32 here, although input 0
  // is INT_64 and input 1 is FLOAT_32.
  const std::set<uint32_t> boolCodes{1, 3, 6, 7, 8, 9, 14, 15, 19};
  for (uint32_t code = 0; code <= 25; ++code) {
    auto op = linked<ElementwiseBinaryOp>(
        operation(code), {tensor("a", {2}, {}, ZIL_DATATYPE_INT_64), tensor("b", {2})});
    const Zil_DataType_t expected =
        boolCodes.count(code) ? ZIL_DATATYPE_BOOL_8 : ZIL_DATATYPE_INT_32;
    EXPECT_EQ(op->inferOutputDatatypes(3), std::vector<Zil_DataType_t>{expected}) << code;
  }
  auto equal = linked<ElementwiseBinaryOp>(operation(3), {tensor("a", {2}), tensor("b", {2})});
  // The graph creates a comparison's output BOOL_8, as inferred; other codes keep input 0's type
  // (INT_64 too).
  EXPECT_EQ(equal->getDefaultOutputDtypes(1), std::vector<Zil_DataType_t>{ZIL_DATATYPE_BOOL_8});
  auto add = linked<ElementwiseBinaryOp>(
      operation(0), {tensor("a", {2}, {}, ZIL_DATATYPE_INT_64), tensor("b", {2})});
  EXPECT_EQ(add->getDefaultOutputDtypes(1), std::vector<Zil_DataType_t>{ZIL_DATATYPE_INT_64});
  // With a UINT_8 first input, code 25 keeps UINT_8 instead of the INT_32 it gave above.
  auto uint8 = linked<ElementwiseBinaryOp>(
      operation(25), {tensor("a", {2}, {}, ZIL_DATATYPE_UINT_8), tensor("b", {2})});
  EXPECT_EQ(uint8->inferOutputDatatypes(1), std::vector<Zil_DataType_t>{ZIL_DATATYPE_UINT_8});

  // Both inputs are {1}, so the count follows the output. The rank-4 output {1,8,16,16} gives its
  // element count 1·8·16·16 = 2048, while the rank-2 and rank-1 outputs each give 1.
  for (const auto& [dims, expected] :
       std::vector<std::pair<Dims, uint64_t>>{{{1, 8, 16, 16}, 2048}, {{4, 5}, 1}, {{7}, 1}}) {
    auto op = linked<ElementwiseBinaryOp>(operation(0), {tensor("a", {1}), tensor("b", {1})},
                                          {tensor("y", dims)});
    EXPECT_EQ(op->macs(irOrder()), expected);
  }

  // The constructor checks for operation at once. create() builds the op anyway, and the missing
  // key only surfaces as runtime_error once datatypes are inferred.
  EXPECT_EQ(errorText<std::runtime_error>([] { ElementwiseBinaryOp("e", attrs()); }),
            "assertAttrExists: Attribute: operation not present.");
  auto created =
      ElementwiseBinaryOp::create("e", attrs(), {tensor("a", {2}), tensor("b", {2})}, {});
  EXPECT_EQ(created->getType(), "Eltwise_Binary");
  EXPECT_THROW(created->inferOutputDatatypes(1), std::runtime_error);

  // One input and no outputs: shape inference needs two inputs and macs needs one output, each
  // with its own message.
  auto single = linked<ElementwiseBinaryOp>(operation(0), {tensor("a", {2})}, {});
  EXPECT_EQ(
      errorText<std::invalid_argument>([&] { single->inferOutputTensorShapes(irOrder(), 1); }),
      "inferOutputTensorShapes: Op op of type Eltwise_Binary needs at least 2 inputs, but has "
      "1.");
  EXPECT_EQ(errorText<std::invalid_argument>([&] { single->macs(irOrder()); }),
            "macs: Op op of type Eltwise_Binary needs at least 1 output, but has 0.");
}

// NONTRIVIAL on a rank-4 input spreads to every input of either op, including the shared third.
// The same format on a rank-1 input beside a rank-4 NHWC one, or NHWC on both, leaves every format
// as it was.
TEST(ElementwiseOps, NontrivialAxisFormatPropagation) {
  using F = AxisFormat;
  struct Case {
    Dims a;
    F fa;
    Dims b;
    F fb;
    bool fires;
  };
  const std::vector<Case> cases{
      {{1, 2, 3, 4}, F::NONTRIVIAL, {4}, F::ANY, true},
      {{4}, F::NONTRIVIAL, {1, 2, 3, 4}, F::NHWC, false},
      {{1, 2, 3, 4}, F::NHWC, {1, 2, 3, 4}, F::NONTRIVIAL, true},
      {{1, 2, 3, 4}, F::NHWC, {1, 2, 3, 4}, F::NHWC, false},
  };
  for (const auto& c : cases) {
    auto third = tensor("c", {4}, {}, ZIL_DATATYPE_FLOAT_32, F::ANY);
    std::vector<std::shared_ptr<IrOp>> ops{
        linked<ElementwiseBinaryOp>(operation(0),
                                    {tensor("a", c.a, {}, ZIL_DATATYPE_FLOAT_32, c.fa),
                                     tensor("b", c.b, {}, ZIL_DATATYPE_FLOAT_32, c.fb), third}),
        linked<ElementwiseTernaryOp>(eltwiseType("x"),
                                     {tensor("a", c.a, {}, ZIL_DATATYPE_FLOAT_32, c.fa),
                                      tensor("b", c.b, {}, ZIL_DATATYPE_FLOAT_32, c.fb), third})};
    for (const auto& op : ops) {
      // third is shared by both ops, so it is reset before each one; otherwise the ternary op
      // would start from what the binary op wrote.
      third->setAxisFormat(F::ANY);
      op->overrideDataAxisFormats(irOrder());
      const auto inputs = op->getInputs();
      EXPECT_EQ(inputs[0]->axisFormat(), c.fires ? F::NONTRIVIAL : c.fa);
      EXPECT_EQ(inputs[1]->axisFormat(), c.fires ? F::NONTRIVIAL : c.fb);
      EXPECT_EQ(third->axisFormat(), c.fires ? F::NONTRIVIAL : F::ANY);
    }
  }
  // The binary and ternary ops assign no output format; the mux op keeps the default rule.
  auto output = tensor("y", {1, 2, 3, 4}, {}, ZIL_DATATYPE_FLOAT_32, F::NCHW);
  linked<ElementwiseBinaryOp>(operation(0), {tensor("a", {1}), tensor("b", {1})}, {output})
      ->populateOutputAxisFormats(irOrder(), {}, false);
  EXPECT_EQ(output->axisFormat(), F::NCHW);
  // The same output, still NCHW after the binary call, is rewritten to NHWC here for this rank-4
  // shape.
  linked<ElementWiseMuxOp>(attrs(), {tensor("a", {1})}, {output})
      ->populateOutputAxisFormats(irOrder(), {}, false);
  EXPECT_EQ(output->axisFormat(), F::NHWC);
}

TEST(ElementwiseTernaryOp, ShapesDataTypesAndConstruction) {
  // The three inputs {2,1,4}, {1,3,1} and {4} broadcast to {2,3,4}, and macs gives that output's
  // element count, 2·3·4 = 24.
  auto select = linked<ElementwiseTernaryOp>(
      eltwiseType("ElementWiseSelect"),
      {tensor("c", {2, 1, 4}, {}, ZIL_DATATYPE_BOOL_8),
       tensor("x", {1, 3, 1}, {}, ZIL_DATATYPE_INT_64), tensor("y", {4}, {}, ZIL_DATATYPE_INT_64)},
      {tensor("out", {2, 3, 4})});
  EXPECT_EQ(select->inferOutputShapes(irOrder(), 1), (std::vector<Dims>{{2, 3, 4}}));
  // Inference says INT_32 although x and y are INT_64, while the default output type stays INT_64.
  // For this select type a request for 2 yields a single entry.
  EXPECT_EQ(select->inferOutputDatatypes(2), std::vector<Zil_DataType_t>{ZIL_DATATYPE_INT_32});
  EXPECT_EQ(select->getDefaultOutputDtypes(2), std::vector<Zil_DataType_t>{ZIL_DATATYPE_INT_64});
  EXPECT_EQ(select->macs(irOrder()), 24u);

  auto other =
      linked<ElementwiseTernaryOp>(eltwiseType("ElementWiseClip"),
                                   {tensor("a", {2}, {}, ZIL_DATATYPE_FLOAT_16),
                                    tensor("b", {2}, {}, ZIL_DATATYPE_INT_64), tensor("c", {2})});
  // For other types the defaults repeat input 0's FLOAT_16 once per requested output and ignore
  // input 1's INT_64.
  EXPECT_EQ(other->getDefaultOutputDtypes(2),
            (std::vector<Zil_DataType_t>{ZIL_DATATYPE_FLOAT_16, ZIL_DATATYPE_FLOAT_16}));
  auto mismatch = linked<ElementwiseTernaryOp>(
      eltwiseType("x"), {tensor("a", {2}), tensor("b", {3}), tensor("c", {3})});
  // Unlike the binary op's message, this broadcast message names no shapes.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { mismatch->inferOutputShapes(irOrder(), 1); }),
            "getBroadcastedShape: Unable to broadcast shapes");
  auto dynamic = linked<ElementwiseTernaryOp>(
      eltwiseType("x"), {tensor("a", {2}, {0}), tensor("b", {2}), tensor("c", {2})});
  EXPECT_THROW(dynamic->inferOutputTensorShapes(irOrder(), 1), std::invalid_argument);

  // The constructor refuses a core-usage eltwise_type, yet create() takes the same map and builds
  // the op.
  EXPECT_EQ(errorText<std::invalid_argument>([] {
              ElementwiseTernaryOp("t", eltwiseType("x", IrAttrUsageType::IR_ATTR_USAGE_CORE));
            }),
            "ElementwiseTernaryOp: eltwise_type attribute must be set as supplemental attribute");
  EXPECT_EQ(errorText<std::runtime_error>([] { ElementwiseTernaryOp("t", attrs()); }),
            "assertAttrExists: Attribute: eltwise_type not present.");
  EXPECT_EQ(ElementwiseTernaryOp::create("t", eltwiseType("x", IrAttrUsageType::IR_ATTR_USAGE_CORE),
                                         {}, {})
                ->getType(),
            "Eltwise_Ternary");
  auto twoInputs =
      linked<ElementwiseTernaryOp>(eltwiseType("x"), {tensor("a", {2}), tensor("b", {2})});
  EXPECT_EQ(errorText<std::invalid_argument>([&] { twoInputs->inferOutputShapes(irOrder(), 1); }),
            "inferOutputShapes: Op op of type Eltwise_Ternary needs at least 3 inputs, but has 2.");
}

TEST(ElementWiseMuxOp, BroadcastsEveryInputAndTakesInput1sType) {
  // {4,1}, {1,3} and {4,3} all broadcast to {4,3}. The type comes from input 1 (INT_64) rather
  // than the FLOAT_32 input 0, and no MACs are counted.
  auto mux = linked<ElementWiseMuxOp>(
      attrs(),
      {tensor("a", {4, 1}), tensor("b", {1, 3}, {}, ZIL_DATATYPE_INT_64), tensor("c", {4, 3})});
  EXPECT_EQ(mux->inferOutputShapes(irOrder(), 1), (std::vector<Dims>{{4, 3}}));
  EXPECT_EQ(mux->inferOutputDatatypes(2), std::vector<Zil_DataType_t>{ZIL_DATATYPE_INT_64});
  EXPECT_EQ(mux->getDefaultOutputDtypes(2), std::vector<Zil_DataType_t>{ZIL_DATATYPE_INT_64});
  EXPECT_EQ(mux->macs(irOrder()), 0u);
  // One input still gets a shape, but datatype inference reads input 1 and so demands two inputs.
  auto single = linked<ElementWiseMuxOp>(attrs(), {tensor("a", {5, 2})});
  EXPECT_EQ(single->inferOutputShapes(irOrder(), 1), (std::vector<Dims>{{5, 2}}));
  EXPECT_EQ(
      errorText<std::invalid_argument>([&] { single->inferOutputDatatypes(1); }),
      "inferOutputDatatypes: Op op of type ElementWiseMux needs at least 2 inputs, but has 1.");
}
