"""Detection op classes from Python: box transforms, NMS, detection output and proposals. Shapes
and data types through IrGraph.add_op, constructor rules, NONTRIVIAL marking and properties."""
import numpy as np
import pytest

import libPyGraphApi as m
from opclasses_support import (DT, USAGE, assert_same, attrs_of, check_first_read, check_read_only,
                               error, own_properties, property_params)

F32, I32, U32, U8 = (DT.ZIL_DATATYPE_FLOAT_32, DT.ZIL_DATATYPE_INT_32, DT.ZIL_DATATYPE_UINT_32,
                     DT.ZIL_DATATYPE_UINT_8)
NONTRIVIAL = m.AxisFormat.NONTRIVIAL
UNSET = m.AxisFormat.NOT_YET_DEFINED
CORE, SUPPL, LEGACY = (USAGE.IR_ATTR_USAGE_CORE, USAGE.IR_ATTR_USAGE_SUPPLEMENTAL,
                       USAGE.IR_ATTR_USAGE_LEGACY)


def f32(name, values, dims=None):
    array = np.array(values, np.float32)
    return m.IrStaticTensor(name, list(array.shape) if dims is None else dims, array, F32)


# The entries (for attrs_of) each class needs at the least, its required keys in checking order.
MINIMAL = {
    "AxisAlignedBboxTransformOp": (lambda: {}, []),
    "BatchPermutationOp": (lambda: {}, []),
    "BoxDecoderOp": (lambda: dict(scale_y=("Float", 10.0), scale_x=("Float", 10.0),
                                  scale_h=("Float", 5.0), scale_w=("Float", 5.0)),
                     ["scale_y", "scale_x", "scale_h", "scale_w"]),
    "BoxWithNmsLimitOp": (lambda: dict(nms_kernel_method=("Int32", 0),
                                       nms_score_threshold=("Float", 0.25),
                                       iou_threshold=("Float", 0.5), sigma=("Float", 0.75)),
                          ["nms_kernel_method", "nms_score_threshold", "iou_threshold",
                           "sigma"]),
    "CollectRpnProposalsOp": (lambda: {}, []),
    "DetectionOutputOp": (lambda: dict(delta_scaling_factors=f32("d", [10, 10, 5, 5]),
                                       confidence_threshold=("Float", 0.25),
                                       iou_threshold=("Float", 0.5),
                                       detection_limit=("Int32", 100)),
                          ["delta_scaling_factors", "confidence_threshold", "iou_threshold",
                           "detection_limit"]),
    "DistributeFpnProposalsOp": (lambda: {}, []),
    "GenerateProposalsOp": (lambda: dict(img_size_ratio=f32("r", [16, 16]),
                                         iou_threshold=("Float", 0.5),
                                         pre_nms_limit=("Uint32", 6000),
                                         post_nms_limit=("Uint32", 300)),
                            ["img_size_ratio", "iou_threshold"]),
    "MultiClassNmsOp": (lambda: dict(iou_threshold=("Float", 0.5),
                                     max_total_detections=("Uint32", 20)),
                        ["iou_threshold", "max_total_detections"]),
    "CombinedNmsOp": (lambda: dict(max_boxes_per_class=("Uint32", 10),
                                   max_total_boxes=("Uint32", 50), iou_threshold=("Float", 0.5)),
                      ["max_boxes_per_class", "max_total_boxes", "iou_threshold"]),
    "NonMaxSuppressionOp": (lambda: dict(iou_threshold=("Float", 0.5)), ["iou_threshold"]),
}


def make(name, **extra):
    entries = MINIMAL[name][0]()
    entries.update(extra)
    attrs = attrs_of(**entries)
    return getattr(m, name)("op", attrs), attrs


def add(op, inputs, outputs, order=m.IrAxisOrder):
    """The graph after add_op of op over inputs (dims, or (dims, data type)) and `outputs` new
    outputs named o0, o1, ..."""
    graph = m.IrGraph("g", order())
    names = []
    for index, spec in enumerate(inputs):
        dims, data_type = spec if isinstance(spec, tuple) else (spec, F32)
        graph.add_tensor(f"i{index}", dims, data_type, quantizable=data_type == F32)
        names.append(f"i{index}")
    graph.add_op(op, names, [f"o{i}" for i in range(outputs)])
    return graph


def output_dims(graph, count):
    return [graph.get_tensor(f"o{i}").dims() for i in range(count)]


def linked(op, inputs=(), outputs=()):
    """op linked by hand to fresh tensors of the given dims (no graph, no inference)."""
    made = [m.IrTensor(f"t{i}", dims) for i, dims in enumerate(list(inputs) + list(outputs))]
    op.set_input_tensors(made[:len(inputs)])
    op.set_output_tensors(made[len(inputs):])
    return made


# ---- Classes and construction ----------------------------------------------------------------

