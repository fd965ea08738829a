"""The unary, neuron, softmax, random and rotary-embedding op classes from Python: construction
with their defaults, their properties, and their shapes and types through IrGraph.add_op."""
import numpy as np
import pytest

import libPyGraphApi as m
from elementwise_support import (ClassTable, added, check_defaults, check_missing, graph_of,
                                 scalars)
from opclasses_support import (DT, USAGE, attrs_of, check_first_read, check_read_only, error,
                               own_properties, property_params)

F32, U32, I32, BOOL, STR = (DT.ZIL_DATATYPE_FLOAT_32, DT.ZIL_DATATYPE_UINT_32,
                            DT.ZIL_DATATYPE_INT_32, DT.ZIL_DATATYPE_BOOL_8,
                            DT.ZIL_DATATYPE_STRING)
SUPPL = USAGE.IR_ATTR_USAGE_SUPPLEMENTAL

# Python name: (docstring, op type, the least attribute entries it is made from).
CLASSES = {
    "ElementwiseNeuronOp": ("Class for representing a ElementwiseNeuronOp", "ElementWiseNeuron",
                            dict(operation=("Uint32", 4))),
    "ElementwiseUnaryOp": ("Class for representing a ElementwiseUnaryOp", "Eltwise_Unary",
                           dict(operation=("Uint32", 0))),
    "ErfOp": ("Class for representing an ErfOp", "Erf", {}),
    "IsInfOp": ("Class for representing an IsInfOp", "IsInf", {}),
    "IsNanOp": ("Class for representing an IsNanOp", "IsNan", {}),
    "LogitOp": ("Class for representing a LogitOp", "Logit", {}),
    "LogSoftmaxOp": ("Class for representing a LogSoftmaxOp", "LogSoftmax",
                     dict(axis=("Int32", 1))),
    "MaskedSoftmaxOp": ("Class for representing a MaskedSoftmaxOp", "MaskedSoftmax", {}),
    "NeuronOp": ("Class for representing a NeuronOp", "Neuron",
                 dict(neuron_type=("String", "Relu", SUPPL))),
    "PreluOp": ("Class for representing a PreluOp", "Prelu", {}),
    "RandomUniformLikeOp": ("Class for representing an RandomUniformLikeOp", "RandomUniformLike",
                            {}),
    "RandomNormalLikeOp": ("Class for representing an RandomNormalLikeOp", "RandomNormalLike", {}),
    "RotaryEmbeddingOp": ("Class for representing a RotaryEmbeddingOp", "RotaryEmbedding", {}),
    "SoftmaxOp": ("Class for representing a SoftmaxOp", "Softmax", {}),
}


TABLE = ClassTable(CLASSES)
make = TABLE.make


@pytest.mark.parametrize("name", list(CLASSES))
def test_class_docstring_type_and_shared_map(name):
    TABLE.check_class(name)


@pytest.mark.parametrize("name, entries, missing", [
    ("ElementwiseUnaryOp", {}, "operation"),
    ("ElementwiseNeuronOp", {}, "operation"),
    ("ElementwiseNeuronOp", dict(operation=("Uint32", 5)), "min_value"),
    ("ElementwiseNeuronOp", dict(operation=("Uint32", 5), min_value=("Float", 0.0)), "max_value"),
    ("NeuronOp", {}, "neuron_type"),
    ("NeuronOp", dict(neuron_type=("String", "ReluMinMax", SUPPL), max_value=("Float", 6.0)),
     "min_value"),
    ("LogSoftmaxOp", dict(beta=("Float", 2.0)), "axis"),
])
def test_required_attributes_leave_the_map_unchanged(name, entries, missing):
    before, after = check_missing(name, entries, missing)
    assert after == before


