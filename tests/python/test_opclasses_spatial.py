"""Pad, Resize, SpaceToBatch, SpaceToDepth and STFT from Python: shapes through IrGraph.add_op,
refusals, MACs, constructors and properties."""
import numpy as np
import pytest

import libPyGraphApi as m
from opclasses_support import DT, USAGE, attrs_of, error, i32, own_properties, u32

SUPPL = USAGE.IR_ATTR_USAGE_SUPPLEMENTAL


def add(cls, data, attrs, order=m.IrAxisOrder, extra_inputs=()):
    """(graph, op) after add_op of cls over a data tensor "x" (and further NATIVE inputs)."""
    graph = m.IrGraph("g", order())
    graph.add_tensor("x", data)
    names = ["x"]
    for index, dims in enumerate(extra_inputs):
        graph.add_tensor(f"in{index + 1}", dims)
        names.append(f"in{index + 1}")
    op = cls("s", attrs)
    graph.add_op(op, names, ["y"])
    return graph, op


# ---- Pad --------------------------------------------------------------------------------------

def pad_attrs(amounts, scheme=0, dims=None):
    return attrs_of(pad_amount=u32("pad_amount", amounts, dims), scheme=("Uint32", scheme))


@pytest.mark.parametrize("data, amounts, scheme, out", [
    ([1, 4, 4, 3], [[0, 0], [1, 1], [2, 2], [0, 0]], m.ZIL_OP_PAD_SCHEME_CONSTANT, [1, 6, 8, 3]),
    ([1, 4, 4, 3], [[0, 0]] * 4, m.ZIL_OP_PAD_SCHEME_EDGE, [1, 4, 4, 3]),
    ([3, 5], [[1, 2], [0, 0]], m.ZIL_OP_PAD_SCHEME_MIRROR_REFLECT, [6, 5]),
    ([7], [[3, 4]], m.ZIL_OP_PAD_SCHEME_MIRROR_SYMMETRIC, [14]),
    ([1, 2, 3, 4, 5], [[1, 0], [0, 1], [2, 2], [0, 0], [5, 5]], 0, [2, 3, 7, 4, 15]),
    ([1, 4], [[0, 0], [0, 2 ** 32 - 1]], 0, [1, 3]),  # the two's complement of -1 wraps
])
def test_pad_shapes(data, amounts, scheme, out):
    graph, op = add(m.PadOp, data, pad_attrs(amounts, scheme))
    assert graph.get_tensor("y").dims() == out
    assert op.attrs.get_static_tensor("pad_amount").dims() == [len(data), 2]  # left as it was


@pytest.mark.parametrize("data, amounts, dims, text", [
    ([1, 4, 4, 3], [0] * 12, [4, 3],
     "inferOutputShapes: Input Pad shape for op s dims()[1] must be equal with 2, but get:3"),
    ([1, 4, 4, 3], [0] * 6, [3, 2],
     "inferOutputShapes: Input Pad shape :3 for op smust be equal with Input[0] rank :4"),
    ([1, 4, 4, 3], [0] * 8, [8],
     "inferOutputShapes: Input Pad shape for op s must have 2 dimensions [rank, 2], but has 1."),
])
def test_pad_refusals(data, amounts, dims, text):
    assert error(ValueError, lambda: add(m.PadOp, data, pad_attrs(amounts, dims=dims))) == text


