/*
 * Builds the op-class part of the Python module from one ordered table, kOrder, and the row
 * families that each *OpClasses.cpp file registers. The OpClassFamily object in each of those
 * files appends its span of rows to a function-local list during static initialization.
 * defineOpClasses then walks kOrder once. It sets each string or integer constant on the module
 * and, at each class entry, defines the row whose Python name matches, so an op's constants are on
 * the module before its class. Compile-time asserts fix the number of classes and constants.
 * Runtime checks reject a name already on the module and any row that kOrder never places.
 */
#include "python/ops/PyOpClasses.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ir/IrAttribute.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

// One step of the op-class part of the module: a module constant, or the place of a class.
struct OrderEntry {
  // Text, Param and Code are the three constant kinds and Class marks a placement. countOf tests a
  // range of this declared order, so a new constant kind must sit between Text and Code, and Class
  // must stay outside that range, for the asserts below to keep counting correctly.
  enum class Kind : uint8_t { Text, Param, Code, Class };
  // Selects which of the later fields carry meaning.
  Kind kind;
  // For a constant, the module attribute it is set as. For a Class entry, the Python class name
  // that findRow compares with each row's pythonName.
  const char* name;
  // Set only by text(); nullptr for every other kind.
  const char* text = nullptr;
  // Set only by code(). It is 0 for entries of other kinds, and that 0 is what constantValue's
  // default branch would yield for them.
  int32_t code = 0;
};

// A string constant given with its value (op type names and the keys that depart from the
// parameter rule).
constexpr OrderEntry text(const char* name, const char* value) {
  // Aggregate initialisation fills kind, name and text in field order; code keeps its 0. Text is
  // needed wherever the value departs from paramValue's rule. IR_OP_ELTWISE_BINARY_PARAM_TYPE
  // would become "type" but must be "eltwise_type". IR_OP_CONV_2D_BIAS_OP_NAME has no _PARAM_ part
  // at all.
  return {OrderEntry::Kind::Text, name, value};
}
// A parameter constant: its value is the part of its name after "_PARAM_", in lower case.
constexpr OrderEntry param(const char* name) { return {OrderEntry::Kind::Param, name}; }
// A value constant: one integer code of a parameter.
constexpr OrderEntry code(const char* name, int32_t value) {
  // nullptr is written out because text precedes code in the struct. Code values need not be
  // unique: GRID_SAMPLE_MODE_BILINEAR and GRID_SAMPLE_PADDING_MODE_ZEROS are both 0. Only the
  // names must differ.
  return {OrderEntry::Kind::Code, name, nullptr, value};
}
// The place of an op class: its constants stand right before it.
constexpr OrderEntry opClass(const char* pythonName) {
  // Only kind and name are filled; the class itself is looked up by this name when the module is
  // defined.
  return {OrderEntry::Kind::Class, pythonName};
}

