/*
 * Checks ReshapeOp's two static shape calculators, calculateShape and the static
 * inferOutputShapes, which must agree on every result and every failure and differ only in their
 * message prefix. A 0 in the shape copies the input extent at that index, and one -1 takes the
 * remaining elements. A surplus that divides evenly is folded into the first axis. The tests also
 * cover the constructors' attribute checks, the unchecked factory, inference through an op, output
 * axis formats derived from how the shape changed, and the refusal of element counts beyond 32
 * bits.
 */
#include <gtest/gtest.h>

#include "ops/layout/ReshapeOp.hpp"
#include "ops_main/OpsMainSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_main_test;

namespace {

// Supplemental is the default because the checking constructor refuses shape as a core attribute.
std::shared_ptr<IrAttributes> shapeAttrs(
    const std::vector<int32_t>& shape,
    IrAttrUsageType usage = IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL) {
  auto map = attrs();
  map->add("shape", int32Tensor("shape", shape), usage);
  return map;
}

// Each failure's shared detail text is appended to one of these two prefixes.
const std::string kCalcPrefix =
    "calculateShape: Unable to calculate ReshapeOp output shape for op r.";
const std::string kStaticPrefix = "inferOutputShapes: Unable to calculate ReshapeOp output shape.";

}  // namespace

TEST(ReshapeOp, ZeroAndMinusOneEntriesAndTheFoldedSurplus) {
  struct Case {
    Dims input;
    std::vector<int32_t> shape;
    Dims expected;
  };
  // Worked: [2, 3, 4] with {0, -1} copies 2, and -1 takes the remaining 24 / 2 = 12. A
  // zero-element input lets -1 become 0, and an empty shape on an empty input stays empty.
  const std::vector<Case> cases{
      {{2, 3, 4}, {0, -1}, {2, 12}},
      {{2, 3, 4}, {-1, 4}, {6, 4}},
      {{2, 3, 4}, {6, 4}, {6, 4}},
      {{4, 6}, {2, 3}, {8, 3}},  // 24 / 6 folds a factor 4 into the first axis
      {{0, 3}, {-1, 3}, {0, 3}},
      {{}, {}, {}},
  };
  // Both calculators run on every case, so neither can drift from the other.
  for (const auto& c : cases) {
    EXPECT_EQ(ReshapeOp::calculateShape("r", c.input, c.shape), c.expected);
    EXPECT_EQ(ReshapeOp::inferOutputShapes(std::vector<Dims>{c.input}, c.shape),
              std::vector<Dims>{c.expected});
  }
}

TEST(ReshapeOp, FailuresOfBothCalculators) {
  struct Case {
    Dims input;
    std::vector<int32_t> shape;
    std::string calcDetail;    // after the calculateShape prefix
    std::string staticDetail;  // after the static overload's prefix
  };
  // Worked: for [2, 3] with {7, -1}, 7 does not go into 6, so the output would hold zero elements
  // and is refused. {-1, 0} on [2, 0] copies a zero extent and is refused too, even though a
  // zero-element input with an explicit extent succeeds above.
  const std::vector<Case> cases{
      {{2, 3},
       {4, -1},
       " shape params dont result in same cumulative total sum for input and output. 6 != 4",
       " shape params dont result in same cumulative total sum for input and output. 6 != 4"},
      {{2, 3},
       {0, 0, 0},
       " 0 value in shape param must be at index less than size Input shape",
       "0 value in shape param must be at index less than size Input shape"},
      // Division by zero in the rule, refused instead:
      {{2, 3, 4},
       {-1, -1, 24},
       " shape params give an output of 0 elements for an input of 24 elements.",
       " shape params give an output of 0 elements for an input of 24 elements."},
      {{2, 3},
       {7, -1},
       " shape params give an output of 0 elements for an input of 6 elements.",
       " shape params give an output of 0 elements for an input of 6 elements."},
      {{2, 0},
       {-1, 0},
       " 0 value in shape param at index 1 copies an input extent of 0.",
       " 0 value in shape param at index 1 copies an input extent of 0."},
      {{2, 3},
       {},
       " shape params are empty, but the input has 6 elements.",
       " shape params are empty, but the input has 6 elements."},
      {{2, 3},
       {-2, 3},
       " Shape param value -2 at index 0 is invalid; only -1 may be negative.",
       " Shape param value -2 at index 0 is invalid; only -1 may be negative."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        errorText<std::invalid_argument>([&] { ReshapeOp::calculateShape("r", c.input, c.shape); }),
        kCalcPrefix + c.calcDetail);
    EXPECT_EQ(errorText<std::invalid_argument>(
                  [&] { ReshapeOp::inferOutputShapes(std::vector<Dims>{c.input}, c.shape); }),
              kStaticPrefix + c.staticDetail);
  }
  // Only the static overload takes a list of input shapes, so only it can be given none.
  EXPECT_EQ(errorText<std::invalid_argument>(
                [] { ReshapeOp::inferOutputShapes(std::vector<Dims>{}, {1}); }),
            kStaticPrefix + " No input shape given.");
}

