// Custom ops and converter op packages, against the test package built beside these tests.
#include <gtest/gtest.h>

#include "TranslatorTestSupport.hpp"
#include "platform/os/DynamicLibrary.hpp"
#include "translator/CustomOp.hpp"
#include "translator/OpPackageLoader.hpp"

namespace {

using namespace translator_test;
using modeltools::ops::CustomOp;

// ZIL_TEST_OP_PACKAGE is a build-time macro giving the path of the test package library; the tests
// load it and look symbols up in it.
const std::string kPackage = ZIL_TEST_OP_PACKAGE;

// Passing an empty library leaves out converter_op_package_lib altogether, which is how the tests
// build an op that has no package to fall back to.
std::shared_ptr<IrAttributes> customAttrs(const std::string& customType,
                                          const std::string& library = kPackage) {
  auto attrs = std::make_shared<IrAttributes>();
  attrs->add("custom_type", customType);
  attrs->add("package_name", "test.package");
  if (!library.empty()) attrs->add("converter_op_package_lib", library);
  return attrs;
}

// Whether the package library is still loaded in the process.
bool packageLoaded() {
  // With the no-load flag, the call only finds a library that is already loaded and never loads
  // it. The handle it returns is released at once, so the check itself leaves nothing loaded.
  void* handle =
      zil::os::loadLibrary(kPackage.c_str(), zil::os::kLibraryBindNow | zil::os::kLibraryNoLoad);
  if (handle == nullptr) return false;
  zil::os::unloadLibrary(handle);
  return true;
}

// linkedOp keeps the input and the two real outputs in members. expectOutputsRestored can then
// compare the op's outputs, after a package call, with the very tensors it was built with.
class CustomOpTest : public ::testing::Test {
 protected:
  // An op already linked to outputs, as in a graph.
  std::shared_ptr<CustomOp> linkedOp(const std::string& customType,
                                     std::vector<uint32_t> inputDims = {3, 4}) {
    input = tensor("in", std::move(inputDims));
    realOutputs = {tensor("real0", {1}), tensor("real1", {1})};
    return std::make_shared<CustomOp>("custom", customAttrs(customType), IrOp::TensorList{input},
                                      realOutputs);
  }
  // Called after every package call, whether it succeeded or threw. The op must again hold exactly
  // its construction outputs, and the package library must be unloaded.
  void expectOutputsRestored(const CustomOp& op) {
    EXPECT_EQ(op.getOutputs(), realOutputs);
    EXPECT_FALSE(packageLoaded());
  }
  std::shared_ptr<IrTensor> input;
  IrOp::TensorList realOutputs;
};

// The required attributes are checked in order: custom_type is reported first, even though
// package_name is also missing then. getType gives "custom" whatever the custom_type is.
TEST_F(CustomOpTest, ConstructorRequiresCustomTypeThenPackageName) {
  auto noType = std::make_shared<IrAttributes>();
  auto noPackage = std::make_shared<IrAttributes>();
  noPackage->add("custom_type", "TestOp");
  EXPECT_EQ(errorText<std::runtime_error>([&] { CustomOp("c", noType); }),
            "assertAttrExists: Attribute: custom_type not present.");
  EXPECT_EQ(errorText<std::runtime_error>([&] { CustomOp("c", noPackage); }),
            "assertAttrExists: Attribute: package_name not present.");
  CustomOp op("c", customAttrs("TestOp"));
  EXPECT_EQ(op.getType(), "custom");
}

// output_dim0..2 are read for the 3 requested outputs. output_dim1 is all zero and is dropped from
// the result, so only 2 shapes come back. No package is needed while every shape comes from an
// attribute.
TEST_F(CustomOpTest, ShapesFromOutputDimAttributesSkipAllZeroShapes) {
  auto op = linkedOp("TestOp");
  auto& attrs = op->getOrCreateAttrs();
  attrs.add("output_dim0", words("d0", {1, 3, 224, 224}));
  attrs.add("output_dim1", words("d1", {0, 0}));
  // Values whose 32-bit sum wraps to 0 are not all zero.
  attrs.add("output_dim2", words("d2", {0x80000000u, 0x80000000u}));
  const auto shapes = op->inferOutputShapes(nullptr, 3);
  EXPECT_EQ(shapes,
            (std::vector<std::vector<uint32_t>>{{1, 3, 224, 224}, {0x80000000u, 0x80000000u}}));
  // Each attribute is removed as it is read. That is why the second call below fails on
  // output_dim0 instead of returning the same shapes again.
  EXPECT_FALSE(attrs.has("output_dim0"));
  EXPECT_FALSE(attrs.has("output_dim2"));
  EXPECT_FALSE(packageLoaded());
  // The attributes were consumed.
  EXPECT_EQ(errorText<std::runtime_error>([&] { op->inferOutputShapes(nullptr, 1); }),
            "assertAttrExists: Attribute: output_dim0 not present.");
}

// Here output_dim0 is all zero and output_dim1 is empty, so the package is used.
// TestOpShapeInference gives [first input dim 0, 10 + i]. The input [3, 4] thus becomes {3, 10}
// and {3, 11}.
TEST_F(CustomOpTest, AllZeroShapesFallBackToThePackage) {
  auto op = linkedOp("TestOp");
  op->getOrCreateAttrs().add("output_dim0", words("d0", {0, 0}));
  op->getOrCreateAttrs().add("output_dim1", words("d1", {}));
  EXPECT_EQ(op->inferOutputShapes(nullptr, 2),
            (std::vector<std::vector<uint32_t>>{{3, 10}, {3, 11}}));
  expectOutputsRestored(*op);
  // The package's data-type function gives UINT_8 for output 0 and INT_32 for the others.
  EXPECT_EQ(op->inferOutputDatatypes(2),
            (std::vector<Zil_DataType_t>{ZIL_DATATYPE_UINT_8, ZIL_DATATYPE_INT_32}));
  expectOutputsRestored(*op);

  // Without converter_op_package_lib, falling back to the package fails at once, for both shapes
  // and data types, with an error that names the calling method.
  const auto noLibraryInput = tensor("in", {2});
  auto noLibrary =
      std::make_shared<CustomOp>("c", customAttrs("TestOp", ""), IrOp::TensorList{noLibraryInput});
  noLibrary->getOrCreateAttrs().add("output_dim0", words("d0", {0, 0}));
  EXPECT_EQ(errorText<std::runtime_error>([&] { noLibrary->inferOutputShapes(nullptr, 1); }),
            "inferOutputShapes: Please provide the op package library");
  EXPECT_EQ(errorText<std::runtime_error>([&] { noLibrary->inferOutputDatatypes(1); }),
            "inferOutputDatatypes: Please provide the op package library");
}

// The package is called directly on an op built without outputs. Input [5] gives {5, 10} and {5,
// 11}, and the op must still have no outputs afterwards.
TEST_F(CustomOpTest, PackageCallsWithoutOutputsOrWithWideAndScalarShapes) {
  // A fresh op without outputs ends without outputs.
  const auto freshInput = tensor("in", {5});
  auto fresh =
      std::make_shared<CustomOp>("fresh", customAttrs("TestOp"), IrOp::TensorList{freshInput});
  EXPECT_EQ(modeltools::ops::inferOutputShapesFromConverterOpPackage(*fresh, kPackage, 2),
            (std::vector<std::vector<uint32_t>>{{5, 10}, {5, 11}}));
  EXPECT_TRUE(fresh->getOutputs().empty());

  // The package may write up to the maximum rank, whatever the rank of the first input (a rank-0
  // input included): every output gets a buffer of its own.
  std::vector<uint32_t> wide(16);
  for (uint32_t d = 0; d < 16; ++d) wide[d] = d + 1;
  // A rank-0 input and a rank-1 input are both tried. The Wide function writes all 16 dimensions
  // of every output, so each output needs a 16-entry buffer, however small the input's rank is.
  for (auto dims : {std::vector<uint32_t>{}, std::vector<uint32_t>{2}}) {
    auto op = linkedOp("Wide", dims);
    EXPECT_EQ(modeltools::ops::inferOutputShapesFromConverterOpPackage(*op, kPackage, 2),
              (std::vector<std::vector<uint32_t>>{wide, wide}));
    expectOutputsRestored(*op);
  }
  // For a rank-0 first input, the package's rule gives one dimension only, [10 + 0], that is {10}.
  auto scalarInput = linkedOp("TestOp", {});
  EXPECT_EQ(modeltools::ops::inferOutputShapesFromConverterOpPackage(*scalarInput, kPackage, 1),
            (std::vector<std::vector<uint32_t>>{{10}}));
}

// The package has no ShapeOnlyDataTypeInference. The data types therefore come from what
// ShapeOnlyShapeInference writes into the outputs, which is INT_16 for each.
TEST_F(CustomOpTest, DataTypesFallBackToTheShapeFunction) {
  auto op = linkedOp("ShapeOnly");
  EXPECT_EQ(op->inferOutputDatatypes(2),
            (std::vector<Zil_DataType_t>{ZIL_DATATYPE_INT_16, ZIL_DATATYPE_INT_16}));
  expectOutputsRestored(*op);
}

// The constant input k reaches the package with its 12 bytes of data. ConstInputShapeInference
// reads them as 3 words and returns shape {6, 7, 8}; without the data it returns an error code.
TEST_F(CustomOpTest, ConstantInputsCarryTheirData) {
  const IrOp::TensorList inputs = {tensor("in", {2}), words("k", {6, 7, 8})};
  auto op = std::make_shared<CustomOp>("c", customAttrs("ConstInput"), inputs);
  EXPECT_EQ(modeltools::ops::inferOutputShapesFromConverterOpPackage(*op, kPackage, 1),
            (std::vector<std::vector<uint32_t>>{{6, 7, 8}}));
}

// Each case must throw the exact text and still leave the outputs restored and the library
// unloaded. HugeRank reports rank 1000, past the 16 dimensions there is room for. Missing has no
// matching symbol. "my op" and "1op" are rejected as identifiers before any lookup.
TEST_F(CustomOpTest, FailuresRestoreOutputsAndCloseTheLibrary) {
  struct FailureCase {
    const char* customType;
    bool dataTypes;
    std::string text;
  };
  const std::vector<FailureCase> cases = {
      {"Failing", false,
       "inferOutputShapesFromConverterOpPackage: Shape Inference from the dynamically loaded "
       "library failed for the op : Failing"},
      {"Failing", true,
       "inferOutputDataTypesFromConverterOpPackage: Shape Inference from the dynamically loaded "
       "library failed for the op : Failing"},
      {"HugeRank", false,
       "inferOutputShapesFromConverterOpPackage: The op package returned rank 1000 for output 0 "
       "of the op : HugeRank, more than the 16 dimensions it can write"},
      {"Missing", false,
       "dynamicLibraryLoad: Symbol lookup failed for the function : "
       "MissingShapeInference"},
      {"Missing", true,
       "dynamicLibraryLoad: Symbol lookup failed for the function : "
       "MissingShapeInference"},
      {"my op", false,
       "dynamicLibraryLoad: Shape inference function name : my opShapeInference "
       "is not a valid cpp identifier for the op : my op"},
      {"1op", true,
       "dynamicLibraryLoad: Shape inference function name : 1opDataTypeInference "
       "is not a valid cpp identifier for the op : 1op"},
  };
  for (const auto& c : cases) {
    auto op = linkedOp(c.customType);
    EXPECT_EQ(errorText<std::runtime_error>([&] {
                if (c.dataTypes) {
                  modeltools::ops::inferOutputDataTypesFromConverterOpPackage(*op, kPackage, 2);
                } else {
                  modeltools::ops::inferOutputShapesFromConverterOpPackage(*op, kPackage, 2);
                }
              }),
              c.text);
    expectOutputsRestored(*op);
  }

  auto op = linkedOp("TestOp");
  // The text ends with the platform loader's own error, which can vary. Only the prefix is
  // compared exactly: rfind(prefix, 0) == 0 holds only when the text starts with it.
  const std::string missing = "/nonexistent/libpackage.so";
  const std::string text = errorText<std::runtime_error>(
      [&] { modeltools::ops::inferOutputShapesFromConverterOpPackage(*op, missing, 1); });
  EXPECT_EQ(
      text.rfind(
          "dynamicLibraryLoad: Failed to load the library : " + missing + " with the error : ", 0),
      0u)
      << text;
  EXPECT_NE(text.find("libpackage.so"), std::string::npos);
  expectOutputsRestored(*op);
  // An empty path is rejected before any load is tried, with a text of its own.
  EXPECT_EQ(errorText<std::runtime_error>(
                [&] { modeltools::ops::inferOutputShapesFromConverterOpPackage(*op, "", 1); }),
            "dynamicLibraryLoad: Please provide the op package library");

  // An op with no inputs cannot be sent to the package, because the package's shapes are derived
  // from the first input. The call must throw instead of handing over an empty input list.
  auto noInputs = std::make_shared<CustomOp>("bare", customAttrs("TestOp"));
  EXPECT_EQ(errorText<std::runtime_error>([&] {
              modeltools::ops::inferOutputShapesFromConverterOpPackage(*noInputs, kPackage, 1);
            }),
            "inferOutputShapesFromConverterOpPackage: Op bare has no inputs to shape the outputs "
            "handed to the op package");
}

// The only "_Underscore" symbol in the package is _UnderscoreShapeInference, so false here
// resolves the shape function. closeOpPackageLibrary returns 0 even when nothing is open. The
// second load closes the first, so a single close leaves the library unloaded.
TEST(OpPackageLoader, LoadLookupAndClose) {
  modeltools::ops::OpPackageFunction function = nullptr;
  modeltools::ops::dynamicLibraryLoad(function, kPackage, "_Underscore", false);
  ASSERT_NE(function, nullptr);
  EXPECT_TRUE(packageLoaded());
  EXPECT_EQ(modeltools::ops::closeOpPackageLibrary(), 0);
  EXPECT_FALSE(packageLoaded());
  EXPECT_EQ(modeltools::ops::closeOpPackageLibrary(), 0);  // nothing open
  // Loading again closes the library still open from before.
  modeltools::ops::dynamicLibraryLoad(function, kPackage, "TestOp", true);
  modeltools::ops::dynamicLibraryLoad(function, kPackage, "TestOp", false);
  modeltools::ops::closeOpPackageLibrary();
  EXPECT_FALSE(packageLoaded());
}

// A valid name starts with a letter or an underscore and goes on with letters, digits or
// underscores. The empty string, spaces, '-', '.' and non-ASCII bytes in any position make a name
// invalid.
TEST(OpPackageLoader, ValidSymbolNames) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false},        {"a", true},          {"_", true},         {"_x9", true},
      {"Op_Type2", true}, {"9op", false},       {"my op", false},    {"a-b", false},
      {"a.b", false},     {"\xC3\xA9t", false}, {"t\xC3\xA9", false}};
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(modeltools::ops::isValidSymbolName(text), valid) << text;
  }
}

