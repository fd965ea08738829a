"""The image-sampling and patch op classes from Python: classes, defaults and required keys,
shapes through IrGraph.add_op in both axis orders, data types, MACs, axis formats, properties, the
colour transform's translation, and a vision graph that validates."""
import numpy as np
import pytest

import libPyGraphApi as m
from opclasses_support import (DT, USAGE, assert_same, attrs_of, check_read_only, error, i32,
                               own_properties, property_params, u32)

AF = m.AxisFormat
SPATIAL_FIRST, SPATIAL_LAST = m.IrAxisOrder, m.OnnxAxisOrder
CLASSES = {
    "CropAndResizeOp": ("CropAndResize", "Class for representing a CropAndResizeOp"),
    "ExtractGlimpseOp": ("ExtractGlimpse", "Class for representing a ExtractGlimpseOp"),
    "ExtractPatchesOp": ("ExtractPatches", "Class for representing a ExtractPatchesOp"),
    "GridSampleOp": ("GridSample", "Class for representing a GridSampleOp"),
    "ImageProjectionTransformOp": ("ImageProjectionTransform",
                                   "Class for representing a ImageProjectionTransformOp"),
}


def patches_entries(size=(3, 3), stride=(1, 1), rate=(1, 1), padding=0):
    return dict(size=u32("size", list(size)), stride=u32("stride", list(stride)),
                rate=u32("rate", list(rate)), padding=("Uint32", padding))


REQUIRED = {
    "CropAndResizeOp": lambda: dict(resize_dims=u32("resize_dims", [7, 9])),
    "ExtractGlimpseOp": lambda: dict(size=i32("size", [8, 16])),
    "ExtractPatchesOp": patches_entries,
    "GridSampleOp": dict,
    "ImageProjectionTransformOp": dict,
}


def make(class_name, name="op", **entries):
    attrs = attrs_of(**{**REQUIRED[class_name](), **entries})
    return getattr(m, class_name)(name, attrs), attrs


@pytest.mark.parametrize("class_name", list(CLASSES))
def test_classes(class_name):
    op_type, doc = CLASSES[class_name]
    cls = getattr(m, class_name)
    assert tuple(b.__name__ for b in cls.__bases__) == ("IrOp",) and cls.__doc__ == doc
    op, attrs = make(class_name)
    assert (op.type, op.attrs is attrs) == (op_type, True)
    assert not hasattr(m, "ColorTransformOp")


@pytest.mark.parametrize("class_name, key, data_type, value", [
    ("CropAndResizeOp", "interpolation_mode", DT.ZIL_DATATYPE_UINT_32, 0),
    ("CropAndResizeOp", "extrapolation_value", DT.ZIL_DATATYPE_FLOAT_32, 0.0),
    ("GridSampleOp", "align_corners", DT.ZIL_DATATYPE_BOOL_8, False),
    ("GridSampleOp", "mode", DT.ZIL_DATATYPE_UINT_32, 0),
    ("GridSampleOp", "padding_mode", DT.ZIL_DATATYPE_UINT_32, 0),
    ("ImageProjectionTransformOp", "interpolation_mode", DT.ZIL_DATATYPE_UINT_32, 0),
    ("ExtractGlimpseOp", "centered", DT.ZIL_DATATYPE_BOOL_8, True),
    ("ExtractGlimpseOp", "normalized", DT.ZIL_DATATYPE_BOOL_8, True),
    ("ExtractGlimpseOp", "noise", DT.ZIL_DATATYPE_INT_32, 0),
])
def test_defaults_land_in_the_callers_map(class_name, key, data_type, value):
    _, attrs = make(class_name)
    getter = {DT.ZIL_DATATYPE_UINT_32: attrs.get_uint32, DT.ZIL_DATATYPE_FLOAT_32: attrs.get_float,
              DT.ZIL_DATATYPE_BOOL_8: attrs.get_bool, DT.ZIL_DATATYPE_INT_32: attrs.get_int32}
    assert attrs.get_data_type(key) == data_type and attrs.is_core_attr(key)
    assert getter[data_type](key) == value