// The op classes in the module's order, each preceded by its module constants.
constexpr OrderEntry kOrder[] = {
    text("IR_OP_ARG", "Arg"),
    text("IR_OP_ARG_TYPE", "arg_type"),
    text("ZIL_OP_ARGMAX", "Argmax"),
    param("ZIL_OP_ARGMAX_PARAM_AXIS"),
    param("ZIL_OP_ARGMAX_PARAM_KEEP_DIMS"),
    text("ZIL_OP_ARGMIN", "Argmin"),
    param("ZIL_OP_ARGMIN_PARAM_AXIS"),
    param("ZIL_OP_ARGMIN_PARAM_KEEP_DIMS"),
    opClass("ArgOp"),

    text("ZIL_OP_AXIS_ALIGNED_BBOX_TRANSFORM", "AxisAlignedBboxTransform"),
    param("ZIL_OP_AXIS_ALIGNED_BBOX_TRANSFORM_PARAM_WEIGHTS"),
    opClass("AxisAlignedBboxTransformOp"),

    text("ZIL_OP_BATCH_PERMUTATION", "BatchPermutation"),
    opClass("BatchPermutationOp"),

    text("ZIL_OP_BATCHNORM", "Batchnorm"),
    opClass("BatchnormOp"),

    text("ZIL_OP_BATCH_TO_SPACE", "BatchToSpace"),
    param("ZIL_OP_BATCH_TO_SPACE_PARAM_BLOCK_SIZE"),
    param("ZIL_OP_BATCH_TO_SPACE_PARAM_CROPS"),
    opClass("BatchToSpaceOp"),

    text("IR_OP_BOX_DECODER_TYPE", "BoxDecoder"),
    param("IR_OP_BOX_DECODER_PARAM_SCALE_Y"),
    param("IR_OP_BOX_DECODER_PARAM_SCALE_X"),
    param("IR_OP_BOX_DECODER_PARAM_SCALE_H"),
    param("IR_OP_BOX_DECODER_PARAM_SCALE_W"),
    opClass("BoxDecoderOp"),

    text("ZIL_OP_BOX_WITH_NMS_LIMIT", "BoxWithNmsLimit"),
    param("ZIL_OP_BOX_WITH_NMS_LIMIT_PARAM_NMS_KERNEL_METHOD"),
    code("ZIL_OP_BOX_WITH_NMS_LIMIT_NMS_KERNEL_METHOD_HARD", 0),
    code("ZIL_OP_BOX_WITH_NMS_LIMIT_NMS_KERNEL_METHOD_LINEAR", 1),
    code("ZIL_OP_BOX_WITH_NMS_LIMIT_NMS_KERNEL_METHOD_GAUSSIAN", 2),
    param("ZIL_OP_BOX_WITH_NMS_LIMIT_PARAM_NMS_SCORE_THRESHOLD"),
    param("ZIL_OP_BOX_WITH_NMS_LIMIT_PARAM_SCORE_THRESHOLD"),
    param("ZIL_OP_BOX_WITH_NMS_LIMIT_PARAM_PRE_NMS_LIMIT"),
    param("ZIL_OP_BOX_WITH_NMS_LIMIT_PARAM_IOU_THRESHOLD"),
    param("ZIL_OP_BOX_WITH_NMS_LIMIT_PARAM_SIGMA"),
    opClass("BoxWithNmsLimitOp"),

    text("ZIL_OP_BUFFER", "Buffer"),
    param("ZIL_OP_BUFFER_PARAM_BUFFER_SIZE"),
    param("ZIL_OP_BUFFER_PARAM_BUFFER_DIM"),
    param("ZIL_OP_BUFFER_PARAM_BUFFER_PADDING"),
    param("ZIL_OP_BUFFER_PARAM_STRIDE"),
    param("ZIL_OP_BUFFER_PARAM_MODE"),
    code("ZIL_OP_BUFFER_MODE_BLOCKING", 0),
    code("ZIL_OP_BUFFER_MODE_NON_BLOCKING_LEFT", 1),
    code("ZIL_OP_BUFFER_MODE_NON_BLOCKING_RIGHT", 2),
    opClass("BufferOp"),

    text("ZIL_OP_CAST", "Cast"),
    opClass("CastOp"),

    text("ZIL_OP_CONCAT", "Concat"),
    param("ZIL_OP_CONCAT_PARAM_AXIS"),
    opClass("ConcatOp"),

    text("ZIL_OP_CHANNEL_SHUFFLE", "ChannelShuffle"),
    param("ZIL_OP_CHANNEL_SHUFFLE_PARAM_NUM_GROUPS"),
    param("ZIL_OP_CHANNEL_SHUFFLE_PARAM_AXIS"),
    opClass("ChannelShuffleOp"),

    text("ZIL_OP_COLLECT_RPN_PROPOSALS", "CollectRpnProposals"),
    param("ZIL_OP_COLLECT_RPN_PROPOSALS_PARAM_RPN_MIN_LEVEL"),
    param("ZIL_OP_COLLECT_RPN_PROPOSALS_PARAM_RPN_MAX_LEVEL"),
    param("ZIL_OP_COLLECT_RPN_PROPOSALS_PARAM_POST_NMS_TOP"),
    opClass("CollectRpnProposalsOp"),

    opClass("ConvOp"),
    opClass("BaseConv1dOp"),
    opClass("BaseConv2dOp"),
    opClass("BaseConv3dOp"),

    text("IR_OP_CONV_1D", "Conv1d"),
    param("IR_OP_CONV_1D_PARAM_STRIDE"),
    param("IR_OP_CONV_1D_PARAM_PAD_AMOUNT"),
    param("IR_OP_CONV_1D_PARAM_GROUP"),
    param("IR_OP_CONV_1D_PARAM_DILATION"),
    param("IR_OP_CONV_1D_PARAM_PADDING_SIZE_STRATEGY"),
    param("IR_OP_CONV_1D_PARAM_BIAS_OP_NAME"),
    opClass("Conv1dOp"),

    text("ZIL_OP_CONV_2D", "Conv2d"),
    param("ZIL_OP_CONV_2D_PARAM_STRIDE"),
    param("ZIL_OP_CONV_2D_PARAM_GROUP"),
    param("ZIL_OP_CONV_2D_PARAM_PAD_AMOUNT"),
    param("ZIL_OP_CONV_2D_PARAM_DILATION"),
    param("IR_OP_CONV_2D_PARAM_PADDING_SIZE_STRATEGY"),
    text("IR_OP_CONV_2D_BIAS_OP_NAME", "bias_op_name"),
    text("IR_OP_CONV_PARAM_BN_GAMMA", "gamma"),
    text("IR_OP_CONV_PARAM_BN_BETA", "beta"),
    param("ZIL_OP_CONV_2D_PARAM_REUSE_SPARSE_INDICES"),
    opClass("Conv2dOp"),

    text("ZIL_OP_CONVERT", "Convert"),
    param("ZIL_OP_CONVERT_PARAM_DYNAMIC_INPUT_DATA"),
    param("ZIL_OP_CONVERT_PARAM_DYNAMIC_OUTPUT_DATA"),
    opClass("ConvertOp"),

    text("ZIL_OP_CREATE_SPARSE", "CreateSparse"),
    opClass("CreateSparseOp"),

    text("ZIL_OP_CROP_AND_RESIZE", "CropAndResize"),
    param("ZIL_OP_CROP_AND_RESIZE_PARAM_RESIZE_DIMS"),
    param("ZIL_OP_CROP_AND_RESIZE_PARAM_INTERPOLATION_MODE"),
    code("ZIL_OP_CROP_AND_RESIZE_INTERPOLATION_MODE_BILINEAR", 0),
    code("ZIL_OP_CROP_AND_RESIZE_INTERPOLATION_MODE_NEAREST_NEIGHBOR", 1),
    param("ZIL_OP_CROP_AND_RESIZE_PARAM_EXTRAPOLATION_VALUE"),
    opClass("CropAndResizeOp"),

    text("ZIL_OP_CUMULATIVE_SUM", "CumulativeSum"),
    param("ZIL_OP_CUMULATIVE_SUM_PARAM_AXIS"),
    param("ZIL_OP_CUMULATIVE_SUM_PARAM_EXCLUSIVE"),
    param("ZIL_OP_CUMULATIVE_SUM_PARAM_REVERSE"),
    opClass("CumSumOp"),

    opClass("CustomOp"),

    text("ZIL_OP_DEPTH_TO_SPACE", "DepthToSpace"),
    param("ZIL_OP_DEPTH_TO_SPACE_PARAM_BLOCK_SIZE"),
    param("ZIL_OP_DEPTH_TO_SPACE_PARAM_MODE"),
    code("ZIL_OP_DEPTH_TO_SPACE_MODE_DCR", 0),
    code("ZIL_OP_DEPTH_TO_SPACE_MODE_CRD", 1),
    opClass("DepthToSpaceOp"),

    text("IR_OP_DEPTH_WISE_CONV_1D", "DepthWise_Conv1d"),
    param("IR_OP_DEPTH_WISE_CONV_1D_PARAM_STRIDE"),
    param("IR_OP_DEPTH_WISE_CONV_1D_PARAM_PAD_AMOUNT"),
    param("IR_OP_DEPTH_WISE_CONV_1D_PARAM_DILATION"),
    param("IR_OP_DEPTH_WISE_CONV_1D_PARAM_BIAS_OP_NAME"),
    param("IR_OP_DEPTH_WISE_CONV_1D_PARAM_PADDING_SIZE_STRATEGY"),
    opClass("DepthwiseConv1dOp"),

    text("ZIL_OP_DEPTH_WISE_CONV_2D", "DepthWiseConv2d"),
    param("ZIL_OP_DEPTH_WISE_CONV_2D_PARAM_STRIDE"),
    param("ZIL_OP_DEPTH_WISE_CONV_2D_PARAM_PAD_AMOUNT"),
    param("ZIL_OP_DEPTH_WISE_CONV_2D_PARAM_DILATION"),
    opClass("DepthwiseConv2dOp"),

    text("ZIL_OP_CONV_3D", "Conv3d"),
    param("ZIL_OP_CONV_3D_PARAM_STRIDE"),
    param("ZIL_OP_CONV_3D_PARAM_GROUP"),
    param("ZIL_OP_CONV_3D_PARAM_PAD_AMOUNT"),
    param("ZIL_OP_CONV_3D_PARAM_DILATION"),
    param("ZIL_OP_CONV_3D_PARAM_REUSE_SPARSE_INDICIES"),
    param("IR_OP_CONV_3D_PARAM_PADDING_SIZE_STRATEGY"),
    text("IR_OP_CONV_3D_BIAS_OP_NAME", "bias_op_name"),
    opClass("Conv3dOp"),

    text("ZIL_OP_DEQUANTIZE", "Dequantize"),
    param("IR_OP_DEQUANTIZE_PARAM_BW"),
    param("IR_OP_DEQUANTIZE_PARAM_MIN"),
    param("IR_OP_DEQUANTIZE_PARAM_MAX"),
    param("IR_OP_DEQUANTIZE_PARAM_SCALE"),
    param("IR_OP_DEQUANTIZE_PARAM_OFFSET"),
    param("IR_OP_DEQUANTIZE_PARAM_IS_SYMMETRIC"),
    opClass("DequantizeOp"),

    text("ZIL_OP_DETECTION_OUTPUT", "DetectionOutput"),
    param("ZIL_OP_DETECTION_OUTPUT_PARAM_DELTA_SCALING_FACTORS"),
    param("ZIL_OP_DETECTION_OUTPUT_PARAM_CONFIDENCE_THRESHOLD"),
    param("ZIL_OP_DETECTION_OUTPUT_PARAM_IOU_THRESHOLD"),
    param("ZIL_OP_DETECTION_OUTPUT_PARAM_NMS_TYPE"),
    param("ZIL_OP_DETECTION_OUTPUT_PARAM_BACKGROUND_CLASS_IDX"),
    param("ZIL_OP_DETECTION_OUTPUT_PARAM_USE_BG_IN_NMS"),
    param("ZIL_OP_DETECTION_OUTPUT_PARAM_OUTPUT_BACKGROUND"),
    param("ZIL_OP_DETECTION_OUTPUT_PARAM_SHARE_LOCATION"),
    param("ZIL_OP_DETECTION_OUTPUT_PARAM_NMS_ETA"),
    param("ZIL_OP_DETECTION_OUTPUT_PARAM_DETECTION_LIMIT"),
    param("IR_OP_DETECTION_OUTPUT_PARAM_VARIANCE_ENCODED_IN_TARGET"),
    param("IR_OP_DETECTION_OUTPUT_PARAM_PRIORBOX_DATA"),
    param("IR_OP_DETECTION_OUTPUT_PARAM_PRIORBOX_CENTER_SIZE_DATA"),
    param("IR_OP_DETECTION_OUTPUT_PARAM_CODE_TYPE"),
    param("IR_OP_DETECTION_OUTPUT_PARAM_KEEP_TOP_K"),
    opClass("DetectionOutputOp"),

    text("ZIL_OP_DISTRIBUTE_FPN_PROPOSALS", "DistributeFpnProposals"),
    param("ZIL_OP_DISTRIBUTE_FPN_PROPOSALS_PARAM_ROI_MAX_LEVEL"),
    param("ZIL_OP_DISTRIBUTE_FPN_PROPOSALS_PARAM_ROI_MIN_LEVEL"),
    param("ZIL_OP_DISTRIBUTE_FPN_PROPOSALS_PARAM_ROI_CANONICAL_SCALE"),
    param("ZIL_OP_DISTRIBUTE_FPN_PROPOSALS_PARAM_ROI_CANONICAL_LEVEL"),
    opClass("DistributeFpnProposalsOp"),

    text("ZIL_OP_ELEMENT_WISE_MUX", "ElementWiseMux"),
    opClass("ElementWiseMuxOp"),

    text("IR_OP_ELTWISE_BINARY", "Eltwise_Binary"),
    text("IR_OP_ELTWISE_BINARY_PARAM_TYPE", "eltwise_type"),
    param("ZIL_OP_ELEMENT_WISE_BINARY_PARAM_OPERATION"),
    text("ZIL_OP_ELEMENT_WISE_ADD", "ElementWiseAdd"),
    text("ZIL_OP_ELEMENT_WISE_AND", "ElementWiseAnd"),
    text("ZIL_OP_ELEMENT_WISE_DIVIDE", "ElementWiseDivide"),
    text("ZIL_OP_ELEMENT_WISE_EQUAL", "ElementWiseEqual"),
    text("ZIL_OP_ELEMENT_WISE_FLOOR_DIV", "ElementWiseFloorDiv"),
    text("ZIL_OP_ELEMENT_WISE_GREATER", "ElementWiseGreater"),
    text("ZIL_OP_ELEMENT_WISE_GREATER_EQUAL", "ElementWiseGreaterEqual"),
    text("ZIL_OP_ELEMENT_WISE_LESS", "ElementWiseLess"),
    text("ZIL_OP_ELEMENT_WISE_LESS_EQUAL", "ElementWiseLessEqual"),
    text("ZIL_OP_ELEMENT_WISE_MAXIMUM", "ElementWiseMaximum"),
    text("ZIL_OP_ELEMENT_WISE_MINIMUM", "ElementWiseMinimum"),
    text("ZIL_OP_ELEMENT_WISE_MOD", "ElementWiseMod"),
    text("ZIL_OP_ELEMENT_WISE_FMOD", "ElementWiseFmod"),
    text("ZIL_OP_ELEMENT_WISE_MULTIPLY", "ElementWiseMultiply"),
    text("ZIL_OP_ELEMENT_WISE_NOT_EQUAL", "ElementWiseNotEqual"),
    text("ZIL_OP_ELEMENT_WISE_OR", "ElementWiseOr"),
    text("ZIL_OP_ELEMENT_WISE_POWER", "ElementWisePower"),
    text("ZIL_OP_ELEMENT_WISE_SQUARED_DIFFERENCE", "ElementWiseSquaredDifference"),
    text("ZIL_OP_ELEMENT_WISE_SUBTRACT", "ElementWiseSubtract"),
    text("ZIL_OP_ELEMENT_WISE_XOR", "ElementWiseXor"),
    text("ZIL_OP_ELEMENT_WISE_BINARY", "ElementWiseBinary"),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_ADD", 0),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_AND", 1),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_DIVIDE", 2),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_EQUAL", 3),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_FLOOR_DIV", 4),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_GREATER", 6),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_GREATER_EQUAL", 7),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_LESS", 8),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_LESS_EQUAL", 9),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_MAXIMUM", 10),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_MINIMUM", 11),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_MOD", 12),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_FMOD", 5),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_MULTIPLY", 13),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_NOT_EQUAL", 14),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_OR", 15),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_POWER", 16),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_SQUARED_DIFFERENCE", 17),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_SUBTRACT", 18),
    code("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_XOR", 19),
    opClass("ElementwiseBinaryOp"),

    text("ZIL_OP_ELEMENT_WISE_NEURON", "ElementWiseNeuron"),
    param("ZIL_OP_ELEMENT_WISE_NEURON_PARAM_OPERATION"),
    param("ZIL_OP_ELEMENT_WISE_NEURON_PARAM_ALPHA"),
    param("ZIL_OP_ELEMENT_WISE_NEURON_PARAM_BETA"),
    code("ZIL_OP_ELEMENT_WISE_NEURON_OPERATION_ELU", 0),
    code("ZIL_OP_ELEMENT_WISE_NEURON_OPERATION_GELU", 1),
    code("ZIL_OP_ELEMENT_WISE_NEURON_OPERATION_HARD_SIGMOID", 2),
    code("ZIL_OP_ELEMENT_WISE_NEURON_OPERATION_HARD_SWISH", 3),
    code("ZIL_OP_ELEMENT_WISE_NEURON_OPERATION_SIGMOID", 6),
    code("ZIL_OP_ELEMENT_WISE_NEURON_OPERATION_RELU", 4),
    code("ZIL_OP_ELEMENT_WISE_NEURON_OPERATION_RELU_MIN_MAX", 5),
    code("ZIL_OP_ELEMENT_WISE_NEURON_OPERATION_SOFTPLUS", 7),
    code("ZIL_OP_ELEMENT_WISE_NEURON_OPERATION_TANH", 8),
    param("ZIL_OP_ELEMENT_WISE_NEURON_PARAM_MIN_VALUE"),
    param("ZIL_OP_ELEMENT_WISE_NEURON_PARAM_MAX_VALUE"),
    param("ZIL_OP_ELEMENT_WISE_NEURON_PARAM_THRESHOLD"),
    opClass("ElementwiseNeuronOp"),

    text("IR_OP_ELTWISE_TERNARY", "Eltwise_Ternary"),
    text("IR_OP_ELTWISE_TERNARY_PARAM_TYPE", "eltwise_type"),
    text("ZIL_OP_ELEMENT_WISE_SELECT", "ElementWiseSelect"),
    opClass("ElementwiseTernaryOp"),

    text("IR_OP_ELTWISE_UNARY", "Eltwise_Unary"),
    text("IR_OP_ELTWISE_UNARY_PARAM_TYPE", "eltwise_type"),
    param("ZIL_OP_ELEMENT_WISE_UNARY_PARAM_OPERATION"),
    text("ZIL_OP_ELEMENT_WISE_ABS", "ElementWiseAbs"),
    text("ZIL_OP_ELEMENT_WISE_ASIN", "ElementWiseAsin"),
    text("ZIL_OP_ELEMENT_WISE_ATAN", "ElementWiseAtan"),
    text("ZIL_OP_ELEMENT_WISE_CEIL", "ElementWiseCeil"),
    text("ZIL_OP_ELEMENT_WISE_COS", "ElementWiseCos"),
    text("ZIL_OP_ELEMENT_WISE_EXP", "ElementWiseExp"),
    text("ZIL_OP_ELEMENT_WISE_FLOOR", "ElementWiseFloor"),
    text("ZIL_OP_ELEMENT_WISE_LOG", "ElementWiseLog"),
    text("ZIL_OP_ELEMENT_WISE_NEG", "ElementWiseNeg"),
    text("ZIL_OP_ELEMENT_WISE_NOT", "ElementWiseNot"),
    text("ZIL_OP_ELEMENT_WISE_ROUND", "ElementWiseRound"),
    text("ZIL_OP_ELEMENT_WISE_RSQRT", "ElementWiseRsqrt"),
    text("ZIL_OP_ELEMENT_WISE_SIGN", "ElementWiseSign"),
    text("ZIL_OP_ELEMENT_WISE_SIN", "ElementWiseSin"),
    text("ZIL_OP_ELEMENT_WISE_SOFTPLUS", "ElementWiseSoftplus"),
    text("ZIL_OP_ELEMENT_WISE_SQUARE_ROOT", "ElementWiseSquareRoot"),
    text("ZIL_OP_ELEMENT_WISE_UNARY", "ElementWiseUnary"),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_ABS", 0),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_ASIN", 1),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_ATAN", 2),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_CEIL", 3),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_COS", 4),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_EXP", 5),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_FLOOR", 6),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_LOG", 7),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_NEG", 8),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_NOT", 9),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_RECIPROCAL", 10),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_ROUND", 11),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_RSQRT", 12),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_SIGN", 13),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_SIN", 14),
    code("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_SQRT", 15),
    opClass("ElementwiseUnaryOp"),

    text("IR_OP_ERF", "Erf"),
    opClass("ErfOp"),

    text("IR_OP_EXPAND", "Expand"),
    param("IR_OP_EXPAND_PARAM_SHAPE"),
    opClass("ExpandOp"),

    text("ZIL_OP_EXPAND_DIMS", "ExpandDims"),
    param("ZIL_OP_EXPAND_DIMS_PARAM_AXES"),
    opClass("ExpandDimsOp"),

    text("ZIL_OP_EXTRACT_GLIMPSE", "ExtractGlimpse"),
    param("ZIL_OP_EXTRACT_GLIMPSE_PARAM_SIZE"),
    param("ZIL_OP_EXTRACT_GLIMPSE_PARAM_CENTERED"),
    param("ZIL_OP_EXTRACT_GLIMPSE_PARAM_NORMALIZED"),
    param("ZIL_OP_EXTRACT_GLIMPSE_PARAM_NOISE"),
    code("ZIL_OP_EXTRACT_GLIMPSE_NOISE_UNIFORM", 0),
    code("ZIL_OP_EXTRACT_GLIMPSE_NOISE_GAUSSIAN", 1),
    code("ZIL_OP_EXTRACT_GLIMPSE_NOISE_ZEROES", 2),
    opClass("ExtractGlimpseOp"),

    text("ZIL_OP_EXTRACT_PATCHES", "ExtractPatches"),
    param("ZIL_OP_EXTRACT_PATCHES_PARAM_SIZE"),
    param("ZIL_OP_EXTRACT_PATCHES_PARAM_STRIDE"),
    param("ZIL_OP_EXTRACT_PATCHES_PARAM_RATE"),
    param("ZIL_OP_EXTRACT_PATCHES_PARAM_PADDING"),
    code("ZIL_OP_EXTRACT_PATCHES_PADDING_VALID", 0),
    code("ZIL_OP_EXTRACT_PATCHES_PADDING_SAME", 1),
    opClass("ExtractPatchesOp"),

    text("ZIL_OP_FULLY_CONNECTED", "FullyConnected"),
    param("ZIL_OP_FULLY_CONNECTED_PARAM_KEEP_DIMS"),
    param("IR_OP_FULLY_CONNECTED_PARAM_TRANSPOSE_A"),
    param("IR_OP_FULLY_CONNECTED_PARAM_TRANSPOSE_B"),
    param("IR_OP_FULLY_CONNECTED_PARAM_BIAS_OP_NAME"),
    param("IR_OP_FULLY_CONNECTED_PARAM_OUTPUT_SHAPE"),
    opClass("FullyConnectedOp"),

    text("ZIL_OP_GATHER", "Gather"),
    param("ZIL_OP_GATHER_PARAM_AXIS"),
    opClass("GatherOp"),

    text("ZIL_OP_GATHER_ELEMENTS", "GatherElements"),
    param("ZIL_OP_GATHER_ELEMENTS_PARAM_AXIS"),
    opClass("GatherElementsOp"),

    text("ZIL_OP_GATHER_ND", "GatherNd"),
    param("ZIL_OP_GATHER_ND_PARAM_BATCH_DIMS"),
    opClass("GatherNDOp"),

    text("ZIL_OP_GENERATE_PROPOSALS", "GenerateProposals"),
    param("ZIL_OP_GENERATE_PROPOSALS_PARAM_IMG_SIZE_RATIO"),
    param("ZIL_OP_GENERATE_PROPOSALS_PARAM_MIN_SIZE"),
    param("ZIL_OP_GENERATE_PROPOSALS_PARAM_PRE_NMS_LIMIT"),
    param("ZIL_OP_GENERATE_PROPOSALS_PARAM_POST_NMS_LIMIT"),
    param("ZIL_OP_GENERATE_PROPOSALS_PARAM_IOU_THRESHOLD"),
    param("IR_OP_GENERATE_PROPOSALS_PARAM_CORRECT_TRANSFORM_COORDS"),
    param("ZIL_OP_GENERATE_PROPOSALS_PARAM_BBOX_XFORM_CLIP"),
    opClass("GenerateProposalsOp"),

    text("ZIL_OP_GET_SPARSE_INDICES", "GetSparseIndices"),
    param("IR_OP_GET_SPARSE_INDICES_PARAM_NUM_SPECIFIED_ELEMENTS"),
    opClass("GetSparseIndicesOp"),

    text("ZIL_OP_GET_SPARSE_VALUES", "GetSparseValues"),
    param("IR_OP_GET_SPARSE_VALUES_PARAM_NUM_SPECIFIED_ELEMENTS"),
    opClass("GetSparseValuesOp"),

    text("ZIL_OP_GRID_SAMPLE", "GridSample"),
    param("ZIL_OP_GRID_SAMPLE_PARAM_ALIGN_CORNERS"),
    param("ZIL_OP_GRID_SAMPLE_PARAM_MODE"),
    code("ZIL_OP_GRID_SAMPLE_MODE_BILINEAR", 0),
    code("ZIL_OP_GRID_SAMPLE_MODE_NEAREST", 1),
    param("ZIL_OP_GRID_SAMPLE_PARAM_PADDING_MODE"),
    code("ZIL_OP_GRID_SAMPLE_PADDING_MODE_ZEROS", 0),
    code("ZIL_OP_GRID_SAMPLE_PADDING_MODE_BORDER", 1),
    code("ZIL_OP_GRID_SAMPLE_PADDING_MODE_REFLECTION", 2),
    opClass("GridSampleOp"),

    text("ZIL_OP_GROUP_NORM", "GroupNorm"),
    param("ZIL_OP_GROUP_NORM_PARAM_EPSILON"),
    param("ZIL_OP_GROUP_NORM_PARAM_GROUP"),
    opClass("GroupNormOp"),

    text("ZIL_OP_GRU", "Gru"),
    param("ZIL_OP_GRU_PARAM_DIRECTION"),
    code("ZIL_OP_GRU_DIRECTION_FORWARD", 0),
    code("ZIL_OP_GRU_DIRECTION_REVERSE", 1),
    param("ZIL_OP_GRU_PARAM_LINEAR_BEFORE_RESET"),
    param("ZIL_OP_GRU_PARAM_TIME_MAJOR"),
    param("IR_OP_GRU_PARAM_HIDDEN_SIZE"),
    param("IR_OP_GRU_PARAM_H_0_INPUT_NAME"),
    param("IR_OP_GRU_PARAM_ACTIVATION"),
    param("IR_OP_GRU_PARAM_GATE_ACTIVATION"),
    param("IR_OP_GRU_PARAM_REC_GATE_ACTIVATION"),
    opClass("GruOp"),

    text("IR_OP_IDENTITY", "Identity"),
    opClass("IdentityOp"),

    text("ZIL_OP_IMAGE_PROJECTION_TRANSFORM", "ImageProjectionTransform"),
    param("ZIL_OP_IMAGE_PROJECTION_TRANSFORM_PARAM_INTERPOLATION_MODE"),
    code("ZIL_OP_IMAGE_PROJECTION_TRANSFORM_INTERPOLATION_MODE_BILINEAR", 0),
    code("ZIL_OP_IMAGE_PROJECTION_TRANSFORM_INTERPOLATION_MODE_NEAREST_NEIGHBOR", 1),
    opClass("ImageProjectionTransformOp"),

    text("ZIL_OP_INSTANCE_NORM", "InstanceNorm"),
    param("ZIL_OP_INSTANCE_NORM_PARAM_MODE"),
    code("ZIL_OP_INSTANCE_NORM_MODE_MU_SIGMA", 0),
    code("ZIL_OP_INSTANCE_NORM_MODE_RMS", 1),
    param("ZIL_OP_INSTANCE_NORM_PARAM_REGION"),
    code("ZIL_OP_INSTANCE_NORM_REGION_ACROSS_SPATIAL", 0),
    code("ZIL_OP_INSTANCE_NORM_REGION_ACROSS_CHANNEL", 1),
    code("ZIL_OP_INSTANCE_NORM_REGION_ACROSS_ALL", 2),
    param("ZIL_OP_INSTANCE_NORM_PARAM_EPSILON"),
    param("ZIL_OP_INSTANCE_NORM_PARAM_NORMALIZE_VARIANCE"),
    opClass("InstancenormOp"),

    text("IR_OP_INVERSE", "Inverse"),
    opClass("InverseOp"),

    text("ZIL_OP_IS_INF", "IsInf"),
    param("ZIL_OP_IS_INF_PARAM_DETECT_NEGATIVE"),
    param("ZIL_OP_IS_INF_PARAM_DETECT_POSITIVE"),
    opClass("IsInfOp"),

    text("ZIL_OP_IS_NAN", "IsNan"),
    opClass("IsNanOp"),

    text("ZIL_OP_L2_NORM", "L2Norm"),
    param("ZIL_OP_L2_NORM_PARAM_AXIS"),
    param("ZIL_OP_L2_NORM_PARAM_AXES"),
    param("ZIL_OP_L2_NORM_PARAM_EPSILON"),
    opClass("L2NormOp"),

    text("ZIL_OP_LAYER_NORM", "LayerNorm"),
    param("ZIL_OP_LAYER_NORM_PARAM_AXES"),
    param("ZIL_OP_LAYER_NORM_PARAM_EPSILON"),
    opClass("LayerNormOp"),

    text("ZIL_OP_LOGIT", "Logit"),
    opClass("LogitOp"),

    text("ZIL_OP_LOG_SOFTMAX", "LogSoftmax"),
    param("ZIL_OP_LOG_SOFTMAX_PARAM_AXIS"),
    param("ZIL_OP_LOG_SOFTMAX_PARAM_BETA"),
    opClass("LogSoftmaxOp"),

    text("ZIL_OP_LRN", "Lrn"),
    param("ZIL_OP_LRN_PARAM_ALPHA"),
    param("ZIL_OP_LRN_PARAM_BETA"),
    param("ZIL_OP_LRN_PARAM_BIAS"),
    param("ZIL_OP_LRN_PARAM_RADIUS"),
    param("ZIL_OP_LRN_PARAM_REGION"),
    code("ZIL_OP_LRN_REGION_ACROSS_CHANNEL", 0),
    code("ZIL_OP_LRN_REGION_WITHIN_CHANNEL", 1),
    opClass("LrnOp"),

    text("ZIL_OP_LSTM", "Lstm"),
    param("ZIL_OP_LSTM_PARAM_DIRECTION"),
    code("ZIL_OP_LSTM_DIRECTION_FORWARD", 0),
    code("ZIL_OP_LSTM_DIRECTION_REVERSE", 1),
    param("ZIL_OP_LSTM_PARAM_CELL_CLIP_THRESHOLD"),
    param("ZIL_OP_LSTM_PARAM_OUTPUT_CLIP_THRESHOLD"),
    param("ZIL_OP_LSTM_PARAM_TIME_MAJOR"),
    param("ZIL_OP_LSTM_PARAM_INPUT_GATE_QSCALE"),
    param("ZIL_OP_LSTM_PARAM_FORGET_GATE_QSCALE"),
    param("ZIL_OP_LSTM_PARAM_CELL_GATE_QSCALE"),
    param("ZIL_OP_LSTM_PARAM_OUTPUT_GATE_QSCALE"),
    param("ZIL_OP_LSTM_PARAM_HIDDEN_STATE_OFFSET"),
    param("ZIL_OP_LSTM_PARAM_HIDDEN_STATE_QSCALE"),
    param("IR_OP_LSTM_PARAM_HIDDEN_SIZE"),
    param("IR_OP_LSTM_PARAM_RESET_STATE_AT_TIME_STEP_0"),
    param("IR_OP_LSTM_PARAM_H_0_INPUT_NAME"),
    param("IR_OP_LSTM_PARAM_C_0_INPUT_NAME"),
    param("IR_OP_LSTM_PARAM_SEQUENCE_CONTINUATION_NAME"),
    param("IR_OP_LSTM_PARAM_X_STATIC_NAME"),
    opClass("LstmOp"),

    text("ZIL_OP_MASKED_SOFTMAX", "MaskedSoftmax"),
    param("ZIL_OP_MASKED_SOFTMAX_PARAM_MODE"),
    code("ZIL_OP_MASKED_SOFTMAX_MODE_UNCOMPRESSED", 0),
    code("ZIL_OP_MASKED_SOFTMAX_MODE_COMPRESSED", 1),
    opClass("MaskedSoftmaxOp"),

    text("ZIL_OP_MAT_MUL", "MatMul"),
    param("ZIL_OP_MAT_MUL_PARAM_TRANSPOSE_IN0"),
    param("ZIL_OP_MAT_MUL_PARAM_TRANSPOSE_IN1"),
    opClass("MatMulOp"),

    text("IR_OP_MERGED_WEIGHTS_GRU", "MergedWeightsGru"),
    opClass("MergedWeightsGruOp"),

    text("ZIL_OP_MOMENTS", "Moments"),
    param("ZIL_OP_MOMENTS_PARAM_AXES"),
    param("ZIL_OP_MOMENTS_PARAM_KEEP_DIMS"),
    opClass("MomentsOp"),

    text("ZIL_OP_MULTI_CLASS_NMS", "MultiClassNms"),
    param("ZIL_OP_MULTI_CLASS_NMS_PARAM_IOU_THRESHOLD"),
    param("ZIL_OP_MULTI_CLASS_NMS_PARAM_SCORE_THRESHOLD"),
    param("ZIL_OP_MULTI_CLASS_NMS_PARAM_SOFT_NMS_SIGMA"),
    param("IR_OP_MULTI_CLASS_NMS_PARAM_MAX_TOTAL_DETECTIONS"),
    param("IR_OP_MULTI_CLASS_NMS_PARAM_MAX_DETECTIONS_PER_CLASS"),
    opClass("MultiClassNmsOp"),

    text("ZIL_OP_COMBINED_NMS", "CombinedNms"),
    param("ZIL_OP_COMBINED_NMS_PARAM_MAX_BOXES_PER_CLASS"),
    param("ZIL_OP_COMBINED_NMS_PARAM_MAX_TOTAL_BOXES"),
    param("ZIL_OP_COMBINED_NMS_PARAM_IOU_THRESHOLD"),
    param("ZIL_OP_COMBINED_NMS_PARAM_SCORE_THRESHOLD"),
    param("ZIL_OP_COMBINED_NMS_PARAM_PAD_PER_CLASS"),
    param("ZIL_OP_COMBINED_NMS_PARAM_CLIP_BOXES"),
    opClass("CombinedNmsOp"),

    text("IR_OP_NEURON", "Neuron"),
    text("IR_OP_NEURON_TYPE", "neuron_type"),
    text("ZIL_OP_ELU", "Elu"),
    text("ZIL_OP_GELU", "Gelu"),
    text("IR_OP_HARD_SIGMOID", "HardSigmoid"),
    text("ZIL_OP_HARD_SWISH", "HardSwish"),
    text("ZIL_OP_SIGMOID", "Sigmoid"),
    text("ZIL_OP_RELU", "Relu"),
    text("ZIL_OP_RELU_MIN_MAX", "ReluMinMax"),
    text("ZIL_OP_TANH", "Tanh"),
    param("ZIL_OP_ELU_PARAM_ALPHA"),
    param("ZIL_OP_RELU_MIN_MAX_PARAM_MIN_VALUE"),
    param("ZIL_OP_RELU_MIN_MAX_PARAM_MAX_VALUE"),
    param("IR_OP_TANH_PARAM_ALPHA"),
    param("IR_OP_TANH_PARAM_BETA"),
    opClass("NeuronOp"),

    text("ZIL_OP_NON_MAX_SUPPRESSION", "NonMaxSuppression"),
    param("ZIL_OP_NON_MAX_SUPPRESSION_PARAM_IOU_THRESHOLD"),
    param("ZIL_OP_NON_MAX_SUPPRESSION_PARAM_SCORE_THRESHOLD"),
    param("ZIL_OP_NON_MAX_SUPPRESSION_PARAM_MAX_BOXES_SELECTED"),
    opClass("NonMaxSuppressionOp"),

    text("ZIL_OP_NON_ZERO", "NonZero"),
    opClass("NonZeroOp"),

    text("ZIL_OP_ONE_HOT", "OneHot"),
    param("ZIL_OP_ONE_HOT_PARAM_DEPTH"),
    param("ZIL_OP_ONE_HOT_PARAM_AXIS"),
    param("ZIL_OP_ONE_HOT_PARAM_ON_VALUE"),
    param("ZIL_OP_ONE_HOT_PARAM_OFF_VALUE"),
    opClass("OneHotOp"),

    text("ZIL_OP_PACK", "Pack"),
    param("ZIL_OP_PACK_PARAM_AXIS"),
    opClass("PackOp"),

    text("ZIL_OP_PAD", "Pad"),
    param("ZIL_OP_PAD_PARAM_PAD_AMOUNT"),
    param("ZIL_OP_PAD_PARAM_SCHEME"),
    param("ZIL_OP_PAD_PARAM_PAD_CONSTANT_VALUE"),
    code("ZIL_OP_PAD_SCHEME_CONSTANT", 0),
    code("ZIL_OP_PAD_SCHEME_MIRROR_SYMMETRIC", 1),
    code("ZIL_OP_PAD_SCHEME_MIRROR_REFLECT", 2),
    code("ZIL_OP_PAD_SCHEME_EDGE", 3),
    opClass("PadOp"),

    // The constants of the whole pooling family stand before its base.
    text("IR_OP_POOL1D", "Pool1d"),
    text("IR_OP_POOL2D", "Pool"),
    text("IR_OP_POOL3D", "Pool3d"),
    text("IR_OP_POOL_TYPE", "pool_type"),
    text("ZIL_OP_POOL_MAX_2D", "PoolMax2d"),
    text("ZIL_OP_POOL_AVG_2D", "PoolAvg2d"),
    text("ZIL_OP_L2_POOL_2D", "L2Pool2d"),
    text("ZIL_OP_POOL_AVG_3D", "PoolAvg3d"),
    text("ZIL_OP_POOL_MAX_3D", "PoolMax3d"),
    param("IR_OP_POOL_1D_PARAM_FILTER_SIZE"),
    param("IR_OP_POOL_1D_PARAM_STRIDE"),
    param("IR_OP_POOL_1D_PARAM_PAD_AMOUNT"),
    param("IR_OP_POOL_1D_PARAM_ROUNDING_MODE"),
    param("IR_OP_POOL_1D_PARAM_COUNT_PAD_FOR_EDGES"),
    param("ZIL_OP_POOL_MAX_2D_PARAM_FILTER_SIZE"),
    param("ZIL_OP_POOL_MAX_2D_PARAM_STRIDE"),
    param("ZIL_OP_POOL_MAX_2D_PARAM_PAD_AMOUNT"),
    param("ZIL_OP_POOL_MAX_2D_PARAM_ROUNDING_MODE"),
    param("ZIL_OP_POOL_AVG_2D_PARAM_FILTER_SIZE"),
    param("ZIL_OP_POOL_AVG_2D_PARAM_STRIDE"),
    param("ZIL_OP_POOL_AVG_2D_PARAM_PAD_AMOUNT"),
    param("ZIL_OP_POOL_AVG_2D_PARAM_ROUNDING_MODE"),
    param("ZIL_OP_POOL_AVG_2D_PARAM_COUNT_PAD_FOR_EDGES"),
    param("ZIL_OP_POOL_MAX_3D_PARAM_FILTER_SIZE"),
    param("ZIL_OP_POOL_MAX_3D_PARAM_STRIDE"),
    param("ZIL_OP_POOL_MAX_3D_PARAM_PAD_AMOUNT"),
    param("ZIL_OP_POOL_MAX_3D_PARAM_ROUNDING_MODE"),
    param("ZIL_OP_POOL_AVG_3D_PARAM_FILTER_SIZE"),
    param("ZIL_OP_POOL_AVG_3D_PARAM_STRIDE"),
    param("ZIL_OP_POOL_AVG_3D_PARAM_PAD_AMOUNT"),
    param("ZIL_OP_POOL_AVG_3D_PARAM_ROUNDING_MODE"),
    param("ZIL_OP_POOL_AVG_3D_PARAM_COUNT_PAD_FOR_EDGES"),
    text("IR_OP_POOL_PADDING_SIZE_STRATEGY", "padding_size_strategy"),
    code("IR_OP_POOL_ROUNDING_MODE_FLOOR", 0),
    code("IR_OP_POOL_ROUNDING_MODE_CEIL", 1),
    text("IR_OP_POOL_P", "p"),
    opClass("PoolOp"),
    opClass("Pool1dOp"),
    opClass("Pool2dOp"),
    opClass("Pool3dOp"),

    text("ZIL_OP_PRELU", "Prelu"),
    opClass("PreluOp"),

    text("IR_OP_REDUCE", "Reduce"),
    text("IR_OP_REDUCE_PARAM_TYPE", "reduce_type"),
    param("IR_OP_REDUCE_PARAM_AXES"),
    param("IR_OP_REDUCE_PARAM_KEEP_DIMS"),
    text("ZIL_OP_REDUCE_MAX", "ReduceMax"),
    param("ZIL_OP_REDUCE_MAX_PARAM_AXES"),
    param("ZIL_OP_REDUCE_MAX_PARAM_KEEP_DIMS"),
    text("ZIL_OP_REDUCE_MEAN", "ReduceMean"),
    param("ZIL_OP_REDUCE_MEAN_PARAM_AXES"),
    param("ZIL_OP_REDUCE_MEAN_PARAM_KEEP_DIMS"),
    text("ZIL_OP_REDUCE_MIN", "ReduceMin"),
    param("ZIL_OP_REDUCE_MIN_PARAM_AXES"),
    param("ZIL_OP_REDUCE_MIN_PARAM_KEEP_DIMS"),
    text("ZIL_OP_REDUCE_PROD", "ReduceProd"),
    param("ZIL_OP_REDUCE_PROD_PARAM_AXES"),
    param("ZIL_OP_REDUCE_PROD_PARAM_KEEP_DIMS"),
    text("ZIL_OP_REDUCE_SUM", "ReduceSum"),
    param("ZIL_OP_REDUCE_SUM_PARAM_AXES"),
    param("ZIL_OP_REDUCE_SUM_PARAM_KEEP_DIMS"),
    text("IR_OP_REDUCE_L2", "ReduceL2"),
    param("IR_OP_REDUCE_L2_PARAM_AXES"),
    param("IR_OP_REDUCE_L2_PARAM_KEEP_DIMS"),
    opClass("ReduceOp"),

    text("ZIL_OP_QUANTIZE", "Quantize"),
    param("IR_OP_QUANTIZE_PARAM_BW"),
    param("IR_OP_QUANTIZE_PARAM_MIN"),
    param("IR_OP_QUANTIZE_PARAM_MAX"),
    param("IR_OP_QUANTIZE_PARAM_SCALE"),
    param("IR_OP_QUANTIZE_PARAM_OFFSET"),
    param("IR_OP_QUANTIZE_PARAM_IS_SYMMETRIC"),
    opClass("QuantizeOp"),

    text("ZIL_OP_RANDOM_UNIFORM_LIKE", "RandomUniformLike"),
    param("ZIL_OP_RANDOM_UNIFORM_LIKE_PARAM_LOW"),
    param("ZIL_OP_RANDOM_UNIFORM_LIKE_PARAM_HIGH"),
    param("IR_OP_RANDOM_UNIFORM_LIKE_PARAM_SEED"),
    opClass("RandomUniformLikeOp"),

    text("ZIL_OP_RANDOM_NORMAL_LIKE", "RandomNormalLike"),
    param("ZIL_OP_RANDOM_NORMAL_LIKE_PARAM_MEAN"),
    param("ZIL_OP_RANDOM_NORMAL_LIKE_PARAM_SCALE"),
    param("IR_OP_RANDOM_NORMAL_LIKE_PARAM_DTYPE"),
    opClass("RandomNormalLikeOp"),

    text("ZIL_OP_ROTARY_EMBEDDING", "RotaryEmbedding"),
    param("ZIL_OP_ROTARY_EMBEDDING_PARAM_INTERLEAVED"),
    param("ZIL_OP_ROTARY_EMBEDDING_PARAM_ROTARY_EMBEDDING_DIM"),
    opClass("RotaryEmbeddingOp"),

    text("ZIL_OP_RESHAPE", "Reshape"),
    param("IR_OP_RESHAPE_PARAM_SHAPE"),
    opClass("ReshapeOp"),

    text("ZIL_OP_RESIZE", "Resize"),
    param("ZIL_OP_RESIZE_PARAM_EXCLUDE_OUTSIDE"),
    param("ZIL_OP_RESIZE_BILINEAR_PARAM_ANTIALIAS"),
    param("ZIL_OP_RESIZE_PARAM_TRANSFORMATION_MODE"),
    code("ZIL_OP_RESIZE_TRANSFORMATION_MODE_HALF_PIXEL", 0),
    code("ZIL_OP_RESIZE_TRANSFORMATION_MODE_PYTORCH_HALF_PIXEL", 1),
    code("ZIL_OP_RESIZE_TRANSFORMATION_MODE_ALIGN_CORNERS", 2),
    code("ZIL_OP_RESIZE_TRANSFORMATION_MODE_ASYMMETRIC", 3),
    param("ZIL_OP_RESIZE_PARAM_INTERPOLATION_MODE"),
    code("ZIL_OP_RESIZE_INTERPOLATION_MODE_NEAREST", 0),
    code("ZIL_OP_RESIZE_INTERPOLATION_MODE_LINEAR", 1),
    code("ZIL_OP_RESIZE_INTERPOLATION_MODE_CUBIC", 2),
    param("ZIL_OP_RESIZE_PARAM_NEAREST_MODE"),
    code("ZIL_OP_RESIZE_NEAREST_MODE_ROUND_PREFER_FLOOR", 0),
    code("ZIL_OP_RESIZE_NEAREST_MODE_ROUND_PREFER_CEIL", 1),
    code("ZIL_OP_RESIZE_NEAREST_MODE_FLOOR", 2),
    code("ZIL_OP_RESIZE_NEAREST_MODE_CEIL", 3),
    param("ZIL_OP_RESIZE_PARAM_CUBIC_COEFF"),
    param("IR_OP_RESIZE_PARAM_SCALE_DEPTH"),
    param("IR_OP_RESIZE_PARAM_SCALE_HEIGHT"),
    param("IR_OP_RESIZE_PARAM_SCALE_WIDTH"),
    opClass("ResizeOp"),

    text("ZIL_OP_RMS_NORM", "RmsNorm"),
    param("ZIL_OP_RMS_NORM_PARAM_AXES"),
    param("ZIL_OP_RMS_NORM_PARAM_EPSILON"),
    opClass("RMSNormOp"),

    text("IR_OP_ROLLED_LSTM", "RolledLstm"),
    opClass("RolledLstmOp"),

    text("ZIL_OP_SCATTER_ELEMENTS", "ScatterElements"),
    param("ZIL_OP_SCATTER_ELEMENTS_PARAM_AXIS"),
    param("ZIL_OP_SCATTER_ELEMENTS_PARAM_REDUCTION"),
    code("ZIL_OP_SCATTER_ELEMENTS_REDUCTION_NONE", 0),
    code("ZIL_OP_SCATTER_ELEMENTS_REDUCTION_ADD", 1),
    code("ZIL_OP_SCATTER_ELEMENTS_REDUCTION_MUL", 2),
    code("ZIL_OP_SCATTER_ELEMENTS_REDUCTION_MAX", 3),
    opClass("ScatterElementsOp"),

    text("ZIL_OP_SCATTER_ND", "ScatterNd"),
    param("ZIL_OP_SCATTER_ND_PARAM_REDUCTION"),
    code("ZIL_OP_SCATTER_ND_REDUCTION_NONE", 0),
    code("ZIL_OP_SCATTER_ND_REDUCTION_ADD", 1),
    code("ZIL_OP_SCATTER_ND_REDUCTION_MUL", 2),
    opClass("ScatterNDOp"),

    text("ZIL_OP_SOFTMAX", "Softmax"),
    param("ZIL_OP_SOFTMAX_PARAM_BETA"),
    param("ZIL_OP_SOFTMAX_PARAM_AXIS"),
    opClass("SoftmaxOp"),

    text("ZIL_OP_SPACE_TO_BATCH", "SpaceToBatch"),
    param("ZIL_OP_SPACE_TO_BATCH_PARAM_BLOCK_SIZE"),
    param("ZIL_OP_SPACE_TO_BATCH_PARAM_PAD_AMOUNT"),
    opClass("SpaceToBatchOp"),

    text("ZIL_OP_SPACE_TO_DEPTH", "SpaceToDepth"),
    param("ZIL_OP_SPACE_TO_DEPTH_PARAM_BLOCK_SIZE"),
    param("ZIL_OP_SPACE_TO_DEPTH_PARAM_MODE"),
    code("ZIL_OP_SPACE_TO_DEPTH_MODE_DCR", 0),
    code("ZIL_OP_SPACE_TO_DEPTH_MODE_CRD", 1),
    param("IR_OP_SPACE_TO_DEPTH_PARAM_DATA_FORMAT"),
    opClass("SpaceToDepthOp"),

    text("ZIL_OP_SPARSE_TO_DENSE", "SparseToDense"),
    opClass("SparseToDenseOp"),

    text("ZIL_OP_SPLIT", "Split"),
    param("ZIL_OP_SPLIT_PARAM_AXIS"),
    param("ZIL_OP_SPLIT_PARAM_SPLIT_INDEX"),
    opClass("SplitOp"),

    text("ZIL_OP_STFT", "Stft"),
    param("ZIL_OP_STFT_PARAM_ONESIDED"),
    param("ZIL_OP_STFT_PARAM_FRAME_STEP"),
    param("ZIL_OP_STFT_PARAM_FRAME_LENGTH"),
    opClass("STFTOp"),

    text("ZIL_OP_SQUEEZE", "Squeeze"),
    param("ZIL_OP_SQUEEZE_PARAM_AXES"),
    opClass("SqueezeOp"),

    text("ZIL_OP_STRIDED_SLICE", "StridedSlice"),
    param("ZIL_OP_STRIDED_SLICE_PARAM_RANGES"),
    param("ZIL_OP_STRIDED_SLICE_PARAM_BEGIN_MASK"),
    param("ZIL_OP_STRIDED_SLICE_PARAM_END_MASK"),
    param("ZIL_OP_STRIDED_SLICE_PARAM_SHRINK_AXES"),
    param("ZIL_OP_STRIDED_SLICE_PARAM_NEW_AXES_MASK"),
    opClass("StridedSliceOp"),

    text("ZIL_OP_TILE", "Tile"),
    param("ZIL_OP_TILE_PARAM_MULTIPLES"),
    opClass("TileOp"),

    text("ZIL_OP_TOP_K", "TopK"),
    param("ZIL_OP_TOP_K_PARAM_K"),
    param("ZIL_OP_TOP_K_PARAM_LARGEST"),
    opClass("TopKOp"),

    opClass("TransposeConvOp"),
    opClass("BaseTransposeConv1dOp"),
    opClass("BaseTransposeConv2dOp"),
    opClass("BaseTransposeConv3dOp"),

    text("IR_OP_TRANSPOSE_CONV_1D", "TransposeConv1d"),
    param("IR_OP_TRANSPOSE_CONV_1D_PARAM_STRIDE"),
    param("IR_OP_TRANSPOSE_CONV_1D_PARAM_PAD_AMOUNT"),
    param("IR_OP_TRANSPOSE_CONV_1D_PARAM_GROUP"),
    param("IR_OP_TRANSPOSE_CONV_1D_PARAM_OUTPUT_PADDING"),
    param("IR_OP_TRANSPOSE_CONV_1D_PARAM_PADDING_SIZE_STRATEGY"),
    param("IR_OP_TRANSPOSE_CONV_1D_PARAM_OUTPUT_SIZE"),
    text("IR_OP_TRANSPOSE_CONV_1D_BIAS_OP_NAME", "bias_op_name"),
    opClass("TransposeConv1dOp"),

    text("ZIL_OP_TRANSPOSE_CONV_2D", "TransposeConv2d"),
    param("ZIL_OP_TRANSPOSE_CONV_2D_PARAM_STRIDE"),
    param("ZIL_OP_TRANSPOSE_CONV_2D_PARAM_PAD_AMOUNT"),
    param("ZIL_OP_TRANSPOSE_CONV_2D_PARAM_GROUP"),
    param("ZIL_OP_TRANSPOSE_CONV_2D_PARAM_OUTPUT_PADDING"),
    param("IR_OP_TRANSPOSE_CONV_2D_PARAM_PADDING_SIZE_STRATEGY"),
    param("IR_OP_TRANSPOSE_CONV_2D_PARAM_OUTPUT_SIZE"),
    text("IR_OP_TRANSPOSE_CONV_2D_BIAS_OP_NAME", "bias_op_name"),
    opClass("TransposeConv2dOp"),

    text("ZIL_OP_TRANSPOSE_CONV_3D", "TransposeConv3d"),
    param("ZIL_OP_TRANSPOSE_CONV_3D_PARAM_STRIDE"),
    param("ZIL_OP_TRANSPOSE_CONV_3D_PARAM_PAD_AMOUNT"),
    param("ZIL_OP_TRANSPOSE_CONV_3D_PARAM_DILATION"),
    param("ZIL_OP_TRANSPOSE_CONV_3D_PARAM_GROUP"),
    param("ZIL_OP_TRANSPOSE_CONV_3D_PARAM_OUTPUT_PADDING"),
    param("IR_OP_TRANSPOSE_CONV_3D_PARAM_PADDING_SIZE_STRATEGY"),
    param("IR_OP_TRANSPOSE_CONV_3D_PARAM_OUTPUT_SIZE"),
    text("IR_OP_TRANSPOSE_CONV_3D_BIAS_OP_NAME", "bias_op_name"),
    opClass("TransposeConv3dOp"),

    text("ZIL_OP_TRANSPOSE", "Transpose"),
    param("ZIL_OP_TRANSPOSE_PARAM_PERM"),
    opClass("TransposeOp"),

    text("ZIL_OP_UN_PACK", "UnPack"),
    param("ZIL_OP_UN_PACK_PARAM_AXIS"),
    param("IR_OP_UN_PACK_PARAM_NUM"),
    opClass("UnpackOp"),
};

