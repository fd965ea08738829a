"""Squeeze, ExpandDims, Split, Pack, Unpack, StridedSlice, Tile and Expand from Python: shapes the
graph gives their outputs, canonicalised attributes, refusals and their texts."""
import numpy as np
import pytest

import libPyGraphApi as m
from layout_support import add_op, graph_of, link, out_dims, shape_of
from opclasses_support import DT, USAGE, attrs_of, error, i32, tensor, u32

ORDER = m.IrAxisOrder()


def squeeze(axes=None):
    return m.SqueezeOp("s", attrs_of() if axes is None else attrs_of(axes=i32("axes", axes)))


def expand_dims(axes):
    return m.ExpandDimsOp("e", attrs_of(axes=i32("axes", axes)))


# ---- Squeeze and ExpandDims ----

@pytest.mark.parametrize("make, axes, inp, dims, dynamic, canonical", [
    (squeeze, None, [1, 3, 1, 5], [3, 5], set(), None),
    (squeeze, [0], [1, 3, 1, 5], [3, 1, 5], set(), [0]),
    (squeeze, [-2], [1, 3, 1, 5], [1, 3, 5], set(), [2]),
    (squeeze, [1], [1, 3, 1, 5], [1, 3, 1, 5], set(), [1]),  # extent 3 stays without complaint
    (squeeze, [4], [1, 3, 1, 5], [1, 3, 1, 5], set(), [4]),  # the rank itself is accepted
    (squeeze, [2, 0], [1, 3, 1, 5], [3, 5], set(), [0, 2]),
    (squeeze, None, ([1, 7, 4], {2}), [7, 4], {1}, None),
    (expand_dims, [0], [3, 4], [1, 3, 4], set(), [0]),
    (expand_dims, [2], [3, 4], [3, 4, 1], set(), [2]),
    (expand_dims, [-1], [3, 4], [3, 1, 4], set(), [1]),
    (expand_dims, [0, 2], [3, 4], [1, 3, 1, 4], set(), [0, 2]),
    (expand_dims, [2, 0], [3, 4], [1, 3, 1, 4], set(), [0, 2]),
    (expand_dims, [0], ([2, 5], {1}), [1, 2, 5], {2}, [0]),
])
def test_squeeze_and_expand_dims_shapes(make, axes, inp, dims, dynamic, canonical):
    op = make(axes)
    graph, (shape,) = add_op(op, [inp])
    assert shape_of(shape) == (dims, dynamic)
    if canonical is None:
        assert not op.is_canonicalized() and not op.attrs.has("axes")
    else:
        assert op.is_canonicalized()
        stored = op.attrs.get_static_tensor("axes")
        assert stored.data_type() == DT.ZIL_DATATYPE_UINT_32 and stored.name() == "axes"
        assert stored.dims() == [len(canonical)]
        np.testing.assert_array_equal(op.axes, np.array(canonical, np.uint32))


@pytest.mark.parametrize("op, inp, exc, text", [
    (squeeze([5]), [1, 3, 1, 5], ValueError,
     "canonicalizeOp: SqueezeOp axis value 5 at index 0 is out of range [0,4)"),
    (squeeze([-5]), [1, 3, 1, 5], ValueError,
     "canonicalizeOp: SqueezeOp axis value -5 at index 0 is out of range [0,4)"),
    (squeeze([0, -4]), [1, 3, 1, 5], ValueError,
     "canonicalizeOp: SqueezeOp axis value 0 at index 1 is not unique."),
    (squeeze(), [1, 1], RuntimeError,
     "inferOutputTensorShapes: s op cannot squeeze input, in0, with all 1 dimensions. "
     "Leads to scalar tensor."),
    (squeeze([0, 1]), [1, 1], RuntimeError,
     "inferOutputTensorShapes: s op cannot squeeze input, in0, with all 1 dimensions. "
     "Leads to scalar tensor."),
    (squeeze(), ([1, 7], {0}), ValueError,
     "inferOutputTensorShapes: Squeeze s not allowed on dynamic axes 0"),
    (expand_dims([3]), [3, 4], ValueError,
     "canonicalizeOp: ExpandDimsOp axis value 3 at index 0 is out of range [0,2)"),
    (expand_dims([1, -1]), [3, 4], ValueError,
     "canonicalizeOp: ExpandDimsOp axis value 1 at index 1 is not unique."),
    (m.SqueezeOp("s", attrs_of(axes=tensor("axes", [1.0], np.float32,
                                             DT.ZIL_DATATYPE_FLOAT_32))), [1, 3], ValueError,
     "canonicalizeOp: Attribute axes must hold 32-bit integers, but its tensor axes has data "
     "type ZIL_DATATYPE_FLOAT_32."),
])
def test_squeeze_and_expand_dims_refusals(op, inp, exc, text):
    assert error(exc, lambda: add_op(op, [inp])) == text