def test_present_keys_are_kept():
    _, attrs = make("GridSampleOp", mode=("Int32", 7))
    assert (attrs.get_data_type("mode"), attrs.get_int32("mode")) == (DT.ZIL_DATATYPE_INT_32, 7)


@pytest.mark.parametrize("class_name, missing", [
    ("CropAndResizeOp", "resize_dims"), ("ExtractGlimpseOp", "size"),
    ("ExtractPatchesOp", "size"), ("ExtractPatchesOp", "stride"), ("ExtractPatchesOp", "rate"),
    ("ExtractPatchesOp", "padding"),
])
def test_required_keys(class_name, missing):
    entries = REQUIRED[class_name]()
    del entries[missing]
    attrs = attrs_of(**entries)
    assert error(RuntimeError, lambda: getattr(m, class_name)("op", attrs)) == (
        f"assertAttrExists: Attribute: {missing} not present.")


# ---- Shapes through IrGraph.add_op ----

def add(op, order, input_dims, data_type=DT.ZIL_DATATYPE_FLOAT_32, outputs=("out",)):
    graph = m.IrGraph("g", order())
    names = []
    for index, dims in enumerate(input_dims):
        names.append(f"in{index}")
        graph.add_tensor(names[-1], dims, data_type,
                         quantizable=data_type == DT.ZIL_DATATYPE_FLOAT_32)
    graph.add_op(op, names, list(outputs))
    return graph


def shapes_of(op, order, input_dims, outputs=("out",)):
    graph = add(op, order, input_dims, outputs=outputs)
    return [graph.get_tensor(name).dims() for name in outputs]


@pytest.mark.parametrize("class_name, entries, order, input_dims, expected", [
    ("CropAndResizeOp", {}, SPATIAL_FIRST, [[1, 32, 32, 3], [5, 4], [5]], [5, 7, 9, 3]),
    ("CropAndResizeOp", {}, SPATIAL_LAST, [[1, 3, 32, 32], [5, 4], [5]], [5, 3, 7, 9]),
    ("GridSampleOp", {}, SPATIAL_FIRST, [[2, 16, 16, 3], [2, 8, 8, 2]], [2, 8, 8, 3]),
    ("GridSampleOp", {}, SPATIAL_LAST, [[2, 3, 16, 16], [2, 8, 8, 2]], [2, 3, 8, 8]),
    ("GridSampleOp", {}, SPATIAL_FIRST, [[2, 16, 16, 16, 3], [2, 4, 8, 8, 3]], [2, 4, 8, 8, 3]),
    ("GridSampleOp", {}, SPATIAL_LAST, [[2, 3, 16, 16, 16], [2, 4, 8, 8, 3]], [2, 3, 4, 8, 8]),
    ("ImageProjectionTransformOp", {}, SPATIAL_FIRST, [[1, 480, 640, 3], [1, 8]],
     [1, 480, 640, 3]),
    ("ExtractGlimpseOp", {}, SPATIAL_FIRST, [[2, 64, 64, 3], [2, 2]], [2, 8, 16, 3]),
    ("ExtractGlimpseOp", {}, SPATIAL_LAST, [[2, 3, 64, 64], [2, 2]], [2, 3, 8, 16]),
    # size [3, 3] on 10 x 10 x 3: depth 27; valid windows, then same-size counts
    ("ExtractPatchesOp", {}, SPATIAL_FIRST, [[1, 10, 10, 3]], [1, 8, 8, 27]),
    ("ExtractPatchesOp", patches_entries(padding=1), SPATIAL_FIRST, [[1, 10, 10, 3]],
     [1, 10, 10, 27]),
    ("ExtractPatchesOp", patches_entries(stride=(3, 3)), SPATIAL_FIRST, [[1, 10, 10, 3]],
     [1, 3, 3, 27]),
    ("ExtractPatchesOp", patches_entries(stride=(3, 3), padding=1), SPATIAL_FIRST,
     [[1, 10, 10, 3]], [1, 4, 4, 27]),
    ("ExtractPatchesOp", patches_entries(rate=(2, 2)), SPATIAL_FIRST, [[1, 10, 10, 3]],
     [1, 6, 6, 27]),
    ("ExtractPatchesOp", patches_entries(size=(3, 2), stride=(2, 1)), SPATIAL_LAST,
     [[1, 3, 10, 12]], [1, 18, 4, 11]),
])
def test_output_shapes(class_name, entries, order, input_dims, expected):
    op, _ = make(class_name, **entries)
    assert shapes_of(op, order, input_dims) == [expected]


