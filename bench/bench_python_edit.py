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


def run(count, totals):
    """One graph of count ops, edited phase by phase; adds [seconds, edits] per phase to totals."""
    graph = ir.IrGraph("bench")
    graph.add_tensor("x", [1, 8, 8, 4], axisFormat=NHWC,
                     tensorType=ir.IrTensorType.IR_TENSOR_TYPE_APP_WRITE)
    chain = [ir.CastOp(f"op{i}", ir.IrAttributes()) for i in range(count)]
    tensors = [f"t{i}" for i in range(count)]
    previous = "x"
    for op, output in zip(chain, tensors):
        graph.add_op(op, [previous], [output], [NHWC])
        previous = output
    pruned = chain[::10]

    def inject():
        for name in tensors:
            graph.inject_implicit_permute(name, NCHW, [0, 3, 1, 2])

    def squash():
        for name in tensors:
            graph.squash(graph.get_op(name + ".NCHW"), name, False, False)

    def prune():
        for op in pruned:
            graph.prune(op, True)

    for phase, (loop, edits) in enumerate(((inject, count), (squash, count),
                                           (prune, len(pruned)))):
        gc.collect()
        totals[phase][0] += timed(loop)
        totals[phase][1] += edits
    assert len(graph.get_ops()) == count - len(pruned)


def one_round(count):
    """Microseconds per edit, per phase, over fresh graphs making about OPS_PER_ROUND ops."""
    totals = [[0.0, 0] for _ in PHASES]
    for _ in range(max(1, OPS_PER_ROUND // count)):
        run(count, totals)
    return [seconds / edits * 1e6 for seconds, edits in totals]


def measure(counts, rounds):
    """Per size, per phase, the best microseconds per edit over the rounds."""
    best = [[float("inf")] * len(PHASES) for _ in counts]
    for count in counts:
        one_round(count)  # not counted: warms the allocator and the caches
    for r in range(rounds):
        order = range(len(counts)) if r % 2 == 0 else reversed(range(len(counts)))
        for i in order:
            best[i] = [min(b, f) for b, f in zip(best[i], one_round(counts[i]))]
    return best


def main():
    args = sys.argv[1:]
    rounds = 5
    if len(args) >= 2 and args[0] == "--rounds":
        rounds = max(1, int(args[1]))
        args = args[2:]
    counts = [max(10, int(a)) for a in args] or [1000, 10000, 100000]
    best = measure(counts, rounds)
    print(f"{'ops':>8} {'inject us/edit':>15} {'squash us/edit':>15} {'prune us/edit':>14}")
    for count, figures in zip(counts, best):
        print(f"{count:>8} {figures[0]:>15.2f} {figures[1]:>15.2f} {figures[2]:>14.2f}")
    # The criterion holds between 10,000 ops and ten times as many, for every edit; the ratio
    # against smaller graphs (which stay in the processor's caches) is for reference.
    for count, figures in list(zip(counts, best))[:-1]:
        ratios = [last / this for last, this in zip(best[-1], figures)]
        judged = count >= 10_000 and counts[-1] >= 10 * count
        within = all(ratio <= 1.3 for ratio in ratios)
        note = ("within 1.3x" if within else "over 1.3x") if judged else "for reference"
        listed = ", ".join(f"{name} {ratio:.2f}x" for name, ratio in zip(PHASES, ratios))
        print(f"per-edit cost, {counts[-1]} ops against {count} ops: {listed} ({note})")


if __name__ == "__main__":
    main()
