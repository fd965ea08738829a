"""Pooling from Python: the PoolOp helpers with the border notice, output shapes and explicit
paddings through IrGraph.add_op, MACs, constructor rules, refusals and properties."""
import numpy as np
import pytest

import libPyGraphApi as m
from opclasses_support import DT, PS, USAGE, attrs_of, error, u32

SB, SE = PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN, PS.PADDING_SIZE_IMPLICIT_SAME_END
BORDER = "calcOutputDim: Output dim for pool layer beyond border, decrementing from {} to {}\n"
SUPPL = USAGE.IR_ATTR_USAGE_SUPPLEMENTAL


def pool_entries(pool_type, filter_size, stride, pads, strategy=None, **extra):
    """Entries for attrs_of: scalars for Pool1dOp (ints), tensors otherwise (lists)."""
    entries = dict(pool_type=("String", pool_type, SUPPL), pad_amount=u32("pad_amount", pads))
    for key, value in (("filter_size", filter_size), ("stride", stride)):
        entries[key] = ("Uint32", value) if isinstance(value, int) else u32(key, value)
    if strategy is not None:
        entries["padding_size_strategy"] = ("Uint8", int(strategy), SUPPL)
    entries.update(extra)
    return entries


def pool_attrs(*args, **kw):
    return attrs_of(**pool_entries(*args, **kw))


def add_pool(cls, data, attrs, order=m.IrAxisOrder, outputs=("y",)):
    graph = m.IrGraph("g", order())
    graph.add_tensor("x", data)
    op = cls("p", attrs)
    graph.add_op(op, ["x"], list(outputs))
    return graph, op


# ---- Static helpers ---------------------------------------------------------------------------

@pytest.mark.parametrize("args, result, notice", [
    ((7, 3, 0, 0, 2, PS.PADDING_SIZE_IMPLICIT_VALID), 3, ""),
    ((7, 3, 0, 0, 2, SB), 4, ""),
    ((7, 3, 0, 0, 2, SE), 4, ""),
    ((6, 3, 0, 0, 2, PS.PADDING_SIZE_EXPLICIT), 3, ""),
    ((6, 3, 0, 0, 2, PS.PADDING_SIZE_EXPLICIT_FLOOR), 2, ""),
    ((6, 3, 0, 0, 2, PS.PADDING_SIZE_EXPLICIT_RIGHTHANDED), 2, ""),
    ((224, 3, 1, 1, 2, PS.PADDING_SIZE_EXPLICIT), 113, ""),
    ((5, 2, 0, 0, 2, PS.PADDING_SIZE_EXPLICIT), 3, ""),
    ((5, 1, 0, 0, 3, PS.PADDING_SIZE_EXPLICIT), 2, BORDER.format(3, 2)),
    ((5, 1, 0, 0, 3, PS.PADDING_SIZE_INVALID), 2, BORDER.format(3, 2)),
    ((5, 1, 0, 0, 3, PS.PADDING_SIZE_EXPLICIT_FLOOR), 2, ""),
    ((4, 1, 0, 2, 2, PS.PADDING_SIZE_EXPLICIT), 3, BORDER.format(4, 3)),
])
def test_calc_pool_output_dim(capfd, args, result, notice):
    assert m.PoolOp.calc_pool_output_dim(*args) == result
    assert capfd.readouterr().out == notice
    assert m.Pool2dOp.calc_pool_output_dim(*args) == result  # reached through the classes


@pytest.mark.parametrize("args, result", [
    ((5, 3, 2, 4, SB, 9, 9), [2, 1]),
    ((5, 3, 2, 4, SE, 9, 9), [1, 2]),
    ((5, 3, 2, 4, PS.PADDING_SIZE_EXPLICIT, 9, 9), [9, 9]),
    ((9, 3, 2, 3, SB, 9, 8), [0, 0]),  # negative total: no padding, the given pair plays no part
    ((7, 4, 2, 3, SB, 9, 9), [1, 1]),
    ((6, 3, 2, 3, SB, 0, 0), [1, 0]),
    ((6, 3, 2, 3, SE, 0, 0), [0, 1]),
    ((8, 4, 2, 1, SE, 5, 6), [0, 0]),
    ((6, 3, 2, 3, PS.PADDING_SIZE_IMPLICIT_VALID, 4, 5), [4, 5]),
])
def test_calc_pool_padding_size(args, result):
    assert m.PoolOp.calc_pool_padding_size(*args) == result
    assert m.Pool1dOp.calc_pool_padding_size(*args) == result


