"""The IR_OP_ and ZIL_OP_ module constants: names and values by the naming rule, its listed
departures, the value codes, and their places ahead of the op classes."""
import re

import pytest

import libPyGraphApi as m

NAMES = [name for name in vars(m) if name.startswith(("IR_OP_", "ZIL_OP_"))]
CONSTANTS = {name: getattr(m, name) for name in NAMES}
ORDER = list(vars(m))  # the module's attributes in registration order

# The names that do not follow the rule, with their values.
DEPARTURES = {
    "IR_OP_ARG_TYPE": "arg_type",
    "IR_OP_BOX_DECODER_TYPE": "BoxDecoder",
    "IR_OP_CONV_2D_BIAS_OP_NAME": "bias_op_name",
    "IR_OP_CONV_PARAM_BN_GAMMA": "gamma",
    "IR_OP_CONV_PARAM_BN_BETA": "beta",
    "IR_OP_CONV_3D_BIAS_OP_NAME": "bias_op_name",
    "IR_OP_ELTWISE_BINARY_PARAM_TYPE": "eltwise_type",
    "IR_OP_ELTWISE_TERNARY_PARAM_TYPE": "eltwise_type",
    "IR_OP_ELTWISE_UNARY_PARAM_TYPE": "eltwise_type",
    "IR_OP_NEURON_TYPE": "neuron_type",
    "IR_OP_POOL1D": "Pool1d",
    "IR_OP_POOL2D": "Pool",
    "IR_OP_POOL3D": "Pool3d",
    "IR_OP_POOL_TYPE": "pool_type",
    "IR_OP_POOL_PADDING_SIZE_STRATEGY": "padding_size_strategy",
    "IR_OP_POOL_P": "p",
    "IR_OP_REDUCE_PARAM_TYPE": "reduce_type",
    "ZIL_OP_RESIZE_BILINEAR_PARAM_ANTIALIAS": "antialias",
    "IR_OP_TRANSPOSE_CONV_1D_BIAS_OP_NAME": "bias_op_name",
    "IR_OP_TRANSPOSE_CONV_2D_BIAS_OP_NAME": "bias_op_name",
    "IR_OP_TRANSPOSE_CONV_3D_BIAS_OP_NAME": "bias_op_name",
}

# The three code lists numbered by the alphabetical order of their last name part.
ALPHABETICAL_CODES = ("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_",
                      "ZIL_OP_ELEMENT_WISE_NEURON_OPERATION_",
                      "ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_")


def constant_form(type_name):
    """F(t): "_" between a lower-case letter and an upper-case letter or digit, and between a
    digit and an upper-case letter; then upper case."""
    text = re.sub(r"(?<=[a-z])(?=[A-Z0-9])|(?<=[0-9])(?=[A-Z])", "_", type_name)
    return text.upper()


def split_prefix(name):
    prefix = "IR_OP_" if name.startswith("IR_OP_") else "ZIL_OP_"
    return prefix, name[len(prefix):]


# The forms of every type name (type constants hold mixed-case names, keys are lower case).
TYPE_FORMS = {constant_form(value) for value in CONSTANTS.values()
              if isinstance(value, str) and value[:1].isupper()}
PARAM_KEYS = {value for name, value in CONSTANTS.items()
              if isinstance(value, str) and "_PARAM_" in name}


@pytest.mark.parametrize("type_name, form", [
    ("BatchToSpace", "BATCH_TO_SPACE"), ("L2Norm", "L2_NORM"), ("GatherNd", "GATHER_ND"),
    ("UnPack", "UN_PACK"), ("Conv2d", "CONV_2D"), ("DepthWise_Conv1d", "DEPTH_WISE_CONV_1D"),
    ("TopK", "TOP_K"), ("Argmax", "ARGMAX"), ("Batchnorm", "BATCHNORM"),
    ("ReduceL2", "REDUCE_L2")])
def test_constant_form(type_name, form):
    assert constant_form(type_name) == form


def test_count_and_uniqueness():
    assert len(NAMES) == 594
    assert len(set(NAMES)) == len(NAMES)
    # No op class carries them as class attributes.
    for name in ("ConcatOp", "Conv2dOp", "MatMulOp", "IrOp"):
        assert not any(key.startswith(("IR_OP_", "ZIL_OP_")) for key in dir(getattr(m, name)))


def test_departures_are_exactly_listed():
    for name, value in DEPARTURES.items():
        assert CONSTANTS[name] == value, name


