"""Generic ops named by the runtime's resize, random and signal-transform op types validate
through their validators; a wrong output reaches Python with the validator's text."""
import numpy as np
import pytest

from test_validation_activation import (assert_output_check_fails, assert_validation_fails,
                                      graph_of, u32_tensor)


@pytest.mark.parametrize("op_type, input_dims, output_dims", [
    ("Resize", [2, 9, 7], [2, 5, 7]),
    ("HadamardTransform", [4, 8], [4, 8]),
    ("RandomNormalLike", [2], [3, 5]),
    ("RandomUniformLike", [2], [1]),
])
def test_param_free_configs_validate(op_type, input_dims, output_dims):
    assert graph_of(op_type, input_dims, output_dims).validate_graph() is None


def test_resize_keeps_the_channels():
    assert_output_check_fails(
        graph_of("Resize", [2, 9, 7], [2, 5, 6]),
        "Incorrect output channel dimension at index 2. Expected 7 but got 6", output_first=True)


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


def pooling(output_dims):
    return graph_of("PoolMax2d", [1, 4, 4, 3], output_dims,
                    filter_size=u32_tensor("filter_size", [2, 2]),
                    stride=u32_tensor("stride", [2, 2]),
                    pad_amount=u32_tensor("pad_amount", [[0, 0], [0, 0]]))


def test_pooling_recomputes_height_and_width():
    assert pooling([1, 2, 2, 3]).validate_graph() is None
    assert_output_check_fails(pooling([1, 3, 2, 3]),
                              "Output height 3 does not match expected output height 2.\n")


def transpose_conv(output_dims, pads):
    return graph_of("TransposeConv2d", [1, 3, 3, 4], output_dims,
                    [("filter", np.ones((3, 3, 4, 2)))],
                    stride=u32_tensor("stride", [2, 2]), pad_amount=u32_tensor("pad_amount", pads))


def test_transpose_conv_accepts_a_larger_output_on_unpadded_axes_only():
    assert transpose_conv([1, 7, 7, 2], [[0, 0], [0, 0]]).validate_graph() is None
    assert transpose_conv([1, 8, 8, 2], [[0, 0], [0, 0]]).validate_graph() is None
    assert_output_check_fails(transpose_conv([1, 6, 6, 2], [[1, 1], [1, 1]]),
                              "Incorrect output dimension at index 1. Expected 5 but got 6.\n")


def test_stft_frames_and_bins():
    assert graph_of("Stft", [2, 400, 1], [2, 1, 129, 2], frame_step=("Uint32", 160),
                    frame_length=("Uint32", 256)).validate_graph() is None
    assert_validation_fails(
        graph_of("Stft", [2, 400, 1], [2, 1, 257, 2], frame_step=("Uint32", 160),
                 frame_length=("Uint32", 512)),
        "Validating Param[1]: frame_length.\n", "Param[1] has incorrect Value 512.\n")
