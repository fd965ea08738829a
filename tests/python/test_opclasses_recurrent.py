"""The recurrent op classes from Python: defaults, shapes through IrGraph.add_op in both axis
orders, axis-format overrides, MACs and parameter counts, properties, and LSTM and GRU networks
that translate and validate."""
import numpy as np
import pytest

import libPyGraphApi as m
from opclasses_support import DT, USAGE, assert_same, attrs_of, error, own_properties

AF = m.AxisFormat
CORE, SUPPL, LEGACY = "core", "suppl", "legacy"
LSTM_CLASSES = ["LstmOp", "RolledLstmOp"]
GRU_CLASSES = ["GruOp", "MergedWeightsGruOp"]

# (key, data type, value, usage) in the order the constructors write them.
LSTM_BEFORE = [
    ("direction", DT.ZIL_DATATYPE_UINT_32, 0, CORE),
    ("cell_clip_threshold", DT.ZIL_DATATYPE_FLOAT_32, 0.0, CORE),
    ("output_clip_threshold", DT.ZIL_DATATYPE_FLOAT_32, 0.0, CORE),
    ("time_major", DT.ZIL_DATATYPE_BOOL_8, True, CORE),
    ("input_gate_qscale", DT.ZIL_DATATYPE_FLOAT_32, 0.0, CORE),
    ("forget_gate_qscale", DT.ZIL_DATATYPE_FLOAT_32, 0.0, CORE),
    ("cell_gate_qscale", DT.ZIL_DATATYPE_FLOAT_32, 0.0, CORE),
    ("output_gate_qscale", DT.ZIL_DATATYPE_FLOAT_32, 0.0, CORE),
    ("hidden_state_offset", DT.ZIL_DATATYPE_INT_32, 0, CORE),
    ("hidden_state_qscale", DT.ZIL_DATATYPE_FLOAT_32, 0.0, CORE),
]
LSTM_AFTER = [
    ("reset_state_at_time_step_0", DT.ZIL_DATATYPE_BOOL_8, False, SUPPL),
    ("h_0_input_name", DT.ZIL_DATATYPE_STRING, "", SUPPL),
    ("c_0_input_name", DT.ZIL_DATATYPE_STRING, "", SUPPL),
    ("sequence_continuation_name", DT.ZIL_DATATYPE_STRING, "", LEGACY),
    ("x_static_name", DT.ZIL_DATATYPE_STRING, "", LEGACY),
]
GRU_BEFORE = [
    ("direction", DT.ZIL_DATATYPE_UINT_32, 0, CORE),
    ("linear_before_reset", DT.ZIL_DATATYPE_UINT_32, 0, CORE),
    ("time_major", DT.ZIL_DATATYPE_BOOL_8, True, CORE),
]
GRU_AFTER = [
    ("h_0_input_name", DT.ZIL_DATATYPE_STRING, "", SUPPL),
    ("activation", DT.ZIL_DATATYPE_STRING, "Sigmoid", LEGACY),
    ("gate_activation", DT.ZIL_DATATYPE_STRING, "Sigmoid", LEGACY),
    ("rec_gate_activation", DT.ZIL_DATATYPE_STRING, "Tanh", LEGACY),
]
DEFAULTS = {"LstmOp": (LSTM_BEFORE, LSTM_AFTER), "RolledLstmOp": (LSTM_BEFORE, LSTM_AFTER),
            "GruOp": (GRU_BEFORE, GRU_AFTER), "MergedWeightsGruOp": (GRU_BEFORE, GRU_AFTER)}

GETTERS = {DT.ZIL_DATATYPE_INT_32: "get_int32", DT.ZIL_DATATYPE_UINT_32: "get_uint32",
           DT.ZIL_DATATYPE_BOOL_8: "get_bool", DT.ZIL_DATATYPE_STRING: "get_string",
           DT.ZIL_DATATYPE_FLOAT_32: "get_float"}


def stored(attrs, key):
    """(data type, value, usage) of an attribute."""
    data_type = attrs.get_data_type(key)
    usage = (CORE if attrs.is_core_attr(key) else SUPPL if attrs.is_suppl_attr(key)
             else LEGACY if attrs.is_legacy_attr(key) else None)
    return data_type, getattr(attrs, GETTERS[data_type])(key), usage


