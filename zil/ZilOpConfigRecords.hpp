// The runtime's op-config records: plain C records, shared byte for byte with separately built
// code (validators, converter op packages). Little-endian, 64-bit pointers, natural alignment;
// every padding byte is part of the layout. The compile-time checks at the end of this file pin
// every size and every field offset.
//
// Rules every producer and reader keeps:
// - Enumeration fields are 32 bits wide and hold the runtime's codes.
// - Strings are NUL-terminated and lent: no record owns a string.
// - An array is a pointer to its first element; a count field beside it gives the number of
//   elements, otherwise the field's comment does.
// - Records the translator allocates for tensors and op configs start zero-filled, so their
//   padding is zero. Records marked "not zero-filled" have indeterminate unnamed bytes.
// - Readers check the `version` of an op config and of a tensor before reading version-dependent
//   fields, never free anything they are given and treat every pointer as borrowed.
//
// Ownership: the translator that produced a record owns it and everything it points at
// (translator/IrZilTranslator.hpp):
// - the op config and its params, inputs and outputs arrays: the op-cache entry;
// - tensor records in inputs, outputs and tensor params: copies of tensor-cache records, whose
//   storage the op entry keeps alive as long as it lives;
// - op config name, packageName, opType, param names and string values: copies kept by the op
//   entry;
// - tensor name, dimensions, isDynamicDimensions, the scale/offset arrays of encodings 1, 4 and
//   5, the block scales of blockwise expansion and the array-of indexTensor: the tensor entry;
// - blockSize arrays, scales/offsets of encodings 3 and 8, the pairs of encoding 11 and the
//   records of encodings 5, 6, 8, 12 and 13 with the arrays they own: allocated with the C
//   allocator for that one tensor record and freed with it;
// - clientBuf.data: the constant tensor's own data (the tensor entry keeps the tensor alive).
#pragma once

#include <cstddef>
#include <cstdint>

#include "zil/ZilTypes.hpp"
#include "zil/ZilRuntimeTypes.hpp"

// Version of an op config: 1 is the only version written or read.
inline constexpr uint32_t ZIL_OP_CONFIG_VERSION_1 = 1;

// 8 bytes.
struct Zil_ScaleOffset_t {
  float scale;
  int32_t offset;
};

// 8 bytes.
struct Zil_FloatScaleOffset_t {
  float scale;
  float offset;
};

// 32 bytes, not zero-filled. `scales` and `offsets` have `numElements` entries each.
struct Zil_BwAxisScaleOffsetMapped_t {
  uint32_t bitwidth;
  int32_t axis;
  Zil_QuantizationEncodingMapping_t mapping;
  uint32_t numElements;
  float* scales;
  int32_t* offsets;
};

// 40 bytes, not zero-filled (bytes 4..7 and 28..31 are not written).
struct Zil_BlockwiseExpansion_t {
  int32_t axis;
  Zil_ScaleOffset_t* scaleOffsets;  // one entry per block encoding
  uint32_t numBlocksPerAxis;
  uint32_t blockScaleBitwidth;
  Zil_BlockwiseExpansionBlockScaleStorageType_t blockScaleStorageType;
  // Block scales: uint8_t values for ZIL_BLOCKWISE_EXPANSION_BITWIDTH_SCALE_STORAGE_8,
  // uint16_t values for ZIL_BLOCKWISE_EXPANSION_BITWIDTH_SCALE_STORAGE_16.
  void* blocksScale;
};

// 48 bytes, zero-filled.
struct Zil_VectorEncoding_t {
  uint32_t bitwidth;
  int32_t axis;
  uint32_t numElements;
  void* elements;       // numElements entries of 4 bytes each
  uint8_t padding0[8];  // zero
  uint32_t rowsPerBlock;
  uint32_t columnsPerBlock;
  uint8_t vectorDimension;
  uint8_t vectorStride;
  uint8_t indexBitwidth;
};

// 32 bytes, not zero-filled; every field is written.
struct Zil_MicroscalingEncoding_t {
  Zil_FloatEncoding_t valueEncoding;
  uint32_t blockRank;
  uint32_t* blockDimensions;  // blockRank entries
  uint32_t blockCount;
  Zil_DataType_t scaleDataType;
  void* blockScales;  // uint8_t values or 32-bit floats as the IR record holds them; may be null
};

