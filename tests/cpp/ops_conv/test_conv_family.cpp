// What Python cannot reach of the transposed-convolution, pooling and FullyConnected ops: the
// registry's factories, the runtime op-config records they translate to, FullyConnected's
// resizeOp, attribute tensors whose data still lies in a file, and the exact counts past 128 bits.
#include <gtest/gtest.h>

#include "graph/IrGraph.hpp"
#include "ops/TranslationRegistry.hpp"
#include "ops/conv/ExtentArithmetic.hpp"
#include "ops/conv/FullyConnectedOp.hpp"
#include "ops/conv/PoolOps.hpp"
#include "ops/conv/TransposeConvOps.hpp"
#include "ops_conv/ConvTestSupport.hpp"
#include "ops_main/OpsMainSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using ops_conv_test::FileBackedWords;
using ops_conv_test::paramNames;
using ops_main_test::attrs;
using ops_main_test::Dims;
using ops_main_test::errorText;
using ops_main_test::tensor;
using ops_main_test::uint32Tensor;
using ops_main_test::wordsOf;

namespace {

using S = IrPaddingStrategies;

// A graph holding a NATIVE data tensor "x" and weights "w".
std::unique_ptr<IrGraph> graphWith(const Dims& data, const Dims& weights = {}) {
  // Weights are added only when their dims are non-empty, so the pooling graphs hold x alone.
  auto graph = std::make_unique<IrGraph>("g");
  graph->addTensor(tensor("x", data));
  if (!weights.empty()) graph->addTensor(tensor("w", weights));
  return graph;
}

}  // namespace

// Each type is created by name through the registry, with stride and pad_amount of three spatial
// values, and the op is handed the same map, so attributes that a constructor adds show up in map.
TEST(ConvFamilyRegistry, CreatesEachTypeByName) {
  auto& registry = TranslationRegistry::getInstance();
  struct Row {
    const char* type;
    bool defaulted;  // whether the registry's op got the constructor's defaults
  };
  for (const Row& row : {Row{"TransposeConv1d", true}, Row{"TransposeConv2d", false},
                         Row{"TransposeConv3d", true}, Row{"Pool1d", false}, Row{"Pool", false},
                         Row{"Pool3d", false}, Row{"FullyConnected", false}}) {
    SCOPED_TRACE(row.type);
    auto map = attrs();
    map->add("stride", uint32Tensor("stride", {1, 1, 1}));
    map->add("pad_amount", uint32Tensor("pad_amount", {0, 0, 0, 0, 0, 0}));
    const auto op = registry.applyMethod(row.type, "op", std::shared_ptr(map), {}, {});
    ASSERT_TRUE(op);
    EXPECT_EQ(op->getType(), row.type);
    // Only TransposeConv1d and TransposeConv3d add output_size to the map they are given, while
    // TransposeConv2d and the pooling and FullyConnected types leave it out.
    EXPECT_EQ(map->has("output_size"), row.defaulted);
  }
  // The type name "Pool" creates a Pool2dOp, and no "Pool2d" name is registered.
  EXPECT_NE(dynamic_cast<Pool2dOp*>(registry.applyMethod("Pool", "p", attrs(), {}, {}).get()),
            nullptr);
  // Below, an empty map makes the TransposeConv1d factory fail on stride, and the registry wraps
  // the constructor's error in its own applyMethod prefix.
  EXPECT_FALSE(registry.hasTranslationMethod("Pool2d"));
  // The checked factories refuse what their constructor refuses.
  EXPECT_EQ(errorText<std::runtime_error>(
                [&] { registry.applyMethod("TransposeConv1d", "t", attrs(), {}, {}); }),
            "applyMethod: Translation applyMethod returned with error: assertAttrExists: "
            "Attribute: stride not present.");
}