def recurrent(class_name, name="op", hidden_size=32, **entries):
    attrs = attrs_of(hidden_size=("Uint32", hidden_size, USAGE.IR_ATTR_USAGE_SUPPLEMENTAL),
                     **entries)
    return getattr(m, class_name)(name, attrs), attrs


@pytest.mark.parametrize("class_name", list(DEFAULTS))
def test_only_hidden_size_gains_every_default(class_name):
    _, attrs = recurrent(class_name)
    before, after = DEFAULTS[class_name]
    for key, data_type, value, usage in before + after:
        assert stored(attrs, key) == (data_type, value, usage), key
    assert sorted(attrs.list_names()) == sorted([row[0] for row in before + after] +
                                                ["hidden_size"])


@pytest.mark.parametrize("class_name", list(DEFAULTS))
def test_missing_hidden_size_leaves_the_defaults_before_it(class_name):
    attrs = attrs_of(time_major=("Bool", False))
    assert error(RuntimeError, lambda: getattr(m, class_name)("op", attrs)) == (
        "assertAttrExists: Attribute: hidden_size not present.")
    before, _ = DEFAULTS[class_name]
    assert sorted(attrs.list_names()) == sorted(row[0] for row in before)
    assert attrs.get_bool("time_major") is False  # a present key is kept


def test_present_keys_are_kept_whatever_their_type():
    _, attrs = recurrent("LstmOp", direction=("Int32", -1), x_static_name=("String", "xs"))
    assert stored(attrs, "direction") == (DT.ZIL_DATATYPE_INT_32, -1, CORE)
    assert stored(attrs, "x_static_name") == (DT.ZIL_DATATYPE_STRING, "xs", CORE)


# ---- Shapes through IrGraph.add_op ----

def add_recurrent(graph, op, input_dims, outputs):
    """Adds graph inputs in0, in1, ... of the dims (None: no tensor at that place is needed past
    the list) and the op reading them, with the named outputs."""
    names = []
    for index, dims in enumerate(input_dims):
        names.append(f"{op.name}_in{index}")
        graph.add_tensor(names[-1], dims)
    graph.add_op(op, names, outputs)
    return [graph.get_tensor(name).dims() for name in outputs]


LSTM_WEIGHTS = [[32, 16], [32, 16], [32, 16], [32, 8]]  # inputs 1 to 4: C = 32, H = 8


@pytest.mark.parametrize("order", [m.IrAxisOrder, m.OnnxAxisOrder])
@pytest.mark.parametrize("direction", [m.ZIL_OP_LSTM_DIRECTION_FORWARD,
                                       m.ZIL_OP_LSTM_DIRECTION_REVERSE])
@pytest.mark.parametrize("input_dims, time_major, expected", [
    ([4, 16], True, [[4, 8], [4, 32], [4, 8]]),
    ([4, 16], False, [[4, 8], [4, 32], [4, 8]]),
    ([10, 4, 16], True, [[10, 4, 8], [4, 32], [4, 8]]),
    ([10, 4, 16], False, [[10, 4, 8], [10, 32], [10, 8]]),
])
def test_lstm_shapes(order, direction, input_dims, time_major, expected):
    graph = m.IrGraph("g", order())
    # With and without initial states: inputs 10 and 11 do not change the shapes.
    for extra in ([], [[32]] * 5 + [[4, 8], [4, 32]]):
        op, _ = recurrent("LstmOp", f"lstm{len(extra)}", time_major=("Bool", time_major),
                          direction=("Uint32", direction))
        outputs = [f"{op.name}_out{i}" for i in range(3)]
        inputs = [input_dims] + LSTM_WEIGHTS + extra
        assert add_recurrent(graph, op, inputs, outputs) == expected


