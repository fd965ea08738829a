"""PyGraphHelper from Python: graph access, constants lent from arrays, op builders, output-shape
inference and canonicalisation helpers."""
import gc

import numpy as np
import pytest

import libPyGraphApi as m
from opclasses_support import error

DT = m.Zil_DataType_t
TT = m.IrTensorType


@pytest.fixture
def helper():
    return m.PyGraphHelper("g")


# ---- Graph access -------------------------------------------------------------------------------

def test_graph_inputs(helper):
    helper.add_graph_input("x", [1, 3, 224, 224], "float32")
    helper.add_graph_input("y", [2], "ZIL_DATATYPE_INT_32")
    graph = helper.get_graph()
    x = graph.get_tensor("x")
    assert (x.get_tensor_type(), x.data_type(), x.is_quantizable()) == (
        TT.IR_TENSOR_TYPE_APP_WRITE, DT.ZIL_DATATYPE_FLOAT_32, True)
    assert [t.name() for t in graph.get_input_tensors_to_graph()] == ["x", "y"]
    assert helper.get_tensor_shape("x") == [1, 3, 224, 224]
    assert (helper.get_tensor_dtype("x"), helper.get_tensor_dtype("y")) == ("f", "i")
    assert helper.has_tensor("x") and helper.has_constant("x")
    assert not helper.has_tensor("z") and not helper.has_constant("z") and not helper.has_op("x")

    assert error(RuntimeError, lambda: helper.add_graph_input("x", [5], "int8")) == (
        "addTensor: Tensor x already exists!")
    assert helper.get_tensor_shape("x") == [1, 3, 224, 224]
    for dims in ([-1], [2.0]):
        with pytest.raises(TypeError):
            helper.add_graph_input("bad", dims, "float32")
    assert not helper.has_tensor("bad")

    helper.add_graph_input("u", [1], "fp32")  # unknown text: UNDEFINED, no error
    assert graph.get_tensor("u").data_type() == DT.ZIL_DATATYPE_UNDEFINED
    assert error(RuntimeError, lambda: helper.get_tensor_dtype("u")) == (
        "getNumpyType: Invalid tensor attribute datatype: 2147483647")


def test_graph_is_shared(helper):
    graph = helper.get_graph()
    assert helper.get_graph() is graph
    graph.add_tensor("t", [4])
    assert helper.has_tensor("t") and helper.get_tensor_shape("t") == [4]


@pytest.mark.parametrize("call, text", [
    (lambda h: h.get_tensor_shape("nope"), "getTensorShape: Tensor nope does not exist in the graph"),
    (lambda h: h.get_tensor_dtype("nope"), "getTensorDtype: Tensor nope does not exist in the graph"),
    (lambda h: h.get_constant("nope"), "getConstant: Tensor nope is not a constant of the graph"),
    (lambda h: h.get_constant("x"), "getConstant: Tensor x is not a constant of the graph"),
])
def test_unknown_names(helper, call, text):
    helper.add_graph_input("x", [1], "float32")
    assert error(RuntimeError, lambda: call(helper)) == text


def test_set_graph_output(helper):
    for name in ("a", "b"):
        helper.add_graph_input(name, [1], "float32")
    graph = helper.get_graph()
    assert error(RuntimeError, lambda: helper.set_graph_output(["a", "missing", "b"])) == (
        "setGraphOutput: Tensor name: missing does not exist in graph. It can not be set as graph "
        "output.")
    assert graph.get_tensor("a").get_tensor_type() == TT.IR_TENSOR_TYPE_APP_READ
    assert graph.get_tensor("b").get_tensor_type() == TT.IR_TENSOR_TYPE_APP_WRITE
    helper.set_graph_output([])
    helper.set_graph_output(["b", "b"])
    assert graph.get_tensor("b").get_tensor_type() == TT.IR_TENSOR_TYPE_APP_READ
    assert graph.get_output_tensors_of_graph() == []  # only the types change
    assert [t.name() for t in graph.get_input_tensors_to_graph()] == ["a", "b"]


# ---- Constants ----------------------------------------------------------------------------------