@pytest.mark.parametrize("args, result", [
    ((6, 4, 1, 1, True), [2, 1]), ((6, 4, 1, 1, False), [1, 2]), ((6, 3, 1, 1, False), [1, 1]),
    ((7, 3, 1, 2, True), [1, 1]), ((7, 3, 1, 2, False), [1, 1]), ((6, 3, 1, 2, True), [1, 0]),
    ((6, 3, 1, 2, False), [0, 1]), ((7, 3, 2, 1, True), [2, 2]),
    ((4, 1, 1, 2, True), [0, 0]),  # the stride overshoots the window: no padding
])
def test_calc_same_padding_size(args, result):
    assert m.PoolOp.calc_same_padding_size(*args) == result
    assert m.Pool3dOp.calc_same_padding_size(*args) == result


def test_helper_refusals():
    for call in (lambda: m.PoolOp.calc_pool_output_dim(5, 3, 0, 0, 0, PS.PADDING_SIZE_EXPLICIT),
                 lambda: m.PoolOp.calc_same_padding_size(5, 3, 1, 0, True)):
        assert error(ValueError, call).endswith(": Stride must be at least 1, but is 0.")
    for call in (lambda: m.PoolOp.calc_pool_output_dim(5, 3, 0, 0, 2, 4),
                 lambda: m.PoolOp.calc_pool_padding_size(-1, 3, 2, 3, SB, 0, 0),
                 lambda: m.PoolOp.calc_same_padding_size(5, 3, 1, 2 ** 32, True)):
        with pytest.raises(TypeError):
            call()
    op = m.Pool2dOp("p", pool_attrs("PoolMax2d", [3, 3], [1, 1], [0] * 4))
    with pytest.raises(TypeError):
        op.calc_pool_output_dim(7, 3, 0, 0, 2, PS.PADDING_SIZE_EXPLICIT)


# ---- Shapes and explicit paddings -------------------------------------------------------------

