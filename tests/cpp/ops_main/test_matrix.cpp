/*
 * Checks MatMulOp and InverseOp shape inference, MAC counts and exact error messages. matmul()
 * builds a MatMulOp with both transpose flags written and two inputs. Each case runs through
 * inferOutputTensorShapes, which carries dynamic axes, and then through the static
 * inferOutputShapes, which must refuse dynamic inputs with a fixed message. InverseOp is checked
 * for its pass-through shape and its rank, squareness and size limits.
 */
#include <gtest/gtest.h>

#include "ops/matrix/InverseOp.hpp"
#include "ops/matrix/MatMulOp.hpp"
#include "ops_main/OpsMainSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_main_test;

namespace {

// Both flags are always written, because an op lacking transpose_in0 fails at inference, as the
// end of the Failures test shows.
std::shared_ptr<MatMulOp> matmul(const IrTensorShape& a, const IrTensorShape& b, bool t0 = false,
                                 bool t1 = false) {
  auto map = attrs();
  map->add<bool>("transpose_in0", t0);
  map->add<bool>("transpose_in1", t1);
  return linked<MatMulOp>(map, {shaped("a", a), shaped("b", b)});
}

}  // namespace

TEST(MatMulOp, ShapesWithTransposesBroadcastAndDynamicAxes) {
  struct Case {
    IrTensorShape a, b;
    bool t0, t1;
    IrTensorShape expected;
    uint64_t macs;
  };
  // Leading axes broadcast: {5,1} against {4} gives {5,4}, then {2,3}·{3,6} gives {2,6}. Each
  // expected MAC count is a's leading dims times b's leading dims times the inner size: 5·4·3 =
  // 60, 7·7·3 = 147, 2·1·5 = 10, and 1·1·3 = 3 for a plain 2x3 by 3x4.
  const std::vector<Case> cases{
      {IrTensorShape({2, 3}), IrTensorShape({3, 4}), false, false, IrTensorShape({2, 4}), 3},
      {IrTensorShape({3, 2}), IrTensorShape({3, 4}), true, false, IrTensorShape({2, 4}), 3},
      {IrTensorShape({2, 3}), IrTensorShape({4, 3}), false, true, IrTensorShape({2, 4}), 3},
      {IrTensorShape({5, 1, 2, 3}), IrTensorShape({4, 3, 6}), false, false,
       IrTensorShape({5, 4, 2, 6}), 60},
      {IrTensorShape({2, 3}, {1}), IrTensorShape({3, 4}, {0}), false, false, IrTensorShape({2, 4}),
       3},
      {IrTensorShape({1, 2, 3}, {0}), IrTensorShape({1, 3, 4}), false, false,
       IrTensorShape({1, 2, 4}, {0}), 3},
      {IrTensorShape({7, 2, 3}, {0}), IrTensorShape({7, 3, 4}, {0, 2}), false, false,
       IrTensorShape({7, 2, 4}, {0, 2}), 147},
      {IrTensorShape({2, 3, 5}, {1}), IrTensorShape({5, 4}), false, false,
       IrTensorShape({2, 3, 4}, {1}), 10},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // Dynamic flags follow their axes. With {2,3} dynamic on axis 1 against {3,4} dynamic on axis
    // 0, only the contracted axes are dynamic, so {2,4} comes out static. A dynamic row, batch or
    // b-column axis stays dynamic in the output.
    auto op = matmul(c.a, c.b, c.t0, c.t1);
    EXPECT_EQ(op->inferOutputTensorShapes(irOrder(), 1), std::vector<IrTensorShape>{c.expected})
        << i;
    EXPECT_EQ(op->macs(irOrder()), c.macs) << i;
    if (!c.a.isDynamic() && !c.b.isDynamic()) {
      EXPECT_EQ(op->inferOutputShapes(irOrder(), 1), std::vector<Dims>{c.expected.dims()});
    } else {
      EXPECT_EQ(errorText<std::invalid_argument>([&] { op->inferOutputShapes(irOrder(), 1); }),
                "inferOutputShapes: MatMulOp op has dynamic inputs. Use inferOutputTensorShapes "
                "instead.");
    }
  }
}