def test_constants_are_lent_and_written_through(helper):
    array = np.arange(6, dtype=np.float32).reshape(2, 3)
    helper.add_constant("w", [2, 3], array, "float32")
    tensor = helper.get_graph().get_static_tensor("w")
    assert tensor.get_data_size() == 24 and tensor.data_type() == DT.ZIL_DATATYPE_FLOAT_32
    assert tensor.get_tensor_type() == TT.IR_TENSOR_TYPE_STATIC
    array[0, 0] = 42
    copy = helper.get_constant("w")
    assert copy.tolist() == [[42, 1, 2], [3, 4, 5]]
    copy[0, 1] = 7  # the returned array is a copy
    assert helper.get_constant("w")[0, 1] == 1
    with pytest.raises((ValueError, BufferError)):
        array.resize(100, refcheck=False)  # the lent memory cannot move away


def test_constants_outlive_the_helper_and_the_array():
    helper = m.PyGraphHelper("g")
    helper.add_constant("w", [4], np.array([1, 2, 3, 4], np.int32), "int32")
    helper.add_constant("h", [2], np.array([0x3C00, 0x4000], np.uint16), "float16")
    graph = helper.get_graph()
    del helper
    gc.collect()
    np.zeros(1 << 16, np.int32)  # reuse freed memory, were it freed
    assert graph.get_static_tensor("w").get_data().tolist() == [1, 2, 3, 4]
    assert graph.get_static_tensor("h").get_data().view(np.float16).tolist() == [1.0, 2.0]


def test_constant_forms(helper):
    # A 0-d array with no dims: a scalar, as IrStaticTensor(name, [], array, dt) takes it.
    source = np.array(1.5, np.float32)
    helper.add_constant("scalar", [], source, "float32")
    source[()] = 7.0  # copied, not borrowed
    scalar = helper.get_graph().get_static_tensor("scalar")
    assert (scalar.dims(), scalar.get_data().tolist()) == ([], 1.5)
    assert error(ValueError, lambda: helper.add_constant("s", [], np.zeros(3, np.float32),
                                                         "float32")) == (
        "IrStaticTensor: IrStaticTensor (s) must specify correct dims!")
    assert not helper.has_tensor("s")
    helper.add_constant("s", [1], np.array(1.5, np.float32), "float32")
    helper.add_constant("empty", [], np.zeros((0, 3), np.float32), "float32")
    helper.add_constant("raw", [3], np.zeros(3, np.float64), "no such type")
    helper.add_constant("half", [2], np.zeros(2, np.float16), "float16")
    helper.add_constant("words", [2], np.zeros(2, np.uint16), "float16")
    graph = helper.get_graph()
    assert graph.get_static_tensor("s").get_data().tolist() == [1.5]
    assert graph.get_static_tensor("empty").get_data_size() == 0
    raw = graph.get_static_tensor("raw")
    assert raw.get_data_size() == 0 and raw.data_type() == DT.ZIL_DATATYPE_UNDEFINED
    assert helper.get_tensor_dtype("half") == "H"


@pytest.mark.parametrize("dims, data, data_type, text", [
    ([2], np.arange(4, dtype=np.float32)[::2], "float32",
     "addConstant: The array of constant c is not one C-contiguous, aligned block in native byte "
     "order"),
    ([2], np.zeros(2, ">f4"), "float32",
     "addConstant: The array of constant c is not one C-contiguous, aligned block in native byte "
     "order"),
    ([2], np.zeros(2, np.float64), "float32",
     "addConstant: An array of dtype float64 cannot hold the float32 data of constant c"),
    ([2], np.zeros(2, np.int32), "float32",
     "addConstant: An array of dtype int32 cannot hold the float32 data of constant c"),
    ([4], np.zeros(2, np.float32), "float32",
     "addConstant: Dims [4] of constant c do not count the array's 2 elements"),
    ([2, 2], np.zeros((2, 3), np.float32), "float32",
     "addConstant: Dims [2, 2] of constant c do not count the array's 6 elements"),
])
def test_constant_refusals_add_nothing(helper, dims, data, data_type, text):
    assert error(ValueError, lambda: helper.add_constant("c", dims, data, data_type)) == text
    assert not helper.has_tensor("c")


def test_duplicate_constant_keeps_the_first(helper):
    helper.add_constant("c", [1], np.ones(1, np.float32), "float32")
    assert error(RuntimeError, lambda: helper.add_constant("c", [1], np.zeros(1, np.float32),
                                                           "float32")) == (
        "addTensor: Tensor c already exists!")
    assert helper.get_constant("c").tolist() == [1.0]
    with pytest.raises(TypeError):
        helper.add_constant("l", [1], [1.0], "float32")  # arrays only


