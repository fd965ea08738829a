/*
 * Checks TransposeOp from construction to output formats. The permutation constructor builds its
 * own uint32 perm attribute, while the inputs constructor and the factory defer a missing perm to
 * the first reader. canonicalizeOp resolves negative entries into a new uint32 tensor that
 * replaces the map entry. Shape inference moves extents and dynamic axes by the perm, and
 * checkOrderAndInput reports the first failed rule. The output axis format is derived from the
 * op's stored input format and the perm. Malformed inputs, outputs and perm tensors are refused
 * with exact messages.
 */
#include <gtest/gtest.h>

#include "ops/layout/TransposeOp.hpp"
#include "ops_main/OpsMainSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_main_test;

namespace {

// The perm is stored as an int32 tensor named p, and dims overrides its shape so that a
// two-dimensional perm can be built.
std::shared_ptr<IrAttributes> permAttrs(const std::vector<int32_t>& perm, Dims dims = {}) {
  auto map = attrs();
  map->add("perm", int32Tensor("p", perm, dims));
  return map;
}

const char* kNoPerm = "assertAttrExists: Attribute: perm not present.";

}  // namespace

TEST(TransposeOp, PermutationConstructorBuildsItsOwnAttributeMap) {
  // The permutation constructor names its tensor after the op, stores the entries as uint32 with
  // dims [4], and makes perm the map's only attribute, a core one.
  TransposeOp op("conv1_t", std::vector<uint32_t>{0, 2, 3, 1});
  EXPECT_EQ(op.getType(), "Transpose");
  const auto& map = *op.getAttrs();
  ASSERT_EQ(map.size(), 1u);
  const auto perm = map.getStaticTensor("perm");
  EXPECT_EQ(perm->name(), "conv1_t_perm");
  EXPECT_EQ(perm->dataType(), ZIL_DATATYPE_UINT_32);
  EXPECT_EQ(perm->dims(), Dims{4});
  EXPECT_EQ(perm->getTensorType(), IR_TENSOR_TYPE_STATIC);
  EXPECT_EQ(wordsOf(*perm), (Dims{0, 2, 3, 1}));
  EXPECT_TRUE(map.isCoreAttr("perm"));
}

TEST(TransposeOp, MissingPermFailsInTheCheckingConstructorOrInTheFirstReader) {
  // Only the attributes-only constructor checks for perm; the factory also accepts an empty map
  // and leaves the failure to the first method that reads perm.
  EXPECT_EQ(errorText<std::runtime_error>([] { TransposeOp("t", attrs()); }), kNoPerm);
  EXPECT_NO_THROW(TransposeOp("t", attrs(), TensorList{}));  // unlike the common pattern
  auto op = TransposeOp::create("t", attrs(), {tensor("in", {2, 3})}, {});
  EXPECT_EQ(op->getType(), "Transpose");
  EXPECT_EQ(errorText<std::runtime_error>([&] { op->inferOutputTensorShapes(irOrder(), 1); }),
            kNoPerm);
}

TEST(TransposeOp, CanonicalisationResolvesNegativeEntriesIntoANewUnsignedTensor) {
  auto map = permAttrs({0, -1, 1});
  const auto original = map->getStaticTensor("perm");
  auto op = linked<TransposeOp>(map, {tensor("in", {2, 5, 7})});
  // Before canonicalisation the -1 counts as an out-of-range entry, so the order is illegal.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { op->checkOrderAndInput(); }),
            "checkOrderAndInput: TransposeOp op error: illegal order.");

  // Against the input rank 3, the -1 resolves to 2, giving {0, 2, 1}. The map entry is replaced by
  // a new uint32 tensor that keeps the name p, while the original int32 tensor still holds -1.
  op->canonicalizeOp(1);
  EXPECT_TRUE(op->isCanonicalized());
  const auto canonical = map->getStaticTensor("perm");
  EXPECT_NE(canonical, original);
  EXPECT_EQ(canonical->name(), "p");
  EXPECT_EQ(canonical->dataType(), ZIL_DATATYPE_UINT_32);
  EXPECT_EQ(wordsOf(*canonical), (Dims{0, 2, 1}));
  EXPECT_EQ(original->getElement<int32_t>(1), -1);  // the old tensor is left as it was
  // A second call leaves the already canonical values as they are.
  op->canonicalizeOp(1);
  EXPECT_EQ(wordsOf(*map->getStaticTensor("perm")), (Dims{0, 2, 1}));
  EXPECT_EQ(op->inferOutputShapes(irOrder(), 1), (std::vector<Dims>{{2, 7, 5}}));
}

