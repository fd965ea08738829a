"""Cost per edit of editing graphs from Python, as a converter's passes do.

Builds chains of 1,000, 10,000 and 100,000 Cast ops (every output in NHWC), then calls
IrGraph.inject_implicit_permute to NCHW on every tensor, IrGraph.squash on every injected permute
and IrGraph.prune (forced) on every tenth op of the chain, and reports the time per edit of each
phase and, per phase, the ratio of the per-edit cost at the largest size to the smaller ones. The
criterion: from 10,000 to 100,000 ops each edit's cost per call grows by at most 1.3x; the ratio
against 1,000 ops (a graph that stays in the processor's caches) is for reference.

How it measures, so that the ratio holds still on a machine that other work shares: the sizes are
measured in rounds, every round running each size once, in turn (the order reversed every other
round), so that a slow spell of the machine falls on all sizes alike instead of on one. In a
round, a size runs on as many fresh graphs as make about 100,000 ops (one graph of 100,000 ops,
ten of 10,000, a hundred of 1,000); each phase's time is summed over them and divided by its
edits. A size's figure for a phase is its best round: other work on the machine only ever adds
time, so the fastest round is the one nearest the edit's own cost (single rounds of 100,000 ops
vary far more than those of smaller graphs, so a mean or median would mostly measure the
neighbours), and growth that is real shows in every round. A first round that is not counted brings the allocator and the caches to their
working state. As timeit does, the cyclic garbage collector is paused while a phase is timed.

An edit may cost more as a larger graph outgrows the processor's caches, but not otherwise with the
graph's size. To tell the two apart, the full run also edits ten graphs of 10,000 ops in turn (edit
i of each graph, then edit i + 1): the footprint of 100,000 ops made of small graphs. An edit of
the large graph that costs no more than one of those grows with the footprint alone.

Run: ZIL_BUILD_DIR=build .venv/bin/python bench/bench_python_edit.py [--rounds R] [op counts...]
(R defaults to 5.) Reports the ratios and exits 0 either way: figures, not a test.
"""
import gc
import os
import pathlib
import sys
import time

_ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(pathlib.Path(os.environ.get("ZIL_BUILD_DIR", _ROOT / "build")) / "python"))

import libPyGraphApi as ir  # noqa: E402

NHWC = ir.AxisFormat.NHWC
NCHW = ir.AxisFormat.NCHW
PHASES = ("inject", "squash", "prune")
OPS_PER_ROUND = 100_000


def timed(loop):
    """The seconds loop() takes, with the cyclic garbage collector paused."""
    enabled = gc.isenabled()
    gc.disable()
    try:
        start = time.perf_counter()
        loop()
        return time.perf_counter() - start
    finally:
        if enabled:
            gc.enable()


def build(count, tensors):
    """A chain of count Cast ops writing the given tensors; the graph and its ops."""
    graph = ir.IrGraph("bench")
    graph.add_tensor("x", [1, 8, 8, 4], axisFormat=NHWC,
                     tensorType=ir.IrTensorType.IR_TENSOR_TYPE_APP_WRITE)
    chain = [ir.CastOp(f"op{i}", ir.IrAttributes()) for i in range(count)]
    previous = "x"
    for op, output in zip(chain, tensors):
        graph.add_op(op, [previous], [output], [NHWC])
        previous = output
    return graph, chain


def run(count, copies, totals):
    """copies graphs of count ops, edited phase by phase, the copies in turn (edit i of every copy,
    then edit i + 1); adds [seconds, edits] per phase to totals."""
    tensors = [f"t{i}" for i in range(count)]
    built = [build(count, tensors) for _ in range(copies)]
    graphs = [graph for graph, _ in built]
    pruned = [(graph, chain[i]) for i in range(0, count, 10) for graph, chain in built]

    def inject():
        for name in tensors:
            for graph in graphs:
                graph.inject_implicit_permute(name, NCHW, [0, 3, 1, 2])

    def squash():
        for name in tensors:
            for graph in graphs:
                graph.squash(graph.get_op(name + ".NCHW"), name, False, False)

    def prune():
        for graph, op in pruned:
            graph.prune(op, True)

    for phase, (loop, edits) in enumerate(((inject, count * copies), (squash, count * copies),
                                           (prune, len(pruned)))):
        gc.collect()
        totals[phase][0] += timed(loop)
        totals[phase][1] += edits
    for graph in graphs:
        assert len(graph.get_ops()) == count - len(range(0, count, 10))


def one_round(size):
    """Microseconds per edit, per phase, over fresh graphs making about OPS_PER_ROUND ops."""
    count, copies = size
    totals = [[0.0, 0] for _ in PHASES]
    for _ in range(max(1, OPS_PER_ROUND // (count * copies))):
        run(count, copies, totals)
    return [seconds / edits * 1e6 for seconds, edits in totals]


def measure(sizes, rounds):
    """Per size, per phase, the best microseconds per edit over the rounds."""
    best = [[float("inf")] * len(PHASES) for _ in sizes]
    for size in sizes:
        one_round(size)  # not counted: warms the allocator and the caches
    for r in range(rounds):
        order = range(len(sizes)) if r % 2 == 0 else reversed(range(len(sizes)))
        for i in order:
            best[i] = [min(b, f) for b, f in zip(best[i], one_round(sizes[i]))]
    return best


def ratios_text(a, b):
    ratios = [x / y for x, y in zip(a, b)]
    return ratios, ", ".join(f"{name} {ratio:.2f}x" for name, ratio in zip(PHASES, ratios))


def main():
    args = sys.argv[1:]
    rounds = 5
    if len(args) >= 2 and args[0] == "--rounds":
        rounds = max(1, int(args[1]))
        args = args[2:]
    counts = [max(10, int(a)) for a in args]
    sizes = [(count, 1) for count in counts] or [(1000, 1), (10000, 1), (10000, 10), (100000, 1)]
    best = measure(sizes, rounds)
    print(f"{'ops':>12} {'inject us/edit':>15} {'squash us/edit':>15} {'prune us/edit':>14}")
    for (count, copies), figures in zip(sizes, best):
        label = str(count) if copies == 1 else f"{copies} x {count}"
        print(f"{label:>12} {figures[0]:>15.2f} {figures[1]:>15.2f} {figures[2]:>14.2f}")
    plain = [(count, figures) for (count, copies), figures in zip(sizes, best) if copies == 1]
    top, largest = plain[-1]
    # The criterion holds between 10,000 ops and ten times as many, for every edit; the ratio
    # against smaller graphs (which stay in the processor's caches) is for reference.
    for count, figures in plain[:-1]:
        ratios, listed = ratios_text(largest, figures)
        judged = count >= 10_000 and top >= 10 * count
        within = all(ratio <= 1.3 for ratio in ratios)
        note = ("within 1.3x" if within else "over 1.3x") if judged else "for reference"
        print(f"per-edit cost, {top} ops against {count} ops: {listed} ({note})")
    for (count, copies), figures in zip(sizes, best):
        if copies > 1 and count * copies == top:
            _, listed = ratios_text(largest, figures)
            print(f"per-edit cost, {top} ops against {copies} graphs of {count} edited in turn: "
                  f"{listed} (the same footprint: growth beyond it is the graph's size)")


if __name__ == "__main__":
    main()