@pytest.mark.parametrize("name", sorted(n for n in NAMES if n not in DEPARTURES))
def test_every_constant_follows_the_rule(name):
    value = CONSTANTS[name]
    prefix, rest = split_prefix(name)
    if isinstance(value, str):
        assert type(value) is str
        if "_PARAM_" in rest:
            type_part, key = rest.split("_PARAM_")
            assert value == key.lower()
            assert type_part in TYPE_FORMS, f"{type_part} is no type constant's form"
        else:
            assert name == prefix + constant_form(value)
    else:
        # A value code: P + T + "_" + K + "_" + V, K one of the parameter keys.
        assert type(value) is int
        assert any(rest.startswith(form + "_" + key.upper() + "_")
                   for form in TYPE_FORMS for key in PARAM_KEYS), name


# The type names that carry a "_" of their own; in every other type constant each "_" of the name
# is one that F inserted.
UNDERSCORED_TYPE_NAMES = {"Eltwise_Binary", "Eltwise_Ternary", "Eltwise_Unary", "DepthWise_Conv1d"}


def type_name_is_canonical(value):
    """A capital first, never two capitals in a row, and "_" only in the listed names: for such
    names F has a single inverse ("ElementWiseFmod", not "ElementWiseFMod" or "elementWiseFmod",
    which give the same constant name)."""
    return (value[:1].isupper() and re.search(r"[A-Z]{2}", value) is None
            and ("_" not in value or value in UNDERSCORED_TYPE_NAMES))


@pytest.mark.parametrize("value, canonical", [
    ("ElementWiseFmod", True), ("Eltwise_Binary", True), ("L2Pool2d", True),
    ("ElementWiseFMod", False), ("concat", False), ("Eltwise_Mux", False), ("Conv_1d", False)])
def test_type_name_is_canonical(value, canonical):
    assert type_name_is_canonical(value) is canonical


def test_type_constant_values_are_fixed_by_their_names():
    # With the rule check above, this pins the value of every type constant letter for letter.
    types = {name: value for name, value in CONSTANTS.items()
             if isinstance(value, str) and "_PARAM_" not in name and name not in DEPARTURES}
    assert [value for value in types.values() if not type_name_is_canonical(value)] == []
    assert {value for value in types.values() if "_" in value} == UNDERSCORED_TYPE_NAMES


def code_runs():
    """The integer constants, in runs of consecutive registrations."""
    runs, current = [], []
    for name in ORDER:
        if name in CONSTANTS and type(CONSTANTS[name]) is int:
            current.append(name)
        elif current:
            runs.append(current)
            current = []
    return runs


def test_value_codes():
    runs = code_runs()
    assert sum(len(run) for run in runs) == sum(type(v) is int for v in CONSTANTS.values())
    for run in runs:
        values = [CONSTANTS[name] for name in run]
        prefix = next((p for p in ALPHABETICAL_CODES if run[0].startswith(p)), None)
        if prefix is None:
            assert values == list(range(len(run))), run
        else:
            parts = [name[len(prefix):] for name in run]
            assert values == [sorted(parts).index(part) for part in parts], run


