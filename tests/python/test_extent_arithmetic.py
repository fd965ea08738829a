"""Output extents whose arithmetic leaves 32 bits, from Python: convolutions, transposed
convolutions, Pad, SpaceToBatch, SpaceToDepth and FullyConnected refuse them (naming the op and,
for the spatial ops, the axis) instead of wrapping, and leave the graph as it was; ordinary
extents keep their results."""
import pytest

import libPyGraphApi as m
from opclasses_support import PS, USAGE, attrs_of, error, u32

MAX32 = 2 ** 32 - 1
SUPPL = USAGE.IR_ATTR_USAGE_SUPPLEMENTAL


def graph_state(graph):
    return (sorted((name, t.dims()) for name, t in graph.get_tensor_map().items()),
            [op.name for op in graph.get_ops()])


def add(cls, name, inputs, entries):
    """(graph, op, output dims or the exception) of add_op over tensors of the given dims; a
    refusal must leave the graph as it was."""
    graph = m.IrGraph("g", m.IrAxisOrder())
    names = []
    for index, dims in enumerate(inputs):
        names.append(f"in{index}")
        graph.add_tensor(names[-1], dims)
    op = cls(name, attrs_of(**entries))
    before = graph_state(graph)
    try:
        graph.add_op(op, names, ["y"])
    except (ValueError, OverflowError) as refusal:
        assert graph_state(graph) == before
        return refusal
    return graph.get_tensor("y").dims()


def expect(got, result):
    """got is the output dims result, or the refusal (kind, text) result names."""
    if isinstance(result, tuple):
        assert type(got) is result[0] and str(got) == result[1]
    else:
        assert got == result


def conv(axes, stride=None, pads=None, dilation=None, strategy=None, **extra):
    entries = dict(stride=u32("stride", stride or [1] * axes),
                   pad_amount=u32("pad_amount", pads or [0] * (2 * axes)), **extra)
    if dilation is not None:
        entries["dilation"] = u32("dilation", dilation)
    if strategy is not None:
        entries["padding_size_strategy"] = ("Uint8", int(strategy), SUPPL)
    return entries


C2 = "inferOutputTensorShapes: Convolution op c of type Conv2d, spatial axis 1: "
T2 = "inferOutputShapes: TransposeConv op t of type TransposeConv2d, spatial axis "


