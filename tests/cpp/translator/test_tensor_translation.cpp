// Tensor records: roles, shapes, dynamic flags, sparse layout, constant data.
#include <gtest/gtest.h>

#include <functional>

#include "TranslatorTestSupport.hpp"

namespace {

using namespace translator_test;

// Each case maps one tensor to its runtime type. An empty name or the shape [0] gives NULL, while
// [0, 3] still maps by role. Without a producer, a native role maps to an app-write type. With a
// producer, it keeps its own kind. The updateable flag picks the UPDATEABLE_ variant.
TEST(TensorTranslation, RuntimeTypeByRoleProducerAndUpdateableFlag) {
  struct TypeCase {
    const char* label;
    // The tensor is built by a factory so that each case creates its own object inside the loop,
    // after producer exists.
    std::function<std::shared_ptr<IrTensor>()> make;
    Zil_TensorType_t type;
  };
  auto producer = std::make_shared<IrOp>("producer", "Conv2d");
  // Sets the role and the updateable flag on the given tensor and returns that same pointer, so a
  // case can build and configure it in one expression.
  auto withRole = [](std::shared_ptr<IrTensor> t, modeltools::IrTensorType role, bool updateable) {
    t->setTensorType(role);
    t->setUpdateable(updateable);
    return t;
  };
  const std::vector<TypeCase> cases = {
      {"empty name", [] { return tensor("", {2}); }, ZIL_TENSOR_TYPE_NULL},
      {"shape [0]", [] { return tensor("z", {0}); }, ZIL_TENSOR_TYPE_NULL},
      {"shape [0, 3]",
       [] {
         // Unlike the single zero extent above, this shape is expected to translate as an ordinary
         // app-write tensor, not NULL.
         return tensor("z3", {0, 3});
       },
       ZIL_TENSOR_TYPE_APP_WRITE},
      {"native without producer",
       [&] { return withRole(tensor("n", {2}), modeltools::IR_TENSOR_TYPE_NATIVE, false); },
       ZIL_TENSOR_TYPE_APP_WRITE},
      {"updateable without producer",
       [&] { return withRole(tensor("u", {2}), modeltools::IR_TENSOR_TYPE_NATIVE, true); },
       ZIL_TENSOR_TYPE_UPDATEABLE_APP_WRITE},
      {"optional app write",
       [&] { return withRole(tensor("o", {2}), static_cast<modeltools::IrTensorType>(11), false); },
       ZIL_TENSOR_TYPE_OPTIONAL_APP_WRITE},
      {"produced app read, updateable",
       [&] {
         // Both a producer and the updateable flag are needed for UPDATEABLE_APP_READ.
         auto t = withRole(tensor("r", {2}), modeltools::IR_TENSOR_TYPE_APP_READ, true);
         t->setProducer(producer);
         return t;
       },
       ZIL_TENSOR_TYPE_UPDATEABLE_APP_READ},
      {"produced native",
       [&] {
         // A default tensor maps to NATIVE only once it has a producer. The same default tensor
         // without one, as in the [0, 3] case, maps to APP_WRITE.
         auto t = tensor("p", {2});
         t->setProducer(producer);
         return t;
       },
       ZIL_TENSOR_TYPE_NATIVE},
      {"constant", [] { return words("c", {1}); }, ZIL_TENSOR_TYPE_STATIC},
      {"updateable constant",
       [&] { return withRole(words("uc", {1}), modeltools::IR_TENSOR_TYPE_STATIC, true); },
       ZIL_TENSOR_TYPE_UPDATEABLE_STATIC},
  };
  for (const auto& c : cases) {
    // A fresh translator per case, so no record cached by an earlier case can be returned.
    IrZilTranslator translator;
    const auto t = c.make();
    const Zil_Tensor_t* record = translator.getZilTensor(t);
    EXPECT_EQ(record->type, c.type) << c.label;
    EXPECT_STREQ(record->name, t->name().c_str()) << c.label;
    // Reached as a plain tensor, a constant gets no data.
    EXPECT_EQ(record->clientBuf.data, nullptr) << c.label;
  }
}

TEST(TensorTranslation, RecordFieldsShapeAndZeroPadding) {
  // The second shape argument lists dimension 1 as dynamic, which is why the flags read back as 0,
  // 1, 0 for dims 2, 5, 7.
  auto t = std::make_shared<IrTensor>(
      "t", modeltools::IrTensorShape({2, 5, 7}, {1}), ZIL_DATATYPE_UFIXED_POINT_8,
      modeltools::AxisFormat::NOT_YET_DEFINED, modeltools::AxisFormat::NOT_YET_DEFINED,
      modeltools::IR_TENSOR_TYPE_NATIVE, std::vector<uint32_t>{});
  IrZilTranslator translator;
  const Zil_Tensor_t* record = translator.getZilTensor(t);
  EXPECT_EQ(record->version, ZIL_TENSOR_VERSION_2);
  EXPECT_EQ(record->id, t->id());
  EXPECT_EQ(record->dataType, ZIL_DATATYPE_UFIXED_POINT_8);
  EXPECT_EQ(record->dataFormat, ZIL_TENSOR_DATA_FORMAT_FLAT_BUFFER);
  EXPECT_EQ(record->memType, ZIL_TENSORMEMTYPE_RAW);
  EXPECT_EQ(dimsOf(*record), (std::vector<uint32_t>{2, 5, 7}));
  ASSERT_NE(record->isDynamicDimensions, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(record->isDynamicDimensions, record->isDynamicDimensions + 3),
            (std::vector<uint8_t>{0, 1, 0}));
  EXPECT_EQ(record->sparseParams.layout, ZIL_SPARSE_LAYOUT_UNDEFINED);
  EXPECT_EQ(record->sparseParams.numSpecifiedElements, 0u);
  EXPECT_EQ(record->sparseParams.numSparseDimensions, 0u);
  EXPECT_EQ(record->quantizeParams.encodingDefinition, ZIL_DEFINITION_UNDEFINED);
  EXPECT_EQ(record->quantizeParams.quantizationEncoding, ZIL_QUANTIZATION_ENCODING_UNDEFINED);
  EXPECT_EQ(bytesOf(record->quantizeParams, 8, 32), std::vector<uint8_t>(32, 0));
  // Bytes at these record offsets are expected to be zero, as the test name says of padding.
  for (size_t offset : {4u, 12u, 36u, 84u, 100u, 116u, 140u}) {
    EXPECT_EQ(bytesOf(*record, offset, 4), std::vector<uint8_t>(4, 0)) << offset;
  }

  // An empty shape gives rank 0 with a null dimensions pointer. A shape with no dynamic dimension
  // gives a null flag array rather than an array of zeros.
  const auto scalar = tensor("s", {});
  const auto fixed = tensor("f", {4});
  const Zil_Tensor_t* scalarRecord = translator.getZilTensor(scalar);
  EXPECT_EQ(scalarRecord->rank, 0u);
  EXPECT_EQ(scalarRecord->dimensions, nullptr);
  EXPECT_EQ(translator.getZilTensor(fixed)->isDynamicDimensions, nullptr);
  // A null tensor throws runtime_error. errorText returns its message so the exact text can be
  // compared.
  EXPECT_EQ(errorText<std::runtime_error>([&] { translator.getZilTensor(nullptr); }),
            "getZilTensor: Invalid tensor");
}

TEST(TensorTranslation, SparseLayout) {
  auto coo = tensor("coo", {8, 8});
  // Hybrid COO info (5, 2) should yield the sparse data format, 5 specified elements and 2 sparse
  // dimensions.
  coo->getSparseParams() = modeltools::IrSparseParamsInfo(modeltools::IrSparseHybridCooInfo(5, 2));
  IrZilTranslator translator;
  const Zil_Tensor_t* record = translator.getZilTensor(coo);
  EXPECT_EQ(record->dataFormat, ZIL_TENSOR_DATA_FORMAT_SPARSE);
  EXPECT_EQ(record->sparseParams.layout, ZIL_SPARSE_LAYOUT_HYBRID_COO);
  EXPECT_EQ(record->sparseParams.numSpecifiedElements, 5u);
  EXPECT_EQ(record->sparseParams.numSparseDimensions, 2u);
}

TEST(TensorTranslation, ConstantDataFollowsTheFirstTranslation) {
  auto skipped = words("skipped", {1, 2, 3});
  auto loaded = words("loaded", {9});
  IrZilTranslator translator;
  // Passing true builds the record without data, yet dataSize is still set: three uint32 words
  // give 12 bytes.
  const Zil_Tensor_t* first = translator.getZilStaticTensor(skipped, true);
  EXPECT_EQ(first->clientBuf.data, nullptr);
  EXPECT_EQ(first->clientBuf.dataSize, 12u);
  EXPECT_EQ(first->type, ZIL_TENSOR_TYPE_STATIC);
  // The second call asks for data but hits the cached record, which keeps the null pointer from
  // the first translation.
  EXPECT_EQ(translator.getZilStaticTensor(skipped, false), first);
  EXPECT_EQ(first->clientBuf.data, nullptr);

  const Zil_Tensor_t* withData = translator.getZilStaticTensor(loaded, false);
  // Asked for data first, the record lends the tensor's own buffer: one word, 4 bytes.
  EXPECT_EQ(withData->clientBuf.data, loaded->ensureData());
  EXPECT_EQ(withData->clientBuf.dataSize, 4u);
  // A plain lookup of the same tensor finds the same record.
  EXPECT_EQ(translator.getZilTensor(loaded), withData);
  // Two constants give two entries; the plain lookup above was a hit and added none.
  EXPECT_EQ(translator.tensorCacheSize(), 2u);
}

TEST(TensorTranslation, UnreadableExternalDataIsNotCached) {
  modeltools::ExternalDataInfo external;
  external.path = "/nonexistent/weights.bin";
  external.length = 16;
  external.dims = {4};
  external.dataType = ZIL_DATATYPE_FLOAT_32;
  // The external file cannot be read, so loading four float32 values (16 bytes) must fail.
  auto missing = std::make_shared<IrStaticTensor>(
      "missing", std::vector<uint32_t>{4}, 16u, external, ZIL_DATATYPE_FLOAT_32,
      ZIL_DATATYPE_FLOAT_32, true, modeltools::IrQuantizationInfo(),
      modeltools::AxisFormat::NOT_YET_DEFINED, modeltools::AxisFormat::NOT_YET_DEFINED, false,
      std::vector<uint32_t>{}, nullptr);
  IrZilTranslator translator;
  // The failed translation must leave no cache entry behind.
  EXPECT_THROW(translator.getZilStaticTensor(missing, false), std::runtime_error);
  EXPECT_EQ(translator.tensorCacheSize(), 0u);
  // Without the data the record can be built.
  EXPECT_EQ(translator.getZilStaticTensor(missing, true)->clientBuf.dataSize, 16u);
}

}  // namespace