# ---- Builders -----------------------------------------------------------------------------------

def attribute(graph, op_name, key):
    attrs = graph.get_op(op_name).attrs
    return attrs.get_data_type(key), attrs.get_attr_type(key)


def test_working_builders(helper):
    helper.add_graph_input("a", [1, 2], "float32")
    helper.add_graph_input("b", [1, 3], "float32")
    helper.add_graph_input("x", [1, 3, 8, 8], "float32")
    graph = helper.get_graph()

    assert helper.add_concat("c", ["a", "b"], ["c_out"], 1) is None
    assert isinstance(graph.get_op("c"), m.ConcatOp) and helper.get_tensor_shape("c_out") == [1, 5]
    assert graph.get_op("c").attrs_dict["axis"] == 1
    assert attribute(graph, "c", "axis")[0] in (DT.ZIL_DATATYPE_INT_32, DT.ZIL_DATATYPE_UINT_32)

    helper.add_reshape(op_name="r", input_names=["a"], output_names=["r_out"], shape=[-1, 1])
    shape = graph.get_op("r").attrs.get_static_tensor("shape")
    assert (shape.name(), shape.dims(), shape.data_type()) == ("shape", [2],
                                                              DT.ZIL_DATATYPE_INT_32)
    assert shape.get_data().tolist() == [-1, 1]
    assert graph.get_op("r").attrs.is_suppl_attr("shape")
    assert helper.get_tensor_shape("r_out") == [2, 1]

    helper.add_transpose("t", ["x"], ["t_out"], [0, 2, 3, 1])
    perm = graph.get_op("t").attrs.get_static_tensor("perm")
    assert (perm.name(), perm.dims(), perm.data_type(), perm.get_data().tolist()) == (
        "perm", [4], DT.ZIL_DATATYPE_UINT_32, [0, 2, 3, 1])
    assert helper.get_tensor_shape("t_out") == [1, 8, 8, 3]

    helper.add_constant("w", [3, 3, 3, 4], np.zeros((3, 3, 3, 4), np.float32), "float32")
    helper.add_conv2d("conv", ["t_out", "w"], ["conv_out"], [1, 1], [[1, 2, 9], [3, 4], [7, 7]],
                      1, [1, 1])
    conv = graph.get_op("conv")
    assert isinstance(conv, m.Conv2dOp)
    assert conv.attrs.get_static_tensor("pad_amount").get_data().tolist() == [[1, 2], [3, 4]]
    assert conv.attrs.get_uint32("group") == 1
    assert [op.name for op in graph.get_ops()] == ["c", "r", "t", "conv"]


def test_unary_and_softmax_builders(helper):
    helper.add_graph_input("x", [1, 4], "float32")
    graph = helper.get_graph()
    helper.add_elementwise_unary("u", ["x"], ["u_out"], "RSQRT")
    assert isinstance(graph.get_op("u"), m.ElementwiseUnaryOp)
    assert attribute(graph, "u", "operation") == (DT.ZIL_DATATYPE_UINT_32,
                                                   m.ZIL_PARAMTYPE_SCALAR)
    assert graph.get_op("u").attrs.get_uint32("operation") == 12
    assert error(RuntimeError, lambda: helper.add_elementwise_unary("v", ["x"], ["v_out"],
                                                                    "rsqrt")) == (
        "addElementWiseUnaryOp: Got unsupported Elementwise Unary op rsqrt")
    assert not helper.has_op("v") and not helper.has_tensor("v_out")

    helper.add_softmax("s", ["u_out"], ["s_out"], 1, 0.5)
    softmax = graph.get_op("s")
    assert isinstance(softmax, m.SoftmaxOp) and helper.get_tensor_shape("s_out") == [1, 4]
    assert attribute(graph, "s", "beta") == (DT.ZIL_DATATYPE_FLOAT_32, m.ZIL_PARAMTYPE_SCALAR)
    assert softmax.attrs_dict["axis"] == 1 and softmax.attrs_dict["beta"] == 0.5
    helper.add_softmax("s2", ["s_out"], ["s2_out"], axis=1, beta=2)
    assert graph.get_op("s2").attrs_dict["beta"] == 2.0
    with pytest.raises(TypeError):
        helper.add_softmax("s3", ["s_out"], ["s3_out"], -1, 1.0)