@pytest.mark.parametrize("class_name, entries, input_dims, outputs, exc, text", [
    ("CropAndResizeOp", dict(resize_dims=u32("resize_dims", [7, 9, 1])),
     [[1, 32, 32, 3], [5, 4], [5]], 1, RuntimeError,
     "inferOutputShapes: CropAndResizeOp op error: Expected CropAndResizeOp resize_dims with "
     "size 2, but actual size is 3"),
    ("GridSampleOp", {}, [[2, 16, 16, 3], [2, 8, 2]], 1, RuntimeError,
     "inferOutputShapes: GridSampleOp op, input rank 4 is not equal to grid rank 3"),
    ("GridSampleOp", {}, [[2, 16, 3], [2, 8, 2]], 1, RuntimeError,
     "inferOutputShapes: GridSampleOp op, only support input rank 4 or 5, got input rank 3"),
    ("ExtractGlimpseOp", {}, [[2, 64, 3], [2, 2]], 1, RuntimeError,
     "inferOutputShapes: ExtractGlimpse accepts only 4-D tensor input"),
    ("ExtractGlimpseOp", dict(size=i32("size", [8])), [[2, 64, 64, 3], [2, 2]], 1, IndexError,
     "inferOutputShapes: Attribute size of op op holds 1 values, but value 1 was read."),
    ("ExtractPatchesOp", {}, [[1, 10, 10, 3]], 2, RuntimeError,
     "inferOutputShapes: ExtractPatchesOp op error: Expected ExtractPatchesOp with 1 output, "
     "got 2."),
    ("ExtractPatchesOp", {}, [[1, 10, 10, 3], [1]], 1, RuntimeError,
     "inferOutputShapes: ExtractPatchesOp op error: Expected ExtractPatchesOp with 1 input, "
     "got 2."),
    ("ExtractPatchesOp", {}, [[10, 10, 3]], 1, RuntimeError,
     "inferOutputShapes: ExtractPatchesOp op error: Expected ExtractPatchesOp with input rank 4, "
     "got 3."),
    ("ExtractPatchesOp", patches_entries(stride=(1, 0)), [[1, 10, 10, 3]], 1, RuntimeError,
     "inferOutputShapes: ExtractPatchesOp op error: Expected ExtractPatchesOp strides of at "
     "least 1, got [1, 0]."),
    ("ExtractPatchesOp", patches_entries(rate=(5, 1)), [[1, 10, 10, 3]], 1, RuntimeError,
     "inferOutputShapes: ExtractPatchesOp op error: Expected ExtractPatchesOp patch window 11 to "
     "fit in the input extent 10."),
    ("ExtractPatchesOp", dict(rate=u32("rate", [1])), [[1, 10, 10, 3]], 1, IndexError,
     "inferOutputShapes: Attribute rate of op op holds 1 values, but value 1 was read."),
    ("ExtractPatchesOp", dict(size=m.IrStaticTensor("size", [2], np.array([3, 3], np.float32),
                                                    DT.ZIL_DATATYPE_FLOAT_32)),
     [[1, 10, 10, 3]], 1, ValueError,
     "inferOutputShapes: Attribute size must hold 32-bit integers, but its tensor size has data "
     "type ZIL_DATATYPE_FLOAT_32."),
])
def test_shape_refusals(class_name, entries, input_dims, outputs, exc, text):
    op, _ = make(class_name, **entries)
    graph = m.IrGraph("g", SPATIAL_FIRST())
    for index, dims in enumerate(input_dims):
        graph.add_tensor(f"in{index}", dims)
    names = [f"in{i}" for i in range(len(input_dims))]
    assert error(exc, lambda: graph.add_op(op, names, [f"out{i}" for i in range(outputs)])) == text
    assert not graph.has_op("op") and not graph.has_tensor("out0")