# (class, order, data, attributes, output dims, stored pad_amount (dims, values), notice)
@pytest.mark.parametrize("cls, order, data, attrs, out, pads, notice", [
    (m.Pool2dOp, m.IrAxisOrder, [1, 7, 7, 8],
     lambda: pool_attrs("PoolMax2d", [3, 3], [2, 2], [0] * 4, SE),
     [1, 4, 4, 8], ([2, 2], [1, 1, 1, 1]), ""),
    (m.Pool2dOp, m.IrAxisOrder, [1, 7, 7, 8],
     lambda: pool_attrs("PoolMax2d", [3, 3], [2, 2], [0] * 4),
     [1, 3, 3, 8], ([2, 2], [0, 0, 0, 0]), ""),
    (m.Pool2dOp, m.IrAxisOrder, [1, 7, 7, 8],
     lambda: pool_attrs("PoolMax2d", [3, 3], [2, 2], [1, 1, 1, 1], PS.PADDING_SIZE_IMPLICIT_VALID),
     [1, 4, 4, 8], ([2, 2], [1, 1, 1, 1]), ""),  # VALID counts the given paddings too
    (m.Pool2dOp, m.IrAxisOrder, [1, 7, 7, 8],
     lambda: pool_attrs("PoolMax2d", [3, 3], [2, 2], [1, 1, 0, 0],
                        PS.PADDING_SIZE_EXPLICIT_RIGHTHANDED),
     [1, 4, 3, 8], ([2, 2], [1, 1, 0, 0]), ""),
    (m.Pool2dOp, m.OnnxAxisOrder, [1, 8, 7, 7],
     lambda: pool_attrs("PoolMax2d", [3, 3], [2, 2], [0] * 4, SB),
     [1, 8, 4, 4], ([2, 2], [1, 1, 1, 1]), ""),
    (m.Pool2dOp, m.IrAxisOrder, [1, 5, 5, 1],
     lambda: pool_attrs("PoolMax2d", [1, 1], [3, 3], [0] * 4),
     [1, 2, 2, 1], ([2, 2], [0] * 4), BORDER.format(3, 2) * 2),
    (m.Pool3dOp, m.IrAxisOrder, [1, 6, 7, 8, 4],
     lambda: pool_attrs("PoolMax3d", [2, 3, 3], [2, 2, 2], [0] * 6, SE),
     [1, 3, 4, 4, 4], ([3, 2], [0, 0, 1, 1, 0, 1]), ""),
    (m.Pool3dOp, m.OnnxAxisOrder, [1, 4, 6, 7, 8],
     lambda: pool_attrs("PoolAvg3d", [2, 3, 3], [2, 2, 2], [1] * 6,
                        PS.PADDING_SIZE_EXPLICIT_FLOOR),
     [1, 4, 4, 4, 4], ([3, 2], [1] * 6), ""),
    (m.Pool1dOp, m.IrAxisOrder, [2, 10, 4],
     lambda: pool_attrs("PoolMax2d", 3, 1, [1, 1]),
     [2, 10, 4], ([2], [1, 1]), ""),
    (m.Pool1dOp, m.OnnxAxisOrder, [2, 4, 10],
     lambda: pool_attrs("PoolMax2d", 3, 2, [0, 0], SB),
     [2, 4, 5], ([2], [1, 0]), ""),
])
def test_shapes_and_explicit_paddings(capfd, cls, order, data, attrs, out, pads, notice):
    graph, op = add_pool(cls, data, attrs(), order)
    assert graph.get_tensor("y").dims() == out
    tensor = op.attrs.get_static_tensor("pad_amount")
    assert (tensor.dims(), tensor.get_data().reshape(-1).tolist()) == pads
    assert tensor.data_type() == DT.ZIL_DATATYPE_UINT_32 and op.attrs.is_core_attr("pad_amount")
    assert capfd.readouterr().out == notice
    assert [s.dims() for s in op.infer_output_shapes(order(), 1)] == [out]  # the same again
    assert op.attrs.get_static_tensor("pad_amount").get_data().reshape(-1).tolist() == pads[1]


def test_every_output_gets_the_shape():
    graph, _ = add_pool(m.Pool2dOp, [1, 7, 7, 8],
                        pool_attrs("PoolMax2d", [3, 3], [2, 2], [0] * 4), outputs=("a", "b"))
    assert graph.get_tensor("a").dims() == graph.get_tensor("b").dims() == [1, 3, 3, 8]


@pytest.mark.parametrize("cls, data, attrs, exc, text", [
    (m.Pool2dOp, [1, 7, 7, 8], lambda: pool_attrs("PoolMax2d", [3, 3], [2, 0], [0] * 4),
     ValueError, "calcOutputDim: Stride must be at least 1, but is 0."),
    (m.Pool1dOp, [1, 7, 8], lambda: pool_attrs("PoolMax2d", 3, 0, [0, 0]),
     ValueError, "calcOutputDim: Stride must be at least 1, but is 0."),
    (m.Pool2dOp, [1, 7, 7, 8], lambda: pool_attrs("PoolMax2d", [3], [2, 2], [0] * 4),
     ValueError, "inferOutputShapes: Pool2dOp p: Attribute filter_size holds 1 values, but 2 "
                 "are needed."),
    (m.Pool3dOp, [1, 7, 7, 7, 8], lambda: pool_attrs("PoolMax3d", [3] * 3, [2, 2], [0] * 6),
     ValueError, "inferOutputShapes: Pool3dOp p: Attribute stride holds 2 values, but 3 are "
                 "needed."),
    (m.Pool2dOp, [1, 7, 7, 8], lambda: pool_attrs("PoolMax2d", [3, 3], [2, 2], [0] * 3),
     ValueError, "inferOutputShapes: Pool2dOp p: Attribute pad_amount holds 3 values, but 4 "
                 "are needed."),
    (m.Pool2dOp, [1, 7, 8], lambda: pool_attrs("PoolMax2d", [3, 3], [2, 2], [0] * 4),
     ValueError, "inferOutputShapes: Pooling op p of type Pool needs data of rank 4, but got "
                 "rank 3."),
    (m.Pool3dOp, [1, 7, 7, 8], lambda: pool_attrs("PoolMax3d", [3] * 3, [2] * 3, [0] * 6),
     ValueError, "inferOutputShapes: Pooling op p of type Pool3d needs data of rank 5, but got "
                 "rank 4."),
    (m.Pool1dOp, [1, 7, 7, 8], lambda: pool_attrs("PoolMax2d", 3, 2, [0, 0]),
     ValueError, "inferOutputShapes: Pooling op p of type Pool1d needs data of rank 3, but got "
                 "rank 4."),
])
def test_refusals_leave_pad_amount_unchanged(cls, data, attrs, exc, text):
    made = attrs()
    before = made.get_static_tensor("pad_amount")
    with pytest.raises(exc) as info:
        add_pool(cls, data, made)
    assert str(info.value) == text
    assert made.get_static_tensor("pad_amount") is before