@pytest.mark.parametrize("name, value", [
    ("ZIL_OP_CONCAT", "Concat"), ("ZIL_OP_BUFFER_MODE_NON_BLOCKING_RIGHT", 2),
    ("ZIL_OP_ARGMAX_PARAM_AXIS", "axis"), ("ZIL_OP_ARGMIN_PARAM_AXIS", "axis"),
    ("ZIL_OP_INSTANCE_NORM_REGION_ACROSS_ALL", 2), ("ZIL_OP_BATCH_TO_SPACE", "BatchToSpace"),
    ("IR_OP_RESHAPE_PARAM_SHAPE", "shape"), ("IR_OP_UN_PACK_PARAM_NUM", "num"),
    ("ZIL_OP_CONV_3D_PARAM_REUSE_SPARSE_INDICIES", "reuse_sparse_indicies"),
    ("ZIL_OP_CONV_2D_PARAM_REUSE_SPARSE_INDICES", "reuse_sparse_indices"),
    ("IR_OP_DEPTH_WISE_CONV_1D", "DepthWise_Conv1d"),
    ("ZIL_OP_DEPTH_WISE_CONV_2D", "DepthWiseConv2d"),
    ("IR_OP_ELTWISE_BINARY", "Eltwise_Binary"),
    ("ZIL_OP_ELEMENT_WISE_BINARY", "ElementWiseBinary"),
    ("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_FMOD", 5),
    ("ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_MOD", 12),
    ("ZIL_OP_ELEMENT_WISE_NEURON_OPERATION_SIGMOID", 6),
    ("ZIL_OP_ELEMENT_WISE_NEURON_OPERATION_RELU", 4),
    ("ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_RECIPROCAL", 10),
    ("ZIL_OP_ELEMENT_WISE_SOFTPLUS", "ElementWiseSoftplus"),
    ("ZIL_OP_ELEMENT_WISE_SQUARED_DIFFERENCE", "ElementWiseSquaredDifference"),
    ("ZIL_OP_RELU_MIN_MAX", "ReluMinMax"), ("IR_OP_TANH_PARAM_ALPHA", "alpha"),
    ("ZIL_OP_RANDOM_UNIFORM_LIKE", "RandomUniformLike"), ("ZIL_OP_TOP_K", "TopK"),
    ("ZIL_OP_SCATTER_ND", "ScatterNd"), ("IR_OP_REDUCE_L2", "ReduceL2"),
    ("IR_OP_RANDOM_NORMAL_LIKE_PARAM_DTYPE", "dtype"), ("ZIL_OP_PAD_SCHEME_EDGE", 3),
    ("ZIL_OP_PAD_PARAM_PAD_CONSTANT_VALUE", "pad_constant_value"), ("ZIL_OP_STFT", "Stft"),
    ("ZIL_OP_EXTRACT_PATCHES_PADDING_SAME", 1), ("ZIL_OP_GRID_SAMPLE_PADDING_MODE_REFLECTION", 2),
    ("ZIL_OP_GRU_DIRECTION_FORWARD", 0), ("ZIL_OP_LSTM_DIRECTION_REVERSE", 1),
    ("IR_OP_MERGED_WEIGHTS_GRU", "MergedWeightsGru"), ("IR_OP_ROLLED_LSTM", "RolledLstm"),
    ("ZIL_OP_MAT_MUL", "MatMul"), ("IR_OP_INVERSE", "Inverse"), ("ZIL_OP_RMS_NORM", "RmsNorm")])
def test_values_from_the_parts(name, value):
    assert CONSTANTS[name] == value and type(CONSTANTS[name]) is type(value)


# Runs of known length: first and last name of the run, and its length.
@pytest.mark.parametrize("first, last, length", [
    ("IR_OP_ELTWISE_BINARY", "ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_XOR", 44),
    ("ZIL_OP_ELEMENT_WISE_NEURON", "ZIL_OP_ELEMENT_WISE_NEURON_PARAM_THRESHOLD", 16),
    ("IR_OP_ELTWISE_UNARY", "ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_SQRT", 36),
    ("IR_OP_NEURON", "IR_OP_TANH_PARAM_BETA", 15),
    ("IR_OP_REDUCE", "IR_OP_REDUCE_L2_PARAM_KEEP_DIMS", 22),
])
def test_run_lengths(first, last, length):
    assert ORDER.index(last) - ORDER.index(first) + 1 == length


