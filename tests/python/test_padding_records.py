"""The paddings the convolution, transposed-convolution and pooling ops leave in "pad_amount" are
those that gave their output shape, under every padding strategy and whatever paddings were
given: graphs built through IrGraph.add_op pass validate_graph. A window that leaves no position
is refused at add_op; the MAC and parameter counts are exact."""
import numpy as np
import pytest

import libPyGraphApi as m
from graph_consistency import attribute_state, graph_state as whole_graph_state, same_state
from opclasses_support import DT, PS, USAGE, attrs_of, error, u32

SUPPL = USAGE.IR_ATTR_USAGE_SUPPLEMENTAL
SB, SE = PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN, PS.PADDING_SIZE_IMPLICIT_SAME_END
VALID = PS.PADDING_SIZE_IMPLICIT_VALID
STRATEGIES = list(PS.__members__.values())
MAX32 = 2 ** 32 - 1


def graph_state(graph):
    return (sorted((name, t.dims()) for name, t in graph.get_tensor_map().items()),
            [op.name for op in graph.get_ops()])


def build(cls, data, weights, entries, strategy=None):
    """(graph, op) of one op added through add_op over an app-write "x" and, when weights is
    given, a FLOAT_32 constant "w" of those dims."""
    graph = m.IrGraph("g")
    graph.add_tensor("x", data)
    names = ["x"]
    if weights is not None:
        graph.add_static_tensor("w", np.ones(weights, np.float32))
        names.append("w")
    if strategy is not None:
        entries = dict(entries, padding_size_strategy=("Uint8", int(strategy), SUPPL))
    op = getattr(m, cls)("op", attrs_of(**entries))
    graph.add_op(op, names, ["y"])
    return graph, op


def pads_of(op, key="pad_amount"):
    return op.attrs.get_static_tensor(key).get_data().reshape(-1).tolist()


def window(stride, pads, **extra):
    return dict(stride=u32("stride", stride), pad_amount=u32("pad_amount", pads), **extra)


def pooling(pool_type, filter_size, stride, pads):
    extra = dict(pool_type=("String", pool_type, SUPPL), filter_size=u32("filter_size", filter_size))
    if pool_type == "PoolAvg2d":
        extra["count_pad_for_edges"] = ("Bool", False)
    return window(stride, pads, **extra)


# ---- Every family under every strategy --------------------------------------------------------
# Axes along which the strategies differ: (7, window 3, stride 2) is ordinary; (5, window 1,
# stride 3) rounds differently up and down and needs a negative total padding under the same
# strategies; (6, window 2, stride 2) and the transposed axes (4, 3, 2), (3, 1, 3), (2, 2, 2) the
# like for the transposed rule (the last two need output padding under the same strategies).

def conv_row(cls, data, weights, stride, **extra):
    return cls, data, weights, lambda pads: window(stride, pads, **extra)


def pool_row(cls, pool_type, data, filter_size, stride):
    return cls, data, None, lambda pads: pooling(pool_type, filter_size, stride, pads)


FAMILIES = {
    "conv1d": conv_row("Conv1dOp", [1, 5, 4], (1, 4, 6), [3]),
    "depthwise-conv1d": conv_row("DepthwiseConv1dOp", [1, 5, 4], (1, 1, 8), [3]),
    "conv2d": conv_row("Conv2dOp", [1, 7, 5, 4], (3, 1, 4, 6), [2, 3]),
    "depthwise-conv2d": conv_row("DepthwiseConv2dOp", [1, 7, 5, 4], (3, 1, 1, 8), [2, 3]),
    "conv3d": conv_row("Conv3dOp", [1, 7, 5, 6, 4], (3, 1, 2, 4, 6), [2, 3, 2],
                       reuse_sparse_indicies=("Bool", False)),
    "transpose-conv1d": conv_row("TransposeConv1dOp", [1, 3, 4], (1, 4, 2), [3]),
    "transpose-conv2d": conv_row("TransposeConv2dOp", [1, 4, 3, 4], (3, 1, 4, 2), [2, 3]),
    "transpose-conv3d": conv_row("TransposeConv3dOp", [1, 4, 3, 2, 4], (3, 1, 2, 4, 2),
                                 [2, 3, 2]),
    "pool-max2d": pool_row("Pool2dOp", "PoolMax2d", [1, 7, 5, 4], [3, 1], [2, 3]),
    "pool-avg2d": pool_row("Pool2dOp", "PoolAvg2d", [1, 7, 5, 4], [3, 1], [2, 3]),
    "l2-pool2d": pool_row("Pool2dOp", "L2Pool2d", [1, 7, 5, 4], [3, 1], [2, 3]),
    "pool-max3d": pool_row("Pool3dOp", "PoolMax3d", [1, 7, 5, 6, 4], [3, 1, 2], [2, 3, 2]),
    "pool-avg3d": pool_row("Pool3dOp", "PoolAvg3d", [1, 7, 5, 6, 4], [3, 1, 2], [2, 3, 2]),
}