# ---- MACs -------------------------------------------------------------------------------------

@pytest.mark.parametrize("cls, data, attrs, macs", [
    (m.Pool2dOp, [1, 56, 56, 64], lambda: pool_attrs(
        "PoolAvg2d", [3, 3], [1, 1], [0] * 4, SE, count_pad_for_edges=("Bool", False)),
     9 * 56 * 56 * 64),
    (m.Pool2dOp, [1, 56, 56, 64], lambda: pool_attrs("PoolMax2d", [3, 3], [1, 1], [0] * 4, SE), 0),
    (m.Pool2dOp, [1, 56, 56, 64], lambda: pool_attrs("L2Pool2d", [3, 3], [1, 1], [0] * 4, SE),
     56 * 56 * 64),
    (m.Pool1dOp, [2, 10, 4], lambda: pool_attrs("PoolMax2d", 1, 1, [0, 0]), 80),
    (m.Pool3dOp, [1, 5, 6, 7, 8], lambda: pool_attrs("PoolAvg3d", [2, 3, 4], [1] * 3, [0] * 6, SE),
     6 * 6 * 7 * 8),
    (m.Pool3dOp, [1, 5, 6, 7, 8], lambda: pool_attrs("PoolMax3d", [2, 3, 4], [1] * 3, [0] * 6, SE),
     0),
])
def test_macs(cls, data, attrs, macs):
    _, op = add_pool(cls, data, attrs())
    assert op.macs(m.IrAxisOrder()) == macs
    assert op.params_count(m.IrAxisOrder()) == 0


@pytest.mark.parametrize("order, rank, expected", [
    (m.IrAxisOrder, 3, m.AxisFormat.NFC), (m.IrAxisOrder, 4, m.AxisFormat.NHWC),
    (m.IrAxisOrder, 5, m.AxisFormat.NDHWC), (m.OnnxAxisOrder, 3, m.AxisFormat.NCF),
    (m.OnnxAxisOrder, 4, m.AxisFormat.NCHW), (m.OnnxAxisOrder, 5, m.AxisFormat.NCDHW)])
def test_override_data_axis_formats(order, rank, expected):
    cls, window = {3: (m.Pool1dOp, 1), 4: (m.Pool2dOp, [1, 1]), 5: (m.Pool3dOp, [1] * 3)}[rank]
    pool_type = "PoolMax3d" if rank == 5 else "PoolMax2d"
    _, op = add_pool(cls, [2] * rank, pool_attrs(pool_type, window, window, [0] * 2 * (rank - 2)))
    op.override_data_axis_formats(order())
    assert op.inputs()[0].axis_format() == expected


# ---- Constructors and properties --------------------------------------------------------------