def test_refusals_of_usage_and_type():
    attrs = attrs_of(neuron_type=("String", "Tanh"))
    assert error(ValueError, lambda: m.NeuronOp("n", attrs)) == (
        "NeuronOp: neuron_type attribute must be set as supplemental attribute")
    assert scalars(attrs) == {"neuron_type": (STR, "Tanh", "core")}
    with pytest.raises(RuntimeError):
        m.ElementwiseNeuronOp("n", attrs_of(operation=("Int32", 0)))
    with pytest.raises(RuntimeError):
        m.NeuronOp("n", attrs_of(neuron_type=("Int32", 1, SUPPL)))


# (class, given entries, the scalar attributes the constructed op holds besides the given ones).
DEFAULTS = [
    ("ElementwiseNeuronOp", dict(operation=("Uint32", 0)), {"alpha": (F32, 1.0, "core")}),
    ("ElementwiseNeuronOp", dict(operation=("Uint32", 2)),
     {"alpha": (F32, pytest.approx(0.2), "core"), "beta": (F32, 0.5, "core")}),
    ("ElementwiseNeuronOp", dict(operation=("Uint32", 2), alpha=("Float", 0.125)),
     {"beta": (F32, 0.5, "core")}),
    ("ElementwiseNeuronOp", dict(operation=("Uint32", 7)),
     {"beta": (F32, 1.0, "core"), "threshold": (F32, -1.0, "core")}),
    ("ElementwiseNeuronOp", dict(operation=("Uint32", 7), beta=("Int32", 3)),
     {"threshold": (F32, -1.0, "core")}),
    *[("ElementwiseNeuronOp", dict(operation=("Uint32", code)), {}) for code in (1, 3, 4, 6, 8, 12)],
    ("ElementwiseNeuronOp", dict(operation=("Uint32", 5), min_value=("Float", 0.0),
                                 max_value=("Float", 6.0)), {}),
    ("NeuronOp", dict(neuron_type=("String", "Elu", SUPPL)), {"alpha": (F32, 1.0, "core")}),
    ("NeuronOp", dict(neuron_type=("String", "Tanh", SUPPL)),
     {"alpha": (F32, 1.0, "legacy"), "beta": (F32, 1.0, "legacy")}),
    ("NeuronOp", dict(neuron_type=("String", "HardSigmoid", SUPPL)),
     {"alpha": (F32, pytest.approx(0.2), "core"), "beta": (F32, 0.5, "core")}),
    ("NeuronOp", dict(neuron_type=("String", "tanh", SUPPL)), {}),
    ("NeuronOp", dict(neuron_type=("String", "Sigmoid", SUPPL)), {}),
    ("IsInfOp", {}, {"detect_negative": (BOOL, True, "core"),
                     "detect_positive": (BOOL, True, "core")}),
    ("IsInfOp", dict(detect_negative=("Bool", False)), {"detect_positive": (BOOL, True, "core")}),
    ("RandomNormalLikeOp", {}, {"mean": (F32, 0.0, "core"), "scale": (F32, 1.0, "core")}),
    ("RandomUniformLikeOp", dict(low=("Float", -1.0)), {"high": (F32, 1.0, "core")}),
    ("RotaryEmbeddingOp", dict(rotary_embedding_dim=("Uint32", 64)),
     {"interleaved": (BOOL, False, "core")}),
    ("SoftmaxOp", {}, {"axis": (I32, -1, "core")}),
    ("LogSoftmaxOp", dict(axis=("Int32", 1)), {"beta": (F32, 1.0, "core")}),
    ("MaskedSoftmaxOp", {}, {"mode": (U32, 0, "core")}),
    *[(name, {}, {}) for name in ("ErfOp", "IsNanOp", "LogitOp", "PreluOp")],
]


@pytest.mark.parametrize("name, entries, defaults", DEFAULTS)
def test_constructor_defaults(name, entries, defaults):
    check_defaults(name, entries, defaults)


