// What Python cannot reach of the recurrent, image-sampling and patch op classes: creation by
// type name through the registry (the factory constructor writes defaults in some classes only),
// the ColorTransform op and its load-time table, and ExtractGlimpse's resizeOp.
#include <gtest/gtest.h>

#include <typeindex>

#include "ops/ColorTransformEncodings.hpp"
#include "ops/TranslationRegistry.hpp"
#include "ops/detection/ImageSamplingOps.hpp"
#include "ops/detection/PatchOps.hpp"
#include "ops/recurrent/GruOps.hpp"
#include "ops/recurrent/LstmOps.hpp"
#include "ops_main/OpsMainSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_main_test;

namespace {

// Each key gets the uint32 value 1, which is enough for the presence checks that some constructors
// make.
std::shared_ptr<IrAttributes> attrsWith(const std::vector<std::string>& uint32Keys) {
  auto attrs = std::make_shared<IrAttributes>();
  for (const auto& key : uint32Keys) attrs->add<uint32_t>(key, 1);
  return attrs;
}

}  // namespace

TEST(RecurrentVisionRegistrations, TheRegistryCreatesEachTypeByName) {
  struct Row {
    std::string type;
    std::type_index cls;
    // Some of the keys the factory's constructor adds to a map holding only "hidden_size",
    // and the map's size afterwards (1 when it writes no default).
    std::vector<std::string> defaults;
    // The count includes hidden_size itself.
    size_t attrCount;
  };
  // The LSTM classes grow the map to 16 entries, the GRU classes to 8 and GridSample to 4, while
  // the last four types add nothing.
  const std::vector<Row> rows{
      {"Lstm", typeid(LstmOp), {"direction", "time_major", "x_static_name"}, 16},
      {"RolledLstm", typeid(RolledLstmOp), {"direction", "time_major", "x_static_name"}, 16},
      {"Gru", typeid(GruOp), {"direction", "time_major", "rec_gate_activation"}, 8},
      {"MergedWeightsGru", typeid(MergedWeightsGruOp), {"linear_before_reset", "activation"}, 8},
      {"GridSample", typeid(GridSampleOp), {"align_corners", "mode", "padding_mode"}, 4},
      {"ColorTransform", typeid(ColorTransformOp), {}, 1},
      {"CropAndResize", typeid(CropAndResizeOp), {}, 1},
      {"ImageProjectionTransform", typeid(ImageProjectionTransformOp), {}, 1},
      {"ExtractGlimpse", typeid(ExtractGlimpseOp), {}, 1},
  };
  auto& registry = TranslationRegistry::getInstance();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    const auto op = registryMade(row.type, row.cls, attrsWith({"hidden_size"}), {2, 3, 4});
    // Rows for which registryMade returns null are skipped, so their attributes go unchecked.
    if (op == nullptr) continue;
    EXPECT_EQ(op->getAttrs()->size(), row.attrCount);
    for (const auto& key : row.defaults) EXPECT_TRUE(op->getAttrs()->has(key)) << key;
  }
  // ExtractPatches checks its required keys in the factory's constructor too.
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              registry.applyMethod("ExtractPatches", "p", attrsWith({"size", "stride"}), {}, {});
            }),
            "applyMethod: Translation applyMethod returned with error: assertAttrExists: "
            "Attribute: rate not present.");
  auto complete = attrsWith({"size", "stride", "rate", "padding"});
  // With all four keys present, the registry's result is compared by dynamic type with
  // ExtractPatchesOp.
  EXPECT_EQ(std::type_index(
                typeid(*registry.applyMethod("ExtractPatches", "p", std::move(complete), {}, {}))),
            std::type_index(typeid(ExtractPatchesOp)));
}

