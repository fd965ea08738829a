"""Transposed convolutions from Python: the static helpers, output sizes and the rewritten
paddings through IrGraph.add_op, MACs, refusals, classes and properties."""
import numpy as np
import pytest

import libPyGraphApi as m
from graph_consistency import attribute_state, graph_state, same_state
from opclasses_support import DT, PS, USAGE, attrs_of, error, i32, u32

ORDERS = {"first": m.IrAxisOrder, "last": m.OnnxAxisOrder}
CLASSES = {1: m.TransposeConv1dOp, 2: m.TransposeConv2dOp, 3: m.TransposeConv3dOp}


def tconv_attrs(stride, pads, out_pad=None, strategy=None, output_size=None, group=None,
                dilation=None):
    entries = dict(stride=u32("stride", stride), pad_amount=u32("pad_amount", pads))
    if out_pad is not None:
        entries["output_padding"] = u32("output_padding", out_pad)
    if strategy is not None:
        entries["padding_size_strategy"] = ("Uint8", int(strategy),
                                            USAGE.IR_ATTR_USAGE_SUPPLEMENTAL)
    if output_size is not None:
        entries["output_size"] = ("Tensor", u32("output_size", output_size),
                                  USAGE.IR_ATTR_USAGE_SUPPLEMENTAL)
    if group is not None:
        entries["group"] = ("Uint32", group)
    if dilation is not None:
        entries["dilation"] = u32("dilation", dilation)
    return attrs_of(**entries)


def add_tconv(spatial, data, weights, order="first", **kw):
    """(graph, op) after add_op of a transposed convolution over data and weights dims."""
    graph = m.IrGraph("g", ORDERS[order]())
    graph.add_tensor("x", data)
    graph.add_static_tensor("w", np.zeros(weights, np.float32))
    op = CLASSES[spatial]("t", tconv_attrs(**kw))
    graph.add_op(op, ["x", "w"], ["y"])
    return graph, op


def stored(op, key):
    tensor = op.attrs.get_static_tensor(key)
    assert tensor.data_type() == DT.ZIL_DATATYPE_UINT_32 and op.attrs.is_core_attr(key)
    return tensor.dims(), tensor.get_data().reshape(-1).tolist()


# ---- Static helpers ---------------------------------------------------------------------------

@pytest.mark.parametrize("args, result", [
    ((4, 2, 6, PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN, [5, 6], 2), [2, 1]),
    ((4, 2, 6, PS.PADDING_SIZE_IMPLICIT_SAME_END, [5, 6], 2), [1, 2]),
    ((4, 2, 6, PS.PADDING_SIZE_EXPLICIT, [5, 6], 2), [5, 6]),
    ((4, 2, 5, PS.PADDING_SIZE_IMPLICIT_SAME_END, [], 3), [2, 3]),
    ((4, 2, 5, PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN, [], 3), [3, 2]),
    ((4, 2, 5, PS.PADDING_SIZE_IMPLICIT_VALID, [9, 9], 3), [9, 9]),
    ((4, 2, 5, PS.PADDING_SIZE_EXPLICIT, [9, 9, 9], 3), [9, 9, 9]),
])
def test_calc_padding_size(args, result):
    assert m.TransposeConvOp.calc_padding_size(*args) == result
    assert m.TransposeConv3dOp.calc_padding_size(*args) == result  # reached through subclasses


@pytest.mark.parametrize("ignored", [0, 9, 2 ** 32 - 1])
def test_calc_same_padding_size(ignored):
    assert m.TransposeConvOp.calc_same_padding_size(ignored, 4, 7, 3, True, 2) == [2, 1]
    assert m.TransposeConvOp.calc_same_padding_size(ignored, 4, 7, 3, False, 2) == [1, 2]
    assert m.TransposeConvOp.calc_same_padding_size(ignored, 4, 5, 3, True, 2) == [3, 2]
    assert m.TransposeConvOp.calc_same_padding_size(ignored, 4, 6, 3, False, 2) == [2, 2]


@pytest.mark.parametrize("call", [
    lambda: m.TransposeConvOp.calc_padding_size(-1, 2, 6, PS.PADDING_SIZE_EXPLICIT, [1], 2),
    lambda: m.TransposeConvOp.calc_padding_size(4, 2, 6, 1, [1], 2),
    lambda: m.TransposeConvOp.calc_same_padding_size(0, 4, 7, 3, True, 2 ** 32),
    lambda: m.TransposeConvOp.calc_same_padding_size(0, 4.0, 7, 3, True, 2),
])
def test_helper_arguments_that_do_not_convert(call):
    with pytest.raises(TypeError):
        call()


