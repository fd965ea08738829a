"""Example converter flow: imports the IR module, lists the runtime data types, then builds a
small graph from Python, validates it and prints its ops and tensors; then builds a small network
(Conv2d, bias-add, Reshape, MatMul) with the op classes, its classifier weights read lazily from
an external data file through PyIrConstantTensor, validates it and prints it; then builds that
network once more through PyGraphHelper and validates it.

Run with `make demo`, which sets up the machine, builds the module and runs this file.
"""
import os
import pathlib
import sys
import tempfile

import numpy as np

_ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(pathlib.Path(os.environ.get("ZIL_BUILD_DIR", _ROOT / "build")) / "python"))

import libPyGraphApi as ir  # noqa: E402


def data_type_class(dtype):
    """The class of a runtime data type, as the module's predicates tell it."""
    if ir.is_float_dtype(dtype):
        return "float"
    if ir.is_int_dtype(dtype):
        return "integer"
    if ir.is_signed_quant_dtype(dtype):
        return "signed quantized"
    if ir.is_unsigned_quant_dtype(dtype):
        return "unsigned quantized"
    return "other"


def list_data_types():
    print(f"{'data type':<30} {'code':>10} {'bits':>5}  class")
    for name, dtype in ir.Zil_DataType_t.__members__.items():
        print(f"{name:<30} {int(dtype):#10x} {ir.get_dtype_bw(dtype):>5}  {data_type_class(dtype)}")


def add_linked_op(graph, op, input_names, output_name):
    """Adds an op of several inputs whose output takes the first input's shape: the caller links
    the tensors and the graph checks and inserts the op."""
    inputs = [graph.get_tensor(name) for name in input_names]
    graph.add_tensor(output_name, inputs[0].dims())
    output = graph.get_tensor(output_name)
    op.set_input_tensors(inputs)
    op.set_output_tensors([output])
    for tensor in inputs:
        tensor.add_consumer(op)
    output.set_producer(op)
    graph.add_op(op, doValidation=True)


def build_graph():
    """image -> Cast -> (+ bias) -> Cast -> result."""
    graph = ir.IrGraph("demo")
    graph.add_tensor("image", [1, 4], tensorType=ir.IrTensorType.IR_TENSOR_TYPE_APP_WRITE)
    graph.add_static_tensor("bias", np.array([[0.5, -1.0, 2.0, 0.25]], np.float32))
    graph.add_op(ir.IrOp("to_float", "Cast"), ["image"], ["features"], doValidation=True)
    add_linked_op(graph, ir.IrOp("add_bias", "ElementWiseAdd"), ["features", "bias"], "biased")
    graph.add_op(ir.IrOp("to_output", "Cast"), ["biased"], ["result"], doValidation=True)
    graph.set_zero_consumers_tensors_as_graph_output()
    return graph


def write_external_weights(folder, weights, offset):
    """Keeps the weights in a raw data file as a converter's external data: element bytes in
    host byte order at a byte offset, no header. Returns the file's path."""
    path = pathlib.Path(folder) / "classifier.bin"
    with open(path, "wb") as file:
        file.write(bytes(offset))
        file.write(weights.tobytes())
    return path


def u32_tensor(name, values):
    array = np.array(values, np.uint32)
    return ir.IrStaticTensor(name, list(array.shape), array, ir.Zil_DataType_t.ZIL_DATATYPE_UINT_32)


def build_network(weights_path, offset):
    """image (NHWC) -> Conv2d -> + bias -> Reshape to [1, 64] -> MatMul -> logits, each op made
    by its op class from an attribute map; the constructors write their defaults into the map."""
    rng = np.random.default_rng(0)
    graph = ir.IrGraph("network")
    graph.add_tensor("image", [1, 8, 8, 3], tensorType=ir.IrTensorType.IR_TENSOR_TYPE_APP_WRITE)
    graph.add_static_tensor("conv_w", rng.standard_normal((3, 3, 3, 4)).astype(np.float32))
    graph.add_static_tensor("conv_b", rng.standard_normal(4).astype(np.float32))
    # The classifier weights stay in their file until the data are first asked for.
    record = ir.ExternalDataInfo(str(weights_path), offset, 64 * 10 * 4, [64, 10],
                                 np.dtype("float32"))
    classifier = ir.PyIrConstantTensor(record)
    classifier.set_name("fc_w")
    assert classifier.is_lazy_data() and classifier.dims == [64, 10]
    graph.add_static_tensor(classifier.name, classifier.data)
    assert not classifier.is_lazy_data()

    conv_attrs = ir.IrAttributes()
    conv_attrs.add("stride", u32_tensor("stride", [2, 2]))
    conv_attrs.add("pad_amount", u32_tensor("pad_amount", [[1, 1], [1, 1]]))
    graph.add_op(ir.Conv2dOp("conv", conv_attrs), ["image", "conv_w"], ["conv_out"])

    add_attrs = ir.IrAttributes()
    add_attrs.addUint32("operation", ir.ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_ADD)
    graph.add_op(ir.ElementwiseBinaryOp("bias_add", add_attrs), ["conv_out", "conv_b"], ["biased"])

    shape = ir.IrStaticTensor("flat_shape", [2], np.array([1, -1], np.int32),
                              ir.Zil_DataType_t.ZIL_DATATYPE_INT_32)
    reshape_attrs = ir.IrAttributes()
    reshape_attrs.add(ir.IR_OP_RESHAPE_PARAM_SHAPE, shape,
                      ir.IrAttrUsageType.IR_ATTR_USAGE_SUPPLEMENTAL)
    graph.add_op(ir.ReshapeOp("flatten", reshape_attrs), ["biased"], ["flat"])

    graph.add_op(ir.MatMulOp("classifier", ir.IrAttributes()), ["flat", "fc_w"], ["logits"])
    graph.set_zero_consumers_tensors_as_graph_output()
    return graph


