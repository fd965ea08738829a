/*
 * Checks IrTensorShape, which pairs a vector of extents with a set of dynamic axis indices and
 * derives per-axis flags from them. The tests cover construction, copying, moving and assignment,
 * and compare the dims, the rank, the flags as bools and as bytes, equality, per-axis comparison
 * and permutation. They also check the printed form and the invalid_argument messages for
 * out-of-range axes and bad orders. text() renders a shape through its stream operator, so traces
 * and expected messages can use the printed form.
 */
#include <sstream>
#include <stdexcept>

#include "ExpectThrow.hpp"
#include "ir/IrTensorShape.hpp"

using namespace modeltools;

namespace {

// Returns exactly what operator<< prints, with nothing added.
std::string text(const IrTensorShape& shape) {
  std::ostringstream out;
  out << shape;
  return out.str();
}

}  // namespace

TEST(TensorShape, ConstructionKeepsFlagsInStepWithDynamicAxes) {
  struct Case {
    std::vector<uint32_t> dims;
    std::set<uint32_t> axes;
    std::vector<bool> flags;
    std::vector<uint8_t> bytes;
  };
  // dynamicFlags always has one entry per axis, while dynamicFlagBytes is empty for a shape with
  // no dynamic axes and has one byte per axis otherwise.
  const Case cases[] = {
      {{2, 3}, {}, {false, false}, {}},
      {{2, 3}, {1}, {false, true}, {0, 1}},
      {{4, 1, 5}, {0, 2}, {true, false, true}, {1, 0, 1}},
      {{}, {}, {}, {}},
      // Ranks past the small ones whose static flags are shared.
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, std::vector<bool>(9, false), {}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {9},
       {false, false, false, false, false, false, false, false, false, true},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const IrTensorShape shape(c.dims, c.axes);
    // Failures inside the loop print the shape under test.
    SCOPED_TRACE(text(shape));
    EXPECT_EQ(shape.dims(), c.dims);
    EXPECT_EQ(shape.rank(), c.dims.size());
    EXPECT_EQ(shape.dynamicAxes(), c.axes);
    EXPECT_EQ(shape.isDynamic(), !c.axes.empty());
    EXPECT_EQ(shape.dynamicFlags(), c.flags);
    EXPECT_EQ(shape.dynamicFlagBytes(), c.bytes);
    // isDynamicDim must agree with the flag vector at each axis.
    for (uint32_t i = 0; i < shape.rank(); ++i) EXPECT_EQ(shape.isDynamicDim(i), c.flags[i]);
    const IrTensorShape copy(shape);
    EXPECT_EQ(copy, shape);
    EXPECT_EQ(copy.dynamicFlags(), c.flags);
    EXPECT_EQ(copy.dynamicFlagBytes(), c.bytes);
    // Starts at rank 1, so assigning from a copy must replace flags of a different length, not
    // merely overwrite them.
    IrTensorShape moved(std::vector<uint32_t>{5});
    moved = IrTensorShape(copy);
    EXPECT_EQ(moved.dynamicFlags(), c.flags);
  }
  // Constructing from dims alone gives a shape with no dynamic axes.
  const IrTensorShape plain({2, 3});
  EXPECT_EQ(plain.dynamicFlags(), (std::vector<bool>{false, false}));
  EXPECT_TRUE(plain.dynamicFlagBytes().empty());
}

TEST(TensorShape, RejectsDynamicAxisOutsideRank) {
  EXPECT_INVALID_ARGUMENT(IrTensorShape({2, 3}, {2}),
                          "validate: IrTensorShape of rank 2 cannot have 2 as dynamic dimension");
  // With axes {5, 2}, the message names 2, the lowest out-of-range axis.
  EXPECT_INVALID_ARGUMENT(IrTensorShape({2, 3}, {5, 2}),
                          "validate: IrTensorShape of rank 2 cannot have 2 as dynamic dimension");
  // A rank-0 shape cannot take any dynamic axis.
  EXPECT_INVALID_ARGUMENT(IrTensorShape({}, {0}),
                          "validate: IrTensorShape of rank 0 cannot have 0 as dynamic dimension");
}