# ---- Shape inference through add_op -----------------------------------------------------------

T2 = dict(stride=[2, 2], pads=[[1, 1], [1, 1]])


# (order, data, weights, attributes, output dims, pad_amount (dims, values), output_padding)
@pytest.mark.parametrize("order, data, weights, kw, out, pads, out_pad", [
    ("first", [1, 56, 56, 64], [3, 3, 64, 32], dict(T2, out_pad=[1, 1]),
     [1, 112, 112, 32], ([2, 2], [1, 1, 1, 1]), [1, 1]),
    ("first", [1, 56, 56, 64], [3, 3, 64, 32],
     dict(T2, out_pad=[1, 1], strategy=PS.PADDING_SIZE_EXPLICIT_RIGHTHANDED),
     [1, 112, 112, 32], ([2, 2], [1, 1, 1, 1]), [1, 1]),
    ("first", [1, 56, 56, 64], [3, 3, 64, 32],
     dict(T2, out_pad=[1, 1], strategy=PS.PADDING_SIZE_INVALID),
     [1, 112, 112, 32], ([2, 2], [1, 1, 1, 1]), [1, 1]),
    # VALID uses neither the given paddings nor the output padding: neither is kept.
    ("first", [1, 56, 56, 64], [3, 3, 64, 32],
     dict(T2, out_pad=[1, 1], strategy=PS.PADDING_SIZE_IMPLICIT_VALID),
     [1, 113, 113, 32], ([2, 2], [0, 0, 0, 0]), [0, 0]),
    ("first", [1, 56, 56, 64], [3, 3, 64, 32],
     dict(T2, out_pad=[1, 1], strategy=PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN),
     [1, 112, 112, 32], ([2, 2], [1, 1, 1, 1]), [1, 1]),
    ("first", [1, 56, 56, 64], [3, 3, 64, 32],
     dict(T2, out_pad=[0, 0], strategy=PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN),
     [1, 112, 112, 32], ([2, 2], [1, 0, 1, 0]), [0, 0]),
    ("first", [1, 56, 56, 64], [3, 3, 64, 32],
     dict(T2, out_pad=[0, 0], strategy=PS.PADDING_SIZE_IMPLICIT_SAME_END),
     [1, 112, 112, 32], ([2, 2], [0, 1, 0, 1]), [0, 0]),
    ("last", [1, 64, 56, 56], [64, 32, 3, 3],
     dict(T2, out_pad=[0, 0], strategy=PS.PADDING_SIZE_IMPLICIT_SAME_END),
     [1, 32, 112, 112], ([2, 2], [0, 1, 0, 1]), [0, 0]),
    # Requested output sizes under SAME_END: longer grows the output padding, shorter the paddings;
    # an output padding that would reach the stride gives up what it has too much against the
    # paddings (the longest length in reach: 113 + 1).
    ("first", [1, 56, 56, 64], [3, 3, 64, 32],
     dict(T2, out_pad=[0, 0], strategy=PS.PADDING_SIZE_IMPLICIT_SAME_END, output_size=[114, 114]),
     [1, 114, 114, 32], ([2, 2], [0, 0, 0, 0]), [1, 1]),
    ("first", [1, 56, 56, 64], [3, 3, 64, 32],
     dict(T2, out_pad=[0, 0], strategy=PS.PADDING_SIZE_IMPLICIT_SAME_END, output_size=[113, 113]),
     [1, 113, 113, 32], ([2, 2], [0, 1, 0, 1]), [1, 1]),
    ("first", [1, 56, 56, 64], [3, 3, 64, 32],
     dict(T2, out_pad=[0, 0], strategy=PS.PADDING_SIZE_IMPLICIT_SAME_END, output_size=[100, 100]),
     [1, 100, 100, 32], ([2, 2], [6, 7, 6, 7]), [0, 0]),
    ("last", [1, 64, 56, 56], [64, 32, 3, 3],
     dict(T2, out_pad=[0, 0], strategy=PS.PADDING_SIZE_IMPLICIT_SAME_END, output_size=[100, 0]),
     [1, 32, 112, 112], ([2, 2], [0, 1, 0, 1]), [0, 0]),
    # Under an explicit strategy a longer request is met by the output padding.
    ("first", [1, 56, 56, 64], [3, 3, 64, 32],
     dict(T2, out_pad=[0, 0], strategy=PS.PADDING_SIZE_EXPLICIT, output_size=[112, 112]),
     [1, 112, 112, 32], ([2, 2], [1, 1, 1, 1]), [1, 1]),
    # 1-D: group multiplies the channels; the 1-D paddings are stored flat.
    ("first", [1, 50, 16], [4, 16, 8],
     dict(stride=[2], pads=[1, 1], out_pad=[0], group=2, strategy=PS.PADDING_SIZE_EXPLICIT),
     [1, 100, 16], ([2], [1, 1]), [0]),
    ("last", [1, 16, 50], [16, 8, 4],
     dict(stride=[2], pads=[1, 1], out_pad=[0], group=2, strategy=PS.PADDING_SIZE_EXPLICIT),
     [1, 16, 100], ([2], [1, 1]), [0]),
    # 3-D with dilation.
    ("first", [1, 4, 8, 8, 16], [3, 3, 3, 16, 8],
     dict(stride=[2, 2, 2], pads=[0] * 6, dilation=[2, 1, 1],
          strategy=PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN),
     [1, 8, 16, 16, 8], ([3, 2], [2, 1, 1, 0, 1, 0]), [0, 0, 0]),
    ("first", [1, 4, 8, 8, 16], [3, 3, 3, 16, 8],
     dict(stride=[2, 2, 2], pads=[0] * 6, dilation=[2, 1, 1],
          strategy=PS.PADDING_SIZE_IMPLICIT_SAME_END, output_size=[10, 17, 16]),
     [1, 10, 17, 16, 8], ([3, 2], [1, 1, 0, 1, 0, 1]), [1, 1, 0]),
    ("last", [1, 16, 4, 8, 8], [16, 8, 3, 3, 3],
     dict(stride=[2, 2, 2], pads=[0] * 6, dilation=[2, 1, 1],
          strategy=PS.PADDING_SIZE_IMPLICIT_VALID),
     [1, 8, 11, 17, 17], ([3, 2], [0] * 6), [0, 0, 0]),
])
def test_output_size_and_rewritten_paddings(order, data, weights, kw, out, pads, out_pad):
    spatial = len(data) - 2
    graph, op = add_tconv(spatial, data, weights, order, **kw)
    assert graph.get_tensor("y").dims() == out
    assert stored(op, "pad_amount") == pads
    assert stored(op, "output_padding") == ([spatial], out_pad)
    # A second inference starts from the rewritten values and gives the same result.
    assert [s.dims() for s in op.infer_output_shapes(ORDERS[order](), 1)] == [out]
    assert stored(op, "pad_amount") == pads
    assert stored(op, "output_padding") == ([spatial], out_pad)