// The BOOL_8 flags [1, 0] are applied to the inputs by position. Input b was marked quantizable
// but gets flag 0, so it ends up not quantizable. Both auxiliary attributes are removed
// afterwards.
TEST(CustomOpPostProcess, AppliesQuantizabilityAndRemovesAuxiliaryAttributes) {
  auto floatTensor = [](const std::string& name) {
    return tensor(name, {2}, ZIL_DATATYPE_FLOAT_32);
  };
  const uint8_t flags[] = {1, 0};
  auto quantizability = std::make_shared<IrStaticTensor>("q", std::vector<uint32_t>{2}, 2u, flags,
                                                         ZIL_DATATYPE_BOOL_8);
  IrOp::TensorList inputs = {floatTensor("a"), floatTensor("b")};
  auto attrs = customAttrs("TestOp");
  attrs->add("inputs_quantizability", quantizability);
  CustomOp op("c", attrs, inputs);
  inputs[1]->setQuantizable(true);
  op.postProcessOp();
  EXPECT_TRUE(inputs[0]->isQuantizable());
  EXPECT_FALSE(inputs[1]->isQuantizable());
  EXPECT_FALSE(attrs->has("converter_op_package_lib"));
  EXPECT_FALSE(attrs->has("inputs_quantizability"));

  auto mismatch = customAttrs("TestOp");
  mismatch->add("inputs_quantizability", quantizability);
  const IrOp::TensorList threeInputs = {floatTensor("x"), floatTensor("y"), floatTensor("z")};
  // Three inputs against two flags throw invalid_argument. converter_op_package_lib is already
  // gone by the time this check throws.
  CustomOp three("c3", mismatch, threeInputs);
  EXPECT_EQ(errorText<std::invalid_argument>([&] { three.postProcessOp(); }),
            "postProcessOp: Mismatch between inputs and quantizability list size.");
  EXPECT_FALSE(mismatch->has("converter_op_package_lib"));

  auto scalar = customAttrs("TestOp");
  // An inputs_quantizability stored as a plain uint8_t rather than a static tensor is rejected
  // with its own error text.
  scalar->add<uint8_t>("inputs_quantizability", 1);
  CustomOp notTensor("c4", scalar);
  EXPECT_EQ(errorText<std::invalid_argument>([&] { notTensor.postProcessOp(); }),
            "postProcessOp: inputs_quantizability attribute is not a valid tensor");
}

}  // namespace