def test_builder_refusals(helper):
    helper.add_graph_input("a", [1, 2], "float32")
    with pytest.raises(TypeError):
        helper.add_concat("c", ["a"], ["c_out"], -1)
    with pytest.raises(TypeError):
        helper.add_conv2d(op_name="conv", input_names=["a"], output_names=["y"], stride=[1, 1],
                          pad_amount=[[0, 0], [0, 0]], group=1, dilation=[1, 1])
    with pytest.raises(ValueError):
        helper.add_conv2d("conv", ["a"], ["y"], [1, 1], [[0, 0]], 1, [1, 1])
    assert error(RuntimeError, lambda: helper.add_transpose("c", ["x"], ["y"], [0])) == (
        "addOp: Graph has no tensor x referred to as input for Op c")
    assert not helper.has_op("c") and not helper.has_op("conv")
    helper.add_reshape("r", ["a"], ["r1"], [2])
    with pytest.raises(RuntimeError):
        helper.add_reshape("r", ["a"], ["r2"], [2])
    assert [op.name for op in helper.get_graph().get_ops()] == ["r"]


MISSING_BUILDERS = [
    ("add_conv3d", "Conv3dOp"), ("add_depthwise_conv2d", "DepthwiseConv2dOp"),
    ("add_depthwise_conv3d", "Conv3dOp"), ("add_elementwise_binary", "ElementwiseBinaryOp"),
    ("add_elementwise_neuron", "ElementwiseNeuronOp"), ("add_gather_nd", "GatherNDOp"),
    ("add_fully_connected", "FullyConnectedOp"), ("add_layer_norm", "LayerNormOp"),
    ("add_log_softmax", "LogSoftmaxOp"), ("add_matmul", "MatMulOp"), ("add_pad", "PadOp"),
    ("add_pixel_shuffle", "DepthToSpaceOp"), ("add_pool_avg", "Pool2dOp"),
    ("add_pool_max", "Pool2dOp"), ("add_reduce_max", "ReduceOp"), ("add_reduce_mean", "ReduceOp"),
    ("add_reduce_min", "ReduceOp"), ("add_reduce_prod", "ReduceOp"), ("add_reduce_sum", "ReduceOp"),
    ("add_reduce_sum_square", "ReduceOp"), ("add_split", "SplitOp"),
    ("add_strided_slice", "StridedSliceOp"), ("add_tile", "TileOp"),
    ("add_transpose_conv2d", "TransposeConv2dOp"), ("add_transpose_conv3d", "TransposeConv3dOp"),
]


ALL_BUILDERS = [
    "add_concat", "add_conv2d", "add_conv3d", "add_depthwise_conv2d", "add_depthwise_conv3d",
    "add_elementwise_binary", "add_elementwise_neuron", "add_elementwise_unary", "add_gather_nd",
    "add_fully_connected", "add_layer_norm", "add_log_softmax", "add_matmul", "add_pad",
    "add_pixel_shuffle", "add_pool_avg", "add_pool_max", "add_reduce_max", "add_reduce_mean",
    "add_reduce_min", "add_reduce_prod", "add_reduce_sum", "add_reduce_sum_square",
    "add_reshape", "add_softmax", "add_split", "add_strided_slice", "add_tile", "add_transpose",
    "add_transpose_conv2d", "add_transpose_conv3d",
]


@pytest.mark.parametrize("method, op_class", MISSING_BUILDERS)
def test_missing_builders_refuse_instead_of_losing_the_op(helper, method, op_class):
    helper.add_graph_input("x", [1, 4], "float32")
    builder = getattr(helper, method)
    assert error(NotImplementedError, lambda: builder("op", ["x"], ["y"])) == (
        f"{method}: PyGraphHelper does not build this op; construct a {op_class} and add it with "
        "IrGraph.add_op")
    assert not helper.has_op("op") and not helper.has_tensor("y")
    with pytest.raises(TypeError):
        builder(op_name="op", input_names=["x"], output_names=["y"])
    with pytest.raises(TypeError):
        builder("op", "x", [1])
    assert getattr(m.PyGraphHelper, method).__doc__.endswith(
        "\nConstruct an [TBD] and add to IrGraph.\n")