def test_output_data_types():
    image = [[1, 8, 8, 3], [1, 8]]
    graph = add(make("ImageProjectionTransformOp")[0], SPATIAL_FIRST, image, DT.ZIL_DATATYPE_UINT_8)
    op = graph.get_op("op")
    assert op.infer_output_datatypes(1) == [DT.ZIL_DATATYPE_FLOAT_32]
    assert op.infer_output_datatypes(3) == [DT.ZIL_DATATYPE_FLOAT_32]  # once, whatever the count
    grid = add(make("GridSampleOp")[0], SPATIAL_FIRST, [[1, 8, 8, 3], [1, 4, 4, 2]],
               DT.ZIL_DATATYPE_UINT_8)
    assert grid.get_op("op").infer_output_datatypes(1) == [DT.ZIL_DATATYPE_UINT_8]


@pytest.mark.parametrize("class_name, mode_key, input_dims, expected", [
    ("CropAndResizeOp", "interpolation_mode", [[1, 32, 32, 3], [5, 4], [5]], 7 * 9 * 3),
    ("GridSampleOp", "mode", [[2, 16, 16, 3], [2, 8, 8, 2]], 8 * 8 * 3),
    ("ImageProjectionTransformOp", None, [[1, 8, 8, 3], [1, 8]], 0),
    ("ExtractPatchesOp", None, [[1, 10, 10, 3]], 0),
])
def test_macs_follow_the_mode(class_name, mode_key, input_dims, expected):
    graph = add(make(class_name)[0], SPATIAL_FIRST, input_dims)
    op = graph.get_op("op")
    assert (op.macs(SPATIAL_FIRST()), op.params_count(SPATIAL_FIRST())) == (expected, 0)
    if mode_key:
        setattr(op, mode_key, 1)
        assert op.macs(SPATIAL_FIRST()) == 0


@pytest.mark.parametrize("order, dims, first", [
    (SPATIAL_FIRST, [2, 16, 16, 3], AF.NHWC), (SPATIAL_LAST, [2, 3, 16, 16], AF.NCHW),
    (SPATIAL_FIRST, [2, 4, 16, 16, 3], AF.NDHWC), (SPATIAL_LAST, [2, 3, 4, 16, 16], AF.NCDHW),
])
def test_grid_sample_axis_formats(order, dims, first):
    op, _ = make("GridSampleOp")
    tensors = [m.IrTensor("x", dims), m.IrTensor("g", [2, 8, 8, 2]), m.IrTensor("extra", [1])]
    op.set_input_tensors(tensors)
    op.override_data_axis_formats(order())
    assert [t.axis_format() for t in tensors] == [first, AF.NONTRIVIAL, AF.NOT_YET_DEFINED]
    short, _ = make("GridSampleOp", "short")
    short.set_input_tensors(tensors[:1])
    with pytest.raises(ValueError):
        short.override_data_axis_formats(order())
    assert tensors[0].axis_format() == first  # a refused call changes nothing


# ---- Properties ----

