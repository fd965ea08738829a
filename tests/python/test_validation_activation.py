"""Generic ops named by the runtime's unary, activation, normalisation and value-test op types
validate through their validators; a wrong tensor reaches Python with the validator's text."""
import numpy as np
import pytest

import libPyGraphApi as ir
from test_validation_graph import link_op

APP_WRITE = ir.IrTensorType.IR_TENSOR_TYPE_APP_WRITE


def graph_of(op_type, input_dims, output_dims, static_inputs=(), **params):
    """A graph of one generic op: input "a" of input_dims, the given static inputs, output "c".
    params become core attributes: IrStaticTensor values as tensors, (kind, value) tuples through
    the typed adders (kind "Uint32", "Int32", "Bool", "Float", ...)."""
    op = ir.IrOp("op", op_type)
    if params:
        op.set_op_affinity(ir.IrOpAffinity.UNSET)  # gives the op its attribute map
        for key, value in params.items():
            if isinstance(value, ir.IrStaticTensor):
                op.attrs.add(key, value)
            else:
                getattr(op.attrs, "add" + value[0])(key, value[1])
    graph = ir.IrGraph("g")
    graph.add_tensor("a", input_dims, tensorType=APP_WRITE)
    names = ["a"]
    for name, values in static_inputs:
        graph.add_static_tensor(name, np.asarray(values, np.float32))
        names.append(name)
    link_op(graph, op, names, "c", output_dims)
    return graph


def assert_validation_fails(graph, *lines):
    """validate_graph raises with the validator's lines, then the entry's closing line."""
    with pytest.raises(RuntimeError) as info:
        graph.validate_graph()
    assert str(info.value) == (
        "validateZilOpConfig: Failed ZIL validation for op with error\n" + "".join(lines) +
        "Op specific validation failed.\n")


def assert_output_check_fails(graph, *lines, output_first=False):
    """Fails after the Output[0] line and the same-datatype line of input "a" and output "c"."""
    a, c = graph.get_tensor("a").id(), graph.get_tensor("c").id()
    pair = (c, a) if output_first else (a, c)
    assert_validation_fails(
        graph, "Validating Output[0] of ID {}.\n".format(c),
        "Validating tensor {} and {} have the same Datatype.\n".format(*pair), *lines)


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


def u32_tensor(name, values):
    array = np.asarray(values, np.uint32)
    return ir.IrStaticTensor(name, list(array.shape), array, ir.Zil_DataType_t.ZIL_DATATYPE_UINT_32)


def test_softmax_axis_is_checked_against_the_rank():
    assert graph_of("Softmax", [2, 3, 4], [2, 3, 4], axis=("Uint32", 2)).validate_graph() is None
    assert_validation_fails(
        graph_of("Softmax", [2, 3, 4], [2, 3, 4], axis=("Uint32", 3)),
        "Validating Param[0]: axis.\n", "Param[0] has incorrect Value 3.\n")


def test_reduce_recomputes_the_output_shape():
    assert graph_of("ReduceMean", [2, 3, 4], [2, 4],
                    axes=u32_tensor("axes", [1])).validate_graph() is None
    assert graph_of("ReduceMean", [2, 3, 4], [2, 1, 4], axes=u32_tensor("axes", [1]),
                    keep_dims=("Bool", True)).validate_graph() is None
    assert_output_check_fails(
        graph_of("ReduceMean", [2, 3, 4], [2, 5], axes=u32_tensor("axes", [1])),
        "Out[0] has incorrect dim at index 1. Got 5 but expected 4.\n")


def test_neuron_operation_admits_its_params():
    assert graph_of("ElementWiseNeuron", [2, 3], [2, 3], operation=("Uint32", 5),
                    min_value=("Float", 0.0), max_value=("Float", 6.0)).validate_graph() is None
    assert_validation_fails(
        graph_of("ElementWiseNeuron", [2, 3], [2, 3], operation=("Uint32", 4),
                 alpha=("Float", 0.1)),
        "Validating Param[1]: alpha.\n",
        "Param alpha was provided when param operation was not set to ELU or HARD_SIGMOID.\n")
