/*
 * Checks the convolution op classes of one, two and three spatial axes: what their constructors
 * require and write as defaults, the output shapes they infer under a spatial-first (irOrder) and
 * a spatial-last (onnxOrder) axis order, the pad_amount tensor that 2-D and 3-D inference writes
 * back, dynamic-axis flags, MAC and parameter counts, axis formats and refusals. convOp builds
 * each op in two steps. A throwaway op constructed from the map writes the defaults into it, and
 * an op linked to the tensors then shares that same map, so whatever inference writes back can be
 * read through the map. Expected extents trace the ConvOp arithmetic per spatial axis.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "ops/conv/Conv1dOps.hpp"
#include "ops/conv/Conv2dOps.hpp"
#include "ops/conv/Conv3dOps.hpp"
#include "ops_main/OpsMainSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_main_test;

namespace {

using S = IrPaddingStrategies;

// One attribute spec. convAttrs always writes stride and pad_amount, and adds dilation and the
// strategy only when they are given.
struct ConvAttrs {
  std::vector<uint32_t> stride;
  std::vector<uint32_t> pads;
  std::vector<uint32_t> dilation;  // empty: the constructor's default
  std::optional<S> strategy;       // empty: the constructor's default
};

std::shared_ptr<IrAttributes> convAttrs(const ConvAttrs& c) {
  auto map = attrs();
  map->add("stride", uint32Tensor("stride", c.stride));
  map->add("pad_amount", uint32Tensor("pad_amount", c.pads));
  if (!c.dilation.empty()) map->add("dilation", uint32Tensor("dilation", c.dilation));
  if (c.strategy) {
    // The strategy is stored as a supplemental uint8.
    map->add<uint8_t>("padding_size_strategy", static_cast<uint8_t>(*c.strategy),
                      IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
  }
  map->add<bool>("reuse_sparse_indicies", false);  // required by Conv3dOp only
  return map;
}

// The checking constructor writes the defaults; the op is then linked to its tensors.
template <class Op>
std::shared_ptr<Op> convOp(const std::shared_ptr<IrAttributes>& map, const TensorList& inputs,
                           const TensorList& outputs = {}) {
  // The temporary is discarded at once; only what it wrote into the shared map is kept.
  Op("defaults", map);
  return linked<Op>(map, inputs, outputs);
}

// The pad_amount values, read as unsigned words.
std::vector<uint32_t> padsOf(const IrOp& op) {
  return wordsOf(*op.getAttrs()->getStaticTensor("pad_amount"));
}

}  // namespace

TEST(ConvOps, ConstructorChecksAndDefaults) {
  auto map = attrs();
  map->add("stride", uint32Tensor("stride", {1, 1}));
  map->add("pad_amount", uint32Tensor("pad_amount", {0, 0, 0, 0}));
  // Given only stride and pad_amount, Conv2dOp's constructor adds group 1, reuse_sparse_indices
  // false, a UINT_32 dilation with a 1 for each spatial axis, strategy 5 and an empty
  // bias_op_name, the last two supplemental, for seven entries.
  Conv2dOp conv2d("c", map);
  EXPECT_EQ(map->getAttr<uint32_t>("group"), 1u);
  EXPECT_FALSE(map->getAttr<bool>("reuse_sparse_indices"));
  const auto dilation = map->getStaticTensor("dilation");
  EXPECT_EQ(dilation->name(), "dilation");
  EXPECT_EQ(dilation->dataType(), ZIL_DATATYPE_UINT_32);
  EXPECT_EQ(dilation->dims(), Dims{2});
  EXPECT_EQ(wordsOf(*dilation), (Dims{1, 1}));
  EXPECT_EQ(map->getAttr<uint8_t>("padding_size_strategy"), 5);
  EXPECT_TRUE(map->isSupplAttr("padding_size_strategy"));
  EXPECT_EQ(map->getAttr<std::string>("bias_op_name"), "");
  EXPECT_TRUE(map->isSupplAttr("bias_op_name"));
  EXPECT_EQ(map->size(), 7u);

  struct Case {
    std::function<void(const std::shared_ptr<IrAttributes>&)> construct;
    uint32_t spatialAxes;
    bool grouped;
  };
  // Each constructor first needs pad_amount. Once pad_amount and reuse_sparse_indicies are
  // present, only Conv1d and Conv3d add group, and the default dilation holds a 1 for each spatial
  // axis.
  const std::vector<Case> cases{
      {[](auto m) { Conv1dOp("c", m); }, 1, true},
      {[](auto m) { DepthwiseConv1dOp("c", m); }, 1, false},
      {[](auto m) { DepthwiseConv2dOp("c", m); }, 2, false},
      {[](auto m) { Conv3dOp("c", m); }, 3, true},
  };
  for (const auto& c : cases) {
    auto m = attrs();
    m->add("stride", uint32Tensor("stride", {1}));
    EXPECT_EQ(errorText<std::runtime_error>([&] { c.construct(m); }),
              "assertAttrExists: Attribute: pad_amount not present.");
    m->add("pad_amount", uint32Tensor("pad_amount", {0, 0}));
    m->add<bool>("reuse_sparse_indicies", false);
    c.construct(m);
    EXPECT_EQ(m->has("group"), c.grouped);
    // None of these four writes the reuse_sparse_indices key that Conv2dOp writes.
    EXPECT_FALSE(m->has("reuse_sparse_indices"));
    EXPECT_EQ(wordsOf(*m->getStaticTensor("dilation")), Dims(c.spatialAxes, 1));
  }

  auto misspelt = attrs();
  misspelt->add("stride", uint32Tensor("stride", {1, 1, 1}));
  misspelt->add("pad_amount", uint32Tensor("pad_amount", {0, 0, 0, 0, 0, 0}));
  misspelt->add<bool>("reuse_sparse_indices", false);
  // Conv3dOp checks for the key spelled reuse_sparse_indicies; the other spelling does not satisfy
  // it.
  EXPECT_EQ(errorText<std::runtime_error>([&] { Conv3dOp("c", misspelt); }),
            "assertAttrExists: Attribute: reuse_sparse_indicies not present.");
  // A present value of any type is kept.
  auto kept = convAttrs({{1, 1}, {0, 0, 0, 0}, {}, {}});
  // An int32 group is left in place, not replaced by the unsigned default.
  kept->add<int32_t>("group", 4);
  Conv2dOp("c", kept);
  EXPECT_EQ(kept->getAttr<int32_t>("group"), 4);
  // The factory writes no default.
  auto bare = convAttrs({{1, 1}, {0, 0, 0, 0}, {}, {}});
  // create builds the op without touching the map, so no dilation is written.
  EXPECT_EQ(Conv2dOp::create("c", bare, {}, {})->getType(), "Conv2d");
  EXPECT_FALSE(bare->has("dilation"));
}

TEST(ConvOps, Conv2dShapesAndExplicitPaddings) {
  struct Case {
    S strategy;
    std::vector<uint32_t> pads;
    Dims expected;  // spatial-first
    std::vector<uint32_t> rewritten;
  };
  // With stride 2 and filter 3 on 224, SAME needs a total of 1, placed at the begin or the end,
  // and FLOOR gives 112. EXPLICIT rounds up to 113 and rewrites each end padding to 112 * 2 + 3 -
  // 224 - 1 = 2. VALID gives 111 and zeroes the paddings. Rewritten pads are begin, end for each
  // spatial axis.
  const std::vector<Case> cases{
      {S::PADDING_SIZE_IMPLICIT_SAME_BEGIN, {0, 0, 0, 0}, {1, 112, 112, 16}, {1, 0, 1, 0}},
      {S::PADDING_SIZE_IMPLICIT_SAME_END, {0, 0, 0, 0}, {1, 112, 112, 16}, {0, 1, 0, 1}},
      {S::PADDING_SIZE_EXPLICIT_FLOOR, {1, 1, 1, 1}, {1, 112, 112, 16}, {1, 1, 1, 1}},
      // Rounded up: the end padding reaches the last kernel position.
      {S::PADDING_SIZE_EXPLICIT, {1, 1, 1, 1}, {1, 113, 113, 16}, {1, 2, 1, 2}},
      {S::PADDING_SIZE_IMPLICIT_VALID, {0, 0, 0, 0}, {1, 111, 111, 16}, {0, 0, 0, 0}},
      // VALID pads nothing, whatever was given.
      {S::PADDING_SIZE_IMPLICIT_VALID, {1, 1, 1, 1}, {1, 111, 111, 16}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const ConvAttrs spec{{2, 2}, c.pads, {1, 1}, c.strategy};
    auto first = convOp<Conv2dOp>(convAttrs(spec),
                                  {tensor("x", {1, 224, 224, 3}), tensor("w", {3, 3, 3, 16})});
    // Inference writes pad_amount back as a UINT_32 [2, 2] tensor named pad_amount.
    EXPECT_EQ(first->inferOutputShapes(irOrder(), 1), std::vector<Dims>{c.expected});
    const auto pads = first->getAttrs()->getStaticTensor("pad_amount");
    EXPECT_EQ(pads->name(), "pad_amount");
    EXPECT_EQ(pads->dims(), (Dims{2, 2}));
    EXPECT_EQ(pads->dataType(), ZIL_DATATYPE_UINT_32);
    EXPECT_EQ(wordsOf(*pads), c.rewritten);
    // A second inference writes the same values.
    first->inferOutputTensorShapes(irOrder(), 1);
    EXPECT_EQ(padsOf(*first), c.rewritten);

    // The depthwise op under the spatial-last order sees the same extents channel-first and must
    // write the same paddings.
    auto last = convOp<DepthwiseConv2dOp>(
        convAttrs(spec), {tensor("x", {1, 3, 224, 224}), tensor("w", {16, 3, 3, 3})});
    // The spatial-first expectation {N, H, W, C} reordered as {N, C, H, W}.
    const Dims nchw{c.expected[0], c.expected[3], c.expected[1], c.expected[2]};
    EXPECT_EQ(last->inferOutputShapes(onnxOrder(), 1), std::vector<Dims>{nchw});
    EXPECT_EQ(padsOf(*last), c.rewritten);
  }

  // Paddings given as INT_32 of dims [4] come back as UINT_32 [2, 2].
  auto map = convAttrs({{1, 1}, {}, {}, {}});
  map->add("pad_amount", int32Tensor("given", {1, 2, 3, 4}));
  auto op = convOp<Conv2dOp>(map, {tensor("x", {1, 8, 8, 3}), tensor("w", {3, 3, 3, 4})});
  // Paddings 1, 2 on the first spatial axis and 3, 4 on the second at stride 1 give 8 + 1 + 2 - 3
  // + 1 = 9 and 8 + 3 + 4 - 3 + 1 = 13.
  EXPECT_EQ(op->inferOutputShapes(irOrder(), 1), (std::vector<Dims>{{1, 9, 13, 4}}));
  EXPECT_EQ(map->getStaticTensor("pad_amount")->name(), "given");
  EXPECT_EQ(map->getStaticTensor("pad_amount")->dataType(), ZIL_DATATYPE_UINT_32);
  EXPECT_EQ(map->getStaticTensor("pad_amount")->dims(), (Dims{2, 2}));
  EXPECT_EQ(padsOf(*op), (Dims{1, 2, 3, 4}));
}

TEST(ConvOps, Conv2dDynamicAxes) {
  const ConvAttrs spec{{1, 1}, {0, 0, 0, 0}, {}, {}};
  struct Case {
    TensorList inputs;
    std::set<uint32_t> expected;
  };
  // Stride 1 and filter 3 turn 8 into 6. A data flag stays on its axis, a weight flag on spatial
  // axis 1 moves to output axis 2, and one on the output-channel axis 3 reaches output axis 3.
  // With a bias present, the channel flag follows the bias instead, so a static bias clears it.
  const std::vector<Case> cases{
      {{tensor("x", {1, 8, 8, 3}, {0}), tensor("w", {3, 3, 3, 4})}, {0}},
      {{tensor("x", {1, 8, 8, 3}, {1}), tensor("w", {3, 3, 3, 4})}, {1}},
      {{tensor("x", {1, 8, 8, 3}), tensor("w", {3, 3, 3, 4}, {1})}, {2}},
      {{tensor("x", {1, 8, 8, 3}), tensor("w", {3, 3, 3, 4}, {3})}, {3}},
      {{tensor("x", {1, 8, 8, 3}), tensor("w", {3, 3, 3, 4}, {3}), tensor("b", {4})}, {}},
      {{tensor("x", {1, 8, 8, 3}), tensor("w", {3, 3, 3, 4}, {3}), tensor("b", {4}, {0})}, {3}},
  };
  for (const auto& c : cases) {
    auto op = convOp<Conv2dOp>(convAttrs(spec), c.inputs);
    EXPECT_EQ(op->inferOutputTensorShapes(irOrder(), 1),
              (std::vector<IrTensorShape>{IrTensorShape({1, 6, 6, 4}, c.expected)}));
    // Every case has a dynamic input, so the plain form refuses even when no output axis is
    // dynamic.
    EXPECT_EQ(errorText<std::invalid_argument>([&] { op->inferOutputShapes(irOrder(), 1); }),
              "inferOutputShapes: Conv2D op op inputs have dynamic shapes. Use "
              "inferOutputTensorShapes instead.");
  }
  // Under a spatial-last order the flags move with the extents: the batch stays axis 0, the
  // weights' output channels become axis 1.
  auto last = convOp<Conv2dOp>(convAttrs(spec),
                               {tensor("x", {1, 3, 8, 8}, {0}), tensor("w", {4, 3, 3, 3}, {0})});
  EXPECT_EQ(last->inferOutputTensorShapes(onnxOrder(), 1),
            (std::vector<IrTensorShape>{IrTensorShape({1, 4, 6, 6}, {0, 1})}));
}

TEST(ConvOps, Conv1dAndConv3dShapes) {
  struct Case1d {
    ConvAttrs spec;
    Dims expected;
  };
  // Stride 1 with paddings 2, 2 keeps 100. Stride 2 gives (100 + 4 - 5) / 2 = 49.5, rounded down
  // to 49, plus 1 = 50. Dilation 2 spreads the filter of 5 over 9, and VALID gives 100 - 9 + 1 =
  // 92.
  for (const auto& c : std::vector<Case1d>{
           {{{1}, {2, 2}, {1}, {}}, {1, 100, 32}},
           {{{2}, {2, 2}, {1}, {}}, {1, 50, 32}},
           {{{1}, {0, 0}, {2}, S::PADDING_SIZE_IMPLICIT_VALID}, {1, 92, 32}},
       }) {
    auto map = convAttrs(c.spec);
    auto op = convOp<Conv1dOp>(map, {tensor("x", {1, 100, 16}), tensor("w", {5, 16, 32})});
    const auto pads = map->getStaticTensor("pad_amount");
    EXPECT_EQ(op->inferOutputShapes(irOrder(), 1), std::vector<Dims>{c.expected});
    EXPECT_EQ(map->getStaticTensor("pad_amount"), pads);  // 1-D leaves the attributes alone
    // The depthwise op sees the same extents channel-first under the spatial-last order.
    auto depthwise = convOp<DepthwiseConv1dOp>(
        convAttrs(c.spec), {tensor("x", {1, 16, 100}), tensor("w", {32, 16, 5})});
    EXPECT_EQ(depthwise->inferOutputShapes(onnxOrder(), 1),
              (std::vector<Dims>{{c.expected[0], c.expected[2], c.expected[1]}}));
  }
  auto shortPads = convOp<Conv1dOp>(convAttrs({{1}, {2}, {}, {}}),
                                    {tensor("x", {1, 100, 16}), tensor("w", {5, 16, 32})});
  // Two padding values are read for the single axis, so a pad_amount of one value is refused at
  // the second read with out_of_range.
  EXPECT_EQ(errorText<std::out_of_range>([&] { shortPads->inferOutputShapes(irOrder(), 1); }),
            "inferOutputShapes: Attribute pad_amount of op op holds 1 values, but value 1 was "
            "read.");

  // Depth 8 at stride 1 needs a SAME total of 2, split 1 and 1. Each 32 at stride 2 gives 16 and a
  // total of 15 * 2 + 3 - 32 = 1, placed at the end under SAME_END.
  auto map = convAttrs({{1, 2, 2}, {0, 0, 0, 0, 0, 0}, {}, S::PADDING_SIZE_IMPLICIT_SAME_END});
  auto conv3d =
      convOp<Conv3dOp>(map, {tensor("x", {1, 8, 32, 32, 4}), tensor("w", {3, 3, 3, 4, 8})});
  EXPECT_EQ(conv3d->inferOutputShapes(irOrder(), 1), (std::vector<Dims>{{1, 8, 16, 16, 8}}));
  // The rewritten paddings hold one begin, end row per spatial axis: [3, 2].
  EXPECT_EQ(map->getStaticTensor("pad_amount")->dims(), (Dims{3, 2}));
  EXPECT_EQ(padsOf(*conv3d), (Dims{1, 1, 0, 1, 0, 1}));
  auto conv3dLast = convOp<Conv3dOp>(
      convAttrs({{1, 2, 2}, {0, 0, 0, 0, 0, 0}, {}, S::PADDING_SIZE_IMPLICIT_SAME_END}),
      {tensor("x", {1, 4, 8, 32, 32}), tensor("w", {8, 4, 3, 3, 3})});
  // The same extents spatial-last give {1, 8, 8, 16, 16}.
  EXPECT_EQ(conv3dLast->inferOutputShapes(onnxOrder(), 1), (std::vector<Dims>{{1, 8, 8, 16, 16}}));
  auto dynamic3d =
      convOp<Conv3dOp>(convAttrs({{1, 1, 1}, {0, 0, 0, 0, 0, 0}, {}, {}}),
                       {tensor("x", {1, 8, 8, 8, 4}, {0}), tensor("w", {1, 1, 1, 4, 8})});
  // Conv3dOp refuses a dynamic data input even in the tensor-shape form.
  EXPECT_THROW(dynamic3d->inferOutputTensorShapes(irOrder(), 1), std::invalid_argument);
}

TEST(ConvOps, MacsParamsAndAxisFormats) {
  struct MacCase {
    std::function<std::shared_ptr<IrOp>(const TensorList&, const TensorList&)> make;
    Dims weights, output;
    uint64_t expected;
  };
  const ConvAttrs one{{1}, {0, 0}, {}, {}};
  // Each count is the number of weight elements times the output's batch and spatial extents, for
  // example 3 * 3 * 16 * 32 weights times 1 * 112 * 112; every extent of the data tensor is 1.
  const std::vector<MacCase> macCases{
      {[&](auto in, auto out) { return convOp<Conv2dOp>(convAttrs(one), in, out); },
       {3, 3, 16, 32},
       {1, 112, 112, 32},
       3ull * 3 * 16 * 112 * 112 * 32},
      {[&](auto in, auto out) { return convOp<Conv1dOp>(convAttrs(one), in, out); },
       {3, 16, 32},
       {2, 100, 32},
       3ull * 16 * 2 * 100 * 32},
      {[&](auto in, auto out) { return convOp<Conv3dOp>(convAttrs(one), in, out); },
       {3, 3, 3, 8, 16},
       {1, 10, 20, 20, 16},
       3ull * 3 * 3 * 8 * 20 * 20 * 16},
  };
  for (const auto& c : macCases) {
    auto op = c.make({tensor("x", Dims(c.weights.size(), 1)), tensor("w", c.weights)},
                     {tensor("y", c.output)});
    EXPECT_EQ(op->macs(irOrder()), c.expected);
  }

  for (const auto& [order, weights] :
       {std::pair{irOrder(), Dims{3, 3, 16, 32}}, std::pair{onnxOrder(), Dims{32, 16, 3, 3}}}) {
    auto op = convOp<Conv2dOp>(convAttrs(one), {tensor("x", {1, 8, 8, 16}), tensor("w", weights)});
    // 3 * 3 * 16 * 32 = 4608 weights under either order, and a bias of 32 makes 4640.
    EXPECT_EQ(op->paramsCount(order), 4608u);
    auto biased = convOp<Conv2dOp>(
        convAttrs(one), {tensor("x", {1, 8, 8, 16}), tensor("w", weights), tensor("b", {32})});
    EXPECT_EQ(biased->paramsCount(order), 4640u);
  }

  using F = AxisFormat;
  struct FormatCase {
    std::shared_ptr<AxisOrder> order;
    uint32_t rank;
    F data, weights;
  };
  // Data and weight formats follow the order and the rank, even for rank-3 tensors given to
  // Conv2dOp, and the stored weight input format matches; the bias keeps ANY.
  for (const auto& c : std::vector<FormatCase>{{irOrder(), 4, F::NHWC, F::HWIO},
                                               {onnxOrder(), 4, F::NCHW, F::OIHW},
                                               {irOrder(), 3, F::NFC, F::FIO},
                                               {onnxOrder(), 3, F::NCF, F::OIF}}) {
    auto bias = tensor("b", {4}, {}, ZIL_DATATYPE_FLOAT_32, F::ANY);
    auto op = convOp<Conv2dOp>(convAttrs(one),
                               {tensor("x", Dims(c.rank, 2)), tensor("w", Dims(c.rank, 2)), bias});
    op->overrideDataAxisFormats(c.order);
    EXPECT_EQ(op->getInputs()[0]->axisFormat(), c.data);
    EXPECT_EQ(op->getInputs()[1]->axisFormat(), c.weights);
    EXPECT_EQ(static_cast<F>(op->getStoredInputAxisFormats()[1]), c.weights);
    EXPECT_EQ(bias->axisFormat(), F::ANY);
  }
}

TEST(ConvOps, MalformedInputsAndAttributesAreRefused) {
  const ConvAttrs spec{{1, 1}, {0, 0, 0, 0}, {}, {}};
  auto lowRankWeights =
      convOp<Conv2dOp>(convAttrs(spec), {tensor("x", {1, 8, 8, 3}), tensor("w", {3, 3, 4})},
                       {tensor("y", {1, 6, 6, 4})});
  // The rank message is prefixed with the method that checked it, so one text serves both
  // inference and macs.
  const std::string weightsText =
      "Convolution op op of type Conv2d needs weights of rank 4, but got rank 3.";
  EXPECT_EQ(errorText<std::invalid_argument>(
                [&] { lowRankWeights->inferOutputTensorShapes(irOrder(), 1); }),
            "inferOutputTensorShapes: " + weightsText);
  EXPECT_EQ(errorText<std::invalid_argument>([&] { lowRankWeights->macs(irOrder()); }),
            "macs: " + weightsText);
  auto lowRankData = convOp<Conv3dOp>(convAttrs({{1, 1, 1}, {0, 0, 0, 0, 0, 0}, {}, {}}),
                                      {tensor("x", {1, 8, 3}), tensor("w", {1, 1, 1, 3, 4})});
  EXPECT_EQ(errorText<std::invalid_argument>([&] { lowRankData->inferOutputShapes(irOrder(), 1); }),
            "inferOutputShapes: Convolution op op of type Conv3d needs data of rank 5, but got "
            "rank 3.");

  auto oneInput = convOp<Conv2dOp>(convAttrs(spec), {tensor("x", {1, 8, 8, 3})});
  // Each of these methods checks for two inputs and names itself in the message.
  for (const auto& [call, method] : std::vector<std::pair<std::function<void()>, std::string>>{
           {[&] { oneInput->inferOutputTensorShapes(irOrder(), 1); }, "inferOutputTensorShapes"},
           {[&] { oneInput->paramsCount(irOrder()); }, "paramsCount"},
           {[&] { oneInput->overrideDataAxisFormats(irOrder()); }, "overrideDataAxisFormats"},
           {[&] { oneInput->macs(irOrder()); }, "macs"}}) {
    EXPECT_EQ(errorText<std::invalid_argument>(call),
              method + ": Op op of type Conv2d needs at least 2 inputs, but has 1.");
  }

  auto zeroStride = convOp<Conv2dOp>(convAttrs({{0, 1}, {0, 0, 0, 0}, {}, {}}),
                                     {tensor("x", {1, 8, 8, 3}), tensor("w", {3, 3, 3, 4})});
  // A zero stride reaches calc_conv_output_dim, whose message passes out unchanged.
  EXPECT_EQ(
      errorText<std::invalid_argument>([&] { zeroStride->inferOutputTensorShapes(irOrder(), 1); }),
      "calc_conv_output_dim: Stride must be at least 1, but is 0.");
  // pad_amount still holds its given zeros after the refusal.
  EXPECT_EQ(padsOf(*zeroStride), (Dims{0, 0, 0, 0}));

  auto map = convAttrs(spec);
  const float floats[] = {1.0f, 1.0f};
  // A FLOAT_32 stride is refused at inference by a check on its data type, which names the tensor
  // fs.
  map->add("stride",
           std::make_shared<IrStaticTensor>("fs", Dims{2}, 8, floats, ZIL_DATATYPE_FLOAT_32));
  auto floatStride = convOp<Conv2dOp>(map, {tensor("x", {1, 8, 8, 3}), tensor("w", {3, 3, 3, 4})});
  EXPECT_EQ(
      errorText<std::invalid_argument>([&] { floatStride->inferOutputTensorShapes(irOrder(), 1); }),
      "inferOutputTensorShapes: Attribute stride must hold 32-bit integers, but its tensor fs "
      "has data type ZIL_DATATYPE_FLOAT_32.");
}