@pytest.mark.parametrize("family", FAMILIES)
@pytest.mark.parametrize("strategy", STRATEGIES, ids=lambda s: s.name)
@pytest.mark.parametrize("given", [[0, 0], [1, 2]], ids=["zero-pads", "given-pads"])
def test_every_strategy_leaves_paddings_the_validator_accepts(capfd, family, strategy, given):
    cls, data, weights, entries = FAMILIES[family]
    graph, op = build(cls, data, weights, entries([given] * (len(data) - 2)), strategy)
    assert graph.validate_graph() is None
    # Inference again, from the paddings written, gives the same shape and the same paddings.
    out, pads = graph.get_tensor("y").dims(), pads_of(op)
    assert [s.dims() for s in op.infer_output_shapes(m.IrAxisOrder(), 1)] == [out]
    assert pads_of(op) == pads
    capfd.readouterr()


# ---- The paddings themselves ------------------------------------------------------------------

# (class, data, weights, entries, strategy, output dims, "pad_amount" written)
@pytest.mark.parametrize("cls, data, weights, entries, strategy, out, pads", [
    # VALID pads nothing, whatever was given: the given paddings are not kept.
    ("Conv2dOp", [1, 5, 5, 3], (1, 1, 3, 4), window([1, 1], [[0, 0], [1, 1]]), VALID,
     [1, 5, 5, 4], [0, 0, 0, 0]),
    ("Conv1dOp", [1, 5, 3], (1, 3, 4), window([1], [[2, 2]]), VALID, [1, 5, 4], [0, 0]),
    # No padding needed (negative total) under the same strategies: the given pair plays no part.
    ("Pool2dOp", [1, 3, 2, 2], None, pooling("PoolMax2d", [1, 1], [1, 2], [[0, 0], [0, 1]]), SE,
     [1, 3, 1, 2], [0, 0, 0, 0]),
    ("Conv2dOp", [1, 5, 5, 3], (1, 1, 3, 4), window([3, 3], [[4, 4], [4, 4]]), SB,
     [1, 2, 2, 4], [0, 0, 0, 0]),
    # Rounded up: the end padding reaches the last kernel position, for the validator rounds down.
    ("Conv2dOp", [1, 5, 5, 3], (1, 1, 3, 4), window([3, 3], [[0, 0], [1, 0]]),
     PS.PADDING_SIZE_EXPLICIT, [1, 3, 3, 4], [0, 2, 1, 1]),
    ("DepthwiseConv1dOp", [1, 224, 3], (3, 1, 3), window([2], [[1, 1]]),
     PS.PADDING_SIZE_EXPLICIT_RIGHTHANDED, [1, 113, 3], [1, 2]),
    # Rounding down or dividing evenly the given paddings stay.
    ("Conv2dOp", [1, 5, 5, 3], (1, 1, 3, 4), window([3, 3], [[0, 0], [1, 0]]),
     PS.PADDING_SIZE_EXPLICIT_FLOOR, [1, 2, 2, 4], [0, 0, 1, 0]),
    # The runtime's L2 pooling takes no rounding mode: its end padding reaches as well; max and
    # average pooling keep the given paddings, their record rounding up instead.
    ("Pool2dOp", [1, 7, 7, 3], None, pooling("L2Pool2d", [2, 2], [2, 2], [[0, 0], [1, 0]]),
     PS.PADDING_SIZE_EXPLICIT, [1, 4, 4, 3], [0, 1, 1, 0]),
    ("Pool2dOp", [1, 7, 7, 3], None, pooling("PoolMax2d", [2, 2], [2, 2], [[0, 0], [1, 0]]),
     PS.PADDING_SIZE_EXPLICIT, [1, 4, 4, 3], [0, 0, 1, 0]),
    # Transposed: VALID uses neither the paddings nor the output padding; a negative total under
    # the same strategies is met by the output padding alone.
    ("TransposeConv2dOp", [1, 4, 4, 2], (3, 3, 2, 2),
     window([2, 2], [[1, 1], [2, 0]], output_padding=u32("output_padding", [1, 1])), VALID,
     [1, 9, 9, 2], [0, 0, 0, 0]),
    ("TransposeConv1dOp", [1, 3, 2], (1, 2, 2), window([3], [[5, 6]]), SE, [1, 9, 2], [0, 0]),
])
def test_written_paddings_give_the_shape(capfd, cls, data, weights, entries, strategy, out, pads):
    graph, op = build(cls, data, weights, entries, strategy)
    assert graph.get_tensor("y").dims() == out
    assert pads_of(op) == pads
    assert graph.validate_graph() is None
    capfd.readouterr()