TYPES = {
    "AxisAlignedBboxTransformOp": ("AxisAlignedBboxTransform", "ZIL_OP_AXIS_ALIGNED_BBOX_TRANSFORM"),
    "BatchPermutationOp": ("BatchPermutation", "ZIL_OP_BATCH_PERMUTATION"),
    "BoxDecoderOp": ("BoxDecoder", "IR_OP_BOX_DECODER_TYPE"),
    "BoxWithNmsLimitOp": ("BoxWithNmsLimit", "ZIL_OP_BOX_WITH_NMS_LIMIT"),
    "CollectRpnProposalsOp": ("CollectRpnProposals", "ZIL_OP_COLLECT_RPN_PROPOSALS"),
    "DetectionOutputOp": ("DetectionOutput", "ZIL_OP_DETECTION_OUTPUT"),
    "DistributeFpnProposalsOp": ("DistributeFpnProposals", "ZIL_OP_DISTRIBUTE_FPN_PROPOSALS"),
    "GenerateProposalsOp": ("GenerateProposals", "ZIL_OP_GENERATE_PROPOSALS"),
    "MultiClassNmsOp": ("MultiClassNms", "ZIL_OP_MULTI_CLASS_NMS"),
    "CombinedNmsOp": ("CombinedNms", "ZIL_OP_COMBINED_NMS"),
    "NonMaxSuppressionOp": ("NonMaxSuppression", "ZIL_OP_NON_MAX_SUPPRESSION"),
}


@pytest.mark.parametrize("name", list(TYPES))
def test_class_type_docstring_and_shared_map(name):
    cls = getattr(m, name)
    assert [base.__name__ for base in cls.__bases__] == ["IrOp"]
    assert cls.__doc__ == f"Class for representing a {name}"
    op, attrs = make(name)
    assert op.type == TYPES[name][0] == getattr(m, TYPES[name][1])
    assert op.attrs is attrs
    assert error(TypeError, lambda: cls("op", None)) == (
        f"{name}: The attributes of op op must be an IrAttributes object, not None")


@pytest.mark.parametrize("name", [n for n, row in MINIMAL.items() if row[1]])
def test_required_keys_are_checked_in_order(name):
    required = MINIMAL[name][1]
    for index, key in enumerate(required):
        entries = MINIMAL[name][0]()
        for missing in required[index:]:
            del entries[missing]  # the first missing one is named
        assert error(RuntimeError, lambda: getattr(m, name)("op", attrs_of(**entries))) == (
            f"assertAttrExists: Attribute: {key} not present.")


def test_defaults_written_before_a_failing_check_stay_in_the_map():
    attrs = attrs_of(img_size_ratio=f32("r", [16, 16]))
    with pytest.raises(RuntimeError):
        m.GenerateProposalsOp("op", attrs)
    assert sorted(attrs.list_names()) == ["img_size_ratio", "min_size", "post_nms_limit",
                                          "pre_nms_limit"]


# (class, key, data type, value, usage) of the defaults the constructors write.
@pytest.mark.parametrize("name, key, data_type, value, usage", [
    ("BoxWithNmsLimitOp", "score_threshold", F32, 0.0, CORE),
    ("BoxWithNmsLimitOp", "pre_nms_limit", I32, -1, CORE),
    ("CombinedNmsOp", "score_threshold", F32, 0.0, CORE),
    ("CombinedNmsOp", "pad_per_class", DT.ZIL_DATATYPE_BOOL_8, False, CORE),
    ("CombinedNmsOp", "clip_boxes", DT.ZIL_DATATYPE_BOOL_8, False, CORE),
    ("NonMaxSuppressionOp", "score_threshold", F32, 0.0, CORE),
    ("NonMaxSuppressionOp", "max_boxes_selected", I32, 0, CORE),
    ("MultiClassNmsOp", "score_threshold", F32, 0.0, CORE),
    ("MultiClassNmsOp", "soft_nms_sigma", F32, 0.0, CORE),
    ("MultiClassNmsOp", "max_detections_per_class", U32, 20, SUPPL),
    ("DetectionOutputOp", "nms_type", U32, 0, CORE),
    ("DetectionOutputOp", "background_class_idx", I32, 0, CORE),
    ("DetectionOutputOp", "use_bg_in_nms", DT.ZIL_DATATYPE_BOOL_8, False, CORE),
    ("DetectionOutputOp", "output_background", DT.ZIL_DATATYPE_BOOL_8, True, CORE),
    ("DetectionOutputOp", "share_location", DT.ZIL_DATATYPE_BOOL_8, True, CORE),
    ("DetectionOutputOp", "nms_eta", F32, 1.0, CORE),
    ("GenerateProposalsOp", "min_size", F32, 0.0, CORE),
    ("GenerateProposalsOp", "bbox_xform_clip", DT.ZIL_DATATYPE_BOOL_8, False, CORE),
    ("GenerateProposalsOp", "correct_transform_coords", DT.ZIL_DATATYPE_BOOL_8, True, LEGACY),
    ("CollectRpnProposalsOp", "rpn_min_level", U32, 2, CORE),
    ("CollectRpnProposalsOp", "rpn_max_level", U32, 6, CORE),
    ("CollectRpnProposalsOp", "post_nms_top", U32, 2000, CORE),
    ("DistributeFpnProposalsOp", "roi_max_level", U32, 5, CORE),
    ("DistributeFpnProposalsOp", "roi_min_level", U32, 2, CORE),
    ("DistributeFpnProposalsOp", "roi_canonical_scale", U32, 224, CORE),
    ("DistributeFpnProposalsOp", "roi_canonical_level", U32, 4, CORE),
])
def test_defaults_land_in_the_callers_map(name, key, data_type, value, usage):
    _, attrs = make(name)
    assert attrs.get_data_type(key) == data_type
    getter = {F32: attrs.get_float, I32: attrs.get_int32, U32: attrs.get_uint32,
              DT.ZIL_DATATYPE_BOOL_8: attrs.get_bool}[data_type]
    assert getter(key) == value
    usage_test = {CORE: attrs.is_core_attr, SUPPL: attrs.is_suppl_attr,
                  LEGACY: attrs.is_legacy_attr}[usage]
    assert usage_test(key)