TEST(ColorTransform, SupportedPairsFromTheLoadTimeTable) {
  // Filled while the library loaded, before any op existed.
  EXPECT_EQ(
      colorTransformEncodingTable().colorTransformCodes,
      (std::vector<uint16_t>{0x0102, 0x0103, 0x0002, 0x0003, 0x0106, 0x0006, 0x0105, 0x0005}));
  struct Case {
    uint8_t in, out;
    bool supported;
  };
  // Support is decided at construction: supported pairs construct, and the others throw
  // invalid_argument naming the op.
  for (const Case& c : std::vector<Case>{{2, 1, true},
                                         {3, 0, true},
                                         {6, 1, true},
                                         {5, 0, true},
                                         {2, 2, false},
                                         {4, 0, false},
                                         {1, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.in) + "," + std::to_string(c.out));
    auto attrs = std::make_shared<IrAttributes>();
    attrs->add<uint8_t>("input_encoding_in", c.in);
    attrs->add<uint8_t>("input_encoding_out", c.out);
    if (c.supported) {
      EXPECT_EQ(ColorTransformOp("ct", attrs).getType(), "ColorTransform");
    } else {
      EXPECT_EQ(errorText<std::invalid_argument>([&] { ColorTransformOp("ct", attrs); }),
                "ColorTransformOp: Unsupported color transformation requested for op ct");
    }
  }
  // With the output encoding absent, the presence check fails as runtime_error, before support is
  // considered.
  auto missing = std::make_shared<IrAttributes>();
  missing->add<uint8_t>("input_encoding_in", 2);
  EXPECT_EQ(errorText<std::runtime_error>([&] { ColorTransformOp("ct", missing); }),
            "assertAttrExists: Attribute: input_encoding_out not present.");
}

TEST(ExtractGlimpse, ResizeOpChecksItsTensorsBeforeChangingTheOutput) {
  const auto order = irOrder();
  const auto image = tensor("image", {2, 64, 64, 3});
  struct Case {
    std::string name;
    TensorList inputs;
    TensorList outputs;
    std::string error;  // empty: resized
  };
  const auto output = tensor("glimpse", {1});
  const auto second = tensor("second", {1});
  const std::string prefix = "resizeOp: ExtractGlimpse layer g";
  // Worked: image [2, 64, 64, 3] with size {8, 16} gives [2, 8, 16, 3], taking batch and channels
  // from the image and height and width from size. Offsets must be [2, 2], with a first extent
  // equal to the batch of 2.
  const std::vector<Case> cases{
      {"offsets [2, 2]", {image, tensor("o1", {2, 2})}, {output}, ""},
      {"one input", {image}, {output}, prefix + " has incorrectly defined multiple inputs."},
      {"two outputs",
       {image, tensor("o2", {2, 2})},
       {output, second},
       prefix + " has incorrectly defined multiple outputs."},
      {"3-D image",
       {tensor("i3", {2, 64, 3}), tensor("o3", {2, 2})},
       {output},
       prefix + " must take in a 4-dimensional input."},
      {"offsets of rank 3",
       {image, tensor("o4", {2, 2, 1})},
       {output},
       prefix + " must take as input offsets with rank of 2, instead received offsets with rank "
                "of 3"},
      {"offsets [3, 2]",
       {image, tensor("o5", {3, 2})},
       {output},
       prefix + " received offsets dimensions of [3, 2], expected dimensions is [2, 2]."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one output tensor, so its shape is reset to [1] before each case.
    output->setShape(Dims{1});
    auto attrs = std::make_shared<IrAttributes>();
    attrs->add("size", int32Tensor("size", {8, 16}));
    ExtractGlimpseOp op("g", attrs, c.inputs, c.outputs);
    if (c.error.empty()) {
      op.resizeOp(order, 1);
      EXPECT_EQ(output->dims(), (Dims{2, 8, 16, 3}));
    } else {
      EXPECT_EQ(errorText<std::runtime_error>([&] { op.resizeOp(order, 1); }), c.error);
      // A failed check leaves the output at [1], so every check runs before the output is resized.
      EXPECT_EQ(output->dims(), Dims{1});
    }
  }
}