def test_transposed_output_padding_written_with_the_paddings():
    _, valid = build("TransposeConv2dOp", [1, 4, 4, 2], (3, 3, 2, 2),
                     window([2, 2], [[1, 1], [2, 0]],
                            output_padding=u32("output_padding", [1, 1])), VALID)
    assert pads_of(valid, "output_padding") == [0, 0]
    _, same = build("TransposeConv1dOp", [1, 3, 2], (1, 2, 2), window([3], [[5, 6]]), SE)
    assert pads_of(same, "output_padding") == [2]


# ---- Requested output sizes of the transposed convolutions --------------------------------------
# The longest length an axis reaches: no padding and an output padding one below the stride (the
# most the runtime takes), (input - 1) x stride + kernel + stride - 1. A requested size up to it
# validates, under every strategy and whatever paddings were given (an output padding that would
# reach the stride trades the excess against the paddings); one past it is refused at add_op.

# (family, the longest length per axis)
REACH = {"transpose-conv1d": [9], "transpose-conv2d": [10, 9], "transpose-conv3d": [10, 9, 5]}


@pytest.mark.parametrize("family", REACH)
@pytest.mark.parametrize("strategy", STRATEGIES, ids=lambda s: s.name)
@pytest.mark.parametrize("given", [[0, 0], [1, 2]], ids=["zero-pads", "given-pads"])
def test_requested_sizes_in_reach_validate_and_past_it_are_refused(capfd, family, strategy,
                                                                    given):
    cls, data, weights, entries = FAMILIES[family]
    reach = REACH[family]
    strides = entries([[0, 0]])["stride"].get_data().reshape(-1).tolist()

    def with_size(size):
        return dict(entries([given] * len(reach)),
                    output_size=("Tensor", u32("output_size", size), SUPPL))

    graph, op = build(cls, data, weights, with_size(reach), strategy)
    assert graph.get_tensor("y").dims()[1:-1] == reach
    assert all(p < s for p, s in zip(pads_of(op, "output_padding"), strides))
    assert graph.validate_graph() is None
    capfd.readouterr()
    for axis in range(len(reach)):
        size = list(reach)
        size[axis] += 1
        text = error(ValueError, lambda: build(cls, data, weights, with_size(size), strategy))
        assert text == (f"inferOutputShapes: TransposeConv op op requests output size {size[axis]} "
                        f"along spatial axis {axis}, but the longest length reachable is "
                        f"{reach[axis]}: the output padding must stay below the stride.")


def test_a_refused_output_size_leaves_nothing_in_the_graph():
    graph = m.IrGraph("g")
    graph.add_tensor("x", [1, 4, 4, 2])
    graph.add_static_tensor("w", np.ones((3, 3, 2, 2), np.float32))
    before = graph_state(graph)
    for strategy, size in [(PS.PADDING_SIZE_EXPLICIT, 11), (VALID, 12), (SE, 11)]:
        attrs = attrs_of(**window([2, 2], [[0, 0], [0, 0]],
                                  output_size=("Tensor", u32("output_size", [size, size]), SUPPL),
                                  padding_size_strategy=("Uint8", int(strategy), SUPPL)))
        op = m.TransposeConv2dOp("t", attrs)
        assert error(ValueError, lambda: graph.add_op(op, ["x", "w"], ["y"])) == (
            f"inferOutputShapes: TransposeConv op t requests output size {size} along spatial "
            "axis 0, but the longest length reachable is 10: the output padding must stay below "
            "the stride.")
        assert graph_state(graph) == before and not graph.has_op("t")
        assert pads_of(op, "output_padding") == [0, 0]
    # What was refused before only for its output padding: SAME_END at 10 validates now.
    attrs = attrs_of(**window([2, 2], [[0, 0], [0, 0]],
                              output_size=("Tensor", u32("output_size", [10, 10]), SUPPL),
                              padding_size_strategy=("Uint8", int(SE), SUPPL)))
    graph.add_op(m.TransposeConv2dOp("t", attrs), ["x", "w"], ["y"])
    assert graph.get_tensor("y").dims() == [1, 10, 10, 2]
    assert pads_of(graph.get_op("t"), "output_padding") == [1, 1]
    assert graph.validate_graph() is None