@pytest.mark.parametrize("order, input_dims, projection, expected", [
    (m.IrAxisOrder, [4, 10, 16], None, [[4, 10, 32], [4, 32], [4, 32]]),
    (m.IrAxisOrder, [4, 10, 16], [8, 32], [[4, 10, 8], [4, 32], [4, 8]]),
    (m.OnnxAxisOrder, [10, 4, 16], None, [[10, 4, 32], [4, 32], [4, 32]]),
    (m.OnnxAxisOrder, [10, 4, 16], [8, 32], [[10, 4, 8], [4, 32], [4, 8]]),
])
def test_rolled_lstm_shapes_follow_the_axis_order(order, input_dims, projection, expected):
    op, _ = recurrent("RolledLstmOp", "rolled")
    inputs = [input_dims] + [[32, 16]] * 7 + ([projection] if projection else [])
    outputs = ["y", "h", "c"]
    assert add_recurrent(m.IrGraph("g", order()), op, inputs, outputs) == expected


@pytest.mark.parametrize("order", [m.IrAxisOrder, m.OnnxAxisOrder])
@pytest.mark.parametrize("direction", [m.ZIL_OP_GRU_DIRECTION_FORWARD,
                                       m.ZIL_OP_GRU_DIRECTION_REVERSE])
@pytest.mark.parametrize("class_name, time_major, outputs, expected", [
    ("GruOp", True, 2, [[10, 4, 16], [1, 4, 16]]),
    ("GruOp", False, 2, [[10, 4, 16], [1, 10, 16]]),
    ("MergedWeightsGruOp", True, 1, [[10, 4, 16]]),
    ("MergedWeightsGruOp", True, 2, [[10, 4, 16], [1, 4, 16]]),
    ("MergedWeightsGruOp", False, 2, [[10, 4, 16], [1, 10, 16]]),
])
def test_gru_shapes(order, direction, class_name, time_major, outputs, expected):
    graph = m.IrGraph("g", order())
    # With and without the initial state (input 13): the shapes do not change.
    for extra in ([], [[16]] * 6 + [[1, 4, 16]]):
        op, _ = recurrent(class_name, f"gru{len(extra)}", 16, time_major=("Bool", time_major),
                          direction=("Uint32", direction))
        names = [f"{op.name}_out{i}" for i in range(outputs)]
        inputs = [[10, 4, 8]] + [[16, 8]] * 3 + [[16, 16]] * 3 + extra
        assert add_recurrent(graph, op, inputs, names) == expected


def test_gru_always_infers_both_shapes():
    op, _ = recurrent("GruOp", "gru", 16)
    x = m.IrTensor("x", [10, 4, 8])  # ops link their tensors weakly
    op.set_input_tensors([x])
    assert [s.dims() for s in op.infer_output_shapes(m.IrAxisOrder(), 1)] == [
        [10, 4, 16], [1, 4, 16]]


def linked(class_name, input_dims, **entries):
    op, _ = recurrent(class_name, "r", **entries)
    tensors = [m.IrTensor(f"t{i}", dims) for i, dims in enumerate(input_dims)]
    op.set_input_tensors(tensors)
    return op, tensors


LSTM_RANK = "Expected Input rank to be 2 for single timestep and 3 for multi timestep, got 4"


@pytest.mark.parametrize("class_name, dims, call, method, detail", [
    ("LstmOp", [1, 2, 3, 4], "infer_output_shapes", "inferOutputShapes", LSTM_RANK),
    ("LstmOp", [1, 2, 3, 4], "macs", "macs", LSTM_RANK),
    ("LstmOp", [1, 2, 3, 4], "params_count", "paramsCount", LSTM_RANK),
    ("LstmOp", [1, 2, 3, 4], "override_data_axis_formats", "overrideDataAxisFormats", LSTM_RANK),
    ("RolledLstmOp", [4, 16], "infer_output_shapes", "inferOutputShapes",
     "Expected Input rank to be 3, got 2"),
    ("RolledLstmOp", [4, 16], "macs", "macs", "Expected Input rank to be 3, got 2"),
    ("RolledLstmOp", [4, 16], "params_count", "paramsCount", "Expected Input rank to be 3, got 2"),
    ("RolledLstmOp", [4, 16], "override_data_axis_formats", "overrideDataAxisFormats",
     "Expected Input rank to be 3, got 2"),
    ("GruOp", [4, 8], "infer_output_shapes", "inferOutputShapes",
     "Expected Input rank to be 3, got 2"),
    ("GruOp", [4, 8], "override_data_axis_formats", "overrideDataAxisFormats",
     "Expected Input rank to be 3, got 2"),
    ("MergedWeightsGruOp", [4, 8], "infer_output_shapes", "inferOutputShapes",
     "Expected Input rank to be 3, got 2"),
    ("MergedWeightsGruOp", [4, 8], "override_data_axis_formats", "overrideDataAxisFormats",
     "Expected Input rank to be 3, got 2"),
])
def test_rank_errors(class_name, dims, call, method, detail):
    op, tensors = linked(class_name, [dims] + LSTM_WEIGHTS)
    out = m.IrTensor("o", [1, 2, 3, 4])
    op.set_output_tensors([out])
    args = (m.IrAxisOrder(), 3) if call == "infer_output_shapes" else (m.IrAxisOrder(),)
    assert error(RuntimeError, lambda: getattr(op, call)(*args)) == (
        f"{method}: {class_name} r error: {detail}")
    assert [t.axis_format() for t in tensors] == [AF.NOT_YET_DEFINED] * 5  # nothing changed


