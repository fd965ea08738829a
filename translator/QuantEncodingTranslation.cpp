// Quantization encodings of IR tensors as the runtime's quantization records.
//
// Every value that can fail to convert is converted before anything is allocated for its
// encoding, and every allocation is attached to the record at once, so that a failure can
// always be cleaned up by releaseQuantizeParams.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "ir/IrAttribute.hpp"
#include "ir/IrQuantizationInfo.hpp"
#include "ir/IrTensor.hpp"
#include "translator/IrZilTranslator.hpp"

namespace modeltools {

namespace {

constexpr const char* kMethod = "translateQuantEncoding";

// Every failure raised here is std::invalid_argument carrying the kMethod prefix;
// releasingOnFailure catches it to release params before it propagates.
template <typename... Parts>
[[noreturn]] void fail(const Parts&... parts) {
  throwError<std::invalid_argument>(kMethod, parts...);
}

// A zero-filled C array of n records, null for n = 0; failureText names it when the allocation
// fails.
template <typename Record>
Record* allocateRecords(std::size_t n, const char* failureText) {
  // n = 0 gives null without calling calloc, so an empty list is stored as a null pointer.
  if (n == 0) return nullptr;
  // calloc zero-fills, so nested pointers start out null and a partly built record can be released
  // field by field.
  auto* records = static_cast<Record*>(std::calloc(n, sizeof(Record)));
  if (records == nullptr) fail(failureText);
  return records;
}

template <typename Record>
void freeRecords(Record*& records) {
  // Nulling the pointer after freeing it lets releaseQuantizeParams run twice over the same record
  // without freeing anything twice.
  std::free(records);
  records = nullptr;
}

// The definition of every encoding but VECTOR: IMPL_GENERATED stays, anything else is DEFINED.
void normaliseDefinition(Zil_QuantizeParams_t& params) {
  // Example: UNDEFINED and DEFINED both become DEFINED, while IMPL_GENERATED is left as it is.
  if (params.encodingDefinition != ZIL_DEFINITION_IMPL_GENERATED) {
    params.encodingDefinition = ZIL_DEFINITION_DEFINED;
  }
}

std::string offsetText(double offset) {
  std::ostringstream text;
  text << offset;
  return text.str();
}

// The IR offset truncated toward zero; refused when the result does not fit in 32 bits.
int32_t toZilOffset(double offset) {
  // Written as a negated range so that NaN is refused too, since both comparisons are false for
  // it. The bounds admit every value that truncates into range: -2147483648.9 gives -2147483648,
  // and 2147483647.9 gives 2147483647.
  if (!(offset > -2147483649.0 && offset < 2147483648.0)) {
    fail("Offset ", offsetText(offset), " does not fit in a signed 32-bit integer");
  }
  // Truncation is toward zero: 3.7 gives 3, and -2.5 gives -2.
  return static_cast<int32_t>(offset);
}

// The IR offset as the nearest float; refused when it lies beyond the float range.
float toZilFloatOffset(double offset) {
  // Infinities and NaN pass through as float. Only finite values whose magnitude exceeds FLT_MAX
  // are refused; for example, 1e39 fails.
  if (std::isfinite(offset) && std::fabs(offset) > FLT_MAX) {
    fail("Offset ", offsetText(offset), " does not fit in a 32-bit float");
  }
  return static_cast<float>(offset);
}

std::vector<Zil_ScaleOffset_t> scaleOffsets(const std::vector<IrQuantizationEncodingInfo>& infos) {
  std::vector<Zil_ScaleOffset_t> pairs;
  pairs.reserve(infos.size());
  // Each offset is checked as it is converted, so an out-of-range offset fails before the caller
  // allocates anything.
  for (const auto& info : infos) pairs.push_back({info.scale, toZilOffset(info.offset)});
  return pairs;
}

std::vector<Zil_FloatScaleOffset_t> floatScaleOffsets(
    const std::vector<IrQuantizationEncodingInfo>& infos) {
  std::vector<Zil_FloatScaleOffset_t> pairs;
  pairs.reserve(infos.size());
  for (const auto& info : infos) pairs.push_back({info.scale, toZilFloatOffset(info.offset)});
  return pairs;
}

// A new storage array holding the pairs, appended to the storage list.
Zil_ScaleOffset_t* storePairs(std::vector<Zil_ScaleOffset_t> pairs,
                              IrZilTranslator::QuantStorage& storage) {
  // The vector is held by shared_ptr in storage and never resized, so data() stays valid for as
  // long as the storage lives.
  auto array = std::make_shared<std::vector<Zil_ScaleOffset_t>>(std::move(pairs));
  storage.scaleOffsets.push_back(array);
  // An empty list gives a null pointer rather than the data() of an empty vector.
  return array->empty() ? nullptr : array->data();
}

// Encodings that read their first per-element encoding need one.
void requireEncodings(const std::vector<IrQuantizationEncodingInfo>& infos, const char* kind) {
  if (infos.empty()) fail(kind, " encoding requires at least one encoding info");
}

uint32_t count32(std::size_t n, const char* what) {
  // Example: 4294967296 entries fail, while 4294967295 fit.
  if (n > std::numeric_limits<uint32_t>::max()) fail("Too many ", what, ": ", n);
  return static_cast<uint32_t>(n);
}

// BLOCK and BW_FLOAT_BLOCK: block sizes over the tensor's rank and one pair per block encoding.
void translateBlock(const IrBQEncodingInfo& block, uint32_t rank, bool floatBlock,
                    Zil_QuantizeParams_t& params, IrZilTranslator::QuantStorage& storage) {
  normaliseDefinition(params);
  // Checked before any allocation. Example: blockAxis 2 fails on a rank-2 tensor and passes on a
  // rank-3 one.
  if (block.blockAxis < 0) fail("Negative BQ Axis is currently unsupported");
  if (static_cast<uint32_t>(block.blockAxis) >= rank) fail("BQ Axis must be less than tensor rank");
  if (block.encInfos.empty()) fail("BQ encoding requires at least one encoding info");
  // A BLOCK encoding whose first element has bitwidth 8 is emitted as BW_FLOAT_BLOCK.
  const bool asFloatBlock = floatBlock || block.encInfos.front().bw == 8;

  if (asFloatBlock) {
    const auto pairs = floatScaleOffsets(block.encInfos);
    Zil_BwFloatBlockEncoding_t& encoding = params.bwFloatBlockEncoding;
    // The encoding is switched before the first allocation, so a failure releases the
    // bwFloatBlockEncoding fields rather than the BLOCK ones.
    params.quantizationEncoding = ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK;
    // From a BLOCK info the bitwidth is the 8 that chose this path; from a BW_FLOAT_BLOCK info it
    // is the first element's bitwidth.
    encoding.bitwidth = floatBlock ? block.encInfos.front().bw : 8;
    encoding.blockSize = allocateRecords<uint32_t>(rank, "Failed to allocate block sizes");
    // These pairs are malloc'ed into the record rather than kept in storage, so releasing a
    // BW_FLOAT_BLOCK encoding frees them.
    encoding.scaleOffset = allocateRecords<Zil_FloatScaleOffset_t>(
        pairs.size(), "Failed to allocate block scale/offset pairs");
    std::memcpy(encoding.scaleOffset, pairs.data(), pairs.size() * sizeof(pairs[0]));
    // Every axis except the block axis gets block size 1. Example: rank 3, blockAxis 1 and
    // blockSize 32 give {1, 32, 1}.
    for (uint32_t i = 0; i < rank; ++i) {
      encoding.blockSize[i] = i == static_cast<uint32_t>(block.blockAxis) ? block.blockSize : 1;
    }
    return;
  }
  // Offsets are converted before the block sizes are allocated, so a bad offset leaves nothing to
  // free.
  auto pairs = scaleOffsets(block.encInfos);
  Zil_BlockEncoding_t& encoding = params.blockEncoding;
  encoding.blockSize = allocateRecords<uint32_t>(rank, "Failed to allocate block sizes");
  for (uint32_t i = 0; i < rank; ++i) {
    encoding.blockSize[i] = i == static_cast<uint32_t>(block.blockAxis) ? block.blockSize : 1;
  }
  // Unlike the float path, these pairs live in storage, so releasing a BLOCK encoding frees only
  // blockSize.
  encoding.scaleOffset = storePairs(std::move(pairs), storage);
}

void translateBwAxisScaleOffset(const IrAxisQuantizationEncodingInfo& axis,
                                Zil_QuantizeParams_t& params) {
  requireEncodings(axis.encInfos, "BW_AXIS_SCALE_OFFSET");
  const auto pairs = scaleOffsets(axis.encInfos);
  Zil_BwAxisScaleOffset_t& encoding = params.bwAxisScaleOffsetEncoding;
  // Each array is attached as soon as it is allocated, so if the second allocation fails, the
  // first array is freed by the release in releasingOnFailure.
  encoding.scales = allocateRecords<float>(pairs.size(), "Failed to allocate scales");
  encoding.offsets = allocateRecords<int32_t>(pairs.size(), "Failed to allocate offsets");
  normaliseDefinition(params);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    encoding.scales[i] = pairs[i].scale;
    encoding.offsets[i] = pairs[i].offset;
  }
  // The first element's bitwidth stands for every element on the axis.
  encoding.bitwidth = axis.encInfos.front().bw;
  encoding.axis = axis.axis;
  encoding.numElements = count32(pairs.size(), "encodings");
}

void translateBlockwiseExpansion(const IrLPBQEncodingInfo& lpbq, Zil_QuantizeParams_t& params,
                                 IrZilTranslator::QuantStorage& storage) {
  normaliseDefinition(params);
  // When both lists are filled the 8-bit scales are used; only the case where both are empty is
  // refused.
  if (lpbq.blocksScale8.empty() && lpbq.blocksScale16.empty()) fail("Unpopulated LPBQ scales");
  auto pairs = scaleOffsets(lpbq.encInfos);
  // Only this record is malloc'ed. Its pairs and block scales live in storage, so releasing
  // BLOCKWISE_EXPANSION frees just the record.
  auto* record =
      allocateRecords<Zil_BlockwiseExpansion_t>(1, "Failed to allocate Zil_BlockwiseExpansion_t");
  params.blockwiseExpansion = record;
  record->axis = lpbq.axis;
  record->scaleOffsets = storePairs(std::move(pairs), storage);
  record->numBlocksPerAxis = lpbq.numBlocksPerAxis;
  record->blockScaleBitwidth = lpbq.blockScaleBitwidth;
  // The block scales are copied into the entry's storage: the record must not point into the
  // tensor's quantization info, which may be replaced while the record is in use.
  if (!lpbq.blocksScale8.empty()) {
    auto scales = std::make_shared<const std::vector<uint8_t>>(lpbq.blocksScale8);
    storage.blockScales.push_back(scales);
    record->blockScaleStorageType = ZIL_BLOCKWISE_EXPANSION_BITWIDTH_SCALE_STORAGE_8;
    record->blocksScale = const_cast<uint8_t*>(scales->data());
  } else {
    auto scales = std::make_shared<const std::vector<uint16_t>>(lpbq.blocksScale16);
    storage.blockScales.push_back(scales);
    record->blockScaleStorageType = ZIL_BLOCKWISE_EXPANSION_BITWIDTH_SCALE_STORAGE_16;
    record->blocksScale = const_cast<uint16_t*>(scales->data());
  }
}

void translateVector(const IrVectorEncodingInfo& vector, Zil_QuantizeParams_t& params) {
  requireEncodings(vector.encInfos, "VECTOR");
  // The count is checked before anything is allocated, so an oversized list fails with nothing to
  // free.
  const uint32_t count = count32(vector.encInfos.size(), "encodings");
  auto* record =
      allocateRecords<Zil_VectorEncoding_t>(1, "Failed to allocate Zil_VectorEncoding_t");
  params.vectorEncoding = record;
  record->bitwidth = vector.encInfos.front().bw;
  record->axis = vector.axis;
  record->numElements = count;
  // A zero-filled array with one slot per encoding info. If this allocation fails, the record
  // already attached is freed by the release.
  record->elements = allocateRecords<uint32_t>(count, "Failed to allocate vector elements");
  record->rowsPerBlock = vector.rowsPerBlock;
  record->columnsPerBlock = vector.columnsPerBlock;
  record->vectorDimension = vector.vectorDimension;
  record->vectorStride = vector.vectorStride;
  record->indexBitwidth = vector.indexBitwidth;
}

void translateBwAxisScaleOffsetMapped(const IrAxisQuantizationEncodingInfo& axis,
                                      Zil_QuantizeParams_t& params) {
  requireEncodings(axis.encInfos, "BW_AXIS_SCALE_OFFSET_MAPPED");
  const auto pairs = scaleOffsets(axis.encInfos);
  auto* record = static_cast<Zil_BwAxisScaleOffsetMapped_t*>(
      std::calloc(1, sizeof(Zil_BwAxisScaleOffsetMapped_t)));
  // Attached at once, so the release in releasingOnFailure reaches the record if a later step
  // throws.
  if (record == nullptr) fail("Failed to allocate Zil_BwAxisScaleOffsetMapped_t quant param");
  params.bwAxisScaleOffsetMapped = record;
  record->axis = axis.axis;
  record->numElements = count32(pairs.size(), "encodings");
  record->scales = static_cast<float*>(std::calloc(pairs.size(), sizeof(float)));
  record->offsets = static_cast<int32_t*>(std::calloc(pairs.size(), sizeof(int32_t)));
  // On this failure the arrays and the record are freed, and params.bwAxisScaleOffsetMapped is
  // nulled here, so the release that follows finds nothing left to free.
  if (record->scales == nullptr || record->offsets == nullptr) {
    freeRecords(record->scales);
    freeRecords(record->offsets);
    freeRecords(params.bwAxisScaleOffsetMapped);
    fail("Failed to allocate Zil_BwAxisScaleOffsetMapped_t scales and offsets");
  }
  normaliseDefinition(params);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    record->scales[i] = pairs[i].scale;
    record->offsets[i] = pairs[i].offset;
  }
  record->bitwidth = axis.encInfos.front().bw;
  // Bitwidth and mapping are taken from the first encoding info only.
  record->mapping = axis.encInfos.front().mapping;
}