# ---- Given output paddings of the transposed convolutions --------------------------------------
# The runtime takes an output padding only below the stride of its axis. One of the stride or more
# is refused at add_op under every strategy, whatever size was requested, before the graph or any
# attribute changes; one just below it gives the length of the transposed rule, or the requested
# one up to the reach, and validates.

def transposed_length(strategy, size, kernel, stride, pads, output_padding):
    if strategy in (SB, SE):
        return size * stride
    if strategy == VALID:
        return (size - 1) * stride + kernel
    return (size - 1) * stride + kernel + output_padding - sum(pads)


@pytest.mark.parametrize("family", REACH)
@pytest.mark.parametrize("strategy", STRATEGIES, ids=lambda s: s.name)
@pytest.mark.parametrize("given", [[0, 0], [1, 2]], ids=["zero-pads", "given-pads"])
@pytest.mark.parametrize("past_stride", [-1, 0, 1], ids=["below", "at", "past"])
@pytest.mark.parametrize("past_reach", [None, 0, 1], ids=["no-size", "in-reach", "past-reach"])
def test_output_padding_of_the_stride_or_more_is_refused(capfd, family, strategy, given,
                                                          past_stride, past_reach):
    cls, data, weights, entries = FAMILIES[family]
    reach = REACH[family]
    spatial = len(reach)
    strides = entries([[0, 0]])["stride"].get_data().reshape(-1).tolist()
    for axis in range(spatial):
        padding = [s - 1 for s in strides]
        padding[axis] += 1 + past_stride
        made = dict(entries([given] * spatial), output_padding=u32("output_padding", padding),
                    padding_size_strategy=("Uint8", int(strategy), SUPPL))
        sizes = None
        if past_reach is not None:
            sizes = list(reach)
            sizes[axis] += past_reach
            made["output_size"] = ("Tensor", u32("output_size", sizes), SUPPL)
        graph = m.IrGraph("g")
        graph.add_tensor("x", data)
        graph.add_static_tensor("w", np.ones(weights, np.float32))
        op = getattr(m, cls)("op", attrs_of(**made))
        before, attrs_before = whole_graph_state(graph), attribute_state(op)
        tensors = [op.attrs.get_static_tensor(key) for key in ("pad_amount", "output_padding")]
        add = lambda: graph.add_op(op, ["x", "w"], ["y"])  # noqa: E731
        if past_stride >= 0 or past_reach == 1:
            if past_stride >= 0:
                text = (f"inferOutputShapes: TransposeConv op op has output padding "
                        f"{padding[axis]} along spatial axis {axis}, but it must stay below the "
                        f"stride {strides[axis]}.")
            else:
                text = (f"inferOutputShapes: TransposeConv op op requests output size "
                        f"{sizes[axis]} along spatial axis {axis}, but the longest length "
                        f"reachable is {reach[axis]}: the output padding must stay below the "
                        "stride.")
            assert error(ValueError, add) == text
            assert same_state(before, whole_graph_state(graph))
            assert attribute_state(op) == attrs_before
            assert [op.attrs.get_static_tensor(k) for k in ("pad_amount", "output_padding")] == \
                tensors
            continue
        add()
        expected = sizes or [
            transposed_length(strategy, data[1 + i], weights[i], strides[i], given, padding[i])
            for i in range(spatial)]
        out = graph.get_tensor("y").dims()
        assert out[1:-1] == expected
        written = pads_of(op), pads_of(op, "output_padding")
        assert all(p < s for p, s in zip(written[1], strides))
        assert graph.validate_graph() is None
        # A second inference, from the paddings written, gives the same shape and paddings.
        assert [s.dims() for s in op.infer_output_shapes(m.IrAxisOrder(), 1)] == [out]
        assert (pads_of(op), pads_of(op, "output_padding")) == written
    capfd.readouterr()