def test_present_values_are_kept_whatever_their_type():
    _, attrs = make("BoxWithNmsLimitOp", pre_nms_limit=("Uint32", 7))
    assert attrs.get_uint32("pre_nms_limit") == 7
    _, attrs = make("MultiClassNmsOp", max_detections_per_class=("Int32", 3))
    assert attrs.get_int32("max_detections_per_class") == 3
    _, attrs = make("GenerateProposalsOp")
    assert (attrs.get_uint32("pre_nms_limit"), attrs.get_uint32("post_nms_limit")) == (6000, 300)


def test_bbox_transform_weights_default():
    op, attrs = make("AxisAlignedBboxTransformOp")
    weights = attrs.get_static_tensor("weights")
    assert (weights.name(), weights.dims(), weights.data_type()) == ("weights", [4], F32)
    assert attrs.is_core_attr("weights")
    np.testing.assert_array_equal(op.weights, np.ones(4, np.float32))
    own = f32("mine", [1, 2, 3, 4, 5])
    _, attrs = make("AxisAlignedBboxTransformOp", weights=own)
    assert attrs.get_static_tensor("weights").name() == "mine"


def test_multi_class_nms_reads_max_total_detections_as_uint32():
    assert error(RuntimeError, lambda: make("MultiClassNmsOp",
                                            max_total_detections=("Int32", 20))) == (
        "getAttr: Invalid requested type: ZIL_DATATYPE_UINT_32 for attr: max_total_detections "
        "with type: ZIL_DATATYPE_INT_32")


# ---- Shapes and data types through add_op ----------------------------------------------------

NMS_INPUTS = [[100, 8], [100, 2], [100], [3]]
RPN_LEVELS = [[100, 5], [50, 5], [25, 5], [13, 5], [7, 5]]
RPN_SCORES = [[100], [50], [25], [13], [7]]

# (class, extra attributes, inputs, output count, output dims)
SHAPES = [
    ("AxisAlignedBboxTransformOp", {}, [[6, 5], [6, 8], [2, 3], [2]], 1, [[6, 8]]),
    ("AxisAlignedBboxTransformOp", {}, [[6, 5], [6, 8], [2, 3], [2]], 2, [[6, 8], [2]]),
    ("BatchPermutationOp", {}, [[8, 3, 4], [5]], 1, [[5, 3, 4]]),
    ("BoxDecoderOp", {}, [[1, 10, 4], [1, 10, 4]], 1, [[1, 10, 4]]),
    ("BoxWithNmsLimitOp", {}, NMS_INPUTS, 7,
     [[100, 4], [100], [100], [100], [3], [100], [2]]),
    ("BoxWithNmsLimitOp", dict(pre_nms_limit=("Int32", 50)), NMS_INPUTS, 7,
     [[50, 4], [50], [50], [50], [3], [50], [2]]),
    ("BoxWithNmsLimitOp", dict(pre_nms_limit=("Int32", 200)), NMS_INPUTS[:3], 4,
     [[100, 4], [100], [100], [100]]),
    ("BoxWithNmsLimitOp", dict(pre_nms_limit=("Int32", 0)), NMS_INPUTS, 4,
     [[0, 4], [0], [0], [0]]),
    ("CombinedNmsOp", {}, [[2, 100, 1, 4], [2, 100, 3]], 4, [[2, 50, 4], [2, 50], [2, 50], [2]]),
    ("CombinedNmsOp", dict(pad_per_class=("Bool", True)), [[2, 100, 1, 4], [2, 100, 3]], 4,
     [[2, 30, 4], [2, 30], [2, 30], [2]]),
    ("CombinedNmsOp", dict(pad_per_class=("Bool", True), max_boxes_per_class=("Uint32", 20)),
     [[2, 100, 1, 4], [2, 100, 3]], 4, [[2, 50, 4], [2, 50], [2, 50], [2]]),
    ("NonMaxSuppressionOp", dict(max_boxes_selected=("Int32", -1)), [[2, 100, 4], [2, 3, 100]],
     1, [[600, 3]]),
    ("NonMaxSuppressionOp", dict(max_boxes_selected=("Int32", -1)), [[2, 100, 4], [2, 3, 100]],
     2, [[600, 3], [2]]),
    ("NonMaxSuppressionOp", {}, [[2, 100, 4], [2, 3, 100]], 1, [[0, 3]]),
    ("NonMaxSuppressionOp", dict(max_boxes_selected=("Int32", 10)), [[2, 100, 4], [2, 3, 100]],
     1, [[60, 3]]),
    ("MultiClassNmsOp", {}, [[1, 100, 4], [1, 100, 5]], 4, [[1, 20, 4], [1, 20], [1, 20], [1]]),
    ("MultiClassNmsOp", {}, [[1, 100, 4], [1, 100, 5], [1, 100, 7], [100, 7], [100]], 7,
     [[1, 20, 4], [1, 20], [1, 20], [1], [1, 20, 7], [20, 7], [20]]),
    ("DetectionOutputOp", {}, [[2, 1000, 21], [2, 1000, 4], [1000, 4]], 4,
     [[2, 100], [2, 100, 4], [2, 100], [2]]),
    ("DetectionOutputOp", dict(detection_limit=("Int32", -1)), [[2, 1000, 21]], 4,
     [[2, 1000], [2, 1000, 4], [2, 1000], [2]]),
    ("DetectionOutputOp", {}, [[2, 1000, 21]], 1, [[2, 1, 0, 7]]),
    ("GenerateProposalsOp", {}, [[1, 4, 4, 3], [1, 4, 4, 12], [3, 4], [1, 3]], 3,
     [[300], [300, 4], [300]]),
    ("GenerateProposalsOp", dict(post_nms_limit=("Uint32", 4294967295)),
     [[1, 4, 4, 3], [1, 4, 4, 12], [3, 4], [1, 3]], 3, [[6000], [6000, 4], [6000]]),
    ("CollectRpnProposalsOp", {}, RPN_LEVELS + RPN_SCORES, 1, [[195, 5]]),
    ("CollectRpnProposalsOp", dict(post_nms_top=("Uint32", 100)), RPN_LEVELS + RPN_SCORES, 1,
     [[100, 5]]),
    ("CollectRpnProposalsOp", {}, RPN_LEVELS + RPN_SCORES + [[9]], 1, [[195, 5]]),
    ("CollectRpnProposalsOp", dict(rpn_min_level=("Uint32", 3), rpn_max_level=("Uint32", 3)),
     [[4, 5], [4]], 1, [[4, 5]]),
    ("DistributeFpnProposalsOp", {}, [[1000, 5]], 5, [[1000]] + [[1000, 5]] * 4),
    ("DistributeFpnProposalsOp", dict(roi_max_level=("Uint32", 2)), [[7, 4]], 2, [[7], [7, 4]]),
]