TEST(MatMulOp, Failures) {
  EXPECT_EQ(errorText<std::invalid_argument>([] {
              // Batch axes 7 and 6 cannot broadcast.
              matmul(IrTensorShape({7, 2, 3}), IrTensorShape({6, 3, 4}))
                  ->inferOutputTensorShapes(irOrder(), 1);
            }),
            "inferOutputTensorShapes: Unable to calculate output shapes for op op matrix multiply "
            "is not possible.");
  EXPECT_EQ(
      errorText<std::invalid_argument>([] {
        // Inner sizes 3 and 4 differ, and the message quotes both shapes.
        matmul(IrTensorShape({2, 3}), IrTensorShape({4, 5}))->inferOutputTensorShapes(irOrder(), 1);
      }),
      "inferOutputTensorShapes: Improper input shapes received for op op. Input0 shape: "
      "IrTensorShape(dims = [2,3] , dy_axes=[]) Input1 shape: IrTensorShape(dims = [4,5] , "
      "dy_axes=[]). Matrix multiply is not possible.");
  // The contraction check compares the dynamic flags too, after transposition.
  EXPECT_EQ(errorText<std::invalid_argument>([] {
              matmul(IrTensorShape({3, 2}, {0}), IrTensorShape({3, 4}), true)
                  ->inferOutputTensorShapes(irOrder(), 1);
            }),
            "inferOutputTensorShapes: Improper input shapes received for op op. Input0 shape: "
            "IrTensorShape(dims = [2,3] , dy_axes=[1]) Input1 shape: IrTensorShape(dims = [3,4] , "
            "dy_axes=[]). Matrix multiply is not possible.");
  // A dynamic batch axis of size 1 does not broadcast to a static 5.
  EXPECT_THROW(matmul(IrTensorShape({1, 2, 3}, {0}), IrTensorShape({5, 3, 4}))
                   ->inferOutputTensorShapes(irOrder(), 1),
               std::invalid_argument);

  // A rank-1 input is refused by shape inference and by macs alike.
  auto lowRank = matmul(IrTensorShape({3}), IrTensorShape({3, 4}));
  EXPECT_EQ(
      errorText<std::invalid_argument>([&] { lowRank->inferOutputTensorShapes(irOrder(), 1); }),
      "inferOutputTensorShapes: MatMulOp op error: Input0 must have rank 2 or more, but has "
      "rank 1.");
  EXPECT_THROW(lowRank->macs(irOrder()), std::invalid_argument);
  auto single = linked<MatMulOp>(attrs(), {tensor("a", {2, 3})});
  EXPECT_THROW(single->inferOutputTensorShapes(irOrder(), 1), std::invalid_argument);

  // The plain constructor writes false for both transpose flags into the map it was given.
  // create() does not, so its op fails at inference on the missing key.
  auto defaults = attrs();
  MatMulOp("m", defaults);
  EXPECT_FALSE(defaults->getAttr<bool>("transpose_in0"));
  EXPECT_FALSE(defaults->getAttr<bool>("transpose_in1"));
  auto created = MatMulOp::create("m", attrs(), {tensor("a", {2, 3}), tensor("b", {3, 4})}, {});
  EXPECT_EQ(errorText<std::runtime_error>([&] { created->inferOutputTensorShapes(irOrder(), 1); }),
            "assertAttrExists: Attribute: transpose_in0 not present.");
}

TEST(InverseOp, ShapesAndFailures) {
  // The output shape equals the input shape, and a 1x1 inverse counts no MACs.
  auto inverse = [](Dims dims) { return linked<InverseOp>(attrs(), {tensor("in", dims)}); };
  EXPECT_EQ(inverse({4, 2, 2})->inferOutputShapes(irOrder(), 1), (std::vector<Dims>{{4, 2, 2}}));
  EXPECT_EQ(inverse({1, 1})->inferOutputShapes(irOrder(), 1), (std::vector<Dims>{{1, 1}}));
  EXPECT_EQ(inverse({1, 1})->macs(irOrder()), 0u);
  struct Case {
    Dims dims;
    std::string detail;
  };
  // A rank below 2, a non-square last pair, or any size above 2x2 is refused. The non-square
  // message lists the last dim first, so {2,3} reads 3 x 2.
  for (const auto& c : std::vector<Case>{
           {{3}, "Inverse Op op expects rank 2 or above, but got 1"},
           {{}, "Inverse Op op expects rank 2 or above, but got 0"},
           {{2, 3}, "Inverse Op op expects a square matrix, but got 3 x 2"},
           {{3, 3},
            "Currently, only inverse of up to 2x2 matrices are supported. In op op got 3X3"},
       }) {
    EXPECT_EQ(
        errorText<std::invalid_argument>([&] { inverse(c.dims)->inferOutputShapes(irOrder(), 1); }),
        "inferOutputShapes: " + c.detail);
  }
  // A dynamic axis in a 2x2 input is refused by the tensor-shape form too.
  EXPECT_THROW(linked<InverseOp>(attrs(), {tensor("in", {2, 2}, {0})})
                   ->inferOutputTensorShapes(irOrder(), 1),
               std::invalid_argument);
}
