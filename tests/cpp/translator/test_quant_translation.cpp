// Quantization records of every encoding kind, their failures and their release.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "TranslatorTestSupport.hpp"
#include "ir/IrQuantizationInfo.hpp"
#include "translator/QuantEncodingKinds.hpp"

namespace {

using namespace translator_test;
using modeltools::IrQuantizationEncodingInfo;
using modeltools::IrQuantizationInfo;

// Builds a tensor of the given data type, 8-bit unsigned fixed point by default. Its quantization
// is set through the reference getEncoding() returns.
std::shared_ptr<IrTensor> quantized(const std::string& name, std::vector<uint32_t> dims,
                                    const IrQuantizationInfo& info,
                                    Zil_DataType_t dataType = ZIL_DATATYPE_UFIXED_POINT_8) {
  auto t = tensor(name, std::move(dims), dataType);
  t->getEncoding() = info;
  return t;
}

// The offset is a double so tests can feed fractional and out-of-range offsets. The integer kinds
// truncate it toward zero and refuse what overflows 32 bits.
IrQuantizationEncodingInfo enc(uint32_t bw, float scale, double offset) {
  IrQuantizationEncodingInfo e;
  e.bw = bw;
  e.scale = scale;
  e.offset = offset;
  return e;
}

// The definition defaults to UNDEFINED. The scale-offset test shows the translator then reports
// DEFINED.
IrQuantizationInfo kind(Zil_QuantizationEncoding_t type,
                        Zil_Definition_t definition = ZIL_DEFINITION_UNDEFINED) {
  IrQuantizationInfo info;
  info.type = type;
  info.zilDefinition = definition;
  return info;
}

IrQuantizationInfo axisKind(Zil_QuantizationEncoding_t type, int32_t axis,
                            std::vector<IrQuantizationEncodingInfo> encodings) {
  IrQuantizationInfo info = kind(type);
  info.axisEncInfo.axis = axis;
  info.axisEncInfo.encInfos = std::move(encodings);
  return info;
}

// The block size is fixed at 32. The two offsets, -2.9 and 7.2, are stored as -2 and 7 by integer
// block records and kept as floats by float blocks.
IrQuantizationInfo blockKind(Zil_QuantizationEncoding_t type, int32_t blockAxis, uint32_t bw) {
  IrQuantizationInfo info = kind(type);
  info.bqEncInfo.blockAxis = blockAxis;
  info.bqEncInfo.blockSize = 32;
  info.bqEncInfo.encInfos = {enc(bw, 0.25f, -2.9), enc(bw, 0.5f, 7.2)};
  return info;
}

// Returns a reference into the record getZilTensor returns, read while that translator is alive.
const Zil_QuantizeParams_t& paramsOf(IrZilTranslator& translator,
                                     const std::shared_ptr<IrTensor>& t) {
  return translator.getZilTensor(t)->quantizeParams;
}

// Float data types ignore any encoding: definition and kind stay UNDEFINED, and the 32 bytes from
// offset 8 stay zero.
TEST(QuantTranslation, FloatTensorsCarryNoQuantization) {
  IrZilTranslator translator;
  // One translator is reused, and the tensor names differ by type so each is cached separately.
  for (Zil_DataType_t type : {ZIL_DATATYPE_FLOAT_32, ZIL_DATATYPE_FLOAT_16}) {
    const auto& params = paramsOf(
        translator,
        quantized("f" + std::to_string(type), {4},
                  axisKind(ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET, 0, {enc(8, 1.0f, 0)}),
                  type));
    EXPECT_EQ(params.encodingDefinition, ZIL_DEFINITION_UNDEFINED);
    EXPECT_EQ(params.quantizationEncoding, ZIL_QUANTIZATION_ENCODING_UNDEFINED);
    EXPECT_EQ(bytesOf(params, 8, 32), std::vector<uint8_t>(32, 0));
  }
}

TEST(QuantTranslation, ScaleOffsetKindsAndDefinition) {
  IrZilTranslator translator;
  IrQuantizationInfo so = kind(ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET);
  // The offset -3.7 truncates toward zero to -3, and an UNDEFINED definition is reported as
  // DEFINED.
  so.encInfo = enc(8, 0.5f, -3.7);
  const auto& undefined = paramsOf(translator, quantized("so", {2}, so));
  EXPECT_EQ(undefined.encodingDefinition, ZIL_DEFINITION_DEFINED);
  EXPECT_EQ(undefined.scaleOffsetEncoding.scale, 0.5f);
  EXPECT_EQ(undefined.scaleOffsetEncoding.offset, -3);
  // The bytes past the scale and offset stay zero.
  EXPECT_EQ(bytesOf(undefined, 16, 24), std::vector<uint8_t>(24, 0));

  // An explicit definition is passed through unchanged.
  so.zilDefinition = ZIL_DEFINITION_IMPL_GENERATED;
  EXPECT_EQ(paramsOf(translator, quantized("so_impl", {2}, so)).encodingDefinition,
            ZIL_DEFINITION_IMPL_GENERATED);

  IrQuantizationInfo bw = kind(ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET);
  // The offset 6.9 truncates to 6, and the bit width is taken from the encoding.
  bw.encInfo = enc(4, 0.125f, 6.9);
  const auto& bwParams = paramsOf(translator, quantized("bw", {2}, bw));
  EXPECT_EQ(bwParams.bwScaleOffsetEncoding.bitwidth, 4u);
  EXPECT_EQ(bwParams.bwScaleOffsetEncoding.scale, 0.125f);
  EXPECT_EQ(bwParams.bwScaleOffsetEncoding.offset, 6);

  // The record holds one scale-offset pair per encoding, on axis 1. The offset -1.5 becomes -1.
  const auto& axis =
      paramsOf(translator, quantized("axis", {2, 3},
                                     axisKind(ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET, 1,
                                              {enc(8, 1.5f, -1.5), enc(8, 2.5f, 2.5)})));
  EXPECT_EQ(axis.encodingDefinition, ZIL_DEFINITION_DEFINED);
  EXPECT_EQ(axis.axisScaleOffsetEncoding.axis, 1);
  ASSERT_EQ(axis.axisScaleOffsetEncoding.numScaleOffsets, 2u);
  EXPECT_EQ(axis.axisScaleOffsetEncoding.scaleOffset[0].offset, -1);
  EXPECT_EQ(axis.axisScaleOffsetEncoding.scaleOffset[1].scale, 2.5f);

  const auto& bwAxis =
      paramsOf(translator, quantized("bwaxis", {3},
                                     axisKind(ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET, 0,
                                              {enc(4, 1.0f, 1.9), enc(2, 3.0f, -8.1)})));
  // The bit width is the first encoding's, 4, even though the second says 2.
  EXPECT_EQ(bwAxis.bwAxisScaleOffsetEncoding.bitwidth, 4u);
  ASSERT_EQ(bwAxis.bwAxisScaleOffsetEncoding.numElements, 2u);
  EXPECT_EQ(bwAxis.bwAxisScaleOffsetEncoding.scales[1], 3.0f);
  EXPECT_EQ(bwAxis.bwAxisScaleOffsetEncoding.offsets[1], -8);

  IrQuantizationInfo mappedInfo =
      axisKind(ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED, 2, {enc(16, 0.5f, 3)});
  // The mapping is also taken from the first encoding. The mapped record is a separate allocation,
  // reached through a pointer.
  mappedInfo.axisEncInfo.encInfos[0].mapping =
      ZIL_QUANTIZATION_ENCODING_MAPPING_ASYMMETRIC_PLUS_ONE;
  const auto& mapped = paramsOf(translator, quantized("mapped", {1, 1, 1}, mappedInfo));
  ASSERT_NE(mapped.bwAxisScaleOffsetMapped, nullptr);
  EXPECT_EQ(mapped.bwAxisScaleOffsetMapped->bitwidth, 16u);
  EXPECT_EQ(mapped.bwAxisScaleOffsetMapped->axis, 2);
  EXPECT_EQ(mapped.bwAxisScaleOffsetMapped->mapping,
            ZIL_QUANTIZATION_ENCODING_MAPPING_ASYMMETRIC_PLUS_ONE);
  ASSERT_EQ(mapped.bwAxisScaleOffsetMapped->numElements, 1u);
  EXPECT_EQ(mapped.bwAxisScaleOffsetMapped->offsets[0], 3);
}

TEST(QuantTranslation, BlockEncodingsOverTheTensorRank) {
  IrZilTranslator translator;
  const auto& block =
      paramsOf(translator,
               quantized("block", {2, 64, 3, 3}, blockKind(ZIL_QUANTIZATION_ENCODING_BLOCK, 1, 4)));
  EXPECT_EQ(block.quantizationEncoding, ZIL_QUANTIZATION_ENCODING_BLOCK);
  // Rank 4 with block axis 1 gives one block size per dimension, 32 on the axis and 1 elsewhere:
  // {1, 32, 1, 1}.
  EXPECT_EQ(std::vector<uint32_t>(block.blockEncoding.blockSize, block.blockEncoding.blockSize + 4),
            (std::vector<uint32_t>{1, 32, 1, 1}));
  // Integer block offsets truncate: -2.9 becomes -2 and 7.2 becomes 7.
  EXPECT_EQ(block.blockEncoding.scaleOffset[0].offset, -2);
  EXPECT_EQ(block.blockEncoding.scaleOffset[1].offset, 7);

  // A first encoding of 8 bits becomes a float block.
  const auto& asFloat = paramsOf(
      translator,
      quantized("block8", {2, 64, 3, 3}, blockKind(ZIL_QUANTIZATION_ENCODING_BLOCK, 1, 8)));
  EXPECT_EQ(asFloat.quantizationEncoding, ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK);
  EXPECT_EQ(asFloat.bwFloatBlockEncoding.bitwidth, 8u);
  EXPECT_EQ(asFloat.bwFloatBlockEncoding.blockSize[1], 32u);
  EXPECT_FLOAT_EQ(asFloat.bwFloatBlockEncoding.scaleOffset[0].offset, -2.9f);
  EXPECT_FLOAT_EQ(asFloat.bwFloatBlockEncoding.scaleOffset[1].scale, 0.5f);

  // On a rank-2 tensor with axis 0 the sizes are {32, 1}, and a 6-bit first encoding keeps the
  // float block kind.
  const auto& floatBlock =
      paramsOf(translator,
               quantized("fb", {4, 64}, blockKind(ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK, 0, 6)));
  EXPECT_EQ(floatBlock.quantizationEncoding, ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK);
  EXPECT_EQ(floatBlock.bwFloatBlockEncoding.bitwidth, 6u);
  EXPECT_EQ(floatBlock.bwFloatBlockEncoding.blockSize[0], 32u);
  EXPECT_EQ(floatBlock.bwFloatBlockEncoding.blockSize[1], 1u);
}

TEST(QuantTranslation, BlockwiseExpansionVectorAndMicroscaling) {
  IrZilTranslator translator;
  IrQuantizationInfo lpbq = kind(ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION);
  lpbq.lpbqEncInfo.axis = 1;
  lpbq.lpbqEncInfo.encInfos = {enc(4, 0.5f, -1)};
  lpbq.lpbqEncInfo.numBlocksPerAxis = 3;
  lpbq.lpbqEncInfo.blockScaleBitwidth = 4;
  // Only 16-bit block scales are given, so the record uses 16-bit storage.
  lpbq.lpbqEncInfo.blocksScale16 = {7, 8, 9};
  auto lpbqTensor = quantized("lpbq", {2, 3}, lpbq);
  const auto& expansion = paramsOf(translator, lpbqTensor);
  const Zil_BlockwiseExpansion_t* record = expansion.blockwiseExpansion;
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->axis, 1);
  EXPECT_EQ(record->numBlocksPerAxis, 3u);
  EXPECT_EQ(record->blockScaleBitwidth, 4u);
  EXPECT_EQ(record->scaleOffsets[0].offset, -1);
  EXPECT_EQ(record->blockScaleStorageType, ZIL_BLOCKWISE_EXPANSION_BITWIDTH_SCALE_STORAGE_16);
  // The scales are the record's own: replacing the tensor's quantization leaves them readable.
  lpbqTensor->getEncoding() = IrQuantizationInfo();
  EXPECT_EQ(static_cast<const uint16_t*>(record->blocksScale)[2], 9);
  // With 8-bit scales added beside the 16-bit ones, the record picks 8-bit storage and reads 5.
  lpbq.lpbqEncInfo.blocksScale8 = {5};
  const auto& eightBit = paramsOf(translator, quantized("lpbq8", {2, 3}, lpbq));
  EXPECT_EQ(eightBit.blockwiseExpansion->blockScaleStorageType,
            ZIL_BLOCKWISE_EXPANSION_BITWIDTH_SCALE_STORAGE_8);
  EXPECT_EQ(static_cast<const uint8_t*>(eightBit.blockwiseExpansion->blocksScale)[0], 5);