# ---- Output-shape inference ---------------------------------------------------------------------

@pytest.mark.parametrize("method, dims, attributes, shapes", [
    ("infer_concat_output_shapes", [[2, 3], [2, 5]], {"axis": 1}, [[2, 8]]),
    ("infer_concat_output_shapes", [[2, 3], [4, 3]], {"axis": 0, "other": "x"}, [[6, 3]]),
    ("infer_reshape_output_shapes", [[2, 3, 4]], {"shape": [0, -1]}, [[2, 12]]),
    ("infer_reshape_output_shapes", [[2, 3, 4]], {"shape": [4, -1, 3]}, [[4, 2, 3]]),
    ("infer_reshape_output_shapes", [[2, 3, 4]], {"shape": [3, 4]}, [[6, 4]]),
    ("infer_reshape_output_shapes", [[2, 3, 4], [9]], {"shape": (0, -1)}, [[2, 12]]),
    ("infer_transpose_output_shapes", [[2, 3, 4]], {"perm": [2, 0, 1]}, [[4, 2, 3]]),
    ("infer_transpose_output_shapes", ([2, 3, 4], [7]), {"perm": [2, 0, 1]}, [[4, 2, 3]]),
    ("infer_eltwise_unary_output_shapes", [[1, 2], [3]], {}, [[1, 2], [3]]),
    ("infer_softmax_output_shapes", [[5]], {"axis": -1}, [[5]]),
    ("infer_softmax_output_shapes", [], {}, []),
    ("infer_conv2d_output_shapes", [[1, 3, 224, 224]], {"stride": [1]}, []),
])
@pytest.mark.parametrize("axis_order", [None, m.IrAxisOrder()])
def test_shape_inference(helper, method, dims, attributes, shapes, axis_order):
    assert getattr(helper, method)(dims, attributes, axis_order) == shapes


def test_shape_inference_returns_new_lists(helper):
    dims = [[1, 2]]
    result = helper.infer_eltwise_unary_output_shapes(input_dims=dims, attributes={},
                                                      axis_order=None)
    assert result == dims and result is not dims and result[0] is not dims[0]


@pytest.mark.parametrize("method, dims, attributes, exc_type, text", [
    ("infer_concat_output_shapes", [[2, 3], [2, 3]], {"axis": 2}, ValueError, None),
    ("infer_concat_output_shapes", [[2, 3], [4, 5]], {"axis": 1}, ValueError,
     "inferOutputTensorShapes: Inconsistency in dynamic axis shapes. Cannot concat tensor with "
     "shapes: "),
    ("infer_concat_output_shapes", [[2, 3], [2, 3, 1]], {"axis": 1}, ValueError,
     "inferOutputTensorShapes: Cannot Concat inputs with different ranks "),
    ("infer_concat_output_shapes", [[2, 3]], {"axis": -1}, RuntimeError, None),
    ("infer_concat_output_shapes", [[2, 3]], {}, KeyError, "'axis'"),
    ("infer_concat_output_shapes", [], {"axis": 0}, ValueError,
     "inferConcatOutputShapes: input_dims holds no input shape"),
    ("infer_reshape_output_shapes", [], {"shape": [1]}, ValueError,
     "inferReshapeOutputShapes: input_dims holds no input shape"),
    ("infer_transpose_output_shapes", [], {"perm": [0]}, ValueError,
     "inferTransposeOutputShapes: input_dims holds no input shape"),
    ("infer_reshape_output_shapes", [[2, 3, 4]], {"shape": [5, 5]}, ValueError, None),
    ("infer_reshape_output_shapes", [[2, 3]], {"shape": [0, 0, 0]}, ValueError, None),
    ("infer_reshape_output_shapes", [[0, 3]], {"shape": [0, -1]}, ValueError, None),
    ("infer_reshape_output_shapes", [[4]], {"shape": [-1, -1]}, ValueError, None),
    ("infer_reshape_output_shapes", [[2]], {"shape": [2**31]}, RuntimeError, None),
    ("infer_transpose_output_shapes", [[2, 3, 4]], {"perm": [0, 1]}, ValueError, None),
    ("infer_transpose_output_shapes", [[2, 3, 4]], {"perm": [0, 0, 1]}, ValueError, None),
    ("infer_transpose_output_shapes", [[2, 3, 4]], {"perm": [0, 1, 3]}, ValueError, None),
])
def test_shape_inference_refusals(helper, method, dims, attributes, exc_type, text):
    message = error(exc_type, lambda: getattr(helper, method)(dims, attributes, None))
    if text is not None:
        assert message.startswith(text)