def test_explicit_paddings_given_as_int32_come_back_as_uint32():
    graph = m.IrGraph("g")
    graph.add_tensor("x", [1, 5, 5, 2])
    graph.add_static_tensor("w", np.zeros((3, 3, 2, 4), np.float32))
    op = m.TransposeConv2dOp("t", attrs_of(stride=u32("stride", [1, 1]),
                                           pad_amount=i32("mine", [0, 1, 1, 0]),
                                           output_padding=i32("op", [0, 0])))
    graph.add_op(op, ["x", "w"], ["y"])
    assert graph.get_tensor("y").dims() == [1, 6, 6, 4]
    assert op.attrs.get_static_tensor("pad_amount").name() == "mine"
    assert stored(op, "pad_amount") == ([2, 2], [0, 1, 1, 0])


# ---- Refusals ---------------------------------------------------------------------------------

def test_refusals_leave_the_attributes_unchanged():
    # One axis requested longer, another shorter: the output padding would wrap.
    attrs = tconv_attrs(stride=[2, 2], pads=[0, 0, 0, 0], output_size=[120, 100],
                        strategy=PS.PADDING_SIZE_IMPLICIT_SAME_END)
    graph = m.IrGraph("g")
    graph.add_tensor("x", [1, 56, 56, 64])
    graph.add_static_tensor("w", np.zeros((3, 3, 64, 32), np.float32))
    op = m.TransposeConv2dOp("t", attrs)
    assert error(ValueError, lambda: graph.add_op(op, ["x", "w"], ["y"])) == (
        "inferOutputShapes: TransposeConv op t requests output size 100 along spatial axis 1, "
        "below the computed length 112, while another axis needs output padding to grow; the "
        "output padding cannot be negative.")
    assert stored(op, "output_padding") == ([2], [0, 0])
    assert not graph.has_tensor("y")


