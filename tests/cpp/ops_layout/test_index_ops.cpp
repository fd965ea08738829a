// The index-driven and block-rearranging op classes where Python cannot reach them: the
// registry, translation, the static shape form on dynamic inputs and the resize rules.
#include "LayoutTestSupport.hpp"
#include "ir/AxisOrders.hpp"
#include "ops/layout/ArgOps.hpp"
#include "ops/layout/BlockRearrangeOps.hpp"
#include "ops/layout/GatherOps.hpp"
#include "ops/layout/SparseOps.hpp"

namespace layout_test {
namespace {

using namespace modeltools::ops;

// Adds every listed key with the same uint32 value.
void addScalars(IrAttributes& map, std::initializer_list<const char*> keys, uint32_t value) {
  for (const char* key : keys) map.add<uint32_t>(key, value);
}

TEST(IndexOps, TheRegistryCreatesEachTypeByNameAndAGraphOfEachTranslates) {
  // The constructor is given only the size and dim. The translation also lists buffer_padding,
  // mode and stride, so the constructor supplies those.
  TypeCase buffer{"Buffer",
                  typeid(BufferOp),
                  build<BufferOp>([](IrAttributes& map) {
                    map.add<uint32_t>("buffer_size", 2);
                    map.add<uint32_t>("buffer_dim", 0);
                  }),
                  {{4, 3}},
                  1,
                  "Buffer",
                  {"buffer_dim", "buffer_padding", "buffer_size", "mode", "stride"}};
  // The factory of Buffer and CumulativeSum checks and defaults as the other constructors do.
  buffer.factoryFill = [](IrAttributes& map) { addScalars(map, {"buffer_size", "buffer_dim"}, 1); };
  // Given only buffer_size and buffer_dim, the factory's map ends up holding all five translated
  // names, so the expected keys reuse the parameter list.
  buffer.factoryKeys = buffer.params;
  TypeCase cumSum{"CumulativeSum",
                  typeid(CumSumOp),
                  build<CumSumOp>([](IrAttributes& map) { map.add<uint32_t>("axis", 0); }),
                  {{4}},
                  1,
                  "CumulativeSum",
                  {"axis", "exclusive", "reverse"}};
  // The factory is given nothing and adds exclusive and reverse, but not axis. Axis is only
  // present because the constructor's fill adds it.
  cumSum.factoryKeys = {"exclusive", "reverse"};
  // Each row is checked twice: the registry must build the type by name as its class, and a one-op
  // graph must translate with the runtime type, the name "op", the input and output counts and the
  // sorted parameter names.
  expectRegistryAndTranslation({
      {"Arg",
       typeid(ArgOp),
       build<ArgOp>([](IrAttributes& map) {
         // The runtime type of an Arg row comes from this value: "Argmin" is what the translation
         // reports. keep_dims, which is not given, still appears among the parameters.
         map.add<std::string>("arg_type", "Argmin");
         map.add<int32_t>("axis", -1);
       }),
       {{2, 3}},
       1,
       "Argmin",
       {"arg_type", "axis", "keep_dims"}},
      {"BatchToSpace",
       typeid(BatchToSpaceOp),
       build<BatchToSpaceOp>([](IrAttributes& map) {
         // block_size is given as a uint32 tensor attribute, while crops, though not given, still
         // appears in the translation.
         map.add("block_size", uint32Tensor("block_size", {2, 2}));
       }),
       {{4, 2, 2, 3}},
       1,
       "BatchToSpace",
       {"block_size", "crops"}},
      buffer,
      {"ChannelShuffle",
       typeid(ChannelShuffleOp),
       build<ChannelShuffleOp>([](IrAttributes& map) { map.add<uint32_t>("num_groups", 2); }),
       {{1, 2, 2, 4}},
       1,
       "ChannelShuffle",
       {"axis", "num_groups"}},
      {"CreateSparse",
       typeid(CreateSparseOp),
       build<CreateSparseOp>([](IrAttributes&) {}),
       {{5, 2}, {5}},
       1,  // the sparse tensor
       "CreateSparse",
       {}},
      cumSum,
      {"DepthToSpace",
       typeid(DepthToSpaceOp),
       build<DepthToSpaceOp>([](IrAttributes& map) {
         map.add("block_size", uint32Tensor("block_size", {2, 2}));
       }),
       {{1, 2, 2, 4}},
       1,
       "DepthToSpace",
       {"block_size", "mode"}},
      {"Gather",
       typeid(GatherOp),
       build<GatherOp>([](IrAttributes& map) { map.add<int32_t>("axis", -1); }),
       {{2, 3}, {4}},
       1,
       "Gather",
       {"axis"}},
      {"GatherElements",
       typeid(GatherElementsOp),
       build<GatherElementsOp>([](IrAttributes& map) { map.add<int32_t>("axis", 0); }),
       {{2, 3}, {2, 3}},
       1,
       "GatherElements",
       {"axis"}},
      {"GatherNd",
       typeid(GatherNDOp),
       build<GatherNDOp>([](IrAttributes&) {}),
       {{2, 3}, {4, 1}},
       1,
       "GatherNd",
       {"batch_dims"}},
      {"GetSparseIndices",
       typeid(GetSparseIndicesOp),
       build<GetSparseIndicesOp>(
           [](IrAttributes& map) { map.add<uint32_t>("num_specified_elements", 3); }),
       {{4, 5}},
       1,
       "GetSparseIndices",
       {}},  // the IR's own count: no param of the runtime
      {"GetSparseValues",
       typeid(GetSparseValuesOp),
       build<GetSparseValuesOp>(
           [](IrAttributes& map) { map.add<uint32_t>("num_specified_elements", 3); }),
       {{4, 5}},
       1,
       "GetSparseValues",
       {}},
  });
}

TEST(IndexOps, FactoryOpsMakeNoChecksWhereTheClassDoesNot) {
  auto in = tensor("in", {2, 3});
  auto indices = tensor("indices", {4, 1});
  auto out = tensor("out", {4, 3});
  // GatherNd without "batch_dims" fails in the getter instead of defaulting to 0.
  auto nd = GatherNDOp::create("nd", attrs(), {in, indices}, {out});
  EXPECT_EQ(errorText<std::runtime_error>([&] { nd->canonicalizeOp(1); }),
            "assertAttrExists: Attribute: batch_dims not present.");
  // An Arg made by the factory knows no axis key; its counts still work.
  auto map = attrs();
  map->add<std::string>("arg_type", "Argmax");
  map->add<int32_t>("axis", 0);
  // An Arg built through the factory reports an empty axis parameter name, and the map handed in
  // gains no keep_dims entry.
  auto arg = ArgOp::create("a", map, {in}, {out});
  EXPECT_EQ(static_cast<ArgOp&>(*arg).getAxisParamName(), "");
  // The MAC count needs no axis order; null is accepted here.
  EXPECT_EQ(arg->macs(nullptr), 0u);
  EXPECT_FALSE(map->has("keep_dims"));
}

TEST(IndexOps, ArgTakesExactlyOneInput) {
  auto map = attrs();
  map->add<std::string>("arg_type", "Argmax");
  map->add<int32_t>("axis", 0);
  const TensorList two{tensor("a", {2}), tensor("b", {2})};
  // More than one input is refused in the constructor with invalid_argument.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { ArgOp("arg", map, two); }),
            "ArgOp: ArgOp arg error: ArgOp expect 1 ipnut, but the size of inputs is 2");
  ArgOp one("arg", map, {two[0]});
  EXPECT_EQ(one.getInputs().size(), 1u);
  // An Arg built through the constructor reports both parameter names, unlike one built through
  // the factory.
  EXPECT_EQ(one.getAxisParamName(), "axis");
  EXPECT_EQ(one.getKeepDimsParamName(), "keep_dims");
}

TEST(IndexOps, GatherStaticShapeFormRefusesDynamicInputs) {
  auto map = attrs();
  map->add<int32_t>("axis", 0);
  // The data's axis 0 is dynamic. Gathering on axis 0 with indices {4} replaces that axis: {4}
  // followed by the remaining {3} gives {4, 3}, which has no dynamic axis left.
  auto op = linked<GatherOp>(map, {shaped("data", IrTensorShape({2, 3}, {0})), tensor("i", {4})});
  EXPECT_EQ(op->inferOutputTensorShapes(nullptr, 1),
            std::vector<IrTensorShape>{IrTensorShape({4, 3})});
  // The static form still refuses, with text that differs from the base's.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { op->inferOutputShapes(nullptr, 1); }),
            "inferOutputShapes: GatherOp op has dynamic outputs. Use inferOutputTensorShapes "
            "instead.");
}

