"""A detection head built from the detection op classes passes validate_graph; a wrong tensor
fails with the runtime validator's own text."""
import numpy as np
import pytest

import libPyGraphApi as m

F32, I32 = m.Zil_DataType_t.ZIL_DATATYPE_FLOAT_32, m.Zil_DataType_t.ZIL_DATATYPE_INT_32
APP_WRITE = m.IrTensorType.IR_TENSOR_TYPE_APP_WRITE


def f32(name, values):
    array = np.array(values, np.float32)
    return m.IrStaticTensor(name, list(array.shape), array, F32)


def head(anchor_width=4, prior_count=100):
    """Proposals refined and reordered, beside an anchor-based detection output."""
    graph = m.IrGraph("det", m.IrAxisOrder())
    for name, dims, data_type in (("scores", [1, 8, 8, 3], F32), ("deltas", [1, 8, 8, 12], F32),
                                  ("im_info", [1, 2], F32), ("box_deltas", [50, 8], F32),
                                  ("order", [50], I32), ("cls", [1, 100, 21], F32),
                                  ("loc", [1, 100, 4], F32)):
        graph.add_tensor(name, dims, data_type, quantizable=data_type == F32,
                         tensorType=APP_WRITE)
    graph.add_static_tensor("anchors", np.ones((3, anchor_width), np.float32))
    graph.add_static_tensor("priors", np.ones((prior_count, 4), np.float32))

    attrs = m.IrAttributes()
    attrs.add("img_size_ratio", f32("img_size_ratio", [16, 16]))
    attrs.addFloat("iou_threshold", 0.7)
    attrs.addUint32("pre_nms_limit", 100)
    attrs.addUint32("post_nms_limit", 50)
    graph.add_op(m.GenerateProposalsOp("proposals", attrs),
                 ["scores", "deltas", "anchors", "im_info"],
                 ["roi_scores", "rois", "roi_batch"])
    graph.add_op(m.AxisAlignedBboxTransformOp("refine", m.IrAttributes()),
                 ["rois", "box_deltas", "roi_batch", "im_info"], ["boxes"])
    graph.add_op(m.BatchPermutationOp("reorder", m.IrAttributes()), ["boxes", "order"],
                 ["ordered"])

    attrs = m.IrAttributes()
    attrs.add("delta_scaling_factors", f32("delta_scaling_factors", [10, 10, 5, 5]))
    attrs.addFloat("confidence_threshold", 0.25)
    attrs.addFloat("iou_threshold", 0.5)
    attrs.addInt32("detection_limit", 50)
    attrs.addInt32("background_class_idx", -1)
    graph.add_op(m.DetectionOutputOp("detect", attrs), ["cls", "loc", "priors"],
                 ["det_scores", "det_boxes", "det_classes", "det_counts"])
    return graph


def test_the_head_validates():
    graph = head()
    assert [graph.get_tensor(name).dims() for name in ("rois", "boxes", "ordered")] == [
        [50, 4], [50, 8], [50, 8]]
    assert graph.get_tensor("roi_batch").data_type() == I32
    assert [graph.get_tensor(name).data_type() for name in (
        "det_scores", "det_boxes", "det_classes", "det_counts")] == [
        F32, F32, I32, m.Zil_DataType_t.ZIL_DATATYPE_UINT_32]
    assert graph.validate_graph() is None


@pytest.mark.parametrize("change, op, detail", [
    (dict(anchor_width=5), "proposals",
     lambda g: "Validating Input[2] of ID {a}.\n"
               "Validating tensor {s} and {a} have the same Datatype.\n"
               "Incorrect in[2] dimension at index 1. Expected 4 but got 5.\n".format(
                   a=g.get_tensor("anchors").id(), s=g.get_tensor("scores").id())),
    (dict(prior_count=90), "detect",
     lambda g: "Validating Input[2] of ID {p}.\n"
               "Num anchors is not the same between in[1] and in[2]. 100 != 90.\n".format(
                   p=g.get_tensor("priors").id())),
])
def test_a_wrong_tensor_fails_with_the_validators_text(change, op, detail):
    graph = head(**change)  # the op classes do not look at these extents
    with pytest.raises(RuntimeError) as info:
        graph.validate_graph()
    assert str(info.value) == (
        f"validateZilOpConfig: Failed ZIL validation for {op} with error\n" + detail(graph) +
        "Op specific validation failed.\n")