def build_network_with_helper(classifier):
    """The same network once more through PyGraphHelper: graph input, constants lent from their
    arrays, and the builders for Conv2d (bias as its third input) and Reshape. The
    helper has no MatMul builder (it says so), so the classifier joins the helper's own graph as
    an op class."""
    rng = np.random.default_rng(0)
    helper = ir.PyGraphHelper("network_by_helper")
    helper.add_graph_input("image", [1, 8, 8, 3], "float32")
    helper.add_constant("conv_w", [3, 3, 3, 4],
                        rng.standard_normal((3, 3, 3, 4)).astype(np.float32), "float32")
    helper.add_constant("conv_b", [4], rng.standard_normal(4).astype(np.float32), "float32")
    helper.add_constant("fc_w", [64, 10], classifier, "float32")
    helper.add_conv2d("conv", ["image", "conv_w", "conv_b"], ["conv_out"], [2, 2],
                      [[1, 1], [1, 1]], 1, [1, 1])
    helper.add_reshape("flatten", ["conv_out"], ["flat"], [1, -1])
    try:
        helper.add_matmul("classifier", ["flat", "fc_w"], ["logits"])
    except NotImplementedError as refusal:
        print("helper:", refusal)
    graph = helper.get_graph()
    graph.add_op(ir.MatMulOp("classifier", ir.IrAttributes()), ["flat", "fc_w"], ["logits"])
    helper.set_graph_output(["logits"])
    print("helper: logits shape", helper.get_tensor_shape("logits"), "dtype",
          helper.get_tensor_dtype("logits"))
    return graph  # outlives the helper: the lent constants keep their arrays alive


def print_op_properties(graph):
    conv = graph.get_op("conv")
    print("conv: stride", conv.stride.tolist(), "pad_amount", conv.pad_amount.tolist(),
          "group", conv.group, "padding", conv.padding_size_strategy.name)
    print("bias_add: operation", graph.get_op("bias_add").operation,
          "flatten: shape", graph.get_op("flatten").shape.tolist(),
          "classifier: transpose_in1", graph.get_op("classifier").transpose_in1)


def print_graph(graph):
    print(f"\ngraph {graph.name}")
    print("ops, in execution order:")
    for op in graph.get_ops():
        inputs = ", ".join(t.name() for t in op.inputs())
        outputs = ", ".join(t.name() for t in op.outputs())
        print(f"  {op.name:<10} {op.type:<15} ({inputs}) -> ({outputs})")
    print("tensors:")
    for name, tensor in graph.get_tensor_map().items():
        line = f"  {name:<10} {tensor.ir_tensor_type():<10} {tensor.data_type_string():<9} {tensor.dims()}"
        if tensor.is_static():
            data = tensor.get_data()
            line += f" = {data.tolist()}" if data.size <= 8 else f" ({data.size} values)"
        print(line)
    print("inputs: ", [t.name() for t in graph.get_input_tensors_to_graph()])
    print("outputs:", [t.name() for t in graph.get_output_tensors_of_graph()])


def main():
    list_data_types()
    graph = build_graph()
    graph.validate_graph()
    print_graph(graph)
    print("validation: every op config passed")

    # An op type the runtime has no validator for is refused by validation.
    graph.add_op(ir.IrOp("mystery", "NoSuchOp"), ["result"], ["mystery_out"])
    try:
        graph.validate_graph()
    except RuntimeError as error:
        print("validation refused:", str(error).splitlines()[0])

    with tempfile.TemporaryDirectory() as folder:
        offset = 16
        weights = np.random.default_rng(1).standard_normal((64, 10)).astype(np.float32)
        path = write_external_weights(folder, weights, offset)
        network = build_network(path, offset)
    assert np.array_equal(network.get_static_tensor("fc_w").get_data(), weights)
    print(f"\nclassifier weights: {weights.size} floats read from {path.name} "
          f"at byte offset {offset}")
    network.validate_graph()
    print_graph(network)
    print_op_properties(network)
    print("validation: every op config passed")

    helper_network = build_network_with_helper(network.get_static_tensor("fc_w").get_data())
    helper_network.validate_graph()
    print_graph(helper_network)
    print("validation: every op config passed")


if __name__ == "__main__":
    main()