void translateMicroscaling(const IrMicroscalingEncodingInfo& mx, Zil_QuantizeParams_t& params) {
  normaliseDefinition(params);
  // Fewer dimensions than blockRank are refused, and any beyond blockRank are ignored. Example:
  // blockRank 2 with 3 dimensions copies only the first 2.
  if (mx.blockDimensions.size() < mx.blockRank) {
    fail("Microscaling block rank ", mx.blockRank, " needs as many block dimensions, but ",
         mx.blockDimensions.size(), " are given");
  }
  auto* record = allocateRecords<Zil_MicroscalingEncoding_t>(
      1, "Failed to allocate Zil_MicroscalingEncoding_t");
  params.microscaling = record;
  record->valueEncoding = mx.valueEncoding;
  record->blockRank = mx.blockRank;
  record->blockDimensions =
      allocateRecords<uint32_t>(mx.blockRank, "Failed to allocate microscaling block dimensions");
  // With blockRank 0, allocateRecords has left blockDimensions null, so nothing is copied.
  if (mx.blockRank != 0) {
    std::memcpy(record->blockDimensions, mx.blockDimensions.data(),
                mx.blockRank * sizeof(uint32_t));
  }
  record->blockCount = mx.blockCount;
  record->scaleDataType = mx.scaleDataType;
  // 8-bit scales are preferred over float ones; with neither, blockScales stays null from calloc.
  if (!mx.blockScales8.empty()) {
    auto* scales = allocateRecords<uint8_t>(mx.blockScales8.size(),
                                            "Failed to allocate microscaling block scales");
    std::memcpy(scales, mx.blockScales8.data(), mx.blockScales8.size());
    record->blockScales = scales;
  } else if (!mx.blockScalesFloat.empty()) {
    auto* scales = allocateRecords<float>(mx.blockScalesFloat.size(),
                                          "Failed to allocate microscaling block scales");
    std::memcpy(scales, mx.blockScalesFloat.data(), mx.blockScalesFloat.size() * sizeof(float));
    record->blockScales = scales;
  }
}