struct Zil_QuantizeParams_t;
struct Zil_Tensor_t;

// 24 bytes, not zero-filled; every field is written.
struct Zil_ArrayOf_t {
  Zil_QuantizationEncoding_t quantizationEncoding;
  uint32_t numElements;
  Zil_Tensor_t* indexTensor;        // may be null
  Zil_QuantizeParams_t** elements;  // numElements pointers to 40-byte records
};

// The encoding-specific parts of Zil_QuantizeParams_t (bytes 8..39 of it).
struct Zil_AxisScaleOffset_t {
  int32_t axis;
  uint32_t numScaleOffsets;
  Zil_ScaleOffset_t* scaleOffset;  // numScaleOffsets entries
};

struct Zil_BwScaleOffset_t {
  uint32_t bitwidth;
  float scale;
  int32_t offset;
};

struct Zil_BwAxisScaleOffset_t {
  uint32_t bitwidth;
  int32_t axis;
  uint32_t numElements;
  float* scales;     // numElements entries
  int32_t* offsets;  // numElements entries
};

struct Zil_BlockEncoding_t {
  uint32_t* blockSize;             // one entry per dimension of the tensor
  Zil_ScaleOffset_t* scaleOffset;  // one entry per block encoding (no count stored)
};

struct Zil_BwFloatBlockEncoding_t {
  uint32_t bitwidth;
  uint32_t* blockSize;                  // one entry per dimension of the tensor
  Zil_FloatScaleOffset_t* scaleOffset;  // one entry per block encoding (no count stored)
};

// 40 bytes. Bytes 8..39 are laid out by `quantizationEncoding`; bytes an encoding does not name
// are zero in records the translator creates (all 32 for ZIL_QUANTIZATION_ENCODING_UNDEFINED).
struct Zil_QuantizeParams_t {
  Zil_Definition_t encodingDefinition;
  Zil_QuantizationEncoding_t quantizationEncoding;
  union {
    Zil_ScaleOffset_t scaleOffsetEncoding;                   // SCALE_OFFSET
    Zil_AxisScaleOffset_t axisScaleOffsetEncoding;           // AXIS_SCALE_OFFSET
    Zil_BwScaleOffset_t bwScaleOffsetEncoding;               // BW_SCALE_OFFSET
    Zil_BwAxisScaleOffset_t bwAxisScaleOffsetEncoding;       // BW_AXIS_SCALE_OFFSET
    Zil_BlockEncoding_t blockEncoding;                       // BLOCK
    Zil_BlockwiseExpansion_t* blockwiseExpansion;            // BLOCKWISE_EXPANSION
    Zil_VectorEncoding_t* vectorEncoding;                    // VECTOR
    Zil_BwAxisScaleOffsetMapped_t* bwAxisScaleOffsetMapped;  // BW_AXIS_SCALE_OFFSET_MAPPED
    Zil_BwFloatBlockEncoding_t bwFloatBlockEncoding;         // BW_FLOAT_BLOCK
    Zil_MicroscalingEncoding_t* microscaling;                // MICROSCALING
    Zil_ArrayOf_t* arrayOf;                                  // ARRAY_OF
    uint8_t encodingBytes[32];                               // the raw 32 bytes
  };
};

// 16 bytes. Meaningful when the tensor's memType is ZIL_TENSORMEMTYPE_RAW.
struct Zil_ClientBuffer_t {
  void* data;  // raw element bytes, or null
  uint32_t dataSize;
};

// 12 bytes. The counts carry meaning for ZIL_SPARSE_LAYOUT_HYBRID_COO and are 0 otherwise.
struct Zil_SparseParams_t {
  Zil_SparseLayoutType_t layout;
  uint32_t numSpecifiedElements;
  uint32_t numSparseDimensions;
};