# x [1, 4, 2], weights [3, 2, 2], stride [2]: the longest length reachable is 10. The first five
# were accepted and then refused by validate_graph; the next two validated only through a trade
# of the excess against the paddings, which a second inference undid in the last; VALID uses no
# output padding at all.
@pytest.mark.parametrize("pads, out_pad, output_size, strategy", [
    ([0, 0], [2], [11], None),
    ([0, 0], [3], [12], PS.PADDING_SIZE_EXPLICIT),
    ([0, 0], [5], [11], PS.PADDING_SIZE_EXPLICIT_RIGHTHANDED),
    ([1, 1], [4], [11], PS.PADDING_SIZE_EXPLICIT_FLOOR),
    ([0, 0], [2], None, None),
    ([0, 0], [5], [9], PS.PADDING_SIZE_EXPLICIT_RIGHTHANDED),
    ([0, 0], [3], [8], PS.PADDING_SIZE_IMPLICIT_SAME_END),
    ([0, 0], [5], None, PS.PADDING_SIZE_IMPLICIT_VALID),
])
def test_output_padding_of_the_stride_or_more_is_refused(pads, out_pad, output_size, strategy):
    text = (f"inferOutputShapes: TransposeConv op t has output padding {out_pad[0]} along spatial "
            "axis 0, but it must stay below the stride 2.")
    graph = m.IrGraph("g")
    graph.add_tensor("x", [1, 4, 2])
    graph.add_static_tensor("w", np.zeros((3, 2, 2), np.float32))
    op = m.TransposeConv1dOp("t", tconv_attrs([2], pads, out_pad, strategy, output_size))
    before, attrs_before = graph_state(graph), attribute_state(op)
    assert error(ValueError, lambda: graph.add_op(op, ["x", "w"], ["y"])) == text
    assert same_state(before, graph_state(graph)) and attribute_state(op) == attrs_before
    # The same op as the replacement of one the graph holds.
    graph.add_op(m.TransposeConv1dOp("t0", tconv_attrs([2], [0, 0])), ["x", "w"], ["y"])
    before = graph_state(graph)
    assert error(ValueError, lambda: graph.replace(graph.get_op("t0"), op)) == text
    assert same_state(before, graph_state(graph)) and attribute_state(op) == attrs_before


@pytest.mark.parametrize("spatial, data, weights, kw, exc, text", [
    # A requested length that needs more output padding than the stride allows.
    (1, [1, 4, 1], [1, 1, 1], dict(stride=[2], pads=[0, 0], output_size=[10],
                                strategy=PS.PADDING_SIZE_IMPLICIT_SAME_END), ValueError,
     "inferOutputShapes: TransposeConv op t requests output size 10 along spatial axis 0, but the "
     "longest length reachable is 8: the output padding must stay below the stride."),
    (2, [1, 4, 4, 1], [3, 1, 1], dict(stride=[1, 1], pads=[0] * 4), ValueError,
     "inferOutputShapes: TransposeConv op t of type TransposeConv2d needs weights of rank 4, but "
     "got rank 3."),
    (2, [1, 4, 4, 4, 1], [3, 3, 1, 1], dict(stride=[1, 1], pads=[0] * 4), ValueError,
     "inferOutputShapes: TransposeConv op t of type TransposeConv2d needs data of rank 4, but "
     "got rank 5."),
    (2, [1, 4, 4, 1], [3, 3, 1, 1], dict(stride=[1, 1], pads=[0] * 4, output_size=[8]), IndexError,
     "inferOutputShapes: Attribute output_size of op t holds 1 values, but value 1 was read."),
    (2, [1, 4, 4, 1], [3, 3, 1, 1], dict(stride=[1], pads=[0] * 4), IndexError,
     "inferOutputShapes: Attribute stride of op t holds 1 values, but value 1 was read."),
])
def test_inference_refusals(spatial, data, weights, kw, exc, text):
    with pytest.raises(exc) as info:
        add_tconv(spatial, data, weights, **kw)
    assert str(info.value) == text


# ---- MACs and parameters ----------------------------------------------------------------------

