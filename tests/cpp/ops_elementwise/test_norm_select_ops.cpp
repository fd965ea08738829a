// What Python cannot reach of the normalisation, reduction, selection and scatter ops: the
// registry's factories, resizing, attribute tensors read from an external file, an op whose
// map lost an attribute, and the runtime records the ops translate into.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <typeindex>

#include "ir/ExternalDataInfo.hpp"
#include "ops/TranslationRegistry.hpp"
#include "ops/elementwise/LrnOp.hpp"
#include "ops/elementwise/NormOps.hpp"
#include "ops/elementwise/ReduceOps.hpp"
#include "ops/elementwise/ScatterOps.hpp"
#include "ops/elementwise/SelectionOps.hpp"
#include "ops_elementwise/ElementwiseTestSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_elementwise_test;

// Each row gives a registered name, the class its factory must build and a list of attribute
// names. Only ScatterElements has a non-empty list. Registered names need not match class names,
// for example "RmsNorm" builds RMSNormOp and "ScatterNd" builds ScatterNDOp.
TEST(NormSelectRegistrations, TheRegistryCreatesEachTypeByName) {
  expectRegistryCreates({
      {"Batchnorm", typeid(BatchnormOp), {}},
      {"GroupNorm", typeid(GroupNormOp), {}},
      {"InstanceNorm", typeid(InstanceNormOp), {}},
      {"L2Norm", typeid(L2NormOp), {}},
      {"LayerNorm", typeid(LayerNormOp), {}},
      {"RmsNorm", typeid(RMSNormOp), {}},
      {"Lrn", typeid(LrnOp), {}},
      {"Reduce", typeid(ReduceOp), {}},
      {"Moments", typeid(MomentsOp), {}},
      {"TopK", typeid(TopKOp), {}},
      {"NonZero", typeid(NonZeroOp), {}},
      {"OneHot", typeid(OneHotOp), {}},
      {"ScatterElements", typeid(ScatterElementsOp), {"axis", "reduction"}},
      {"ScatterNd", typeid(ScatterNDOp), {}},
      {"SparseToDense", typeid(SparseToDenseOp), {}},
  });
}

// The error texts show the order of LrnOp's checks. The input count must equal the output count
// before the single-input check runs, and only a valid 1-to-1 link resizes the output.
TEST(NormSelectOps, ResizeChecksTheTensorCounts) {
  auto a = tensor("a", {1, 8, 8, 16});
  auto b = tensor("b", {1, 8, 8, 16});
  auto out = tensor("out", {1});
  auto out2 = tensor("out2", {1});
  auto map = attrs();
  map->add<int32_t>("radius", 1);
  // The temporary is dropped at once. Only its effect on the shared map matters, because each
  // linked<LrnOp> below receives that same map.
  LrnOp("l", map);  // defaults
  // With 2 inputs and 1 output the mismatch in counts is reported, not the extra input. The double
  // space before "output" is part of the expected text.
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              linked<LrnOp>(map, {a, b}, {out})->resizeOp(irOrder(), 1);
            }),
            "resizeOp: LrnOp op error: Expected input counts == output counts, got input counts 2 "
            "!=  output counts 1.");
  // Once the counts match at 2 and 2, the next check fires and rejects the second input.
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              linked<LrnOp>(map, {a, b}, {out, out2})->resizeOp(irOrder(), 2);
            }),
            "resizeOp: LrnOp op error: Expected exactly 1 input, got 2.");
  // With one input and one output, resizing gives out the input's dims [1,8,8,16] in place of its
  // [1].
  linked<LrnOp>(map, {a}, {out})->resizeOp(irOrder(), 1);
  EXPECT_EQ(out->dims(), (Dims{1, 8, 8, 16}));

  auto l2 = attrs();
  L2NormOp("n", l2);
  // L2NormOp rejects the same fault with std::invalid_argument and its own wording, so the two ops
  // do not share one count check.
  EXPECT_EQ(errorText<std::invalid_argument>([&] {
              linked<L2NormOp>(l2, {a, b}, {out, out2})->resizeOp(irOrder(), 2);
            }),
            "resizeOp: L2NormOp op expected exactly 1 input, got 2.");
  // out2 receives b's dims, which replace its earlier [1].
  linked<L2NormOp>(l2, {b}, {out2})->resizeOp(irOrder(), 1);
  EXPECT_EQ(out2->dims(), (Dims{1, 8, 8, 16}));
}