TEST(TransposeOp, ShapesPermuteWithTheirDynamicAxes) {
  // Output axis i takes input axis perm[i], so [1, 3, 224, 224] with {0, 2, 3, 1} gives [1, 224,
  // 224, 3].
  auto op = linked<TransposeOp>(permAttrs({0, 2, 3, 1}), {tensor("in", {1, 3, 224, 224})});
  EXPECT_EQ(op->inferOutputShapes(irOrder(), 1), (std::vector<Dims>{{1, 224, 224, 3}}));

  // The dynamic flag moves with its extent: perm[2] is 1, so output axis 2 is dynamic. The
  // dims-only inferOutputShapes refuses any dynamic input and points to inferOutputTensorShapes.
  auto dynamic = linked<TransposeOp>(permAttrs({0, 2, 1}), {tensor("in", {2, 5, 7}, {1})});
  EXPECT_EQ(dynamic->inferOutputTensorShapes(irOrder(), 1),
            (std::vector<IrTensorShape>{IrTensorShape({2, 7, 5}, {2})}));
  EXPECT_EQ(errorText<std::invalid_argument>([&] { dynamic->inferOutputShapes(irOrder(), 1); }),
            "inferOutputShapes: TransposeOp op inputs have dynamic shapes. Use "
            "inferOutputTensorShapes instead.");
  // Not a permutation of the input's axes: refused by the shape itself.
  auto wrongLength = linked<TransposeOp>(permAttrs({1, 0}), {tensor("in", {2, 5, 7})});
  EXPECT_THROW(wrongLength->inferOutputTensorShapes(irOrder(), 1), std::invalid_argument);
}

TEST(TransposeOp, CheckOrderAndInputReportsTheFirstFailure) {
  struct Case {
    std::shared_ptr<IrAttributes> map;
    TensorList inputs;
    std::string detail;
  };
  // The cases are a repeated entry, an entry equal to the rank, a perm shorter than the rank, a
  // two-dimensional perm tensor, and two inputs. The last case has no perm at all, so the input
  // count is checked before perm is read.
  const std::vector<Case> cases{
      {permAttrs({0, 0, 1}), {tensor("in", {2, 3, 4})}, " error: illegal order."},
      {permAttrs({0, 1, 3}), {tensor("in", {2, 3, 4})}, " error: illegal order."},
      {permAttrs({0, 1, 2}),
       {tensor("in", {2, 3, 4, 5})},
       " error: order dim 3 is not equal input rank 4."},
      {permAttrs({0, 1, 1, 0}, {2, 2}),
       {tensor("in", {2, 3})},
       " error: order rank expect 1, but actually 2."},
      {attrs(),
       {tensor("a", {2}), tensor("b", {2})},
       " error: TransposeOp expect 1 input, but the size of inputs is 2"},
  };
  for (const auto& c : cases) {
    auto op = linked<TransposeOp>(c.map, c.inputs);
    EXPECT_EQ(errorText<std::invalid_argument>([&] { op->checkOrderAndInput(); }),
              "checkOrderAndInput: TransposeOp op" + c.detail);
  }
}

