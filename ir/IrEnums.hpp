// The IR's own enumerations. Scoped ones compare only with their own members (also from
// Python); unscoped ones compare with plain integers.
#pragma once

#include <cstdint>

// The kind of a graph input; kept per input name by the graph.
enum class InputType : uint8_t { IR_INPUT_TYPE_IMAGE = 0, IR_INPUT_TYPE_DEFAULT = 1, IR_INPUT_TYPE_OPAQUE = 2 };

// The encoding of a graph input. Only 7 (rank-3 outputs laid out as time series) and 8 (rank-3
// and rank-4 outputs get NONTRIVIAL) carry meaning; no other value has a name.
using InputEncoding = uint8_t;
inline constexpr InputEncoding kInputEncodingTimeSeries = 7;
inline constexpr InputEncoding kInputEncodingNontrivial = 8;

namespace modeltools {

// Layouts of a tensor's axes. NOT_YET_DEFINED has all 32 bits set (-1 as a signed value).
enum class AxisFormat : uint32_t {
  NCDHW = 0,
  NDHWC = 1,
  NCHW = 2,
  NHWC = 3,
  NCF = 4,
  NFC = 5,
  TNF = 6,
  NTF = 7,
  NF = 8,
  NC = 9,
  ANY = 10,
  NONTRIVIAL = 11,
  DHWIO = 12,
  DHWOI = 13,
  IODHW = 14,
  OIDHW = 15,
  HWIO = 16,
  HWOI = 17,
  IOHW = 18,
  OIHW = 19,
  FIO = 20,
  FOI = 21,
  IOF = 22,
  OIF = 23,
  NOT_YET_DEFINED = 0xFFFFFFFFu
};

enum IrTensorType : uint32_t {
  IR_TENSOR_TYPE_APP_WRITE = 0,
  IR_TENSOR_TYPE_APP_READ = 1,
  IR_TENSOR_TYPE_APP_READWRITE = 2,
  IR_TENSOR_TYPE_NATIVE = 3,
  IR_TENSOR_TYPE_STATIC = 4,
  IR_TENSOR_TYPE_NULL = 5,
  IR_TENSOR_TYPE_CONTEXT_STATIC = 0x70000000,
  IR_TENSOR_TYPE_UNDEFINED = 0x7fffffff
};

enum class IrAttrUsageType : uint8_t {
  IR_ATTR_USAGE_INVALID = 0,
  IR_ATTR_USAGE_CORE = 1,
  IR_ATTR_USAGE_SUPPLEMENTAL = 2,
  IR_ATTR_USAGE_LEGACY = 3
};

// Bit numbers of the graph's property mask.
enum IrGraphProperty : uint32_t {
  IR_GRAPH_PROPERTY_UPDATABLE = 0,
  IR_GRAPH_PROPERTY_ADAPTER_ONLY_QUANT_UPDATABLE = 1,
  IR_GRAPH_PROPERTY_NO_QUANT_UPDATABLE = 2,
  IR_GRAPH_PROPERTY_FLOAT_ONLY_QUANT_UPDATABLE = 3
};

enum class QuantEncodingVersion : int32_t { NONE = 0, V1 = 1, V2 = 2 };

enum class TransformType : uint8_t {
  TRANSFORM_CAST = 0,
  TRANSFORM_RESHAPE = 1,
  TRANSFORM_TRANSPOSE = 2,
  TRANSFORM_UNKNOWN = 255
};

enum IrTraceTargetType : uint32_t { TENSOR = 0, OP = 1 };

namespace ops {

enum class IrPaddingStrategies : uint8_t {
  PADDING_SIZE_IMPLICIT_VALID = 0,
  PADDING_SIZE_IMPLICIT_SAME_BEGIN = 1,
  PADDING_SIZE_IMPLICIT_SAME_END = 2,
  PADDING_SIZE_EXPLICIT_RIGHTHANDED = 3,
  PADDING_SIZE_EXPLICIT = 4,
  PADDING_SIZE_EXPLICIT_FLOOR = 5,
  PADDING_SIZE_INVALID = 255
};

enum class IrOpAffinity : int32_t {
  UNSET = -1,
  CPU_FLOAT32 = 0,
  GPU_FLOAT32_16_HYBRID = 1,
  DSP_FIXED8_TF = 2,
  GPU_FLOAT16 = 3,
  VOQ_FIXED8_TF = 5,
  VOQ_FIXED_TF = 5,
  INVALID = -2
};

}  // namespace ops
}  // namespace modeltools