def test_squeeze_and_expand_dims_canonicalisation():
    # A squeeze without axes is never marked canonicalised; one with axes may run twice.
    bare = squeeze()
    bare.canonicalize_op(1)
    assert not bare.is_canonicalized()
    op = squeeze([2, -4])
    keep = link(op, [1, 3, 1, 5])
    op.canonicalize_op(1)
    op.canonicalize_op(1)
    np.testing.assert_array_equal(op.axes, np.array([0, 2], np.uint32))
    assert [shape_of(s) for s in op.infer_output_shapes(ORDER, 1)] == [([3, 5], set())]
    # An ExpandDims whose axes were never canonicalised is refused where they point past the
    # growing result.
    raw = expand_dims([-1])
    keep += link(raw, [3, 4])
    assert error(ValueError, lambda: raw.infer_output_shapes(ORDER, 1)) == (
        "inferOutputTensorShapes: ExpandDimsOp e axis value 4294967295 at index 0 is out of "
        "range [0,2]")
    assert error(RuntimeError, lambda: m.ExpandDimsOp("e", m.IrAttributes())) == (
        "assertAttrExists: Attribute: axes not present.")


# ---- Split, Pack and Unpack ----

def split(axis, index, dims=None):
    return m.SplitOp("sp", attrs_of(axis=("Int32", axis), split_index=u32("si", index, dims)))


@pytest.mark.parametrize("axis, index, inp, outputs, dims, stored_axis, stored_index", [
    (1, [], [2, 12], 3, [[2, 4]] * 3, 1, [4, 8]),
    (1, [], [2, 12], 1, [[2, 12]], 1, []),
    (-1, [3, 7], [4, 2, 10], 3, [[4, 2, 3], [4, 2, 4], [4, 2, 3]], 2, [3, 7]),
    (0, [3, 7], [10], 2, [[3], [4]], 0, [3, 7]),  # the leading pieces only
    (0, [2, 2], [5], 3, [[2], [0], [3]], 0, [2, 2]),  # an empty piece between equal cuts
])
def test_split_shapes(axis, index, inp, outputs, dims, stored_axis, stored_index):
    op = split(axis, index, None if index else [0])
    assert out_dims(op, [inp], outputs) == dims
    assert op.axis == stored_axis
    assert op.attrs.get_data_type("axis") == DT.ZIL_DATATYPE_UINT_32
    stored = op.attrs.get_static_tensor("split_index")
    assert stored.name() == "si" and stored.data_type() == DT.ZIL_DATATYPE_UINT_32
    assert stored.dims() == [len(stored_index)]
    np.testing.assert_array_equal(op.split_index, np.array(stored_index, np.uint32))


@pytest.mark.parametrize("op, inp, outputs, text", [
    (split(1, [], [0]), [2, 12], 5,
     "canonicalizeOp: SplitOp sp cannot split axis 1 equally amongst 5 outputs."),
    (split(-1, [], [0]), [2, 12], 0,
     "canonicalizeOp: SplitOp sp cannot split axis 1 equally amongst 0 outputs."),
    (split(2, [1]), [2, 12], 2, "canonicalizeOp: SplitOp sp axis 2 is out of range for rank 2."),
    (split(-3, [1]), [2, 12], 2,
     "canonicalizeOp: SplitOp sp axis -1 is out of range for rank 2."),
    (split(1, [3, 7]), [2, 12], 4,
     "inferOutputShapes: SplitOp sp has 4 outputs, but its split_index si gives only 3 pieces."),
    (split(1, [7, 3]), [2, 12], 3,
     "inferOutputShapes: SplitOp sp split_index values must ascend, but 3 at index 1 follows 7."),
    (split(1, [3, 4000000000]), [2, 12], 3,
     "inferOutputShapes: SplitOp sp split_index value 4000000000 at index 1 is past the extent "
     "12 of axis 1."),
])
def test_split_refusals(op, inp, outputs, text):
    assert error(ValueError, lambda: add_op(op, [inp], outputs)) == text