  IrQuantizationInfo vector = kind(ZIL_QUANTIZATION_ENCODING_VECTOR);
  vector.vectorEncInfo.axis = 1;
  vector.vectorEncInfo.encInfos = {enc(3, 1.0f, 0), enc(5, 1.0f, 0)};
  vector.vectorEncInfo.rowsPerBlock = 4;
  vector.vectorEncInfo.columnsPerBlock = 2;
  vector.vectorEncInfo.vectorDimension = 6;
  vector.vectorEncInfo.vectorStride = 7;
  vector.vectorEncInfo.indexBitwidth = 9;
  const auto& vectorParams = paramsOf(translator, quantized("vector", {4, 4}, vector));
  // Unlike the scale-offset kinds, a vector encoding keeps its UNDEFINED definition.
  EXPECT_EQ(vectorParams.encodingDefinition, ZIL_DEFINITION_UNDEFINED);
  const Zil_VectorEncoding_t* v = vectorParams.vectorEncoding;
  ASSERT_NE(v, nullptr);
  // The bit width is the first encoding's 3, not 5.
  EXPECT_EQ(v->bitwidth, 3u);
  EXPECT_EQ(v->axis, 1);
  EXPECT_EQ(v->numElements, 2u);
  EXPECT_NE(v->elements, nullptr);
  EXPECT_EQ(v->rowsPerBlock, 4u);
  EXPECT_EQ(v->columnsPerBlock, 2u);
  EXPECT_EQ(v->vectorDimension, 6);
  EXPECT_EQ(v->vectorStride, 7);
  EXPECT_EQ(v->indexBitwidth, 9);

