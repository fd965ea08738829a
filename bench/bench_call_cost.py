"""Cost of single calls from Python, as ratios to the cheapest crossing into the module.

The reference is IrGraph.has_op with a str. Measured against it: reading the `name` property of
op-class instances and of a plain IrOp, constructing an op and adding it with IrGraph.add_op (a
MatMul chain), IrGraph.validate_graph per op on that chain, and building a small IrStaticTensor
from a NumPy array. Each figure is the best of several repeats.

The op and tensor names of the chain are made before the clock starts (formatting them is the
caller's work, not the module's), and dropping the finished graph is timed apart: it is shown as
its own row, per op.

Run: ZIL_BUILD_DIR=build .venv/bin/python bench/bench_call_cost.py
"""
import os
import pathlib
import sys
import time

import numpy as np

_ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(pathlib.Path(os.environ.get("ZIL_BUILD_DIR", _ROOT / "build")) / "python"))

import libPyGraphApi as ir  # noqa: E402

DT = ir.Zil_DataType_t
REPEATS = 5


def best_per_call(function, calls):
    """Seconds per call of function(calls) (which makes `calls` calls), best of REPEATS."""
    best = float("inf")
    for _ in range(REPEATS):
        start = time.perf_counter()
        function(calls)
        best = min(best, (time.perf_counter() - start) / calls)
    return best


def loop(call):
    def run(calls):
        for _ in range(calls):
            call()
    return run


def matmul_graph(count=0):
    graph = ir.IrGraph("chain")
    graph.add_tensor("x", [1, 8], tensorType=ir.IrTensorType.IR_TENSOR_TYPE_APP_WRITE)
    graph.add_static_tensor("w", np.eye(8, dtype=np.float32))
    return graph


def chain_names(count):
    """(op name, input name, output name) of each op of a chain of count MatMuls."""
    outputs = [f"t{i}" for i in range(count)]
    return [(f"op{i}", "x" if i == 0 else outputs[i - 1], outputs[i]) for i in range(count)]


def build_chain(graph, names):
    for op_name, previous, output in names:
        graph.add_op(ir.MatMulOp(op_name, ir.IrAttributes()), [previous, "w"], [output])


def main():
    graph = matmul_graph(1)
    build_chain(graph, chain_names(1))
    matmul = graph.get_op("op0")
    reshape_attrs = ir.IrAttributes()
    reshape_attrs.add("shape", ir.IrStaticTensor("s", [2], np.array([1, 8], np.int32),
                                                 DT.ZIL_DATATYPE_INT_32),
                      ir.IrAttrUsageType.IR_ATTR_USAGE_SUPPLEMENTAL)
    reshape = ir.ReshapeOp("r", reshape_attrs)
    plain = ir.IrOp("p", "Plain")
    small = np.arange(4, dtype=np.float32)

    reference = best_per_call(loop(lambda: graph.has_op("op0")), 200_000)
    rows = [
        ("MatMulOp.name", best_per_call(loop(lambda: matmul.name), 200_000), 3),
        ("ReshapeOp.name", best_per_call(loop(lambda: reshape.name), 200_000), 3),
        ("IrOp.name", best_per_call(loop(lambda: plain.name), 200_000), 3),
        ("IrStaticTensor (4 floats)",
         best_per_call(loop(lambda: ir.IrStaticTensor("c", [4], small, DT.ZIL_DATATYPE_FLOAT_32)),
                       50_000), 4),
    ]

    names = chain_names(10_000)
    best_add = best_drop = best_validate = float("inf")
    for _ in range(REPEATS):
        chain = matmul_graph()
        start = time.perf_counter()
        build_chain(chain, names)
        best_add = min(best_add, (time.perf_counter() - start) / len(names))
        # A fresh chain each repeat: a graph validated once keeps its records.
        start = time.perf_counter()
        chain.validate_graph()
        best_validate = min(best_validate, (time.perf_counter() - start) / len(names))
        start = time.perf_counter()
        del chain
        best_drop = min(best_drop, (time.perf_counter() - start) / len(names))
    rows.append(("MatMulOp(...) + add_op", best_add, 12))
    rows.append(("validate_graph per op", best_validate, 6))
    rows.append(("dropping the graph, per op", best_drop, None))

    print(f"reference IrGraph.has_op(str): {reference * 1e6:.3f} us")
    print(f"{'call':<28} {'us':>8} {'ratio':>7} {'goal':>6}")
    for name, cost, goal in rows:
        bound = "" if goal is None else "<=" + str(goal)
        print(f"{name:<28} {cost * 1e6:>8.3f} {cost / reference:>7.1f} {bound:>6}")


if __name__ == "__main__":
    main()