@pytest.mark.parametrize("cls", [m.NeuronOp, m.ElementwiseNeuronOp])
@pytest.mark.parametrize("text, spelling", [
    ("relu", "Relu"), ("RELU", "Relu"), ("Sigmoid", "Sigmoid"), ("sigmoid", "Sigmoid"),
    ("eLu", "Elu"), ("TANH", "Tanh")])
def test_extract_neuron_type(cls, text, spelling):
    assert cls.extract_neuron_type(text) == spelling


@pytest.mark.parametrize("text", ["gelu", "", "relu6", "Reluß", "\u00e9lu", "r\u0130lu"])
def test_extract_neuron_type_refusals_name_the_text_as_given(text):
    for cls in (m.NeuronOp, m.ElementwiseNeuronOp):
        assert error(ValueError, lambda: cls.extract_neuron_type(text)) == (
            f"extractNeuronType: Neuron type:: {text} is not a valid neuron type")
    op, _ = make("NeuronOp")
    with pytest.raises(TypeError):
        op.extract_neuron_type("relu")


# ---- Shapes and types through IrGraph.add_op -------------------------------------------------

@pytest.mark.parametrize("code", range(16))
def test_every_unary_code_passes_dynamic_axes_through(code):
    assert getattr(m, "ZIL_OP_ELEMENT_WISE_UNARY_OPERATION_" + [
        "ABS", "ASIN", "ATAN", "CEIL", "COS", "EXP", "FLOOR", "LOG", "NEG", "NOT", "RECIPROCAL",
        "ROUND", "RSQRT", "SIGN", "SIN", "SQRT"][code]) == code
    op, _ = make("ElementwiseUnaryOp", operation=("Uint32", code))
    graph, [shape] = added(op, [("x", [7, 3, 5], {0, 2}, DT.ZIL_DATATYPE_INT_64)])
    assert shape == m.IrTensorShape([7, 3, 5], {0, 2})
    assert graph.get_tensor("y").data_type() == DT.ZIL_DATATYPE_INT_64
    assert op.infer_output_datatypes(2) == [DT.ZIL_DATATYPE_INT_32] * 2


def test_neuron_ops_shapes_types_and_macs():
    op, _ = make("ElementwiseNeuronOp", operation=("Uint32", 4))
    _, [shape] = added(op, [("x", [9, 16], {0})])
    assert shape == m.IrTensorShape([9, 16], {0})
    op, _ = make("ElementwiseNeuronOp", operation=("Uint32", 6))
    graph, _ = added(op, [("x", [1, 32, 10, 10])])
    assert op.macs(m.IrAxisOrder()) == 3200
    neuron, _ = make("NeuronOp")
    graph, [shape] = added(neuron, [("x", [6, 4], set(), DT.ZIL_DATATYPE_FLOAT_16)])
    assert shape.dims() == [6, 4] and neuron.macs(m.IrAxisOrder()) == 1
    assert neuron.get_default_output_dtypes(1) == [DT.ZIL_DATATYPE_FLOAT_16]
    neuron, _ = make("NeuronOp")
    assert error(ValueError, lambda: added(neuron, [("x", [9, 16], {0})])) == (
        "inferOutputTensorShapes: Inputs with dynamic shape not supported for op type Neuron. "
        "Got Input tensor x with shape IrTensorShape(dims = [9,16] , dy_axes=[0]) for op "
        "op[Neuron].")


@pytest.mark.parametrize("slopes, accepted", [
    ([8], True), ([1, 8, 1, 1], True), ([3], True), ([8, 1, 1], False), ([1, 8], False)])
def test_prelu_slope_ranks(slopes, accepted):
    op, _ = make("PreluOp")
    graph = graph_of(("x", [1, 8, 4, 4]), ("slope", slopes))
    if accepted:
        added(op, [("x",), ("slope",)], graph=graph)
        assert graph.get_tensor("y").dims() == [1, 8, 4, 4]
        assert op.macs(m.IrAxisOrder()) == 128
        return
    assert error(ValueError, lambda: added(op, [("x",), ("slope",)], graph=graph)) == (
        "inferOutputShapes: Prelu coefficient rank must equal either 1 or input rank {4}, but "
        f"Got {{{len(slopes)}}}instead.")
    assert not graph.has_op("op") and not graph.has_tensor("y")
    assert graph.get_tensor("x").get_consumers() == set()