// Runs translate; on failure releases params, then lets the error go on.
template <typename Translate>
void releasingOnFailure(Zil_QuantizeParams_t& params, Translate&& translate) {
  // Every error is caught, not only this file's own, so allocations attached before any throw are
  // freed. Because release nulls what it frees, a nested release of the same params does no harm.
  try {
    translate();
  } catch (...) {
    IrZilTranslator::releaseQuantizeParams(params);
    throw;
  }
}

}  // namespace

void IrZilTranslator::translateQuantEncoding(const std::shared_ptr<IrTensor>& tensor,
                                             Zil_QuantizeParams_t& params, QuantStorage& storage) {
  if (!tensor) throwError(kMethod, "Invalid tensor");
  const IrQuantizationInfo& info = std::as_const(*tensor).getEncoding();
  // The definition and encoding are copied first, so the release and the dispatch below both see
  // the info's type.
  params.encodingDefinition = info.zilDefinition;
  params.quantizationEncoding = info.type;

  // A float tensor carries no quantization, whatever its info says.
  if (tensor->dataType() == ZIL_DATATYPE_FLOAT_32 || tensor->dataType() == ZIL_DATATYPE_FLOAT_16) {
    params.encodingDefinition = ZIL_DEFINITION_UNDEFINED;
    params.quantizationEncoding = ZIL_QUANTIZATION_ENCODING_UNDEFINED;
    // The whole union is zeroed, so nothing from the info's encoding is left behind.
    std::memset(params.encodingBytes, 0, sizeof params.encodingBytes);
    return;
  }

  releasingOnFailure(params, [&] {
    switch (info.type) {
      case ZIL_QUANTIZATION_ENCODING_BLOCK:
      case ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK:
        // The tensor's rank bounds the block axis and sets the length of the blockSize array.
        translateBlock(info.bqEncInfo, tensor->shape().rank(),
                       info.type == ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK, params, storage);
        return;
      case ZIL_QUANTIZATION_ENCODING_ARRAY_OF: {
        normaliseDefinition(params);
        const IrArrayOfEncodingInfo& arrayOf = info.arrayOfEncInfo;
        // The element count is checked before anything is allocated.
        const uint32_t count = count32(arrayOf.vectorElements.size(), "array-of elements");
        auto* record = allocateRecords<Zil_ArrayOf_t>(1, "Failed to allocate Zil_ArrayOf_t");
        params.arrayOf = record;
        record->quantizationEncoding = arrayOf.quantizationEncoding;
        // The index tensor's record comes from the translator's tensor cache and joins storage, so
        // releaseQuantizeParams never frees it.
        if (arrayOf.indexTensor) {
          record->indexTensor = indexTensorRecord(arrayOf.indexTensor, storage);
        }
        // numElements is set only once the elements array exists, so if that allocation fails the
        // release loop sees a count of 0.
        record->elements = allocateRecords<Zil_QuantizeParams_t*>(
            count, "Failed to allocate array of Zil_QuantizeParams_t pointers");
        record->numElements = count;
        for (uint32_t i = 0; i < count; ++i) {
          // Each element is attached before it is translated. The elements array is zero-filled,
          // so any slots not yet reached stay null and the release skips them.
          auto* element = allocateRecords<Zil_QuantizeParams_t>(
              1, "Failed to allocate Zil_QuantizeParams_t for array element");
          record->elements[i] = element;
          element->encodingDefinition = ZIL_DEFINITION_UNDEFINED;
          element->quantizationEncoding = ZIL_QUANTIZATION_ENCODING_UNDEFINED;
          // On failure the element's own release runs first. The outer release then walks the
          // whole array and finds that element's pointers already null.
          translateQuantEncoding(arrayOf.vectorElements[i], *element, storage);
        }
        return;
      }
      default:
        // Every other type, UNDEFINED included, goes to the info-level translation.
        translateQuantEncoding(info, params, storage);
    }
  });
}