@pytest.mark.parametrize("name, extra, inputs, count, dims", SHAPES,
                         ids=[f"{row[0]}-{i}" for i, row in enumerate(SHAPES)])
def test_output_shapes(name, extra, inputs, count, dims):
    op, _ = make(name, **extra)
    graph = add(op, inputs, count)
    assert output_dims(graph, count) == dims
    assert [s.dims() for s in op.infer_output_shapes(m.OnnxAxisOrder(), count)] == dims


def test_canonicalisation_rewrites_the_index_attributes():
    op, attrs = make("NonMaxSuppressionOp", max_boxes_selected=("Int32", -1))
    assert op.max_boxes_selected == -1
    add(op, [[2, 100, 4], [2, 3, 100]], 1)
    assert (attrs.get_data_type("max_boxes_selected"), attrs.get_uint32("max_boxes_selected")) == (
        U32, 100)
    assert op.max_boxes_selected == 100 and attrs.is_core_attr("max_boxes_selected")
    assert error(RuntimeError, lambda: op.canonicalize_op(1)) == (
        "getAttr: Invalid requested type: ZIL_DATATYPE_INT_32 for attr: max_boxes_selected "
        "with type: ZIL_DATATYPE_UINT_32")

    for value, expected in ((-1, 21), (0, 0), (3, 3)):
        op, attrs = make("DetectionOutputOp", background_class_idx=("Int32", value))
        assert op.background_class_idx == value
        add(op, [[2, 1000, 21]], 4)
        assert attrs.get_data_type("background_class_idx") == U32
        assert attrs.get_uint32("background_class_idx") == op.background_class_idx == expected


def test_nms_shapes_need_the_canonical_count():
    op, _ = make("NonMaxSuppressionOp")
    kept = linked(op, [[2, 100, 4], [2, 3, 100]])  # noqa: F841 (ops link weakly)
    assert error(RuntimeError, lambda: op.infer_output_shapes(m.IrAxisOrder(), 1)) == (
        "getAttr: Invalid requested type: ZIL_DATATYPE_UINT_32 for attr: max_boxes_selected "
        "with type: ZIL_DATATYPE_INT_32")


