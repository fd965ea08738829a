"""Generic ops named by the runtime's unary, activation, normalisation and value-test op types
validate through their validators; a wrong tensor reaches Python with the validator's text."""
import numpy as np
import pytest

import libPyGraphApi as ir
from test_validation_graph import link_op

APP_WRITE = ir.IrTensorType.IR_TENSOR_TYPE_APP_WRITE


def graph_of(op_type, input_dims, output_dims, static_inputs=()):
    """A graph of one generic op: input "a" of input_dims, the given static inputs, output "c"."""
    graph = ir.IrGraph("g")
    graph.add_tensor("a", input_dims, tensorType=APP_WRITE)
    names = ["a"]
    for name, values in static_inputs:
        graph.add_static_tensor(name, np.asarray(values, np.float32))
        names.append(name)
    link_op(graph, ir.IrOp("op", op_type), names, "c", output_dims)
    return graph


def assert_validation_fails(graph, *lines):
    """validate_graph raises with the validator's lines, then the entry's closing line."""
    with pytest.raises(RuntimeError) as info:
        graph.validate_graph()
    assert str(info.value) == (
        "validateZilOpConfig: Failed ZIL validation for op with error\n" + "".join(lines) +
        "Op specific validation failed.\n")


@pytest.mark.parametrize("op_type", [
    "Relu", "Relu6", "Tanh", "Sigmoid", "HardSwish", "ElementWiseAbs", "ElementWiseExp",
    "ElementWiseNeg", "ElementWiseSin",
])
def test_same_shape_unary_ops_validate(op_type):
    assert graph_of(op_type, [2, 3], [2, 3]).validate_graph() is None


def test_activation_of_another_shape_fails_with_the_validators_text():
    graph = graph_of("Tanh", [2, 3], [2, 4])
    a, c = graph.get_tensor("a").id(), graph.get_tensor("c").id()
    assert_validation_fails(
        graph, "Validating Output[0] of ID {}.\n".format(c),
        "Validating tensor {} and {} have the same Datatype.\n".format(a, c),
        "Validating tensor {} and {} have the same Rank.\n".format(a, c),
        "Validating tensor {} and {} have the same Shape.\n".format(a, c),
        "Validating tensor {} and {} have the same Rank.\n".format(a, c),
        "Tensor {} and {} have mismatching dimension at index 1. 3 != 4.\n".format(a, c))


def test_batchnorm_checks_its_scale_against_the_channels():
    assert graph_of("Batchnorm", [1, 4, 4, 8], [1, 4, 4, 8],
                    [("scale", np.ones(8)), ("bias", np.zeros(8))]).validate_graph() is None
    graph = graph_of("Batchnorm", [1, 4, 4, 8], [1, 4, 4, 8], [("scale", np.ones(6))])
    assert_validation_fails(
        graph, "Validating Input[1] of ID {}.\n".format(graph.get_tensor("scale").id()),
        "Mismatching channel dimension in[0] and in[1]: 8 != 6")


def test_prelu_compares_only_the_output_rank():
    assert graph_of("Prelu", [1, 8, 8, 16], [1, 4, 4, 16],
                    [("slope", np.ones((1, 1, 16)))]).validate_graph() is None
    graph = graph_of("Prelu", [1, 8, 8, 16], [8, 8, 16], [("slope", np.ones(16))])
    assert_validation_fails(
        graph, "Validating Output[0] of ID {}.\n".format(graph.get_tensor("c").id()),
        "Output[0] has incorrect Rank 3.\n")