void IrZilTranslator::translateQuantEncoding(const IrQuantizationInfo& info,
                                             Zil_QuantizeParams_t& params, QuantStorage& storage) {
  // Set before the switch so that, on failure, the release picks the union fields that belong to
  // this encoding.
  params.encodingDefinition = info.zilDefinition;
  params.quantizationEncoding = info.type;
  releasingOnFailure(params, [&] {
    const IrQuantizationEncodingInfo& encoding = info.encInfo;
    switch (info.type) {
      // SCALE_OFFSET and BW_SCALE_OFFSET are stored inline in the union with nothing allocated, so
      // releasing them has nothing to free.
      case ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET:
        normaliseDefinition(params);
        params.scaleOffsetEncoding = {encoding.scale, toZilOffset(encoding.offset)};
        return;
      case ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET: {
        normaliseDefinition(params);
        auto pairs = scaleOffsets(info.axisEncInfo.encInfos);
        Zil_AxisScaleOffset_t& axis = params.axisScaleOffsetEncoding;
        axis.axis = info.axisEncInfo.axis;
        // The count is checked before the pairs are moved into storage.
        axis.numScaleOffsets = count32(pairs.size(), "encodings");
        axis.scaleOffset = storePairs(std::move(pairs), storage);
        return;
      }
      case ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET:
        normaliseDefinition(params);
        params.bwScaleOffsetEncoding = {encoding.bw, encoding.scale, toZilOffset(encoding.offset)};
        return;
      case ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET:
        translateBwAxisScaleOffset(info.axisEncInfo, params);
        return;
      case ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION:
        translateBlockwiseExpansion(info.lpbqEncInfo, params, storage);
        return;
      case ZIL_QUANTIZATION_ENCODING_VECTOR:
        translateVector(info.vectorEncInfo, params);
        return;
      case ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED:
        translateBwAxisScaleOffsetMapped(info.axisEncInfo, params);
        return;
      case ZIL_QUANTIZATION_ENCODING_MICROSCALING:
        translateMicroscaling(info.microScalingEncInfo, params);
        return;
      // UNDEFINED leaves the union as it arrived and keeps the info's definition.
      case ZIL_QUANTIZATION_ENCODING_UNDEFINED:
        return;
      default:
        // A record claiming an encoding it does not carry would be read as one: refuse it.
        fail("Unsupported quantization encoding type: ", static_cast<int32_t>(info.type));
    }
  });
}

