"""Transpose and Concat ops validate through their runtime validators: a graph built by add_op
passes, and an output of the wrong shape fails with the validator's own text."""
import pytest

import libPyGraphApi as m
from opclasses_support import attrs_of

APP_WRITE = m.IrTensorType.IR_TENSOR_TYPE_APP_WRITE
PREFIX = "validateZilOpConfig: Failed ZIL validation for {} with error\n"
FAILED = "Op specific validation failed.\n"


def link_op(graph, op, input_names, output_name, output_dims):
    """Adds a canonicalized op whose output has the given dims instead of the inferred ones."""
    inputs = [graph.get_tensor(name) for name in input_names]
    graph.add_tensor(output_name, output_dims)
    output = graph.get_tensor(output_name)
    op.set_input_tensors(inputs)
    op.canonicalize_op(1)
    op.set_output_tensors([output])
    for tensor in inputs:
        tensor.add_consumer(op)
    output.set_producer(op)
    graph.add_op(op)


def graph_of(**inputs):
    graph = m.IrGraph("g")
    for name, dims in inputs.items():
        graph.add_tensor(name, dims, tensorType=APP_WRITE)
    return graph


def ids(graph, *names):
    return [graph.get_tensor(name).id() for name in names]


def validation_error(graph):
    with pytest.raises(RuntimeError) as info:
        graph.validate_graph()
    return str(info.value)


def test_transpose_validates():
    graph = graph_of(x=[2, 3, 4])
    graph.add_op(m.TransposeOp("t", [2, 0, 1]), ["x"], ["y"])
    assert graph.get_tensor("y").dims() == [4, 2, 3]
    assert graph.validate_graph() is None


def test_transpose_with_a_wrong_output_fails_with_the_validators_text():
    graph = graph_of(x=[2, 3, 4])
    link_op(graph, m.TransposeOp("t", [0, 2, 1]), ["x"], "y", [2, 3, 4])
    x, y = ids(graph, "x", "y")
    assert validation_error(graph) == (
        PREFIX.format("t") +
        f"Validating Output[0] of ID {y}.\n"
        f"Validating tensor {x} and {y} have the same Datatype.\n"
        f"Validating tensor {x} and {y} have the same Rank.\n"
        "Incorrect output dimension at index 1. Expected 4 but got 3.\n" + FAILED)


@pytest.mark.parametrize("axis, out_dims", [(None, [2, 6]), (-1, [2, 6]), (0, [4, 3])])
def test_concat_validates(axis, out_dims):
    graph = graph_of(a=[2, 3], b=[2, 3])
    attrs = attrs_of() if axis is None else attrs_of(axis=("Int32", axis))
    graph.add_op(m.ConcatOp("cat", attrs), ["a", "b"], ["c"])
    assert graph.get_tensor("c").dims() == out_dims
    assert graph.validate_graph() is None


@pytest.mark.parametrize("out_dims, detail", [
    ([2, 9], "Output[0] had incorrect value at axis dim 1. Expected 8 but got 9.\n"),
    ([3, 8], "Output[0] has mismatching dimension with inputs at index 0. 3 != 2.\n"),
])
def test_concat_with_a_wrong_output_fails_with_the_validators_text(out_dims, detail):
    graph = graph_of(a=[2, 3], b=[2, 5])
    link_op(graph, m.ConcatOp("cat", m.IrAttributes()), ["a", "b"], "c", out_dims)
    (c,) = ids(graph, "c")
    assert validation_error(graph) == (
        PREFIX.format("cat") + f"Validating Output[0] of ID {c}.\n" + detail + FAILED)


def test_concat_of_mismatching_inputs_fails_with_the_validators_text():
    graph = graph_of(a=[2, 3], b=[4, 5])
    link_op(graph, m.ConcatOp("cat", m.IrAttributes()), ["a", "b"], "c", [2, 8])
    (b,) = ids(graph, "b")
    assert validation_error(graph) == (
        PREFIX.format("cat") + f"Validating Input[1] of ID {b}.\n"
        "Inputs 0 and 1 has mismatching dimension with input[0] at index 0. 4 != 2.\n" + FAILED)