  IrQuantizationInfo mx = kind(ZIL_QUANTIZATION_ENCODING_MICROSCALING);
  mx.microScalingEncInfo.valueEncoding = ZIL_FLOAT_ENCODING_MXFP4_E2M1;
  mx.microScalingEncInfo.blockRank = 2;
  // Three dimensions are given for a block rank of 2, and only the first two are copied.
  mx.microScalingEncInfo.blockDimensions = {1, 32, 99};
  mx.microScalingEncInfo.blockCount = 4;
  mx.microScalingEncInfo.scaleDataType = ZIL_DATATYPE_UINT_8;
  mx.microScalingEncInfo.blockScalesFloat = {0.5f, 2.0f};
  const Zil_MicroscalingEncoding_t* m =
      paramsOf(translator, quantized("mx", {2, 64}, mx)).microscaling;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->valueEncoding, ZIL_FLOAT_ENCODING_MXFP4_E2M1);
  EXPECT_EQ(m->blockRank, 2u);
  EXPECT_EQ(std::vector<uint32_t>(m->blockDimensions, m->blockDimensions + 2),
            (std::vector<uint32_t>{1, 32}));
  EXPECT_EQ(m->blockCount, 4u);
  EXPECT_EQ(m->scaleDataType, ZIL_DATATYPE_UINT_8);
  // Float scales were given, so blockScales points at floats.
  EXPECT_EQ(static_cast<const float*>(m->blockScales)[1], 2.0f);
  // With no scales of any width the pointer is null. The 8-bit scales given next are read as
  // bytes.
  mx.microScalingEncInfo.blockScalesFloat.clear();
  EXPECT_EQ(paramsOf(translator, quantized("mx_none", {2, 64}, mx)).microscaling->blockScales,
            nullptr);
  mx.microScalingEncInfo.blockScales8 = {3};
  EXPECT_EQ(static_cast<const uint8_t*>(
                paramsOf(translator, quantized("mx8", {2, 64}, mx)).microscaling->blockScales)[0],
            3);
}