@pytest.mark.parametrize("op, inp, outputs, key", [
    (split(-1, [], [0]), [2, 12], 3, "axis"),
    (m.PackOp("p", attrs_of(axis=("Int32", 0))), [2, 4], 1, "axis"),
    (m.UnpackOp("u", attrs_of(axis=("Int32", 0))), [2, 4], 2, "axis"),
])
def test_canonicalisation_runs_once(op, inp, outputs, key):
    add_op(op, [inp], outputs)
    assert op.is_canonicalized()
    assert error(RuntimeError, lambda: op.canonicalize_op(outputs)) == (
        f"getAttr: Invalid requested type: ZIL_DATATYPE_INT_32 for attr: {key} with type: "
        "ZIL_DATATYPE_UINT_32")


def test_convert_sizes_to_indices():
    assert m.SplitOp.convert_sizes_to_indices([2, 3, 5]) == [2, 5]
    assert m.SplitOp.convert_sizes_to_indices([2, 3, 4]) == [2, 5]
    assert m.SplitOp.convert_sizes_to_indices([7]) == []
    assert m.SplitOp.convert_sizes_to_indices([]) == []
    with pytest.raises(TypeError):
        m.SplitOp.convert_sizes_to_indices([1, -2])


def pack(axis):
    return m.PackOp("p", attrs_of(axis=("Int32", axis)))


def unpack(axis, num=None):
    entries = dict(axis=("Int32", axis))
    if num is not None:
        entries["num"] = ("Int32", num)
    return m.UnpackOp("u", attrs_of(**entries))


@pytest.mark.parametrize("axis, dims, stored", [
    (0, [3, 2, 4], 0), (2, [2, 4, 3], 2), (-1, [2, 4, 3], 2), (-2, [2, 3, 4], 1)])
def test_pack_axes(axis, dims, stored):
    op = pack(axis)
    assert out_dims(op, [[2, 4]] * 3) == [dims]
    assert op.axis == stored and op.attrs.get_data_type("axis") == DT.ZIL_DATATYPE_UINT_32


@pytest.mark.parametrize("axis, num, outputs, dims, stored_axis, stored_num", [
    (1, None, 5, [2, 3], 1, 5),
    (-1, None, 3, [2, 5], 2, 3),
    (1, 7, 5, [2, 3], 1, 7),  # num is kept and takes no part in the shapes
])
def test_unpack_axes(axis, num, outputs, dims, stored_axis, stored_num):
    op = unpack(axis, num)
    assert out_dims(op, [[2, 5, 3]], outputs) == [dims] * outputs
    assert (op.axis, op.num) == (stored_axis, stored_num)
    # "num" is the IR's own: legacy, so the runtime's UnPack (which takes "axis" only) never
    # sees it.
    assert op.attrs.is_legacy_attr("num")
    assert op.attrs.get_data_type("num") == DT.ZIL_DATATYPE_UINT_32


@pytest.mark.parametrize("op, inputs, outputs, text", [
    (pack(-3), [[2, 4]] * 3, 1, "canonicalizeOp: PackOp p axis = -3, is incorrect for rank 2."),
    (pack(3), [[2, 4]] * 3, 1, "canonicalizeOp: PackOp p axis = 3, is incorrect for rank 2."),
    (unpack(3), [[2, 5, 3]], 1, "canonicalizeOp: UnpackOp u axis = 3, is incorrect for rank 3."),
    (unpack(-4), [[2, 5, 3]], 1,
     "canonicalizeOp: UnpackOp u axis = -4, is incorrect for rank 3."),
])
def test_pack_and_unpack_refusals(op, inputs, outputs, text):
    assert error(ValueError, lambda: add_op(op, inputs, outputs)) == text
    assert not op.is_canonicalized()  # set only on success


