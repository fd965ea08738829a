// Cast, Convert, Quantize, Dequantize and Identity as C++ sees them: the factory path, the
// default shape inference they keep, and Dequantize's outputs on every construction path.
#include <gtest/gtest.h>

#include "ir/AxisOrders.hpp"
#include "ir/IrTensor.hpp"
#include "ops/TranslationRegistry.hpp"
#include "ops/elementwise/ConversionOps.hpp"

using namespace modeltools;
using namespace modeltools::ops;

namespace {

// Builds a native tensor, FLOAT_32 unless a type is given, with both axis formats NOT_YET_DEFINED
// and an empty trailing vector, so each test sets only the name, shape and type.
std::shared_ptr<IrTensor> tensor(const std::string& name, const IrTensorShape& shape,
                                 Zil_DataType_t type = ZIL_DATATYPE_FLOAT_32) {
  return std::make_shared<IrTensor>(name, shape, type, AxisFormat::NOT_YET_DEFINED,
                                    AxisFormat::NOT_YET_DEFINED, IR_TENSOR_TYPE_NATIVE,
                                    std::vector<uint32_t>{});
}

// Each of the five types built through the registry from an empty map must leave that map empty.
// Only the direct ConvertOp constructor given inputs writes the two dynamic_* keys, into the
// shared map the test reads back.
TEST(ConversionOps, FactoryWritesNoDefaults) {
  auto& registry = TranslationRegistry::getInstance();
  for (const char* type : {"Cast", "Convert", "Quantize", "Dequantize", "Identity"}) {
    auto attrs = std::make_shared<IrAttributes>();
    // attrs is moved into the call, so a fresh map is made on each pass.
    const auto op = registry.applyMethod(type, "op", std::move(attrs), {}, {});
    EXPECT_EQ(op->getType(), type);
    EXPECT_EQ(op->getAttrsOrEmpty().size(), 0u) << type;
  }
  auto attrs = std::make_shared<IrAttributes>();
  const auto input = tensor("x", IrTensorShape({2}));
  ConvertOp withInputs("c", attrs, {input});
  EXPECT_TRUE(attrs->has("dynamic_input_data"));
  EXPECT_TRUE(attrs->has("dynamic_output_data"));
}

TEST(ConversionOps, DynamicInputsPassOnlyTheirOwnShapeInference) {
  const auto axisOrder = std::make_shared<IrAxisOrder>();
  // Axis 0 is dynamic here, so the static form must throw for every type. The tensor-shape form
  // hands the input shape back unchanged for all types except Quantize, which throws on both
  // forms.
  const IrTensorShape dynamic({4, 224, 224, 3}, {0});
  const auto input = tensor("x", dynamic);
  for (const char* type : {"Cast", "Convert", "Identity", "Quantize"}) {
    const auto op = TranslationRegistry::getInstance().applyMethod(
        type, "op", std::make_shared<IrAttributes>(), {input}, {});
    EXPECT_THROW(op->inferOutputShapes(axisOrder, 1), std::invalid_argument) << type;
    if (std::string(type) == "Quantize") {
      EXPECT_THROW(op->inferOutputTensorShapes(axisOrder, 1), std::invalid_argument);
    } else {
      EXPECT_EQ(op->inferOutputTensorShapes(axisOrder, 1), std::vector<IrTensorShape>{dynamic})
          << type;
    }
  }
  const auto a = tensor("a", IrTensorShape({2, 3}));
  const auto b = tensor("b", IrTensorShape({5}));
  // With two static inputs, Identity returns one shape per input in input order: {2,3}, then {5}.
  IdentityOp identity("id", std::make_shared<IrAttributes>(), {a, b});
  EXPECT_EQ(identity.inferOutputShapes(axisOrder, 1),
            (std::vector<std::vector<uint32_t>>{{2, 3}, {5}}));
  // With no inputs at all, Cast fails with runtime_error rather than invalid_argument.
  CastOp bare("bare", std::make_shared<IrAttributes>());
  EXPECT_THROW(bare.inferOutputTensorShapes(axisOrder, 1), std::runtime_error);
}

TEST(ConversionOps, DequantizeOutputsAreNotQuantizableOnEveryPath) {
  const auto input = tensor("x", IrTensorShape({2}), ZIL_DATATYPE_INT_8);
  auto given = tensor("given", IrTensorShape({2}));
  ASSERT_TRUE(given->isQuantizable());
  const auto op = TranslationRegistry::getInstance().applyMethod(
      "Dequantize", "dq", std::make_shared<IrAttributes>(), {input}, {given});
  EXPECT_FALSE(given->isQuantizable());
  auto later = tensor("later", IrTensorShape({2}));
  // An output attached later through setOutputTensors is marked the same way.
  op->setOutputTensors({later});
  EXPECT_FALSE(later->isQuantizable());
  // Even when asked with 4, Dequantize reports a single FLOAT_32.
  EXPECT_EQ(op->inferOutputDatatypes(4), std::vector<Zil_DataType_t>{ZIL_DATATYPE_FLOAT_32});
  // The graph creates the output FLOAT_32 as well.
  EXPECT_EQ(op->getDefaultOutputDtypes(1), std::vector<Zil_DataType_t>{ZIL_DATATYPE_FLOAT_32});
}

}  // namespace