# (class, extra attributes, inputs, output count, exception, text)
REFUSALS = [
    ("AxisAlignedBboxTransformOp", {}, [[6, 5], [6, 8], [2, 3]], 1, RuntimeError,
     "inferOutputShapes: AxisAlignedBboxTransformOp op error: Expected "
     "AxisAlignedBboxTransformOp with 4 inputs, got 3."),
    ("AxisAlignedBboxTransformOp", {}, [[6, 5], [6, 8], [2, 3], [2]], 3, RuntimeError,
     "inferOutputShapes: AxisAlignedBboxTransformOp op error: Expected "
     "AxisAlignedBboxTransformOp with 1 or 2 outputs, got 3."),
    ("AxisAlignedBboxTransformOp", {}, [[6, 5], [6, 8], [2, 3], []], 2, IndexError,
     "inferOutputShapes: AxisAlignedBboxTransformOp op error: Input 3 has rank 0, but its "
     "extent 0 is needed."),
    ("BatchPermutationOp", {}, [[8, 3], []], 1, IndexError,
     "inferOutputShapes: BatchPermutationOp op error: Input 1 has rank 0, but its extent 0 is "
     "needed."),
    ("BatchPermutationOp", {}, [[8, 3]], 1, ValueError,
     "inferOutputShapes: Op op of type BatchPermutation needs at least 2 inputs, but has 1."),
    ("BoxWithNmsLimitOp", {}, NMS_INPUTS[:2], 4, RuntimeError,
     "inferOutputShapes: BoxWithNmsLimitOp op error: Expected BoxWithNmsLimitOp with 3 or 4 "
     "inputs, got 2."),
    ("BoxWithNmsLimitOp", {}, NMS_INPUTS, 5, RuntimeError,
     "inferOutputShapes: BoxWithNmsLimitOp op error: Expected BoxWithNmsLimitOp with 4 or 7 "
     "outputs, got 5."),
    # Without the batch splits the op knows four shapes only: add_op refuses seven names.
    ("BoxWithNmsLimitOp", {}, NMS_INPUTS[:3], 7, RuntimeError,
     "addOp: Op op produced 4 output shapes but has 7 outputs."),
    ("BoxWithNmsLimitOp", dict(pre_nms_limit=("Uint32", 5)), NMS_INPUTS, 4, RuntimeError,
     "getAttr: Invalid requested type: ZIL_DATATYPE_INT_32 for attr: pre_nms_limit with type: "
     "ZIL_DATATYPE_UINT_32"),
    ("CombinedNmsOp", {}, [[2, 100, 1, 4], [2, 100]], 4, IndexError,
     "inferOutputShapes: CombinedNmsOp op error: Input 1 has rank 2, but its extent 2 is "
     "needed."),
    ("MultiClassNmsOp", {}, [[1, 100, 4], [1, 100, 5], [3, 7]], 5, RuntimeError,
     "inferOutputShapes: Unable to determine feature output shape for nms + gather layer op. "
     "Input feature dims must start with either [batch, num_boxes] or [num_boxes] to be "
     "processed as nms feature"),
    ("MultiClassNmsOp", {}, [[1, 100, 4], [1, 100, 5], []], 5, RuntimeError,
     "inferOutputShapes: Unable to determine feature output shape for nms + gather layer op. "
     "Input feature dims must start with either [batch, num_boxes] or [num_boxes] to be "
     "processed as nms feature"),
    ("DetectionOutputOp", {}, [[2, 1000]], 4, IndexError,
     "canonicalizeOp: DetectionOutputOp op error: Input 0 has rank 2, but its extent 2 is "
     "needed."),
    ("GenerateProposalsOp", dict(pre_nms_limit=("Uint32", 4294967295),
                                 post_nms_limit=("Uint32", 4294967295)),
     [[1, 4, 4, 3], [1, 4, 4, 12], [3, 4], [1, 3]], 3, OverflowError,
     "addOp: Output o1 of op op would have shape IrTensorShape(dims = [4294967295,4] , "
     "dy_axes=[]) whose number of elements does not fit in 32 bits"),
    ("CollectRpnProposalsOp", {}, RPN_LEVELS + RPN_SCORES[:3], 1, RuntimeError,
     "inferOutputShapes: CollectRpnProposalsOp op error: Number of in[1..4] provided must equal "
     "rpn_max_level - rpn_min_level"),
    ("CollectRpnProposalsOp", {}, RPN_LEVELS + RPN_SCORES, 2, RuntimeError,
     "inferOutputShapes: CollectRpnProposalsOp op error: Expected CollectRpnProposalsOp with 1 "
     "outputs, got 2."),
    ("CollectRpnProposalsOp", dict(rpn_max_level=("Uint32", 2)), [[], [4]], 1, IndexError,
     "inferOutputShapes: CollectRpnProposalsOp op error: Input 0 has rank 0, but its extent 0 "
     "is needed."),
    ("DistributeFpnProposalsOp", {}, [[1000, 5]], 4, RuntimeError,
     "inferOutputShapes: DistributeFpnProposalsOp op error: Expected DistributeFpnProposalsOp "
     "with 5 outputs, got 4."),
    ("DistributeFpnProposalsOp", {}, [[1000, 5], [4]], 5, RuntimeError,
     "inferOutputShapes: DistributeFpnProposalsOp op error: Expected DistributeFpnProposalsOp "
     "with only 1 inputs, got 2."),
    ("DistributeFpnProposalsOp", {}, [[1000, 6]], 5, RuntimeError,
     "inferOutputShapes: DistributeFpnProposalsOp op error: Expected DistributeFpnProposalsOp "
     "input[0] dim to be 4 or 5, got 6."),
    ("DistributeFpnProposalsOp", {}, [[1000]], 5, IndexError,
     "inferOutputShapes: DistributeFpnProposalsOp op error: Input 0 has rank 1, but its extent "
     "1 is needed."),
]


@pytest.mark.parametrize("name, extra, inputs, count, exc, text", REFUSALS,
                         ids=[f"{row[0]}-{i}" for i, row in enumerate(REFUSALS)])
def test_refusals_leave_the_graph_unchanged(name, extra, inputs, count, exc, text):
    op, _ = make(name, **extra)
    graph = m.IrGraph("g", m.IrAxisOrder())
    for index, dims in enumerate(inputs):
        graph.add_tensor(f"i{index}", dims)
    names = [f"i{i}" for i in range(len(inputs))]
    assert error(exc, lambda: graph.add_op(op, names, [f"o{i}" for i in range(count)])) == text
    assert graph.get_ops() == [] and not graph.has_tensor("o0")


# (class, extra attributes, inputs, output count, data types add_op gives the outputs)
DEFAULT_TYPES = [
    ("DetectionOutputOp", {}, [([2, 1000, 21], U8)], 4, [U8, F32, I32, U32]),
    ("DetectionOutputOp", {}, [([2, 1000, 21], U8)], 1, [U8]),
    ("GenerateProposalsOp", {}, [([1, 4, 4, 3], U8), [1, 4, 4, 12], [3, 4], ([1, 3], I32)], 3,
     [U8, I32, I32]),
    ("NonMaxSuppressionOp", {}, [([2, 100, 4], U8), [2, 3, 100]], 2, [I32, U32]),
    ("MultiClassNmsOp", {}, [([1, 100, 4], U8), [1, 100, 5]], 4, [F32, F32, I32, U32]),
]