TEST(QuantTranslation, ArrayOfRecordsPointAtCachedIndexTensor) {
  IrZilTranslator translator;
  auto index = tensor("index", {4}, ZIL_DATATYPE_UINT_8);
  IrQuantizationInfo first = kind(ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET);
  first.encInfo = enc(8, 0.5f, 1);
  IrQuantizationInfo arrayOf = kind(ZIL_QUANTIZATION_ENCODING_ARRAY_OF);
  arrayOf.arrayOfEncInfo.quantizationEncoding = ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET;
  arrayOf.arrayOfEncInfo.indexTensor = index;
  arrayOf.arrayOfEncInfo.vectorElements = {
      first, axisKind(ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET, 0, {enc(4, 1.0f, 2)})};
  const auto& params = paramsOf(translator, quantized("arr", {4}, arrayOf));
  const Zil_ArrayOf_t* record = params.arrayOf;
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(params.encodingDefinition, ZIL_DEFINITION_DEFINED);
  EXPECT_EQ(record->quantizationEncoding, ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET);
  ASSERT_EQ(record->numElements, 2u);
  // The index tensor is translated and cached on its own, and the array-of record points at that
  // cached record. The cache then holds two entries, arr and index.
  EXPECT_EQ(record->indexTensor, translator.getZilTensor(index));
  EXPECT_EQ(translator.tensorCacheSize(), 2u);
  EXPECT_EQ(record->elements[0]->quantizationEncoding, ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET);
  EXPECT_EQ(record->elements[0]->scaleOffsetEncoding.offset, 1);
  EXPECT_EQ(record->elements[1]->bwAxisScaleOffsetEncoding.offsets[0], 2);

  // An array-of with no elements and no index tensor still gets a record, with zero elements and a
  // null index.
  IrQuantizationInfo empty = kind(ZIL_QUANTIZATION_ENCODING_ARRAY_OF);
  const auto& none = paramsOf(translator, quantized("none", {4}, empty));
  EXPECT_EQ(none.arrayOf->numElements, 0u);
  EXPECT_EQ(none.arrayOf->indexTensor, nullptr);
}