def test_is_inf_is_nan_and_logit():
    for name in ("IsInfOp", "IsNanOp"):
        op, _ = make(name)
        graph, [shape] = added(op, [("x", [2, 2], set(), DT.ZIL_DATATYPE_FLOAT_16)])
        assert shape.dims() == [2, 2]
        assert op.infer_output_datatypes(3) == op.get_default_output_dtypes(1) == [BOOL]
        assert graph.get_tensor("y").data_type() == BOOL
    for name in ("LogitOp", "ErfOp", "IsNanOp"):
        op, _ = make(name)
        with pytest.raises(ValueError, match="Inputs with dynamic shape not supported"):
            added(op, [("x", [4, 2], {1})])
    tensors = [m.IrTensor("a", [2, 3]), m.IrTensor("b", [4])]  # ops hold their inputs weakly
    erf, _ = make("ErfOp")
    erf.set_input_tensors(tensors)
    assert [s.dims() for s in erf.infer_output_shapes(m.IrAxisOrder(), 2)] == [[2, 3], [4]]
    logit, _ = make("LogitOp")
    logit.set_input_tensors(tensors)
    assert [s.dims() for s in logit.infer_output_shapes(m.IrAxisOrder(), 1)] == [[2, 3]]


@pytest.mark.parametrize("name, axis, resolved", [
    *[(name, axis, resolved) for name in ("SoftmaxOp", "LogSoftmaxOp")
      for axis, resolved in [(-1, 3), (-4, 0), (0, 0), (3, 3)]],
    ("SoftmaxOp", None, 3)])
def test_softmax_axes(name, axis, resolved):
    entries = {} if axis is None else dict(axis=("Int32", axis))
    op, attrs = make(name, **entries)
    assert op.axis == (-1 if axis is None else axis)
    _, [shape] = added(op, [("x", [1, 2, 3, 4])])
    assert shape.dims() == [1, 2, 3, 4]
    assert attrs.get_data_type("axis") == U32 and op.axis == resolved
    with pytest.raises(RuntimeError):
        op.canonicalize_op(1)  # the axis is stored unsigned now


@pytest.mark.parametrize("name", ["SoftmaxOp", "LogSoftmaxOp"])
@pytest.mark.parametrize("axis", [-5, 4, 7, -(2 ** 31), 2 ** 31 - 1])
def test_softmax_axis_out_of_range_is_refused(name, axis):
    op, attrs = make(name, axis=("Int32", axis))
    graph = graph_of(("x", [1, 2, 3, 4]))
    assert error(ValueError, lambda: added(op, [("x",)], graph=graph)) == (
        f"canonicalizeOp: {name} op axis {axis} is out of range [-4, 4) for an input of rank 4.")
    assert attrs.get_int32("axis") == axis and not op.is_canonicalized()
    assert not graph.has_op("op")


def test_softmax_passes_dynamic_axes_while_log_softmax_refuses_them():
    op, _ = make("SoftmaxOp")
    _, [shape] = added(op, [("x", [5, 10], {0})])
    assert shape == m.IrTensorShape([5, 10], {0})
    log, _ = make("LogSoftmaxOp")
    with pytest.raises(ValueError, match="Inputs with dynamic shape not supported"):
        added(log, [("x", [5, 10], {0})])


def test_masked_softmax_takes_the_data_shape():
    op, _ = make("MaskedSoftmaxOp")
    graph, [shape] = added(op, [("x", [1, 4, 16, 16]), ("mask", [1, 1, 16, 16])])
    assert shape.dims() == [1, 4, 16, 16]


