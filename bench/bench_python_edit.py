"""Cost per edit of editing graphs from Python, as a converter's passes do.

Builds chains of 1,000, 10,000 and 100,000 Cast ops (every output in NHWC), then calls
IrGraph.inject_implicit_permute to NCHW on every tensor, IrGraph.squash on every injected permute
and IrGraph.prune (forced) on every tenth op of the chain, and reports the time per edit of each
phase (the best of a few runs) and the ratios of the per-edit cost at the largest size to the
smaller ones. The criterion: from 10,000 to 100,000 ops the cost per edit grows by at most 1.3x.

Run: ZIL_BUILD_DIR=build .venv/bin/python bench/bench_python_edit.py [op counts...]
"""
import os
import pathlib
import sys
import time

_ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(pathlib.Path(os.environ.get("ZIL_BUILD_DIR", _ROOT / "build")) / "python"))

import libPyGraphApi as ir  # noqa: E402

NHWC = ir.AxisFormat.NHWC
NCHW = ir.AxisFormat.NCHW


def run(count):
    graph = ir.IrGraph("bench")
    graph.add_tensor("x", [1, 8, 8, 4], axisFormat=NHWC,
                     tensorType=ir.IrTensorType.IR_TENSOR_TYPE_APP_WRITE)
    chain = [ir.CastOp(f"op{i}", ir.IrAttributes()) for i in range(count)]
    tensors = [f"t{i}" for i in range(count)]
    previous = "x"
    for op, output in zip(chain, tensors):
        graph.add_op(op, [previous], [output], [NHWC])
        previous = output

    start = time.perf_counter()
    for name in tensors:
        graph.inject_implicit_permute(name, NCHW, [0, 3, 1, 2])
    inject = time.perf_counter() - start

    start = time.perf_counter()
    for name in tensors:
        graph.squash(graph.get_op(name + ".NCHW"), name, False, False)
    squash = time.perf_counter() - start

    pruned = chain[::10]
    start = time.perf_counter()
    for op in pruned:
        graph.prune(op, True)
    prune = time.perf_counter() - start
    assert len(graph.get_ops()) == count - len(pruned)
    return [inject / count * 1e6, squash / count * 1e6, prune / len(pruned) * 1e6]


def main():
    counts = [int(a) for a in sys.argv[1:]] or [1000, 10000, 100000]
    run(counts[0])  # warm up
    print(f"{'ops':>8} {'inject us/edit':>15} {'squash us/edit':>15} {'prune us/edit':>14}")
    totals = []
    for count in counts:
        runs = max(3, 100000 // count)
        results = [run(count) for _ in range(runs)]
        best = [min(r[i] for r in results) for i in range(3)]
        totals.append(sum(best))
        print(f"{count:>8} {best[0]:>15.2f} {best[1]:>15.2f} {best[2]:>14.2f}")
    # The criterion: from 10,000 to 100,000 ops the cost per edit grows by at most 1.3x; the
    # ratio against smaller graphs (which stay in the processor's caches) is for reference.
    for count, total in list(zip(counts, totals))[:-1]:
        ratio = totals[-1] / total
        judged = count >= 10_000 and counts[-1] >= 10 * count
        note = ("within 1.3x" if ratio <= 1.3 else "over 1.3x") if judged else "for reference"
        print(f"per-edit cost of inject + squash + prune, {counts[-1]} ops against {count} "
              f"ops: {ratio:.2f}x ({note})")


if __name__ == "__main__":
    main()