TEST(TransposeOp, OutputAxisFormatFollowsTheStoredInputFormatAndThePermutation) {
  using F = AxisFormat;
  struct Case {
    F input;
    std::vector<int32_t> perm;
    F output;
  };
  // Rank-4 identity perms keep the stored format, yet the rank-3 identity on NFC gives NONTRIVIAL.
  // Each listed perm maps between channel-first and channel-last, batch-major and time-major, or
  // two weight layouts. A perm that fits no rule for the stored format, and an undefined format,
  // give NONTRIVIAL.
  const std::vector<Case> cases{
      {F::NHWC, {0, 1, 2, 3}, F::NHWC},
      {F::NONTRIVIAL, {0, 1, 2, 3}, F::NONTRIVIAL},
      {F::NDHWC, {0, 4, 1, 2, 3}, F::NCDHW},
      {F::NCDHW, {0, 2, 3, 4, 1}, F::NDHWC},
      {F::NHWC, {0, 3, 1, 2}, F::NCHW},
      {F::NCHW, {0, 2, 3, 1}, F::NHWC},
      {F::NFC, {0, 2, 1}, F::NCF},
      {F::NCF, {0, 2, 1}, F::NFC},
      {F::NTF, {1, 0, 2}, F::TNF},
      {F::TNF, {1, 0, 2}, F::NTF},
      {F::OIDHW, {2, 3, 4, 1, 0}, F::DHWIO},
      {F::IODHW, {2, 3, 4, 0, 1}, F::DHWIO},
      {F::DHWIO, {3, 4, 0, 1, 2}, F::IODHW},
      {F::DHWIO, {4, 3, 0, 1, 2}, F::OIDHW},
      {F::OIHW, {2, 3, 1, 0}, F::HWIO},
      {F::IOHW, {2, 3, 0, 1}, F::HWIO},
      {F::HWIO, {2, 3, 0, 1}, F::IOHW},
      {F::HWIO, {3, 2, 0, 1}, F::OIHW},
      {F::NFC, {0, 1, 2}, F::NONTRIVIAL},
      {F::NHWC, {0, 2, 3, 1}, F::NONTRIVIAL},
      {F::NOT_YET_DEFINED, {1, 0}, F::NONTRIVIAL},
  };
  for (const auto& c : cases) {
    const auto rank = static_cast<uint32_t>(c.perm.size());
    // Every extent is 2, so shapes never decide the outcome, and the rank comes from the perm
    // length.
    auto input = tensor("in", Dims(rank, 2), {}, ZIL_DATATYPE_FLOAT_32, c.input);
    auto output = tensor("out", Dims(rank, 2));
    auto op = linked<TransposeOp>(permAttrs(c.perm), {input}, {output});
    input->setAxisFormat(AxisFormat::ANY);  // the op's stored format decides, not the tensor's
    op->populateOutputAxisFormats(irOrder(), {}, false);
    EXPECT_EQ(output->axisFormat(), c.output) << static_cast<uint32_t>(c.input);
  }
  // The output-count check refuses two outputs.
  auto twoOutputs = linked<TransposeOp>(permAttrs({0, 1}), {tensor("in", {2, 2})},
                                        {tensor("o1", {2, 2}), tensor("o2", {2, 2})});
  EXPECT_EQ(errorText<std::invalid_argument>(
                [&] { twoOutputs->populateOutputAxisFormats(irOrder(), {}, false); }),
            "populateOutputAxisFormats: TransposeOp op error: TransposeOp expect 1 output, but the "
            "size of output is 2");
}

TEST(TransposeOp, MalformedOpsAndPermTensorsAreRefused) {
  auto noInput = linked<TransposeOp>(permAttrs({0, 1}), {});
  // canonicalizeOp checks the input count and reports it under its own prefix; inference on the
  // same op fails as well.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { noInput->canonicalizeOp(1); }),
            "canonicalizeOp: TransposeOp op error: TransposeOp expect 1 input, but the size of "
            "inputs is 0");
  EXPECT_THROW(noInput->inferOutputTensorShapes(irOrder(), 1), std::invalid_argument);

  auto scalarPerm = attrs();
  // A perm tensor with dims [] has rank 0 and is refused, because the order must be
  // one-dimensional.
  scalarPerm->add("perm", makeUint32Tensor("p", Dims{}, {}));
  auto dimensionless = linked<TransposeOp>(scalarPerm, {tensor("in", {2})});
  EXPECT_EQ(errorText<std::invalid_argument>(
                [&] { dimensionless->inferOutputTensorShapes(irOrder(), 1); }),
            "inferOutputTensorShapes: TransposeOp op error: order rank expect 1, but actually 0.");

  auto wide = attrs();
  // An int64 perm is refused by the toolkit's 32-bit check, which canonicalizeOp reaches under its
  // own prefix.
  const int64_t values[] = {1, 0};
  wide->add("perm",
            std::make_shared<IrStaticTensor>("p64", Dims{2}, 16, values, ZIL_DATATYPE_INT_64));
  auto op = linked<TransposeOp>(wide, {tensor("in", {2, 3})});
  EXPECT_EQ(errorText<std::invalid_argument>([&] { op->canonicalizeOp(1); }),
            "canonicalizeOp: Attribute perm must hold 32-bit integers, but its tensor p64 has data "
            "type ZIL_DATATYPE_INT_64.");
}