def test_constructor_rules():
    attrs = pool_attrs("L2Pool2d", [2, 2], [2, 2], [0] * 4)
    op = m.Pool2dOp("p", attrs)
    assert op.type == "Pool" == m.IR_OP_POOL2D and op.p == 2 and attrs.is_suppl_attr("p")
    assert attrs.get_uint32("rounding_mode") == 0 and attrs.is_suppl_attr("rounding_mode")
    # The runtime's L2 pooling rounds down: so does the op by default.
    assert attrs.get_uint8("padding_size_strategy") == 5
    assert attrs.is_suppl_attr("padding_size_strategy")
    attrs1 = pool_attrs("L2Pool2d", 2, 2, [0, 0])
    assert m.Pool1dOp("p", attrs1).type == "Pool1d" and attrs1.get_uint32("p") == 2
    assert attrs1.is_core_attr("rounding_mode")
    attrs3 = pool_attrs("PoolAvg3d", [2] * 3, [2] * 3, [0] * 6)
    assert m.Pool3dOp("p", attrs3).type == "Pool3d" and not attrs3.has("p")
    assert attrs3.is_core_attr("rounding_mode") and not attrs3.has("count_pad_for_edges")
    assert error(RuntimeError, lambda: m.Pool2dOp(
        "p", pool_attrs("PoolAvg2d", [2, 2], [2, 2], [0] * 4))) == (
        "assertAttrExists: Attribute: count_pad_for_edges not present.")
    core = attrs_of(pool_type=("String", "PoolMax2d"), filter_size=u32("f", [2, 2]),
                    stride=u32("s", [2, 2]), pad_amount=u32("p", [0] * 4))
    for cls in (m.Pool1dOp, m.Pool2dOp, m.Pool3dOp):
        assert error(ValueError, lambda: cls("p", core)) == (
            f"{cls.__name__}: pool_type attribute must be set as supplemental attr")
    for missing in ("pool_type", "filter_size", "stride", "pad_amount"):
        entries = pool_entries("PoolMax2d", [2, 2], [2, 2], [0] * 4)
        del entries[missing]
        made = attrs_of(**entries)
        assert error(RuntimeError, lambda: m.Pool2dOp("p", made)) == (
            f"assertAttrExists: Attribute: {missing} not present.")
    assert error(TypeError, lambda: m.PoolOp("p", attrs)).endswith(": No constructor defined!")


def test_classes_and_properties():
    assert m.PoolOp.__doc__ == "Class for representing a PoolOp"
    assert [b.__name__ for b in m.PoolOp.__bases__] == ["IrOp"]
    expected = {m.Pool1dOp: ["filter_size", "stride", "pad_amount", "count_pad_for_edges",
                             "pool_type", "rounding_mode"]}
    expected[m.Pool2dOp] = expected[m.Pool1dOp] + ["p"]
    expected[m.Pool3dOp] = expected[m.Pool1dOp]
    for cls, names in expected.items():
        assert [b.__name__ for b in cls.__bases__] == ["PoolOp", "IrOp"]
        assert cls.__doc__ == f"Class for representing {cls.__name__}"
        assert [k for k, v in vars(cls).items() if isinstance(v, property)] == names
    assert [k for k, v in vars(m.PoolOp).items() if isinstance(v, property)] == [
        "padding_size_strategy"]

    one = m.Pool1dOp("p", pool_attrs("PoolAvg2d", 3, 2, [1, 1], count_pad_for_edges=("Bool", True)))
    assert (one.filter_size, one.stride, one.count_pad_for_edges, one.pool_type,
            one.rounding_mode) == (3, 2, True, "PoolAvg2d", 0)
    np.testing.assert_array_equal(one.pad_amount, np.array([1, 1], np.uint32))
    two = m.Pool2dOp("p", pool_attrs("PoolMax2d", [3, 2], [2, 1], [0] * 4,
                                     count_pad_for_edges=("Bool", False)))
    np.testing.assert_array_equal(two.filter_size, np.array([3, 2], np.uint32))
    np.testing.assert_array_equal(two.stride, np.array([2, 1], np.uint32))
    # The accessors take any PoolOp: Pool2dOp's reads the map of a Pool1dOp.
    assert m.Pool2dOp.pool_type.fget(one) == "PoolAvg2d"
    assert error(RuntimeError, lambda: m.Pool2dOp.filter_size.fget(one)) == (
        "getStaticTensor: Attribute filter_size is not a tensor!")
    for name in expected[m.Pool2dOp][:-1]:
        with pytest.raises(AttributeError):
            setattr(two, name, getattr(two, name))