// 144 bytes. Version 2 is written. A version-1 tensor is the same record up to and including
// clientBuf (bytes 0..119); readers accept both and read the last two fields only in version 2.
struct Zil_Tensor_t {
  Zil_TensorVersion_t version;
  uint8_t padding0[4];  // id sits at offset 8
  uint32_t id;
  const char* name;
  Zil_TensorType_t type;
  Zil_TensorDataFormat_t dataFormat;
  Zil_DataType_t dataType;
  Zil_QuantizeParams_t quantizeParams;
  uint32_t rank;
  uint32_t* dimensions;  // rank entries; null for rank 0
  Zil_TensorMemType_t memType;
  Zil_ClientBuffer_t clientBuf;
  uint8_t* isDynamicDimensions;     // version 2: rank flags, 1 = dynamic; null when none are kept
  Zil_SparseParams_t sparseParams;  // version 2
};

// The 8 value bytes of a scalar parameter. Bytes a data type does not use are zero.
// 64-bit integer types keep only the low 32 bits (upper 4 bytes zero); FLOAT_16 is stored as an
// IEEE 32-bit float; STRING holds a pointer to a NUL-terminated string.
union Zil_ScalarValue_t {
  int8_t int8Value;
  uint8_t uint8Value;
  int16_t int16Value;
  uint16_t uint16Value;
  int32_t int32Value;
  uint32_t uint32Value;
  float floatValue;
  uint8_t bool8Value;
  const char* stringValue;
  uint8_t bytes[8];
};

// 16 bytes, at offset 16 of a scalar Zil_Param_t.
struct Zil_Scalar_t {
  Zil_DataType_t dataType;
  Zil_ScalarValue_t value;
};

// 160 bytes.
struct Zil_Param_t {
  Zil_ParamType_t paramType;
  const char* name;
  union {
    Zil_Scalar_t scalarParam;  // ZIL_PARAMTYPE_SCALAR; bytes 32..159 carry nothing
    Zil_Tensor_t tensorParam;  // ZIL_PARAMTYPE_TENSOR
  };
};

// 80 bytes. Version 1 is the only version written or read.
struct Zil_OpConfig_t {
  uint32_t version;
  const char* name;
  const char* packageName;
  const char* opType;  // null when no runtime op type could be chosen
  uint32_t numParams;
  Zil_Param_t* params;
  uint32_t numInputs;
  Zil_Tensor_t* inputs;  // by value, in input order
  uint32_t numOutputs;
  Zil_Tensor_t* outputs;  // by value, in output order
};

// ---- Layout checks -----------------------------------------------------------------------------
#define ZIL_RECORD_FIELD_AT(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "." #field " offset")

static_assert(sizeof(void*) == 8, "the records assume 64-bit pointers");

static_assert(sizeof(Zil_ScaleOffset_t) == 8);
ZIL_RECORD_FIELD_AT(Zil_ScaleOffset_t, scale, 0);
ZIL_RECORD_FIELD_AT(Zil_ScaleOffset_t, offset, 4);

static_assert(sizeof(Zil_FloatScaleOffset_t) == 8);
ZIL_RECORD_FIELD_AT(Zil_FloatScaleOffset_t, scale, 0);
ZIL_RECORD_FIELD_AT(Zil_FloatScaleOffset_t, offset, 4);

static_assert(sizeof(Zil_BwAxisScaleOffsetMapped_t) == 32);
ZIL_RECORD_FIELD_AT(Zil_BwAxisScaleOffsetMapped_t, bitwidth, 0);
ZIL_RECORD_FIELD_AT(Zil_BwAxisScaleOffsetMapped_t, axis, 4);
ZIL_RECORD_FIELD_AT(Zil_BwAxisScaleOffsetMapped_t, mapping, 8);
ZIL_RECORD_FIELD_AT(Zil_BwAxisScaleOffsetMapped_t, numElements, 12);
ZIL_RECORD_FIELD_AT(Zil_BwAxisScaleOffsetMapped_t, scales, 16);
ZIL_RECORD_FIELD_AT(Zil_BwAxisScaleOffsetMapped_t, offsets, 24);

static_assert(sizeof(Zil_BlockwiseExpansion_t) == 40);
ZIL_RECORD_FIELD_AT(Zil_BlockwiseExpansion_t, axis, 0);
ZIL_RECORD_FIELD_AT(Zil_BlockwiseExpansion_t, scaleOffsets, 8);
ZIL_RECORD_FIELD_AT(Zil_BlockwiseExpansion_t, numBlocksPerAxis, 16);
ZIL_RECORD_FIELD_AT(Zil_BlockwiseExpansion_t, blockScaleBitwidth, 20);
ZIL_RECORD_FIELD_AT(Zil_BlockwiseExpansion_t, blockScaleStorageType, 24);
ZIL_RECORD_FIELD_AT(Zil_BlockwiseExpansion_t, blocksScale, 32);