# The shape tensor of RandomNormalLikeOp: (NumPy dtype, data type, values, dims, output dims).
SHAPE_TENSORS = [
    (np.int32, DT.ZIL_DATATYPE_INT_32, [1, 3, 224, 224], [4], [1, 3, 224, 224]),
    (np.int32, DT.ZIL_DATATYPE_INT_32, [[1, 2], [3, 4]], [2, 2], [1, 2, 3, 4]),
    (np.uint32, DT.ZIL_DATATYPE_UINT_32, [2 ** 32 - 1, 1], [2], [2 ** 32 - 1, 1]),
    (np.int64, DT.ZIL_DATATYPE_INT_64, [1, 3, 224, 224], [4], [1, 3, 224, 224]),
    (np.uint64, DT.ZIL_DATATYPE_UINT_64, [5, 6], [2], [5, 6]),
    (np.int32, DT.ZIL_DATATYPE_INT_32, np.zeros(0), [0], []),
]


@pytest.mark.parametrize("dtype, data_type, values, dims, expected", SHAPE_TENSORS)
def test_random_normal_shape_from_the_shape_tensor_values(dtype, data_type, values, dims,
                                                          expected):
    op, _ = make("RandomNormalLikeOp", dtype=("String", "float16"))
    graph = m.IrGraph("g")
    graph.add_static_tensor("shape", np.array(values, dtype).reshape(dims), data_type)
    graph.add_op(op, ["shape"], ["y"])
    assert graph.get_tensor("y").dims() == expected
    if data_type == DT.ZIL_DATATYPE_UINT_32:  # extents read whole; counts past 32 bits refused
        big, _ = make("RandomNormalLikeOp", dtype=("String", "float16"))
        other = m.IrGraph("g")
        other.add_static_tensor("big", np.array([2 ** 32 - 1, 2], dtype), data_type)
        with pytest.raises(OverflowError):
            other.add_op(big, ["big"], ["z"])
        assert not other.has_tensor("z")
    narrowed = DT.ZIL_DATATYPE_INT_32 if data_type == DT.ZIL_DATATYPE_INT_64 else data_type
    assert op.infer_output_datatypes(1) == [narrowed]


@pytest.mark.parametrize("dtype, data_type, values, text", [
    (np.int32, DT.ZIL_DATATYPE_INT_32, [1, -3], "holds -3 at index 1"),
    (np.int64, DT.ZIL_DATATYPE_INT_64, [2 ** 32, 1], "holds 4294967296 at index 0"),
    (np.uint64, DT.ZIL_DATATYPE_UINT_64, [1, 2 ** 63], "holds 9223372036854775808 at index 1"),
])
def test_random_normal_refuses_values_that_are_no_extent(dtype, data_type, values, text):
    op, _ = make("RandomNormalLikeOp")
    graph = m.IrGraph("g")
    graph.add_static_tensor("shape", np.array(values, dtype), data_type)
    assert error(ValueError, lambda: graph.add_op(op, ["shape"], ["y"])) == (
        f"inferOutputShapes: RandomNormalLikeOp op shape tensor shape {text}, which is not a "
        "valid extent.")


def test_random_normal_refuses_other_shape_tensors():
    op, _ = make("RandomNormalLikeOp")
    graph = graph_of(("x", [4]))
    graph.add_static_tensor("f", np.ones(2, np.float32))
    assert error(RuntimeError, lambda: graph.add_op(op, ["x"], ["y"])) == (
        "inferOutputShapes: Input 0 is expected to be static tensor with shape data of source op "
        "input")
    assert error(ValueError, lambda: graph.add_op(op, ["f"], ["y"])) == (
        "inferOutputShapes: RandomNormalLikeOp op shape tensor f has data type "
        "ZIL_DATATYPE_FLOAT_32, but ZIL_DATATYPE_INT_32, ZIL_DATATYPE_UINT_32, "
        "ZIL_DATATYPE_INT_64 or ZIL_DATATYPE_UINT_64 is needed.")