void IrZilTranslator::releaseQuantizeParams(Zil_QuantizeParams_t& params) {
  // Frees according to the encoding recorded in params, which every translation sets before it
  // allocates. SCALE_OFFSET, AXIS_SCALE_OFFSET and BW_SCALE_OFFSET own no malloc'ed memory, since
  // their values are inline or in storage, so they fall to the default case.
  switch (params.quantizationEncoding) {
    case ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET:
      freeRecords(params.bwAxisScaleOffsetEncoding.scales);
      freeRecords(params.bwAxisScaleOffsetEncoding.offsets);
      return;
    case ZIL_QUANTIZATION_ENCODING_BLOCK:
      freeRecords(params.blockEncoding.blockSize);
      return;
    case ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION:
      // Only the record itself is freed; its pairs and block scales belong to storage.
      freeRecords(params.blockwiseExpansion);
      return;
    case ZIL_QUANTIZATION_ENCODING_VECTOR:
      if (params.vectorEncoding != nullptr) {
        freeRecords(params.vectorEncoding->elements);
        freeRecords(params.vectorEncoding);
      }
      return;
    case ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED:
      if (params.bwAxisScaleOffsetMapped != nullptr) {
        freeRecords(params.bwAxisScaleOffsetMapped->scales);
        freeRecords(params.bwAxisScaleOffsetMapped->offsets);
        freeRecords(params.bwAxisScaleOffsetMapped);
      }
      return;
    case ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK:
      freeRecords(params.bwFloatBlockEncoding.blockSize);
      freeRecords(params.bwFloatBlockEncoding.scaleOffset);
      return;
    case ZIL_QUANTIZATION_ENCODING_MICROSCALING:
      if (params.microscaling != nullptr) {
        freeRecords(params.microscaling->blockDimensions);
        freeRecords(params.microscaling->blockScales);
        freeRecords(params.microscaling);
      }
      return;
    case ZIL_QUANTIZATION_ENCODING_ARRAY_OF:
      if (Zil_ArrayOf_t* arrayOf = params.arrayOf; arrayOf != nullptr) {
        // The loop checks both the count and the array, so a record that failed before its
        // elements array existed is skipped.
        for (uint32_t i = 0; i < arrayOf->numElements && arrayOf->elements != nullptr; ++i) {
          if (arrayOf->elements[i] == nullptr) continue;
          // Elements are released recursively, so an array-of nested inside an array-of is freed
          // all the way down.
          releaseQuantizeParams(*arrayOf->elements[i]);
          freeRecords(arrayOf->elements[i]);
        }
        freeRecords(arrayOf->elements);
        freeRecords(params.arrayOf);
      }
      return;
    default:
      return;
  }
}

}  // namespace modeltools