// Counts the kOrder entries whose kind lies between first and last inclusive, by the enum's
// declared order. With first equal to last it counts a single kind.
constexpr std::size_t countOf(OrderEntry::Kind first, OrderEntry::Kind last) {
  std::size_t count = 0;
  for (const OrderEntry& entry : kOrder) {
    if (entry.kind >= first && entry.kind <= last) ++count;
  }
  return count;
}

// Evaluated over kOrder at compile time, so adding or removing an opClass entry without changing
// 109 stops the build.
static_assert(countOf(OrderEntry::Kind::Class, OrderEntry::Kind::Class) == 109,
              "the module has 109 op classes");
// Text through Code covers all three constant kinds, so a new text, param or code entry means
// raising 594.
static_assert(countOf(OrderEntry::Kind::Text, OrderEntry::Kind::Code) == 594,
              "the module has 594 op constants");

// The value of a parameter constant: its name after "_PARAM_", in lower case.
std::string paramValue(const char* name) {
  const std::string_view text(name);
  // find returns the first _PARAM_. For ZIL_OP_ARGMAX_PARAM_KEEP_DIMS, at is 13.
  const std::size_t at = text.find("_PARAM_");
  // A param() entry without _PARAM_ is only caught here, when the module is defined, not at
  // compile time.
  if (at == std::string_view::npos) {
    throwError("defineOpClasses", "Parameter constant ", name, " has no _PARAM_ part");
  }
  // 7 is the length of _PARAM_; in the example the key starts at 20 and is KEEP_DIMS.
  std::string key(text.substr(at + 7));
  // Each char is passed as unsigned char, because std::tolower needs a value representable as
  // unsigned char. KEEP_DIMS becomes keep_dims; digits and underscores pass through unchanged.
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

// Maps a constant entry to its Python value: str for Text and Param, int for Code.
py::object constantValue(const OrderEntry& entry) {
  switch (entry.kind) {
    case OrderEntry::Kind::Text:
      // The stored value as given, with no rule applied.
      return py::str(entry.text);
    case OrderEntry::Kind::Param:
      // Derived from the name: ZIL_OP_CONCAT_PARAM_AXIS becomes "axis".
      return py::str(paramValue(entry.name));
    // Reached by Code entries. defineOpClasses never passes a Class entry here.
    default:
      return py::int_(entry.code);
  }
}

// Linear search over every row of every family, in registration order. The first row whose
// pythonName equals the name wins. A later row with the same name is therefore never defined and
// shows up in defineOpClasses' count check instead.
const OpClassRow* findRow(const std::vector<std::span<const OpClassRow>>& families,
                          std::string_view pythonName) {
  for (const auto& rows : families) {
    for (const OpClassRow& row : rows) {
      // The string_view is compared with the row's C string up to its terminator, so the match is
      // exact and case-sensitive.
      if (pythonName == row.pythonName) return &row;
    }
  }
  // No row has this name; the caller passes the entry over without error.
  return nullptr;
}

std::vector<std::span<const OpClassRow>>& familyList() {
  // A function-local static is built on first call. Family objects in different translation units
  // are constructed during static initialization in no specified order across files. This
  // guarantees the vector exists before any of them pushes to it.
  static std::vector<std::span<const OpClassRow>> families;
  return families;
}

}  // namespace