TEST(ReshapeOp, ConstructorsAndTheVirtualInference) {
  // The attributes-only constructor needs shape to be present and supplemental. A core shape
  // throws invalid_argument, while a missing one throws runtime_error from the attribute check.
  EXPECT_EQ(errorText<std::invalid_argument>(
                [] { ReshapeOp("r", shapeAttrs({1}, IrAttrUsageType::IR_ATTR_USAGE_CORE)); }),
            "ReshapeOp: shape attribute must be set as supplemental attr");
  EXPECT_EQ(errorText<std::runtime_error>([] { ReshapeOp("r", attrs()); }),
            "assertAttrExists: Attribute: shape not present.");
  // The factory checks nothing.
  auto created = ReshapeOp::create("r", shapeAttrs({0, -1}, IrAttrUsageType::IR_ATTR_USAGE_CORE),
                                   {tensor("in", {2, 3, 4})}, {});
  EXPECT_EQ(created->inferOutputTensorShapes(irOrder(), 1),
            (std::vector<IrTensorShape>{IrTensorShape({2, 12})}));

  ReshapeOp op("r", shapeAttrs({-1, 4}), TensorList{tensor("in", {2, 3, 4})});
  EXPECT_EQ(op.inferOutputShapes(irOrder(), 1), (std::vector<Dims>{{6, 4}}));
  // Axis 0 of this input is dynamic, and Reshape's tensor-shape inference refuses it with
  // invalid_argument.
  auto dynamic = linked<ReshapeOp>(shapeAttrs({-1}), {tensor("in", {2, 3}, {0})});
  EXPECT_THROW(dynamic->inferOutputTensorShapes(irOrder(), 1), std::invalid_argument);
  // With no input, the virtual inference fails in the input-count guard, which names the op as op
  // of type Reshape.
  auto noInput = linked<ReshapeOp>(shapeAttrs({-1}), {});
  EXPECT_EQ(errorText<std::invalid_argument>([&] { noInput->inferOutputShapes(irOrder(), 1); }),
            "inferOutputShapes: Op op of type Reshape needs at least 1 input, but has 0.");
}

TEST(ReshapeOp, OutputAxisFormatFollowsTheShapeChange) {
  using F = AxisFormat;
  struct Case {
    F input;
    Dims in;
    std::vector<int32_t> shape;
    F expected;
  };
  // Worked: NC [8, 16] padded with ones keeps batch and channel, and where the 16 lands picks the
  // channel-first or channel-last format of that rank. NCHW [8, 3, 1, 1] reshaped to [8, 3]
  // becomes NF. A change to the batch or channel extent, an NF or undefined input, or the other
  // listed combinations gives NONTRIVIAL.
  const std::vector<Case> cases{
      {F::NCHW, {8, 3, 1, 1}, {8, 3}, F::NF},
      {F::NHWC, {8, 3, 1, 1}, {4, 6}, F::NONTRIVIAL},
      {F::NFC, {8, 3, 2}, {8, 3, 2, 1}, F::NONTRIVIAL},
      {F::NC, {8, 16}, {8, 16, 1, 1, 1}, F::NCDHW},
      {F::NC, {8, 16}, {8, 1, 1, 1, 16}, F::NDHWC},
      {F::NC, {8, 16}, {8, 16, 1, 1}, F::NCHW},
      {F::NC, {8, 16}, {8, 1, 1, 16}, F::NHWC},
      {F::NC, {8, 16}, {8, 16, 1}, F::NCF},
      {F::NC, {8, 16}, {8, 1, 16}, F::NFC},
      {F::NC, {8, 16}, {4, 32, 1, 1}, F::NONTRIVIAL},
      {F::NF, {8, 16}, {8, 16}, F::NONTRIVIAL},
      {F::NOT_YET_DEFINED, {8, 16}, {8, 16}, F::NONTRIVIAL},
  };
  for (const auto& c : cases) {
    const Dims out = ReshapeOp::calculateShape("r", c.in, c.shape);
    // The output tensor gets the calculated shape, so its rank matches the inference.
    auto output = tensor("out", out);
    auto op = linked<ReshapeOp>(shapeAttrs(c.shape),
                                {tensor("in", c.in, {}, ZIL_DATATYPE_FLOAT_32, c.input)}, {output});
    // The format is written onto the output tensor, which the check below reads back.
    op->populateOutputAxisFormats(irOrder(), {}, false);
    EXPECT_EQ(output->axisFormat(), c.expected) << static_cast<uint32_t>(c.input);
  }
  // An output tensor whose rank disagrees with the inferred shape matches no row.
  auto output = tensor("out", {8, 16, 1, 1, 1});
  auto op = linked<ReshapeOp>(shapeAttrs({8, 16}),
                              {tensor("in", {8, 16}, {}, ZIL_DATATYPE_FLOAT_32, F::NC)}, {output});
  op->populateOutputAxisFormats(irOrder(), {}, false);
  EXPECT_EQ(output->axisFormat(), F::NONTRIVIAL);
}

TEST(ReshapeOp, ElementCountsPast32BitsAreRefusedNotWrapped) {
  struct Case {
    Dims input;
    std::vector<int32_t> shape;
    std::string detail;
  };
  // 65536 × 65536 is 2^32, one past the largest 32-bit value, so flattening it to {-1} overflows.
  // A small input with a requested shape of that product is refused in the same way, so the
  // requested shape's count is checked as well as the input's.
  const std::vector<Case> cases{
      {{65536, 65536}, {-1}, " the element count of [65536,65536] does not fit in 32 bits."},
      {{65536, 65537}, {65536}, " the element count of [65536,65537] does not fit in 32 bits."},
      {{2, 3}, {65536, 65536}, " the element count of [65536,65536] does not fit in 32 bits."},
  };
  for (const auto& c : cases) {
    // Both calculators report the overflow as overflow_error with the same detail.
    EXPECT_EQ(
        errorText<std::overflow_error>([&] { ReshapeOp::calculateShape("r", c.input, c.shape); }),
        kCalcPrefix + c.detail);
    EXPECT_EQ(errorText<std::overflow_error>(
                  [&] { ReshapeOp::inferOutputShapes(std::vector<Dims>{c.input}, c.shape); }),
              kStaticPrefix + c.detail);
  }
}