@pytest.mark.parametrize("input_dims", [
    [[4, 16], [32, 16], [32, 16], [32, 16], [32]],  # input 4 too short for its extent 1
    [[], [32, 16], [32, 16], [32, 16], [32, 8]],  # rank 0: extent 0 read before the rank check
])
def test_lstm_short_shapes_raise_index_error(input_dims):
    op, _ = linked("LstmOp", input_dims)
    assert error(IndexError, lambda: op.infer_output_shapes(m.IrAxisOrder(), 3)) == "vector"


RECURRENT_TYPES = {"LstmOp": "Lstm", "RolledLstmOp": "RolledLstm", "GruOp": "Gru",
                   "MergedWeightsGruOp": "MergedWeightsGru"}


@pytest.mark.parametrize("class_name, inputs, call, method, needed, what", [
    ("LstmOp", 0, "infer_output_shapes", "inferOutputShapes", 5, "inputs"),
    ("LstmOp", 1, "infer_output_shapes", "inferOutputShapes", 5, "inputs"),  # inputs 1, 4 read
    ("LstmOp", 0, "override_data_axis_formats", "overrideDataAxisFormats", 1, "input"),
    ("LstmOp", 0, "macs", "macs", 1, "input"),
    ("LstmOp", 1, "params_count", "paramsCount", 2, "inputs"),
    ("LstmOp", 1, "macs", "macs", 1, "output"),  # the output size comes from output 0
    ("RolledLstmOp", 0, "infer_output_shapes", "inferOutputShapes", 1, "input"),
    ("RolledLstmOp", 0, "override_data_axis_formats", "overrideDataAxisFormats", 1, "input"),
    ("RolledLstmOp", 0, "macs", "macs", 1, "input"),
    ("RolledLstmOp", 0, "params_count", "paramsCount", 1, "input"),
    ("GruOp", 0, "infer_output_shapes", "inferOutputShapes", 1, "input"),
    ("GruOp", 0, "override_data_axis_formats", "overrideDataAxisFormats", 1, "input"),
    ("MergedWeightsGruOp", 0, "infer_output_shapes", "inferOutputShapes", 1, "input"),
    ("MergedWeightsGruOp", 0, "override_data_axis_formats", "overrideDataAxisFormats", 1,
     "input"),
])
def test_too_few_tensors_name_the_op_and_the_count(class_name, inputs, call, method, needed,
                                                   what):
    op, _ = linked(class_name, [[4, 16]] * inputs)
    args = (m.IrAxisOrder(), 3) if call == "infer_output_shapes" else (m.IrAxisOrder(),)
    have = inputs if what.startswith("input") else 0
    assert error(ValueError, lambda: getattr(op, call)(*args)) == (
        f"{method}: Op r of type {RECURRENT_TYPES[class_name]} needs at least {needed} {what}, "
        f"but has {have}.")