@pytest.mark.parametrize("name, extra, inputs, count, types", DEFAULT_TYPES)
def test_output_data_types_from_add_op(name, extra, inputs, count, types):
    op, _ = make(name, **extra)
    graph = add(op, inputs, count)
    assert [graph.get_tensor(f"o{i}").data_type() for i in range(count)] == types
    assert op.get_default_output_dtypes(count) == types


# (class, extra attributes, inputs, output count, inferOutputDatatypes)
INFERRED_TYPES = [
    ("AxisAlignedBboxTransformOp", [([6, 5], U8), [6, 8], [2, 3], [2]], 1, [U8]),
    ("AxisAlignedBboxTransformOp", [([6, 5], U8), [6, 8], [2, 3], [2]], 2, [U8, I32]),
    ("AxisAlignedBboxTransformOp", [([6, 5], U8), [6, 8], [2, 3], [2]], 3, [U8]),
    ("BoxWithNmsLimitOp", [([100, 8], U8), ([100, 2], I32), [100], [3]], 4, [U8, I32, I32, I32]),
    ("CombinedNmsOp", [([2, 100, 1, 4], U8), ([2, 100, 3], I32)], 4, [U8, I32, I32, U32]),
    ("NonMaxSuppressionOp", [[2, 100, 4], [2, 3, 100]], 1, [I32]),
    ("NonMaxSuppressionOp", [[2, 100, 4], [2, 3, 100]], 2, [I32, U32]),
    ("MultiClassNmsOp", [[1, 100, 4], [1, 100, 5], ([1, 100, 7], U8), ([100], I32)], 6,
     [F32, F32, I32, U32, U8, I32]),
    ("DetectionOutputOp", [([2, 1000, 21], U8)], 4, [U8, F32, I32, U32]),
    ("DetectionOutputOp", [([2, 1000, 21], U8)], 5, [U8, F32, I32, U32, U32]),
    ("GenerateProposalsOp", [([1, 4, 4, 3], U8), [1, 4, 4, 12], [3, 4], ([1, 3], I32)], 3,
     [U8, I32, I32]),
    ("CollectRpnProposalsOp", [(dims, U8) for dims in RPN_LEVELS] + RPN_SCORES, 1, [U8]),
    ("DistributeFpnProposalsOp", [([1000, 5], U8)], 5, [I32, U8, U8, U8, U8]),
]


@pytest.mark.parametrize("name, inputs, count, types", INFERRED_TYPES)
def test_inferred_output_data_types(name, inputs, count, types):
    op, _ = make(name)
    graph = m.IrGraph("g")
    tensors = []
    for index, spec in enumerate(inputs):
        dims, data_type = spec if isinstance(spec, tuple) else (spec, F32)
        graph.add_tensor(f"i{index}", dims, data_type, quantizable=data_type == F32)
        tensors.append(graph.get_tensor(f"i{index}"))
    op.set_input_tensors(tensors)
    assert op.infer_output_datatypes(count) == types


def test_data_type_refusals():
    op, _ = make("CombinedNmsOp")
    kept = linked(op, [[2, 100, 1, 4], [2, 100, 3]])  # noqa: F841 (ops link weakly)
    assert error(RuntimeError, lambda: op.infer_output_datatypes(5)) == (
        "inferOutputDatatypes: CombinedNmsOp op error: Expected CombinedNmsOp with at most 4 "
        "outputs, got 5.")
    op, _ = make("MultiClassNmsOp")
    kept = linked(op, [[1, 100, 4], [1, 100, 5]])  # noqa: F841
    assert error(ValueError, lambda: op.infer_output_datatypes(5)) == (
        "inferOutputDatatypes: Op op of type MultiClassNms needs at least 3 inputs, but has 2.")
    op, _ = make("GenerateProposalsOp")
    kept = linked(op, [[1, 4, 4, 3]])  # noqa: F841
    assert op.get_default_output_dtypes(1) == [F32]
    assert error(ValueError, lambda: op.get_default_output_dtypes(2)) == (
        "getDefaultOutputDtypes: Op op of type GenerateProposals needs at least 4 inputs, but "
        "has 1.")


# ---- Axis formats ------------------------------------------------------------------------------

# (class, inputs, output count, inputs marked, output format (None: NONTRIVIAL))
AXIS_FORMATS = [
    ("AxisAlignedBboxTransformOp", [[6, 5], [6, 8], [2, 3], [2]], 2, True, None),
    ("BoxWithNmsLimitOp", NMS_INPUTS, 7, True, None),
    ("CombinedNmsOp", [[2, 100, 1, 4], [2, 100, 3]], 4, False, None),
    ("NonMaxSuppressionOp", [[2, 100, 4], [2, 3, 100]], 2, True, None),
    ("MultiClassNmsOp", [[1, 100, 4], [1, 100, 5], [100, 7]], 5, False, None),
    ("DetectionOutputOp", [[2, 1000, 21]], 4, False, None),
    ("DetectionOutputOp", [[2, 1000, 21]], 1, False, None),
    ("GenerateProposalsOp", [[1, 4, 4, 3], [1, 4, 4, 12], [3, 4], [1, 3]], 3, True, None),
    ("CollectRpnProposalsOp", RPN_LEVELS + RPN_SCORES, 1, True, None),
    ("DistributeFpnProposalsOp", [[1000, 5]], 5, True, None),
    # The base derives the formats from the rank.
    ("BoxDecoderOp", [[1, 10, 4], [1, 10, 4]], 1, False, m.AxisFormat.NFC),
    ("BatchPermutationOp", [[8, 3, 4], [5]], 1, False, m.AxisFormat.NFC),
]