@pytest.mark.parametrize("dims, axis", [([2 ** 32 - 1], 0), ([3, 2 ** 20 + 1, 2], 1)])
def test_unpack_of_more_outputs_than_an_op_can_have_is_refused_before_making_them(dims, axis):
    graph = graph_of([dims])
    assert error(ValueError, lambda: graph.add_op(unpack(axis), ["in0"], ["o"])) == (
        f"inferOutputShapes: UnpackOp u would have {dims[axis]} outputs, above the limit of "
        "1048576.")
    assert list(graph.get_tensor_map()) == ["in0"] and graph.get_ops() == []


def test_axes_written_by_setters_before_add_op_are_canonicalised():
    # Before add_op a setter writes the INT_32 form that canonicalisation reads: negative axes
    # count from the end, and an axis out of range is refused with canonicalisation's own text.
    for make, dims, count, axis, out in ((lambda: pack(0), [2, 4], 1, -1, [2, 4, 1]),
                                         (lambda: unpack(0), [2, 4], 4, -1, [2]),
                                         (lambda: split(0, [1]), [2, 4], 2, -1, [2, 1])):
        graph = graph_of([dims])
        op = make()
        op.axis = axis
        graph.add_op(op, ["in0"], [f"o{i}" for i in range(count)])
        assert (op.axis, graph.get_tensor("o0").dims()) == (len(dims) - 1 + (op.type == "Pack"),
                                                             out)
        op.axis = 0  # after canonicalisation: the UINT_32 form
        assert op.attrs.get_data_type("axis") == DT.ZIL_DATATYPE_UINT_32
    graph = graph_of([[2, 4]])
    op = pack(0)
    op.axis = 5
    assert error(ValueError, lambda: graph.add_op(op, ["in0"], ["o"])) == (
        "canonicalizeOp: PackOp p axis = 5, is incorrect for rank 2.")
    assert graph.get_ops() == [] and list(graph.get_tensor_map()) == ["in0"]
    with pytest.raises(TypeError):
        op.axis = 2 ** 31


# ---- StridedSlice ----

def strided(rows, dims=None, **masks):
    entries = {key: ("Uint32", value) for key, value in masks.items()}
    return m.StridedSliceOp("ss", attrs_of(ranges=i32("ranges", rows, dims), **entries))


BASE_ROWS = [[0, 4, 1], [-3, -1, 1], [0, 6, 2]]


@pytest.mark.parametrize("masks, dims", [
    ({}, [4, 2, 3]),
    ({"shrink_axes": 1}, [2, 3]),
    ({"new_axes_mask": 1}, [1, 4, 2, 3]),
    ({"new_axes_mask": 2}, [4, 1, 2, 3]),
    ({"new_axes_mask": 3}, [1, 1, 4, 2, 3]),
    ({"new_axes_mask": 8}, [4, 2, 3]),  # a position after the last row has no effect
    ({"new_axes_mask": 1, "shrink_axes": 2}, [1, 2, 3]),  # shrink tested at position 1
    ({"begin_mask": 5, "end_mask": 7}, [4, 2, 3]),  # carried for the runtime only
])
def test_strided_slice_masks(masks, dims):
    op = strided(BASE_ROWS, **masks)
    assert out_dims(op, [[4, 10, 6]]) == [dims]
    np.testing.assert_array_equal(op.ranges, np.array([[0, 4, 1], [7, 9, 1], [0, 6, 2]]))
    stored = op.attrs.get_static_tensor("ranges")
    assert stored.data_type() == DT.ZIL_DATATYPE_INT_32 and stored.name() == "ranges"


@pytest.mark.parametrize("row, extent, resolved, out", [
    ([-3, -1, 1], 10, [7, 9, 1], 2),
    ([9, -1, -1], 10, [9, -1, -1], 10),
    ([12, -20, -2], 10, [9, -1, -2], 5),
    ([0, 100, 2], 10, [0, 10, 2], 5),
    ([5, 2, -2], 10, [5, 2, -2], 2),
    ([0, 10, 3], 10, [0, 10, 3], 4),
    ([0, 16777217, 1], 16777217, [0, 16777217, 1], 16777217),  # exact past 2**24
    ([16777216, 0, -1], 16777217, [16777216, 0, -1], 16777216),
])
def test_strided_slice_rows(row, extent, resolved, out):
    op = strided([row])
    assert out_dims(op, [[extent]]) == [[out]]
    assert op.ranges.tolist() == [resolved]