# (property, value after construction, value written or None for read-only, stored data type)
PROPERTIES = {
    "CropAndResizeOp": [("resize_dims", np.array([7, 9], np.uint32), None, None),
                        ("interpolation_mode", 0, 1, DT.ZIL_DATATYPE_UINT_32),
                        ("extrapolation_value", 0.0, 0.10000000149011612,
                         DT.ZIL_DATATYPE_FLOAT_32)],
    "ExtractGlimpseOp": [("size", [8, 16], None, None), ("centered", 1, None, None),
                         ("normalized", True, None, None), ("noise", 0, None, None)],
    "ExtractPatchesOp": [("size", np.array([3, 3], np.uint32), None, None),
                         ("stride", np.array([1, 1], np.uint32), None, None),
                         ("rate", np.array([1, 1], np.uint32), None, None),
                         ("padding", 0, None, None)],
    "GridSampleOp": [("align_corners", False, True, DT.ZIL_DATATYPE_BOOL_8),
                     ("mode", 0, 1, DT.ZIL_DATATYPE_UINT_32),
                     ("padding_mode", 0, 2, DT.ZIL_DATATYPE_UINT_32)],
    "ImageProjectionTransformOp": [("interpolation_mode", 0, 7, DT.ZIL_DATATYPE_UINT_32)],
}


@pytest.mark.parametrize("class_name", list(PROPERTIES))
def test_properties_in_order(class_name):
    assert own_properties(class_name) == [row[0] for row in PROPERTIES[class_name]]


@pytest.mark.parametrize("class_name, row", property_params(PROPERTIES))
def test_property_read_write_read_back(class_name, row):
    key, initial, new, data_type = row
    op, attrs = make(class_name)
    assert_same(getattr(op, key), initial)
    if new is None:
        check_read_only(op, attrs, key, initial)
        return
    setattr(op, key, new)
    assert attrs.get_data_type(key) == data_type and attrs.is_core_attr(key)
    assert_same(getattr(op, key), new)


def test_glimpse_flags_and_size_list():
    op, attrs = make("ExtractGlimpseOp", centered=("Bool", False), normalized=("Bool", False),
                     noise=("Int32", -1), size=u32("size", [[64, 32, 1], [2, 3, 4]]))
    assert (op.centered, type(op.centered), op.normalized, op.noise) == (0, int, False, -1)
    assert op.size == [64, 32]  # the first dims[0] elements
    attrs.add("size", u32("size", np.zeros((3, 0), np.uint32), [3, 0]))
    assert error(IndexError, lambda: op.size) == "Index out of bounds for IrStaticTensor"
    attrs.add("size", u32("size", np.zeros((0, 5), np.uint32), [0, 5]))
    assert op.size == []
    attrs.addUint32("noise", 2)
    with pytest.raises(RuntimeError):
        op.noise


def test_setters_refuse_what_their_kind_cannot_take():
    grid, attrs = make("GridSampleOp")
    for value in (-1, 2.0, 2 ** 32):
        with pytest.raises(TypeError):
            grid.padding_mode = value
    assert attrs.get_uint32("padding_mode") == 0
    crop, _ = make("CropAndResizeOp")
    crop.extrapolation_value = 0
    assert crop.extrapolation_value == 0.0 and type(crop.extrapolation_value) is float


# ---- Translation and validation ----

APP_WRITE = m.IrTensorType.IR_TENSOR_TYPE_APP_WRITE


def color_transform_graph(pair, input_dims, output_dims):
    """A generic "ColorTransform" op (no Python class) with the encodings pair."""
    graph = m.IrGraph("ct")
    graph.add_tensor("x", input_dims, tensorType=APP_WRITE)
    graph.add_tensor("y", output_dims)
    op = m.IrOp("ct", "ColorTransform")
    op.set_op_affinity(m.IrOpAffinity.UNSET)  # gives the generic op an attribute map
    # The encodings choose the runtime op; they are no runtime params.
    op.attrs.addUint8("input_encoding_in", pair[0], USAGE.IR_ATTR_USAGE_SUPPLEMENTAL)
    op.attrs.addUint8("input_encoding_out", pair[1], USAGE.IR_ATTR_USAGE_SUPPLEMENTAL)
    x, y = graph.get_tensor("x"), graph.get_tensor("y")
    op.set_input_tensors([x])
    op.set_output_tensors([y])
    x.add_consumer(op)
    y.set_producer(op)
    graph.add_op(op)
    return graph, op