@pytest.mark.parametrize("name", ["RandomUniformLikeOp", "RotaryEmbeddingOp"])
def test_uniform_and_rotary_keep_input_zero_shape(name):
    op, _ = make(name)
    _, [shape] = added(op, [("x", [1, 128, 8, 64])])
    assert shape.dims() == [1, 128, 8, 64]
    op, _ = make(name)
    with pytest.raises(ValueError, match="Inputs with dynamic shape not supported"):
        added(op, [("x", [2, 5], {0})])


# ---- Properties -------------------------------------------------------------------------------

# Per class, its properties in attachment order: (name, value on the op of DEFAULTS-like entries)
# for a read-only property, (name, value, new value, stored type, stored usage) for a
# read-write one; None as value: absent, the read fails.
PROPERTIES = {
    "ElementwiseNeuronOp": [("operation", 2, 7, U32, "core"),
                            ("alpha", pytest.approx(0.2), 0.5, F32, "core"),
                            ("beta", 0.5, -1.5, F32, "core"), ("min_value", None, -1.0, F32, "core"),
                            ("max_value", None, 6.0, F32, "core"),
                            ("threshold", None, 20.0, F32, "core")],
    "ElementwiseUnaryOp": [("eltwise_type", None), ("operation", 0, 2 ** 32 - 1, U32, "core")],
    "ErfOp": [],
    "IsInfOp": [("detect_negative", True, False, BOOL, "core"),
                ("detect_positive", True, False, BOOL, "core")],
    "IsNanOp": [],
    "LogitOp": [],
    "LogSoftmaxOp": [("axis", 1, 3, U32, "core"), ("beta", 1.0, 0.5, F32, "core")],
    "MaskedSoftmaxOp": [("mode", 0, m.ZIL_OP_MASKED_SOFTMAX_MODE_COMPRESSED, U32, "core")],
    "NeuronOp": [("neuron_type", "Relu"), ("alpha", 0.0, 0.5, F32, "legacy"),
                 ("min_value", 0.0, -1.0, F32, "core"), ("max_value", 0.0, 6.0, F32, "core"),
                 ("beta", 0.0, 2.0, F32, "legacy")],
    "PreluOp": [],
    "RandomUniformLikeOp": [("low", 0.0), ("high", 1.0), ("seed", None)],
    "RandomNormalLikeOp": [("mean", 0.0), ("scale", 1.0), ("dtype", None)],
    "RotaryEmbeddingOp": [("interleaved", False), ("rotary_embedding_dim", 0)],
    "SoftmaxOp": [("axis", -1, 2, U32, "core"), ("beta", None, 0.1, F32, "core")],
}
PROPERTY_ENTRIES = {"ElementwiseNeuronOp": dict(operation=("Uint32", 2))}


@pytest.mark.parametrize("name", list(CLASSES))
def test_every_property_is_in_the_table_in_order(name):
    assert own_properties(name) == [row[0] for row in PROPERTIES[name]]


@pytest.mark.parametrize("name, row", property_params(PROPERTIES))
def test_property_read_write_read_back(name, row):
    op, attrs = make(name, **PROPERTY_ENTRIES.get(name, {}))
    key, value = row[0], row[1]
    check_first_read(op, key, value, exact=False)
    if len(row) == 2:
        check_read_only(op, attrs, key, value)
        return
    new_value, stored, usage = row[2:]
    if key == "axis":
        op.set_canonicalized(True)  # the index getter reads UINT_32 once canonicalised
    setattr(op, key, new_value)
    assert scalars(attrs)[key] == (stored, pytest.approx(new_value), usage)
    assert getattr(op, key) == pytest.approx(new_value)


