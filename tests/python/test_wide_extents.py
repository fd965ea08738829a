"""Output extents of the detection, vision and layout ops, and MAC and parameter counts, are taken
whole: a result that fits is exact where 32-bit (or 64-bit) arithmetic wrapped it, and one that
does not fit is refused, naming the op and the axis, with the graph left as it was. Built the way
a converter builds them: the op class, IrGraph.add_op creating the outputs, validate_graph."""
import pytest

import libPyGraphApi as m
from opclasses_support import attrs_of, error, u32

MAX32 = 2 ** 32 - 1
OUT_OF_32 = "does not fit in 32 bits."


def graph_state(graph):
    return (sorted((name, t.dims()) for name, t in graph.get_tensor_map().items()),
            [op.name for op in graph.get_ops()])


def build(cls, inputs, entries, outputs=1):
    """(graph, op, the output dims) after add_op of a cls op named "op" over app-write tensors
    of the given dims; a refusal must leave the graph as it was and is raised again."""
    graph = m.IrGraph("g")
    names = [f"in{index}" for index in range(len(inputs))]
    for name, dims in zip(names, inputs):
        graph.add_tensor(name, dims)
    op = getattr(m, cls)("op", attrs_of(**entries))
    out_names = [f"out{index}" for index in range(outputs)]
    before = graph_state(graph)
    try:
        graph.add_op(op, names, out_names)
    except Exception:
        assert graph_state(graph) == before
        raise
    return graph, op, [graph.get_tensor(name).dims() for name in out_names]


def nms(per_class, total=100, pad=True):
    return dict(max_boxes_per_class=("Uint32", per_class), max_total_boxes=("Uint32", total),
                iou_threshold=("Float", 0.5), pad_per_class=("Bool", pad))


@pytest.mark.parametrize("per_class, classes, pad, detections", [
    (2 ** 31, 2, True, 100),  # the padded count wrapped to 0
    (2 ** 31 + 5, 2, True, 100),  # and to 10, below the total
    (MAX32, MAX32, True, 100),
    (10, 3, True, 30),
    (20, 3, True, 60),
    (40, 3, True, 100),
    (2 ** 31, 2, False, 100),
])
def test_combined_nms_pads_per_class_only_below_the_total(per_class, classes, pad, detections):
    graph, _, shapes = build("CombinedNmsOp", [[2, 100, 1, 4], [2, 100, classes]],
                             nms(per_class, pad=pad), 4)
    assert shapes == [[2, detections, 4], [2, detections], [2, detections], [2]]
    assert graph.validate_graph() is None


def patches(size, stride=(1, 1), rate=(1, 1), padding=1):
    return dict(size=u32("size", list(size)), stride=u32("stride", list(stride)),
                rate=u32("rate", list(rate)), padding=("Uint32", padding))


PATCHES = "inferOutputShapes: ExtractPatchesOp op: "


@pytest.mark.parametrize("image, entries, text", [
    # The depth wrapped to 0 and to 65536.
    ([1, 8, 8, 1], patches([65536, 65536]), "Output depth 4294967296 " + OUT_OF_32),
    ([1, 8, 8, 1], patches([65536, 65537]), "Output depth 4295032832 " + OUT_OF_32),
    ([1, 8, 8, 3], patches([32768, 65536]), "Output depth 6442450944 " + OUT_OF_32),
    # ceil(2^32 - 1) in single precision is 2^32, which was kept as 0 rows.
    ([1, MAX32, 1, 1], patches([1, 1]), "Output rows 4294967296 " + OUT_OF_32),
    # An empty patch counts rate - 1 positions past the extent.
    ([1, 1, MAX32, 1], patches([1, 0], rate=(1, 2), padding=0),
     "Output columns 4294967296 " + OUT_OF_32),
])
def test_extract_patches_refuses_extents_past_32_bits(image, entries, text):
    assert error(OverflowError, lambda: build("ExtractPatchesOp", [image], entries)) == (
        PATCHES + text)


