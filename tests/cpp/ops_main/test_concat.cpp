/*
 * Checks ConcatOp from its signed axis to its output shape. The constructor writes -1 when no axis
 * is given, and canonicalizeOp turns the signed axis into an unsigned one for the input rank.
 * Shape inference reads only that unsigned value, so canonicalizeOp must run first. The static
 * inferOutputTensorShapes overload takes the unsigned axis directly and carries the dynamic-axis
 * flags, while inferOutputShapes refuses any dynamic input. The failure checks pin the exact
 * messages for ranks, extents, flags, bounds and empty input lists.
 */
#include <gtest/gtest.h>

#include "ops/layout/ConcatOp.hpp"
#include "ops_main/OpsMainSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_main_test;

namespace {

// Builds the op from the signed axis with no outputs linked.
std::shared_ptr<ConcatOp> concat(int32_t axis, const TensorList& inputs) {
  auto map = attrs();
  map->add<int32_t>("axis", axis);
  return linked<ConcatOp>(map, inputs);
}

// Shared prefix of the extent and flag mismatch messages; the two shapes and the axis follow it.
const std::string kInconsistent =
    "inferOutputTensorShapes: Inconsistency in dynamic axis shapes. Cannot concat tensor with "
    "shapes: ";

}  // namespace

TEST(ConcatOp, AxisDefaultAndCanonicalisation) {
  auto map = attrs();
  // Constructing with an empty map writes the default axis -1 into that shared map.
  ConcatOp defaulted("c", map);
  EXPECT_EQ(map->getAttr<int32_t>("axis"), -1);

  struct Case {
    int32_t axis;
    uint32_t canonical;
  };
  // A negative axis gains the rank: -1 on rank 4 becomes 3 and -4 becomes 0. Axis 2 stays as it
  // is, and 4 is kept as given although it names no axis.
  for (const Case c : {Case{-1, 3}, Case{2, 2}, Case{-4, 0}, Case{4, 4}}) {
    auto op = concat(c.axis, {tensor("a", {1, 2, 3, 4})});
    op->canonicalizeOp(1);
    EXPECT_TRUE(op->isCanonicalized());
    EXPECT_EQ(op->getAttrs()->getAttr<uint32_t>("axis"), c.canonical);
  }
  // -5 + 4 is still negative, so canonicalisation refuses it and leaves the op uncanonicalised.
  auto tooNegative = concat(-5, {tensor("a", {1, 2, 3, 4})});
  EXPECT_EQ(errorText<std::invalid_argument>([&] { tooNegative->canonicalizeOp(1); }),
            "canonicalizeOp: ConcatOp op axis provided, -5, is incorrect for rank 4.");
  EXPECT_FALSE(tooNegative->isCanonicalized());

  // Axis 4 passes canonicalisation and is refused by shape inference.
  auto beyond = concat(4, {tensor("a", {1, 2, 3, 4})});
  beyond->canonicalizeOp(1);
  EXPECT_EQ(errorText<std::invalid_argument>([&] { beyond->inferOutputShapes(irOrder(), 1); }),
            "inferOutputTensorShapes: Axis 4 is out of bounds for tensor with shape "
            "IrTensorShape(dims = [1,2,3,4] , dy_axes=[])");
  // The factory writes no default, and a second canonicalisation meets the unsigned axis.
  auto created = ConcatOp::create("c", attrs(), {tensor("a", {2})}, {});
  // create leaves the map empty, so canonicalizeOp finds no axis and raises runtime_error.
  EXPECT_EQ(errorText<std::runtime_error>([&] { created->canonicalizeOp(1); }),
            "assertAttrExists: Attribute: axis not present.");
  EXPECT_THROW(beyond->canonicalizeOp(1), std::runtime_error);
}