def test_pad_constructor_and_properties():
    attrs = pad_attrs([[1, 1]])
    op = m.PadOp("p", attrs)
    assert op.type == "Pad" == m.ZIL_OP_PAD and op.attrs is attrs
    assert attrs.get_data_type("pad_constant_value") == DT.ZIL_DATATYPE_FLOAT_32
    assert attrs.is_core_attr("pad_constant_value") and op.pad_constant_value == 0.0
    kept = attrs_of(pad_amount=u32("pad_amount", [[1, 1]]), scheme=("Uint32", 0),
                    pad_constant_value=("Int32", 7))
    m.PadOp("p", kept)
    assert kept.get_int32("pad_constant_value") == 7
    for missing in ("pad_amount", "scheme"):
        entries = dict(pad_amount=u32("pad_amount", [[1, 1]]), scheme=("Uint32", 0))
        del entries[missing]
        assert error(RuntimeError, lambda: m.PadOp("p", attrs_of(**entries))) == (
            f"assertAttrExists: Attribute: {missing} not present.")
    assert own_properties(m.PadOp) == ["pad_amount", "pad_constant_value", "scheme"]
    assert m.PadOp.__doc__ == "Class for representing a PadOp"

    op.pad_amount = np.array([[0, 0], [1, 2], [-1, 3]], np.int32)
    tensor = attrs.get_static_tensor("pad_amount")
    assert (tensor.name(), tensor.dims(), tensor.data_type()) == (
        "pad_amount", [3, 2], DT.ZIL_DATATYPE_UINT_32)
    assert tensor.get_data().reshape(-1)[4] == 4294967295 and attrs.is_core_attr("pad_amount")
    read = op.pad_amount
    assert read.dtype == np.int32
    np.testing.assert_array_equal(read, [[0, 0], [1, 2], [-1, 3]])
    read[0, 0] = 9  # a copy
    assert op.pad_amount[0, 0] == 0
    for value in ([[1, 1], [2, 2]], np.array([[1, 1], [2, 2]], np.int64)):
        op.pad_amount = value
        np.testing.assert_array_equal(op.pad_amount, [[1, 1], [2, 2]])
        assert attrs.get_static_tensor("pad_amount").data_type() == DT.ZIL_DATATYPE_UINT_32
    op.pad_amount = np.zeros((0, 2), np.int32)
    assert op.pad_amount.shape == (0, 2)
    for scalar in (5, np.array(3, np.int32)):  # 0-d: a scalar tensor, as IrStaticTensor takes it
        op.pad_amount = scalar
        assert (op.pad_amount.shape, int(op.pad_amount)) == ((), int(scalar))
        assert attrs.get_static_tensor("pad_amount").dims() == []
    op.pad_amount = np.zeros((0, 2), np.int32)
    op.pad_constant_value = 1.5
    op.scheme = m.ZIL_OP_PAD_SCHEME_EDGE
    assert (op.pad_constant_value, op.scheme) == (1.5, 3)
    assert attrs.is_core_attr("scheme") and attrs.get_data_type("scheme") == DT.ZIL_DATATYPE_UINT_32


@pytest.mark.parametrize("cls, attrs", [
    (m.PadOp, lambda rank: pad_attrs([[0, 0]] * rank)),
    (m.ResizeOp, lambda rank: resize_attrs(1.0)),
])
@pytest.mark.parametrize("order, rank, expected", [
    (m.IrAxisOrder, 4, m.AxisFormat.NHWC), (m.OnnxAxisOrder, 4, m.AxisFormat.NCHW),
    (m.IrAxisOrder, 3, m.AxisFormat.NFC), (m.OnnxAxisOrder, 5, m.AxisFormat.NCDHW)])
def test_data_axis_format_override(cls, attrs, order, rank, expected):
    _, op = add(cls, [2] * rank, attrs(rank))
    op.override_data_axis_formats(order())
    assert op.inputs()[0].axis_format() == expected


def test_pad_rank_two_gets_nf_under_either_order():
    for order in (m.IrAxisOrder, m.OnnxAxisOrder):
        _, op = add(m.PadOp, [2, 3], pad_attrs([[0, 0]] * 2))
        op.override_data_axis_formats(order())
        assert op.inputs()[0].axis_format() == m.AxisFormat.NF


# ---- Resize -----------------------------------------------------------------------------------

def resize_attrs(width, height=None, depth=None, **entries):
    entries["scale_width"] = ("Float", width, SUPPL)
    if height is not None:
        entries["scale_height"] = ("Float", height, SUPPL)
    if depth is not None:
        entries["scale_depth"] = ("Float", depth, SUPPL)
    return attrs_of(**entries)