def test_extract_patches_of_a_deep_window_validates():
    graph, _, [shape] = build("ExtractPatchesOp", [[1, 4, 4, 2]], patches([2, 3], padding=0))
    assert shape == [1, 3, 2, 12]
    assert graph.validate_graph() is None


def test_non_max_suppression_refuses_rows_past_32_bits():
    entries = dict(iou_threshold=("Float", 0.5), max_boxes_selected=("Int32", -1))
    assert error(OverflowError, lambda: build("NonMaxSuppressionOp", [[65536, 2, 4],
                                                                      [65536, 65536, 2]],
                                              entries)) == (
        "inferOutputShapes: NonMaxSuppressionOp op, axis 0: Output extent 8589934592 " + OUT_OF_32)
    graph, _, [shape] = build("NonMaxSuppressionOp", [[2, 10, 4], [2, 3, 10]], entries)
    assert shape == [60, 3]


@pytest.mark.parametrize("inputs, text", [
    ([[2 ** 31, 1], [2 ** 31, 1]], "Output extent 4294967296 " + OUT_OF_32),  # wrapped to 0
    ([[MAX32, 1], [2, 1]], "Output extent 4294967297 " + OUT_OF_32),
])
def test_concat_refuses_a_sum_past_32_bits(inputs, text):
    entries = dict(axis=("Int32", 0))
    assert error(OverflowError, lambda: build("ConcatOp", inputs, entries)) == (
        "inferOutputTensorShapes: ConcatOp op, axis 0: " + text)
    helper = m.PyGraphHelper("g")
    assert error(OverflowError, lambda: helper.infer_concat_output_shapes(
        inputs, {"axis": 0}, m.IrAxisOrder())) == "inferOutputTensorShapes: Axis 0: " + text


def test_concat_up_to_the_last_extent_of_32_bits():
    _, _, [shape] = build("ConcatOp", [[MAX32 - 1, 1], [1, 1]], dict(axis=("Int32", 0)))
    assert shape == [MAX32, 1]


@pytest.mark.parametrize("sizes, result", [
    ([2 ** 31, 2 ** 31 - 1, 5], [2 ** 31, MAX32]),
    ([2 ** 31, 2 ** 31, 5], "convert_sizes_to_indices: Split index 1, the sum of sizes 0 to 1, "
                            "is 4294967296, which does not fit in 32 bits."),
    ([MAX32, MAX32], [MAX32]),  # the last size is not summed
])
def test_split_indices_of_sizes_do_not_wrap(sizes, result):
    if isinstance(result, str):
        assert error(OverflowError, lambda: m.SplitOp.convert_sizes_to_indices(sizes)) == result
    else:
        assert m.SplitOp.convert_sizes_to_indices(sizes) == result


def test_collect_rpn_proposals_sums_its_regions_whole():
    levels = dict(rpn_max_level=("Uint32", 3))
    inputs = [[2 ** 31, 5], [2 ** 31, 5], [2 ** 31], [2 ** 31]]
    _, _, [shape] = build("CollectRpnProposalsOp", inputs, levels)
    assert shape == [2000, 5]  # the sum wrapped to 0 rows


def test_distribute_fpn_proposals_level_count_does_not_wrap():
    # 2^32 - 1 - 0 + 2 outputs wrapped to one.
    levels = dict(roi_max_level=("Uint32", MAX32), roi_min_level=("Uint32", 0))
    assert error(RuntimeError, lambda: build("DistributeFpnProposalsOp", [[6, 5]], levels)) == (
        "inferOutputShapes: DistributeFpnProposalsOp op error: Expected DistributeFpnProposalsOp "
        "with 4294967297 outputs, got 1.")


def linked(cls, entries, inputs, outputs):
    """(op, its tensors): tensors of the given dims linked directly (no shape inference); the
    op holds its tensors weakly, so the caller keeps them."""
    op = getattr(m, cls)("op", attrs_of(**entries))
    ins = [m.IrTensor(f"i{index}", dims) for index, dims in enumerate(inputs)]
    outs = [m.IrTensor(f"o{index}", dims) for index, dims in enumerate(outputs)]
    op.set_input_tensors(ins)
    op.set_output_tensors(outs)
    return op, ins + outs


