"""FullyConnectedOp from Python: defaults, shapes with keep_dims and either axis order, counts,
refusals, properties, and a classifier that passes the FullyConnected validator."""
import numpy as np
import pytest

import libPyGraphApi as m
from opclasses_support import DT, USAGE, attrs_of, error, own_properties, u32


def add_fc(data, weights, bias=None, order=m.IrAxisOrder, **entries):
    graph = m.IrGraph("g", order())
    graph.add_tensor("x", data)
    rng = np.random.default_rng(3)
    graph.add_static_tensor("w", rng.standard_normal(weights).astype(np.float32))
    inputs = ["x", "w"]
    if bias is not None:
        graph.add_static_tensor("b", rng.standard_normal(bias).astype(np.float32))
        inputs.append("b")
    op = m.FullyConnectedOp("fc", attrs_of(**entries))
    graph.add_op(op, inputs, ["y"])
    return graph, op


def test_defaults_and_properties():
    attrs = m.IrAttributes()
    op = m.FullyConnectedOp("fc", attrs)
    assert op.type == "FullyConnected" == m.ZIL_OP_FULLY_CONNECTED and op.attrs is attrs
    assert (op.keep_dims, op.transpose_a, op.transpose_b, op.bias_op_name) == (
        False, False, True, "bias")
    assert attrs.is_core_attr("keep_dims") and attrs.is_suppl_attr("bias_op_name")
    assert not attrs.is_core_attr("transpose_a") and not attrs.is_suppl_attr("transpose_b")
    assert not attrs.has("output_shape")
    assert error(RuntimeError, lambda: op.output_shape) == (
        "assertAttrExists: Attribute: output_shape not present.")
    assert own_properties(m.FullyConnectedOp) == [
        "keep_dims", "transpose_a", "transpose_b", "bias_op_name", "output_shape"]
    assert m.FullyConnectedOp.__doc__ == "Class for representing a FullyConnectedOp"
    op.transpose_b = False  # the setter keeps the usage the constructor gave
    assert op.transpose_b is False and not attrs.is_core_attr("transpose_b")
    shape = u32("shape", [2, 5])
    op.output_shape = shape
    assert attrs.get_static_tensor("output_shape") is shape
    np.testing.assert_array_equal(op.output_shape, np.array([2, 5], np.uint32))
    for name in ("keep_dims", "transpose_a", "bias_op_name"):
        with pytest.raises(AttributeError):
            setattr(op, name, getattr(op, name))
    kept = attrs_of(keep_dims=("Bool", True), bias_op_name=("String", "mine"))
    m.FullyConnectedOp("fc", kept)
    assert kept.get_bool("keep_dims") and kept.get_string("bias_op_name") == "mine"


# (axis order, data, stored weights, keep_dims, output)
@pytest.mark.parametrize("order, data, weights, keep, out", [
    (m.IrAxisOrder, [2, 3, 4], [5, 12], False, [2, 5]),
    (m.IrAxisOrder, [2, 3, 4], [5, 12], True, [2, 3, 5]),
    (m.IrAxisOrder, [12], [5, 12], False, [5]),
    (m.IrAxisOrder, [12], [5, 12], True, [5]),
    (m.OnnxAxisOrder, [2, 3, 4], [12, 5], False, [2, 5]),  # spatial-last stores [in, out]
    (m.OnnxAxisOrder, [2, 3, 4], [12, 5], True, [2, 3, 5]),
    (m.IrAxisOrder, [7, 12], [5, 12], False, [7, 5]),
])
def test_shapes(order, data, weights, keep, out):
    graph, _ = add_fc(data, weights, order=order, keep_dims=("Bool", keep))
    assert graph.get_tensor("y").dims() == out
    # The transpose flags are carried for the runtime; shape inference does not read them.
    graph, _ = add_fc(data, weights, order=order, keep_dims=("Bool", keep),
                      transpose_a=("Bool", True, USAGE.IR_ATTR_USAGE_LEGACY),
                      transpose_b=("Bool", False, USAGE.IR_ATTR_USAGE_LEGACY))
    assert graph.get_tensor("y").dims() == out


@pytest.mark.parametrize("bias, params", [(None, 60), ([5], 65)])
def test_macs_and_parameters(bias, params):
    _, op = add_fc([2, 12], [5, 12], bias)
    assert op.macs(m.IrAxisOrder()) == 60
    assert op.params_count(m.IrAxisOrder()) == params


@pytest.mark.parametrize("weights", [[5, 0], [0, 12]])
def test_weights_with_a_zero_extent_are_refused(weights):
    with pytest.raises(ValueError) as info:
        add_fc([2, 12], weights)
    assert str(info.value) == (
        "inferOutputShapes: FullyConnected op fc: weights w must not have a zero extent.")


def test_weights_of_another_rank_are_refused():
    with pytest.raises(ValueError) as info:
        add_fc([2, 12], [5, 12, 1])
    assert str(info.value) == (
        "extractFcWeightsDims: Shape needs to be of length 2, passed 3")


@pytest.mark.parametrize("data, bias", [([1, 64], [10]), ([4, 64], None), ([64], [10])])
def test_classifier_validates(data, bias):
    graph, _ = add_fc(data, [10, 64], bias)
    graph.validate_graph()
    assert graph.get_tensor("y").dims() == data[:-1] + [10]


def test_keep_dims_with_weights_that_do_not_fit_fails_validation():
    # Shape inference does not check the weights against the data; the validator does.
    graph, _ = add_fc([2, 3, 4], [5, 12], keep_dims=("Bool", True))
    assert graph.get_tensor("y").dims() == [2, 3, 5]
    text = error(RuntimeError, graph.validate_graph)
    assert text.startswith("validateZilOpConfig: Failed ZIL validation for fc with error\n")
    assert "# of batches provided 6 != # of batches after reshape" in text