@pytest.mark.parametrize("order, data, scales, out", [
    (m.IrAxisOrder, [1, 10, 20, 3], (0.5, 1.5), [1, 15, 10, 3]),
    (m.OnnxAxisOrder, [1, 3, 10, 20], (0.5, 1.5), [1, 3, 15, 10]),
    (m.IrAxisOrder, [1, 10, 5, 3], (1.5, 0.25), [1, 3, 8, 3]),  # halves away from zero
    (m.IrAxisOrder, [2, 7, 4], (2.0, 9.0, 9.0), [2, 14, 4]),  # only the width counts
    (m.OnnxAxisOrder, [2, 4, 7], (2.0,), [2, 4, 14]),
    (m.IrAxisOrder, [1, 4, 8, 8, 2], (0.5, 0.5, 2.0), [1, 8, 4, 4, 2]),
    (m.OnnxAxisOrder, [1, 2, 4, 8, 8], (0.5, 0.5, 2.0), [1, 2, 8, 4, 4]),
    (m.IrAxisOrder, [1, 3, 3, 1], (1.0 / 3, 0.1), [1, 0, 1, 1]),
])
def test_resize_shapes(order, data, scales, out):
    graph, _ = add(m.ResizeOp, data, resize_attrs(*scales), order)
    assert graph.get_tensor("y").dims() == out


@pytest.mark.parametrize("scale, shown", [(0.0, "0"), (-1.0, "-1"), (float("nan"), "nan"),
                                          (float("inf"), "inf")])
def test_resize_refuses_factors_that_are_not_positive_and_finite(scale, shown):
    assert error(ValueError, lambda: add(m.ResizeOp, [1, 4, 4, 1], resize_attrs(scale))) == (
        f"inferOutputShapes: ResizeOp s: scale_width must be a finite factor above 0, but is "
        f"{shown}.")
    assert error(ValueError, lambda: add(m.ResizeOp, [1, 4, 4, 1], resize_attrs(1.0, scale))) == (
        f"inferOutputShapes: ResizeOp s: scale_height must be a finite factor above 0, but is "
        f"{shown}.")


def test_resize_refuses_extents_beyond_32_bits():
    assert error(ValueError, lambda: add(m.ResizeOp, [1, 4, 2 ** 31, 1], resize_attrs(4.0))) == (
        "inferOutputShapes: ResizeOp s: extent 2147483648 scaled by scale_width 4 does not fit in "
        "32 bits.")


def test_resize_constructor():
    attrs = resize_attrs(2.0)
    op = m.ResizeOp("r", attrs)
    assert op.type == "Resize"
    defaults = {"exclude_outside": False, "antialias": False, "transformation_mode": 3,
                "interpolation_mode": 0, "nearest_mode": 0, "cubic_coeff": -0.75,
                "scale_depth": 1.0, "scale_height": 1.0, "scale_width": 2.0}
    assert {key: getattr(op, key) for key in defaults} == defaults
    assert all(attrs.is_suppl_attr(key) for key in defaults)
    assert own_properties(m.ResizeOp) == list(defaults)
    for key in ("scale_depth", "scale_height", "scale_width"):
        made = resize_attrs(2.0)
        made.addFloat(key, 1.0)  # core
        assert error(ValueError, lambda: m.ResizeOp("r", made)) == (
            f"ResizeOp: {key} attribute must be set as supplemental attr")
    assert error(RuntimeError, lambda: m.ResizeOp("r", m.IrAttributes())) == (
        "assertAttrExists: Attribute: scale_width not present.")


@pytest.mark.parametrize("data, target", [([1, 3, 7, 2], [7, 3]), ([1, 224, 224, 3], [299, 299]),
                                          ([1, 10, 20, 3], [1, 41])])