TEST(TensorShape, AssignmentRebuildsFlags) {
  IrTensorShape target({7, 8, 9}, {0, 2});
  // Assigning a static shape over a dynamic one must clear the old flag bytes.
  target = IrTensorShape({2, 3});
  EXPECT_EQ(target.dims(), (std::vector<uint32_t>{2, 3}));
  EXPECT_TRUE(target.dynamicFlagBytes().empty());
  EXPECT_EQ(target.dynamicFlags(), (std::vector<bool>{false, false}));

  const IrTensorShape dynamic({4, 5}, {1});
  target = dynamic;
  EXPECT_EQ(target, dynamic);
  EXPECT_EQ(target.dynamicFlagBytes(), (std::vector<uint8_t>{0, 1}));

  const IrTensorShape& self = target;
  // Self-assignment through a reference must leave the dims and flags intact.
  target = self;
  EXPECT_EQ(target, dynamic);
  EXPECT_EQ(target.dynamicFlags(), (std::vector<bool>{false, true}));

  // Copies are values: changing one leaves the shape it was copied from as it was.
  IrTensorShape permuted = dynamic.permute({1, 0});
  // Reassigning target after the permute shows that neither permuted nor dynamic shares state with
  // it.
  target = IrTensorShape({6});
  EXPECT_EQ(permuted.dynamicAxes(), (std::set<uint32_t>{0}));
  EXPECT_EQ(dynamic.dynamicFlagBytes(), (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(dynamic.dynamicAxes(), (std::set<uint32_t>{1}));
}

TEST(TensorShape, DynamicDimIndexIsChecked) {
  const IrTensorShape plain({1, 2, 3});
  EXPECT_FALSE(plain.isDynamicDim(2));
  EXPECT_INVALID_ARGUMENT(
      plain.isDynamicDim(3),
      "isDynamicDim: IrTensorShape::isDynamicDim error: out of bound index 3 for IrTensorShape of "
      "rank 3");
  // The largest uint32 index is reported as is and does not wrap into range.
  EXPECT_INVALID_ARGUMENT(
      IrTensorShape({1, 2, 3}, {0}).isDynamicDim(4294967295u),
      "isDynamicDim: IrTensorShape::isDynamicDim error: out of bound index 4294967295 for "
      "IrTensorShape of rank 3");
}

TEST(TensorShape, EqualityAndEqualAt) {
  const IrTensorShape a({1, 2});
  const IrTensorShape b({1, 2}, {0});
  const IrTensorShape c({2, 1}, {1});
  // Equality compares the dynamic axes as well as the extents.
  EXPECT_NE(a, b);
  EXPECT_EQ(b, IrTensorShape({1, 2}, {0}));
  EXPECT_NE(a, IrTensorShape({1, 2, 1}));
  EXPECT_NE(a, IrTensorShape({2, 1}));

  EXPECT_FALSE(a.isEqualAt(0, b, 0));  // same extent, different flag
  EXPECT_TRUE(a.isEqualAt(1, b, 1));
  // Both axes hold extent 1 and both are dynamic, so they are equal though their indices differ.
  EXPECT_TRUE(b.isEqualAt(0, c, 1));
  // Extent 1 dynamic against extent 2 static.
  EXPECT_FALSE(b.isEqualAt(0, c, 0));

  const IrTensorShape rank3({5, 6, 7});
  // Each index is checked against its own shape, and the message gives the rank of the shape it
  // overran.
  EXPECT_INVALID_ARGUMENT(
      a.isEqualAt(2, rank3, 0),
      "isEqualAt: IrTensorShape::isEqualAt error: out of bound index 2 for IrTensorShape of rank "
      "2");
  EXPECT_INVALID_ARGUMENT(
      rank3.isEqualAt(2, a, 2),
      "isEqualAt: IrTensorShape::isEqualAt error: out of bound index 2 for IrTensorShape of rank "
      "2");
  // The shapes may differ in rank as long as both indices are in range.
  EXPECT_TRUE(rank3.isEqualAt(2, IrTensorShape({7}), 0));
}

// Result axis i takes the extent at order[i], and a dynamic flag travels with its extent. For
// {4,5,6} with axis 0 dynamic and order {2,0,1}, the result is {6,4,5} with axis 1 dynamic.
TEST(TensorShape, PermuteMovesDynamicAxesWithTheirExtents) {
  struct Case {
    IrTensorShape shape;
    std::vector<uint32_t> order;
    IrTensorShape expected;
  };
  const Case cases[] = {
      {IrTensorShape({4, 5, 6}, {0}), {2, 0, 1}, IrTensorShape({6, 4, 5}, {1})},
      {IrTensorShape({4, 5, 6}, {0, 2}), {2, 1, 0}, IrTensorShape({6, 5, 4}, {0, 2})},
      {IrTensorShape({1, 3, 224, 224}), {0, 2, 3, 1}, IrTensorShape({1, 224, 224, 3})},
      {IrTensorShape({9}, {0}), {0}, IrTensorShape({9}, {0})},
      {IrTensorShape(), {}, IrTensorShape()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text(c.shape));
    const IrTensorShape before = c.shape;
    const IrTensorShape result = c.shape.permute(c.order);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(result.dynamicFlagBytes(), c.expected.dynamicFlagBytes());
    // permute returns a new shape and leaves the source unchanged.
    EXPECT_EQ(c.shape, before);
  }
  EXPECT_EQ(IrTensorShape().permute({}), IrTensorShape());
}

// The order must be a permutation of 0 to rank-1 of the same length. A repeated or out-of-range
// index gives the illegal-order message, and a length mismatch gives the rank message.
TEST(TensorShape, PermuteRejectsBadOrders) {
  const IrTensorShape shape({4, 5, 6}, {1});
  const std::string illegal = " for shape IrTensorShape(dims = [4,5,6] , dy_axes=[1])";
  EXPECT_INVALID_ARGUMENT(shape.permute({0, 0, 1}),
                          "permute: IrTensorShape permute error: illegal order [0,0,1]" + illegal);
  EXPECT_INVALID_ARGUMENT(shape.permute({0, 1, 3}),
                          "permute: IrTensorShape permute error: illegal order [0,1,3]" + illegal);
  EXPECT_INVALID_ARGUMENT(shape.permute({0, 1}),
                          "permute: IrTensorShape permute error: permute order [0,1] does not "
                          "have the same rank as TensorShape [4,5,6]");
  EXPECT_INVALID_ARGUMENT(IrTensorShape().permute({0}),
                          "permute: IrTensorShape permute error: permute order [0] does not have "
                          "the same rank as TensorShape []");
}

TEST(TensorShape, TextForm) {
  EXPECT_EQ(text(IrTensorShape({1, 4, 5}, {0})), "IrTensorShape(dims = [1,4,5] , dy_axes=[0])");
  EXPECT_EQ(text(IrTensorShape()), "IrTensorShape(dims = [] , dy_axes=[])");
  // The dynamic axes print in ascending order whatever order they were given in.
  EXPECT_EQ(text(IrTensorShape({4294967295u, 2}, {1, 0})),
            "IrTensorShape(dims = [4294967295,2] , dy_axes=[0,1])");
}

TEST(TensorShape, DimsHelpers) {
  std::ostringstream out;
  // printDims adds no separator or newline, so two calls run together.
  printDims(out, std::vector<uint32_t>{3, 10, 0});
  printDims(out, std::vector<uint32_t>{});
  EXPECT_EQ(out.str(), "[3,10,0][]");
  EXPECT_TRUE(hasDimOfOne(std::vector<uint32_t>{3, 1}));
  // An extent of 0 does not count as 1.
  EXPECT_FALSE(hasDimOfOne(std::vector<uint32_t>{3, 0, 11}));
  EXPECT_FALSE(hasDimOfOne(std::vector<uint32_t>{}));
}