@pytest.mark.parametrize("class_name, dims, time_major, order, first", [
    ("LstmOp", [4, 16], True, m.IrAxisOrder, AF.NF),
    ("LstmOp", [10, 4, 16], True, m.IrAxisOrder, AF.NTF),
    ("LstmOp", [10, 4, 16], True, m.OnnxAxisOrder, AF.TNF),
    ("RolledLstmOp", [10, 4, 16], False, m.IrAxisOrder, AF.NTF),
    ("RolledLstmOp", [10, 4, 16], False, m.OnnxAxisOrder, AF.TNF),
    ("GruOp", [10, 4, 8], True, m.IrAxisOrder, AF.TNF),
    ("GruOp", [10, 4, 8], False, m.IrAxisOrder, AF.NTF),
    ("GruOp", [10, 4, 8], False, m.OnnxAxisOrder, AF.TNF),
    ("MergedWeightsGruOp", [10, 4, 8], True, m.OnnxAxisOrder, AF.TNF),
])
def test_axis_format_overrides(class_name, dims, time_major, order, first):
    op, tensors = linked(class_name, [dims] + LSTM_WEIGHTS, time_major=("Bool", time_major))
    op.override_data_axis_formats(order())
    assert [t.axis_format() for t in tensors] == [first] + [AF.NONTRIVIAL] * 4


@pytest.mark.parametrize("class_name, order, input_dims, output0, macs, params", [
    # E x (4 x (I + E) + 3) and 4 x C x (I + E + 1)
    ("LstmOp", m.IrAxisOrder, [4, 16], [4, 8], 8 * (4 * 24 + 3), 4 * 32 * 25),
    # T x E x (4 x (F + E) + 3) and 4 x hidden_size x (F + E + 1), (batch, time) by the order
    ("LstmOp", m.IrAxisOrder, [4, 10, 16], [4, 10, 8], 7920, 3200),
    ("LstmOp", m.OnnxAxisOrder, [10, 4, 16], [10, 4, 8], 7920, 3200),
    ("RolledLstmOp", m.IrAxisOrder, [4, 10, 16], [4, 10, 8], 7920, 3200),
    ("GruOp", m.IrAxisOrder, [10, 4, 8], [10, 4, 16], 0, 0),
])
def test_macs_and_parameter_counts(class_name, order, input_dims, output0, macs, params):
    op, _ = linked(class_name, [input_dims] + LSTM_WEIGHTS)
    out = m.IrTensor("o", output0)
    op.set_output_tensors([out])
    assert (op.macs(order()), op.params_count(order())) == (macs, params)


def test_parameter_count_is_taken_whole():
    op, _ = linked("LstmOp", [[1, 1], [2 ** 30 + 1, 1]], hidden_size=1)
    out = m.IrTensor("o", [1, 2])
    op.set_output_tensors([out])
    assert op.params_count(m.IrAxisOrder()) == 4 * (2 ** 30 + 1) * 4  # wrapped to 16 before
    assert op.macs(m.IrAxisOrder()) == 2 * (4 * 3 + 3)


@pytest.mark.parametrize("class_name", list(DEFAULTS))
def test_output_data_types_are_float32(class_name):
    op, _ = recurrent(class_name)
    x = m.IrTensor("x", [2, 3, 4], DT.ZIL_DATATYPE_INT_8)
    op.set_input_tensors([x])
    assert op.infer_output_datatypes(3) == [DT.ZIL_DATATYPE_FLOAT_32] * 3
    assert op.get_default_output_dtypes(2) == [DT.ZIL_DATATYPE_FLOAT_32] * 2


# ---- Properties ----

