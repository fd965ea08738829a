"""Graphs of generic ops named by runtime op types validate through the per-op validators, and a
wrong shape reaches Python as the validator's own text."""
import numpy as np
import pytest

import libPyGraphApi as ir

APP_WRITE = ir.IrTensorType.IR_TENSOR_TYPE_APP_WRITE


def link_op(graph, op, input_names, output_name, output_dims):
    """Links a generic op to named inputs and a new output of the given dims, then adds it."""
    inputs = [graph.get_tensor(name) for name in input_names]
    graph.add_tensor(output_name, output_dims)
    output = graph.get_tensor(output_name)
    op.set_input_tensors(inputs)
    op.set_output_tensors([output])
    for tensor in inputs:
        tensor.add_consumer(op)
    output.set_producer(op)
    graph.add_op(op)


def binary_graph(op_type, out_dims):
    graph = ir.IrGraph("g")
    graph.add_tensor("a", [2, 3], tensorType=APP_WRITE)
    graph.add_tensor("b", [1, 3], tensorType=APP_WRITE)
    link_op(graph, ir.IrOp("op", op_type), ["a", "b"], "c", out_dims)
    return graph


@pytest.mark.parametrize("op_type", [
    "ElementWiseAdd", "ElementWiseMultiply", "ElementWiseMaximum", "ElementWiseSubtract",
])
def test_broadcasting_binary_ops_validate(op_type):
    assert binary_graph(op_type, [2, 3]).validate_graph() is None


def test_wrong_output_shape_fails_with_the_validators_text():
    graph = binary_graph("ElementWiseAdd", [2, 4])
    with pytest.raises(RuntimeError) as info:
        graph.validate_graph()
    assert str(info.value) == (
        "validateZilOpConfig: Failed ZIL validation for op with error\n"
        "Validating Output[0] of ID {}.\n".format(graph.get_tensor("c").id()) +
        "Validating tensor {} and {} have the same Datatype.\n".format(
            graph.get_tensor("a").id(), graph.get_tensor("c").id()) +
        "Out[0] has incorrect dimension at index 1. Expected 3 but got 4.\n"
        "Op specific validation failed.\n")


def test_matmul_validates_and_a_wrong_inner_dimension_fails():
    graph = ir.IrGraph("m")
    graph.add_tensor("x", [4, 8], tensorType=APP_WRITE)
    graph.add_static_tensor("w", np.ones((8, 5), np.float32))
    link_op(graph, ir.IrOp("mm", "MatMul"), ["x", "w"], "y", [4, 5])
    assert graph.validate_graph() is None

    bad = ir.IrGraph("m2")
    bad.add_tensor("x", [4, 8], tensorType=APP_WRITE)
    bad.add_static_tensor("w", np.ones((7, 5), np.float32))
    link_op(bad, ir.IrOp("mm", "MatMul"), ["x", "w"], "y", [4, 5])
    with pytest.raises(RuntimeError) as info:
        bad.validate_graph()
    text = str(info.value)
    assert text.startswith("validateZilOpConfig: Failed ZIL validation for mm with error\n")
    assert text.endswith("Op specific validation failed.\n")