def test_property_edges():
    op, attrs = make("SoftmaxOp")
    op.beta = 0.1
    assert op.beta == 0.10000000149011612
    op.beta = 2
    assert op.beta == 2.0 and attrs.get_data_type("beta") == F32
    # Before canonicalisation the axis is stored as the op reads it then: INT_32.
    for axis in (2, -1):
        op.axis = axis
        assert op.axis == axis and attrs.get_data_type("axis") == DT.ZIL_DATATYPE_INT_32
    for bad in (2 ** 31, 2 ** 32):
        with pytest.raises(TypeError):
            op.axis = bad
    unary, attrs = make("ElementwiseUnaryOp")
    attrs.addString("eltwise_type", "ElementWiseAbs")
    unary.operation = 9
    assert unary.eltwise_type == "ElementWiseAbs"  # the two are not kept in step


# (class, key, the adder of the type the getter reads and its value or None, then an adder of
# another type and its value): the getter reads the first and refuses the second.
@pytest.mark.parametrize("name, key, good, bad", [
    ("RotaryEmbeddingOp", "rotary_embedding_dim", ("addUint32", 64), ("addInt32", 64)),
    ("RandomUniformLikeOp", "seed", ("addFloat", 7.0), ("addUint32", 7)),
    ("NeuronOp", "alpha", None, ("addInt32", 1)),  # present with another type: no absent value
])
def test_getters_read_only_their_own_data_type(name, key, good, bad):
    op, attrs = make(name)
    if good is not None:
        getattr(attrs, good[0])(key, good[1])
        assert getattr(op, key) == good[1]
    getattr(attrs, bad[0])(key, bad[1])
    with pytest.raises(RuntimeError):
        getattr(op, key)


# ---- Translation ------------------------------------------------------------------------------

# (class, entries) of ops whose translation rewrites their attributes into runtime codes.
TRANSLATED = [
    ("NeuronOp", dict(neuron_type=("String", "Tanh", SUPPL))),
    ("NeuronOp", dict(neuron_type=("String", "ReluMinMax", SUPPL), min_value=("Float", 0.0),
                      max_value=("Float", 6.0))),
    ("ElementwiseUnaryOp", dict(operation=("Uint32", 3),
                                eltwise_type=("String", "ElementWiseSoftplus"),
                                beta=("Float", 2.0))),
    ("ElementwiseUnaryOp", dict(operation=("Uint32", 0),
                                eltwise_type=("String", "ElementWiseSquareRoot"))),
]


@pytest.mark.parametrize("name, entries", TRANSLATED)
def test_translation_leaves_the_op_as_it_was(name, entries):
    op = getattr(m, name)("op", attrs_of(**entries))
    graph, _ = added(op, [("x", [2, 5])])
    op.set_op_affinity(m.IrOpAffinity.UNSET)  # rewriting the (supplemental) affinity is an edit
    before = scalars(op.attrs)
    outcomes = []
    for _ in range(2):  # translated twice, the second time after the record was dropped
        try:
            graph.validate_graph()
            outcomes.append("valid")
        except RuntimeError as failure:
            outcomes.append(str(failure))
        assert scalars(op.attrs) == before
        op.set_op_affinity(m.IrOpAffinity.UNSET)  # drops the cached record
    assert outcomes[0] == outcomes[1]


def test_translation_refuses_unknown_names():
    for name, entries, text in [
        ("NeuronOp", dict(neuron_type=("String", "Gelu", SUPPL)),
         "getZilOp: ElementwiseNeuronOp op neuron_type provided, Gelu, is incorrect "),
        ("ElementwiseUnaryOp", dict(operation=("Uint32", 0), eltwise_type=("String", "Abs")),
         "getZilOp: ElementwiseUnaryOp op eltwise_type provided, Abs, is incorrect ")]:
        op = getattr(m, name)("op", attrs_of(**entries))
        graph, _ = added(op, [("x", [2, 5])])
        assert error(ValueError, graph.validate_graph) == text