def test_reshape_refusal_names_both_counts(helper):
    message = error(ValueError, lambda: helper.infer_reshape_output_shapes([[2, 3, 4]],
                                                                           {"shape": [5, 5]},
                                                                           None))
    assert message == ("inferOutputShapes: Unable to calculate ReshapeOp output shape. shape params "
                       "dont result in same cumulative total sum for input and output. 24 != 25")


INFERENCE_METHODS = [
    "infer_concat_output_shapes", "infer_conv2d_output_shapes", "infer_conv3d_output_shapes",
    "infer_depthwiseconv2d_output_shapes", "infer_depthwiseconv3d_output_shapes",
    "infer_elementwisebinary_output_shapes", "infer_elementwiseneuron_output_shapes",
    "infer_eltwise_unary_output_shapes", "infer_fullyconnected_output_shapes",
    "infer_layernorm_output_shapes", "infer_logsoftmax_output_shapes",
    "infer_matmul_output_shapes", "infer_pad_output_shapes", "infer_depthtospace_output_shapes",
    "infer_pool_output_shapes", "infer_reduce_output_shapes", "infer_reshape_output_shapes",
    "infer_softmax_output_shapes", "infer_stridedslice_output_shapes",
    "infer_tile_output_shapes", "infer_transpose_output_shapes",
    "infer_transposeconv2d_output_shapes", "infer_transposeconv3d_output_shapes",
]
CANONICALIZE_METHODS = [
    "canonicalize_concat_attributes", "canonicalize_gather_nd_attributes",
    "canonicalize_layer_norm_attributes", "canonicalize_log_softmax_attributes",
    "canonicalize_reduce_attributes", "canonicalize_softmax_attributes",
    "canonicalize_split_attributes", "canonicalize_strided_slice_attributes",
    "canonicalize_transpose_attributes",
]


@pytest.mark.parametrize("method", INFERENCE_METHODS)
def test_inference_argument_conversion(helper, method):
    for args in [([[-1, 4]], {}, None), ([[1.5]], {}, None), ([[1]], [("axis", 0)], None),
                 ([[1]], {}, "order"), ("ab", {}, None)]:
        with pytest.raises(TypeError):
            getattr(helper, method)(*args)


@pytest.mark.parametrize("method", CANONICALIZE_METHODS)
def test_canonicalisation_helpers(helper, method):
    function = getattr(helper, method)
    assert function([[2, 3], [2, 5]], {"axis": -1, "perm": [2, 0, 1]}) == []
    assert function(input_dims=[], attributes={}) == []
    for args in [([[-1, 4]], {}), ([[1]], [("axis", 0)]), ([[1]], {}, None)]:
        with pytest.raises(TypeError):
            function(*args)


# ---- Registration -------------------------------------------------------------------------------

def test_first_registration_and_member_order():
    assert next(name for name, value in vars(m).items() if isinstance(value, type)) == (
        "PyGraphHelper")
    assert m.PyGraphHelper.__doc__ == "Class for the Graph Wrapper API for Converter"
    members = [name for name in vars(m.PyGraphHelper) if not name.startswith("_")]
    access = ["get_graph", "get_tensor_shape", "get_tensor_dtype", "get_constant", "has_tensor",
              "has_constant", "has_op", "add_graph_input", "set_graph_output", "add_constant"]
    builders = [name for name in members if name.startswith("add_")
                and name not in ("add_graph_input", "add_constant")]
    assert members[:len(access)] == access
    assert builders == ALL_BUILDERS
    tail = members[len(access) + len(builders):]
    assert tail == INFERENCE_METHODS + CANONICALIZE_METHODS
    assert m.PyGraphHelper.get_graph.__doc__.endswith(
        "\nGet IrGraph object handled by PyGraphHelper.\n          Returns:\n"
        "            IrGraph\n         \n")