TEST(QuantTranslation, FailuresRaiseAndCacheNothing) {
  IrQuantizationInfo lpbq = kind(ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION);
  lpbq.lpbqEncInfo.encInfos = {enc(4, 1.0f, 0)};
  IrQuantizationInfo shortMx = kind(ZIL_QUANTIZATION_ENCODING_MICROSCALING);
  shortMx.microScalingEncInfo.blockRank = 3;
  shortMx.microScalingEncInfo.blockDimensions = {1, 32};
  IrQuantizationInfo bigOffset = kind(ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET);
  // 3e9 is above INT32_MAX, 2147483647.
  bigOffset.encInfo = enc(8, 1.0f, 3e9);
  IrQuantizationInfo nanOffset = kind(ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET);
  nanOffset.encInfo = enc(8, 1.0f, std::nan(""));
  IrQuantizationInfo floatBlockOffset = blockKind(ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK, 0, 8);
  // Float blocks store offsets as 32-bit floats, so 1e300 is out of range.
  floatBlockOffset.bqEncInfo.encInfos[1].offset = 1e300;
  // An array-of whose second element fails after the first was built.
  IrQuantizationInfo badElement = kind(ZIL_QUANTIZATION_ENCODING_ARRAY_OF);
  badElement.arrayOfEncInfo.vectorElements = {
      axisKind(ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET, 0, {enc(4, 1.0f, 0)}),
      blockKind(ZIL_QUANTIZATION_ENCODING_BLOCK, 0, 4)};

  // Each row gives an encoding, the tensor's dimensions and the text after
  // "translateQuantEncoding: ". The rows cover block axes -1 and 2 on a rank-2 tensor, empty
  // encoding lists and LPBQ without scales. They also cover too few microscaling dimensions,
  // offsets that cannot be stored, kinds the translator does not handle, and an array-of whose
  // later element fails.
  const std::vector<std::tuple<IrQuantizationInfo, std::vector<uint32_t>, std::string>> cases = {
      {blockKind(ZIL_QUANTIZATION_ENCODING_BLOCK, -1, 4),
       {2, 2},
       "Negative BQ Axis is currently unsupported"},
      {blockKind(ZIL_QUANTIZATION_ENCODING_BLOCK, 2, 4),
       {2, 2},
       "BQ Axis must be less than tensor rank"},
      {kind(ZIL_QUANTIZATION_ENCODING_BLOCK),
       {2, 2},
       "BQ encoding requires at least one encoding info"},
      {lpbq, {2}, "Unpopulated LPBQ scales"},
      {axisKind(ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET, 0, {}),
       {2},
       "BW_AXIS_SCALE_OFFSET encoding requires at least one encoding info"},
      {axisKind(ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED, 0, {}),
       {2},
       "BW_AXIS_SCALE_OFFSET_MAPPED encoding requires at least one encoding info"},
      {kind(ZIL_QUANTIZATION_ENCODING_VECTOR),
       {2},
       "VECTOR encoding requires at least one encoding info"},
      {shortMx, {2}, "Microscaling block rank 3 needs as many block dimensions, but 2 are given"},
      {bigOffset, {2}, "Offset 3e+09 does not fit in a signed 32-bit integer"},
      {nanOffset, {2}, "Offset nan does not fit in a signed 32-bit integer"},
      {floatBlockOffset, {2}, "Offset 1e+300 does not fit in a 32-bit float"},
      {kind(ZIL_QUANTIZATION_ENCODING_BW_BLOCK_MAPPED),
       {2},
       "Unsupported quantization encoding type: 9"},
      {kind(static_cast<Zil_QuantizationEncoding_t>(-5)),
       {2},
       "Unsupported quantization encoding type: -5"},
      {badElement, {2}, "Unsupported quantization encoding type: 4"},
  };
  for (const auto& [info, dims, detail] : cases) {
    // Each row gets a fresh translator. After the throw nothing may be cached, not even the
    // array-of's first element.
    IrZilTranslator translator;
    auto t = quantized("q", dims, info);
    EXPECT_EQ(errorText<std::invalid_argument>([&] { translator.getZilTensor(t); }),
              "translateQuantEncoding: " + detail);
    EXPECT_EQ(translator.tensorCacheSize(), 0u) << detail;
  }
}