@pytest.mark.parametrize("cls, inputs, entries, result", [
    # A kernel wider than the padded input: the numerator wrapped to 2^32 - 1 before.
    (m.Conv2dOp, [[1, 4, 4, 1], [1, 5, 1, 1]], conv(2),
     (ValueError, C2 + "Kernel 5 is wider than the padded input of 4.")),
    (m.Conv2dOp, [[1, 4, 4, 1], [1, 6, 1, 1]], conv(2, strategy=PS.PADDING_SIZE_IMPLICIT_VALID),
     (ValueError, C2 + "Kernel 6 is wider than the padded input of 4.")),
    # A padding near 2^32.
    (m.Conv2dOp, [[1, 4, 4, 1], [1, 1, 1, 1]], conv(2, pads=[0, 0, 0, MAX32]),
     (OverflowError, C2 + "Output extent 4294967296 does not fit in 32 bits.")),
    # A dilated kernel past 32 bits.
    (m.Conv2dOp, [[1, 4, 4, 1], [1, 3, 1, 1]], conv(2, dilation=[1, 2 ** 31]),
     (OverflowError, C2 + "Effective kernel 4294967297 does not fit in 32 bits.")),
    (m.Conv1dOp, [[1, MAX32, 1], [1, 1, 1]], conv(1, strategy=PS.PADDING_SIZE_IMPLICIT_SAME_END),
     (OverflowError, "inferOutputShapes: Convolution op c of type Conv1d, spatial axis 0: Output "
                     "extent 4294967296 does not fit in 32 bits.")),
    (m.Conv3dOp, [[1, 2, 2, 2, 1], [1, 1, 3, 1, 1]], conv(3),
     (ValueError, "inferOutputShapes: Convolution op c of type Conv3d, spatial axis 2: Kernel 3 "
                  "is wider than the padded input of 2.")),
    # A kernel one wider than the input leaves no position under VALID either.
    (m.Conv2dOp, [[1, 2, 3, 1], [3, 3, 1, 1]], conv(2, strategy=PS.PADDING_SIZE_IMPLICIT_VALID),
     (ValueError, "inferOutputTensorShapes: Convolution op c of type Conv2d, spatial axis 0: "
                  "Kernel 3 is wider than the padded input of 2.")),
    # Ordinary and wide extents keep their results.
    (m.Conv2dOp, [[1, 3, 3, 1], [3, 3, 1, 1]], conv(2, strategy=PS.PADDING_SIZE_IMPLICIT_VALID),
     [1, 1, 1, 1]),
    (m.Conv2dOp, [[1, 4, 4, 1], [3, 3, 1, 2]], conv(2, pads=[1, 1, 1, 1], stride=[2, 2]),
     [1, 2, 2, 2]),
    # Padded past 2^32: the span is taken whole (it wrapped to 2^31 before, giving 524289).
    (m.Conv2dOp, [[1, 1, 2 ** 31, 1], [1, 1, 1, 1]], conv(2, pads=[0, 0, 2 ** 31, 2 ** 31 + 1],
                                                         stride=[1, 4096]),
     [1, 1, 3 * 2 ** 19 + 1, 1]),
])
def test_convolution_extents(cls, inputs, entries, result):
    if cls is m.Conv3dOp:
        entries["reuse_sparse_indicies"] = ("Bool", False)
    expect(add(cls, "c", inputs, entries), result)


@pytest.mark.parametrize("cls, inputs, entries, result", [
    # Paddings that take the whole unpadded output (wrapped to 2^32 - 5 once) leave no position.
    (m.TransposeConv2dOp, [[1, 2, 2, 1], [3, 3, 1, 1]], conv(2, pads=[0, 0, 0, 9]),
     (ValueError, T2 + "1: Paddings 0 and 9 are not shorter than the unpadded output of 4.")),
    (m.TransposeConv2dOp, [[1, 2, 2, 1], [3, 3, 1, 1]], conv(2, pads=[1, 3, 0, 0]),
     (ValueError, T2 + "0: Paddings 1 and 3 are not shorter than the unpadded output of 4.")),
    (m.TransposeConv2dOp, [[1, 2 ** 16, 1, 1], [1, 1, 1, 1]],
     conv(2, stride=[2 ** 16, 1], strategy=PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN),
     (OverflowError, T2 + "0: Output extent 4294967296 does not fit in 32 bits.")),
    (m.TransposeConv2dOp, [[1, 2, 2, 1], [1, 1, 1, 2]], conv(2, group=("Uint32", 2 ** 31)),
     (OverflowError, "inferOutputShapes: TransposeConv op t: Output channels 4294967296 does "
                     "not fit in 32 bits.")),
    (m.TransposeConv2dOp, [[1, 2 ** 15, 1, 1], [1, 1, 1, 1]],
     conv(2, stride=[2 ** 16, 1], strategy=PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN),
     [1, 2 ** 31, 1, 1]),
    (m.TransposeConv2dOp, [[1, 4, 4, 1], [3, 3, 1, 2]], conv(2, stride=[2, 2], pads=[1, 1, 1, 1]),
     [1, 7, 7, 2]),
])
def test_transposed_convolution_extents(cls, inputs, entries, result):
    expect(add(cls, "t", inputs, entries), result)


def pad(amounts):
    return dict(pad_amount=u32("pad_amount", amounts), scheme=("Uint32", 0))


def space(block, pads=None):
    entries = dict(block_size=u32("block_size", block))
    if pads is not None:
        entries["pad_amount"] = u32("pad_amount", pads)
    return entries