MAC_PAST_64 = " error: MAC count does not fit in 64 bits."


@pytest.mark.parametrize("cls, entries, inputs, outputs, macs", [
    # The weights' product past 64 bits.
    ("FullyConnectedOp", {}, [[1, 4], [MAX32, MAX32, 2]], [[1, MAX32]],
     "macs: FullyConnectedOp op" + MAC_PAST_64),
    ("MatMulOp", {}, [[2 ** 20, 2 ** 20, 2, 3], [2 ** 30, 3, 4]], [[2 ** 20, 2 ** 20, 2, 4]],
     "macs: MatMulOp op" + MAC_PAST_64),
    ("MatMulOp", {}, [[2 ** 20, 2 ** 20, 2, 3], [1, 3, 4]], [[2 ** 20, 2 ** 20, 2, 4]],
     3 * 2 ** 40),
    # Counts over output 0's extents, linked past what add_op creates.
    ("ElementwiseBinaryOp", dict(operation=("Uint32", 0)), [[1], [1]], [[MAX32] * 3],
     "macs: ElementwiseBinaryOp op" + MAC_PAST_64),
    ("LayerNormOp", dict(axes=u32("axes", [0])), [[1]], [[1, 2 ** 32 - 1, 2 ** 31, 2]],
     "macs: LayerNormOp op" + MAC_PAST_64),
    ("LayerNormOp", dict(axes=u32("axes", [0])), [[1]], [[1, MAX32, 2 ** 28]],
     5 * MAX32 * 2 ** 28),
    ("ResizeOp", dict(scale_width=("Float", 1.0, m.IrAttrUsageType.IR_ATTR_USAGE_SUPPLEMENTAL),
                      interpolation_mode=("Uint32", 1,
                                          m.IrAttrUsageType.IR_ATTR_USAGE_SUPPLEMENTAL)),
     [[1]], [[1, MAX32, MAX32, 2]], "macs: ResizeOp op" + MAC_PAST_64),
])
def test_mac_counts_are_exact_or_refused(cls, entries, inputs, outputs, macs):
    op, _ = linked(cls, entries, inputs, outputs)
    if isinstance(macs, str):
        assert error(OverflowError, lambda: op.macs(m.IrAxisOrder())) == macs
    else:
        assert op.macs(m.IrAxisOrder()) == macs


def test_fully_connected_parameter_count_is_not_cut_to_32_bits():
    op, _ = linked("FullyConnectedOp", {}, [[1, 65537], [65536, 65537], [65536]], [[1, 65536]])
    assert op.params_count(m.IrAxisOrder()) == 65536 * 65537 + 65536  # was 131072
    op, _ = linked("FullyConnectedOp", {}, [[1, 4], [MAX32, MAX32, MAX32]], [[1, MAX32]])
    assert error(OverflowError, lambda: op.params_count(m.IrAxisOrder())) == (
        "paramsCount: FullyConnectedOp op error: Parameter count does not fit in 64 bits.")


def test_lstm_counts_are_exact_or_refused():
    op, _ = linked("RolledLstmOp", dict(hidden_size=("Uint32", MAX32)), [[1, MAX32, MAX32]],
                   [[1, MAX32, MAX32]])
    assert error(OverflowError, lambda: op.macs(m.IrAxisOrder())) == (
        "macs: RolledLstmOp op" + MAC_PAST_64)
    assert error(OverflowError, lambda: op.params_count(m.IrAxisOrder())) == (
        "paramsCount: RolledLstmOp op error: Parameter count does not fit in 64 bits.")
    op, _ = linked("RolledLstmOp", dict(hidden_size=("Uint32", 2 ** 16)), [[1, 3, 2 ** 16]],
                   [[1, 3, 2 ** 16]])
    assert op.params_count(m.IrAxisOrder()) == 4 * 2 ** 16 * (2 ** 17 + 1)  # wrapped before
    assert op.macs(m.IrAxisOrder()) == 3 * 2 ** 16 * (4 * 2 ** 17 + 3)
