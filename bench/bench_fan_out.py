"""Cost of wiring the consumers of ops with many outputs (splits, unstacks), per consumer.

A graph gets 100,000 outputs from producers of K outputs each (100 producers of 1,000, or one of
100,000); then one consumer per output is added, each reading its output: through IrGraph.add_op
by names, through IrGraph.add_op of an op linked by hand, and through PyGraphApi.add_op. The
graphs are of one size, so only the producers' fan-out differs. Checking a consumer's input asks
who produces it, which must not cost more with K: the figures at K = 1,000 and K = 100,000 should
be within noise of each other.

The sizes run in rounds, in turn (reversed every other round), and each figure is the best round,
as in the other benchmarks; Python's garbage collector is paused while the clock runs.

Run: ZIL_BUILD_DIR=build .venv/bin/python bench/bench_fan_out.py [output counts...]
"""
import gc
import os
import pathlib
import sys
import time

_BUILD = pathlib.Path(os.environ.get("ZIL_BUILD_DIR",
                                     pathlib.Path(__file__).resolve().parents[1] / "build"))
sys.path.insert(0, str(_BUILD / "python"))

import libPyGraphApi as ir  # noqa: E402

F32 = ir.Zil_DataType_t.ZIL_DATATYPE_FLOAT_32
APP_WRITE = ir.IrTensorType.IR_TENSOR_TYPE_APP_WRITE


TOTAL = 100_000  # outputs in every graph, whatever the producers' size


def producer_graph(count):
    """x -> TOTAL / count producers of count outputs each (o0 .. o{TOTAL-1}), the outputs linked
    by hand and the ops added linked."""
    graph = ir.IrGraph("fan")
    graph.add_tensor("x", [1, 4], F32, tensorType=APP_WRITE)
    for p in range(TOTAL // count):
        split = ir.IrOp(f"split{p}", "Split")
        split.add_input_tensor(graph.get_tensor("x"))
        outputs = []
        for i in range(p * count, (p + 1) * count):
            graph.add_tensor(f"o{i}", [1, 4], F32)
            outputs.append(graph.get_tensor(f"o{i}"))
        split.set_output_tensors(outputs)
        graph.add_op(split)
    return graph


def consumers_by_names(count):
    graph = producer_graph(count)
    ops = [ir.IrOp(f"c{i}", "Relu") for i in range(TOTAL)]
    inputs = [[f"o{i}"] for i in range(TOTAL)]
    outputs = [[f"r{i}"] for i in range(TOTAL)]
    start = time.perf_counter()
    for op, names, results in zip(ops, inputs, outputs):
        graph.add_op(op, names, results)
    return time.perf_counter() - start


def consumers_linked(count):
    graph = producer_graph(count)
    ops = []
    for i in range(TOTAL):
        graph.add_tensor(f"r{i}", [1, 4], F32)
        op = ir.IrOp(f"c{i}", "Relu")
        op.add_input_tensor(graph.get_tensor(f"o{i}"))
        op.add_output_tensor(graph.get_tensor(f"r{i}"))
        ops.append(op)
    start = time.perf_counter()
    for op in ops:
        graph.add_op(op)
    return time.perf_counter() - start


def consumers_graph_api(count):
    api = ir.PyGraphApi("fan")
    for p in range(TOTAL // count):
        api.add_op(f"split{p}", "Split", {}, ["x"],
                   [f"o{i}" for i in range(p * count, (p + 1) * count)])
    names = [(f"c{i}", [f"o{i}"], [f"r{i}"]) for i in range(TOTAL)]
    start = time.perf_counter()
    for name, inputs, outputs in names:
        api.add_op(name, "Relu", {}, inputs, outputs)
    return time.perf_counter() - start


ROADS = [("by names", consumers_by_names), ("linked", consumers_linked),
         ("PyGraphApi", consumers_graph_api)]


def main():
    counts = [int(arg) for arg in sys.argv[1:]] or [1_000, 100_000]
    rounds = 5
    best = {(count, road): float("inf") for count in counts for road, _ in ROADS}
    for round_index in range(rounds + 1):  # the first round warms up and is not counted
        order = counts if round_index % 2 == 0 else list(reversed(counts))
        for count in order:
            for road, build in ROADS:
                gc.collect()
                gc.disable()
                try:
                    elapsed = build(count)
                finally:
                    gc.enable()
                if round_index > 0:
                    best[(count, road)] = min(best[(count, road)], elapsed / TOTAL)
    print(f"{'outputs':>9} " + " ".join(f"{road:>12}" for road, _ in ROADS) +
          "   (us per consumer add_op, best round)")
    for count in counts:
        print(f"{count:>9,} " + " ".join(f"{best[(count, road)] * 1e6:>9.2f} us"
                                          for road, _ in ROADS))
    if len(counts) > 1:
        first, last = counts[0], counts[-1]
        print(f"{'ratio':>9} " + " ".join(
            f"{best[(last, road)] / best[(first, road)]:>12.2f}" for road, _ in ROADS) +
            f"   ({last:,} / {first:,})")


if __name__ == "__main__":
    main()
