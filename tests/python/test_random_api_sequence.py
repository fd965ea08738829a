"""A seeded random sequence of calls through the module's public API: graphs, tensors of odd shapes
and data types, constants from odd arrays, op classes with missing or wrong attributes, add_op
with bad names, validation, attribute edits and handles used after their graph is gone.

Every refusal must be a Python exception of an expected kind; results that can be checked
(shapes, data types, constant data) must be right. The run takes ZIL_RANDOM_SECONDS seconds (2 by
default); ZIL_RANDOM_SEED replays a seed, which every run prints."""
import collections
import gc
import math
import os
import random
import sys
import time

import numpy as np
import pytest

import libPyGraphApi as m
from opclasses_support import attrs_of, conv_entries, i32, u32

DT = m.Zil_DataType_t
TT = m.IrTensorType
USAGE = m.IrAttrUsageType
F32 = DT.ZIL_DATATYPE_FLOAT_32
APP_WRITE = TT.IR_TENSOR_TYPE_APP_WRITE

SEED_VARIABLE = "ZIL_RANDOM_SEED"
SECONDS_VARIABLE = "ZIL_RANDOM_SECONDS"

# What a refusal may raise. Anything else (and any crash) fails the run.
EXPECTED = (TypeError, ValueError, RuntimeError, IndexError, OverflowError, KeyError)

# NumPy type -> (data type the tensor takes, NumPy type get_data gives back).
ROUND_TRIP = {
    np.int8: (DT.ZIL_DATATYPE_INT_8, np.int8), np.int16: (DT.ZIL_DATATYPE_INT_16, np.int16),
    np.int32: (DT.ZIL_DATATYPE_INT_32, np.int32), np.int64: (DT.ZIL_DATATYPE_INT_64, np.int64),
    np.uint8: (DT.ZIL_DATATYPE_UINT_8, np.uint8), np.uint16: (DT.ZIL_DATATYPE_UINT_16, np.uint16),
    np.uint32: (DT.ZIL_DATATYPE_UINT_32, np.uint32),
    np.uint64: (DT.ZIL_DATATYPE_UINT_64, np.uint64),
    np.float32: (F32, np.float32), np.bool_: (DT.ZIL_DATATYPE_BOOL_8, np.bool_),
    np.float16: (DT.ZIL_DATATYPE_FLOAT_16, np.uint16),  # raw 16-bit patterns
}
OTHER_ARRAY_TYPES = [np.float64, np.complex64, np.int64]
DATA_TYPES = list(DT.__members__.values()) + [DT(0x264), DT(0x7777)]
TENSOR_TYPES = list(TT.__members__.values())

EXTENTS = [0, 1, 1, 1, 2, 2, 3, 4, 5, 7, 16]
LARGE_EXTENTS = [2 ** 16, 2 ** 31 - 1, 2 ** 31, 2 ** 32 - 1]
BAD_EXTENTS = [-1, 2 ** 32, 2 ** 64, 1.5, "2", None]


