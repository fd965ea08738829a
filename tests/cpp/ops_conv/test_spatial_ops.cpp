// What Python cannot reach of Pad, Resize, SpaceToBatch, SpaceToDepth and STFT: the registry's
// factories, the runtime op-config records, the STFT graph builder, and attribute tensors whose
// data still lies in a file.
#include <gtest/gtest.h>

#include "graph/IrGraph.hpp"
#include "graph/builders/OpBuilders.hpp"
#include "ops/TranslationRegistry.hpp"
#include "ops/conv/PadOp.hpp"
#include "ops/conv/ResizeOp.hpp"
#include "ops/conv/STFTOp.hpp"
#include "ops/conv/SpaceToBlockOps.hpp"
#include "ops_conv/ConvTestSupport.hpp"
#include "ops_main/OpsMainSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using ops_conv_test::FileBackedWords;
using ops_conv_test::param;
using ops_conv_test::paramNames;
using ops_main_test::attrs;
using ops_main_test::Dims;
using ops_main_test::errorText;
using ops_main_test::tensor;
using ops_main_test::uint32Tensor;

namespace {

// The usage tag that resizeAttrs gives every Resize attribute it writes.
constexpr auto kSupplemental = IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL;

// The translated record of op, added to a graph over a NATIVE data tensor "x" of the dims.
const Zil_OpConfig_t* translated(IrGraph& graph, const std::shared_ptr<IrOp>& op,
                                 const Dims& data) {
  // Only "x" is added beforehand; addOp below creates the output "y" itself, so the test never
  // declares an output shape.
  graph.addTensor(tensor("x", data));
  graph.addOp(op, {"x"}, {"y"});
  // The record is fetched by op name, so each graph here holds a single op and the pointer is only
  // read while that graph is in scope.
  return graph.getZilOp(op->getName());
}

// scale_width is fixed at 2 while the two modes vary, so ResizeMeetsItsRuntimeTypes can map each
// (interpolation, transformation, rank) combination to the runtime type it produces.
std::shared_ptr<IrAttributes> resizeAttrs(uint32_t interpolation, uint32_t transformation) {
  auto map = attrs();
  map->add<float>("scale_width", 2.0f, kSupplemental);
  map->add<uint32_t>("interpolation_mode", interpolation, kSupplemental);
  map->add<uint32_t>("transformation_mode", transformation, kSupplemental);
  return map;
}

}  // namespace

// Every factory is called with an empty map and no tensors, and every factory still returns an op.
// None of them validates or defaults at creation, so a missing attribute only shows up later, as
// the Pad case below shows.
TEST(SpatialOpsRegistry, CreatesEachTypeByNameWithoutChecks) {
  auto& registry = TranslationRegistry::getInstance();
  for (const char* type : {"Pad", "Resize", "SpaceToBatch", "SpaceToDepth", "Stft"}) {
    SCOPED_TRACE(type);
    auto map = attrs();
    // std::shared_ptr(map) copies the handle, so the test and the op share one map, and the size
    // check sees anything the factory might have written.
    const auto op = registry.applyMethod(type, "op", std::shared_ptr(map), {}, {});
    ASSERT_TRUE(op);
    EXPECT_EQ(op->getType(), type);
    EXPECT_EQ(map->size(), 0u);  // neither checked nor defaulted
  }
  // A Pad made without "pad_amount" fails when shape inference reads it.
  auto pad = registry.applyMethod("Pad", "p", attrs(), {tensor("x", {2, 3})}, {});
  // The error comes from inferOutputShapes, not from applyMethod, because creation performs no
  // check at all.
  EXPECT_EQ(errorText<std::runtime_error>([&] { pad->inferOutputShapes(ops_test::irOrder(), 1); }),
            "assertAttrExists: Attribute: pad_amount not present.");
}

// Each block uses a fresh graph. The expected names include parameters the map never set
// (pad_constant_value, SpaceToBatch's pad_amount, mode, onesided), so translation fills them in.
TEST(SpatialOpsTranslation, OpTypesAndParams) {
  {
    IrGraph graph("g");
    auto map = attrs();
    // pad_amount is a 2x2 table with one row for each data axis, matching the rank-2 data [2, 3]
    // below.
    map->add("pad_amount", uint32Tensor("pad_amount", {0, 0, 1, 1}, {2, 2}));
    map->add<uint32_t>("scheme", 0);
    const auto* config = translated(graph, std::make_shared<PadOp>("p", map), {2, 3});
    EXPECT_STREQ(config->opType, "Pad");
    EXPECT_EQ(paramNames(config),
              (std::vector<std::string>{"pad_amount", "pad_constant_value", "scheme"}));
  }
  {
    IrGraph graph("g");
    auto map = attrs();
    map->add("block_size", uint32Tensor("block_size", {2, 2}));
    const auto* config =
        translated(graph, std::make_shared<SpaceToBatchOp>("s", map), {1, 4, 4, 1});
    EXPECT_STREQ(config->opType, "SpaceToBatch");
    EXPECT_EQ(paramNames(config), (std::vector<std::string>{"block_size", "pad_amount"}));
  }
  {
    IrGraph graph("g");
    auto map = attrs();
    map->add("block_size", uint32Tensor("block_size", {2, 2}));
    const auto* config =
        translated(graph, std::make_shared<SpaceToDepthOp>("s", map), {1, 4, 4, 1});
    EXPECT_STREQ(config->opType, "SpaceToDepth");
    EXPECT_EQ(paramNames(config), (std::vector<std::string>{"block_size", "mode"}));
  }
  {
    IrGraph graph("g");
    auto map = attrs();
    map->add<uint32_t>("frame_length", 4);
    map->add<uint32_t>("frame_step", 2);
    const auto* config = translated(graph, std::make_shared<STFTOp>("s", map), {1, 10, 1});
    EXPECT_STREQ(config->opType, "Stft");
    EXPECT_EQ(paramNames(config),
              (std::vector<std::string>{"frame_length", "frame_step", "onesided"}));
  }
}

// Only a rank-4 input with mode pairs (1, 2) or (0, 0) gets a dedicated runtime type. Mode pair
// (2, 3), or rank 3 or rank 5 even with matching modes, falls back to the generic "Resize", which
// carries none of the three flags.
TEST(SpatialOpsTranslation, ResizeMeetsItsRuntimeTypes) {
  struct Row {
    Dims data;
    uint32_t interpolation, transformation;
    const char* opType;
    std::vector<std::string> params;
  };
  const Row rows[] = {
      {{1, 4, 4, 2}, 1, 2, "ResizeBilinear", {"align_corners", "antialias", "half_pixel_centers"}},
      {{1, 4, 4, 2}, 0, 0, "ResizeNearestNeighbor", {"align_corners", "half_pixel_centers"}},
      {{1, 4, 4, 2}, 2, 3, "Resize", {}},
      {{1, 4, 2}, 1, 2, "Resize", {}},
      {{1, 2, 4, 4, 2}, 0, 0, "Resize", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.opType);
    IrGraph graph("g");
    const auto* config = translated(
        graph, std::make_shared<ResizeOp>("r", resizeAttrs(row.interpolation, row.transformation)),
        row.data);
    EXPECT_STREQ(config->opType, row.opType);
    auto names = paramNames(config);
    std::vector<std::string> runtimeOnes;
    // Only the three flags that tell the dedicated types apart are kept, so other parameters the
    // record may carry do not affect the comparison.
    for (const auto& name : names) {
      if (name == "align_corners" || name == "antialias" || name == "half_pixel_centers") {
        runtimeOnes.push_back(name);
      }
    }
    EXPECT_EQ(runtimeOnes, row.params);
  }
  IrGraph graph("g");
  const auto* bilinear =
      translated(graph, std::make_shared<ResizeOp>("r", resizeAttrs(1, 2)), {1, 4, 4, 2});
  // This assertion guards the dereferences that follow. The other two flags were already shown
  // present for this combination by the first row of the loop.
  ASSERT_NE(param(bilinear, "align_corners"), nullptr);
  EXPECT_EQ(param(bilinear, "align_corners")->scalarParam.dataType, ZIL_DATATYPE_BOOL_8);
  // For interpolation 1 with transformation 2, only align_corners is set. All three flags are
  // stored as 8-bit booleans.
  EXPECT_EQ(param(bilinear, "align_corners")->scalarParam.value.bool8Value, 1);
  EXPECT_EQ(param(bilinear, "half_pixel_centers")->scalarParam.value.bool8Value, 0);
  EXPECT_EQ(param(bilinear, "antialias")->scalarParam.value.bool8Value, 0);
}