@pytest.mark.parametrize("mode", [0, 1, 2])
def test_resize_to_an_output_size_through_its_scales(data, target, mode):
    """A converter resizing to a size passes target / input as the factors."""
    height, width = (np.float32(t) / np.float32(e) for t, e in zip(target, data[1:3]))
    attrs = resize_attrs(float(width), float(height), interpolation_mode=("Uint32", mode, SUPPL))
    graph, op = add(m.ResizeOp, data, attrs)
    out = [data[0]] + target + [data[3]]
    assert graph.get_tensor("y").dims() == out
    assert op.macs(m.IrAxisOrder()) == (0 if mode == 0 else out[1] * out[2] * out[3])


def test_resize_properties_and_macs():
    graph, op = add(m.ResizeOp, [1, 10, 20, 3], resize_attrs(0.5, 1.5))
    assert op.macs(m.IrAxisOrder()) == 0
    op.interpolation_mode = m.ZIL_OP_RESIZE_INTERPOLATION_MODE_LINEAR
    assert op.macs(m.IrAxisOrder()) == 450
    attrs = op.attrs
    for key, value in (("cubic_coeff", -0.5), ("antialias", True), ("exclude_outside", True),
                       ("transformation_mode", m.ZIL_OP_RESIZE_TRANSFORMATION_MODE_ALIGN_CORNERS),
                       ("nearest_mode", m.ZIL_OP_RESIZE_NEAREST_MODE_CEIL)):
        core = attrs.is_core_attr(key) if attrs.has(key) else True
        setattr(op, key, value)  # keeps the usage of a present attribute, else core
        assert getattr(op, key) == value and attrs.is_core_attr(key) == core
    for key in ("scale_depth", "scale_height", "scale_width"):
        with pytest.raises(AttributeError):
            setattr(op, key, 2.0)
    assert op.scale_width == 0.5


# ---- SpaceToBatch and SpaceToDepth ------------------------------------------------------------

def block_attrs(block, **entries):
    return attrs_of(block_size=u32("block_size", block), **entries)


@pytest.mark.parametrize("cls, order, data, attrs, out", [
    (m.SpaceToBatchOp, m.IrAxisOrder, [1, 4, 6, 3], lambda: block_attrs([2, 3]), [6, 2, 2, 3]),
    (m.SpaceToBatchOp, m.IrAxisOrder, [1, 4, 6, 3],
     lambda: block_attrs([2, 3], pad_amount=u32("pad_amount", [[1, 1], [0, 3]])), [6, 3, 3, 3]),
    (m.SpaceToBatchOp, m.IrAxisOrder, [1, 5, 5, 1], lambda: block_attrs([2, 2]), [4, 2, 2, 1]),
    (m.SpaceToBatchOp, m.OnnxAxisOrder, [1, 3, 4, 6],
     lambda: block_attrs([2, 3], pad_amount=u32("pad_amount", [[1, 1], [0, 3]])), [6, 3, 3, 3]),
    (m.SpaceToDepthOp, m.IrAxisOrder, [1, 4, 6, 3], lambda: block_attrs([2, 3]), [1, 2, 2, 18]),
    (m.SpaceToDepthOp, m.OnnxAxisOrder, [1, 3, 4, 6], lambda: block_attrs([2, 3]),
     [1, 18, 2, 2]),
    (m.SpaceToDepthOp, m.IrAxisOrder, [1, 5, 5, 1], lambda: block_attrs([2, 2]), [1, 2, 2, 4]),
])
def test_space_shapes(cls, order, data, attrs, out):
    graph, _ = add(cls, data, attrs(), order)
    assert graph.get_tensor("y").dims() == out


@pytest.mark.parametrize("cls", [m.SpaceToBatchOp, m.SpaceToDepthOp])
@pytest.mark.parametrize("data, block, exc, text", [
    ([1, 4, 4, 1], [0, 2], ValueError, "inferOutputShapes: {} s has zero block height, cause the "
                                       "error of division by 0 when calculating output dim."),
    ([1, 4, 4, 1], [2, 0], ValueError, "inferOutputShapes: {} s has zero block width, cause the "
                                       "error of division by 0 when calculating output dim."),
    ([1, 4, 4, 1], [2], IndexError,
     "inferOutputShapes: Attribute block_size of op s holds 1 values, but value 1 was read."),
    ([1, 4, 4], [2, 2], ValueError, "inferOutputShapes: {} s expects input tensor with exactly 4 "
                                    "dimensions, but got 3."),
    ([1, 4, 4, 4, 1], [2, 2], ValueError, "inferOutputShapes: {} s expects input tensor with "
                                          "exactly 4 dimensions, but got 5."),
])
def test_space_refusals(cls, data, block, exc, text):
    assert error(exc, lambda: add(cls, data, block_attrs(block))) == text.format(cls.__name__)