def fitting_ops(n, h, w, c):
    """Op classes with attribute entries and inputs they accept, for data [n, h, w, c] (h, w
    and c even) under IrAxisOrder: class name -> (entries, extra input dims, constant input
    shapes, output count)."""
    data = [n, h, w, c]
    suppl = USAGE.IR_ATTR_USAGE_SUPPLEMENTAL
    return {
        "Conv2dOp": (conv_entries(2), [], [(2, 2, c, 3)], 1),
        "Pool2dOp": (dict(pool_type=("String", "PoolMax2d", suppl), filter_size=u32("f", [2, 2]),
                          stride=u32("s", [1, 1]), pad_amount=u32("p", [0] * 4)), [], [], 1),
        "PadOp": (dict(pad_amount=u32("p", [[0, 0], [1, 1], [2, 2], [0, 0]]),
                       scheme=("Uint32", 0)), [], [], 1),
        "ResizeOp": (dict(scale_width=("Float", 2.0, suppl), scale_height=("Float", 0.5, suppl)),
                     [], [], 1),
        "SpaceToDepthOp": (dict(block_size=u32("b", [2, 2])), [], [], 1),
        "DepthToSpaceOp": (dict(block_size=u32("b", [1, 2])), [], [], 1),
        "TileOp": (dict(multiples=u32("m", [1, 2, 1, 3])), [], [], 1),
        "TransposeOp": (dict(perm=u32("perm", [0, 3, 1, 2])), [], [], 1),
        "SqueezeOp": ({}, [], [], 1),
        "SplitOp": (dict(axis=("Int32", 3), split_index=u32("i", [c // 2])), [], [], 2),
        "StridedSliceOp": (dict(ranges=i32("r", [[0, d, 1] for d in data])), [], [], 1),
        "GatherOp": (dict(axis=("Int32", 1)), [[3]], [], 1),
        "ConcatOp": (dict(axis=("Int32", -1)), [data], [], 1),
        "ElementwiseBinaryOp": (dict(operation=("Uint32", 0)), [[w, 1]], [], 1),
        "MatMulOp": ({}, [[n, h, c, 5]], [], 1),
        "FullyConnectedOp": ({}, [], [(7, h * w * c)], 1),
        "ArgOp": (dict(arg_type=("String", "Argmax"), axis=("Int32", -1)), [], [], 1),
        "ChannelShuffleOp": (dict(num_groups=("Uint32", 2)), [], [], 1),
        "ExpandDimsOp": (dict(axes=i32("a", [0])), [], [], 1),
        "PackOp": (dict(axis=("Int32", 0)), [data], [], 1),
        "UnpackOp": (dict(axis=("Int32", 0)), [], [], n),
        "CumSumOp": ({}, [], [], 1),
    }


# Graph name -> whether its axis order puts the channels before the spatial axes.
SPATIAL_LAST = {}

# ---- Pooling at the edges of 32 bits ----------------------------------------------------------

POOL_EXTENTS = [0, 1, 2, 3, 5, 7, 16, 2 ** 16, 2 ** 24 + 1, 2 ** 31 - 1, 2 ** 31, 2 ** 32 - 1]
POOL_WINDOWS = [1, 1, 2, 3, 5, 2 ** 24 + 3, 2 ** 31, 2 ** 32 - 1]
POOL_PADS = [0, 0, 1, 2, 2 ** 31 - 1, 2 ** 31, 2 ** 32 - 1]
POOL_STRIDES = [1, 1, 2, 3, 2 ** 31, 2 ** 32 - 1]


def standard_pool_length(size, window, begin, end, stride, strategy):
    """The pooled length by the standard formula in Python's exact integers, or None where no
    window fits the padded input or the length needs more than 32 bits."""
    PS = m.IrPaddingStrategies
    padding = begin + end
    span = size + padding - window
    if strategy in (PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN, PS.PADDING_SIZE_IMPLICIT_SAME_END):
        out = -(-size // stride)  # the given paddings play no part
    else:
        valid = strategy == PS.PADDING_SIZE_IMPLICIT_VALID
        if span < 0:  # a window wider than the padded input, under every such strategy
            return None
        if valid:
            out = -(-(span + 1) // stride)
        elif strategy in (PS.PADDING_SIZE_EXPLICIT_RIGHTHANDED, PS.PADDING_SIZE_EXPLICIT_FLOOR):
            out = span // stride + 1
        else:
            out = -(-span // stride) + 1
        if stride * (out - 1) - padding >= size:
            out -= 1
        assert out <= span + 1  # never more positions than the padded input has
    return out if out < 2 ** 32 else None


def pool_op_step(run):
    """A 1-D, 2-D or 3-D pool with extreme extents, windows, paddings and strides: each output
    extent must be the standard one, or the op refused (naming the op) and the graph unchanged;
    a second inference gives the same shape and the same explicit paddings."""
    rng = run.rng
    order = rng.choice([m.IrAxisOrder, m.OnnxAxisOrder])  # spatial axes first or last
    graph = m.IrGraph(run.fresh("pg"), order())  # its own: other steps assume their layouts
    run.note(f"IrGraph({graph.name!r}, {order.__name__})")
    axes = rng.choice([1, 2, 3])
    pick = lambda values: [rng.choice(values) for _ in range(axes)]  # noqa: E731
    sizes, windows, strides = pick(POOL_EXTENTS), pick(POOL_WINDOWS), pick(POOL_STRIDES)
    pads = [rng.choice(POOL_PADS) for _ in range(2 * axes)]
    strategy = rng.choice(list(m.IrPaddingStrategies.__members__.values()))
    suppl = USAGE.IR_ATTR_USAGE_SUPPLEMENTAL
    cls = {1: m.Pool1dOp, 2: m.Pool2dOp, 3: m.Pool3dOp}[axes]
    entries = dict(pool_type=("String", "PoolMax3d" if axes == 3 else "PoolMax2d", suppl),
                   pad_amount=u32("p", pads), padding_size_strategy=("Uint8", int(strategy), suppl))
    if axes == 1:
        entries.update(filter_size=("Uint32", windows[0]), stride=("Uint32", strides[0]))
    else:
        entries.update(filter_size=u32("f", windows), stride=u32("s", strides))
    op = cls(run.fresh("pool"), attrs_of(**entries))
    layout = (lambda spatial: [2] + spatial + [3]) if order is m.IrAxisOrder else (
        lambda spatial: [2, 3] + spatial)
    data, out = layout(sizes), run.fresh("out")
    expected = [standard_pool_length(sizes[i], windows[i], pads[2 * i], pads[2 * i + 1],
                                     strides[i], strategy) for i in range(axes)]
    source = run.fresh("in")
    graph.add_tensor(source, data, tensorType=APP_WRITE)
    label = f"{cls.__name__} {data} window {windows} stride {strides} pads {pads} {strategy}"
    run.note(f"{graph.name}.add_op({label}) -> {expected}")
    before = (sorted(graph.get_tensor_map()), [o.name for o in graph.get_ops()])
    ok, refusal = run.attempt(lambda: graph.add_op(op, [source], [out]))
    dims = None if None in expected else layout(expected)
    if dims is None or math.prod(dims) >= 2 ** 32:
        # An extent past 32 bits is refused by the op, naming it and the axis; an output of
        # more elements than 32 bits count by the graph.
        named = dims is not None or f"{cls.__name__} {op.name}, spatial axis " in str(refusal)
        run.check(not ok and isinstance(refusal, (ValueError, OverflowError)) and named,
                  f"{label} accepted or refused unclearly: {refusal}")
        after = (sorted(graph.get_tensor_map()), [o.name for o in graph.get_ops()])
        run.check(after == before, f"a refused pool changed the graph: {before} -> {after}")
        return
    run.check(ok, f"{label} refused: {refusal}")
    run.check(graph.get_tensor(out).dims() == dims, f"{label} gave "
              f"{graph.get_tensor(out).dims()}, expected {dims}")
    written = op.attrs.get_static_tensor("pad_amount").get_data().reshape(-1).tolist()
    again = [s.dims() for s in op.infer_output_shapes(order(), 1)]
    run.check(again == [dims], f"{label}: a second inference gave {again}")
    run.check(op.attrs.get_static_tensor("pad_amount").get_data().reshape(-1).tolist() == written,
              f"{label}: a second inference changed the paddings {written}")
    run.handles.append((graph.name, op))


def product(values):
    result = 1
    for value in values:
        result *= value
    return result


def unconstructed(cls):
    """An object of the class whose __init__ never ran: it holds no C++ object."""
    return cls.__new__(cls)


class Run:
    """The state of one sequence: live graphs, handles taken from them, and the steps so far."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.seed = seed
        self.graphs = []
        self.handles = []  # (graph name, op or tensor) taken from graphs, some long gone
        self.steps = collections.deque(maxlen=25)
        self.counter = 0
        self.step = 0

    # ---- Helpers ----------------------------------------------------------------------------

    def fresh(self, prefix):
        self.counter += 1
        return f"{prefix}{self.counter}"

    def note(self, text):
        self.steps.append(text)

    def fail_text(self, text):
        steps = "\n  ".join(self.steps)
        return (f"{text}\nseed {self.seed}, step {self.step} ({SEED_VARIABLE}={self.seed} "
                f"replays it, with {SECONDS_VARIABLE} long enough to reach the step); last "
                f"steps:\n  {steps}")

    def check(self, condition, text):
        if not condition:
            pytest.fail(self.fail_text(text), pytrace=False)

    def attempt(self, function):
        """(True, result) or (False, exception) where the call refused with an expected kind."""
        try:
            return True, function()
        except EXPECTED as refusal:
            return False, refusal
        except (KeyboardInterrupt, pytest.fail.Exception):
            raise
        except BaseException as other:  # noqa: BLE001 - reported with the seed
            pytest.fail(self.fail_text(f"unexpected {type(other).__name__}: {other}"),
                        pytrace=True)

    def graph(self):
        if not self.graphs:
            self.new_graph()
        return self.rng.choice(self.graphs)

    def dims(self, large=False, bad=False):
        rank = self.rng.choice([0, 1, 1, 2, 2, 3, 3, 4, 5, 6])
        dims = [self.rng.choice(EXTENTS) for _ in range(rank)]
        if large and dims:
            for _ in range(self.rng.choice([0, 0, 1, 1, 2, 3])):  # one or several large extents
                dims[self.rng.randrange(rank)] = self.rng.choice(LARGE_EXTENTS)
        if bad and self.rng.random() < 0.15:
            dims.insert(self.rng.randrange(rank + 1), self.rng.choice(BAD_EXTENTS))
        return dims

    def name(self, prefix):
        """A fresh name, sometimes an odd or a bad one."""
        roll = self.rng.random()
        if roll < 0.05:
            return self.rng.choice([None, 3, b"bytes", ["x"]])
        if roll < 0.10:
            return self.rng.choice(["", " ", "n\u00e9\u4e2d", "a\0b", "x" * 300])
        return self.fresh(prefix)

    def array(self):
        """An array of an odd shape, type and layout, small in bytes."""
        rng = self.rng
        kind = rng.choice(list(ROUND_TRIP) + OTHER_ARRAY_TYPES)
        shape = tuple(rng.choice([0, 1, 2, 3, 5]) for _ in range(rng.choice([0, 1, 1, 2, 3, 4])))
        values = np.random.default_rng(rng.randrange(2 ** 32)).integers(-100, 100, size=shape)
        array = np.asarray(values).astype(kind)
        layout = rng.choice(["plain", "plain", "strided", "transposed", "broadcast", "big-endian",
                             "unaligned", "zero-huge"])
        if layout == "strided" and array.ndim:
            array = np.repeat(array, 2, axis=-1)[..., ::2]
        elif layout == "transposed" and array.ndim > 1:
            array = np.ascontiguousarray(array.T).T
        elif layout == "broadcast":
            array = np.broadcast_to(np.asarray(1, kind), shape)
        elif layout == "big-endian" and array.dtype.itemsize > 1:
            array = array.astype(array.dtype.newbyteorder(">"))
        elif layout == "unaligned" and array.size:
            raw = np.zeros(array.nbytes + 1, np.uint8)
            view = raw[1:].view(array.dtype).reshape(array.shape)
            view[...] = array
            array = view
        elif layout == "zero-huge":
            array = np.zeros((0, 2 ** 31, 3), kind)
        return array

    def check_data(self, tensor, array, label):
        """The tensor's data read back must be the array's values, in the type it gives back."""
        if array.dtype.type not in ROUND_TRIP:
            return
        data_type, back = ROUND_TRIP[array.dtype.type]
        if tensor.data_type() != data_type:
            return
        ok, data = self.attempt(tensor.get_data)
        if not ok and max(array.shape, default=0) >= 2 ** 31:
            return  # an array whose strides the runtime's records cannot hold
        self.check(ok, f"{label}: get_data refused: {data}")
        expected = np.asarray(array).astype(array.dtype.newbyteorder("="))
        if array.dtype.type == np.float16:
            expected = expected.view(np.uint16)
        self.check(data.dtype == back and list(data.shape) == tensor.dims(),
                   f"{label}: get_data gave {data.dtype} {data.shape} for {tensor.dims()}")
        self.check(np.array_equal(data.reshape(expected.shape), expected),
                   f"{label}: data changed on the way: {expected!r} -> {data!r}")

    # ---- Steps ------------------------------------------------------------------------------

    def new_graph(self):
        orders = [None, m.OnnxAxisOrder, m.TfAxisOrder, m.IrAxisOrder, m.CaffeAxisOrder]
        order = self.rng.choice(orders)
        name = self.fresh("g")
        self.note(f"IrGraph({name!r}, {order.__name__ if order else None})")
        graph = m.IrGraph(name) if order is None else m.IrGraph(name, order())
        SPATIAL_LAST[name] = order in (m.OnnxAxisOrder, m.CaffeAxisOrder)
        self.graphs.append(graph)
        if len(self.graphs) > 4:
            self.drop_graph()

    def drop_graph(self):
        if not self.graphs:
            return
        graph = self.graphs.pop(self.rng.randrange(len(self.graphs)))
        name = graph.name
        self.note(f"del graph {name}; gc.collect()")
        del graph
        gc.collect()
        # Handles outlive their graph: every use is a value or a refusal, never a crash.
        for owner, handle in [h for h in self.handles if h[0] == name]:
            self.use_handle(handle)
        self.handles = [h for h in self.handles if h[0] != name]

    def use_handle(self, handle):
        calls = [("name", ()), ("inputs", ()), ("outputs", ()), ("get_input_shapes", ()),
                 ("get_output_shapes", ()), ("get_weights", ()), ("attrs_dict", ()),
                 ("get_consumers", ()), ("get_producer", ()), ("dims", ()), ("shape", ()),
                 ("get_data", ()), ("size", ()), ("get_input_names", ()),
                 ("infer_output_shapes", (m.IrAxisOrder(), 1)), ("canonicalize_op", (1,))]
        for call, args in calls:
            ok, member = self.attempt(lambda: getattr(handle, call, None))  # maybe a property
            if ok and callable(member):
                self.attempt(lambda: member(*args))

    def sequence(self, values):
        """The values as a list or, now and then, as another sequence of them."""
        form = self.rng.choice(["list"] * 6 + ["tuple", "array", "broadcast"])
        if form == "tuple":
            return tuple(values)
        if form == "array" and all(isinstance(v, int) and 0 <= v < 2 ** 32 for v in values):
            return np.array(values, np.uint32)
        if form == "broadcast" and values and len(set(map(repr, values))) == 1 and \
                isinstance(values[0], int) and 0 <= values[0] < 2 ** 32:
            return np.broadcast_to(np.uint32(values[0]), (len(values),))  # zero strides
        return values

    def add_tensor(self):
        graph = self.graph()
        name, dims = self.name("t"), self.dims(large=True, bad=True)
        given = self.sequence(dims)
        data_type = self.rng.choice(DATA_TYPES)
        tensor_type = self.rng.choice(TENSOR_TYPES)
        quantizable = self.rng.random() < 0.5
        self.note(f"{graph.name}.add_tensor({name!r}, {given!r}, {data_type}, quantizable="
                  f"{quantizable}, tensorType={tensor_type})")
        ok, _ = self.attempt(lambda: graph.add_tensor(
            name, given, data_type, quantizable=quantizable, tensorType=tensor_type))
        if ok:
            tensor = graph.get_tensor(name)
            self.check(tensor.dims() == dims and tensor.data_type() == data_type,
                       f"tensor {name} is {tensor.dims()} {tensor.data_type()}")
            self.check(tensor.get_tensor_type() == tensor_type, "tensor type changed")
            ok, size = self.attempt(tensor.size)
            if data_type == F32:  # bytes, counted in 32 bits; a tensor of rank 0 counts none
                expected = product(dims) * 4 if dims else 0
                self.check(size == expected if ok else expected >= 2 ** 32 or 0 in dims,
                           f"size of {dims}: {size}")
            self.handles.append((graph.name, tensor))

    def add_static_tensor(self):
        graph, name, array = self.graph(), self.name("w"), self.array()
        copy_data = self.rng.random() < 0.5
        self.note(f"{graph.name}.add_static_tensor({name!r}, {array.dtype.str}{array.shape} "
                  f"strides={array.strides}, copy_data={copy_data})")
        before = np.array(array)
        ok, _ = self.attempt(lambda: graph.add_static_tensor(name, array, copy_data=copy_data))
        if not ok:
            return
        tensor = graph.get_static_tensor(name)
        self.check(tensor.dims() == list(array.shape), f"dims {tensor.dims()} of {array.shape}")
        self.check_data(tensor, before, f"add_static_tensor {name}")
        self.handles.append((graph.name, tensor))

    def static_tensor(self):
        """A constant made on its own, then changed with update_data."""
        array = self.array()
        data_type = ROUND_TRIP.get(array.dtype.type, (self.rng.choice(DATA_TYPES),))[0]
        dims = list(array.shape) if self.rng.random() < 0.8 else self.dims(large=True, bad=True)
        self.note(f"IrStaticTensor('s', {dims}, {array.dtype.str}{array.shape}, {data_type})")
        ok, tensor = self.attempt(lambda: m.IrStaticTensor("s", dims, array, data_type))
        if not ok:
            return
        self.check(tensor.dims() == dims, f"dims {tensor.dims()} instead of {dims}")
        if dims == list(array.shape):
            self.check_data(tensor, array, "IrStaticTensor")
        self.attempt(tensor.hash_data)
        update = self.array()
        self.note(f"update_data({update.dtype.str}{update.shape})")
        self.attempt(lambda: tensor.update_data(update))
        self.attempt(tensor.get_data)

    def shape(self):
        dims = self.dims(large=True, bad=True)
        dynamic = {self.rng.randrange(-1, len(dims) + 2) for _ in range(self.rng.randrange(3))}
        order = list(range(len(dims)))
        self.rng.shuffle(order)
        if self.rng.random() < 0.3:
            order = order[:-1] + [self.rng.randrange(-1, len(order) + 2)] if order else [0]
        self.note(f"IrTensorShape({dims}, {dynamic}).permute({order})")
        ok, shape = self.attempt(lambda: m.IrTensorShape(dims, dynamic))
        if not ok:
            return
        self.check(shape.dims() == dims and shape.rank() == len(dims), "shape dims")
        ok, permuted = self.attempt(lambda: shape.permute(order))
        if ok:
            self.check(permuted.dims() == [dims[i] for i in order], "permuted dims")

    def utils(self):
        """Half-precision conversions of whole numbers (exact in both formats) and names."""
        utils = m.IrUtils()
        values = np.array([self.rng.randrange(-100, 101) for _ in range(self.rng.randrange(6))],
                          np.float32)
        roll = self.rng.random()
        if roll < 0.3:
            values = np.repeat(values, 2)[::2]  # strided
        elif roll < 0.5 and values.size:
            raw = np.zeros(values.nbytes + 1, np.uint8)
            unaligned = raw[1:].view(np.float32)  # contiguous, off alignment
            unaligned[:] = values
            values = unaligned
        self.note(f"IrUtils buffers of {values.tolist()} strides={values.strides}")
        self.check(utils.buffer_fp32_to_fp16(values).tolist() ==
                   values.astype(np.float16).view(np.uint16).tolist(), "fp16 bits")
        self.check(utils.buffer_fp32_to_bf16(values).tolist() ==
                   (np.ascontiguousarray(values).view(np.uint32) >> 16).tolist(), "bf16 bits")
        self.attempt(lambda: utils.buffer_fp32_to_fp16(values.reshape(1, -1)))
        name = self.name("n")
        ok, text = self.attempt(lambda: utils.sanitize_name(name))
        if ok:
            self.check(isinstance(text, str) and text != "", f"sanitize_name({name!r})")

    def validate(self):
        graph = self.graph()
        self.note(f"{graph.name}.validate_graph()")
        self.attempt(graph.validate_graph)

    def edit(self):
        """An attribute edit through the op's map or a property, then a look at the op."""
        ops = [h for _, h in self.handles if isinstance(h, m.IrOp)]
        if not ops:
            return
        op = self.rng.choice(ops)
        properties = [n for n, v in vars(type(op)).items()
                      if isinstance(v, property) and v.fset is not None]
        if properties and self.rng.random() < 0.5:
            prop = self.rng.choice(properties)
            value = self.value()
            self.note(f"{op.name}.{prop} = {value!r}")
            self.attempt(lambda: setattr(op, prop, value))
            self.attempt(lambda: getattr(op, prop))
        else:
            key = self.rng.choice(["axis", "perm", "shape", "stride", "pad_amount", "operation",
                                   "ranges", "multiples", "dilation", "new"])
            self.note(f"{op.name}.attrs.add({key!r}, ...)")
            self.add_attribute(op.attrs, key)
        for call in (op.attrs_dict, op.get_output_shapes, op.get_input_shapes, op.get_weights,
                     lambda: op.infer_output_shapes(m.IrAxisOrder(), len(op.outputs()))):
            self.attempt(call)

    def value(self):
        return self.rng.choice([0, 1, -1, 2, 3, 2 ** 31, 2 ** 32, -2 ** 63, 1.5, "x", None, True,
                                [], [0], [1, 2], [-1, 2], [[0, 0], [1, 1]], [2 ** 40],
                                np.array([1, 2], np.uint32), np.array([[0, 1]], np.int32),
                                np.zeros((0, 2), np.uint32), unconstructed(m.IrStaticTensor)])

    def add_attribute(self, attrs, key):
        rng = self.rng
        kind = rng.choice(["Uint32", "Int32", "Uint8", "Bool", "Float", "String", "tensor",
                           "tensor"])
        if kind == "tensor":
            values = [rng.randrange(-2, 4) for _ in range(rng.choice([0, 1, 2, 3, 4]))]
            if rng.random() < 0.3:
                values = [values, values]
            dtype = rng.choice([np.uint32, np.int32, np.uint8, np.float32, np.int64])
            array = np.array(values).astype(dtype)
            data_type = ROUND_TRIP.get(dtype, (F32,))[0]
            usage = rng.choice(list(USAGE.__members__.values()))
            return self.attempt(lambda: attrs.add(
                key, m.IrStaticTensor(key, list(array.shape), array, data_type), usage))
        value = {"Uint32": rng.choice([0, 1, 2, 3, 7, 2 ** 32 - 1, -1]),
                 "Int32": rng.choice([0, 1, -1, 2, -5, 2 ** 31]),
                 "Uint8": rng.choice([0, 1, 255, 256]), "Bool": rng.choice([True, False, 2]),
                 "Float": rng.choice([0.0, -1.0, float("nan"), float("inf")]),
                 "String": rng.choice(["", "Argmax", "MAX", "x" * 40])}[kind]
        return self.attempt(lambda: getattr(attrs, "add" + kind)(key, value))

    def random_op(self):
        """An op of any class, its attributes found by trial: what a constructor asks for is added
        with a random kind and value, so that missing and wrong attributes both occur."""
        classes = [c for n, c in vars(m).items() if isinstance(c, type) and n.endswith("Op")
                   and n != "IrOp"]
        cls = self.rng.choice(classes)
        attrs = m.IrAttributes()
        name = self.name("op")
        for _ in range(6):
            self.note(f"{cls.__name__}({name!r}, {attrs.list_names()})")
            ok, op = self.attempt(lambda: cls(name, attrs))
            if ok:
                text = name.decode() if isinstance(name, bytes) else name  # str from bytes
                self.check(op.name == text and isinstance(op, m.IrOp), f"op {op.name!r} built")
                return op
            missing = str(op).partition("Attribute: ")[2].partition(" not present")[0]
            if not missing or self.rng.random() < 0.1:
                return None
            self.add_attribute(attrs, missing)
        return None

    def add_op(self):
        graph = self.graph()
        op = self.random_op()
        if op is None:
            return
        if self.rng.random() < 0.03:
            self.note(f"{graph.name}.add_op(an unconstructed {type(op).__name__})")
            ok, refusal = self.attempt(lambda: graph.add_op(unconstructed(type(op)), [], []))
            self.check(not ok and isinstance(refusal, TypeError), f"accepted: {refusal}")
        tensors = list(graph.get_tensor_map())
        inputs = [self.rng.choice(tensors) if tensors and self.rng.random() < 0.85
                  else self.name("missing") for _ in range(self.rng.randrange(4))]
        outputs = [self.name("out") for _ in range(self.rng.randrange(4))]
        if tensors and self.rng.random() < 0.1:
            outputs.append(self.rng.choice(tensors))  # an existing tensor as output
        if outputs and self.rng.random() < 0.05:
            outputs.append(outputs[0])
        validate = self.rng.random() < 0.4
        self.note(f"{graph.name}.add_op({op.name!r}, {inputs}, {outputs}, "
                  f"doValidation={validate})")
        before = (sorted(graph.get_tensor_map()), [o.name for o in graph.get_ops()])
        ok, _ = self.attempt(lambda: graph.add_op(op, inputs, outputs, doValidation=validate))
        if ok:
            self.check(graph.get_op(op.name) is op, "the op added is the graph's")
            for out in outputs:
                self.check(graph.has_tensor(out), f"output {out} missing")
            self.handles.append((graph.name, op))
        else:
            after = (sorted(graph.get_tensor_map()), [o.name for o in graph.get_ops()])
            self.check(after == before, f"a refused add_op changed the graph: {before} -> {after}")

    # ---- Ops whose outputs are known -------------------------------------------------------

    # Each builder takes the first input's dims and gives (op, input shapes, expected output
    # dims); an expected extent above 32 bits means the op must refuse.

    def transpose_op(self, dims):
        perm = list(range(len(dims)))
        self.rng.shuffle(perm)
        return m.TransposeOp(self.fresh("tr"), perm), [dims], [dims[p] for p in perm]

    def reshape_op(self, dims):
        # A 0 in the shape copies an input extent (refused for an extent of 0): inputs with
        # elements only.
        dims = [max(d, 1) for d in dims]
        total = product(dims)
        first = self.rng.choice([f for f in (1, 2, 3, 4, 5, 7) if total % f == 0])
        shape = [first, total // first]
        expected = list(shape) if total < 2 ** 32 else [2 ** 32]  # the element count must fit
        if self.rng.random() < 0.5 or max(shape) >= 2 ** 31:
            shape[1 if max(shape) >= 2 ** 31 else self.rng.randrange(2)] = -1
        attrs = m.IrAttributes()
        attrs.add("shape", m.IrStaticTensor("shape", [2], np.array(shape, np.int32),
                                            DT.ZIL_DATATYPE_INT_32),
                  USAGE.IR_ATTR_USAGE_SUPPLEMENTAL)
        return m.ReshapeOp(self.fresh("rs"), attrs), [dims], expected

    def concat_op(self, dims):
        axis = self.rng.randrange(-len(dims), len(dims))
        shapes = []
        for _ in range(self.rng.randrange(1, 4)):
            shape = list(dims)
            shape[axis] = self.rng.choice(EXTENTS)
            shapes.append(shape)
        expected = list(dims)
        expected[axis] = sum(s[axis] for s in shapes)
        attrs = m.IrAttributes()
        attrs.addInt32("axis", axis)
        return m.ConcatOp(self.fresh("cat"), attrs), shapes, expected

    def tile_op(self, dims):
        multiples = [self.rng.choice([0, 1, 1, 2, 3]) for _ in dims]
        attrs = m.IrAttributes()
        attrs.add("multiples", m.IrStaticTensor("multiples", [len(dims)],
                                                np.array(multiples, np.uint32),
                                                DT.ZIL_DATATYPE_UINT_32))
        return m.TileOp(self.fresh("tile"), attrs), [dims], [
            d * k for d, k in zip(dims, multiples)]

    def binary_op(self, dims):
        other = [d if self.rng.random() < 0.7 else 1 for d in dims][self.rng.randrange(len(dims)):]
        shapes = [dims, other] if self.rng.random() < 0.5 else [other, dims]
        attrs = m.IrAttributes()
        attrs.addUint32("operation", 0)
        return m.ElementwiseBinaryOp(self.fresh("bin"), attrs), shapes, list(
            np.broadcast_shapes(tuple(dims), tuple(other)))

    def known_op(self):
        """An op of inputs it accepts: its output shapes must be the ones computed here, or,
        where they do not fit in 32 bits, it must refuse."""
        rng = self.rng
        graph = self.graph()
        dims = [rng.choice(EXTENTS) for _ in range(rng.randrange(1, 5))]
        builders = [Run.transpose_op, Run.reshape_op, Run.concat_op, Run.tile_op, Run.binary_op]
        builder = rng.choice(builders)
        if builder is not Run.concat_op and rng.random() < 0.3:
            dims[rng.randrange(len(dims))] = rng.choice(LARGE_EXTENTS)
        op, shapes, expected = builder(self, dims)
        inputs = []
        for shape in shapes:
            inputs.append(self.fresh("in"))
            graph.add_tensor(inputs[-1], shape, tensorType=APP_WRITE)
        output = self.fresh("out")
        label = f"{type(op).__name__} of {shapes}"
        self.note(f"{graph.name}.add_op({label}) -> {expected}")
        ok, refusal = self.attempt(lambda: graph.add_op(op, inputs, [output]))
        if max(expected, default=0) >= 2 ** 32 or math.prod(expected) >= 2 ** 32:
            self.check(not ok and not graph.has_tensor(output), f"{label} accepted")
            return
        self.check(ok, f"{label} refused: {refusal}")
        tensor = graph.get_tensor(output)
        self.check(tensor.dims() == expected and tensor.data_type() == F32,
                   f"{label} gave {tensor.dims()} {tensor.data_type()}, expected {expected}")
        self.check(op.get_output_shapes() == [expected], "the op's own output shapes")
        self.handles.append((graph.name, op))
        self.handles.append((graph.name, tensor))

    def argument(self):
        """Any argument at all: numbers, texts, lists, arrays, enumerators, handles."""
        rng = self.rng
        handles = [h for _, h in self.handles]
        pool = [
            lambda: rng.choice([0, 1, 2, 7, -1, 2 ** 31, 2 ** 32, 2 ** 63, 0.5, True]),
            lambda: rng.choice(["", "x", "in", "Cast", "n\u00e9"]),
            lambda: rng.choice([None, [], {}, [0], [1, 2, 3], [-1], ["a"], {"a": 1}, (0, 1)]),
            lambda: rng.choice([DT(0x264), DT(0x7777), TT(8)] + list(rng.choice(
                [DT, TT, m.AxisFormat, USAGE, m.InputType]).__members__.values())),
            lambda: self.value(),
            lambda: rng.choice(handles) if handles else None,
            lambda: [rng.choice(handles)] if handles else [],
            lambda: rng.choice([m.IrAxisOrder, m.OnnxAxisOrder, m.TfAxisOrder])(),
        ]
        return rng.choice(pool)()

    def poke(self):
        """A method of a graph, op, tensor or attribute map, chosen at random, with random
        arguments: it returns or refuses, whatever its object's state."""
        rng = self.rng
        targets = [self.graph()] + [h for _, h in self.handles[-20:]]
        target = rng.choice(targets)
        if isinstance(target, m.IrOp) and rng.random() < 0.3:
            target = target.attrs
        methods = [n for n in dir(type(target)) if not n.startswith("_")
                   and callable(getattr(type(target), n))]
        method = rng.choice(methods)
        args = [self.argument() for _ in range(rng.choice([0, 1, 1, 2, 2, 3]))]
        label = target.name if isinstance(target, m.IrGraph) else type(target).__name__
        self.note(f"{label}.{method}(*{args!r})"[:300])
        self.attempt(lambda: getattr(target, method)(*args))

    def fitting_op(self):
        """An op of attributes and inputs it accepts, or, now and then, one attribute dropped or
        given another kind or value: added (with validation or not), then the graph validated."""
        rng = self.rng
        graph = self.graph()
        data = [rng.choice([1, 2]), rng.choice([2, 4, 6]), rng.choice([2, 4]), rng.choice([2, 4, 8])]
        table = fitting_ops(*data)
        name = rng.choice(sorted(table))
        entries, extra, constants, outputs = table[name]
        attrs = attrs_of(**entries)
        mutated = entries and rng.random() < 0.4
        if mutated:
            key = rng.choice(sorted(entries))
            if rng.random() < 0.3:
                attrs = attrs_of(**{k: v for k, v in entries.items() if k != key})
            else:
                self.add_attribute(attrs, key)
        inputs = [self.fresh("x")]
        graph.add_tensor(inputs[0], data, tensorType=APP_WRITE)
        for dims in extra:
            inputs.append(self.fresh("x"))
            graph.add_tensor(inputs[-1], dims, tensorType=APP_WRITE)
        for shape in constants:
            inputs.append(self.fresh("c"))
            graph.add_static_tensor(inputs[-1], np.full(shape, 0.5, np.float32))
        out = [self.fresh("y") for _ in range(outputs)]
        validate = rng.random() < 0.5
        self.note(f"{graph.name}.add_op({name} {attrs.list_names()}{' mutated' if mutated else ''}"
                  f", {data} + {extra} + constants {constants}, {out}, doValidation={validate})")
        ok, op = self.attempt(lambda: getattr(m, name)(self.fresh("f"), attrs))
        self.check(ok or mutated, f"{name} refused its attributes: {op}")
        if not ok:
            return
        added, refusal = self.attempt(lambda: graph.add_op(op, inputs, out, doValidation=validate))
        # Validation may refuse (some op types have no validator yet); nothing else may, but for
        # a kernel that a spatial-last graph reads across the channels, wider than the input.
        self.check(added or mutated or str(refusal).startswith("validateZilOpConfig: ") or (
            SPATIAL_LAST.get(graph.name) and "is wider than the padded input" in str(refusal)),
                   f"{name} refused: {refusal}")
        if added:
            self.handles.append((graph.name, op))
            self.attempt(lambda: op.macs())
            self.attempt(lambda: op.params_count())
            self.attempt(graph.validate_graph)

    def quantization(self):
        """A quantization record with random fields, set on a tensor of a graph or given to
        add_tensor, then the graph validated and the encoding read back."""
        rng = self.rng
        records = ["IrQuantizationEncodingInfo", "IrAxisQuantizationEncodingInfo",
                   "IrBQEncodingInfo", "IrLPBQEncodingInfo", "IrVectorEncodingInfo",
                   "IrArrayOfEncodingInfo", "IrMicroscalingEncodingInfo"]
        info = m.IrQuantizationInfo()
        chosen = rng.choice(records)
        record = getattr(m, chosen)()
        fields = [n for n, v in vars(type(record)).items() if isinstance(v, property)]
        for field in rng.sample(fields, min(len(fields), rng.randrange(4))):
            value = rng.choice([self.argument(), [m.IrQuantizationEncodingInfo(8, -1.0, 1.0)],
                                list(range(rng.choice([0, 3, 100]))), rng.randrange(-2, 300)])
            self.attempt(lambda: setattr(record, field, value))
        slot = {"IrQuantizationEncodingInfo": "encInfo",
                "IrAxisQuantizationEncodingInfo": "axisEncInfo", "IrBQEncodingInfo": "bqEncInfo",
                "IrLPBQEncodingInfo": "lpbqEncInfo", "IrVectorEncodingInfo": "vectorEncInfo",
                "IrArrayOfEncodingInfo": "arrayOfEncInfo",
                "IrMicroscalingEncodingInfo": "microScalingEncInfo"}[chosen]
        setattr(info, slot, record)
        info.type = rng.choice(list(m.Zil_QuantizationEncoding_t.__members__.values()))
        graph = self.graph()
        data_type = rng.choice([DT.ZIL_DATATYPE_UFIXED_POINT_8, DT.ZIL_DATATYPE_SFIXED_POINT_16,
                                rng.choice(DATA_TYPES)])
        self.note(f"{chosen} {info.type} on a {data_type} tensor of {graph.name}")
        tensors = [h for _, h in self.handles if isinstance(h, m.IrTensor)]
        if tensors and rng.random() < 0.5:
            tensor = rng.choice(tensors)
            self.attempt(lambda: tensor.set_encoding(data_type, info))
        else:
            name = self.fresh("q")
            ok, _ = self.attempt(lambda: graph.add_tensor(
                name, self.dims(), data_type, F32, quantInfo=info, tensorType=APP_WRITE))
            if not ok:
                return
            tensor = graph.get_tensor(name)
            self.handles.append((graph.name, tensor))
        self.attempt(graph.validate_graph)
        ok, encoding = self.attempt(tensor.get_encoding)
        if ok:
            for field in [n for n, v in vars(type(encoding)).items() if isinstance(v, property)]:
                self.attempt(lambda: getattr(encoding, field))

    def queries(self):
        graph = self.graph()
        self.note(f"{graph.name} queries")
        ops = graph.get_ops()
        for op in ops[-3:]:
            self.attempt(lambda: graph.get_op_input_nodes(op))
            self.attempt(lambda: graph.get_op_output_nodes(op))
            self.attempt(lambda: graph.get_input_op_types(op))
        names = list(graph.get_tensor_map())
        if names and self.rng.random() < 0.5:
            old, new = self.rng.choice(names), self.rng.choice(names + [self.name("renamed")])
            self.note(f"{graph.name}.update_tensor_name({old!r}, {new!r})")
            ok, _ = self.attempt(lambda: graph.update_tensor_name(old, new))
            if ok and old != new:
                self.check(graph.has_tensor(new) and not graph.has_tensor(old), "renamed")
        self.attempt(graph.set_zero_consumers_tensors_as_graph_output)
        self.attempt(graph.get_output_tensors_of_graph)


STEPS = [(Run.add_tensor, 4), (Run.add_static_tensor, 3), (Run.static_tensor, 2), (Run.shape, 1),
         (Run.add_op, 6), (Run.known_op, 3), (Run.fitting_op, 4), (Run.validate, 2), (Run.edit, 2), (Run.queries, 1),
         (Run.utils, 1), (Run.poke, 4), (Run.quantization, 2), (Run.new_graph, 1), (Run.drop_graph, 1)]


@pytest.mark.filterwarnings("ignore::numpy.exceptions.ComplexWarning")  # update_data casts
def test_random_api_sequence(capsys):
    seed = int(os.environ.get(SEED_VARIABLE, random.SystemRandom().randrange(2 ** 32)))
    seconds = float(os.environ.get(SECONDS_VARIABLE, "2"))
    # Shown even when the run dies with the process.
    with capsys.disabled():
        sys.stdout.write(f"\nrandom API sequence: {SEED_VARIABLE}={seed}\n")
        sys.stdout.flush()
    run = Run(seed)
    steps, weights = zip(*STEPS)
    end = time.monotonic() + seconds
    while time.monotonic() < end or run.step == 0:
        run.step += 1
        run.rng.choices(steps, weights)[0](run)
    while run.graphs:
        run.drop_graph()


# ---- Graph edits ------------------------------------------------------------------------------
# Graphs that only the public edits touch (replace, inject, implicit permutes, squash, prune, I/O
# data-type changes, tensor retyping, disconnected-node removal, consumer removal, renames and
# add_op onto taken names), with ops and handles taken from the other edit graphs or kept across
# edits and graph drops, and ops of the graphs that gain outputs by hand. After every call each of
# these graphs must be consistent (no two of its ops listing one tensor among them), and a refused
# call must have left all of them exactly as they were.

from graph_consistency import consistency_faults, graph_state, same_state  # noqa: E402

IO_TEXTS = ["float32", "float16", "int8", "int32", "uint8", "bool8", "qint8", "float64"]
EDIT_TYPES = [TT.IR_TENSOR_TYPE_APP_WRITE, TT.IR_TENSOR_TYPE_APP_READ, TT.IR_TENSOR_TYPE_NATIVE]
PERMUTE_TARGETS = [m.AxisFormat.NCHW, m.AxisFormat.NHWC, m.AxisFormat.NCF, m.AxisFormat.NFC]


class EditGraphs:
    """The edit graphs of a run, the op names each has held, and handles kept across edits."""

    def __init__(self, run):
        self.run = run
        self.graphs = []
        self.known = {}  # id(graph) -> names of every op it has held
        self.kept = []   # ops and tensors of edit graphs, some of graphs long gone

    def graph(self):
        if len(self.graphs) < 2 or self.run.rng.random() < 0.02:
            graph = m.IrGraph(self.run.fresh("eg"))
            self.graphs.append(graph)
            self.known[id(graph)] = set()
            if len(self.graphs) > 3:
                gone = self.graphs.pop(0)
                del self.known[id(gone)]
        return self.run.rng.choice(self.graphs)

    def check_all(self, label):
        for graph in self.graphs:
            names = self.known[id(graph)]
            faults = consistency_faults(graph, names)
            self.run.check(not faults, f"{label} left {graph.name} inconsistent: {faults}")
            names.update(op.name for op in graph.get_ops())

    def call(self, label, function, after_refusal=None):
        """Runs one public call: afterwards every edit graph is consistent, and a refusal left
        each of them as it was. after_refusal takes back what the caller itself did before a
        call that was refused (links made by hand), once the sameness is checked."""
        self.run.note(label)
        before = [graph_state(graph) for graph in self.graphs]
        ok, result = self.run.attempt(function)
        if not ok:
            for graph, state in zip(self.graphs, before):
                self.run.check(same_state(state, graph_state(graph)),
                               f"refused {label} ({result}) changed {graph.name}")
            if after_refusal is not None:
                after_refusal()
        self.check_all(label)
        return ok, result

    # ---- Choices ----------------------------------------------------------------------------

    def some_op(self, graph):
        """An op of the graph, of another edit graph, or a kept handle."""
        rng = self.run.rng
        ops = list(graph.get_ops())
        roll = rng.random()
        if ops and roll < 0.7:
            return rng.choice(ops)
        others = [op for g in self.graphs if g is not graph for op in g.get_ops()]
        if others and roll < 0.85:
            return rng.choice(others)
        kept = [h for h in self.kept if isinstance(h, m.IrOp)]
        return rng.choice(kept) if kept else (rng.choice(ops) if ops else None)

    def tensor_name(self, graph):
        names = list(graph.get_tensor_map())
        if names and self.run.rng.random() < 0.9:
            return self.run.rng.choice(names)
        return self.run.fresh("none")

    def new_op(self, rank):
        """A fresh op of a kind the edits meet: generic ops, a Transpose (sometimes of another
        rank), a Dequantize (whose linking changes its output), ops that refuse themselves."""
        rng, fresh = self.run.rng, self.run.fresh
        kind = rng.choice(["cast", "cast", "cast", "binary", "transpose", "dequantize",
                           "empty name", "no type", "lstm"])
        if kind == "binary":
            return m.ElementwiseBinaryOp(fresh("eb"), attrs_of(operation=("Uint32", 0)))
        if kind == "transpose":
            perm = list(range(rank if rng.random() < 0.8 else rng.choice([1, 2, 3, 4])))
            rng.shuffle(perm)
            return m.TransposeOp(fresh("et"), perm)
        if kind == "dequantize":
            return m.DequantizeOp(fresh("ed"), m.IrAttributes())
        if kind == "empty name":
            return m.IrOp("", "Cast")
        if kind == "no type":
            return m.IrOp(fresh("ex"), "")
        if kind == "lstm":
            attrs = m.IrAttributes()
            attrs.addUint32("hidden_size", 4, USAGE.IR_ATTR_USAGE_SUPPLEMENTAL)
            return m.LstmOp(fresh("el"), attrs)
        return m.IrOp(fresh("ec"), "Cast")

    # ---- Steps ------------------------------------------------------------------------------

    def build(self, graph):
        """Inputs, ops added by names (onto fresh, declared or produced output names), graph
        outputs."""
        rng, fresh = self.run.rng, self.run.fresh
        if len(graph.get_ops()) > 25:
            return
        for _ in range(rng.randrange(1, 3)):
            name = fresh("ei")
            fmt = rng.choice([m.AxisFormat.NHWC, m.AxisFormat.NCHW, m.AxisFormat.NOT_YET_DEFINED])
            self.call(f"{graph.name}.add_tensor({name!r}, APP_WRITE)", lambda: graph.add_tensor(
                name, [1, 2, 3, 4], axisFormat=fmt, tensorType=APP_WRITE))
        if rng.random() < 0.3:
            name = fresh("declared")
            self.call(f"{graph.name}.add_tensor({name!r})",
                      lambda: graph.add_tensor(name, [1, 2, 3, 4]))
        for _ in range(rng.randrange(1, 4)):
            op = self.new_op(4)
            names = list(graph.get_tensor_map())
            inputs = [rng.choice(names) for _ in range(2 if isinstance(
                op, m.ElementwiseBinaryOp) else 1)] if names else []
            outputs = [fresh("eo") if rng.random() < 0.85 else self.tensor_name(graph)]
            self.call(f"{graph.name}.add_op({op.name!r}, {inputs}, {outputs})",
                      lambda: graph.add_op(op, inputs, outputs))
        if rng.random() < 0.5:
            name = self.tensor_name(graph)
            tensor_type = rng.choice(EDIT_TYPES)
            self.call(f"{graph.name}.update_tensor_type({name!r}, {tensor_type})",
                      lambda: graph.update_tensor_type(name, tensor_type))

    def replace(self, graph):
        old = self.some_op(graph)
        new = self.some_op(graph) if self.run.rng.random() < 0.2 else self.new_op(4)
        self.call(f"{graph.name}.replace({old and old.name!r}, {new and new.name!r})",
                  lambda: graph.replace(old, new))
        self.kept += [old, new]

    def inject(self, graph):
        rng = self.run.rng
        op = self.some_op(graph) if rng.random() < 0.2 else self.new_op(4)
        name, out = self.tensor_name(graph), self.run.fresh("ej")
        consumers = {c.name for c in graph.get_tensor(name).get_consumers()
                     if rng.random() < 0.5} if graph.has_tensor(name) else set()
        if rng.random() < 0.1:
            consumers.add(self.run.fresh("nobody"))
        self.call(f"{graph.name}.inject({op and op.name!r}, {name!r}, {out!r}, {consumers})",
                  lambda: graph.inject(op, name, out, consumers))

    def implicit_permute(self, graph):
        rng = self.run.rng
        name = self.tensor_name(graph)
        rank = len(graph.get_tensor(name).dims()) if graph.has_tensor(name) else 4
        order = list(range(rank if rng.random() < 0.85 else rng.randrange(1, 6)))
        rng.shuffle(order)
        target = rng.choice(PERMUTE_TARGETS)
        consumers = set()
        if graph.has_tensor(name) and rng.random() < 0.5:
            consumers = {c.name for c in graph.get_tensor(name).get_consumers()}
        self.call(f"{graph.name}.inject_implicit_permute({name!r}, {target}, {order}, "
                  f"{consumers})",
                  lambda: graph.inject_implicit_permute(name, target, order, consumers))

    def squash(self, graph):
        rng = self.run.rng
        op = self.some_op(graph)
        if op is None:
            return
        ok, inputs = self.run.attempt(op.inputs)
        name = rng.choice(inputs).name() if ok and inputs else self.tensor_name(graph)
        force, movement = rng.random() < 0.5, rng.random() < 0.5
        self.call(f"{graph.name}.squash({op.name!r}, {name!r}, {force}, {movement})",
                  lambda: graph.squash(op, name, force, movement))
        self.kept.append(op)

    def prune(self, graph):
        op = self.some_op(graph)
        force = self.run.rng.random() < 0.5
        self.call(f"{graph.name}.prune({op and op.name!r}, {force})",
                  lambda: graph.prune(op, force))
        self.kept.append(op)

    def io_types(self, graph):
        rng = self.run.rng
        boundary = [t.name() for t in graph.get_input_tensors_to_graph() +
                    graph.get_output_tensors_of_graph()]
        request = {name: rng.choice(IO_TEXTS) for name in boundary if rng.random() < 0.6}
        if boundary and rng.random() < 0.2:  # a name a conversion would add is taken
            taken = rng.choice(boundary) + rng.choice(["_converted", "_casted"])
            self.call(f"{graph.name}.add_tensor({taken!r})",
                      lambda: graph.add_tensor(taken, [1]))
        self.call(f"{graph.name}.modify_io_datatype({request})",
                  lambda: graph.modify_io_datatype(request))

    def retype(self, graph):
        name, tensor_type = self.tensor_name(graph), self.run.rng.choice(EDIT_TYPES)
        self.call(f"{graph.name}.update_tensor_type({name!r}, {tensor_type})",
                  lambda: graph.update_tensor_type(name, tensor_type))

    def disconnected(self, graph):
        unused = self.run.rng.random() < 0.5
        self.call(f"{graph.name}.remove_disconnected_nodes({unused})",
                  lambda: graph.remove_disconnected_nodes(unused))

    def small_edits(self, graph):
        rng = self.run.rng
        roll = rng.random()
        if roll < 0.4:
            op = self.some_op(graph)
            ok, inputs = self.run.attempt(op.inputs) if op else (False, None)
            name = rng.choice(inputs).name() if ok and inputs else self.tensor_name(graph)
            tensor = graph.get_tensor(name)
            self.call(f"{graph.name}.remove_op_as_consumer({op and op.name!r}, {name!r})",
                      lambda: graph.remove_op_as_consumer(op, tensor))
        elif roll < 0.7:
            old = self.tensor_name(graph)
            new = self.tensor_name(graph) if rng.random() < 0.3 else self.run.fresh("en")
            self.call(f"{graph.name}.update_tensor_name({old!r}, {new!r})",
                      lambda: graph.update_tensor_name(old, new))
        elif roll < 0.85:
            op = self.some_op(graph)
            self.call(f"{graph.name}.add_op({op and op.name!r})", lambda: graph.add_op(op))
        else:
            self.call(f"{graph.name}.set_zero_consumers_tensors_as_graph_output()",
                      graph.set_zero_consumers_tensors_as_graph_output)
        tensors = list(graph.get_tensor_map().values())
        if tensors:
            self.kept.append(rng.choice(tensors))

    def linked_add(self, graph):
        """An op linked by hand to tensors of the graph (fresh, declared, produced ones, one of
        its own inputs, one listed twice, now and then a tensor of another graph), with all, some
        or none of the back-links made, in any order, onto produced tensors too, and now and then
        an input told that the op (or another op) produces it; then added with add_op(op), or by
        names with one more output."""
        rng, fresh = self.run.rng, self.run.fresh
        names = list(graph.get_tensor_map())
        if not names:
            return
        op = self.new_op(4)
        if op.inputs() or op.outputs() or not op.name:
            return
        inputs = [rng.choice(names) for _ in range(rng.choice([0, 1, 1, 2]))]
        outputs = []
        for _ in range(rng.choice([1, 1, 2])):
            roll = rng.random()
            if roll < 0.5:
                name = fresh("el")
                self.call(f"{graph.name}.add_tensor({name!r})",
                          lambda: graph.add_tensor(name, [1, 2, 3, 4]))
            elif roll < 0.6 and inputs:
                name = rng.choice(inputs)  # reads its own output
            elif roll < 0.65 and outputs:
                name = rng.choice(outputs)  # lists an output twice
            else:
                name = rng.choice(names)  # declared or produced
            outputs.append(name)
        tensors = lambda chosen: [graph.get_tensor(n) for n in chosen]  # noqa: E731
        in_tensors, out_tensors = tensors(inputs), tensors(outputs)
        others = [g for g in self.graphs if g is not graph and g.get_tensor_map()]
        if others and rng.random() < 0.05:  # a namesake of another graph
            other = rng.choice(others)
            in_tensors.append(rng.choice(list(other.get_tensor_map().values())))
        back = rng.choice(["all", "some", "none"])
        wanted = lambda: back == "all" or (back == "some" and rng.random() < 0.5)  # noqa: E731
        # Each link is a step: the op's own links and the caller's back-links, shuffled. The
        # back-links remember what they replaced, to be taken back after a refusal.
        steps, undo = [], []

        def add_consumer(tensor):
            if op not in tensor.get_consumers():
                tensor.add_consumer(op)
                undo.append(("consumer", tensor, None))

        def set_producer(tensor, producer):
            undo.append(("producer", tensor, tensor.get_producer()))
            tensor.set_producer(producer)

        for tensor in in_tensors:
            steps.append(lambda t=tensor: op.add_input_tensor(t))
            if wanted():
                steps.append(lambda t=tensor: add_consumer(t))
            if rng.random() < 0.08:  # the input told it is produced by the op, or another op
                liar = op if rng.random() < 0.5 else self.some_op(graph)
                steps.append(lambda t=tensor, o=liar: set_producer(t, o))
        for tensor in out_tensors:
            steps.append(lambda t=tensor: op.add_output_tensor(t))
            if wanted():  # onto a produced tensor as well
                steps.append(lambda t=tensor: set_producer(t, op))
        if rng.random() < 0.5:
            rng.shuffle(steps)
        for step in steps:
            step()

        def take_back():
            for kind, tensor, previous in reversed(undo):
                if kind == "producer":
                    tensor.set_producer(previous)
                elif op in tensor.get_consumers():
                    graph_of = next((g for g in self.graphs
                                     if g.get_tensor(tensor.name()) is tensor), graph)
                    graph_of.remove_op_as_consumer(op, tensor)

        links = (f"{op.name!r} linked to {[t.name() for t in in_tensors]} -> {outputs}, "
                 f"back-links {back}")
        if rng.random() < 0.2:
            named = [fresh("en") if rng.random() < 0.7 else rng.choice(names)]
            self.call(f"{graph.name}.add_op({links}, by names {named})",
                      lambda: graph.add_op(op, [], named), after_refusal=take_back)
            return
        index = rng.choice([-1, -1, 0, len(graph.get_ops()), len(graph.get_ops()) + 1])
        validate = rng.random() < 0.2
        self.call(f"{graph.name}.add_op({links}, index {index}, validate {validate})",
                  lambda: graph.add_op(op, index, validate), after_refusal=take_back)

    def extend_by_hand(self, graph):
        """An op of the graph gains an output by hand (add_output_tensor, at the end or in front,
        or set_output_tensors), and the caller links the tensor back, before or after: a fresh
        tensor, or one of the graph that no op lists and nothing reads, so that the graph stays
        consistent and acyclic. From then on the op produces it: every later add_op onto it is
        to be refused."""
        rng = self.run.rng
        ops = list(graph.get_ops())
        if not ops:
            return
        op = rng.choice(ops)
        listed = [t for o in ops for t in o.outputs()]  # held: their ids stay theirs
        free = [t for t in graph.get_tensor_map().values()
                if all(t is not other for other in listed) and not t.get_consumers()]
        if free and rng.random() < 0.5:
            tensor = rng.choice(free)
        else:
            name = self.run.fresh("eh")
            ok, _ = self.call(f"{graph.name}.add_tensor({name!r})",
                              lambda: graph.add_tensor(name, [1, 2, 3, 4]))
            if not ok:
                return
            tensor = graph.get_tensor(name)
        how = rng.choice(["add_output_tensor", "add_output_tensor(idx=0)", "set_output_tensors"])
        link = {"add_output_tensor": lambda: op.add_output_tensor(tensor),
                "add_output_tensor(idx=0)": lambda: op.add_output_tensor(tensor, idx=0),
                "set_output_tensors": lambda: op.set_output_tensors(op.outputs() + [tensor])}[how]
        steps = [link, lambda: tensor.set_producer(op)]
        if rng.random() < 0.5:
            steps.reverse()
        label = f"{op.name} gains output {tensor.name()} by hand: {how}"
        self.run.note(label)
        for step in steps:
            step()
        self.check_all(label)

    def drop(self):
        """A graph goes; its handles stay in use."""
        if self.graphs:
            graph = self.graphs.pop(self.run.rng.randrange(len(self.graphs)))
            del self.known[id(graph)]
            self.run.note(f"del edit graph {graph.name}")
            del graph
            gc.collect()
        self.kept = self.kept[-30:]


EDIT_STEPS = [(EditGraphs.build, 5), (EditGraphs.replace, 2), (EditGraphs.inject, 2),
              (EditGraphs.implicit_permute, 2), (EditGraphs.squash, 2), (EditGraphs.prune, 2),
              (EditGraphs.io_types, 1), (EditGraphs.retype, 1), (EditGraphs.disconnected, 1),
              (EditGraphs.small_edits, 2), (EditGraphs.linked_add, 3),
              (EditGraphs.extend_by_hand, 2)]


def graph_edit(run):
    if not hasattr(run, "edit_graphs"):
        run.edit_graphs = EditGraphs(run)
    edits = run.edit_graphs
    if run.rng.random() < 0.02:
        edits.drop()
        return
    steps, weights = zip(*EDIT_STEPS)
    run.rng.choices(steps, weights)[0](edits, edits.graph())


STEPS.append((graph_edit, 12))


# ---- PyGraphApi --------------------------------------------------------------------------------
# Builders fed op names, types and tensor names as a converter would: fresh and taken op names,
# fresh, omitted, declared and produced tensor names, an op reading its own output, ops that
# refuse themselves, overrides that cannot be read. After every call the builder's graph is
# consistent as far as the names reach, and a refused call left it as it was.

from graph_consistency import api_consistency_faults, api_state  # noqa: E402

API_TYPES = ["Any", "Any", "Relu", "input", "Conv2d"]


class ApiBuilders:
    def __init__(self, run):
        self.run = run
        self.builders = []  # [api, tensor names used, op names used]

    def builder(self):
        rng = self.run.rng
        if not self.builders or rng.random() < 0.03:
            api = m.PyGraphApi(self.run.fresh("api"))
            if rng.random() < 0.3:
                overrides = {f"ao{rng.randrange(1, 400)}": {
                    "output_encodings": [{"name": f"at{rng.randrange(1, 400)}", "bw": 8}],
                    "param_encodings": [] if rng.random() < 0.7 else [{"bw": 8}]}}
                api.set_tensor_overrides(overrides)
            self.builders.append([api, set(), set()])
            if len(self.builders) > 3:
                self.builders.pop(0)
        return rng.choice(self.builders)

    def name(self, used, prefix):
        rng = self.run.rng
        if used and rng.random() < 0.6:
            return rng.choice(sorted(used))
        return "" if rng.random() < 0.08 else self.run.fresh(prefix)

    def add_op(self):
        rng = self.run.rng
        api, tensors, ops = self.builder()
        op_name = rng.choice(sorted(ops)) if ops and rng.random() < 0.15 else self.run.fresh("ao")
        op_type = rng.choice(API_TYPES)
        inputs = [self.name(tensors, "at") for _ in range(rng.choice([0, 1, 1, 2]))]
        outputs = [self.name(tensors, "at") for _ in range(rng.choice([0, 1, 1, 2]))]
        if inputs and outputs and rng.random() < 0.1:
            outputs[0] = rng.choice(inputs)
        params = {}
        if rng.random() < 0.3:
            params["w"] = {"atype": m.ZIL_PARAMTYPE_TENSOR, "dtype": F32, "data": [1.0, 2.0]}
        names = sorted(tensors | set(inputs) | set(outputs) |
                       {f"{op_name}_output_{i}" for i in range(len(outputs))})
        op_names = sorted(ops | {op_name})
        label = f"{api.name if hasattr(api, 'name') else 'api'}.add_op({op_name!r}, " \
                f"{op_type!r}, {inputs}, {outputs})"
        self.run.note(label)
        before = api_state(api, names, op_names)
        ok, result = self.run.attempt(lambda: api.add_op(op_name, op_type, params, inputs,
                                                         outputs))
        if ok:
            ops.add(op_name)
            tensors.update(n for n in names if api.get_output_tensor(n) is not None)
        else:
            self.run.check(same_state(before, api_state(api, names, op_names)),
                           f"refused {label} ({result}) changed the graph")
        faults = api_consistency_faults(api, sorted(tensors | set(names)), op_names)
        self.run.check(not faults, f"{label} left the graph inconsistent: {faults}")


def api_step(run):
    if not hasattr(run, "api_builders"):
        run.api_builders = ApiBuilders(run)
    run.api_builders.add_op()


STEPS.append((api_step, 4))


# The pooling extents step, kept apart from the table above.
STEPS.append((pool_op_step, 3))


# ---- Transposed convolutions around the stride and the reach ----------------------------------
# Output paddings just below, at and past the stride, requested sizes around the longest length
# the paddings reach: each op is refused with the graph and its attributes as they were, or
# accepted at the length of the transposed rule (or the requested one), validated and inferred
# again to the same shape and paddings.

from graph_consistency import attribute_state, graph_state, same_state  # noqa: E402

TCONV_EXTENTS = [1, 1, 2, 3, 5]
TCONV_KERNELS = [1, 2, 3, 5]
TCONV_STRIDES = [1, 2, 2, 3, 4]


def tconv_refusal(name, op_type, sizes, windows, strides, pads, padding, strategy, requested):
    """(the text of add_op's refusal, None), the axes read in order, or (None, the output
    lengths) when the op is accepted; windows are the effective kernel extents."""
    PS = m.IrPaddingStrategies
    head = f"inferOutputShapes: TransposeConv op {name}"
    lengths, reach = [], []
    for i, (size, kernel, stride) in enumerate(zip(sizes, windows, strides)):
        if padding[i] >= stride:
            return (f"{head} has output padding {padding[i]} along spatial axis {i}, but it must "
                    f"stay below the stride {stride}."), None
        unpadded = (size - 1) * stride + kernel
        begin, end = pads[2 * i], pads[2 * i + 1]
        if strategy in (PS.PADDING_SIZE_IMPLICIT_SAME_BEGIN, PS.PADDING_SIZE_IMPLICIT_SAME_END):
            lengths.append(size * stride)
        elif strategy == PS.PADDING_SIZE_IMPLICIT_VALID:
            lengths.append(unpadded)
        elif begin + end >= unpadded + padding[i]:
            return (f"{head} of type {op_type}, spatial axis {i}: Paddings {begin} and {end} are "
                    f"not shorter than the unpadded output of {unpadded + padding[i]}."), None
        else:
            lengths.append(unpadded + padding[i] - begin - end)
        reach.append(unpadded + stride - 1)
    if requested is None or 0 in requested:
        return None, lengths
    if any(r > n for r, n in zip(requested, lengths)):
        for i, (r, n) in enumerate(zip(requested, lengths)):
            if r < n:
                return (f"{head} requests output size {r} along spatial axis {i}, below the "
                        f"computed length {n}, while another axis needs output padding to grow; "
                        "the output padding cannot be negative."), None
        for i, (r, n) in enumerate(zip(requested, lengths)):
            if r > n and r > reach[i]:
                return (f"{head} requests output size {r} along spatial axis {i}, but the "
                        f"longest length reachable is {reach[i]}: the output padding must stay "
                        "below the stride."), None
    return None, list(requested)


def tconv_op_step(run):
    """A 1-D, 2-D or 3-D transposed convolution with an output padding around the stride and,
    more often than not, requested sizes around the reach: refused with the expected text, the
    graph and the op's attributes as they were, or accepted at the expected length with every
    output padding below its stride, validated, and inferred again to the same paddings."""
    rng = run.rng
    graph = m.IrGraph(run.fresh("tg"))  # its own, spatial axes first, validated after each op
    axes = rng.choice([1, 2, 3])
    pick = lambda values: [rng.choice(values) for _ in range(axes)]  # noqa: E731
    sizes, kernels, strides = pick(TCONV_EXTENTS), pick(TCONV_KERNELS), pick(TCONV_STRIDES)
    dilations = pick([1, 1, 2]) if axes == 3 else [1] * axes
    effective = [d * (k - 1) + 1 for k, d in zip(kernels, dilations)]
    pads = [rng.choice([0, 0, 0, 1, 2]) for _ in range(2 * axes)]
    # Below the stride (just below, most often), and now and then at it or past it on one axis.
    padding = [s - 1 if rng.random() < 0.6 else rng.randrange(s) for s in strides]
    if rng.random() < 0.4:
        axis = rng.randrange(axes)
        padding[axis] = strides[axis] + rng.choice([0, 0, 1, 2 ** 32 - 1 - strides[axis]])
    strategy = rng.choice(list(m.IrPaddingStrategies.__members__.values()))
    requested = None
    if rng.random() < 0.6:
        reach = [(n - 1) * s + k + s - 1 for n, s, k in zip(sizes, strides, effective)]
        requested = [max(1, r + rng.choice([-1, 0, 0, 1])) if rng.random() < 0.8 else
                     rng.choice([1, 2, r - s]) for r, s in zip(reach, strides)]
        if rng.random() < 0.1:
            requested[rng.randrange(axes)] = 0  # the requested size is ignored
        requested = [max(0, r) for r in requested]
    channels_in, channels_out = rng.choice([1, 2, 3]), rng.choice([1, 2])
    suppl = USAGE.IR_ATTR_USAGE_SUPPLEMENTAL
    entries = dict(stride=u32("stride", strides), pad_amount=u32("pad_amount", pads),
                   output_padding=u32("output_padding", padding),
                   padding_size_strategy=("Uint8", int(strategy), suppl))
    if axes == 3:
        entries["dilation"] = u32("dilation", dilations)
    if requested is not None:
        entries["output_size"] = ("Tensor", u32("output_size", requested), suppl)
    cls = {1: m.TransposeConv1dOp, 2: m.TransposeConv2dOp, 3: m.TransposeConv3dOp}[axes]
    op = cls(run.fresh("tconv"), attrs_of(**entries))
    source, weights, out = run.fresh("in"), run.fresh("w"), run.fresh("out")
    graph.add_tensor(source, [1] + sizes + [channels_in], tensorType=APP_WRITE)
    graph.add_static_tensor(weights, np.ones(kernels + [channels_in, channels_out], np.float32))
    text, lengths = tconv_refusal(op.name, op.type, sizes, effective, strides, pads, padding,
                                  strategy, requested)
    label = (f"{cls.__name__} {sizes} kernel {kernels} dilation {dilations} stride {strides} "
             f"pads {pads} output padding {padding} {strategy} output size {requested}")
    run.note(f"{graph.name}.add_op({label}) -> {text or lengths}")
    before, attributes = graph_state(graph), attribute_state(op)
    ok, refusal = run.attempt(lambda: graph.add_op(op, [source, weights], [out]))
    if text is not None:
        run.check(not ok and isinstance(refusal, ValueError) and str(refusal) == text,
                  f"{label} accepted or refused otherwise: {refusal}; expected {text}")
        run.check(same_state(before, graph_state(graph)), f"a refused {label} changed the graph")
        run.check(attribute_state(op) == attributes, f"a refused {label} changed its attributes")
        return
    run.check(ok, f"{label} refused: {refusal}")
    dims = [1] + lengths + [channels_out]
    run.check(graph.get_tensor(out).dims() == dims,
              f"{label} gave {graph.get_tensor(out).dims()}, expected {dims}")
    paddings = lambda: [op.attrs.get_static_tensor(key).get_data().reshape(-1).tolist()  # noqa
                        for key in ("pad_amount", "output_padding")]
    written = paddings()
    run.check(all(p < s for p, s in zip(written[1], strides)),
              f"{label} wrote the output padding {written[1]}")
    valid, refusal = run.attempt(graph.validate_graph)
    run.check(valid, f"{label} did not validate: {refusal}")
    again = [s.dims() for s in op.infer_output_shapes(m.IrAxisOrder(), 1)]
    run.check(again == [dims], f"{label}: a second inference gave {again}")
    run.check(paddings() == written, f"{label}: a second inference changed {written}")
    run.handles.append((graph.name, op))


STEPS.append((tconv_op_step, 3))