@pytest.mark.parametrize("data, weights, kw, macs", [
    ([1, 56, 56, 64], [3, 3, 64, 32], dict(T2), 3 * 3 * 64 * 56 * 56 * 64),
    ([1, 56, 56, 64], [3, 3, 64, 32], dict(T2, group=2), 3 * 3 * 64 * 56 * 56 * 64 // 2),
    ([2, 50, 16], [4, 16, 8], dict(stride=[2], pads=[1, 1], group=2),
     4 * 16 * 2 * 50 * 16 // 2),
    ([1, 4, 8, 8, 16], [3, 3, 3, 16, 8], dict(stride=[2, 2, 2], pads=[0] * 6),
     3 * 3 * 3 * 16 * 4 * 8 * 8 * 16),
])
def test_macs(data, weights, kw, macs):
    _, op = add_tconv(len(data) - 2, data, weights, **kw)
    assert op.macs(m.IrAxisOrder()) == macs
    assert op.params_count(m.IrAxisOrder()) == 0


def test_group_zero_is_refused_by_macs():
    _, op = add_tconv(2, [1, 5, 5, 2], [3, 3, 2, 4], stride=[1, 1], pads=[0] * 4)
    op.attrs.addUint32("group", 0)
    assert error(ValueError, lambda: op.macs(m.IrAxisOrder())) == (
        "macs: TransposeConv op t of type TransposeConv2d has group 0.")


@pytest.mark.parametrize("order, data_format, weight_format", [
    (m.IrAxisOrder, m.AxisFormat.NHWC, m.AxisFormat.HWIO),
    (m.OnnxAxisOrder, m.AxisFormat.NCHW, m.AxisFormat.IOHW)])
def test_override_data_axis_formats(order, data_format, weight_format):
    _, op = add_tconv(2, [1, 5, 5, 2], [3, 3, 2, 4], stride=[1, 1], pads=[0] * 4)
    op.override_data_axis_formats(order())
    assert [t.axis_format() for t in op.inputs()] == [data_format, weight_format]


# ---- Classes, defaults and properties ---------------------------------------------------------

@pytest.mark.parametrize("spatial, base", [(1, "BaseTransposeConv1dOp"),
                                           (2, "BaseTransposeConv2dOp"),
                                           (3, "BaseTransposeConv3dOp")])
def test_classes_and_defaults(spatial, base):
    cls = CLASSES[spatial]
    assert [b.__name__ for b in cls.__bases__] == [base, "TransposeConvOp", "IrOp"]
    assert cls.__doc__ == f"Class for representing {cls.__name__}"
    assert getattr(m, base).__doc__ == f"Class for representing {base}"
    assert m.TransposeConvOp.__doc__ == "Class for representing a TransposeConvOp"
    for abstract in (base, "TransposeConvOp"):
        assert error(TypeError, lambda: getattr(m, abstract)("x", m.IrAttributes())).endswith(
            ": No constructor defined!")
    attrs = tconv_attrs(stride=[1] * spatial, pads=[0] * 2 * spatial)
    op = cls("t", attrs)
    assert op.type == f"TransposeConv{spatial}d" and op.attrs is attrs
    assert (op.group, op.bias_op_name) == (1, "")
    assert op.padding_size_strategy == PS.PADDING_SIZE_EXPLICIT_FLOOR
    np.testing.assert_array_equal(op.output_padding, np.zeros(spatial, np.uint32))
    np.testing.assert_array_equal(op.output_size, np.zeros(spatial, np.uint32))
    assert attrs.is_suppl_attr("output_size") and attrs.is_core_attr("output_padding")
    assert attrs.is_suppl_attr("padding_size_strategy") and attrs.is_suppl_attr("bias_op_name")
    assert attrs.has("dilation") == (spatial == 3)
    if spatial == 3:
        np.testing.assert_array_equal(op.dilation, np.ones(3, np.uint32))
    for missing in ("stride", "pad_amount"):
        entries = dict(stride=u32("stride", [1] * spatial), pad_amount=u32("p", [0] * spatial))
        del entries[missing]
        bare = attrs_of(**entries)
        assert error(RuntimeError, lambda: cls("t", bare)) == (
            f"assertAttrExists: Attribute: {missing} not present.")


@pytest.mark.parametrize("spatial", [1, 2, 3])
def test_properties(spatial):
    attrs = tconv_attrs(stride=[2] * spatial, pads=[1] * 2 * spatial, group=3)
    op = CLASSES[spatial]("t", attrs)
    names = [k for k, v in vars(CLASSES[spatial]).items() if isinstance(v, property)]
    expected = ["stride", "pad_amount", "group", "output_padding", "bias_op_name", "output_size",
                "padding_size_strategy"]
    if spatial == 3:
        expected.insert(2, "dilation")
    assert names == expected
    np.testing.assert_array_equal(op.stride, np.full(spatial, 2, np.uint32))
    assert op.stride.dtype == np.uint32 and op.group == 3
    for read_only in expected[:-1]:
        with pytest.raises(AttributeError):
            setattr(op, read_only, getattr(op, read_only))
    op.padding_size_strategy = PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN
    assert attrs.get_uint8("padding_size_strategy") == 1 and attrs.is_suppl_attr(
        "padding_size_strategy")
    with pytest.raises(TypeError):
        op.padding_size_strategy = 1
    assert op.padding_size_strategy == PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN
