// What Python cannot reach of the detection op classes: the registry's factories (which of them
// check and default), resizing, and the runtime op-config records they translate to.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graph/IrGraph.hpp"
#include "ops/TranslationRegistry.hpp"
#include "ops/detection/BoxTransformOps.hpp"
#include "ops/detection/DetectionOutputOps.hpp"
#include "ops/detection/NmsOps.hpp"
#include "ops/detection/ProposalOps.hpp"
#include "ops_conv/ConvTestSupport.hpp"
#include "ops_main/OpsMainSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using ops_conv_test::paramNames;
using ops_main_test::attrs;
using ops_main_test::Dims;
using ops_main_test::errorText;
using ops_main_test::tensor;
using ops_main_test::TensorList;

namespace {

// Takes a snapshot of the current dims, so a test can show that a failed resize left its outputs
// untouched.
std::vector<Dims> dimsOf(const TensorList& tensors) {
  std::vector<Dims> dims;
  for (const auto& t : tensors) dims.push_back(t->dims());
  return dims;
}

// Names the tensors prefix0, prefix1 and so on, so names are unique within each list.
TensorList tensors(const std::string& prefix, const std::vector<Dims>& dims) {
  TensorList made;
  for (size_t i = 0; i < dims.size(); ++i) {
    made.push_back(tensor(prefix + std::to_string(i), dims[i]));
  }
  return made;
}

}  // namespace

TEST(DetectionRegistry, CreatesEachTypeByNameCheckingWhereTheClassDoes) {
  auto& registry = TranslationRegistry::getInstance();
  struct Row {
    const char* type;
    const char* defaulted;  // a default the factory writes into an empty map, or null
  };
  // Only three of these factories write a default into an empty map. The rest leave it empty, as
  // the else branch checks.
  for (const Row& row :
       {Row{"AxisAlignedBboxTransform", "weights"}, Row{"BatchPermutation", nullptr},
        Row{"BoxDecoder", nullptr}, Row{"CombinedNms", nullptr}, Row{"NonMaxSuppression", nullptr},
        Row{"MultiClassNms", nullptr}, Row{"DetectionOutput", nullptr},
        Row{"GenerateProposals", nullptr}, Row{"CollectRpnProposals", "post_nms_top"},
        Row{"DistributeFpnProposals", "roi_canonical_scale"}}) {
    SCOPED_TRACE(row.type);
    auto map = attrs();
    const TensorList in{tensor("in", {2})};
    const TensorList out{tensor("out", {2})};
    // The copied handle lets the test read afterwards whatever the factory wrote into this same
    // map.
    const auto op = registry.applyMethod(row.type, "op", std::shared_ptr(map), in, out);
    ASSERT_TRUE(op);
    EXPECT_EQ(op->getType(), row.type);
    // The op keeps the very tensor lists it was given.
    EXPECT_EQ(op->getInputs(), in);
    EXPECT_EQ(op->getOutputs(), out);
    if (row.defaulted) {
      EXPECT_TRUE(map->has(row.defaulted));
    } else {
      EXPECT_TRUE(map->empty());
    }
  }
  // The BoxDecoder factory returns the concrete BoxDecoderOp even when it has no tensors.
  EXPECT_NE(
      dynamic_cast<BoxDecoderOp*>(registry.applyMethod("BoxDecoder", "b", attrs(), {}, {}).get()),
      nullptr);
  // BoxWithNmsLimit's factory checks as its (name, attributes) constructor does.
  auto map = attrs();
  // Three of the attributes BoxWithNmsLimit needs are present, so the check fails on the next one,
  // sigma. applyMethod wraps that failure with its own prefix.
  for (const char* key : {"nms_kernel_method", "nms_score_threshold", "iou_threshold"}) {
    map->add<float>(key, 0.5f);
  }
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              registry.applyMethod("BoxWithNmsLimit", "b", std::shared_ptr(map), {}, {});
            }),
            "applyMethod: Translation applyMethod returned with error: assertAttrExists: "
            "Attribute: sigma not present.");
  map->add<float>("sigma", 0.5f);
  // With sigma present, creation succeeds and writes the pre_nms_limit default of -1 into the
  // caller's map.
  registry.applyMethod("BoxWithNmsLimit", "b", std::shared_ptr(map), {}, {});
  EXPECT_EQ(map->getAttr<int32_t>("pre_nms_limit"), -1);
}

TEST(DetectionResize, BboxTransformChecksTheChannelsThenResizesAsTheBase) {
  // Input 1 has 8 channels while output 0 currently has 12, so the first resize must fail before
  // anything is changed.
  const auto inputs = tensors("in", {{6, 5}, {6, 8}, {2, 3}, {2}});
  const auto outputs = tensors("out", {{6, 12}, {9}});
  auto op = std::make_shared<AxisAlignedBboxTransformOp>("bb", attrs(), inputs, outputs);
  EXPECT_EQ(errorText<std::runtime_error>([&] { op->resizeOp(ops_test::irOrder(), 2); }),
            "resizeOp: AxisAlignedBboxTransformOp bb error: Input channels 8 != output channels "
            "12");
  // The failed check left both outputs exactly as they were.
  EXPECT_EQ(dimsOf(outputs), (std::vector<Dims>{{6, 12}, {9}}));
  // Only the channel extent has to match. After that, the resize rewrites output 0 to input 1's
  // shape [6, 8] and output 1 to [2].
  outputs[0]->setShape(Dims{1, 8});
  op->resizeOp(ops_test::irOrder(), 2);
  EXPECT_EQ(dimsOf(outputs), (std::vector<Dims>{{6, 8}, {2}}));

  // With a rank-0 output 0, the channel check has no extent to read. It throws out_of_range
  // instead of runtime_error, so callers that catch only runtime_error would miss it.
  outputs[0]->setShape(Dims{});
  EXPECT_EQ(errorText<std::out_of_range>([&] { op->resizeOp(ops_test::irOrder(), 2); }),
            "resizeOp: AxisAlignedBboxTransformOp bb error: Output 0 has rank 0, but its extent "
            "0 is needed.");
}

TEST(DetectionResize, BoxDecoderTakesTheCommonInputShape) {
  struct Row {
    std::vector<Dims> inputs;
    const char* error;  // null: output 0 becomes the inputs' shape
  };
  // The rows check, in turn, equal shapes, box counts, a last extent of 4, rank 3, and the count
  // of two inputs.
  const Row rows[] = {
      {{{1, 10, 4}, {1, 10, 4}}, nullptr},
      {{{1, 10, 4}, {1, 12, 4}}, "resizeOp: BoxDecoderOp requires inputs with same shape."},
      {{{1, 10, 4}, {1, 10, 5}},
       "resizeOp: BoxDecoderOp input expected shape of [?,B,4] (B := number of boxes)."},
      {{{10, 4}, {1, 10, 4}}, "resizeOp: BoxDecoderOp input is expected to have shape of rank 3."},
      {{{1, 10, 4}}, "resizeOp: BoxDecoderOp must have two inputs."},
  };
  for (const Row& row : rows) {
    const auto outputs = tensors("out", {{7}, {3}});
    auto op = std::make_shared<BoxDecoderOp>("bd", attrs(), tensors("in", row.inputs), outputs);
    if (row.error) {
      EXPECT_EQ(errorText<std::runtime_error>([&] { op->resizeOp(ops_test::irOrder(), 1); }),
                row.error);
      // A rejected input leaves both outputs unchanged.
      EXPECT_EQ(dimsOf(outputs), (std::vector<Dims>{{7}, {3}}));
    } else {
      op->resizeOp(ops_test::irOrder(), 1);
      // Only output 0 takes the common input shape [1, 10, 4]. Output 1 keeps its [3].
      EXPECT_EQ(dimsOf(outputs), (std::vector<Dims>{{1, 10, 4}, {3}}));
    }
  }
}

TEST(DetectionResize, MultiClassNmsReDerivesTheOutputsForEveryBox) {
  auto map = attrs();
  map->add<float>("iou_threshold", 0.5f);
  map->add<uint32_t>("max_total_detections", 20);
  struct Row {
    std::vector<Dims> inputs;
    size_t outputs;
    const char* error;  // null: resized
  };
  // A third input makes five outputs required. Rows with two inputs give four outputs and fail on
  // their input checks instead.
  const Row rows[] = {
      {{{1, 50, 4}, {1, 50, 5}, {50, 7}}, 5, nullptr},
      {{{1, 50, 4}, {1, 50, 5}, {50, 7}}, 4, "resizeOp: Layer nms requires 5 output buffers."},
      {{{1, 50, 4}, {1, 40, 5}, {50, 7}},
       5,
       "resizeOp: Input 1 expected shape of [N,50,C] (B := number of boxes)."},
      {{{1, 50, 4}}, 3, "resizeOp: Layer nms requires box encodings and scores as inputs."},
      {{{50, 4}, {1, 50, 5}}, 4, "resizeOp: Input 0 expected shape of rank 3."},
      {{{1, 50, 5}, {1, 50, 5}},
       4,
       "resizeOp: Input 0 expected shape of [N,B,4] (B := number of boxes)."},
      {{{1, 50, 4}, {50, 5}}, 4, "resizeOp: Input 1 expected shape of rank 3."},
      {{{1, 50, 4}, {1, 50, 5}, {}}, 5, "resizeOp: Input 2 expected shape of rank 1 or more."},
  };
  for (const Row& row : rows) {
    // Every output starts as [9], so any change is visible and any output the resize leaves alone
    // stays [9].
    std::vector<Dims> before(row.outputs, Dims{9});
    const auto outputs = tensors("out", before);
    auto op = std::make_shared<MultiClassNmsOp>("nms", map, tensors("in", row.inputs), outputs);
    if (row.error) {
      EXPECT_EQ(errorText<std::runtime_error>([&] { op->resizeOp(ops_test::irOrder(), 0); }),
                row.error);
      EXPECT_EQ(dimsOf(outputs), before);  // checked before anything changed
    } else {
      op->resizeOp(ops_test::irOrder(), 0);
      // The outputs follow the box count 50 rather than max_total_detections 20. Output 3 keeps
      // its [9], and output 4 copies input 2's shape [50, 7].
      EXPECT_EQ(dimsOf(outputs), (std::vector<Dims>{{1, 50, 4}, {1, 50}, {1, 50}, {9}, {50, 7}}));
    }
  }
}

TEST(DetectionResize, LevelOpsResizeAsTheBase) {
  auto op = std::make_shared<DistributeFpnProposalsOp>("d", attrs(), tensors("in", {{30, 4}}),
                                                       tensors("out", {{1}, {1}, {1}, {1}, {1}}));
  // One [30, 4] proposal input yields a [30] output followed by four outputs of [30, 4].
  op->resizeOp(ops_test::irOrder(), 5);
  EXPECT_EQ(dimsOf(op->getOutputs()),
            (std::vector<Dims>{{30}, {30, 4}, {30, 4}, {30, 4}, {30, 4}}));
}

TEST(DetectionTranslation, OpTypesAndCoreParams) {
  struct Row {
    std::shared_ptr<IrOp> op;
    std::vector<Dims> inputs;
    size_t outputs;
    std::vector<std::string> params;
  };
  auto nms = attrs();
  nms->add<float>("iou_threshold", 0.5f);
  nms->add<uint32_t>("max_total_detections", 20);
  auto proposals = attrs();
  proposals->add("img_size_ratio", ops_test::floatStaticTensor("img_size_ratio", {16, 16}));
  proposals->add<float>("iou_threshold", 0.7f);
  proposals->add<uint32_t>("pre_nms_limit", 100);
  auto suppression = attrs();
  suppression->add<float>("iou_threshold", 0.5f);
  suppression->add<int32_t>("max_boxes_selected", -1);
  // The parameter lists include names the maps never set, such as soft_nms_sigma, min_size and the
  // roi_* levels, so translation supplies them.
  const Row rows[] = {
      // "max_detections_per_class" is supplemental and stays out of the record.
      {std::make_shared<MultiClassNmsOp>("n", nms),
       {{1, 10, 4}, {1, 10, 3}},
       4,
       {"iou_threshold", "max_total_detections", "score_threshold", "soft_nms_sigma"}},
      // "correct_transform_coords" is legacy.
      {std::make_shared<GenerateProposalsOp>("n", proposals),
       {{1, 2, 2, 3}, {1, 2, 2, 12}, {3, 4}, {1, 3}},
       3,
       {"bbox_xform_clip", "img_size_ratio", "iou_threshold", "min_size", "post_nms_limit",
        "pre_nms_limit"}},
      {std::make_shared<NonMaxSuppressionOp>("n", suppression),
       {{1, 10, 4}, {1, 2, 10}},
       1,
       {"iou_threshold", "max_boxes_selected", "score_threshold"}},
      {std::make_shared<DistributeFpnProposalsOp>("n", attrs()),
       {{8, 5}},
       5,
       {"roi_canonical_level", "roi_canonical_scale", "roi_max_level", "roi_min_level"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.op->getType());
    IrGraph graph("g");
    std::vector<std::string> inputNames, outputNames;
    // Inputs are named i0, i1 and so on, and added to the graph. Outputs o0 and so on are only
    // named, since addOp creates them.
    for (size_t i = 0; i < row.inputs.size(); ++i) {
      inputNames.push_back("i" + std::to_string(i));
      graph.addTensor(tensor(inputNames.back(), row.inputs[i]));
    }
    for (size_t i = 0; i < row.outputs; ++i) outputNames.push_back("o" + std::to_string(i));
    graph.addOp(row.op, inputNames, outputNames);
    // Every row names its op "n", and each row has its own graph, so the lookup stays unique.
    const Zil_OpConfig_t* config = graph.getZilOp("n");
    EXPECT_STREQ(config->opType, row.op->getType().c_str());
    EXPECT_EQ(paramNames(config), row.params);
    EXPECT_EQ(config->numInputs, row.inputs.size());
    EXPECT_EQ(config->numOutputs, row.outputs);
  }
  // The canonical count is what the record carries.
  IrGraph graph("g");
  graph.addTensor(tensor("b", {1, 10, 4}));
  graph.addTensor(tensor("s", {1, 2, 10}));
  auto map = attrs();
  map->add<float>("iou_threshold", 0.5f);
  map->add<int32_t>("max_boxes_selected", -1);
  // Boxes [1, 10, 4] hold 10 boxes.
  graph.addOp(std::make_shared<NonMaxSuppressionOp>("nms", map), {"b", "s"}, {"y"});
  const Zil_OpConfig_t* config = graph.getZilOp("nms");
  const Zil_Param_t* selected = ops_conv_test::param(config, "max_boxes_selected");
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->scalarParam.dataType, ZIL_DATATYPE_UINT_32);
  // The -1 in the int32 attribute reaches the record as an unsigned 10, the box count of input
  // "b".
  EXPECT_EQ(selected->scalarParam.value.uint32Value, 10u);
}