TEST(QuantTranslation, OffsetsTruncateTowardZeroAtTheRangeEdges) {
  IrZilTranslator translator;
  // The edge values truncate to INT32_MAX and INT32_MIN rather than being refused. -0.9 gives 0
  // and 5.99 gives 5.
  const std::vector<std::pair<double, int32_t>> cases = {
      {2147483647.9, 2147483647}, {-2147483648.9, -2147483648}, {-0.9, 0}, {5.99, 5}};
  for (const auto& [offset, expected] : cases) {
    IrQuantizationInfo info = kind(ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET);
    info.encInfo = enc(8, 1.0f, offset);
    // The name is built from the expected value, so each tensor is a separate cache entry.
    EXPECT_EQ(paramsOf(translator, quantized("o" + std::to_string(expected), {1}, info))
                  .scaleOffsetEncoding.offset,
              expected);
  }
}

TEST(QuantTranslation, IndexTensorLeadingBackIsRefused) {
  auto self = tensor("self", {2});
  IrQuantizationInfo info = kind(ZIL_QUANTIZATION_ENCODING_ARRAY_OF);
  info.arrayOfEncInfo.indexTensor = self;
  // The tensor's own encoding names it as its index tensor, so translating it would recurse into
  // itself. The translator throws instead.
  self->getEncoding() = info;
  IrZilTranslator translator;
  EXPECT_EQ(errorText<std::invalid_argument>([&] { translator.getZilTensor(self); }),
            "translateQuantEncoding: Index tensor self of an array-of encoding leads back to a "
            "tensor that is being translated");
  self->getEncoding() = IrQuantizationInfo();  // breaks the ownership cycle
}

