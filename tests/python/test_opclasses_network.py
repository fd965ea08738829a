"""A Conv2d + bias-add + Reshape + MatMul network built from Python with the op classes and
IrGraph.add_op, in a spatial-first and a spatial-last axis order."""
import numpy as np
import pytest

import libPyGraphApi as m
from opclasses_support import DT, PS, USAGE, attrs_of, i32, u32

# Per axis order: the input, weights and bias dims, and the dims add_op gives each output.
LAYOUTS = {
    "spatial-first": (m.IrAxisOrder, [1, 8, 8, 3], [3, 3, 3, 4], [4],
                      {"conv": [1, 4, 4, 4], "biased": [1, 4, 4, 4], "flat": [1, 64],
                       "logits": [1, 10]}),
    "spatial-last": (m.OnnxAxisOrder, [1, 3, 8, 8], [4, 3, 3, 3], [4, 1, 1],
                     {"conv": [1, 4, 4, 4], "biased": [1, 4, 4, 4], "flat": [1, 64],
                      "logits": [1, 10]}),
}


def build_network(layout):
    order, input_dims, weight_dims, bias_dims, _ = LAYOUTS[layout]
    graph = m.IrGraph("net", order())
    graph.add_tensor("x", input_dims)
    rng = np.random.default_rng(7)
    graph.add_static_tensor("w", rng.standard_normal(weight_dims).astype(np.float32))
    graph.add_static_tensor("b", rng.standard_normal(bias_dims).astype(np.float32))
    graph.add_static_tensor("fc_w", rng.standard_normal((64, 10)).astype(np.float32))

    conv = m.Conv2dOp("conv", attrs_of(stride=u32("stride", [2, 2]),
                                       pad_amount=u32("pad_amount", [[1, 1], [1, 1]])))
    graph.add_op(conv, ["x", "w"], ["conv"])
    add = m.ElementwiseBinaryOp("bias_add", attrs_of(
        operation=("Uint32", m.ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_ADD)))
    graph.add_op(add, ["conv", "b"], ["biased"])
    flatten = m.ReshapeOp("flatten", attrs_of(
        shape=("Tensor", i32("flatten_shape", [1, -1]), USAGE.IR_ATTR_USAGE_SUPPLEMENTAL)))
    graph.add_op(flatten, ["biased"], ["flat"])
    graph.add_op(m.MatMulOp("fc", m.IrAttributes()), ["flat", "fc_w"], ["logits"])
    return graph


@pytest.mark.parametrize("layout", list(LAYOUTS))
def test_shapes(layout):
    graph = build_network(layout)
    for name, dims in LAYOUTS[layout][4].items():
        assert graph.get_tensor(name).dims() == dims, name
    assert [op.name for op in graph.get_ops()] == ["conv", "bias_add", "flatten", "fc"]
    assert [type(op) for op in graph.get_ops()] == [m.Conv2dOp, m.ElementwiseBinaryOp,
                                                     m.ReshapeOp, m.MatMulOp]


def test_spatial_first_network_validates_and_reads_back():
    graph = build_network("spatial-first")
    graph.validate_graph()
    conv = graph.get_op("conv")
    assert conv.is_canonicalized()
    np.testing.assert_array_equal(conv.pad_amount, np.array([[1, 1], [1, 1]], np.uint32))
    assert conv.padding_size_strategy == PS.PADDING_SIZE_EXPLICIT_FLOOR
    assert (conv.group, conv.bias_op_name) == (1, "")
    assert graph.get_op("bias_add").operation == m.ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_ADD
    np.testing.assert_array_equal(graph.get_op("flatten").shape, np.array([1, -1], np.int32))
    assert graph.get_op("fc").transpose_in0 is False


@pytest.mark.parametrize("operation, valid", [
    (m.ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_SUBTRACT, True), (99, False)])
def test_a_property_written_after_add_op_reaches_validation(operation, valid):
    graph = build_network("spatial-first")
    graph.get_op("bias_add").operation = operation
    if valid:
        graph.validate_graph()
    else:
        with pytest.raises(RuntimeError) as info:
            graph.validate_graph()
        assert "Failed ZIL validation for bias_add" in str(info.value)


def test_ops_outlive_their_python_objects():
    graph = build_network("spatial-first")
    ops = graph.get_ops()
    del ops
    assert graph.get_op("flatten").attrs.get_static_tensor("shape").name() == "flatten_shape"
    assert graph.get_tensor("flat").get_producer().type == m.ZIL_OP_RESHAPE
    assert graph.get_static_tensor("fc_w").data_type() == DT.ZIL_DATATYPE_FLOAT_32