def test_1d_convolution_keeps_its_paddings_where_they_gave_the_shape():
    attrs = attrs_of(**window([1], [[1, 1]]))
    given = attrs.get_static_tensor("pad_amount")
    graph = m.IrGraph("g")
    graph.add_tensor("x", [1, 8, 3])
    graph.add_static_tensor("w", np.ones((3, 3, 4), np.float32))
    graph.add_op(m.Conv1dOp("c", attrs), ["x", "w"], ["y"])
    assert attrs.get_static_tensor("pad_amount") is given  # the default EXPLICIT_FLOOR
    # Under a same strategy they are those of the split: rewritten, as the 2-D ones are.
    _, op = build("Conv1dOp", [1, 8, 3], (3, 3, 4), window([2], [[1, 1]]), SB)
    tensor = op.attrs.get_static_tensor("pad_amount")
    assert (tensor.dims(), pads_of(op), tensor.data_type()) == (
        [1, 2], [1, 0], DT.ZIL_DATATYPE_UINT_32)


# ---- A window that leaves no position ---------------------------------------------------------

NO_SAME = [s for s in STRATEGIES if s not in (SB, SE)]
CONV2 = "inferOutputTensorShapes: Convolution op op of type {}, spatial axis 1: "


@pytest.mark.parametrize("strategy", NO_SAME, ids=lambda s: s.name)
@pytest.mark.parametrize("cls, data, weights, entries, text", [
    ("Conv1dOp", [1, 4, 3], (5, 3, 2), window([1], [[0, 0]]),
     "inferOutputShapes: Convolution op op of type Conv1d, spatial axis 0: "),
    ("Conv2dOp", [1, 6, 4, 3], (1, 5, 3, 2), window([1, 3], [[0, 0], [0, 0]]),
     CONV2.format("Conv2d")),
    ("DepthwiseConv2dOp", [1, 6, 4, 3], (1, 5, 1, 3), window([1, 1], [[0, 0], [0, 0]]),
     CONV2.format("DepthWiseConv2d")),
    ("Conv3dOp", [1, 6, 4, 6, 3], (1, 5, 1, 3, 2),
     window([1, 1, 1], [[0, 0]] * 3, reuse_sparse_indicies=("Bool", False)),
     "inferOutputShapes: Convolution op op of type Conv3d, spatial axis 1: "),
])
def test_a_kernel_wider_than_the_input_is_refused_under_every_strategy(
        cls, data, weights, entries, text, strategy):
    graph = m.IrGraph("g")
    graph.add_tensor("x", data)
    graph.add_static_tensor("w", np.ones(weights, np.float32))
    entries = dict(entries, padding_size_strategy=("Uint8", int(strategy), SUPPL))
    made = attrs_of(**entries)
    before, pads = graph_state(graph), made.get_static_tensor("pad_amount")
    assert error(ValueError, lambda: graph.add_op(getattr(m, cls)("op", made), ["x", "w"], ["y"])) \
        == text + "Kernel 5 is wider than the padded input of 4."
    assert graph_state(graph) == before and made.get_static_tensor("pad_amount") is pads


@pytest.mark.parametrize("strategy", NO_SAME, ids=lambda s: s.name)
@pytest.mark.parametrize("cls, pool_type, data, filter_size, name", [
    ("Pool2dOp", "PoolMax2d", [1, 6, 4, 3], [1, 5], "Pool2dOp"),
    ("Pool3dOp", "PoolAvg3d", [1, 6, 4, 6, 3], [1, 5, 1], "Pool3dOp"),
])
def test_a_filter_wider_than_the_input_is_refused_under_every_strategy(
        cls, pool_type, data, filter_size, name, strategy):
    graph = m.IrGraph("g")
    graph.add_tensor("x", data)
    entries = pooling(pool_type, filter_size, [1] * len(filter_size),
                      [[0, 0]] * len(filter_size))
    entries["padding_size_strategy"] = ("Uint8", int(strategy), SUPPL)
    before = graph_state(graph)
    assert error(ValueError, lambda: graph.add_op(
        getattr(m, cls)("op", attrs_of(**entries)), ["x"], ["y"])) == (
        f"inferOutputShapes: {name} op, spatial axis 1: Filter 5 is wider than the padded input "
        "of 4.")
    assert graph_state(graph) == before


@pytest.mark.parametrize("strategy", [SB, SE])
def test_the_same_strategies_pad_a_wide_window_to_fit(capfd, strategy):
    graph, op = build("Conv2dOp", [1, 6, 4, 3], (1, 5, 3, 2),
                      window([1, 1], [[0, 0], [0, 0]]), strategy)
    assert graph.get_tensor("y").dims() == [1, 6, 4, 2]
    assert pads_of(op) == ([0, 0, 2, 2])
    assert graph.validate_graph() is None
    capfd.readouterr()