TEST(QuantTranslation, ReleaseFreesAndNullsEveryAllocation) {
  // The storage goes to translateQuantEncoding along with the params record that call fills.
  IrZilTranslator::QuantStorage storage;
  IrQuantizationInfo element = axisKind(ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED, 0,
                                        {enc(8, 1.0f, 0), enc(8, 2.0f, 1)});
  IrQuantizationInfo arrayOf = kind(ZIL_QUANTIZATION_ENCODING_ARRAY_OF);
  arrayOf.arrayOfEncInfo.vectorElements = {element, element};
  IrZilTranslator translator;
  Zil_QuantizeParams_t params{};
  // This overload takes the tensor; the static call below takes the quantization info directly.
  translator.translateQuantEncoding(quantized("a", {2}, arrayOf), params, storage);
  ASSERT_NE(params.arrayOf, nullptr);
  // Releasing frees the array-of and its element records and nulls the pointer. That is why a
  // second release does nothing.
  IrZilTranslator::releaseQuantizeParams(params);
  EXPECT_EQ(params.arrayOf, nullptr);
  IrZilTranslator::releaseQuantizeParams(params);  // a second release is harmless

  Zil_QuantizeParams_t single{};
  IrZilTranslator::translateQuantEncoding(element, single, storage);
  ASSERT_NE(single.bwAxisScaleOffsetMapped, nullptr);
  // The second scale, 2.0, shows the element's scales were copied into the mapped record.
  EXPECT_EQ(single.bwAxisScaleOffsetMapped->scales[1], 2.0f);
  IrZilTranslator::releaseQuantizeParams(single);
  EXPECT_EQ(single.bwAxisScaleOffsetMapped, nullptr);
}

// Holds a kind as a field. The predicates below accept either this struct or a bare number.
struct KindHolder {
  uint32_t kind;
};

TEST(QuantEncodingKinds, MappingAndPredicates) {
  // The expected kind for each raw number from 0 to 13. Several numbers share a kind, such as 4
  // and 6 for BLOCK.
  const std::vector<Zil_QuantizationEncoding_t> expected = {
      ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET,    ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET,
      ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET, ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET,
      ZIL_QUANTIZATION_ENCODING_BLOCK,           ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION,
      ZIL_QUANTIZATION_ENCODING_BLOCK,           ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET,
      ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET,    ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET,
      ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET, ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK,
      ZIL_QUANTIZATION_ENCODING_MICROSCALING,    ZIL_QUANTIZATION_ENCODING_ARRAY_OF};
  for (uint32_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(modeltools::toZilQuantizationEncoding(k), expected[k]) << k;
  }
  // 14 and the largest uint32 both map to UNDEFINED.
  EXPECT_EQ(modeltools::toZilQuantizationEncoding(14), ZIL_QUANTIZATION_ENCODING_UNDEFINED);
  EXPECT_EQ(modeltools::toZilQuantizationEncoding(0xFFFFFFFFu),
            ZIL_QUANTIZATION_ENCODING_UNDEFINED);
  std::vector<uint32_t> blockKinds;
  for (uint32_t k = 0; k < 16; ++k) {
    if (modeltools::isBlockKind(k)) blockKinds.push_back(k);
  }
  // Among 0 to 15, only 4 and 6 are block kinds, the two numbers that map to BLOCK above.
  EXPECT_EQ(blockKinds, (std::vector<uint32_t>{4, 6}));
  // Each predicate agrees with the table. 8 maps to SCALE_OFFSET, 9 to AXIS_SCALE_OFFSET, 10 to
  // BW_SCALE_OFFSET, 7 to BW_AXIS_SCALE_OFFSET and 5 to BLOCKWISE_EXPANSION, while 11 maps to
  // BW_FLOAT_BLOCK.
  EXPECT_TRUE(modeltools::isScaleOffsetKind(KindHolder{8}));
  EXPECT_TRUE(modeltools::isAxisScaleOffsetKind(9u));
  EXPECT_TRUE(modeltools::isBwScaleOffsetKind(KindHolder{10}));
  EXPECT_TRUE(modeltools::isBwAxisScaleOffsetKind(7u));
  EXPECT_TRUE(modeltools::isBlockwiseExpansionKind(KindHolder{5}));
  EXPECT_FALSE(modeltools::isBlockwiseExpansionKind(KindHolder{11}));
}

}  // namespace