@pytest.mark.parametrize("name, inputs, count, inputs_marked, output_format", AXIS_FORMATS)
def test_nontrivial_marking(name, inputs, count, inputs_marked, output_format):
    op, _ = make(name)
    graph = add(op, inputs, count)
    order = m.IrAxisOrder()
    op.override_data_axis_formats(order)
    expected = NONTRIVIAL if inputs_marked else UNSET
    assert [t.axis_format() for t in op.inputs()] == [expected] * len(inputs)
    op.populate_output_axis_formats(order, {}, False)
    formats = [graph.get_tensor(f"o{i}").axis_format() for i in range(count)]
    assert formats == [output_format or NONTRIVIAL] * count


# (class, inputs, outputs, method, text) of the count checks of the axis-format operations.
AXIS_FORMAT_REFUSALS = [
    ("AxisAlignedBboxTransformOp", [[6, 5], [6, 8], [2, 3]], [[6, 8]], "override",
     "overrideDataAxisFormats: AxisAlignedBboxTransformOp op error: Expected "
     "AxisAlignedBboxTransformOp with 4 inputs, got 3."),
    ("AxisAlignedBboxTransformOp", [[6, 5], [6, 8], [2, 3], [2]], [[6, 8]] * 3, "populate",
     "populateOutputAxisFormats: AxisAlignedBboxTransformOp op error: Expected "
     "AxisAlignedBboxTransformOp with 1 or 2 outputs, got 3."),
    ("BoxWithNmsLimitOp", NMS_INPUTS[:2], [[1]], "override",
     "overrideDataAxisFormats: BoxWithNmsLimitOp op error: Expected BoxWithNmsLimitOp with 3 or "
     "4 inputs, got 2."),
    ("BoxWithNmsLimitOp", NMS_INPUTS, [[1]] * 5, "populate",
     "populateOutputAxisFormats: BoxWithNmsLimitOp op error: Expected BoxWithNmsLimitOp with 4 "
     "or 7 outputs, got 5."),
    ("DistributeFpnProposalsOp", [[1000, 5], [3]], [[1]], "override",
     "overrideDataAxisFormats: DistributeFpnProposalsOp op error: Expected "
     "DistributeFpnProposalsOp with 1 inputs, got 2."),
    ("DistributeFpnProposalsOp", [[1000, 5]], [[1]] * 4, "populate",
     "populateOutputAxisFormats: DistributeFpnProposalsOp op error: Expected "
     "DistributeFpnProposalsOp with 5 outputs, got 4."),
]


@pytest.mark.parametrize("name, inputs, outputs, method, text", AXIS_FORMAT_REFUSALS)
def test_axis_format_count_checks(name, inputs, outputs, method, text):
    op, _ = make(name)
    tensors = linked(op, inputs, outputs)
    order = m.IrAxisOrder()
    call = (lambda: op.override_data_axis_formats(order)) if method == "override" else (
        lambda: op.populate_output_axis_formats(order, {}, False))
    assert error(RuntimeError, call) == text
    assert all(t.axis_format() == UNSET for t in tensors)


# ---- Properties --------------------------------------------------------------------------------

# Per class, its properties in order: (name, value on the minimal op) for a read-only property,
# (name, value, new value, stored data type, usage) for a read-write one. None: the minimal op
# has no such attribute.
PROPERTIES = {
    "AxisAlignedBboxTransformOp": [
        ("weights", np.ones(4, np.float32), [1.0, 2.0, 3.0, 4.0], F32, CORE)],
    "BatchPermutationOp": [],
    "BoxDecoderOp": [("scale_y", 10.0), ("scale_x", 10.0), ("scale_h", 5.0), ("scale_w", 5.0)],
    "BoxWithNmsLimitOp": [("nms_kernel_method", 0), ("nms_score_threshold", 0.25),
                          ("score_threshold", 0.0, 0.5, F32, CORE),
                          ("pre_nms_limit", -1, 30, I32, CORE), ("iou_threshold", 0.5),
                          ("sigma", 0.75, 2, F32, CORE)],
    "CollectRpnProposalsOp": [("rpn_min_level", 2, 3, U32, CORE),
                              ("rpn_max_level", 6, 5, U32, CORE),
                              ("post_nms_top", 2000, 1000, U32, CORE)],
    "DetectionOutputOp": [("delta_scaling_factors", [10.0, 10.0, 5.0, 5.0], [0.1, 0.5], F32, CORE),
                          ("confidence_threshold", 0.25), ("iou_threshold", 0.5),
                          ("nms_type", 0), ("background_class_idx", 0),
                          ("use_bg_in_nms", False), ("output_background", True),
                          ("share_location", True), ("nms_eta", 1.0), ("detection_limit", 100),
                          ("variance_encoded_in_target", None), ("code_type", None),
                          ("keep_top_k", None)],
    "DistributeFpnProposalsOp": [("roi_max_level", 5, 6, U32, CORE),
                                 ("roi_min_level", 2, 3, U32, CORE),
                                 ("roi_canonical_scale", 224, 112, U32, CORE),
                                 ("roi_canonical_level", 4, 5, U32, CORE)],
    "GenerateProposalsOp": [("img_size_ratio", np.array([16, 16], np.float32), [], F32, CORE),
                            ("min_size", 0.0), ("pre_nms_limit", 6000), ("post_nms_limit", 300),
                            ("iou_threshold", 0.5),
                            ("correct_transform_coords", True, False, DT.ZIL_DATATYPE_BOOL_8,
                             LEGACY),
                            ("bbox_xform_clip", False, True, DT.ZIL_DATATYPE_BOOL_8, CORE)],
    "MultiClassNmsOp": [("iou_threshold", 0.5), ("score_threshold", 0.0),
                        ("soft_nms_sigma", 0.0), ("max_total_detections", 20),
                        ("max_detections_per_class", 20)],
    "CombinedNmsOp": [("max_boxes_per_class", 10), ("max_total_boxes", 50),
                      ("iou_threshold", 0.5), ("score_threshold", 0.0), ("pad_per_class", False),
                      ("clip_boxes", False)],
    "NonMaxSuppressionOp": [("iou_threshold", 0.5), ("score_threshold", 0.0),
                            ("max_boxes_selected", 0)],
}