def test_strided_slice_rows_are_cut_to_the_rank_and_canonicalise_again_unchanged():
    op = strided(BASE_ROWS + [[0, 1, 1]])
    graph, shapes = add_op(op, [[4, 10, 6]])
    assert shapes[0].dims() == [4, 2, 3]
    assert op.ranges.shape == (3, 3)
    op.canonicalize_op(1)
    assert op.ranges.tolist() == [[0, 4, 1], [7, 9, 1], [0, 6, 2]]


@pytest.mark.parametrize("op, inp, exc, text", [
    (strided([[5, 5, 1]]), [10], ValueError,
     "canonicalizeOp: invalid stride 1 for begin 5 and end 5 at axis 0"),
    (strided([[2, 5, -1]]), [10], ValueError,
     "canonicalizeOp: invalid stride -1 for begin 2 and end 5 at axis 0"),
    (strided([[-12, 5, -1]]), [10], ValueError,
     "canonicalizeOp: invalid stride -1 for begin -12 and end 5 at axis 0"),
    (strided([[0, 5, 0]]), [10], ValueError,
     "canonicalizeOp: invalid stride 0 for begin 0 and end 5 at axis 0"),
    (strided(BASE_ROWS[:2]), [4, 10, 6], IndexError,
     "canonicalizeOp: Attribute ranges of op ss has dims [2, 3], but value [2, 0] was read."),
    (strided([0, 4, 1]), [4], IndexError,
     "canonicalizeOp: Attribute ranges of op ss has dims [3], but value [0, 0] was read."),
    (strided([[0, 4]]), [4], IndexError,
     "canonicalizeOp: Attribute ranges of op ss has dims [1, 2], but value [0, 2] was read."),
    (strided([[0, 4, 1]], new_axes_mask=0xFFFFFFFF), [4], ValueError,
     "inferOutputTensorShapes: Attribute new_axes_mask of op ss has all 32 bits set, which "
     "leaves no position for an input axis."),
    (m.StridedSliceOp("ss", attrs_of(ranges=tensor("ranges", [[0, 4, 1]], np.int8,
                                                   DT.ZIL_DATATYPE_INT_8))), [4], ValueError,
     "canonicalizeOp: Attribute ranges must hold 32-bit integers, but its tensor ranges has "
     "data type ZIL_DATATYPE_INT_8."),
])
def test_strided_slice_refusals(op, inp, exc, text):
    assert error(exc, lambda: add_op(op, [inp])) == text


@pytest.mark.parametrize("row, out, dynamic", [
    ([0, 8, 1], 8, {0}), ([-2, 8, 1], 2, set()), ([1, -1, 1], 6, {0}), ([1, 8, 1], 7, set()),
    ([2, 4, 1], 2, set())])
def test_strided_slice_on_dynamic_axes(row, out, dynamic):
    op = strided([row])
    _, (shape,) = add_op(op, [([8], {0})])
    assert shape_of(shape) == ([out], dynamic)
    assert op.ranges.tolist() == [row]  # rows of dynamic axes stay as supplied


@pytest.mark.parametrize("row, masks, exc, text", [
    ([-2, 5, 1], {}, RuntimeError,
     "calcSliceSizeDynamic: For StridedSlice op ss combination of  begin = -2 end = 5 stride = 1 "
     "is not supported for axis 0 with dynamic dimensions."),
    ([0, 8, 2], {}, RuntimeError,
     "calcSliceSizeDynamic: For StridedSlice op ss stride 2 is not supported for axis 0 with "
     "dynamic dimensions."),
    ([0, 8, 1], {"shrink_axes": 1, "begin_mask": 1}, ValueError,
     "inferOutputTensorShapes: Attribute shrink_axes is not supported in op ss which has dynamic "
     "dimensions."),
    ([0, 8, 1], {"end_mask": 1}, ValueError,
     "inferOutputTensorShapes: Attribute end_mask is not supported in op ss which has dynamic "
     "dimensions."),
])
def test_strided_slice_dynamic_refusals(row, masks, exc, text):
    assert error(exc, lambda: add_op(strided([row], **masks), [([8], {0})])) == text