// Keeps only the span, so the rows must outlive the list. Each file's kRows is a namespace-scope
// constexpr array with static storage.
OpClassFamily::OpClassFamily(std::span<const OpClassRow> rows) { familyList().push_back(rows); }

// Read-only access for callers; registration goes only through the OpClassFamily constructor.
const std::vector<std::span<const OpClassRow>>& opClassFamilies() { return familyList(); }

// Expects every family object to be constructed before it runs. An exception part-way leaves the
// constants and classes set so far on the module.
void defineOpClasses(py::module_& module) {
  const auto& families = opClassFamilies();
  std::size_t rowCount = 0;
  // Total rows over all families, compared at the end with the number actually placed.
  for (const auto& rows : families) rowCount += rows.size();

  std::size_t registered = 0;
  for (const OrderEntry& entry : kOrder) {
    // Checked before each entry is set. Two constant entries sharing a name, or a constant whose
    // name the module already has, raise this error instead of overwriting.
    if (py::hasattr(module, entry.name)) {
      throwError("defineOpClasses", "Name ", entry.name, " is registered twice");
    }
    if (entry.kind != OrderEntry::Kind::Class) {
      // A plain module attribute, a str or an int.
      module.attr(entry.name) = constantValue(entry);
    } else if (const OpClassRow* row = findRow(families, entry.name)) {
      // The row carries its own define function and receives itself as the description to
      // register.
      row->define(module, *row);
      ++registered;
    }
  }
  // Example: a family holding a row FooOp with no opClass("FooOp") entry in kOrder leaves rowCount
  // one above registered, and the error reports 1 row.
  if (registered != rowCount) {
    throwError("defineOpClasses", rowCount - registered,
               " op class row(s) have no place in the module's order");
  }
}

}  // namespace modeltools::irgraph_wrapper_api