@pytest.mark.parametrize("name", list(PROPERTIES))
def test_properties_are_listed_in_order(name):
    assert own_properties(name) == [row[0] for row in PROPERTIES[name]]


@pytest.mark.parametrize("name, row", property_params(PROPERTIES))
def test_property_read_write_read_back(name, row):
    op, attrs = make(name)
    key, value = row[0], row[1]
    check_first_read(op, key, value)
    if value is None:
        return
    if len(row) == 2:
        check_read_only(op, attrs, key, value)
        assert_same(getattr(op, key), value)
        return
    new, data_type, usage = row[2:]
    setattr(op, key, new)
    assert attrs.get_data_type(key) == data_type
    assert {CORE: attrs.is_core_attr, LEGACY: attrs.is_legacy_attr}[usage](key)
    if isinstance(value, np.ndarray):
        assert_same(getattr(op, key), np.array(new, np.float32))
    elif isinstance(value, list):
        assert getattr(op, key) == [float(np.float32(v)) for v in new]
    else:
        assert getattr(op, key) == new


def test_tensor_setters_store_a_float_tensor_named_after_the_key():
    op, attrs = make("AxisAlignedBboxTransformOp")
    op.weights = [1.0, 2.0, 3.0, 4.0]
    tensor = attrs.get_static_tensor("weights")
    assert (tensor.name(), tensor.dims(), tensor.data_type(), tensor.get_data_size()) == (
        "weights", [4], F32, 16)
    op, attrs = make("GenerateProposalsOp")
    op.img_size_ratio = []
    assert attrs.get_static_tensor("img_size_ratio").dims() == [0]
    assert op.img_size_ratio.shape == (0,)
    op, attrs = make("DetectionOutputOp")
    op.delta_scaling_factors = [0.1, 0.5]
    assert attrs.get_static_tensor("delta_scaling_factors").name() == "delta_scaling_factors"
    assert op.delta_scaling_factors == [0.10000000149011612, 0.5]


@pytest.mark.parametrize("values, dims, expected", [
    (np.arange(6), [2, 3], [0.0, 1.0]), (np.zeros(0), [0, 5], [])])
def test_delta_scaling_factors_reads_the_first_dims0_values(values, dims, expected):
    op, _ = make("DetectionOutputOp", delta_scaling_factors=f32("d", values, dims))
    assert op.delta_scaling_factors == expected


def test_setter_conversions():
    op, attrs = make("CollectRpnProposalsOp")
    for bad in (-1, 2 ** 32, 1.5, "2"):
        with pytest.raises(TypeError):
            op.rpn_min_level = bad
    assert (attrs.get_data_type("rpn_min_level"), op.rpn_min_level) == (U32, 2)
    op.rpn_min_level = 2 ** 32 - 1
    assert op.rpn_min_level == 2 ** 32 - 1
    op, attrs = make("BoxWithNmsLimitOp")
    op.pre_nms_limit = -2 ** 31
    assert op.pre_nms_limit == -2 ** 31
    for bad in (2 ** 31, 1.0):
        with pytest.raises(TypeError):
            op.pre_nms_limit = bad
    op.sigma = 3  # an int is taken by a float property
    assert op.sigma == 3.0
    with pytest.raises(TypeError):
        m.DetectionOutputOp("op", make("DetectionOutputOp")[1]).delta_scaling_factors = ["a"]


def test_getters_read_only_their_own_data_type():
    op, _ = make("GenerateProposalsOp", pre_nms_limit=("Int32", 5))
    assert error(RuntimeError, lambda: op.pre_nms_limit) == (
        "getAttr: Invalid requested type: ZIL_DATATYPE_UINT_32 for attr: pre_nms_limit with "
        "type: ZIL_DATATYPE_INT_32")
    op, _ = make("GenerateProposalsOp")
    assert op.pre_nms_limit == 6000
    op, _ = make("DetectionOutputOp", variance_encoded_in_target=("Bool", True),
                 code_type=("String", "CENTER_SIZE"), keep_top_k=("Int32", -1))
    assert (op.variance_encoded_in_target, op.code_type, op.keep_top_k) == (
        True, "CENTER_SIZE", -1)
    op.set_canonicalized(True)  # the flag set, the signed value still in the map
    assert error(RuntimeError, lambda: op.background_class_idx) == (
        "getAttr: Invalid requested type: ZIL_DATATYPE_UINT_32 for attr: background_class_idx "
        "with type: ZIL_DATATYPE_INT_32")