def test_space_to_batch_pad_amount_must_be_a_table():
    attrs = block_attrs([2, 2], pad_amount=u32("pad_amount", [0, 0, 0, 0]))
    assert error(IndexError, lambda: add(m.SpaceToBatchOp, [1, 4, 4, 1], attrs)) == (
        "inferOutputShapes: Attribute pad_amount of op s has dims [4], but value [0, 0] was read.")


def test_space_to_batch_constructor_and_properties():
    attrs = block_attrs([2, 2])
    op = m.SpaceToBatchOp("s", attrs)
    pads = attrs.get_static_tensor("pad_amount")
    assert (pads.name(), pads.dims(), pads.data_type()) == ("pad_amount", [2, 2],
                                                            DT.ZIL_DATATYPE_UINT_32)
    assert attrs.is_core_attr("pad_amount") and op.type == "SpaceToBatch"
    np.testing.assert_array_equal(op.pad_amount, np.zeros((2, 2), np.uint32))
    mine = u32("mine", [[1, 1], [1, 1]])
    kept = block_attrs([2, 2], pad_amount=mine)
    m.SpaceToBatchOp("s", kept)
    assert kept.get_static_tensor("pad_amount") is mine
    assert error(RuntimeError, lambda: m.SpaceToBatchOp("s", m.IrAttributes())) == (
        "assertAttrExists: Attribute: block_size not present.")
    assert own_properties(m.SpaceToBatchOp) == ["block_size", "pad_amount"]
    for key in ("block_size", "pad_amount"):
        for value in (np.array([3, 4], np.uint32), [3, 4]):
            setattr(op, key, value)
            tensor = attrs.get_static_tensor(key)
            assert (tensor.name(), tensor.dims(), tensor.data_type()) == (
                key, [2], DT.ZIL_DATATYPE_UINT_32)
            read = getattr(op, key)
            assert read.dtype == np.uint32
            np.testing.assert_array_equal(read, [3, 4])


def test_space_to_depth_constructor_and_properties():
    attrs = block_attrs([2, 2])
    op = m.SpaceToDepthOp("s", attrs)
    assert (op.type, op.mode, op.data_format) == ("SpaceToDepth", 0, "NHWC")
    assert attrs.is_core_attr("mode") and not attrs.is_core_attr("data_format")
    assert not attrs.is_suppl_attr("data_format")  # legacy
    assert own_properties(m.SpaceToDepthOp) == ["block_size", "mode", "data_format"]
    op.block_size = [2, 3]
    tensor = attrs.get_static_tensor("block_size")
    assert (tensor.name(), tensor.dims(), tensor.data_type()) == (
        "block_size", [2], DT.ZIL_DATATYPE_UINT_32)
    np.testing.assert_array_equal(op.block_size, np.array([2, 3], np.uint32))
    op.block_size = []
    assert attrs.get_static_tensor("block_size").dims() == [0]
    for bad in ([-1], [2 ** 32]):
        with pytest.raises(TypeError):
            op.block_size = bad
    assert attrs.get_static_tensor("block_size").dims() == [0]
    attrs.addString("data_format", "NCHW")  # core
    op.data_format = "NHWC"  # the replaced attribute's usage stays
    assert op.data_format == "NHWC" and attrs.is_core_attr("data_format")
    op.mode = m.ZIL_OP_SPACE_TO_DEPTH_MODE_CRD
    assert op.mode == 1 and attrs.is_core_attr("mode")


# ---- STFT -------------------------------------------------------------------------------------

