"""Example converter flow: imports the IR module, lists the runtime data types, then builds a
small graph from Python, validates it and prints its ops and tensors.

Run with `make demo`, which sets up the machine, builds the module and runs this file.
"""
import os
import pathlib
import sys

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
            line += f" = {tensor.get_data().tolist()}"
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


if __name__ == "__main__":
    main()