static_assert(sizeof(Zil_VectorEncoding_t) == 48);
ZIL_RECORD_FIELD_AT(Zil_VectorEncoding_t, bitwidth, 0);
ZIL_RECORD_FIELD_AT(Zil_VectorEncoding_t, axis, 4);
ZIL_RECORD_FIELD_AT(Zil_VectorEncoding_t, numElements, 8);
ZIL_RECORD_FIELD_AT(Zil_VectorEncoding_t, elements, 16);
ZIL_RECORD_FIELD_AT(Zil_VectorEncoding_t, padding0, 24);
ZIL_RECORD_FIELD_AT(Zil_VectorEncoding_t, rowsPerBlock, 32);
ZIL_RECORD_FIELD_AT(Zil_VectorEncoding_t, columnsPerBlock, 36);
ZIL_RECORD_FIELD_AT(Zil_VectorEncoding_t, vectorDimension, 40);
ZIL_RECORD_FIELD_AT(Zil_VectorEncoding_t, vectorStride, 41);
ZIL_RECORD_FIELD_AT(Zil_VectorEncoding_t, indexBitwidth, 42);

static_assert(sizeof(Zil_MicroscalingEncoding_t) == 32);
ZIL_RECORD_FIELD_AT(Zil_MicroscalingEncoding_t, valueEncoding, 0);
ZIL_RECORD_FIELD_AT(Zil_MicroscalingEncoding_t, blockRank, 4);
ZIL_RECORD_FIELD_AT(Zil_MicroscalingEncoding_t, blockDimensions, 8);
ZIL_RECORD_FIELD_AT(Zil_MicroscalingEncoding_t, blockCount, 16);
ZIL_RECORD_FIELD_AT(Zil_MicroscalingEncoding_t, scaleDataType, 20);
ZIL_RECORD_FIELD_AT(Zil_MicroscalingEncoding_t, blockScales, 24);

static_assert(sizeof(Zil_ArrayOf_t) == 24);
ZIL_RECORD_FIELD_AT(Zil_ArrayOf_t, quantizationEncoding, 0);
ZIL_RECORD_FIELD_AT(Zil_ArrayOf_t, numElements, 4);
ZIL_RECORD_FIELD_AT(Zil_ArrayOf_t, indexTensor, 8);
ZIL_RECORD_FIELD_AT(Zil_ArrayOf_t, elements, 16);

static_assert(sizeof(Zil_QuantizeParams_t) == 40);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, encodingDefinition, 0);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, quantizationEncoding, 4);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, encodingBytes, 8);
// SCALE_OFFSET
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, scaleOffsetEncoding.scale, 8);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, scaleOffsetEncoding.offset, 12);
// AXIS_SCALE_OFFSET
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, axisScaleOffsetEncoding.axis, 8);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, axisScaleOffsetEncoding.numScaleOffsets, 12);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, axisScaleOffsetEncoding.scaleOffset, 16);
// BW_SCALE_OFFSET
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, bwScaleOffsetEncoding.bitwidth, 8);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, bwScaleOffsetEncoding.scale, 12);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, bwScaleOffsetEncoding.offset, 16);
// BW_AXIS_SCALE_OFFSET
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, bwAxisScaleOffsetEncoding.bitwidth, 8);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, bwAxisScaleOffsetEncoding.axis, 12);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, bwAxisScaleOffsetEncoding.numElements, 16);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, bwAxisScaleOffsetEncoding.scales, 24);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, bwAxisScaleOffsetEncoding.offsets, 32);
// BLOCK
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, blockEncoding.blockSize, 8);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, blockEncoding.scaleOffset, 16);
// BLOCKWISE_EXPANSION, VECTOR, BW_AXIS_SCALE_OFFSET_MAPPED, MICROSCALING, ARRAY_OF
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, blockwiseExpansion, 8);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, vectorEncoding, 8);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, bwAxisScaleOffsetMapped, 8);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, microscaling, 8);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, arrayOf, 8);
// BW_FLOAT_BLOCK
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, bwFloatBlockEncoding.bitwidth, 8);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, bwFloatBlockEncoding.blockSize, 16);
ZIL_RECORD_FIELD_AT(Zil_QuantizeParams_t, bwFloatBlockEncoding.scaleOffset, 24);