def stft_attrs(length, step, onesided=None):
    entries = dict(frame_length=("Uint32", length), frame_step=("Uint32", step))
    if onesided is not None:
        entries["onesided"] = ("Bool", onesided)
    return attrs_of(**entries)


@pytest.mark.parametrize("data, length, step, onesided, out", [
    ([2, 16000, 1], 400, 160, True, [2, 98, 201, 2]),
    ([2, 16000, 1], 400, 160, False, [2, 98, 400, 2]),
    ([1, 20, 1], 5, 5, True, [1, 4, 3, 2]),
    ([3, 20, 1], 20, 7, True, [3, 1, 11, 2]),
    ([1, 10, 1], 4, 3, None, [1, 3, 3, 2]),  # onesided by default
])
def test_stft_frames(data, length, step, onesided, out):
    graph, _ = add(m.STFTOp, data, stft_attrs(length, step, onesided))
    assert graph.get_tensor("y").dims() == out


@pytest.mark.parametrize("data, length, step, window, text", [
    ([2, 100, 1], 0, 0, None, "canonicalizeOp: Invalid frameStep 0 for STFTOp s. Must be > 0."),
    ([2, 100, 1], 0, 4, None,
     "canonicalizeOp: Invalid frameLength 0 for STFTOp s. Must be positive."),
    ([2, 100, 1], 120, 4, None,
     "canonicalizeOp: Invalid frameLength 120 for STFTOp s. Must be <= signal_length (100)."),
    ([2, 100, 2], 10, 4, None,
     "canonicalizeOp: STFTOp s expects input tensor with 1 channel for real inputs."),
    ([2, 100], 10, 4, None, "canonicalizeOp: STFTOp s expects input tensor with exactly 3 "
                            "dimensions [batch, signal_length, 1]."),
    ([2, 100, 1], 40, 4, [30],
     "canonicalizeOp: Window size 30 must equal frame_length 40 for STFTOp s."),
])
def test_stft_canonicalisation_refusals(data, length, step, window, text):
    extra = () if window is None else (window,)
    assert error(ValueError, lambda: add(m.STFTOp, data, stft_attrs(length, step),
                                         extra_inputs=extra)) == text


def test_stft_window_of_the_frame_length_passes():
    graph, _ = add(m.STFTOp, [2, 100, 1], stft_attrs(40, 20), extra_inputs=([40],))
    assert graph.get_tensor("y").dims() == [2, 4, 21, 2]


@pytest.mark.parametrize("key, value, text", [
    ("frame_step", 0, "inferOutputShapes: Invalid frameStep 0 for STFTOp s. Must be > 0."),
    ("frame_length", 101, "inferOutputShapes: Invalid frameLength 101 for STFTOp s. Must be <= "
                          "signal_length (100)."),
])
def test_stft_inference_repeats_the_frame_checks(key, value, text):
    _, op = add(m.STFTOp, [2, 100, 1], stft_attrs(40, 20))
    op.attrs.addUint32(key, value)  # changed after canonicalisation
    assert error(ValueError, lambda: op.infer_output_shapes(m.IrAxisOrder(), 1)) == text


def test_stft_constructor_and_properties():
    attrs = stft_attrs(400, 160)
    op = m.STFTOp("s", attrs)
    assert (op.type, op.frame_length, op.frame_step, op.onesided) == ("Stft", 400, 160, True)
    assert attrs.is_core_attr("onesided") and m.STFTOp.__doc__ == (
        "Class for representing an STFTOp")
    assert own_properties(m.STFTOp) == ["onesided", "frame_step", "frame_length"]
    for key in own_properties(m.STFTOp):
        with pytest.raises(AttributeError):
            setattr(op, key, getattr(op, key))
    for missing in ("frame_step", "frame_length"):
        entries = dict(frame_length=("Uint32", 4), frame_step=("Uint32", 2))
        del entries[missing]
        assert error(RuntimeError, lambda: m.STFTOp("s", attrs_of(**entries))) == (
            f"assertAttrExists: Attribute: {missing} not present.")
