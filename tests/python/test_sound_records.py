"""Records that follow the graph, refused shapes that would wrap, and texts that name what was
wrong: regressions of the translation records and of op inputs that used to give silent wrong
values."""
import numpy as np
import pytest

import libPyGraphApi as m
from opclasses_support import DT, USAGE, attrs_of, error, i32, u32

APP_WRITE = m.IrTensorType.IR_TENSOR_TYPE_APP_WRITE


def conv_graph(pads=((1, 1), (1, 1))):
    g = m.IrGraph("g")
    g.add_tensor("x", [1, 4, 4, 2], tensorType=APP_WRITE)
    g.add_static_tensor("w", np.full((3, 3, 2, 2), 0.1, np.float32))
    attrs = attrs_of(stride=u32("stride", [1, 1]), pad_amount=u32("pad_amount", list(pads)))
    op = m.Conv2dOp("conv", attrs)
    return g, op, attrs


def test_an_attribute_edited_after_validation_reaches_the_next_validation():
    g, op, attrs = conv_graph()
    g.add_op(op, ["x", "w"], ["y"])
    g.validate_graph()
    # A stride of 0 is refused by the runtime's convolution checks: the cached record must not
    # hide the edit, whether it goes through the map or through a property.
    attrs.add("stride", u32("stride", [0, 0]))
    with pytest.raises(RuntimeError):
        g.validate_graph()
    attrs.add("stride", u32("stride", [1, 1]))
    g.validate_graph()


def test_a_new_link_after_validation_reaches_the_next_validation():
    g = m.IrGraph("g")
    g.add_tensor("x", [1, 4], tensorType=APP_WRITE)
    g.add_tensor("y", [1, 4], tensorType=APP_WRITE)
    attrs = m.IrAttributes()
    attrs.addUint32("operation", m.ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_ADD)
    op = m.ElementwiseBinaryOp("add", attrs)
    g.add_op(op, ["x", "y"], ["z"])
    g.validate_graph()
    op.add_input_tensor(g.get_tensor("y"))  # three inputs: no longer a binary op config
    with pytest.raises(RuntimeError):
        g.validate_graph()


@pytest.mark.parametrize("dims, shape", [
    ([4], [715827882, 6]),           # 4294967292 elements: read as a negative int32 before
    ([2, 2], [1073741824, 2]),        # 2**31 elements
])
def test_reshape_refuses_counts_past_the_signed_range(dims, shape):
    g = m.IrGraph("g")
    g.add_tensor("x", dims, tensorType=APP_WRITE)
    attrs = m.IrAttributes()
    attrs.add("shape", m.IrStaticTensor("s", [len(shape)], np.array(shape, np.uint32).view(
        np.int32), DT.ZIL_DATATYPE_INT_32), USAGE.IR_ATTR_USAGE_SUPPLEMENTAL)
    with pytest.raises(ValueError) as info:
        g.add_op(m.ReshapeOp("r", attrs), ["x"], ["y"])
    assert "shape params dont result in same cumulative total sum" in str(info.value)
    assert not g.has_op("r") and not g.has_tensor("y")


def test_a_short_attribute_tensor_names_the_op_and_the_attribute():
    g, op, _ = conv_graph(pads=((1, 1),))
    assert error(IndexError, lambda: g.add_op(op, ["x", "w"], ["y"])) == (
        "inferOutputTensorShapes: Attribute pad_amount of op conv holds 2 values, but value 2 "
        "was read.")
    assert not g.has_op("conv")


def test_a_type_without_a_validator_says_so():
    g = m.IrGraph("g")
    g.add_tensor("x", [1, 4], tensorType=APP_WRITE)
    g.add_op(m.IrOp("odd", "NoSuchRuntimeType"), ["x"], ["y"])
    assert error(RuntimeError, g.validate_graph) == (
        "validateZilOpConfig: Failed ZIL validation for odd with error\n"
        "No validator exists for op type NoSuchRuntimeType (status 4005).\n")


@pytest.mark.parametrize("claimed", [
    np.broadcast_to(np.uint32(1), (2 ** 31,)),  # two bytes of memory for 2**31 elements
    range(2 ** 31),
])
def test_lists_that_claim_billions_of_elements_are_refused_before_anything_is_reserved(claimed):
    g = m.IrGraph("g")
    with pytest.raises(ValueError) as info:
        g.add_tensor("x", claimed)
    assert str(info.value) == (
        "A sequence of 2147483648 elements is longer than a list argument may be (16777216); "
        "pass bulk data as a NumPy array")
    assert not g.has_tensor("x")
    with pytest.raises(ValueError):
        m.IrTensorShape(claimed)


class Name(str):
    pass


@pytest.mark.parametrize("inputs, expected", [
    (["x", "w"], ["x", "w"]),
    (("x", "w"), ["x", "w"]),
    ([Name("x"), "w"], ["x", "w"]),  # str subclasses are names too
    (iter(["x", "w"]), None),  # not a sequence: refused
    (["x", 3], None),
    (["x", "\udcff"], None),  # a lone surrogate has no UTF-8 form
])
def test_name_lists_from_lists_tuples_and_other_sequences(inputs, expected):
    g = m.IrGraph("g")
    g.add_tensor("x", [2, 2], tensorType=APP_WRITE)
    g.add_tensor("w", [2, 2], tensorType=APP_WRITE)
    if expected is None:
        with pytest.raises(TypeError):
            g.add_op(m.IrOp("op", "Plain"), inputs, ["y", "z"])
        assert not g.has_op("op") and not g.has_tensor("y")
    else:
        g.add_op(m.IrOp("op", "Plain"), inputs, ["y", "z"])
        assert [t.name() for t in g.get_op("op").inputs()] == expected


def test_a_constant_whose_extents_overflow_an_array_is_refused_when_read():
    empty = np.zeros(0, np.float32)
    tensor = m.IrStaticTensor("z", [2 ** 32 - 1, 2 ** 32 - 1, 0], empty, DT.ZIL_DATATYPE_FLOAT_32)
    assert error(OverflowError, tensor.get_data) == (
        "staticTensorToNumpy: Tensor z has extents whose product does not fit in an array")
    attrs = m.IrAttributes()
    attrs.add("k", tensor)
    with pytest.raises(OverflowError):
        attrs.get_static_tensor_data("k")
    assert m.IrStaticTensor("e", [3, 0, 5], empty, DT.ZIL_DATATYPE_FLOAT_32).get_data().shape == (
        3, 0, 5)
