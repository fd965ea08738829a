// Op configs: runtime op types, attribute rewrites and their persistence, parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "TranslatorTestSupport.hpp"
#include "ops/ColorTransformEncodings.hpp"
#include "translator/AttributeConversion.hpp"

namespace {

using namespace translator_test;
using modeltools::IrAttribute;
using modeltools::IrAttrUsageType;
using modeltools::readAttrAs;

// Only core attributes become parameters, as the parameter test shows by dropping the supplemental
// and legacy ones. The hand-built attributes of the error cases carry this usage so they reach the
// conversion that fails.
constexpr auto kCore = IrAttrUsageType::IR_ATTR_USAGE_CORE;

// Builds a fresh attribute map through a callback. A table row can then hold its attributes as a
// lambda, and every call gives its case a map that no other case or pass shares.
std::shared_ptr<IrAttributes> attrsWith(const std::function<void(IrAttributes&)>& fill) {
  auto attrs = std::make_shared<IrAttributes>();
  fill(*attrs);
  return attrs;
}

// A scalar parameter as (data type, value bytes).
void expectScalar(const Zil_OpConfig_t* config, const std::string& name, Zil_DataType_t dataType,
                  uint32_t value) {
  // The parameter is looked up by name. An absent one fails the assertion, which returns from this
  // helper only, and the test goes on. The value is always read through the unsigned 32-bit
  // member, so BOOL_8 and INT_32 parameters are compared by their low 32 bits, for example a true
  // flag as 1.
  const Zil_Param_t* p = param(config, name);
  ASSERT_NE(p, nullptr) << name;
  EXPECT_EQ(p->paramType, ZIL_PARAMTYPE_SCALAR);
  EXPECT_EQ(p->scalarParam.dataType, dataType) << name;
  EXPECT_EQ(p->scalarParam.value.uint32Value, value) << name;
}

// The float is compared exactly, which holds because every expected value here (0, 0.5, 2, 3, 6,
// 20) is exactly representable. Unlike expectScalar, it does not check the parameter type.
void expectFloatParam(const Zil_OpConfig_t* config, const std::string& name, float value) {
  const Zil_Param_t* p = param(config, name);
  ASSERT_NE(p, nullptr) << name;
  EXPECT_EQ(p->scalarParam.dataType, ZIL_DATATYPE_FLOAT_32) << name;
  EXPECT_EQ(p->scalarParam.value.floatValue, value) << name;
}

// One rewrite case. The IR type and its attributes go in. Out come the runtime op type, the
// "operation" scalar and any extra float parameters, which are looked up by name.
struct RewriteCase {
  const char* label;
  const char* type;
  std::function<void(IrAttributes&)> fill;
  const char* opType;
  uint32_t operation;
  std::vector<std::pair<const char*, float>> floats;
};

// For each case the record must hold exactly the "operation" scalar plus the listed floats. The
// op's attributes must compare equal before and after both passes.
TEST(OpTranslation, ElementwiseAndNeuronRewritesChooseTypeAndLeaveTheOpAlone) {
  const std::vector<RewriteCase> cases = {
      {"binary multiply",
       "Eltwise_Binary",
       [](IrAttributes& a) { a.add("eltwise_type", "ElementWiseMultiply"); },
       "ElementWiseBinary",
       13,
       {}},
      {"binary subtract",
       "Eltwise_Binary",
       [](IrAttributes& a) { a.add("eltwise_type", "ElementWiseSubtract"); },
       "ElementWiseBinary",
       18,
       {}},
      {"unary square root",
       "Eltwise_Unary",
       [](IrAttributes& a) { a.add("eltwise_type", "ElementWiseSquareRoot"); },
       "ElementWiseUnary",
       15,
       {}},
      {"softplus converts its floats",
       "Eltwise_Unary",
       [](IrAttributes& a) {
         // The selector becomes no parameter. "threshold" is stored as an int32 but must come out
         // as the float 20.0, so softplus ends with three parameters: operation, beta and
         // threshold.
         a.add("eltwise_type", "ElementWiseSoftplus");
         a.add<float>("beta", 2.0f);
         a.add<int32_t>("threshold", 20);
       },
       "ElementWiseNeuron",
       7,
       {{"beta", 2.0f}, {"threshold", 20.0f}}},
      {"unary without selector keeps a converted operation",
       "Eltwise_Unary",
       [](IrAttributes& a) { a.add<int32_t>("operation", 5); },
       "ElementWiseUnary",
       5,
       {}},
      {"gelu overrides operation",
       "Gelu",
       [](IrAttributes& a) { a.add<int8_t>("operation", 9); },
       "ElementWiseNeuron",
       1,
       {}},
      {"neuron relu min max",
       "Neuron",
       [](IrAttributes& a) {
         // "min_value" is an int32 and "max_value" a float, and both must come out as FLOAT_32
         // parameters, 0.0 and 6.0.
         a.add("neuron_type", "ReluMinMax");
         a.add<int32_t>("min_value", 0);
         a.add<float>("max_value", 6.0f);
       },
       "ElementWiseNeuron",
       5,
       {{"min_value", 0.0f}, {"max_value", 6.0f}}},
      {"neuron hard sigmoid",
       "Neuron",
       [](IrAttributes& a) {
         // The unsigned 3 becomes the float 3.0 beside the float beta: integer kinds are
         // converted, not refused.
         a.add("neuron_type", "HardSigmoid");
         a.add<uint32_t>("alpha", 3);
         a.add<float>("beta", 0.5f);
       },
       "ElementWiseNeuron",
       2,
       {{"alpha", 3.0f}, {"beta", 0.5f}}},
      // TANH takes no parameter: the legacy "alpha" and "beta" the op defaults stay out.
      {"neuron tanh",
       "Neuron",
       [](IrAttributes& a) {
         a.add("neuron_type", "Tanh");
         a.add<float>("alpha", 1.0f, IrAttrUsageType::IR_ATTR_USAGE_LEGACY);
         a.add<float>("beta", 1.0f, IrAttrUsageType::IR_ATTR_USAGE_LEGACY);
       },
       "ElementWiseNeuron",
       8,
       {}},
      {"neuron without selector",
       "Neuron",
       [](IrAttributes& a) { a.add<uint8_t>("operation", 6); },
       "ElementWiseNeuron",
       6,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto attrs = attrsWith(c.fill);
    // A copy taken before translation and compared after each pass, to show the rewrite never
    // touches the op's own attributes.
    const IrAttributes before = *attrs;
    auto op = makeOp("op", c.type, attrs);
    // A new translator per case keeps one case's cached record from answering another's.
    IrZilTranslator translator;
    // The second translation (after the cache is dropped) sees the same op and gives the same
    // record: the rewrite lives in the record only.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      // False keeps static data, and the empty string is the default back end.
      const Zil_OpConfig_t* config = translator.getZilOp(op, false, "");
      EXPECT_STREQ(config->opType, c.opType);
      expectScalar(config, "operation", ZIL_DATATYPE_UINT_32, c.operation);
      for (const auto& [name, value] : c.floats) expectFloatParam(config, name, value);
      // The count shows nothing else got in, neither the selector nor the legacy attributes. For
      // the relu min max case it is 1 + 2 = 3.
      EXPECT_EQ(config->numParams, 1 + c.floats.size());
      EXPECT_EQ(*attrs, before);
      // Dropping the cached record by name makes the second pass translate again from the same,
      // unchanged op.
      translator.invalidateOp(op->getName());
    }
  }
}

// The cache must hand back the same record while nothing changes, and a rebuilt one when the
// attribute map or the op's input links change.
TEST(OpTranslation, CachedRecordFollowsEditsOfTheAttributesAndLinks) {
  auto attrs = attrsWith([](IrAttributes& a) { a.add<uint32_t>("operation", 5); });
  auto in = tensor("in", {2});
  auto op = makeOp("op", "Eltwise_Unary", attrs, {in});
  IrZilTranslator translator;
  const Zil_OpConfig_t* first = translator.getZilOp(op, false, "");
  // Pointer equality shows an unchanged op is served from the cache.
  EXPECT_EQ(translator.getZilOp(op, false, ""), first);  // unchanged: the same record
  // Adding under an existing name replaces the value, and the next getZilOp must return 6, not the
  // cached 5.
  attrs->add<uint32_t>("operation", 6);
  const Zil_OpConfig_t* edited = translator.getZilOp(op, false, "");
  expectScalar(edited, "operation", ZIL_DATATYPE_UINT_32, 6);
  // A remove followed by an add is also noticed, giving 7.
  attrs->remove("operation");
  attrs->add<uint32_t>("operation", 7);
  expectScalar(translator.getZilOp(op, false, ""), "operation", ZIL_DATATYPE_UINT_32, 7);
  EXPECT_EQ(translator.getZilOp(op, false, "")->numInputs, 1u);
  // Linking the same tensor a second time changes the input list, so the record is rebuilt with
  // two inputs.
  op->addInputTensor(in);
  EXPECT_EQ(translator.getZilOp(op, false, "")->numInputs, 2u);
}

// Ops built straight from the IrOp constructor carry no attribute map, and translation treats that
// as empty. Gelu still gets its fixed operation 1, and a plain Conv2d gets no parameters and the
// default package name.
TEST(OpTranslation, GeluWithoutAttributeMapTranslatesAsEmptyMap) {
  auto gelu = std::make_shared<IrOp>("g", "Gelu");
  auto plain = std::make_shared<IrOp>("p", "Conv2d");
  IrZilTranslator translator;
  const Zil_OpConfig_t* config = translator.getZilOp(gelu, false, "");
  EXPECT_STREQ(config->opType, "ElementWiseNeuron");
  expectScalar(config, "operation", ZIL_DATATYPE_UINT_32, 1);
  const Zil_OpConfig_t* plainConfig = translator.getZilOp(plain, false, "");
  EXPECT_EQ(plainConfig->numParams, 0u);
  EXPECT_STREQ(plainConfig->packageName, "pelo.vonk");
}

TEST(OpTranslation, OpTypeFromSelectorAttributesOrTheIrTypeName) {
  // Each row holds an IR type, its selector key and a selector value. The value must come back
  // verbatim as the runtime op type.
  const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
      {"Eltwise_Ternary", "eltwise_type", "ElementWiseSelect"},
      {"Arg", "arg_type", "Argmax"},
      {"Pool", "pool_type", "PoolMax2d"},
      {"Pool3d", "pool_type", "PoolAvg3d"},
      {"Reduce", "reduce_type", "ReduceMean"},
  };
  for (const auto& [type, key, value] : cases) {
    auto op = makeOp("op", type, attrsWith([&](IrAttributes& a) { a.add(key, value); }));
    IrZilTranslator translator;
    EXPECT_STREQ(translator.getZilOp(op, false, "")->opType, value) << type;
  }
  IrZilTranslator translator;
  // Conv2d has no selector, so its IR type name is used as it stands. The record also takes the
  // op's name, version 1 and the default package.
  auto conv =
      makeOp("c", "Conv2d", attrsWith([](IrAttributes& a) { a.add<uint32_t>("group", 1); }));
  const Zil_OpConfig_t* config = translator.getZilOp(conv, false, "");
  EXPECT_EQ(config->version, 1u);
  EXPECT_STREQ(config->name, "c");
  EXPECT_STREQ(config->opType, "Conv2d");
  EXPECT_STREQ(config->packageName, "pelo.vonk");
  auto packaged =
      makeOp("q", "Conv2d", attrsWith([](IrAttributes& a) {
               // A supplemental "packageName" overrides the package, even though supplemental
               // attributes never become parameters.
               a.add("packageName", "my.package", IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
             }));
  EXPECT_STREQ(translator.getZilOp(packaged, false, "")->packageName, "my.package");
}

// Every failing translation must throw the exact text shown and leave the op cache empty, so no
// later call can pick up a half-built record.
TEST(OpTranslation, TranslationErrorsAndNothingCached) {
  struct ErrorCase {
    const char* type;
    std::function<void(IrAttributes&)> fill;
    std::string text;
  };
  // Range and type failures throw std::invalid_argument. A missing attribute or a null op throws
  // std::runtime_error, as the checks after the loop show.
  const std::vector<ErrorCase> invalid = {
      {"Eltwise_Unary", [](IrAttributes& a) { a.add("eltwise_type", "ElementWiseBogus"); },
       "getZilOp: ElementwiseUnaryOp op eltwise_type provided, ElementWiseBogus, is incorrect "},
      {"Eltwise_Binary", [](IrAttributes& a) { a.add("eltwise_type", "ElementWiseAbs"); },
       "getZilOp: ElementwiseBinaryOp op eltwise_type provided, ElementWiseAbs, is incorrect "},
      {"Neuron", [](IrAttributes& a) { a.add("neuron_type", "Swish"); },
       "getZilOp: ElementwiseNeuronOp op neuron_type provided, Swish, is incorrect "},
      {"Conv2d",
       [](IrAttributes& a) {
         // FLOAT_64 scalars are refused, and the message names the attribute.
         a.addAttribute("x", IrAttribute(ZIL_DATATYPE_FLOAT_64, ZIL_PARAMTYPE_SCALAR, kCore));
       },
       "getZilOp: IrZilTranslator::getZilOp DataType unsupported for attribute: x"},
      {"Conv2d",
       [](IrAttributes& a) {
         // The param type is cast from a number the translator does not define.
         a.addAttribute("y",
                        IrAttribute(ZIL_DATATYPE_UINT_32, static_cast<Zil_ParamType_t>(7), kCore));
       },
       "getZilOp: IrZilTranslator::getZilOp AttrType undefined for attribute: y"},
      {"Conv2d",
       [](IrAttributes& a) {
         // A tensor-typed attribute built without a tensor.
         a.addAttribute("w", IrAttribute(ZIL_DATATYPE_UINT_32, ZIL_PARAMTYPE_TENSOR, kCore));
       },
       "getZilOp: IrZilTranslator::getZilOp Tensor attribute holds no tensor: w"},
      {"Conv2d", [](IrAttributes& a) { a.add<int64_t>("big", int64_t{1} << 40); },
       "getZilOp: IrZilTranslator::getZilOp Value 1099511627776 of attribute big does not fit "
       "in 32 bits"},
      {"Conv2d", [](IrAttributes& a) { a.add<int64_t>("low", -2147483649LL); },
       "getZilOp: IrZilTranslator::getZilOp Value -2147483649 of attribute low does not fit in "
       "32 bits"},
      {"Conv2d", [](IrAttributes& a) { a.add<uint64_t>("wide", uint64_t{1} << 32); },
       "getZilOp: IrZilTranslator::getZilOp Value 4294967296 of attribute wide does not fit in "
       "32 bits"},
      {"Eltwise_Unary", [](IrAttributes& a) { a.add<int32_t>("operation", -1); },
       "readAttrAs: Value -1 of attribute operation does not fit in the requested type uint32"},
  };
  // Integer attributes are narrowed to 32 bits. 2^40 = 1099511627776 and 2^32 = 4294967296 lie
  // above that range, and -2147483649 is one below INT32_MIN, so each is refused. A negative
  // "operation" fails earlier, inside readAttrAs, because it is read as a uint32.
  for (const auto& c : invalid) {
    IrZilTranslator translator;
    auto op = makeOp("op", c.type, attrsWith(c.fill));
    EXPECT_EQ(errorText<std::invalid_argument>([&] { translator.getZilOp(op, false, ""); }),
              c.text);
    EXPECT_EQ(translator.opCacheSize(), 0u);
  }
  IrZilTranslator translator;
  // An Eltwise_Unary with neither a selector nor "operation" has nothing to pick its operation
  // from.
  auto bare = makeOp("u", "Eltwise_Unary", std::make_shared<IrAttributes>());
  EXPECT_EQ(errorText<std::runtime_error>([&] { translator.getZilOp(bare, false, ""); }),
            "assertAttrExists: Attribute: operation not present.");
  // A null op pointer is refused before any lookup.
  EXPECT_EQ(errorText<std::runtime_error>(
                [&] { translator.getZilOp(std::shared_ptr<IrOp>(), false, ""); }),
            "getZilOp: Invalid op");
}

TEST(OpTranslation, ScalarParametersAreByteExactInNameOrderAndCoreOnly) {
  auto attrs = std::make_shared<IrAttributes>();
  // The names carry the prefixes a_ to j_, so their name order is also the order they are added
  // here.
  attrs->add<int8_t>("a_int8", -2);
  attrs->add<uint16_t>("b_uint16", 0xBEEF);
  attrs->add<int32_t>("c_int32", -1);
  attrs->add<int64_t>("d_int64", -1);
  attrs->add<uint64_t>("e_uint64", 0xFFFFFFFFu);
  attrs->add<float>("f_float", 0.5f);
  attrs->add<bool>("g_bool", true);
  attrs->add("h_string", "text");
  attrs->add<uint32_t>("i_suppl", 1, IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
  attrs->add<uint32_t>("j_legacy", 1, IrAttrUsageType::IR_ATTR_USAGE_LEGACY);
  auto op = makeOp("op", "Conv2d", attrs);
  IrZilTranslator translator;
  const Zil_OpConfig_t* config = translator.getZilOp(op, false, "");
  // i_suppl and j_legacy are absent because supplemental and legacy attributes never become
  // parameters.
  EXPECT_EQ(paramNames(config),
            (std::vector<std::string>{"a_int8", "b_uint16", "c_int32", "d_int64", "e_uint64",
                                      "f_float", "g_bool", "h_string"}));
  using Bytes = std::vector<uint8_t>;
  // Bytes 24 to 31 of each parameter, in little-endian order. -2 as an int8 is 0xFE with no sign
  // extension above it, and 0xBEEF is stored as EF BE. -1 fills four bytes both as an int32 and as
  // an int64, because values are narrowed to 32 bits. 0.5f is 0x3F000000, and true is 1.
  const std::vector<std::pair<const char*, Bytes>> values = {
      {"a_int8", {0xFE, 0, 0, 0, 0, 0, 0, 0}},
      {"b_uint16", {0xEF, 0xBE, 0, 0, 0, 0, 0, 0}},
      {"c_int32", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {"d_int64", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {"e_uint64", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {"f_float", {0, 0, 0, 0x3F, 0, 0, 0, 0}},
      {"g_bool", {1, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& [name, bytes] : values) {
    const Zil_Param_t* p = param(config, name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bytesOf(*p, 24, 8), bytes) << name;
    // Padding after the type and everything after the value is zero.
    EXPECT_EQ(bytesOf(*p, 4, 4), Bytes(4, 0)) << name;
    EXPECT_EQ(bytesOf(*p, 20, 4), Bytes(4, 0)) << name;
    // Bytes 32 to 159, past the value, must be zero as well.
    EXPECT_EQ(bytesOf(*p, 32, 128), Bytes(128, 0)) << name;
  }
  // The string is reached through its pointer, so it is compared by content, not by bytes.
  EXPECT_STREQ(param(config, "h_string")->scalarParam.value.stringValue, "text");
  // The narrowed int64 keeps its declared INT_64 type even though only 32 bits of it are stored.
  EXPECT_EQ(param(config, "d_int64")->scalarParam.dataType, ZIL_DATATYPE_INT_64);
}

// The runtime type of Resize depends on the input's rank, the interpolation mode and the back end.
// The bilinear and nearest-neighbour types get derived boolean parameters.
TEST(OpTranslation, ResizeRuleByRankInterpolationAndBackend) {
  struct ResizeCase {
    uint32_t rank;
    uint32_t interpolation;
    uint32_t transformation;
    bool antialias;
    const char* backend;
    const char* opType;  // null: none chosen
    std::vector<std::pair<const char*, uint32_t>> bools;
  };
  // At rank 4, mode 1 gives ResizeBilinear. Transformation 2 sets align_corners and clears
  // half_pixel_centers, and transformation 0 does the reverse. Mode 0 gives ResizeNearestNeighbor,
  // without antialias. Mode 2, a named back end, rank 3 or rank 5 fall back to plain Resize with
  // no derived flags. Rank 2 gets no type at all.
  const std::vector<ResizeCase> cases = {
      {4,
       1,
       2,
       false,
       "",
       "ResizeBilinear",
       {{"align_corners", 1}, {"half_pixel_centers", 0}, {"antialias", 0}}},
      {4,
       1,
       0,
       true,
       "",
       "ResizeBilinear",
       {{"align_corners", 0}, {"half_pixel_centers", 1}, {"antialias", 1}}},
      {4,
       0,
       0,
       false,
       "",
       "ResizeNearestNeighbor",
       {{"align_corners", 0}, {"half_pixel_centers", 1}}},
      {4, 2, 0, false, "", "Resize", {}},
      {4, 0, 0, false, "DRAVO", "Resize", {}},
      {3, 1, 0, false, "", "Resize", {}},
      {5, 0, 0, false, "", "Resize", {}},
      {2, 0, 0, false, "", nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rank) + "/" + std::to_string(c.interpolation));
    auto attrs = std::make_shared<IrAttributes>();
    attrs->add<uint32_t>("interpolation_mode", c.interpolation);
    attrs->add<uint32_t>("transformation_mode", c.transformation);
    // "antialias" is added only when set. The first row shows the bilinear record still carries it
    // as 0 when it is absent.
    if (c.antialias) attrs->add<bool>("antialias", true);
    // The rank is the number of dimensions, each of size 2.
    const auto input = tensor("in", std::vector<uint32_t>(c.rank, 2));
    auto op = makeOp("r", "Resize", attrs, {input});
    IrZilTranslator translator;
    // The back end comes from the case, so the same attributes can yield a different type.
    const Zil_OpConfig_t* config = translator.getZilOp(op, false, c.backend);
    if (c.opType == nullptr) {
      EXPECT_EQ(config->opType, nullptr);
    } else {
      EXPECT_STREQ(config->opType, c.opType);
    }
    for (const auto& [name, value] : c.bools) {
      expectScalar(config, name, ZIL_DATATYPE_BOOL_8, value);
    }
    // The derived flags live in the record only, and the op never gains "align_corners".
    if (c.bools.empty()) {
      EXPECT_FALSE(attrs->has("align_corners"));
    }
  }
  IrZilTranslator translator;
  // An op with no input has no rank to decide by, so it is refused.
  auto noInput = makeOp("r", "Resize", std::make_shared<IrAttributes>());
  EXPECT_EQ(errorText<std::invalid_argument>([&] { translator.getZilOp(noInput, false, ""); }),
            "getZilOp: Resize op r has no inputs");
  // Below rank 3 or 5 the interpolation mode is read before the back end is looked at: it is
  // required on every back end.
  const auto rank4 = tensor("in4", {1, 2, 2, 3});
  for (const char* backend : {"", "DRAVO"}) {
    auto noMode = makeOp("m", "Resize", std::make_shared<IrAttributes>(), {rank4});
    EXPECT_EQ(errorText<std::runtime_error>([&] { translator.getZilOp(noMode, false, backend); }),
              "assertAttrExists: Attribute: interpolation_mode not present.")
        << backend;
  }
}

// Color transforms are looked up in a registered table of encoding pairs. Each supported pair
// fixes the runtime type and an order parameter, and for one family a reverse flag.
TEST(OpTranslation, ColorTransformPairsFromTheRegisteredTable) {
  modeltools::ops::registerColorTransformEncodings();
  // A second registration must leave the table at its eight entries, not append duplicates.
  modeltools::ops::registerColorTransformEncodings();
  // Pins the registered codes and their order. They are compared, not interpreted.
  EXPECT_EQ(
      modeltools::ops::colorTransformEncodingTable().colorTransformCodes,
      (std::vector<uint16_t>{0x0102, 0x0103, 0x0002, 0x0003, 0x0106, 0x0006, 0x0105, 0x0005}));
  EXPECT_EQ(modeltools::ops::colorTransformEncodingTable().supportedColorTransforms.size(), 8u);

  struct PairCase {
    uint8_t in, out;
    const char* opType;
    const char* orderName;
    Zil_DataType_t orderType;
    uint32_t order;
    int reverse;  // -1: no "reverse_output"
  };
  // Inputs 2 and 3 give ArgbToRgb with input_order 0 and 1, and reverse_output is set when the
  // output encoding is 0. Inputs 6 and 5 give Nv12ToRgb and Nv21ToRgb, with an INT_32 output_order
  // of 0 for output 1 and 1 for output 0, and no reverse_output.
  const std::vector<PairCase> cases = {
      {2, 1, "ArgbToRgb", "input_order", ZIL_DATATYPE_UINT_32, 0, 0},
      {3, 1, "ArgbToRgb", "input_order", ZIL_DATATYPE_UINT_32, 1, 0},
      {2, 0, "ArgbToRgb", "input_order", ZIL_DATATYPE_UINT_32, 0, 1},
      {3, 0, "ArgbToRgb", "input_order", ZIL_DATATYPE_UINT_32, 1, 1},
      {6, 1, "Nv12ToRgb", "output_order", ZIL_DATATYPE_INT_32, 0, -1},
      {6, 0, "Nv12ToRgb", "output_order", ZIL_DATATYPE_INT_32, 1, -1},
      {5, 1, "Nv21ToRgb", "output_order", ZIL_DATATYPE_INT_32, 0, -1},
      {5, 0, "Nv21ToRgb", "output_order", ZIL_DATATYPE_INT_32, 1, -1},
  };
  // Builds a fresh op with both encodings as uint8 attributes. The inner lambda captures by
  // reference, which works because attrsWith runs it before returning.
  auto colorOp = [](uint8_t in, uint8_t out) {
    return makeOp("ct", "ColorTransform", attrsWith([&](IrAttributes& a) {
                    a.add<uint8_t>("input_encoding_in", in);
                    a.add<uint8_t>("input_encoding_out", out);
                  }));
  };
  for (const auto& c : cases) {
    IrZilTranslator translator;
    const Zil_OpConfig_t* config = translator.getZilOp(colorOp(c.in, c.out), false, "");
    EXPECT_STREQ(config->opType, c.opType);
    expectScalar(config, c.orderName, c.orderType, c.order);
    if (c.reverse >= 0) {
      expectScalar(config, "reverse_output", ZIL_DATATYPE_BOOL_8, static_cast<uint32_t>(c.reverse));
    } else {
      EXPECT_EQ(param(config, "reverse_output"), nullptr);
    }
  }
  IrZilTranslator translator;
  // The pair 4 to 1 is not in the table, so translation is refused.
  EXPECT_EQ(
      errorText<std::invalid_argument>([&] { translator.getZilOp(colorOp(4, 1), false, ""); }),
      "getZilOp: Invalid color transformation on op ct");
}

// Inputs, outputs and tensor parameters all become tensor records. Static data can be skipped for
// inputs, but not for tensor parameters.
TEST(OpTranslation, TensorsOfInputsOutputsAndParameters) {
  auto weights = words("weights", {1, 2, 3});
  auto constant = words("const_in", {4, 5});
  auto input = tensor("in", {1, 3});
  auto output = tensor("out", {1, 3});
  auto attrs = std::make_shared<IrAttributes>();
  // A tensor-valued attribute becomes a TENSOR parameter, not a scalar.
  attrs->add("weights", weights);
  auto op = makeOp("op", "Conv2d", attrs, {input, constant}, {output});
  IrZilTranslator translator;
  // skipStaticData leaves constant inputs without data, never tensor parameters.
  const Zil_OpConfig_t* config = translator.getZilOp(op, true, "");
  ASSERT_EQ(config->numInputs, 2u);
  ASSERT_EQ(config->numOutputs, 1u);
  EXPECT_STREQ(config->inputs[0].name, "in");
  EXPECT_STREQ(config->inputs[1].name, "const_in");
  EXPECT_EQ(config->inputs[1].type, ZIL_TENSOR_TYPE_STATIC);
  // The constant input keeps its static type and its size, two 32-bit words or 8 bytes, but loses
  // its data.
  EXPECT_EQ(config->inputs[1].clientBuf.data, nullptr);
  EXPECT_EQ(config->inputs[1].clientBuf.dataSize, 8u);
  EXPECT_STREQ(config->outputs[0].name, "out");
  const Zil_Param_t* w = param(config, "weights");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->paramType, ZIL_PARAMTYPE_TENSOR);
  EXPECT_EQ(dimsOf(w->tensorParam), (std::vector<uint32_t>{3}));
  // The weights keep their data even with skipStaticData set: the third word reads 3.
  ASSERT_NE(w->tensorParam.clientBuf.data, nullptr);
  EXPECT_EQ(static_cast<const uint32_t*>(w->tensorParam.clientBuf.data)[2], 3u);
  // The input copies equal the cached records byte for byte. A tensor parameter's record is the
  // op config's own: equal to the tensor's record but for where its name and dimensions are kept.
  EXPECT_EQ(bytesOf(config->inputs[0]), bytesOf(*translator.getZilTensor(input)));
  Zil_Tensor_t own = w->tensorParam;
  Zil_Tensor_t cached = *translator.getZilStaticTensor(weights, false);
  EXPECT_STREQ(own.name, cached.name);
  EXPECT_EQ(dimsOf(own), dimsOf(cached));
  // The name and dimension pointers differ between the two records. They are compared by content
  // above and nulled here, so the byte comparison covers only the rest.
  own.name = cached.name = nullptr;
  own.dimensions = cached.dimensions = nullptr;
  EXPECT_EQ(bytesOf(own), bytesOf(cached));
}

// readAttrAs converts any numeric attribute to the requested type when the value fits exactly, and
// throws std::invalid_argument otherwise. Non-numbers and missing names throw std::runtime_error.
TEST(AttributeConversion, ConvertsWithinRangeAndRefusesTheRest) {
  auto attrs = std::make_shared<IrAttributes>();
  attrs->add<int32_t>("i32", 5);
  attrs->add<int32_t>("neg", -1);
  attrs->add<uint64_t>("huge", uint64_t{1} << 63);
  attrs->add<int64_t>("min64", std::numeric_limits<int64_t>::min());
  attrs->add<int8_t>("min8", -128);
  attrs->add<float>("whole", 3.0f);
  attrs->add<float>("half", 3.5f);
  attrs->add<float>("nan", std::nanf(""));
  attrs->add<bool>("flag", true);
  attrs->add("text", "abc");
  EXPECT_EQ(readAttrAs<uint32_t>(*attrs, "i32"), 5u);
  EXPECT_EQ(readAttrAs<float>(*attrs, "i32"), 5.0f);
  EXPECT_EQ(readAttrAs<int32_t>(*attrs, "neg"), -1);
  EXPECT_EQ(readAttrAs<uint64_t>(*attrs, "huge"), uint64_t{1} << 63);
  EXPECT_EQ(readAttrAs<int64_t>(*attrs, "min64"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(readAttrAs<int8_t>(*attrs, "min8"), -128);
  // A float converts to an integer only when it is whole. 3.0 gives 3, while 3.5 is refused below.
  EXPECT_EQ(readAttrAs<uint8_t>(*attrs, "whole"), 3u);
  // A bool reads as 1.0.
  EXPECT_EQ(readAttrAs<float>(*attrs, "flag"), 1.0f);
  // These are refused: -1 into an unsigned type, and 2^63 = 9223372036854775808, one above
  // INT64_MAX. So are the fraction 3.5, NaN, which fits no integer, and INT64_MIN into an int8.
  // Floats appear in the message with six decimals.
  const std::vector<std::pair<std::function<void()>, std::string>> refused = {
      {[&] { readAttrAs<uint32_t>(*attrs, "neg"); },
       "readAttrAs: Value -1 of attribute neg does not fit in the requested type uint32"},
      {[&] { readAttrAs<int64_t>(*attrs, "huge"); },
       "readAttrAs: Value 9223372036854775808 of attribute huge does not fit in the requested "
       "type int64"},
      {[&] { readAttrAs<uint8_t>(*attrs, "half"); },
       "readAttrAs: Value 3.500000 of attribute half does not fit in the requested type uint8"},
      {[&] { readAttrAs<int32_t>(*attrs, "nan"); },
       "readAttrAs: Value nan of attribute nan does not fit in the requested type int32"},
      {[&] { readAttrAs<int8_t>(*attrs, "min64"); },
       "readAttrAs: Value -9223372036854775808 of attribute min64 does not fit in the requested "
       "type int8"},
  };
  for (const auto& [read, text] : refused) {
    EXPECT_EQ(errorText<std::invalid_argument>(read), text);
  }
  EXPECT_EQ(errorText<std::runtime_error>([&] { readAttrAs<float>(*attrs, "text"); }),
            "readAttrAs: Attribute text is not a number");
  EXPECT_EQ(errorText<std::runtime_error>([&] { readAttrAs<float>(*attrs, "missing"); }),
            "assertAttrExists: Attribute: missing not present.");
}

// Regions then scores of two levels: the records take the runtime's fixed slots, regions in
// in[0..4] and scores in in[5..9], the unused levels null records.
TEST(OpTranslation, CollectRpnProposalsOfTwoLevelsFillsTheFixedSlots) {
  // Ops hold only weak links to their tensors, so this named list keeps the four tensors alive
  // while the op is translated.
  const IrOp::TensorList inputs = {tensor("r0", {4, 5}), tensor("r1", {2, 5}), tensor("s0", {4}),
                                   tensor("s1", {2})};  // ops link their tensors weakly
  const auto op = makeOp("op", "CollectRpnProposals", std::make_shared<IrAttributes>(), inputs);
  IrZilTranslator translator;
  const Zil_OpConfig_t* config = translator.getZilOp(op, false, "");
  // There are always ten slots, five for regions and five for scores. The first two inputs are
  // regions, in slots 0 and 1. The last two are scores, in slots 5 and 6. Slots 2 to 4 and 7 to 9
  // are NULL records of rank 0.
  ASSERT_EQ(config->numInputs, 10u);
  const char* names[] = {"r0", "r1", nullptr, nullptr, nullptr,
                         "s0", "s1", nullptr, nullptr, nullptr};
  for (uint32_t i = 0; i < 10; ++i) {
    const Zil_Tensor_t& record = config->inputs[i];
    if (names[i] == nullptr) {
      EXPECT_EQ(record.type, ZIL_TENSOR_TYPE_NULL) << i;
      EXPECT_EQ(record.rank, 0u) << i;
    } else {
      EXPECT_STREQ(record.name, names[i]);
      EXPECT_NE(record.type, ZIL_TENSOR_TYPE_NULL) << i;
    }
  }
}

// The one-value tensors of the IR's 1-D transposed convolution become the runtime's scalars.
TEST(OpTranslation, TransposeConv1dStrideAndOutputPaddingAreScalars) {
  auto attrs = std::make_shared<IrAttributes>();
  attrs->add("stride", words("stride", {2}));
  attrs->add("output_padding", words("output_padding", {1}));
  // pad_amount has two values, so it stays a tensor parameter.
  attrs->add("pad_amount", words("pad_amount", {0, 0}));
  const auto op = makeOp("op", "TransposeConv1d", attrs);
  IrZilTranslator translator;
  const Zil_OpConfig_t* config = translator.getZilOp(op, false, "");
  // The one-word tensors are read into the UINT_32 scalars 2 and 1.
  expectScalar(config, "stride", ZIL_DATATYPE_UINT_32, 2);
  expectScalar(config, "output_padding", ZIL_DATATYPE_UINT_32, 1);
  EXPECT_EQ(param(config, "pad_amount")->paramType, ZIL_PARAMTYPE_TENSOR);
  EXPECT_EQ(attrs->getAttribute("stride").getAttrType(), ZIL_PARAMTYPE_TENSOR);  // op unchanged
  // The cache notices stride being replaced by an empty tensor, and reading its first value throws
  // std::out_of_range.
  attrs->add("stride", words("stride", {}));
  EXPECT_EQ(errorText<std::out_of_range>([&] { translator.getZilOp(op, false, ""); }),
            "getZilOp: Attribute stride of op op holds 0 values, but value 0 was read.");
}

}  // namespace
