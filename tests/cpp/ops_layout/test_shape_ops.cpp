// The shape-moving op classes where Python cannot reach them: the registry, translation, the
// static shape forms on dynamic inputs and Split's resizing.
#include "LayoutTestSupport.hpp"
#include "ops/layout/SplitOps.hpp"
#include "ops/layout/SqueezeOps.hpp"
#include "ops/layout/StridedSliceOp.hpp"
#include "ops/layout/TileOps.hpp"

namespace layout_test {
namespace {

using namespace modeltools::ops;

// Each entry gives a type name, the class expected for it and a builder for its attribute map,
// followed by the input dims, the output count (2 for Split and UnPack), a type name and the
// attribute names expected after translation.
TEST(ShapeOps, TheRegistryCreatesEachTypeByNameAndAGraphOfEachTranslates) {
  expectRegistryAndTranslation({
      {"Squeeze",
       typeid(SqueezeOp),
       build<SqueezeOp>([](IrAttributes&) {}),
       {{1, 3}},
       1,
       "Squeeze",
       {}},
      {"ExpandDims",
       typeid(ExpandDimsOp),
       build<ExpandDimsOp>([](IrAttributes& map) { map.add("axes", int32Tensor("axes", {0})); }),
       {{3}},
       1,
       "ExpandDims",
       {"axes"}},
      {"Split",
       typeid(SplitOp),
       build<SplitOp>([](IrAttributes& map) {
         // The split_index tensor gets no values and explicit dims {0}, so it is empty; with axis
         // 0 the {4, 2} input goes to two outputs.
         map.add<int32_t>("axis", 0);
         map.add("split_index", uint32Tensor("split_index", {}, {0}));
       }),
       {{4, 2}},
       2,
       "Split",
       {"axis", "split_index"}},
      {"Pack",
       typeid(PackOp),
       build<PackOp>([](IrAttributes& map) { map.add<int32_t>("axis", 0); }),
       {{2}, {2}},
       1,
       "Pack",
       {"axis"}},
      {"UnPack",
       typeid(UnpackOp),
       build<UnpackOp>([](IrAttributes& map) { map.add<int32_t>("axis", 0); }),
       {{2, 3}},
       2,
       "UnPack",
       {"axis"}},  // "num" is the IR's own (legacy)
      {"StridedSlice",
       typeid(StridedSliceOp),
       build<StridedSliceOp>([](IrAttributes& map) {
         // ranges holds one row of three values per input axis: dims [1, 3] for this rank-1 input,
         // [2, 3] for the rank-2 input further down.
         map.add("ranges", int32Tensor("ranges", {0, 2, 1}, {1, 3}));
       }),
       {{4}},
       1,
       "StridedSlice",
       {"begin_mask", "end_mask", "new_axes_mask", "ranges", "shrink_axes"}},
      {"Tile",
       typeid(TileOp),
       build<TileOp>(
           [](IrAttributes& map) { map.add("multiples", uint32Tensor("multiples", {2})); }),
       {{3}},
       1,
       "Tile",
       {"multiples"}},
      {"Expand",
       typeid(ExpandOp),
       build<ExpandOp>([](IrAttributes& map) {
         map.add("shape", int32Tensor("shape", {2, 3}));
       }),
       {{3}},
       1,
       "Expand",
       {"shape"}},
  });
}

TEST(ShapeOps, StaticShapeFormsRefuseDynamicInputs) {
  // Axis 1 (extent 5) is flagged dynamic, which is what makes the static shape forms refuse.
  auto dynamicInput = shaped("in", IrTensorShape({2, 5}, {1}));
  auto axes = attrs();
  axes->add("axes", uint32Tensor("axes", {0}));
  auto ranges = attrs();
  ranges->add("ranges", int32Tensor("ranges", {0, 2, 1, 0, 5, 1}, {2, 3}));
  // The ranges map goes through StridedSliceOp's attribute check before the op is built from it.
  StridedSliceOp::checkAttributes(*ranges);

  // ExpandDims with axes {0} prepends an extent-1 axis, so the dynamic flag moves with the extent:
  // {2, 5} dynamic on axis 1 becomes {1, 2, 5} dynamic on axis 2.
  auto expand = linked<ExpandDimsOp>(axes, {dynamicInput});
  EXPECT_EQ(expand->inferOutputTensorShapes(nullptr, 1),
            std::vector<IrTensorShape>{IrTensorShape({1, 2, 5}, {2})});
  // The ExpandDims op whose tensor-shape form succeeded must still refuse the plain form;
  // StridedSlice words its refusal around input shapes rather than inputs.
  const std::pair<std::shared_ptr<IrOp>, std::string> cases[] = {
      {linked<SqueezeOp>(axes, {dynamicInput}),
       "inferOutputShapes: SqueezeOp op has dynamic inputs. Use inferOutputTensorShapes instead."},
      {expand,
       "inferOutputShapes: ExpandDimsOp op has dynamic inputs. Use inferOutputTensorShapes "
       "instead."},
      {linked<StridedSliceOp>(ranges, {dynamicInput}),
       "inferOutputShapes: StridedSliceOp op inputs have dynamic shapes. Use "
       "inferOutputTensorShapes instead."},
  };
  for (const auto& [op, text] : cases) {
    EXPECT_EQ(errorText<std::invalid_argument>([&] { op->inferOutputShapes(nullptr, 1); }), text);
  }
}

TEST(ShapeOps, SplitResizesOnlyWhileItsAxisStillAddsUp) {
  auto map = attrs();
  map->add<int32_t>("axis", 1);
  map->add("split_index", uint32Tensor("split_index", {}, {0}));
  auto in = tensor("in", {2, 12});
  auto a = tensor("a", {2, 6});
  auto b = tensor("b", {2, 6});
  auto op = linked<SplitOp>(map, {in}, {a, b});
  // resizeOp is called only on the canonicalised op.
  op->canonicalizeOp(2);
  in->setShape(IrTensorShape({5, 12}));  // another axis: the outputs follow
  // Axis 0 changes from 2 to 5 while axis 1 stays 12 = 6 + 6, so both outputs become {5, 6}.
  op->resizeOp(nullptr, 2);
  EXPECT_EQ(a->dims(), (Dims{5, 6}));
  EXPECT_EQ(b->dims(), (Dims{5, 6}));
  // 14 on the split axis no longer equals 6 + 6 = 12, so the next resize is refused.
  in->setShape(IrTensorShape({5, 14}));
  EXPECT_EQ(errorText<std::invalid_argument>([&] { op->resizeOp(nullptr, 2); }),
            "resizeOp: Unable to resize op op of type Split due to mismatch between input "
            "dimension and sum of output dimensions along split axis.");
  // The refused resize leaves the outputs as the previous resize set them.
  EXPECT_EQ(a->dims(), (Dims{5, 6}));
}

TEST(ShapeOps, OpsWithoutInputsAreRefused) {
  auto map = attrs();
  map->add<int32_t>("axis", 0);
  // Built by the name-and-attributes constructor, the op has no inputs, so canonicalizeOp refuses
  // with a count of 0.
  PackOp pack("p", map);
  EXPECT_EQ(errorText<std::invalid_argument>([&] { pack.canonicalizeOp(1); }),
            "canonicalizeOp: Op p of type Pack needs at least 1 input, but has 0.");
  auto shape = attrs();
  shape->add("shape", int32Tensor("shape", {2}));
  ExpandOp expand("x", shape);
  // ExpandOp makes the same input-count check in inferOutputShapes, naming the op x in the
  // message.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { expand.inferOutputShapes(nullptr, 1); }),
            "inferOutputShapes: Op x of type Expand needs at least 1 input, but has 0.");
}

}  // namespace
}  // namespace layout_test