TEST(ConvFamilyTranslation, OpTypesAndParams) {
  {
    // The record for a 2d transpose convolution carries four params, listed in name order.
    auto graph = graphWith({1, 5, 5, 2}, {3, 3, 2, 4});
    auto map = attrs();
    map->add("stride", uint32Tensor("stride", {2, 2}));
    map->add("pad_amount", uint32Tensor("pad_amount", {1, 1, 1, 1}));
    graph->addOp(std::make_shared<TransposeConv2dOp>("t", map), {"x", "w"}, {"y"});
    const Zil_OpConfig_t* config = graph->getZilOp("t");
    EXPECT_STREQ(config->opType, "TransposeConv2d");
    EXPECT_EQ(paramNames(config),
              (std::vector<std::string>{"group", "output_padding", "pad_amount", "stride"}));
  }
  // Each pooling record takes its opType from the pool_type attribute, which is stored as
  // SUPPLEMENTAL.
  for (const char* poolType : {"PoolMax2d", "PoolAvg2d", "L2Pool2d"}) {
    SCOPED_TRACE(poolType);
    auto graph = graphWith({1, 6, 6, 2});
    auto map = attrs();
    map->add<std::string>("pool_type", poolType, IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
    map->add<bool>("count_pad_for_edges", false);
    map->add("filter_size", uint32Tensor("filter_size", {2, 2}));
    map->add("stride", uint32Tensor("stride", {2, 2}));
    map->add("pad_amount", uint32Tensor("pad_amount", {0, 0, 0, 0}));
    graph->addOp(std::make_shared<Pool2dOp>("p", map), {"x"}, {"y"});
    EXPECT_STREQ(graph->getZilOp("p")->opType, poolType);
    // The default strategy rounds up, which the record states for the types that take it;
    // L2 pooling rounds down by default.
    const bool roundsUp = std::string(poolType) != "L2Pool2d";
    std::vector<std::string> names{"count_pad_for_edges", "filter_size", "pad_amount", "stride"};
    // rounding_mode goes at index 3, between pad_amount and stride, which keeps the list in name
    // order.
    if (roundsUp) names.insert(names.begin() + 3, "rounding_mode");
    EXPECT_EQ(paramNames(graph->getZilOp("p")), names);
  }
  {
    // The 3d map has no count_pad_for_edges, and the record has no such param; rounding_mode is
    // present because the default strategy rounds up for PoolMax3d.
    auto graph = graphWith({1, 4, 4, 4, 2});
    auto map = attrs();
    map->add<std::string>("pool_type", "PoolMax3d", IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
    map->add("filter_size", uint32Tensor("filter_size", {2, 2, 2}));
    map->add("stride", uint32Tensor("stride", {2, 2, 2}));
    map->add("pad_amount", uint32Tensor("pad_amount", {0, 0, 0, 0, 0, 0}));
    graph->addOp(std::make_shared<Pool3dOp>("p", map), {"x"}, {"y"});
    const Zil_OpConfig_t* config = graph->getZilOp("p");
    EXPECT_STREQ(config->opType, "PoolMax3d");
    EXPECT_EQ(paramNames(config),
              (std::vector<std::string>{"filter_size", "pad_amount", "rounding_mode", "stride"}));
  }
  {
    auto graph = graphWith({2, 3, 4}, {5, 12});
    // With an empty map, FullyConnected's record still holds a keep_dims param.
    graph->addOp(std::make_shared<FullyConnectedOp>("fc", attrs()), {"x", "w"}, {"y"});
    const Zil_OpConfig_t* config = graph->getZilOp("fc");
    EXPECT_STREQ(config->opType, "FullyConnected");
    EXPECT_EQ(paramNames(config), std::vector<std::string>{"keep_dims"});
  }
}

// Each row gives the axis order, the data, weight and starting output dims, and either the
// expected output after resizeOp or, when resized is empty, the refusal text.
TEST(FullyConnectedResize, ChecksTheWeightsAsInferenceReadsThem) {
  struct Row {
    std::shared_ptr<AxisOrder> order;
    Dims data, weights, output;
    Dims resized;      // empty: refused
    const char* text;  // the refusal's text
  };
  // In the first row the data [8, 3, 4] flattens to 3 × 4 = 12, which matches the weight width 12
  // of [5, 12] in IR order, giving [8, 5]; the ONNX row stores the same weights as [12, 5].
  const Row rows[] = {
      {ops_test::irOrder(), {8, 3, 4}, {5, 12}, {2, 5}, {8, 5}, ""},
      {ops_test::onnxOrder(), {8, 3, 4}, {12, 5}, {2, 5}, {8, 5}, ""},     // stored [in, out]
      {ops_test::irOrder(), {8, 3, 4}, {5, 4}, {2, 3, 5}, {8, 3, 5}, ""},  // keep_dims
      {ops_test::irOrder(),
       {8, 3, 5},
       {5, 12},
       {2, 5},
       {},
       "resizeOp: Layer fc: mismatch between size of input (15) and width of weight matrix (12)"},
      {ops_test::irOrder(),
       {8, 3, 4},
       {6, 12},
       {2, 5},
       {},
       "resizeOp: Layer fc: mismatch between number of output features (5 and height of weight "
       "matrix (6)"},
      {ops_test::irOrder(),
       {12},
       {5, 12},
       {5},
       {},
       "resizeOp: FullyConnected layer name fccan not be resized"},
      {ops_test::irOrder(),
       {12},
       {5, 12},
       {2, 3, 5},
       {},
       "resizeOp: Layer fc: data x has 1 dimensions, but the output keeps 2 leading ones."},
  };
  // The output tensor is kept outside the op so the test can check its dims after resizeOp,
  // whether the call succeeds or fails.
  for (const Row& row : rows) {
    auto output = tensor("y", row.output);
    auto op = std::make_shared<FullyConnectedOp>(
        "fc", attrs(), IrOp::TensorList{tensor("x", row.data), tensor("w", row.weights)},
        IrOp::TensorList{output});
    if (row.resized.empty()) {
      EXPECT_EQ(errorText<std::runtime_error>([&] { op->resizeOp(row.order, 1); }), row.text);
      // A refused resize leaves the output dims as they were.
      EXPECT_EQ(output->dims(), row.output);
    } else {
      op->resizeOp(row.order, 1);
      EXPECT_EQ(output->dims(), row.resized);
    }
  }
}

// The output_size values lie in a file that is not loaded yet, so the shape inference below has to
// load them before it can read the 114s.
TEST(TransposeConvAttributes, ExternalDataIsLoadedBeforeItIsRead) {
  FileBackedWords outputSize("output_size", {2}, {114, 114});
  const auto& external = outputSize.tensor;
  auto map = attrs();
  map->add("stride", uint32Tensor("stride", {2, 2}));
  map->add("pad_amount", uint32Tensor("pad_amount", {0, 0, 0, 0}));
  map->add("output_size", external, IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
  map->add<uint8_t>("padding_size_strategy",
                    static_cast<uint8_t>(S::PADDING_SIZE_IMPLICIT_SAME_END),
                    IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
  auto op = std::make_shared<TransposeConv2dOp>(
      "t", map, IrOp::TensorList{tensor("x", {1, 56, 56, 64}), tensor("w", {3, 3, 64, 32})});
  ASSERT_FALSE(external->isDataLoaded());
  // With stride 2 and kernel 3, an input of 56 reaches (56 - 1) × 2 + 3 = 113, one short of 114,
  // so inference stores an output_padding of [1, 1] in the map.
  EXPECT_EQ(op->inferOutputShapes(ops_test::irOrder(), 1), (std::vector<Dims>{{1, 114, 114, 32}}));
  EXPECT_EQ(wordsOf(*map->getStaticTensor("output_padding")), (Dims{1, 1}));
}

// Each call builds a map with zero pads for the stride's rank, creates the op through the
// registry, and expects inferOutputShapes to refuse the output padding while both tensor pointers
// and the padding values stay as they were.
TEST(TransposeConvAttributes, RegistryOpsRefuseAnOutputPaddingOfTheStride) {
  // Refused before anything is rewritten: the attribute tensors stay the ones given.
  const auto refuses = [](const char* type, const Dims& data, const Dims& weights,
                          const Dims& stride, const Dims& outputPadding, const std::string& text) {
    SCOPED_TRACE(type);
    auto map = attrs();
    map->add("stride", uint32Tensor("stride", stride));
    map->add("pad_amount", uint32Tensor("pad_amount", Dims(2 * stride.size(), 0)));
    map->add("output_padding", uint32Tensor("output_padding", outputPadding));
    const auto op = TranslationRegistry::getInstance().applyMethod(
        type, "t", std::shared_ptr(map), {tensor("x", data), tensor("w", weights)}, {});
    const auto pads = map->getStaticTensor("pad_amount");
    const auto given = map->getStaticTensor("output_padding");
    EXPECT_EQ(
        errorText<std::invalid_argument>([&] { op->inferOutputShapes(ops_test::irOrder(), 1); }),
        "inferOutputShapes: TransposeConv op t has output padding " + text);
    EXPECT_EQ(map->getStaticTensor("pad_amount"), pads);
    EXPECT_EQ(map->getStaticTensor("output_padding"), given);
    EXPECT_EQ(wordsOf(*given), outputPadding);
  };
  // The output padding of 2 equals the stride of 2 on axis 0, so it is refused.
  refuses("TransposeConv1d", {1, 4, 2}, {3, 2, 2}, {2}, {2},
          "2 along spatial axis 0, but it must stay below the stride 2.");
  // Only axis 1 breaks the rule: its padding of 4 is above its stride of 3.
  refuses("TransposeConv3d", {1, 2, 2, 2, 1}, {1, 1, 1, 1, 1}, {1, 3, 1}, {0, 4, 0},
          "4 along spatial axis 1, but it must stay below the stride 3.");
}

TEST(TransposeConvArithmetic, ExplicitPaddingTotalsAreExact) {
  using V = std::vector<uint32_t>;
  // Taking the first four arguments as input length, target length, kernel and stride, the natural
  // length is (in - 1) × stride + kernel: for the first case 3 × 2 + 3 = 9 against 8 gives a total
  // of 1, split to the end; for the second case 7 against 8 gives -1, so no padding and output
  // padding 1; a kernel of k2to31 + 2 gives a total of 2^31 + 1, with the extra unit placed first.
  constexpr uint32_t k2to31 = 1u << 31;
  // Ordinary totals as before: split, or the output padding raised.
  EXPECT_EQ(TransposeConvOp::calcExplicitPaddingSize(4, 8, 3, 2, S::PADDING_SIZE_IMPLICIT_SAME_END,
                                                     0, 0, 0, 1),
            (V{0, 1, 0}));
  // A negative total: no padding (the given paddings play no part), the output padding raised.
  EXPECT_EQ(TransposeConvOp::calcExplicitPaddingSize(
                4, 8, 1, 2, S::PADDING_SIZE_IMPLICIT_SAME_BEGIN, 7, 9, 0, 1),
            (V{0, 0, 1}));
  // VALID pads nothing; the explicit strategies keep what they were given where it gives the
  // length, and otherwise reach it by the output padding (longer) or the end padding (shorter).
  EXPECT_EQ(TransposeConvOp::calcExplicitPaddingSize(4, 9, 3, 2, S::PADDING_SIZE_IMPLICIT_VALID, 5,
                                                     6, 1, 1),
            (V{0, 0, 0}));
  // VALID reaches 9 naturally, so a target of 10 is one longer and is met by an output padding of
  // 1.
  EXPECT_EQ(TransposeConvOp::calcExplicitPaddingSize(4, 10, 3, 2, S::PADDING_SIZE_IMPLICIT_VALID, 5,
                                                     6, 1, 1),
            (V{0, 0, 1}));
  // 9 - (1 + 1) + 1 = 8 matches the target, so the given values are kept.
  EXPECT_EQ(
      TransposeConvOp::calcExplicitPaddingSize(4, 8, 3, 2, S::PADDING_SIZE_EXPLICIT, 1, 1, 1, 1),
      (V{1, 1, 1}));
  // 9 - 2 + 0 = 7 is two short of 9, so the output padding goes up to 2.
  EXPECT_EQ(
      TransposeConvOp::calcExplicitPaddingSize(4, 9, 3, 2, S::PADDING_SIZE_EXPLICIT, 1, 1, 0, 1),
      (V{1, 1, 2}));
  // 9 - 2 = 7 is two longer than 5, so the end padding goes from 1 up to 3.
  EXPECT_EQ(TransposeConvOp::calcExplicitPaddingSize(4, 5, 3, 2, S::PADDING_SIZE_EXPLICIT_FLOOR, 1,
                                                     1, 0, 1),
            (V{1, 3, 0}));
  // A kernel past 2^31: the total 2^31 + 1 is split (it read as negative before).
  EXPECT_EQ(TransposeConvOp::calcExplicitPaddingSize(
                4, 4, k2to31 + 2, 1, S::PADDING_SIZE_IMPLICIT_SAME_BEGIN, 0, 0, 0, 1),
            (V{k2to31 / 2 + 1, k2to31 / 2, 0}));
  // A natural length of 7 against a target of 10 leaves a difference of 3, more than the allowed 1
  // that the message reports, so the call raises invalid_argument.
  EXPECT_EQ(errorText<std::invalid_argument>([] {
              TransposeConvOp::calcExplicitPaddingSize(
                  4, 10, 1, 2, S::PADDING_SIZE_IMPLICIT_SAME_END, 0, 0, 0, 1);
            }),
            "calcExplicitPaddingSize: Unable to adjust TransposeConv implicit pad strategy. Got "
            "pad difference of 3, which is greater than the allowed pad difference 1");
}

TEST(WideProducts, CappedPastAnyCountOnlyAZeroFactorGivesACount) {
  const std::string name = "c";
  const ExtentOwner owner{"Convolution op", &name};
  // Five factors just below 2^32 give a product near 2^160, so wideProduct saturates at kWideCap.
  const std::vector<uint32_t> extents(5, 0xffffffffu);  // past 128 bits
  WideExtent past = wideProduct(extents);
  EXPECT_EQ(past, kWideCap);
  EXPECT_EQ(errorText<std::overflow_error>([&] { checkedCount(past, "macs", owner, "MAC count"); }),
            "macs: Convolution op c: MAC count does not fit in 64 bits.");
  // A division by a 32-bit value leaves a capped product past 64 bits.
  EXPECT_THROW(checkedCount(past / 0xffffffffu, "macs", owner, "MAC count"), std::overflow_error);
  // A zero factor gives an exact 0 even from the cap.
  EXPECT_EQ(cappedProduct(past, 0), 0);
  // Past 64 bits before a division, within them after it.
  const WideExtent divided = wideProduct({0xffffffffu, 0xffffffffu, 3});
  EXPECT_EQ(checkedCount(divided / 3, "macs", owner, "MAC count"), 0xfffffffe00000001u);
  // The last three extents give 3 × 5 × 7 = 105, while asking for more extents than the list has,
  // or for none, gives 1.
  EXPECT_EQ(wideProductOfLast({2, 3, 5, 7}, 3), 105);
  EXPECT_EQ(wideProductOfLast({2, 3}, 3), 1);
  EXPECT_EQ(wideProductOfLast({2, 3}, 0), 1);
}