static_assert(sizeof(Zil_ClientBuffer_t) == 16);
ZIL_RECORD_FIELD_AT(Zil_ClientBuffer_t, data, 0);
ZIL_RECORD_FIELD_AT(Zil_ClientBuffer_t, dataSize, 8);

static_assert(sizeof(Zil_SparseParams_t) == 12);
ZIL_RECORD_FIELD_AT(Zil_SparseParams_t, layout, 0);
ZIL_RECORD_FIELD_AT(Zil_SparseParams_t, numSpecifiedElements, 4);
ZIL_RECORD_FIELD_AT(Zil_SparseParams_t, numSparseDimensions, 8);

static_assert(sizeof(Zil_Tensor_t) == 144);
ZIL_RECORD_FIELD_AT(Zil_Tensor_t, version, 0);
ZIL_RECORD_FIELD_AT(Zil_Tensor_t, padding0, 4);
ZIL_RECORD_FIELD_AT(Zil_Tensor_t, id, 8);
ZIL_RECORD_FIELD_AT(Zil_Tensor_t, name, 16);
ZIL_RECORD_FIELD_AT(Zil_Tensor_t, type, 24);
ZIL_RECORD_FIELD_AT(Zil_Tensor_t, dataFormat, 28);
ZIL_RECORD_FIELD_AT(Zil_Tensor_t, dataType, 32);
ZIL_RECORD_FIELD_AT(Zil_Tensor_t, quantizeParams, 40);
ZIL_RECORD_FIELD_AT(Zil_Tensor_t, rank, 80);
ZIL_RECORD_FIELD_AT(Zil_Tensor_t, dimensions, 88);
ZIL_RECORD_FIELD_AT(Zil_Tensor_t, memType, 96);
ZIL_RECORD_FIELD_AT(Zil_Tensor_t, clientBuf, 104);
ZIL_RECORD_FIELD_AT(Zil_Tensor_t, isDynamicDimensions, 120);
ZIL_RECORD_FIELD_AT(Zil_Tensor_t, sparseParams, 128);

static_assert(sizeof(Zil_ScalarValue_t) == 8);
static_assert(sizeof(Zil_Scalar_t) == 16);
ZIL_RECORD_FIELD_AT(Zil_Scalar_t, dataType, 0);
ZIL_RECORD_FIELD_AT(Zil_Scalar_t, value, 8);

static_assert(sizeof(Zil_Param_t) == 160);
ZIL_RECORD_FIELD_AT(Zil_Param_t, paramType, 0);
ZIL_RECORD_FIELD_AT(Zil_Param_t, name, 8);
ZIL_RECORD_FIELD_AT(Zil_Param_t, scalarParam, 16);
ZIL_RECORD_FIELD_AT(Zil_Param_t, scalarParam.dataType, 16);
ZIL_RECORD_FIELD_AT(Zil_Param_t, scalarParam.value, 24);
ZIL_RECORD_FIELD_AT(Zil_Param_t, tensorParam, 16);

static_assert(sizeof(Zil_OpConfig_t) == 80);
ZIL_RECORD_FIELD_AT(Zil_OpConfig_t, version, 0);
ZIL_RECORD_FIELD_AT(Zil_OpConfig_t, name, 8);
ZIL_RECORD_FIELD_AT(Zil_OpConfig_t, packageName, 16);
ZIL_RECORD_FIELD_AT(Zil_OpConfig_t, opType, 24);
ZIL_RECORD_FIELD_AT(Zil_OpConfig_t, numParams, 32);
ZIL_RECORD_FIELD_AT(Zil_OpConfig_t, params, 40);
ZIL_RECORD_FIELD_AT(Zil_OpConfig_t, numInputs, 48);
ZIL_RECORD_FIELD_AT(Zil_OpConfig_t, inputs, 56);
ZIL_RECORD_FIELD_AT(Zil_OpConfig_t, numOutputs, 64);
ZIL_RECORD_FIELD_AT(Zil_OpConfig_t, outputs, 72);

#undef ZIL_RECORD_FIELD_AT
