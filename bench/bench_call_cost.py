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
REPEATS = 15


def per_call(function, calls):
    """Seconds per call of function(calls), which makes `calls` calls."""
    start = time.perf_counter()
    function(calls)
    return (time.perf_counter() - start) / calls


def loop(call):
    def run(calls):
        for _ in range(calls):
            call()
    return run


def matmul_graph():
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
    graph = matmul_graph()
    build_chain(graph, chain_names(1))
    matmul = graph.get_op("op0")
    reshape_attrs = ir.IrAttributes()
    reshape_attrs.add("shape", ir.IrStaticTensor("s", [2], np.array([1, 8], np.int32),
                                                 DT.ZIL_DATATYPE_INT_32),
                      ir.IrAttrUsageType.IR_ATTR_USAGE_SUPPLEMENTAL)
    reshape = ir.ReshapeOp("r", reshape_attrs)
    plain = ir.IrOp("p", "Plain")
    small = np.arange(4, dtype=np.float32)

    timed = [
        ("MatMulOp.name", loop(lambda: matmul.name), 100_000, 3),
        ("ReshapeOp.name", loop(lambda: reshape.name), 100_000, 3),
        ("IrOp.name", loop(lambda: plain.name), 100_000, 3),
        ("IrStaticTensor (4 floats)",
         loop(lambda: ir.IrStaticTensor("c", [4], small, DT.ZIL_DATATYPE_FLOAT_32)), 25_000, 4),
    ]
    reference_call = loop(lambda: graph.has_op("op0"))
    names = chain_names(10_000)
    chain_rows = [("MatMulOp(...) + add_op", 12), ("validate_graph per op", 6),
                  ("dropping the graph, per op", None)]

    # Every figure is the best of its REPEATS rounds, and each round measures the reference and
    # every call once, so that a slow spell of the machine weighs on all of them alike.
    reference = float("inf")
    best = {name: float("inf") for name, *_ in timed + chain_rows}
    for _ in range(REPEATS):
        reference = min(reference, per_call(reference_call, 100_000))
        for name, function, calls, _goal in timed:
            best[name] = min(best[name], per_call(function, calls))
        chain = matmul_graph()
        start = time.perf_counter()
        build_chain(chain, names)
        phases = [time.perf_counter() - start]
        # A fresh chain each round: a graph validated once keeps its records.
        start = time.perf_counter()
        chain.validate_graph()
        phases.append(time.perf_counter() - start)
        start = time.perf_counter()
        del chain
        phases.append(time.perf_counter() - start)
        for (name, _goal), seconds in zip(chain_rows, phases):
            best[name] = min(best[name], seconds / len(names))
    rows = [(name, best[name], goal) for name, _f, _c, goal in timed]
    rows += [(name, best[name], goal) for name, goal in chain_rows]

    print(f"reference IrGraph.has_op(str): {reference * 1e6:.3f} us")
    print(f"{'call':<28} {'us':>8} {'ratio':>7} {'goal':>6}")
    for name, cost, goal in rows:
        bound = "" if goal is None else "<=" + str(goal)
        print(f"{name:<28} {cost * 1e6:>8.3f} {cost / reference:>7.1f} {bound:>6}")


if __name__ == "__main__":
    main()