# ---- MAC and parameter counts -----------------------------------------------------------------

def counted(cls, data, weights, entries):
    """(graph, op) of the op added over an app-write "x" and, when given, app-write weights "w" (of any dims,
    without data); the same strategies, so that any window fits."""
    graph = m.IrGraph("g")
    graph.add_tensor("x", data)
    names = ["x"]
    if weights is not None:
        graph.add_tensor("w", weights)
        names.append("w")
    entries = dict(entries, padding_size_strategy=("Uint8", int(SE), SUPPL))
    op = getattr(m, cls)("op", attrs_of(**entries))
    graph.add_op(op, names, ["y"])
    return graph, op


TOO_MANY = "{}: {}: {} does not fit in 64 bits."


@pytest.mark.parametrize("cls, data, weights, entries, macs, params", [
    # Past 32 bits: the parameter count wrapped to 0 before.
    ("Conv2dOp", [1, 1, 1, 1], [2 ** 16, 2 ** 16, 1, 1], window([1, 1], [0] * 4),
     2 ** 32, 2 ** 32),
    ("Conv2dOp", [1, 1, 1, 1], [MAX32, MAX32, 1, 1], window([1, 1], [0] * 4),
     MAX32 ** 2, MAX32 ** 2),
    ("Conv1dOp", [1, 1, 3], [MAX32, 3, 1], window([1], [0, 0]), 3 * MAX32, 3 * MAX32),
    # A zero extent makes the count 0, even after a product past 64 bits.
    ("Conv3dOp", [1, 1, 1, 1, 1], [MAX32, MAX32, MAX32, 0, 1],
     window([1, 1, 1], [0] * 6, reuse_sparse_indicies=("Bool", False)), 0, 0),
    # The product leaves 64 bits before the group divides it.
    ("TransposeConv2dOp", [1, 1, 1, 2], [MAX32, MAX32, 1, 1],
     window([1, 1], [0] * 4, group=("Uint32", 2)), MAX32 ** 2, 0),
    # The window area of average pooling wrapped modulo 2^32 before.
    ("Pool2dOp", [1, 1, 1, 3], None, pooling("PoolAvg2d", [2 ** 16, 2 ** 16], [1, 1], [0] * 4),
     3 * 2 ** 32, 0),
    ("Pool3dOp", [1, 1, 1, 1, 3], None,
     pooling("PoolAvg3d", [2 ** 16, 2 ** 16, 7], [1, 1, 1], [0] * 6), 3 * 2 ** 32, 0),
])
def test_counts_are_exact(capfd, cls, data, weights, entries, macs, params):
    _, op = counted(cls, data, weights, entries)
    assert op.macs(m.IrAxisOrder()) == macs
    assert op.params_count(m.IrAxisOrder()) == params
    capfd.readouterr()


@pytest.mark.parametrize("cls, data, weights, entries, owner, params", [
    ("Conv2dOp", [1, 1, 1, 1], [MAX32, MAX32, MAX32, 1], window([1, 1], [0] * 4),
     "Convolution op op of type Conv2d", True),
    ("Conv3dOp", [1, 1, 1, 1, 2], [MAX32, MAX32, 1, 1, 2],
     window([1, 1, 1], [0] * 6, reuse_sparse_indicies=("Bool", False)),
     "Convolution op op of type Conv3d", False),
    ("TransposeConv1dOp", [1, 1, 4], [MAX32, MAX32, 1], window([1], [0, 0]),
     "TransposeConv op op of type TransposeConv1d", False),
    ("Pool2dOp", [1, 1, 1, 2], None, pooling("PoolAvg2d", [MAX32, MAX32], [1, 1], [0] * 4),
     "Pool2dOp op", False),
])
def test_counts_past_64_bits_are_refused_naming_the_op(capfd, cls, data, weights, entries, owner,
                                                        params):
    _, op = counted(cls, data, weights, entries)
    assert error(OverflowError, lambda: op.macs(m.IrAxisOrder())) == TOO_MANY.format(
        "macs", owner, "MAC count")
    if params:
        assert error(OverflowError, lambda: op.params_count(m.IrAxisOrder())) == TOO_MANY.format(
            "paramsCount", owner, "Parameter count")
    capfd.readouterr()