@pytest.mark.parametrize("value, stored", [(2, 2), (PS.PADDING_SIZE_EXPLICIT, 4), (255, 255),
                                           (9, 9), (1, 1)])
def test_pool_padding_strategy_setter_takes_bytes(value, stored):
    op = m.Pool2dOp("p", pool_attrs("PoolMax2d", [2, 2], [2, 2], [0] * 4))
    op.padding_size_strategy = value
    attrs = op.attrs
    assert attrs.get_uint8("padding_size_strategy") == stored
    assert attrs.is_suppl_attr("padding_size_strategy")  # as the constructor wrote it
    assert int(op.padding_size_strategy) == stored
    assert isinstance(op.padding_size_strategy, PS)
    for bad in (256, -1, 1.0):
        with pytest.raises(TypeError):
            op.padding_size_strategy = bad
    assert attrs.get_uint8("padding_size_strategy") == stored


# ---- Extents at the edges of 32 bits ----------------------------------------------------------

MAX32 = 2 ** 32 - 1


def float_pool_length(size, window, begin, end, stride, strategy):
    """The pooled length in the single-precision arithmetic the rule was first given in; exact
    for sizes below 2**24 and windows within the padded input."""
    f32 = np.float32
    padding = begin + end
    span = size - window + padding
    if strategy in (SB, SE):
        return int(np.ceil(f32(size) / f32(stride)))
    if strategy == PS.PADDING_SIZE_IMPLICIT_VALID:
        out = int(np.ceil(f32(span + 1) / f32(stride)))
    elif strategy == PS.PADDING_SIZE_EXPLICIT_RIGHTHANDED:
        out = int(f32(span)) // stride + 1
    else:
        quotient = f32(span) / f32(stride)
        rounded = np.floor(quotient) if strategy == PS.PADDING_SIZE_EXPLICIT_FLOOR else (
            np.ceil(quotient))
        out = int(rounded + f32(1))
    return out - 1 if stride * (out - 1) - padding >= size else out


def test_integer_lengths_equal_the_single_precision_rule_for_ordinary_sizes(capfd):
    strategies = list(PS.__members__.values())
    checked = 0
    for size in list(range(0, 13)) + [224, 1001, 2 ** 24 - 8]:  # all exact in single precision
        for window in (1, 2, 3, 5, 8):
            for begin, end in ((0, 0), (1, 0), (0, 2), (3, 3)):
                for stride in (1, 2, 3, 4, 7):
                    for strategy in strategies:
                        if strategy not in (SB, SE) and size + begin + end < window:
                            continue  # a window wider than the padded input is refused
                        args = (size, window, begin, end, stride, strategy)
                        assert m.PoolOp.calc_pool_output_dim(*args) == float_pool_length(
                            *args), args
                        checked += 1
    capfd.readouterr()
    assert checked > 10000


@pytest.mark.parametrize("args, result", [
    # The single-precision quotient rounded 2**31 - 3 up to 2**31: the window has 2**31 - 2
    # positions.
    ((2 ** 31 - 1, 2, 0, 0, 1, PS.PADDING_SIZE_EXPLICIT), 2 ** 31 - 2),
    ((2 ** 31 - 1, 2, 0, 0, 1, PS.PADDING_SIZE_IMPLICIT_VALID), 2 ** 31 - 2),
    ((MAX32, 1, 0, 0, 1, PS.PADDING_SIZE_EXPLICIT_FLOOR), MAX32),
    ((MAX32, 1, 0, 0, 1, SB), MAX32),
    ((2 ** 24 + 1, 1, 0, 0, 1, SE), 2 ** 24 + 1),
    ((2 ** 24 + 2, 1, 0, 0, 1, PS.PADDING_SIZE_EXPLICIT), 2 ** 24 + 2),
    ((MAX32, 2 ** 31, 0, 0, 2 ** 31, PS.PADDING_SIZE_EXPLICIT), 2),
    # Under the same strategies the given paddings play no part, wrapped or not.
    ((7, 3, MAX32, MAX32, 2, SB), 4),
    ((7, 3, 2 ** 31, 0, 2, SE), 4),
])
def test_lengths_near_32_bits(capfd, args, result):
    assert m.PoolOp.calc_pool_output_dim(*args) == result
    assert capfd.readouterr().out == ""
    assert result <= args[0] + args[2] + args[3] - args[1] + 1 or args[5] in (SB, SE)


