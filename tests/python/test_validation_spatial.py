"""Generic ops named by the runtime's resize, random and signal-transform op types validate
through their validators; a wrong output reaches Python with the validator's text."""
import numpy as np
import pytest

from test_validation_activation import assert_validation_fails, graph_of


@pytest.mark.parametrize("op_type, input_dims, output_dims", [
    ("Resize", [2, 9, 7], [2, 5, 7]),
    ("HadamardTransform", [4, 8], [4, 8]),
    ("RandomNormalLike", [2], [3, 5]),
    ("RandomUniformLike", [2], [1]),
])
def test_param_free_configs_validate(op_type, input_dims, output_dims):
    assert graph_of(op_type, input_dims, output_dims).validate_graph() is None


def test_resize_keeps_the_channels():
    graph = graph_of("Resize", [2, 9, 7], [2, 5, 6])
    a, c = graph.get_tensor("a").id(), graph.get_tensor("c").id()
    assert_validation_fails(
        graph, "Validating Output[0] of ID {}.\n".format(c),
        "Validating tensor {} and {} have the same Datatype.\n".format(c, a),
        "Incorrect output channel dimension at index 2. Expected 7 but got 6")


def test_hadamard_transform_keeps_the_shape():
    graph = graph_of("HadamardTransform", [4, 8], [4, 9])
    a, c = graph.get_tensor("a").id(), graph.get_tensor("c").id()
    assert_validation_fails(
        graph, "Validating Output[0] of ID {}.\n".format(c),
        "Validating tensor {} and {} have the same Datatype.\n".format(a, c),
        "Validating tensor {} and {} have the same Shape.\n".format(a, c),
        "Validating tensor {} and {} have the same Rank.\n".format(a, c),
        "Tensor {} and {} have mismatching dimension at index 1. 8 != 9.\n".format(a, c))


def test_random_seed_must_hold_one_value():
    graph = graph_of("RandomNormalLike", [2], [3, 5], [("seed", np.ones(2))])
    assert_validation_fails(
        graph, "Validating Input[1] of ID {}.\n".format(graph.get_tensor("seed").id()),
        "Invalid random seed in[1] dimension. Expected 1 but got 2.")