@pytest.mark.parametrize("cls, inputs, entries, result", [
    # An amount of 2^32 - 1 takes one away (its two's complement), as it always did.
    (m.PadOp, [[1, 4]], pad([[0, 0], [MAX32, MAX32]]), [1, 2]),
    (m.PadOp, [[1, 4]], pad([[0, 0], [MAX32 - 4, 0]]), [1, MAX32]),
    (m.PadOp, [[1, 1]], pad([[0, 0], [MAX32, MAX32]]),
     (OverflowError, "inferOutputShapes: Pad op s, axis 1: Extent 1 padded by 4294967295 and "
                     "4294967295 does not fit in 32 bits.")),
    (m.PadOp, [[2, 2 ** 31]], pad([[0, 0], [2 ** 31 - 1, 2 ** 31 - 1]]),
     (OverflowError, "inferOutputShapes: Pad op s, axis 1: Extent 2147483648 padded by "
                     "2147483647 and 2147483647 does not fit in 32 bits.")),
    (m.SpaceToBatchOp, [[2 ** 16, 4, 4, 1]], space([2 ** 16, 2]),
     (OverflowError, "inferOutputShapes: SpaceToBatchOp s: Output batch 8589934592 does not fit "
                     "in 32 bits.")),
    (m.SpaceToBatchOp, [[1, MAX32, 4, 1]], space([1, 1], [[1, 0], [0, 0]]),
     (OverflowError, "inferOutputShapes: SpaceToBatchOp s: Output height 4294967296 does not fit "
                     "in 32 bits.")),
    (m.SpaceToDepthOp, [[1, 4, 4, 2 ** 31]], space([2, 1]),
     (OverflowError, "inferOutputShapes: SpaceToDepthOp s: Output depth 4294967296 does not fit "
                     "in 32 bits.")),
    (m.FullyConnectedOp, [[2 ** 16, 2 ** 16, 2], [5, 1]], {},
     (OverflowError, "inferOutputShapes: FullyConnected op s: Output rows 8589934592 does not fit "
                     "in 32 bits.")),
    (m.FullyConnectedOp, [[2 ** 16, 2 ** 16, 2], [1, 4]], {}, [2 ** 31, 1]),  # was [0, 1]
])
def test_other_extents(cls, inputs, entries, result):
    expect(add(cls, "s", inputs, entries), result)


@pytest.mark.parametrize("cls, strategy, kernel, pads, out_pad", [
    # Total padding 2^31 along the width: it read as negative, and the given paddings were kept.
    (m.Conv2dOp, PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN, 2 ** 31 + 1, [0, 0, 2 ** 30, 2 ** 30], None),
    (m.Conv2dOp, PS.PADDING_SIZE_IMPLICIT_SAME_END, 2 ** 31 + 2, [0, 0, 2 ** 30, 2 ** 30 + 1],
     None),
    # Total 2^31 + 1: the transposed convolution refused it as a negative padding.
    (m.TransposeConv2dOp, PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN, 2 ** 31 + 2,
     [0, 0, 2 ** 30 + 1, 2 ** 30], [0, 0]),
])
def test_same_paddings_past_31_bits_are_split(cls, strategy, kernel, pads, out_pad):
    graph = m.IrGraph("g", m.IrAxisOrder())
    graph.add_tensor("x", [1, 1, 4, 1])
    graph.add_tensor("w", [1, kernel, 1, 1])
    op = cls("c", attrs_of(**conv(2, pads=[9] * 4, strategy=strategy)))
    graph.add_op(op, ["x", "w"], ["y"])
    assert graph.get_tensor("y").dims() == [1, 1, 4, 1]
    assert op.attrs.get_static_tensor("pad_amount").get_data().reshape(-1).tolist() == pads
    if out_pad is not None:
        assert op.attrs.get_static_tensor("output_padding").get_data().tolist() == out_pad