# (property, value read after construction, value written, stored data type, stored usage)
LSTM_PROPERTIES = [
    ("direction", 0, 1, DT.ZIL_DATATYPE_UINT_32, CORE),
    ("cell_clip_threshold", 0.0, 0.10000000149011612, DT.ZIL_DATATYPE_FLOAT_32, CORE),
    ("output_clip_threshold", 0.0, 2.5, DT.ZIL_DATATYPE_FLOAT_32, CORE),
    ("time_major", True, False, DT.ZIL_DATATYPE_BOOL_8, CORE),
    ("input_gate_qscale", 0.0, 0.5, DT.ZIL_DATATYPE_FLOAT_32, CORE),
    ("forget_gate_qscale", 0.0, 0.25, DT.ZIL_DATATYPE_FLOAT_32, CORE),
    ("cell_gate_qscale", 0.0, 0.125, DT.ZIL_DATATYPE_FLOAT_32, CORE),
    ("output_gate_qscale", 0.0, 4.0, DT.ZIL_DATATYPE_FLOAT_32, CORE),
    ("hidden_state_offset", 0, -128, DT.ZIL_DATATYPE_INT_32, CORE),
    ("hidden_state_qscale", 0.0, 1.5, DT.ZIL_DATATYPE_FLOAT_32, CORE),
    ("hidden_size", 32, None, DT.ZIL_DATATYPE_UINT_32, SUPPL),
    ("reset_state_at_time_step_0", False, True, DT.ZIL_DATATYPE_BOOL_8, CORE),
    ("h_0_input_name", "", "h0", DT.ZIL_DATATYPE_STRING, CORE),
    ("c_0_input_name", "", "c0", DT.ZIL_DATATYPE_STRING, CORE),
    ("sequence_continuation_name", "", "seq", DT.ZIL_DATATYPE_STRING, LEGACY),
    ("x_static_name", "", "xs", DT.ZIL_DATATYPE_STRING, LEGACY),
]
GRU_PROPERTIES = [
    ("direction", 0, 1, DT.ZIL_DATATYPE_UINT_32, CORE),
    ("linear_before_reset", 0, 1, DT.ZIL_DATATYPE_UINT_32, CORE),
    ("time_major", True, False, DT.ZIL_DATATYPE_BOOL_8, CORE),
    ("hidden_size", 32, None, DT.ZIL_DATATYPE_UINT_32, SUPPL),
    ("h_0_input_name", "", "h0", DT.ZIL_DATATYPE_STRING, CORE),
    ("activation", "Sigmoid", "tanh", DT.ZIL_DATATYPE_STRING, LEGACY),
    ("gate_activation", "Sigmoid", "relu", DT.ZIL_DATATYPE_STRING, LEGACY),
    ("rec_gate_activation", "Tanh", "sigmoid", DT.ZIL_DATATYPE_STRING, LEGACY),
]
PROPERTY_ROWS = ([(c, row) for c in LSTM_CLASSES for row in LSTM_PROPERTIES] +
                 [(c, row) for c in GRU_CLASSES for row in GRU_PROPERTIES])


@pytest.mark.parametrize("owner, rows", [("LstmOp", LSTM_PROPERTIES), ("GruOp", GRU_PROPERTIES),
                                         ("RolledLstmOp", []), ("MergedWeightsGruOp", [])])
def test_classes_define_their_properties_in_order(owner, rows):
    assert own_properties(owner) == [r[0] for r in rows]


@pytest.mark.parametrize("class_name, row", PROPERTY_ROWS,
                         ids=[f"{c}.{r[0]}" for c, r in PROPERTY_ROWS])
def test_property_read_write_read_back(class_name, row):
    key, initial, new, data_type, usage = row
    op, attrs = recurrent(class_name)
    assert_same(getattr(op, key), initial)
    if new is None:
        with pytest.raises(AttributeError):
            setattr(op, key, 1)
        assert stored(attrs, key) == (data_type, initial, usage)
        return
    usage_before = stored(attrs, key)[2]
    setattr(op, key, new)  # the replaced attribute keeps its usage
    assert stored(attrs, key) == (data_type, new, usage_before)
    assert_same(getattr(op, key), new)


def test_setters_refuse_values_their_kind_cannot_take():
    gru, gru_attrs = recurrent("GruOp")
    lstm, lstm_attrs = recurrent("LstmOp")
    for op, key, value in [(gru, "direction", -1), (gru, "direction", 2 ** 32),
                           (gru, "linear_before_reset", 1.0), (gru, "activation", 3),
                           (lstm, "hidden_state_offset", 2 ** 31), (lstm, "cell_clip_threshold",
                                                                     "x")]:
        before = getattr(op, key)
        with pytest.raises(TypeError):
            setattr(op, key, value)
        assert getattr(op, key) == before
    lstm.cell_clip_threshold = 3  # an int is taken by a float property
    assert lstm.cell_clip_threshold == 3.0
    lstm.cell_clip_threshold = 0.1  # stored as the nearest 32-bit float
    assert lstm.cell_clip_threshold == 0.10000000149011612
    gru.linear_before_reset = 1
    assert gru.linear_before_reset == 1 and type(gru.linear_before_reset) is int


