"""Runs every benchmark against the build folder (ZIL_BUILD_DIR, default build): the C++ graph,
graph-editing, external-data and records benchmarks, then the Python benchmarks (op classes,
call costs, PyGraphApi, graph editing, consumers of many-output ops). Figures only; nothing here
is a pass/fail test."""
import os
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
BUILD = pathlib.Path(os.environ.get("ZIL_BUILD_DIR", ROOT / "build"))


def run(title, command):
    print(f"== {title}", flush=True)
    # Benchmarks report figures and exit 0; a non-zero exit means one of them broke, and the
    # others still run.
    code = subprocess.run(command).returncode
    if code != 0:
        print(f"(exited with {code})", flush=True)
    print(flush=True)


def main():
    run("graph: addOp and validateGraph per op", [str(BUILD / "bench_graph")])
    run("graph editing: inject, squash and prune per edit", [str(BUILD / "bench_graph_edit")])
    run("external constant data: creation reads no file bytes",
        [str(BUILD / "bench_external_tensors")])
    run("runtime records when asked for: memory and time per op",
        [str(BUILD / "bench_records")])
    run("Python op classes: add_op and validate_graph per op",
        [sys.executable, str(ROOT / "bench" / "bench_python_ops.py")])
    run("Python call costs against the cheapest crossing",
        [sys.executable, str(ROOT / "bench" / "bench_call_cost.py")])
    run("PyGraphApi against the op classes: building a graph, per op",
        [sys.executable, str(ROOT / "bench" / "bench_graph_api.py")])
    run("Python graph editing: inject, squash and prune per edit",
        [sys.executable, str(ROOT / "bench" / "bench_python_edit.py")])
    run("Consumers of many-output ops: add_op per consumer, by fan-out",
        [sys.executable, str(ROOT / "bench" / "bench_fan_out.py")])


if __name__ == "__main__":
    main()
