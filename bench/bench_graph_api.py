"""Cost per op of building a graph through PyGraphApi against the op classes with IrGraph.add_op.

Both build the same chain of ops (Reshape -> Conv2d -> bias add -> Reshape -> MatMul, repeated),
each op consuming the previous op's output, with the same attributes: the op-class road makes
IrAttributes, constant tensors and op objects and calls IrGraph.add_op; the PyGraphApi road hands
parameter dictionaries and tensor names to PyGraphApi.add_op. Reported per op, the whole build
(attributes and ops included) of each road and their ratio.

Run: ZIL_BUILD_DIR=build .venv/bin/python bench/bench_graph_api.py [op counts...]
"""
import os
import pathlib
import sys
import time

_ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(_ROOT / "bench"))

import bench_python_ops as op_classes  # noqa: E402  (also puts the module on the path)
import libPyGraphApi as ir  # noqa: E402

SCALAR = ir.ZIL_PARAMTYPE_SCALAR
TENSOR = ir.ZIL_PARAMTYPE_TENSOR
DT = ir.Zil_DataType_t


def tensor_param(values, data_type):
    return {"atype": TENSOR, "dtype": data_type, "data": values}


def build_with_graph_api(count):
    api = ir.PyGraphApi("chain")
    previous = "x"
    for i in range(count):
        kind = i % 5
        if kind == 0:
            op_type, inputs = "Reshape", [previous]
            params = {"shape": tensor_param(op_classes.NHWC, DT.ZIL_DATATYPE_INT_32)}
        elif kind == 1:
            op_type, inputs = "Conv2d", [previous, "conv_w"]
            params = {"stride": tensor_param([1, 1], DT.ZIL_DATATYPE_UINT_32),
                      "pad_amount": tensor_param([[1, 1], [1, 1]], DT.ZIL_DATATYPE_UINT_32)}
        elif kind == 2:
            op_type, inputs = "ElementWiseBinary", [previous, "bias"]
            params = {"operation": {"atype": SCALAR, "dtype": DT.ZIL_DATATYPE_INT_64,
                                    "data": ir.ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_ADD}}
        elif kind == 3:
            op_type, inputs = "Reshape", [previous]
            params = {"shape": tensor_param([1, -1], DT.ZIL_DATATYPE_INT_32)}
        else:
            op_type, inputs, params = "MatMul", [previous, "fc_w"], {}
        output = f"t{i}"
        api.add_op(f"op{i}", op_type, params, inputs, [output])
        previous = output
    return api


def build_with_op_classes(count):
    graph = op_classes.new_graph()
    for op, inputs, outputs in op_classes.make_ops(count):
        graph.add_op(op, inputs, outputs)
    return graph


def per_op(build, count, repeats=3):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        build(count)
        best = min(best, time.perf_counter() - start)
    return best / count


def main():
    counts = [int(arg) for arg in sys.argv[1:]] or [1_000, 10_000]
    print(f"{'ops':>8} {'op classes':>14} {'PyGraphApi':>14} {'ratio':>7}   (per op, best of 3)")
    for count in counts:
        classes = per_op(build_with_op_classes, count)
        api = per_op(build_with_graph_api, count)
        print(f"{count:>8} {classes * 1e6:>11.2f} us {api * 1e6:>11.2f} us {api / classes:>7.2f}")


if __name__ == "__main__":
    main()