TEST(ConcatOp, ShapeRuleWithDynamicAxes) {
  struct Case {
    std::vector<IrTensorShape> inputs;
    uint32_t axis;
    IrTensorShape expected;
  };
  // The axis extent is the sum over the inputs (3 + 5 = 8), and an axis stays dynamic when either
  // input flags it; a single input passes through unchanged.
  const std::vector<Case> cases{
      {{IrTensorShape({2, 3}, {0})}, 1, IrTensorShape({2, 3}, {0})},
      {{IrTensorShape({2, 3}), IrTensorShape({2, 5})}, 1, IrTensorShape({2, 8})},
      {{IrTensorShape({2, 3}), IrTensorShape({2, 5}, {1})}, 1, IrTensorShape({2, 8}, {1})},
      {{IrTensorShape({4, 3}, {0}), IrTensorShape({4, 5}, {0})}, 1, IrTensorShape({4, 8}, {0})},
  };
  for (const auto& c : cases) {
    // The static overload and the canonicalised op must agree on every case.
    EXPECT_EQ(ConcatOp::inferOutputTensorShapes(c.inputs, c.axis),
              std::vector<IrTensorShape>{c.expected});
    TensorList inputs;
    for (const auto& shape : c.inputs) inputs.push_back(shaped("in", shape));
    auto op = concat(static_cast<int32_t>(c.axis), inputs);
    op->canonicalizeOp(1);
    EXPECT_EQ(op->inferOutputTensorShapes(irOrder(), 1), std::vector<IrTensorShape>{c.expected});
  }

  // inferOutputShapes refuses any dynamic input, even one whose only dynamic axis is the concat
  // axis, a case inferOutputTensorShapes accepts.
  auto dynamicAxisOnly = concat(1, {tensor("a", {2, 3}), tensor("b", {2, 5}, {1})});
  dynamicAxisOnly->canonicalizeOp(1);
  EXPECT_EQ(
      errorText<std::invalid_argument>([&] { dynamicAxisOnly->inferOutputShapes(irOrder(), 1); }),
      "inferOutputShapes: ConcatOp op has dynamic inputs. Use inferOutputTensorShapes "
      "instead.");
  // Shape inference reads the unsigned axis, which only canonicalisation writes.
  auto raw = concat(1, {tensor("a", {2, 3})});
  EXPECT_THROW(raw->inferOutputTensorShapes(irOrder(), 1), std::runtime_error);
}

TEST(ConcatOp, MismatchedInputsAreRefused) {
  struct Case {
    std::vector<IrTensorShape> inputs;
    uint32_t axis;
    std::string text;
  };
  // Extents must match off the axis (2 against 4), and dynamic flags must match even where extents
  // agree. Ranks must agree, the axis must exist in every input, and an empty list is refused. The
  // messages name the concat axis, not the one that differed.
  const std::vector<Case> cases{
      {{IrTensorShape({2, 3}), IrTensorShape({4, 3})},
       1,
       kInconsistent +
           "IrTensorShape(dims = [2,3] , dy_axes=[]) and IrTensorShape(dims = [4,3] , dy_axes=[]) "
           "on axis 1"},
      {{IrTensorShape({2, 3}, {0}), IrTensorShape({2, 3})},
       1,
       kInconsistent +
           "IrTensorShape(dims = [2,3] , dy_axes=[0]) and IrTensorShape(dims = [2,3] , dy_axes=[]) "
           "on axis 1"},
      {{IrTensorShape({2, 3}), IrTensorShape({2, 3, 4})},
       0,
       "inferOutputTensorShapes: Cannot Concat inputs with different ranks IrTensorShape(dims = "
       "[2,3] , dy_axes=[]) and IrTensorShape(dims = [2,3,4] , dy_axes=[])"},
      {{IrTensorShape({2}), IrTensorShape({2, 3})},
       0,
       "inferOutputTensorShapes: Cannot Concat inputs with different ranks IrTensorShape(dims = "
       "[2] , dy_axes=[]) and IrTensorShape(dims = [2,3] , dy_axes=[])"},
      {{IrTensorShape({2, 3}), IrTensorShape({2})},
       1,
       "inferOutputTensorShapes: Axis 1 is out of bounds for tensor with shape IrTensorShape(dims "
       "= [2] , dy_axes=[])"},
      {{}, 0, "inferOutputTensorShapes: Cannot Concat an empty list of inputs."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorText<std::invalid_argument>(
                  [&] { ConcatOp::inferOutputTensorShapes(c.inputs, c.axis); }),
              c.text);
  }
  // The static overload prints the axis unsigned, the op signed.
  EXPECT_EQ(errorText<std::invalid_argument>([] {
              // Cast to uint32_t, -1 is 4294967295, which the message prints as it is.
              ConcatOp::inferOutputTensorShapes({IrTensorShape({2})}, static_cast<uint32_t>(-1));
            }),
            "inferOutputTensorShapes: Axis 4294967295 is out of bounds for tensor with shape "
            "IrTensorShape(dims = [2] , dy_axes=[])");
  auto noInputs = concat(0, {});
  // With no inputs, canonicalizeOp refuses with an input count of 0.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { noInputs->canonicalizeOp(1); }),
            "canonicalizeOp: Op op of type Concat needs at least 1 input, but has 0.");
}
