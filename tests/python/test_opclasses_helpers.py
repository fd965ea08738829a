"""The static helpers of the op classes, bound as ordinary class members: called through the
class with the function's own arguments."""
import pytest

import libPyGraphApi as m
from opclasses_support import PS, error, make_op

VALID = PS.PADDING_SIZE_IMPLICIT_VALID
SAME_BEGIN = PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN
SAME_END = PS.PADDING_SIZE_IMPLICIT_SAME_END
EXPLICIT = PS.PADDING_SIZE_EXPLICIT
FLOOR = PS.PADDING_SIZE_EXPLICIT_FLOOR
RIGHTHANDED = PS.PADDING_SIZE_EXPLICIT_RIGHTHANDED


@pytest.mark.parametrize("cls, helper, args, result", [
    ("ConvOp", "calc_conv_output_dim", (5, 3, 1, 1, 1, 1, EXPLICIT), 5),
    ("ConvOp", "calc_conv_output_dim", (6, 3, 0, 0, 2, 1, EXPLICIT), 3),
    ("ConvOp", "calc_conv_output_dim", (6, 3, 0, 0, 2, 1, FLOOR), 2),
    ("ConvOp", "calc_conv_output_dim", (6, 3, 0, 0, 2, 1, VALID), 2),
    ("ConvOp", "calc_conv_output_dim", (6, 3, 0, 0, 2, 1, SAME_BEGIN), 3),
    ("ConvOp", "calc_conv_output_dim", (6, 3, 0, 0, 2, 1, SAME_END), 3),
    ("ConvOp", "calc_conv_output_dim", (6, 3, 0, 0, 1, 2, RIGHTHANDED), 2),
    # [P - h, h] with the flag, [h, P - h] without: the two add up to the total padding P.
    ("ConvOp", "calc_same_padding_size", (224, 3, 1, 1, True), [1, 1]),
    ("ConvOp", "calc_same_padding_size", (224, 3, 1, 1, False), [1, 1]),
    ("ConvOp", "calc_same_padding_size", (224, 3, 1, 2, True), [1, 0]),
    ("ConvOp", "calc_same_padding_size", (224, 3, 1, 2, False), [0, 1]),
    ("ConvOp", "calc_same_padding_size", (224, 4, 1, 2, False), [1, 1]),
    ("ConvOp", "calc_same_padding_size", (5, 3, 1, 2, False), [1, 1]),
    ("ConvOp", "calc_conv_padding_size", (5, 3, 1, 1, SAME_BEGIN, [7, 7]), [1, 1]),
    ("ConvOp", "calc_conv_padding_size", (5, 3, 1, 1, SAME_END, [7, 7]), [1, 1]),
    ("ConvOp", "calc_conv_padding_size", (5, 3, 1, 1, VALID, [7, 7]), [0, 0]),
    ("ConvOp", "calc_conv_padding_size", (5, 3, 1, 1, EXPLICIT, [7, 7]), [7, 7]),
    ("ConvOp", "calc_conv_padding_size", (5, 3, 1, 0, EXPLICIT, [7, 7]), [7, 7]),
    # Reachable through every class below the family root.
    ("Conv2dOp", "calc_conv_output_dim", (5, 3, 1, 1, 1, 1, EXPLICIT), 5),
    ("BaseConv3dOp", "calc_same_padding_size", (224, 3, 1, 2, True), [1, 0]),
    ("DepthwiseConv1dOp", "calc_conv_padding_size", (5, 3, 1, 1, VALID, [3, 3]), [0, 0]),
    ("ReshapeOp", "calculate_shape", ("r", [2, 3], [3, -1]), [3, 2]),
    ("ReshapeOp", "calculate_shape", ("r", [2, 3, 4], [0, -1]), [2, 12]),
    ("ReshapeOp", "calculate_shape", ("r", [4, 6], [2, 3]), [8, 3]),
    ("ReshapeOp", "calculate_shape", ("r", [], [1]), [1]),
])
def test_helper_values(cls, helper, args, result):
    assert getattr(getattr(m, cls), helper)(*args) == result


@pytest.mark.parametrize("cls, helper, args, exc, text", [
    ("ConvOp", "calc_conv_output_dim", (5, 3, 0, 0, 0, 1, EXPLICIT), ValueError,
     "calc_conv_output_dim: Stride must be at least 1, but is 0."),
    ("ConvOp", "calc_same_padding_size", (5, 3, 1, 0, True), ValueError,
     "calc_same_padding_size: Stride must be at least 1, but is 0."),
    ("ReshapeOp", "calculate_shape", ("r", [2, 3], [6, 1, 0]), ValueError,
     "calculateShape: Unable to calculate ReshapeOp output shape for op r. 0 value in shape "
     "param must be at index less than size Input shape"),
    ("ReshapeOp", "calculate_shape", ("r", [2, 3], [4, -1]), ValueError,
     "calculateShape: Unable to calculate ReshapeOp output shape for op r. shape params dont "
     "result in same cumulative total sum for input and output. 6 != 4"),
    # Output counts of 0 are refused rather than divided by.
    ("ReshapeOp", "calculate_shape", ("r", [2, 3], [7, -1]), ValueError,
     "calculateShape: Unable to calculate ReshapeOp output shape for op r. shape params give an "
     "output of 0 elements for an input of 6 elements."),
    ("ReshapeOp", "calculate_shape", ("r", [2, 0], [2, 0]), ValueError,
     "calculateShape: Unable to calculate ReshapeOp output shape for op r. 0 value in shape "
     "param at index 1 copies an input extent of 0."),
])
def test_helper_refusals(cls, helper, args, exc, text):
    assert error(exc, lambda: getattr(getattr(m, cls), helper)(*args)) == text


@pytest.mark.parametrize("call", [
    lambda: m.ConvOp.calc_conv_output_dim(-1, 3, 0, 0, 1, 1, EXPLICIT),
    lambda: m.ConvOp.calc_conv_output_dim(2 ** 32, 3, 0, 0, 1, 1, EXPLICIT),
    lambda: m.ConvOp.calc_conv_output_dim(5, 3, 0, 0, 1, 1, 1),  # an int for the strategy
    lambda: m.ConvOp.calc_conv_output_dim(5.0, 3, 0, 0, 1, 1, EXPLICIT),
    lambda: m.ConvOp.calc_conv_padding_size(5, 3, 1, 1, EXPLICIT, [1, -1]),
    lambda: m.ReshapeOp.calculate_shape("r", [-2, 3], [3, -1]),
    lambda: m.ReshapeOp.calculate_shape([2, 3], [3, -1]),  # without the op name
])
def test_helper_argument_mismatch(call):
    with pytest.raises(TypeError):
        call()


def test_helpers_called_through_an_instance_take_it_as_first_argument():
    conv, _ = make_op("Conv2dOp")
    with pytest.raises(TypeError):
        conv.calc_conv_output_dim(5, 3, 1, 1, 1, 1, EXPLICIT)
    reshape, _ = make_op("ReshapeOp")
    with pytest.raises(TypeError):
        reshape.calculate_shape([2, 3], [3, -1])
    assert not isinstance(vars(m.ConvOp)["calc_conv_output_dim"], staticmethod)
