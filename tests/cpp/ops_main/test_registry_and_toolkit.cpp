/*
 * Checks that the translation registry builds each layout, convolution, elementwise and matrix op
 * by its type name, and exercises the attribute-tensor toolkit these ops share. A static attribute
 * tensor may carry external data that is loaded on its first read. It must hold 32-bit integers
 * and is read only within its element count. Each kind of failure surfaces as its own exception
 * type and message text. Owned-tensor builders, replacement of an attribute and the input and
 * output count guards are checked through their exact error texts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <typeindex>

#include "ops/TranslationRegistry.hpp"
#include "ops/conv/Conv1dOps.hpp"
#include "ops/conv/Conv2dOps.hpp"
#include "ops/conv/Conv3dOps.hpp"
#include "ops/elementwise/ElementWiseMuxOp.hpp"
#include "ops/elementwise/ElementwiseBinaryOp.hpp"
#include "ops/elementwise/ElementwiseTernaryOp.hpp"
#include "ops/layout/ConcatOp.hpp"
#include "ops/layout/ReshapeOp.hpp"
#include "ops/layout/TransposeOp.hpp"
#include "ops/matrix/InverseOp.hpp"
#include "ops/matrix/MatMulOp.hpp"
#include "ops_main/OpsMainSupport.hpp"
#include "platform/DataTypeUtils.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_main_test;

// Each row pairs a registry type name with the class the factory must produce, and every op is
// created from a fresh empty map from attrs().
TEST(MainRoadRegistrations, TheRegistryCreatesEachTypeByName) {
  const std::vector<std::pair<std::string, std::type_index>> types{
      {"Transpose", typeid(TransposeOp)},
      {"Reshape", typeid(ReshapeOp)},
      {"Concat", typeid(ConcatOp)},
      {"Conv1d", typeid(Conv1dOp)},
      {"DepthWise_Conv1d", typeid(DepthwiseConv1dOp)},
      {"Conv2d", typeid(Conv2dOp)},
      {"DepthWiseConv2d", typeid(DepthwiseConv2dOp)},
      {"Conv3d", typeid(Conv3dOp)},
      {"Eltwise_Binary", typeid(ElementwiseBinaryOp)},
      {"Eltwise_Ternary", typeid(ElementwiseTernaryOp)},
      {"ElementWiseMux", typeid(ElementWiseMuxOp)},
      {"MatMul", typeid(MatMulOp)},
      {"Inverse", typeid(InverseOp)},
  };
  for (const auto& [type, cls] : types) {
    // The attribute check runs only when registryMade returns an op.
    if (const auto op = registryMade(type, cls, attrs())) {
      EXPECT_TRUE(op->getAttrs()->empty()) << type << " writes no default through the factory";
    }
  }
}

TEST(MainRoadRegistrations, TheInputsConstructorChecksAsTheAttributesConstructorDoes) {
  const TensorList inputs{tensor("in", {2})};
  // The inputs overload makes the same shape check as the attributes-only constructor, so a
  // missing shape gives the same assertAttrExists text.
  EXPECT_EQ(errorText<std::runtime_error>([&] { ReshapeOp("r", attrs(), inputs); }),
            "assertAttrExists: Attribute: shape not present.");
  auto map = attrs();
  // MatMulOp writes its transpose_in0 default into the very map the caller passed, which the check
  // on map below sees. It keeps the given inputs and stores one axis format for the single input.
  MatMulOp matmul("m", map, inputs);
  EXPECT_TRUE(map->has("transpose_in0"));
  EXPECT_EQ(matmul.getInputs(), inputs);
  EXPECT_EQ(matmul.getStoredInputAxisFormats().size(), 1u);
}

TEST(OpToolkit, AttributeTensorsAreTypeCheckedAndLoaded) {
  // External 32-bit data is read on first access.
  const std::string path = ::testing::TempDir() + "ops_main_perm.bin";
  {
    const int32_t values[] = {7, 0, 2, 1};
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(values), sizeof values);
  }
  // Offset 4 skips the leading 7, and 12 bytes cover the next three 4-byte words, so the read
  // yields {0, 2, 1}.
  ExternalDataInfo info{path, 4, 12, {3}, ZIL_DATATYPE_INT_32};
  auto external = std::make_shared<IrStaticTensor>(
      "perm", Dims{3}, 12, info, ZIL_DATATYPE_INT_32, ZIL_DATATYPE_INT_32, false,
      IrQuantizationInfo(), AxisFormat::NOT_YET_DEFINED, AxisFormat::NOT_YET_DEFINED, false, Dims{},
      nullptr);
  // Building the tensor does not read the file; the first attribute read below does.
  ASSERT_FALSE(external->isDataLoaded());
  auto map = attrs();
  map->add("perm", external);
  EXPECT_EQ(readAllAttrWords<uint32_t>(*map, "perm", "test"), (Dims{0, 2, 1}));
  // The loaded perm {0, 2, 1} swaps the last two axes of [4, 5, 6], giving [4, 6, 5].
  auto op = linked<TransposeOp>(map, {tensor("in", {4, 5, 6})});
  EXPECT_EQ(op->inferOutputShapes(irOrder(), 1), (std::vector<Dims>{{4, 6, 5}}));
  // The file is removed only after the reads that need it have run.
  std::remove(path.c_str());

  // A missing file surfaces as the loader's failure, not as garbage.
  auto missingMap = attrs();
  // No file exists at this path, so the first read fails inside the loader with runtime_error.
  ExternalDataInfo missing{path + ".none", 0, 8, {2}, ZIL_DATATYPE_UINT_32};
  missingMap->add("stride",
                  std::make_shared<IrStaticTensor>(
                      "stride", Dims{2}, 8, missing, ZIL_DATATYPE_UINT_32, ZIL_DATATYPE_UINT_32,
                      false, IrQuantizationInfo(), AxisFormat::NOT_YET_DEFINED,
                      AxisFormat::NOT_YET_DEFINED, false, Dims{}, nullptr));
  EXPECT_THROW(readAttrWord<uint32_t>(*missingMap, "stride", "test", 0), std::runtime_error);

  // Narrower and wider elements are refused rather than read as 32-bit words.
  for (Zil_DataType_t dataType :
       {ZIL_DATATYPE_UINT_8, ZIL_DATATYPE_INT_16, ZIL_DATATYPE_INT_64, ZIL_DATATYPE_FLOAT_32}) {
    // Sixteen zero bytes cover two elements even of the 8-byte type, so only the data type decides
    // the refusal. The message names that type through dataTypeToEnumName.
    const uint8_t bytes[16] = {};
    auto narrow = attrs();
    narrow->add("axes", std::make_shared<IrStaticTensor>("t", Dims{2}, 16, bytes, dataType));
    EXPECT_EQ(errorText<std::invalid_argument>([&] { attrWordTensor(*narrow, "axes", "m"); }),
              std::string("m: Attribute axes must hold 32-bit integers, but its tensor t has data "
                          "type ") +
                  dataTypeToEnumName(dataType) + ".");
  }
  // Reads are bounded by the element count.
  auto shortMap = attrs();
  // Three values are stored: asking for three returns them all, read here as int32 from a uint32
  // tensor, while asking for four throws out_of_range naming the zero-based index 3.
  shortMap->add("pads", uint32Tensor("pads", {1, 2, 3}));
  EXPECT_EQ(readAttrWords<int32_t>(*shortMap, "pads", "m", 3), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(
      errorText<std::out_of_range>([&] { readAttrWords<uint32_t>(*shortMap, "pads", "m", 4); }),
      "m: Attribute pads holds 3 values, but value 3 was read.");
}

TEST(OpToolkit, OwnedTensorsAndCountGuards) {
  // The builder keeps signed values, marks the tensor static with no defined axis format, and
  // checks the value count against the product of the dims.
  auto made = makeInt32Tensor("shape", {2, 2}, {1, -1, 3, 4});
  EXPECT_EQ(made->dataType(), ZIL_DATATYPE_INT_32);
  EXPECT_EQ(made->getTensorType(), IR_TENSOR_TYPE_STATIC);
  EXPECT_EQ(made->axisFormat(), AxisFormat::NOT_YET_DEFINED);
  EXPECT_EQ(made->getElement<int32_t>(1), -1);
  // Dims [2] need exactly 2 values, so three are refused, with the caller's name as the message
  // prefix.
  EXPECT_EQ(errorText<std::invalid_argument>([] {
              makeUint32Tensor("stride", {2}, {1, 1, 1}, "addConv2dOp");
            }),
            "addConv2dOp: Tensor stride of dims [2] needs 2 values, but 3 were given.");

  auto map = attrs();
  auto old = uint32Tensor("pads", {9, 9});
  map->add("pad_amount", old, IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
  // Replacement puts a new uint32 tensor of dims [1, 2] under the same key. The new tensor takes
  // the old tensor's name pads, becomes a core attribute although the old one was supplemental,
  // and leaves the old tensor's values untouched.
  replaceWithUint32Tensor(*map, "pad_amount", {1, 2}, {1, 2});
  EXPECT_EQ(map->getStaticTensor("pad_amount")->name(), "pads");
  EXPECT_EQ(map->getStaticTensor("pad_amount")->dims(), (Dims{1, 2}));
  EXPECT_TRUE(map->isCoreAttr("pad_amount"));
  EXPECT_EQ(wordsOf(*old), (Dims{9, 9}));

  // A bare op with no inputs or outputs; each guard reports the required and actual counts, with
  // singular or plural wording.
  IrOp op("g", "Generic", attrs());
  EXPECT_EQ(errorText<std::invalid_argument>([&] { requireInputs(op, 1, "m"); }),
            "m: Op g of type Generic needs at least 1 input, but has 0.");
  EXPECT_EQ(errorText<std::invalid_argument>([&] { requireOutputs(op, 2, "m"); }),
            "m: Op g of type Generic needs at least 2 outputs, but has 0.");
}