# Each registered op class stands right after its own run (the first and last constant of it),
# or right after the class before it when it has none.
@pytest.mark.parametrize("cls, first, last", [
    ("ConcatOp", "ZIL_OP_CONCAT", "ZIL_OP_CONCAT_PARAM_AXIS"),
    ("ConvOp", None, "CollectRpnProposalsOp"),
    ("AxisAlignedBboxTransformOp", "ZIL_OP_AXIS_ALIGNED_BBOX_TRANSFORM",
     "ZIL_OP_AXIS_ALIGNED_BBOX_TRANSFORM_PARAM_WEIGHTS"),
    ("BatchPermutationOp", "ZIL_OP_BATCH_PERMUTATION", "ZIL_OP_BATCH_PERMUTATION"),
    ("BoxDecoderOp", "IR_OP_BOX_DECODER_TYPE", "IR_OP_BOX_DECODER_PARAM_SCALE_W"),
    ("BoxWithNmsLimitOp", "ZIL_OP_BOX_WITH_NMS_LIMIT", "ZIL_OP_BOX_WITH_NMS_LIMIT_PARAM_SIGMA"),
    ("CollectRpnProposalsOp", "ZIL_OP_COLLECT_RPN_PROPOSALS",
     "ZIL_OP_COLLECT_RPN_PROPOSALS_PARAM_POST_NMS_TOP"),
    ("DetectionOutputOp", "ZIL_OP_DETECTION_OUTPUT", "IR_OP_DETECTION_OUTPUT_PARAM_KEEP_TOP_K"),
    ("DistributeFpnProposalsOp", "ZIL_OP_DISTRIBUTE_FPN_PROPOSALS",
     "ZIL_OP_DISTRIBUTE_FPN_PROPOSALS_PARAM_ROI_CANONICAL_LEVEL"),
    ("GenerateProposalsOp", "ZIL_OP_GENERATE_PROPOSALS",
     "ZIL_OP_GENERATE_PROPOSALS_PARAM_BBOX_XFORM_CLIP"),
    ("MultiClassNmsOp", "ZIL_OP_MULTI_CLASS_NMS",
     "IR_OP_MULTI_CLASS_NMS_PARAM_MAX_DETECTIONS_PER_CLASS"),
    ("CombinedNmsOp", "ZIL_OP_COMBINED_NMS", "ZIL_OP_COMBINED_NMS_PARAM_CLIP_BOXES"),
    ("NonMaxSuppressionOp", "ZIL_OP_NON_MAX_SUPPRESSION",
     "ZIL_OP_NON_MAX_SUPPRESSION_PARAM_MAX_BOXES_SELECTED"),
    ("BaseConv1dOp", None, "ConvOp"),
    ("BaseConv3dOp", None, "BaseConv2dOp"),
    ("Conv1dOp", "IR_OP_CONV_1D", "IR_OP_CONV_1D_PARAM_BIAS_OP_NAME"),
    ("Conv2dOp", "ZIL_OP_CONV_2D", "ZIL_OP_CONV_2D_PARAM_REUSE_SPARSE_INDICES"),
    ("DepthwiseConv1dOp", "IR_OP_DEPTH_WISE_CONV_1D",
     "IR_OP_DEPTH_WISE_CONV_1D_PARAM_PADDING_SIZE_STRATEGY"),
    ("DepthwiseConv2dOp", "ZIL_OP_DEPTH_WISE_CONV_2D", "ZIL_OP_DEPTH_WISE_CONV_2D_PARAM_DILATION"),
    ("Conv3dOp", "ZIL_OP_CONV_3D", "IR_OP_CONV_3D_BIAS_OP_NAME"),
    ("ElementWiseMuxOp", "ZIL_OP_ELEMENT_WISE_MUX", "ZIL_OP_ELEMENT_WISE_MUX"),
    ("ElementwiseBinaryOp", "IR_OP_ELTWISE_BINARY", "ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_XOR"),
    ("ElementwiseTernaryOp", "IR_OP_ELTWISE_TERNARY", "ZIL_OP_ELEMENT_WISE_SELECT"),
    ("InverseOp", "IR_OP_INVERSE", "IR_OP_INVERSE"),
    ("MatMulOp", "ZIL_OP_MAT_MUL", "ZIL_OP_MAT_MUL_PARAM_TRANSPOSE_IN1"),
    ("ReshapeOp", "ZIL_OP_RESHAPE", "IR_OP_RESHAPE_PARAM_SHAPE"),
    ("TransposeOp", "ZIL_OP_TRANSPOSE", "ZIL_OP_TRANSPOSE_PARAM_PERM"),
])
def test_constants_stand_before_their_class(cls, first, last):
    at = ORDER.index(cls)
    assert ORDER[at - 1] == last
    if first is not None:
        run = ORDER[ORDER.index(first):at]
        assert all(name in CONSTANTS for name in run)


def test_constants_of_unregistered_classes_keep_their_places():
    # ArgOp's run opens the op constants right after IrOp and UnpackOp's closes them, whether
    # or not those classes are registered.
    first = ORDER.index("IrOp") + 1
    assert ORDER[first:first + 3] == ["IR_OP_ARG", "IR_OP_ARG_TYPE", "ZIL_OP_ARGMAX"]
    ops = [name for name in ORDER if name in CONSTANTS]
    assert ops[-3:] == ["ZIL_OP_UN_PACK", "ZIL_OP_UN_PACK_PARAM_AXIS", "IR_OP_UN_PACK_PARAM_NUM"]
    assert ORDER.index("IR_OP_UN_PACK_PARAM_NUM") < ORDER.index("IrTensorShape")