@pytest.mark.parametrize("args, exc, text", [
    ((4, 1, 0, MAX32, 1, PS.PADDING_SIZE_EXPLICIT), OverflowError,
     "calcOutputDim: Output extent 4294967299 (input 4, filter 1, paddings 0 and 4294967295, "
     "stride 1) does not fit in 32 bits."),
    ((MAX32, 1, MAX32, MAX32, 1, PS.PADDING_SIZE_IMPLICIT_VALID), OverflowError,
     "calcOutputDim: Output extent 12884901885 (input 4294967295, filter 1, paddings 4294967295 "
     "and 4294967295, stride 1) does not fit in 32 bits."),
    ((4, 2 ** 31, 0, 0, 1, PS.PADDING_SIZE_EXPLICIT), ValueError,
     "calcOutputDim: Filter 2147483648 is wider than the padded input of 4."),
    ((4, 6, 0, 0, 1, PS.PADDING_SIZE_IMPLICIT_VALID), ValueError,
     "calcOutputDim: Filter 6 is wider than the padded input of 4."),
    ((4, 5, 0, 0, 3, PS.PADDING_SIZE_EXPLICIT_FLOOR), ValueError,
     "calcOutputDim: Filter 5 is wider than the padded input of 4."),
])
def test_lengths_that_leave_32_bits_are_refused(capfd, args, exc, text):
    assert error(exc, lambda: m.PoolOp.calc_pool_output_dim(*args)) == text
    assert capfd.readouterr().out == ""


@pytest.mark.parametrize("strategy", [PS.PADDING_SIZE_IMPLICIT_VALID, PS.PADDING_SIZE_EXPLICIT,
                                      PS.PADDING_SIZE_EXPLICIT_RIGHTHANDED, PS.PADDING_SIZE_INVALID])
def test_window_one_wider_than_the_input_leaves_no_position(strategy):
    assert error(ValueError, lambda: m.PoolOp.calc_pool_output_dim(4, 5, 0, 0, 3, strategy)) == (
        "calcOutputDim: Filter 5 is wider than the padded input of 4.")


def test_padding_helpers_near_32_bits():
    # The total padding needs more than 31 bits: split, not taken for negative.
    assert m.PoolOp.calc_pool_padding_size(4, 4, 1, 2 ** 31 + 2, SB, 7, 7) == [
        2 ** 30 + 1, 2 ** 30]
    assert m.PoolOp.calc_pool_padding_size(4, 5, 1, MAX32, SE, 7, 7) == [2 ** 31 - 1, 2 ** 31]
    assert error(OverflowError, lambda: m.PoolOp.calc_pool_padding_size(
        1, MAX32, MAX32, 1, SE, 0, 0)).startswith("calc_pool_padding_size: The padding ")
    assert m.PoolOp.calc_same_padding_size(1000, MAX32, 1, 1, True) == [2 ** 31 - 1] * 2
    assert m.PoolOp.calc_same_padding_size(1000, MAX32, 1, 1, False) == [2 ** 31 - 1] * 2
    assert m.PoolOp.calc_same_padding_size(10, 2 ** 31, 3, 1, True) == [3 * 2 ** 30 - 1,
                                                                   3 * 2 ** 30 - 2]
    assert error(OverflowError, lambda: m.PoolOp.calc_same_padding_size(
        1, MAX32, MAX32, 1, True)).startswith("calc_same_padding_size: The padding ")


def graph_state(graph):
    return (sorted((name, t.dims()) for name, t in graph.get_tensor_map().items()),
            [op.name for op in graph.get_ops()])