def test_strided_slice_inference_checks_rows_it_did_not_resolve():
    op = strided([[0, 4, 1]])
    keep = link(op, [4, 6])
    assert error(ValueError, lambda: op.infer_output_shapes(ORDER, 1)) == (
        "inferOutputTensorShapes: Unsupported length for ranges inss. Expected length of ranges "
        ">= 2. Got 1.")
    for rows, text in [
            ([[5, 2, 1], [0, 6, 1]], "inferOutputTensorShapes: StridedSliceOp ss range begin = 5 "
                                     "end = 2 stride = 1 at axis 0 gives a negative extent."),
            ([[0, 4, 1], [0, 6, 0]], "inferOutputTensorShapes: invalid stride 0 for begin 0 and "
                                     "end 6 at axis 1")]:
        op.ranges = i32("ranges", rows)
        assert error(ValueError, lambda: op.infer_output_shapes(ORDER, 1)) == text
    # Extremes of the 32-bit range: (end - begin) is not taken in 32 bits.
    op.ranges = i32("ranges", [[-2**31, 2**31 - 1, 1], [0, 6, 2**31 - 1]])
    assert [s.dims() for s in op.infer_output_shapes(ORDER, 1)] == [[2**32 - 1, 1]]
    del keep


# ---- Tile and Expand ----

def tile(multiples, dims=None):
    return m.TileOp("t", attrs_of(multiples=i32("multiples", multiples, dims)))


def expand(shape, dims=None):
    return m.ExpandOp("x", attrs_of(shape=i32("shape", shape, dims)))


@pytest.mark.parametrize("op, inp, outputs, dims", [
    (tile([2, 4]), [2, 3], 1, [[4, 12]]),
    (tile([1, 1]), [2, 3], 1, [[2, 3]]),
    (tile([0, 5]), [2, 3], 1, [[0, 15]]),
    (tile([2, 4]), [2, 3], 2, [[4, 12], [0, 0]]),
    (tile([65536]), [65535], 1, [[65535 * 65536]]),
    (expand([2, 1, 6]), [3, 1], 1, [[2, 3, 6]]),
    (expand([4, 3]), [3], 1, [[4, 3]]),
    (expand([1]), [3], 1, [[3]]),
    (expand([], [0]), [3, 4], 1, [[3, 4]]),
])
def test_tile_and_expand_shapes(op, inp, outputs, dims):
    assert out_dims(op, [inp], outputs) == dims


@pytest.mark.parametrize("op, inp, outputs, exc, text", [
    (tile([1, 1, 1]), [2, 3], 1, ValueError,
     "inferOutputShapes: TileOp (t) multiples length 3 doesn't equal input rank 2"),
    (tile([2, -1]), [2, 3], 1, ValueError,
     "inferOutputShapes: TileOp (t) multiples value -1 at index 1 is negative."),
    (tile([65536, 1]), [65536, 3], 1, OverflowError,
     "inferOutputShapes: TileOp (t) output extent 65536 x 65536 at axis 0 does not fit in 32 "
     "bits."),
    (expand([3, 0]), [3, 4], 1, ValueError,
     "inferOutputShapes: Unable to calculate ExpandOp output shape for op x. The value of "
     "output_shape parameter must be greater than 0. But got 0 at index 1."),
    (expand([-1, 4]), [3, 4], 1, ValueError,
     "inferOutputShapes: Unable to calculate ExpandOp output shape for op x. The value of "
     "output_shape parameter must be greater than 0. But got -1 at index 0."),
    (expand([3, 5]), [3, 4], 1, ValueError, None),
])
def test_tile_and_expand_refusals(op, inp, outputs, exc, text):
    message = error(exc, lambda: add_op(op, [inp], outputs))
    if text is None:
        assert message.startswith("getBroadcastedShape: Unable to broadcast shapes")
    else:
        assert message == text


def test_tile_refuses_an_output_count_of_zero():
    op = tile([2, 4])
    keep = link(op, [2, 3])
    assert error(ValueError, lambda: op.infer_output_shapes(ORDER, 0)) == (
        "inferOutputShapes: TileOp (t) needs at least one output, but the output count is 0.")
    del keep