namespace {

// A static tensor of dims [n] whose INT_32 values are kept in a file until first read.
std::shared_ptr<IrStaticTensor> externalAxes(const std::string& file,
                                             const std::vector<int32_t>& values) {
  // Each caller passes its own file name, so tests that write axes files do not overwrite each
  // other's data.
  const std::string path = ::testing::TempDir() + file;
  {
    // The inner scope closes the stream, so every byte is on disk before the tensor below can read
    // the file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()),
              static_cast<std::streamsize>(values.size() * sizeof(int32_t)));
  }
  // The byte count is 4 per value, so {-1, 1} gives 8 bytes. The same count is the length in the
  // ExternalDataInfo and the size passed to the tensor.
  const auto bytes = static_cast<uint32_t>(values.size() * sizeof(int32_t));
  // The data starts at offset 0, spans all bytes and has shape {n}, matching the Dims given to the
  // tensor.
  const ExternalDataInfo info{path, 0, bytes, {values.size()}, ZIL_DATATYPE_INT_32};
  return std::make_shared<IrStaticTensor>("axes", Dims{static_cast<uint32_t>(values.size())}, bytes,
                                          info, ZIL_DATATYPE_INT_32, ZIL_DATATYPE_INT_32, false,
                                          IrQuantizationInfo{}, AxisFormat::ANY, AxisFormat::ANY,
                                          false, IR_TENSOR_TYPE_STATIC, false);
}

}  // namespace