@pytest.mark.parametrize("cls, data, attrs, exc, text", [
    # Padding near 2**32 along the width.
    (m.Pool2dOp, [1, 4, 4, 1], lambda: pool_attrs("PoolMax2d", [1, 1], [1, 1], [0, 0, 0, MAX32]),
     OverflowError, "inferOutputShapes: Pool2dOp p, spatial axis 1: Output extent 4294967299 "
                    "(input 4, filter 1, paddings 0 and 4294967295, stride 1) does not fit in 32 "
                    "bits."),
    # A filter of 2**31 on a width-4 input.
    (m.Pool2dOp, [1, 4, 4, 1], lambda: pool_attrs("PoolMax2d", [1, 2 ** 31], [1, 1], [0] * 4),
     ValueError, "inferOutputShapes: Pool2dOp p, spatial axis 1: Filter 2147483648 is wider than "
                 "the padded input of 4."),
    (m.Pool1dOp, [1, 4, 1], lambda: pool_attrs("PoolMax2d", 2 ** 31, 1, [0, 0]),
     ValueError, "inferOutputShapes: Pool1dOp p, spatial axis 0: Filter 2147483648 is wider than "
                 "the padded input of 4."),
    (m.Pool3dOp, [1, 2, 3, 4, 1], lambda: pool_attrs("PoolMax3d", [1] * 3, [1] * 3,
                                                     [0, 0, MAX32, MAX32, 0, 0],
                                                     PS.PADDING_SIZE_EXPLICIT_FLOOR),
     OverflowError, "inferOutputShapes: Pool3dOp p, spatial axis 1: Output extent 8589934593 "
                    "(input 3, filter 1, paddings 4294967295 and 4294967295, stride 1) does not "
                    "fit in 32 bits."),
])
def test_ops_refuse_extents_past_32_bits_naming_op_and_axis(cls, data, attrs, exc, text):
    graph = m.IrGraph("g", m.IrAxisOrder())
    graph.add_tensor("x", data)
    made = attrs()
    before, pads = graph_state(graph), made.get_static_tensor("pad_amount")
    assert error(exc, lambda: graph.add_op(cls("p", made), ["x"], ["y"])) == text
    assert graph_state(graph) == before and made.get_static_tensor("pad_amount") is pads


def test_huge_input_with_an_ordinary_window():
    graph, op = add_pool(m.Pool2dOp, [1, 1, 2 ** 31 - 1, 1],
                         pool_attrs("PoolMax2d", [1, 2], [1, 1], [0] * 4))
    assert graph.get_tensor("y").dims() == [1, 1, 2 ** 31 - 2, 1]
    assert [s.dims() for s in op.infer_output_shapes(m.IrAxisOrder(), 1)] == [
        [1, 1, 2 ** 31 - 2, 1]]


@pytest.mark.parametrize("cls, pool_type, data, window, out, pads", [
    (m.Pool1dOp, "PoolMax2d", [1, 7, 2], 3, [1, 4, 2], [1, 1]),
    (m.Pool2dOp, "PoolMax2d", [1, 7, 6, 2], [3, 3], [1, 4, 3, 2], [1, 1, 0, 1]),
    (m.Pool3dOp, "PoolMax3d", [1, 7, 6, 5, 2], [3, 3, 3], [1, 4, 3, 3, 2], [1, 1, 0, 1, 1, 1]),
])
@pytest.mark.parametrize("given", [MAX32, 2 ** 31, 2 ** 31 - 1])
def test_same_strategy_ignores_wrapped_given_pads(capfd, cls, pool_type, data, window, out,
                                                  pads, given):
    axes = len(data) - 2
    stride = 2 if cls is m.Pool1dOp else [2] * axes
    graph, op = add_pool(cls, data, pool_attrs(pool_type, window, stride, [given] * (2 * axes), SE))
    assert graph.get_tensor("y").dims() == out
    assert op.attrs.get_static_tensor("pad_amount").get_data().reshape(-1).tolist() == pads
    # Inference again (after the rewrite of the paddings) gives the same shape and paddings.
    assert [s.dims() for s in op.infer_output_shapes(m.IrAxisOrder(), 1)] == [out]
    assert op.attrs.get_static_tensor("pad_amount").get_data().reshape(-1).tolist() == pads
    assert capfd.readouterr().out == ""
    if cls is not m.Pool1dOp:
        graph.validate_graph()