def test_getters_need_their_own_data_type():
    op, attrs = recurrent("GruOp")
    attrs.addBool("linear_before_reset", True)
    assert error(RuntimeError, lambda: op.linear_before_reset) == (
        "getAttr: Invalid requested type: ZIL_DATATYPE_UINT_32 for attr: linear_before_reset "
        "with type: ZIL_DATATYPE_BOOL_8")


# ---- Networks ----

def lstm_network(direction=0):
    """x [5, 2, 10] time-major, I 10, N 32, O 16, with initial states: inputs 0 to 11."""
    graph = m.IrGraph("lstm_net", m.IrAxisOrder())
    graph.add_tensor("x", [5, 2, 10])
    rng = np.random.default_rng(3)
    weights = [(32, 10)] * 3 + [(32, 16)] * 3 + [(32,)] * 3
    names = ["x"]
    for index, shape in enumerate(weights, start=1):
        names.append(f"w{index}")
        graph.add_static_tensor(names[-1], rng.standard_normal(shape).astype(np.float32))
    graph.add_tensor("h0", [2, 16])
    graph.add_tensor("c0", [2, 32])
    op, _ = recurrent("LstmOp", "lstm", direction=("Uint32", direction),
                      h_0_input_name=("String", "h0", USAGE.IR_ATTR_USAGE_SUPPLEMENTAL))
    graph.add_op(op, names + ["h0", "c0"], ["y", "h", "c"])
    return graph


def gru_network(time_major):
    graph = m.IrGraph("gru_net", m.IrAxisOrder())
    graph.add_tensor("x", [5, 2, 10] if time_major else [2, 5, 10])
    rng = np.random.default_rng(5)
    names = ["x"]
    for index, shape in enumerate([(16, 10)] * 3 + [(16, 16)] * 3 + [(16,)] * 6, start=1):
        names.append(f"w{index}")
        graph.add_static_tensor(names[-1], rng.standard_normal(shape).astype(np.float32))
    op, _ = recurrent("GruOp", "gru", 16, time_major=("Bool", time_major))
    graph.add_op(op, names, ["y", "h"])
    return graph


@pytest.mark.parametrize("direction", [0, 1])
def test_lstm_network_translates_and_validates(direction):
    graph = lstm_network(direction)
    assert [graph.get_tensor(n).dims() for n in ("y", "h", "c")] == [[5, 2, 16], [2, 32], [2, 16]]
    assert graph.validate_graph() is None


def test_lstm_network_with_a_bad_direction_fails_with_the_validators_text():
    graph = lstm_network(direction=2)
    text = error(RuntimeError, graph.validate_graph)
    assert text.endswith("Validating Param[0]: direction.\nParam[0] has incorrect Value 2.\n"
                         "Op specific validation failed.\n")


@pytest.mark.parametrize("time_major, state", [(True, [1, 2, 16]), (False, [1, 2, 16])])
def test_gru_network_translates_and_validates(time_major, state):
    graph = gru_network(time_major)
    assert graph.get_tensor("h").dims() == state
    assert graph.validate_graph() is None


def test_variants_answer_their_base_class_accessors_only():
    merged, attrs = recurrent("MergedWeightsGruOp")
    rolled, _ = recurrent("RolledLstmOp")
    assert isinstance(merged, m.GruOp) and isinstance(rolled, m.LstmOp)
    m.GruOp.activation.fset(merged, "tanh")  # writes the variant's own map
    assert stored(attrs, "activation") == (DT.ZIL_DATATYPE_STRING, "tanh", LEGACY)
    assert m.LstmOp.x_static_name.fget(rolled) == ""
    with pytest.raises(TypeError):
        m.GruOp.direction.fget(rolled)
    with pytest.raises(TypeError):
        m.LstmOp.direction.fget(merged)