TEST(STFTBuilder, AddsACheckedOpToTheGraph) {
  auto graph = std::make_shared<IrGraph>("g");
  graph->addTensor(tensor("signal", {2, 16000, 1}));
  // The expected frame count is (16000 - 400) / 160 + 1 = 97 + 1 = 98 after flooring. The onesided
  // bin count is 400 / 2 + 1 = 201.
  addSTFTOp(graph, "stft", {"signal"}, {"spectrum"}, 400, 160, true);
  const auto op = graph->getOp("stft");
  ASSERT_TRUE(std::dynamic_pointer_cast<STFTOp>(op));
  EXPECT_EQ(graph->getTensor("spectrum")->dims(), (Dims{2, 98, 201, 2}));
  const auto& map = *op->getAttrs();
  EXPECT_EQ(map.getAttr<uint32_t>("frame_length"), 400u);
  EXPECT_EQ(map.getAttr<uint32_t>("frame_step"), 160u);
  EXPECT_TRUE(map.getAttr<bool>("onesided"));
  // The builder writes exactly the three arguments it was given, and nothing else.
  EXPECT_EQ(map.size(), 3u);

  addSTFTOp(graph, "two_sided", {"signal"}, {"full"}, 400, 160, false);
  // Without onesided, the bin extent becomes the full frame_length of 400, while the frame count
  // stays 98.
  EXPECT_EQ(graph->getTensor("full")->dims(), (Dims{2, 98, 400, 2}));
  // A zero step is caught during canonicalizeOp, which the builder runs before committing the op.
  EXPECT_EQ(errorText<std::invalid_argument>(
                [&] { addSTFTOp(graph, "bad", {"signal"}, {"none"}, 400, 0, true); }),
            "canonicalizeOp: Invalid frameStep 0 for STFTOp bad. Must be > 0.");
  // A builder call that fails leaves no op behind.
  EXPECT_FALSE(graph->hasOp("bad"));
  EXPECT_EQ(errorText<std::invalid_argument>(
                [&] { addSTFTOp(nullptr, "s", {"signal"}, {"none"}, 4, 2, true); }),
            "addSTFTOp: Invalid graph");
}

TEST(STFTShapes, DynamicSignalsAreRefusedBeforeTheRank) {
  auto map = attrs();
  map->add<uint32_t>("frame_length", 4);
  map->add<uint32_t>("frame_step", 2);
  // The signal has rank 2 here, unlike the rank-3 signals elsewhere in this file. The expected
  // message shows that the dynamic-axis check fires before any rank check.
  const auto signal = tensor("x", {2, 10}, {0});
  STFTOp op("s", map, IrOp::TensorList{signal});
  EXPECT_EQ(errorText<std::invalid_argument>([&] { op.inferOutputShapes(ops_test::irOrder(), 1); }),
            "inferOutputShapes: STFTOp s inputs have dynamic shapes. Use inferOutputTensorShapes "
            "instead.");
  // A dynamic window is not the signal's business.
  STFTOp windowed("w", map, IrOp::TensorList{tensor("y", {2, 10, 1}), tensor("win", {4}, {0})});
  // The signal [2, 10, 1] has length 10 with frame_length 4 and step 2, giving (10 - 4) / 2 + 1 =
  // 4 frames. There are 4 / 2 + 1 = 3 bins even though no onesided attribute is set.
  EXPECT_EQ(windowed.inferOutputShapes(ops_test::irOrder(), 1), (std::vector<Dims>{{2, 4, 3, 2}}));
}

TEST(PadAttributes, ExternalDataIsLoadedBeforeItIsRead) {
  // The four words {1, 2, 3, 4} are stored in a file and form a 2x2 pad table.
  FileBackedWords padAmount("pad_amount", {2, 2}, {1, 2, 3, 4});
  const auto& external = padAmount.tensor;
  auto map = attrs();
  map->add("pad_amount", external);
  map->add<uint32_t>("scheme", 0);
  auto op = std::make_shared<PadOp>("p", map, IrOp::TensorList{tensor("x", {5, 6})});
  // The data is confirmed unloaded right before inference, so the correct result shows that
  // inferOutputShapes loads it on its own.
  ASSERT_FALSE(external->isDataLoaded());
  // Each axis grows by its row of the table: 5 + 1 + 2 = 8 and 6 + 3 + 4 = 13.
  EXPECT_EQ(op->inferOutputShapes(ops_test::irOrder(), 1), (std::vector<Dims>{{8, 13}}));
}