TEST(IndexOps, GatherNdResizeSetsTheFirstOutputOnly) {
  auto map = attrs();
  map->add<int32_t>("batch_dims", 0);
  auto data = tensor("data", {4, 5});
  auto indices = tensor("indices", {3, 1});
  // The first output starts with a dynamic axis; the second is linked but should not be touched.
  auto first = shaped("first", IrTensorShape({1}, {0}));
  auto second = tensor("second", {9});
  auto op = linked<GatherNDOp>(map, {data, indices}, {first, second});
  op->canonicalizeOp(2);
  indices->setShape(IrTensorShape({6, 2}));
  // With batch_dims 0, indices {6, 2} index both data axes, leaving the leading {6} and nothing of
  // data {4, 5}, so the first output becomes {6}.
  op->resizeOp(nullptr, 2);
  EXPECT_EQ(first->shape(), IrTensorShape({6}));  // static now
  // Only the first output is resized; the second keeps its {9}.
  EXPECT_EQ(second->dims(), (Dims{9}));
}

TEST(IndexOps, ChannelShuffleResizeChecksThePairsFirst) {
  auto map = attrs();
  map->add<uint32_t>("num_groups", 2);
  ChannelShuffleOp::checkAttributes(*map);
  auto in = tensor("in", {1, 8, 8, 16});
  auto out = tensor("out", {1, 4, 4, 16});
  auto op = linked<ChannelShuffleOp>(map, {in}, {out});
  // The output takes the input's shape {1, 8, 8, 16}.
  op->resizeOp(nullptr, 1);
  EXPECT_EQ(out->dims(), (Dims{1, 8, 8, 16}));

  out->setShape(std::vector<uint32_t>{1, 4, 4, 32});
  // The last axis is compared as the channel dim, 16 against 32, and the mismatch throws
  // runtime_error.
  EXPECT_EQ(errorText<std::runtime_error>([&] { op->resizeOp(nullptr, 1); }),
            "resizeOp: ChannelShuffle layer op input channels 16 != output channels 32.");
  auto extra = linked<ChannelShuffleOp>(map, {in, tensor("in2", {4})}, {out});
  // The pair check also requires equal input and output counts; two inputs against one output
  // fail.
  EXPECT_EQ(errorText<std::runtime_error>([&] { extra->resizeOp(nullptr, 1); }),
            "resizeOp: ChannelShuffle layer op input counts 2 !=  output counts 1.");
  auto scalar = linked<ChannelShuffleOp>(map, {tensor("s", {})}, {tensor("t", {})});
  // Rank-0 tensors have no channel dim, so the pair is refused.
  EXPECT_EQ(errorText<std::runtime_error>([&] { scalar->resizeOp(nullptr, 1); }),
            "resizeOp: ChannelShuffle layer op input s and output t must have a channel dim, but "
            "one has rank 0.");
}

TEST(IndexOps, SpaceOpsNeedAnAxisOrder) {
  auto map = attrs();
  map->add("block_size", uint32Tensor("block_size", {2, 2}));
  auto op = linked<DepthToSpaceOp>(map, {tensor("in", {1, 2, 2, 4})});
  // Without an axis order the shape cannot be placed, and inferOutputShapes throws.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { op->inferOutputShapes(nullptr, 1); }),
            "inferOutputShapes: DepthToSpaceOp op needs an axis order.");
  // With a default order and block {2, 2}, height and width grow 2 to 4 and channels shrink 4 / (2
  // * 2) to 1, giving {1, 4, 4, 1}.
  EXPECT_EQ(op->inferOutputShapes(std::make_shared<modeltools::IrAxisOrder>(), 1),
            (std::vector<Dims>{{1, 4, 4, 1}}));
}

}  // namespace
}  // namespace layout_test