@pytest.mark.parametrize("pair, input_dims, output_dims, params", [
    ((2, 1), [1, 2, 3, 4], [1, 2, 3, 3], {"input_order": 0, "reverse_output": False}),
    ((3, 0), [1, 2, 3, 4], [1, 2, 3, 3], {"input_order": 1, "reverse_output": True}),
    ((6, 1), [2, 6], [2, 2, 2, 3], {"output_order": 0}),
    ((5, 0), [2, 6], [2, 2, 2, 3], {"output_order": 1}),
])
def test_color_transform_translates_with_the_colour_codes(pair, input_dims, output_dims, params):
    graph, op = color_transform_graph(pair, input_dims, output_dims)
    before = op.attrs_dict
    assert graph.validate_graph() is None
    # The order params live in the translated record only: the op itself is left as it was.
    assert op.attrs_dict == before and not any(op.attrs.has(key) for key in params)


@pytest.mark.parametrize("pair, input_dims, output_dims, tail", [
    ((2, 1), [1, 2, 3, 3], [1, 2, 3, 3],
     "Expected last input dimensions to be 4 but was 3.\nOp specific validation failed.\n"),
    ((6, 1), [2, 6], [2, 2, 3, 3],
     "Incorrect total number of output dims. Expected 24 but got 36.\n"
     "Op specific validation failed.\n"),
])
def test_color_transform_runs_the_runtime_validator(pair, input_dims, output_dims, tail):
    graph, _ = color_transform_graph(pair, input_dims, output_dims)
    assert error(RuntimeError, graph.validate_graph).endswith(tail)


def test_unsupported_colour_pair_fails_translation():
    graph, _ = color_transform_graph((4, 0), [1, 2, 3, 4], [1, 2, 3, 3])
    assert error(ValueError, graph.validate_graph) == (
        "getZilOp: Invalid color transformation on op ct")


def vision_graph():
    graph = m.IrGraph("vision", SPATIAL_FIRST())
    graph.add_tensor("x", [1, 32, 32, 4])
    rng = np.random.default_rng(11)
    graph.add_static_tensor("boxes", rng.random((5, 4), np.float32))
    graph.add_static_tensor("box_index", np.zeros(5, np.int32))
    graph.add_static_tensor("grid", rng.random((1, 8, 8, 2), np.float32))
    graph.add_static_tensor("transforms", rng.random((1, 8), np.float32))
    graph.add_static_tensor("offsets", rng.random((1, 2), np.float32))
    graph.add_op(make("CropAndResizeOp", "crop")[0], ["x", "boxes", "box_index"], ["crops"])
    graph.add_op(make("GridSampleOp", "sample")[0], ["x", "grid"], ["sampled"])
    graph.add_op(make("ImageProjectionTransformOp", "project")[0], ["x", "transforms"],
                 ["projected"])
    graph.add_op(make("ExtractGlimpseOp", "glimpse")[0], ["x", "offsets"], ["glimpses"])
    patches = make("ExtractPatchesOp", "patches", **patches_entries(stride=(2, 2)))[0]
    graph.add_op(patches, ["x"], ["patches"])
    return graph


def test_vision_graph_validates():
    graph = vision_graph()
    expected = {"crops": [5, 7, 9, 4], "sampled": [1, 8, 8, 4], "projected": [1, 32, 32, 4],
                "glimpses": [1, 8, 16, 4], "patches": [1, 15, 15, 36]}
    assert {name: graph.get_tensor(name).dims() for name in expected} == expected
    assert graph.validate_graph() is None