// canonicalizeOp(1) on a rank-4 input rewrites the axes {-1, 1} to {3, 1}: -1 + 4 = 3, and the
// order is kept. With no keep_dims set, reducing axes 3 and 1 of [1,8,8,16] leaves {1, 8}.
TEST(NormSelectOps, AxesHeldInAFileAreLoadedBeforeTheyAreRead) {
  auto x = tensor("x", {1, 8, 8, 16});
  auto reduceMap = attrs();
  reduceMap->add<std::string>("reduce_type", "ReduceSum",
                              IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
  reduceMap->add("axes", externalAxes("reduce_axes.bin", {-1, 1}));
  auto reduce = std::make_shared<ReduceOp>("r", reduceMap, TensorList{x});
  reduce->canonicalizeOp(1);
  // wordsOf reads the values back from the map's tensor, so this passes only if the file was
  // loaded and then rewritten.
  EXPECT_EQ(wordsOf(*reduceMap->getStaticTensor("axes")), (Dims{3, 1}));
  EXPECT_EQ(reduce->inferOutputShapes(irOrder(), 1), std::vector<Dims>{(Dims{1, 8})});

  auto repeated = attrs();
  repeated->add<std::string>("reduce_type", "ReduceSum",
                             IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
  repeated->add("axes", externalAxes("repeated_axes.bin", {2, 2}));
  // The repeated axis is rejected in the constructor, with no canonicalizeOp call, so construction
  // already reads the file.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { ReduceOp("r", repeated); }),
            "ReduceOp: ReduceOp (r) axes 2 can't be repeated");

  auto layerMap = attrs();
  layerMap->add("axes", externalAxes("layer_axes.bin", {-1}));
  auto layer = std::make_shared<LayerNormOp>("l", layerMap, TensorList{x});
  layer->canonicalizeOp(1);
  // LayerNorm's single axis -1 becomes 3 for the rank-4 input.
  EXPECT_EQ(wordsOf(*layerMap->getStaticTensor("axes")), (Dims{3}));

  auto momentsMap = attrs();
  momentsMap->add("axes", externalAxes("moments_axes.bin", {1, 2}));
  momentsMap->add<bool>("keep_dims", false);
  auto moments = std::make_shared<MomentsOp>("m", momentsMap, TensorList{x});
  // No canonicalizeOp is called here, so inferOutputShapes itself must load the axes. Dropping
  // axes 1 and 2 of [1,8,8,16] gives {1, 16} for both outputs.
  EXPECT_EQ(moments->inferOutputShapes(irOrder(), 2), (std::vector<Dims>{{1, 16}, {1, 16}}));
}

// With depth set but on_value absent, both dtype methods fail through the same attribute
// assertion. Neither of them supplies a fallback for on_value.
TEST(NormSelectOps, OneHotWithoutItsOnValue) {
  auto map = attrs();
  map->add<uint32_t>("depth", 3);
  auto op = linked<OneHotOp>(map, {tensor("x", {4})});
  EXPECT_EQ(errorText<std::runtime_error>([&] { op->getDefaultOutputDtypes(1); }),
            "assertAttrExists: Attribute: on_value not present.");
  EXPECT_EQ(errorText<std::runtime_error>([&] { op->inferOutputDatatypes(1); }),
            "assertAttrExists: Attribute: on_value not present.");
}

TEST(NormSelectOps, OpsWithoutInputsOrOutputsFailInOrder) {
  auto reduceMap = attrs();
  reduceMap->add<std::string>("reduce_type", "ReduceSum",
                              IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
  reduceMap->add("axes", int32Tensor("axes", {1}));
  reduceMap->add<bool>("keep_dims", false);
  // Each op here is built with no tensors linked. Three of them get only the attributes their
  // constructors need.
  const std::vector<std::shared_ptr<IrOp>> ops{
      std::make_shared<BatchnormOp>("b"),
      std::make_shared<ReduceOp>("r", reduceMap),
      std::make_shared<TopKOp>("t", with([](IrAttributes& a) { a.add<uint32_t>("k", 1); })),
      std::make_shared<NonZeroOp>("n", attrs()),
      std::make_shared<ScatterNDOp>("s", attrs()),
  };
  for (const auto& op : ops) {
    // Streaming the op type into the failure names which op did not throw.
    EXPECT_THROW(op->inferOutputTensorShapes(irOrder(), 1), std::invalid_argument) << op->getType();
  }
  // A BatchnormOp built from a name alone also cannot count MACs without inputs.
  EXPECT_THROW(std::make_shared<BatchnormOp>("b")->macs(irOrder()), std::invalid_argument);
  // ops[1] is the ReduceOp. An empty format list is refused in the same way.
  EXPECT_THROW(ops[1]->populateOutputAxisFormats(irOrder(), {}, false), std::invalid_argument);
}

TEST(NormSelectTranslation, RuntimeTypesAndParameters) {
  // reduce_type is added as a supplemental attribute, as in the other Reduce tests.
  constexpr auto kSuppl = IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL;
  struct Case {
    std::shared_ptr<IrOp> op;
    std::string opType;
    // Each list is in alphabetical order, which is the order the loop requires scalarParams to
    // yield the names.
    std::vector<std::string> scalars;  // the scalar parameters, by name
    uint32_t numOutputs = 1;
  };
  std::vector<Case> cases;
  // Batchnorm is expected to produce no scalar parameters at all.
  cases.push_back({std::make_shared<BatchnormOp>("op"), "Batchnorm", {}});
  cases.push_back({std::make_shared<InstanceNormOp>("op", attrs()),
                   "InstanceNorm",
                   {"epsilon", "mode", "normalize_variance", "region"}});
  cases.push_back({std::make_shared<L2NormOp>("op", attrs()), "L2Norm", {"axis", "epsilon"}});
  cases.push_back(
      {std::make_shared<LrnOp>("op", with([](IrAttributes& a) { a.add<int32_t>("radius", 2); })),
       "Lrn",
       {"alpha", "beta", "bias", "radius", "region"}});
  // The runtime type is "ReduceMax", taken from reduce_type rather than the registry name
  // "Reduce". The axes tensor does not appear among the scalars, only keep_dims does.
  cases.push_back({std::make_shared<ReduceOp>("op", with([&](IrAttributes& a) {
                                                a.add<std::string>("reduce_type", "ReduceMax",
                                                                   kSuppl);
                                                a.add("axes", int32Tensor("axes", {-1}));
                                              })),
                   "ReduceMax",
                   {"keep_dims"}});
  // TopK is the only case that needs two outputs, set by the fifth field.
  cases.push_back(
      {std::make_shared<TopKOp>("op", with([](IrAttributes& a) { a.add<uint32_t>("k", 2); })),
       "TopK",
       {"k", "largest"},
       2});
  cases.push_back(
      {std::make_shared<OneHotOp>("op", with([](IrAttributes& a) { a.add<uint32_t>("depth", 4); })),
       "OneHot",
       {"axis", "depth", "off_value", "on_value"}});
  cases.push_back({std::make_shared<ScatterNDOp>("op", attrs()), "ScatterNd", {"reduction"}});
  // Each case gets a fresh graph with one input x of dims [2,5]. Every op is named "op", so
  // getZilOp("op") finds the case's own record.
  for (const auto& c : cases) {
    auto graph = graphWith({{"x", {2, 5}}});
    std::vector<std::string> outputs{"y"};
    if (c.numOutputs == 2) outputs.push_back("y2");
    graph->addOp(c.op, {"x"}, outputs);
    const Zil_OpConfig_t& config = *graph->getZilOp("op");
    // ASSERT ends the whole test on a null type, so the later cases are skipped. It also keeps
    // EXPECT_STREQ from reading a null pointer.
    ASSERT_NE(config.opType, nullptr) << c.opType;
    EXPECT_STREQ(config.opType, c.opType.c_str());
    std::vector<std::string> names;
    // Only the names are compared; the values of the scalars are dropped.
    for (const auto& [name, scalar] : scalarParams(config)) names.push_back(name);
    EXPECT_EQ(names, c.scalars) << c.opType;
    EXPECT_EQ(config.numOutputs, c.numOutputs);
  }
}
