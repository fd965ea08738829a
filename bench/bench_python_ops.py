"""Cost per op of building and validating graphs from Python with the op classes.

Builds chains of 1,000, 10,000 and 100,000 ops, each op consuming the previous op's output, in
repeated blocks of Reshape (to NHWC) -> Conv2d -> bias add -> Reshape (flatten) -> MatMul, and
reports per op the time to construct the op objects, IrGraph.add_op and IrGraph.validate_graph.

Beside the times it reports the memory per op, for 10,000 and 100,000 ops: the growth of the
process's resident set, each size measured in a fresh process. The first figure is taken after
add_op, with the Python op objects dropped (what the graph itself holds); the second after
validate_graph (which keeps no record per op). The third is what a read-only pass over every
tensor of the graph adds, reading each tensor's quantization through get_encoding (the list of
tensors is held for both readings). Before each reading the allocator hands its free pages back
to the system, so that freed memory does not count.

Run: ZIL_BUILD_DIR=build .venv/bin/python bench/bench_python_ops.py [op counts...]
     ... bench/bench_python_ops.py --memory N   one memory reading of N ops, in this process
"""
import ctypes
import gc
import os
import pathlib
import subprocess
import sys
import time

import numpy as np

_ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(pathlib.Path(os.environ.get("ZIL_BUILD_DIR", _ROOT / "build")) / "python"))

import libPyGraphApi as ir  # noqa: E402

DT = ir.Zil_DataType_t
SUPPLEMENTAL = ir.IrAttrUsageType.IR_ATTR_USAGE_SUPPLEMENTAL
NHWC = [1, 4, 4, 2]  # the feature map between blocks
FLAT = int(np.prod(NHWC))


def words(name, values, dtype, data_type):
    array = np.array(values, dtype)
    return ir.IrStaticTensor(name, list(array.shape), array, data_type)


def make_ops(count):
    """The op objects of the chain with their input and output names, in order."""
    ops = []
    previous = "x"
    for i in range(count):
        kind = i % 5
        if kind == 0:
            attrs = ir.IrAttributes()
            attrs.add("shape", words(f"s{i}", NHWC, np.int32, DT.ZIL_DATATYPE_INT_32), SUPPLEMENTAL)
            op, inputs = ir.ReshapeOp(f"op{i}", attrs), [previous]
        elif kind == 1:
            attrs = ir.IrAttributes()
            attrs.add("stride", words("stride", [1, 1], np.uint32, DT.ZIL_DATATYPE_UINT_32))
            attrs.add("pad_amount", words("pad", [[1, 1], [1, 1]], np.uint32,
                                          DT.ZIL_DATATYPE_UINT_32))
            op, inputs = ir.Conv2dOp(f"op{i}", attrs), [previous, "conv_w"]
        elif kind == 2:
            attrs = ir.IrAttributes()
            attrs.addUint32("operation", ir.ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_ADD)
            op, inputs = ir.ElementwiseBinaryOp(f"op{i}", attrs), [previous, "bias"]
        elif kind == 3:
            attrs = ir.IrAttributes()
            attrs.add("shape", words(f"s{i}", [1, -1], np.int32, DT.ZIL_DATATYPE_INT_32),
                      SUPPLEMENTAL)
            op, inputs = ir.ReshapeOp(f"op{i}", attrs), [previous]
        else:
            op, inputs = ir.MatMulOp(f"op{i}", ir.IrAttributes()), [previous, "fc_w"]
        output = f"t{i}"
        ops.append((op, inputs, [output]))
        previous = output
    return ops


def new_graph():
    graph = ir.IrGraph("chain")
    graph.add_tensor("x", [1, FLAT], tensorType=ir.IrTensorType.IR_TENSOR_TYPE_APP_WRITE)
    graph.add_static_tensor("conv_w", np.full((3, 3, 2, 2), 0.1, np.float32))
    graph.add_static_tensor("bias", np.zeros(2, np.float32))
    graph.add_static_tensor("fc_w", np.eye(FLAT, dtype=np.float32))
    return graph


def measure(count):
    graph = new_graph()
    start = time.perf_counter()
    ops = make_ops(count)
    made = time.perf_counter()
    for op, inputs, outputs in ops:
        graph.add_op(op, inputs, outputs)
    added = time.perf_counter()
    graph.validate_graph()
    validated = time.perf_counter()
    assert len(graph.get_ops()) == count
    return [(made - start) / count, (added - made) / count, (validated - added) / count]


MEMORY_COUNTS = [10_000, 100_000]


def resident_bytes():
    """The resident set of this process, after the allocator has returned its free pages."""
    gc.collect()
    try:
        ctypes.CDLL(None).malloc_trim(0)
    except (AttributeError, OSError):  # not glibc: the reading then includes free memory
        pass
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def read_encodings(tensors):
    """A read-only quantization pass: every tensor's encoding read, nothing written."""
    quantized = 0
    for tensor in tensors:
        encoding = tensor.get_encoding()
        if encoding.type != ir.ZIL_QUANTIZATION_ENCODING_UNDEFINED or encoding.encInfo.bw:
            quantized += 1
    return quantized


def measure_memory(count):
    """Resident-set growth per op in bytes: after add_op (op objects dropped), after validate,
    and what a read-only get_encoding pass over every tensor adds."""
    warm = new_graph()
    warm.validate_graph()  # the module's first-use costs (NumPy, validators) come first
    read_encodings(list(warm.get_tensor_map().values()))
    del warm
    graph = new_graph()
    base = resident_bytes()
    ops = make_ops(count)
    for op, inputs, outputs in ops:
        graph.add_op(op, inputs, outputs)
    del ops, op, inputs, outputs
    added = resident_bytes()
    graph.validate_graph()
    validated = resident_bytes()
    assert graph.has_op(f"op{count - 1}")
    tensors = list(graph.get_tensor_map().values())
    before_pass = resident_bytes()
    assert read_encodings(tensors) == 0
    after_pass = resident_bytes()
    return [(added - base) / count, (validated - base) / count, (after_pass - before_pass) / count]


def memory_in_fresh_process(count):
    result = subprocess.run([sys.executable, __file__, "--memory", str(count)], check=True,
                            capture_output=True, text=True)
    return [float(value) for value in result.stdout.split()]


def main():
    if sys.argv[1:2] == ["--memory"]:
        print(*measure_memory(int(sys.argv[2])))
        return
    counts = [int(arg) for arg in sys.argv[1:]] or [1_000, 10_000, 100_000]
    print(f"{'ops':>8} {'construct':>12} {'add_op':>12} {'validate_graph':>15}   (per op)")
    for count in counts:
        costs = measure(count)
        print(f"{count:>8} " + " ".join(f"{cost * 1e6:>{width}.2f} us" for cost, width in
                                        zip(costs, (9, 9, 12))))
    print()
    print(f"{'ops':>8} {'after add_op':>14} {'after validate_graph':>22} "
          f"{'get_encoding pass':>19}   (memory per op, each size in a fresh process)")
    for count in [count for count in counts if count in MEMORY_COUNTS] or MEMORY_COUNTS:
        after_add, after_validate, encoding_pass = memory_in_fresh_process(count)
        print(f"{count:>8} {after_add / 1024:>11.2f} KB {after_validate / 1024:>19.2f} KB "
              f"{encoding_pass / 1024:>16.2f} KB")


if __name__ == "__main__":
    main()
