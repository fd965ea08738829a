"""IrGraph from Python: construction, tensors, constants from arrays, ops by names, queries,
validation, settings, custom input/output entries, lifetimes and standard output."""
import gc
import subprocess
import sys
import weakref

import numpy as np
import pytest

import libPyGraphApi as m
from binding_signatures import overloads
from conftest import MODULE_DIR
from opclasses_support import error

DT = m.Zil_DataType_t
TT = m.IrTensorType
AF = m.AxisFormat
MASK = m.IrGraphPropertyMask
APP_WRITE = TT.IR_TENSOR_TYPE_APP_WRITE
F32 = DT.ZIL_DATATYPE_FLOAT_32


def names(objects):
    return [o.name() if callable(o.name) else o.name for o in objects]


def state(graph):
    """What a refused call must leave as it was."""
    return (names(graph.get_ops()), sorted(graph.get_tensor_map()),
            {n: names(t.get_consumers()) for n, t in graph.get_tensor_map().items()})


def small_graph():
    """in -> Cast c1 -> c1_out."""
    g = m.IrGraph("g")
    g.add_tensor("in", [1, 3], tensorType=APP_WRITE)
    g.add_op(m.IrOp("c1", "Cast"), ["in"], ["c1_out"])
    return g


# ---- Construction -----------------------------------------------------------------------------

def test_empty_graph():
    g = m.IrGraph("g")
    assert g.name == "g" and m.IrGraph("other").name == "other"
    assert g.get_tensor_map() == {} and g.get_ops() == []
    assert g.get_input_tensors_to_graph() == [] and g.get_output_tensors_of_graph() == []
    assert g.get_tensor("missing") is None and g.get_op("missing") is None
    assert g.get_static_tensor("missing") is None
    assert not g.has_tensor("missing") and not g.has_op("missing")
    assert g.validate_graph() is None
    trace = g.get_trace_info()
    assert trace.get_op_trace_info() == [] and trace.get_tensor_trace_info() == []
    assert g.get_src_op_info() == {} and g.get_all_updatable_tensors() == set()
    with pytest.raises(AttributeError):
        g.name = "h"
    g.set_name("h")
    assert g.name == "h"


def test_construction_arguments():
    g = m.IrGraph("g", m.OnnxAxisOrder(), {"in": m.InputType.IR_INPUT_TYPE_IMAGE}, {},
                  {"in": F32}, {"in": AF.NCHW})
    assert g.name == "g"
    m.IrGraph(name="k", axisOrder=m.TfAxisOrder(), inputDtypesMap={"a": DT.ZIL_DATATYPE_INT_8})
    assert error(ValueError, lambda: m.IrGraph("g", None)) == "IrGraph: Invalid axis order"
    m.IrGraph("g", inputEncodingsMap={"in": 7})  # encodings are unsigned 8-bit codes
    for bad in [{"inputEncodingsMap": {"in": 300}}, {"inputTypesMap": {"in": 0}},
                {"inputAxisFormatsMap": ["in"]}]:
        with pytest.raises(TypeError):
            m.IrGraph("g", **bad)
    assert m.IrGraph.__doc__ == "Class for constructing and getting data from C++ Ir graphs"


# ---- Tensors ----------------------------------------------------------------------------------

@pytest.mark.parametrize("args, kwargs, tensor_type, data_type, unquantized", [
    (("x", [1, 3]), {}, TT.IR_TENSOR_TYPE_NATIVE, F32, F32),
    (("x", [1, 3], DT.ZIL_DATATYPE_INT_8, AF.NC, AF.NF, False), {}, TT.IR_TENSOR_TYPE_NATIVE,
     DT.ZIL_DATATYPE_INT_8, DT.ZIL_DATATYPE_INT_8),
    (("x", [1, 3]), {"tensorType": APP_WRITE}, APP_WRITE, F32, F32),
    (("x", [1, 3], DT.ZIL_DATATYPE_INT_8, DT.ZIL_DATATYPE_INT_16), {}, APP_WRITE,
     DT.ZIL_DATATYPE_INT_8, DT.ZIL_DATATYPE_INT_16),
    (("x", [1, 3]), {"unquantizedDataType": F32, "tensorType": TT.IR_TENSOR_TYPE_APP_READ},
     TT.IR_TENSOR_TYPE_APP_READ, F32, F32),
    ((m.IrTensor("x", [1, 3], tensorType=TT.IR_TENSOR_TYPE_APP_READ),), {},
     TT.IR_TENSOR_TYPE_APP_READ, F32, F32),
])
def test_add_tensor_overloads(args, kwargs, tensor_type, data_type, unquantized):
    g = m.IrGraph("g")
    g.add_tensor(*args, **kwargs)
    t = g.get_tensor("x")
    assert g.has_tensor("x") and list(g.get_tensor_map()) == ["x"]
    assert (t.dims(), t.get_tensor_type(), t.data_type(), t.unquantized_data_type()) == (
        [1, 3], tensor_type, data_type, unquantized)
    assert names(g.get_input_tensors_to_graph()) == (["x"] if tensor_type == APP_WRITE else [])
    assert names(g.get_output_tensors_of_graph()) == (
        ["x"] if tensor_type == TT.IR_TENSOR_TYPE_APP_READ else [])
    assert error(RuntimeError, lambda: g.add_tensor("x", [2])) == "addTensor: Tensor x already exists!"
    assert g.get_tensor("x").dims() == [1, 3]


def test_add_tensor_refusals_and_quantization():
    g = m.IrGraph("g")
    assert error(RuntimeError, lambda: g.add_tensor(None)) == "addTensor: Invalid tensor"
    # Quantizable (the default) needs a float data type.
    assert error(ValueError, lambda: g.add_tensor("i", [1], DT.ZIL_DATATYPE_INT_32)) == (
        "setQuantizable: Tensor: i must be of type float to be quantizable, but it's: "
        "ZIL_DATATYPE_INT_32")
    quant = m.IrQuantizationInfo(m.IrQuantizationEncodingInfo(8, -1.0, 1.0))
    assert error(RuntimeError, lambda: g.add_tensor("f", [1], quantInfo=quant)) == (
        "addTensor: Tensor f has unquantized dataType 562 but the QuantInfo has been set to 0")
    g.add_tensor("q", [2], DT.ZIL_DATATYPE_UFIXED_POINT_8, F32, quantInfo=quant,
                 tensorType=TT.IR_TENSOR_TYPE_NATIVE)
    assert g.get_tensor("q").is_quantized()
    assert g.get_tensor("q").get_encoding().encInfo.bw == 8
    for bad in [("t", [-1]), ("t", "dims"), (None, [1])]:
        with pytest.raises(TypeError):
            g.add_tensor(*bad)
    assert list(g.get_tensor_map()) == ["q"]


@pytest.mark.parametrize("array, kwargs, data_type", [
    (np.ones((2, 3), np.float32), {}, F32),
    (np.arange(4, dtype=np.int64), {}, DT.ZIL_DATATYPE_INT_64),
    (np.array([True, False]), {}, DT.ZIL_DATATYPE_BOOL_8),
    (np.zeros(2, np.float16), {}, DT.ZIL_DATATYPE_FLOAT_16),
    (np.zeros(2, np.uint16), {}, DT.ZIL_DATATYPE_UINT_16),
    (np.zeros(3, np.complex64), {}, DT.ZIL_DATATYPE_UNDEFINED),
    (np.zeros((2, 2), ">f4"), {"copy_data": False}, F32),  # converted to native byte order
    (np.zeros(4, np.uint8), {"dataType": DT.ZIL_DATATYPE_UFIXED_POINT_8}, DT.ZIL_DATATYPE_UFIXED_POINT_8),
])
def test_add_static_tensor(array, kwargs, data_type):
    g = m.IrGraph("g")
    g.add_static_tensor("w", array, **kwargs)
    t = g.get_static_tensor("w")
    assert type(t) is m.IrStaticTensor and g.get_tensor("w").is_static()
    assert (t.dims(), t.data_type(), t.get_data_size()) == (list(array.shape), data_type, array.nbytes)
    assert t.get_tensor_type() == TT.IR_TENSOR_TYPE_STATIC
    assert t.unquantized_data_type() == DT.ZIL_DATATYPE_UNDEFINED
    assert g.get_input_tensors_to_graph() == [] and g.get_output_tensors_of_graph() == []
    if data_type not in (DT.ZIL_DATATYPE_UNDEFINED, DT.ZIL_DATATYPE_FLOAT_16):
        assert np.array_equal(t.get_data(), array)


def test_add_static_tensor_arguments_and_refusals():
    g = m.IrGraph("g")
    g.add_static_tensor("w", np.ones(3, np.float32), F32, F32, True, False, m.IrQuantizationInfo(),
                        AF.NF, AF.NC)
    t = g.get_tensor("w")
    assert (t.unquantized_data_type(), t.is_quantizable(), t.axis_format(), t.src_axis_format()) == (
        F32, False, AF.NF, AF.NC)
    assert error(RuntimeError, lambda: g.add_static_tensor("w", np.zeros(2, np.int8))) == (
        "addTensor: Tensor w already exists!")
    assert g.get_tensor("w").get_data().tolist() == [1, 1, 1]
    assert error(ValueError, lambda: g.add_static_tensor("o", np.array([None, 1]))) == (
        "addStaticTensor: Arrays of Python objects cannot be taken as tensor data")
    for not_an_array in ([1.0], None, 2):
        with pytest.raises(TypeError):
            g.add_static_tensor("x", not_an_array)
    assert list(g.get_tensor_map()) == ["w"]


@pytest.mark.parametrize("make, copy_data, lent", [
    (lambda: np.arange(6, dtype=np.float32).reshape(2, 3), False, True),
    (lambda: np.arange(6, dtype=np.float32).reshape(2, 3), True, False),
    (lambda: np.arange(12, dtype=np.float32).reshape(2, 6)[:, ::2], False, False),  # strided
    (lambda: np.arange(6, dtype=np.float32).reshape(3, 2).T, False, False),  # Fortran order
    (lambda: np.arange(6, dtype=">f4").reshape(2, 3), False, False),  # foreign byte order
])
def test_add_static_tensor_lends_only_contiguous_native_arrays(make, copy_data, lent):
    g = m.IrGraph("g")
    array = make()
    expected = array.astype(np.float32)
    g.add_static_tensor("w", array, copy_data=copy_data)
    assert g.get_tensor("w").get_data().tolist() == expected.tolist()
    array[...] = -1
    seen = g.get_tensor("w").get_data()
    assert seen.tolist() == (array.astype(np.float32).tolist() if lent else expected.tolist())


def test_borrowed_array_stays_valid_after_the_caller_drops_it():
    g = m.IrGraph("g")

    def lend():
        array = np.arange(4096, dtype=np.float32)
        g.add_static_tensor("w", array, copy_data=False)
        return weakref.ref(array)

    array_ref = lend()
    gc.collect()
    filler = [np.full(4096, -7, np.float32) for _ in range(256)]  # reuse freed memory
    assert array_ref() is not None  # the tensor keeps the array alive
    assert np.array_equal(g.get_tensor("w").get_data(), np.arange(4096, dtype=np.float32))
    del filler
    del g
    gc.collect()
    assert array_ref() is None  # released with the graph and its tensor


def test_borrowed_array_is_released_once_the_tensor_owns_its_data():
    g = m.IrGraph("g")
    array = np.arange(4, dtype=np.float32)
    array_ref = weakref.ref(array)
    g.add_static_tensor("w", array, copy_data=False)
    del array
    g.get_tensor("w").update_data(np.ones(4))  # the tensor copies into a buffer of its own
    gc.collect()
    assert array_ref() is None
    assert g.get_tensor("w").get_data().tolist() == [1, 1, 1, 1]


# ---- Ops ----------------------------------------------------------------------------------------

def build_graph():
    """in -> Cast c1 -> c1_out; (c1_out, bias) -> ElementWiseAdd add -> sum; sum -> Cast c2 -> out.
    Only the graph is returned: every other Python object it was built from goes away."""
    g = m.IrGraph("net")
    g.add_tensor("in", [1, 3], tensorType=APP_WRITE)
    g.add_static_tensor("bias", np.array([[1, 2, 3]], np.float32), copy_data=False)
    g.add_op(m.IrOp("c1", "Cast"), ["in"], ["c1_out"], doValidation=True)
    # An op whose tensors are linked by the caller: the second add_op.
    add = m.IrOp("add", "ElementWiseAdd")
    g.add_tensor("sum", [1, 3])
    c1_out, bias, total = g.get_tensor("c1_out"), g.get_tensor("bias"), g.get_tensor("sum")
    add.set_input_tensors([c1_out, bias])
    add.set_output_tensors([total])
    c1_out.add_consumer(add)
    bias.add_consumer(add)
    total.set_producer(add)
    g.add_op(add, doValidation=True)
    g.add_op(m.IrOp("c2", "Cast"), ["sum"], ["out"], [AF.NC])
    return g


def test_graph_end_to_end():
    g = build_graph()
    gc.collect()
    [np.full(64, -1, np.float32) for _ in range(100)]
    assert names(g.get_ops()) == ["c1", "add", "c2"]
    c1, add, c2 = g.get_ops()
    assert g.get_op("add") is add and g.has_op("c2")
    assert names(g.get_input_tensors_to_graph()) == ["in"]
    assert sorted(g.get_tensor_map()) == ["bias", "c1_out", "in", "out", "sum"]
    assert g.get_tensor("in").get_consumers() == {c1}
    assert g.get_tensor("c1_out").get_producer() is c1
    assert names(add.inputs()) == ["c1_out", "bias"] and names(add.outputs()) == ["sum"]
    assert g.get_tensor("out").dims() == [1, 3] and g.get_tensor("out").axis_format() == AF.NC
    assert g.get_op_input_nodes(add) == [c1, None]
    assert g.get_op_output_nodes(c1) == [add] and g.get_op_output_nodes(c2) == []
    assert g.get_output_op_types(c1) == ["ElementWiseAdd"]
    assert g.get_input_op_types(add) == ["Cast"] and g.get_input_op_types(c1) == []
    assert g.get_static_tensor("bias").get_data().tolist() == [[1, 2, 3]]
    assert g.get_static_tensor("in") is None
    g.validate_graph()

    g.set_zero_consumers_tensors_as_graph_output()
    assert names(g.get_output_tensors_of_graph()) == ["out"]

    g.add_op(m.IrOp("u", "NoSuchType"), ["out"], ["u_out"], insert_at_index=0)
    assert names(g.get_ops()) == ["u", "c1", "add", "c2"]
    assert error(RuntimeError, g.validate_graph).startswith(
        "validateZilOpConfig: Failed ZIL validation for u with error\n")


def test_rejected_validation_leaves_the_graph_unchanged():
    g = small_graph()
    before = state(g)
    text = error(RuntimeError, lambda: g.add_op(m.IrOp("v", "NoSuchType"), ["c1_out"], ["v_out"],
                                                doValidation=True))
    assert text.startswith("validateZilOpConfig: Failed ZIL validation for v with error\n")
    assert state(g) == before


@pytest.mark.parametrize("call, exc_type, text", [
    (lambda g: g.add_op(m.IrOp("c1", "Cast"), ["in"], ["x"]), RuntimeError,
     "addOp: Op c1 already exists in graph"),
    (lambda g: g.add_op(m.IrOp("d", "Cast"), ["in"], ["x"], insert_at_index=5), ValueError,
     "addOp: Invalid insertion index 5 for op d"),
    (lambda g: g.add_op(m.IrOp("d", "Cast"), ["in"], ["x"], insert_at_index=-2), ValueError,
     "addOp: Invalid insertion index -2 for op d"),
    (lambda g: g.add_op(m.IrOp("d", "Split"), ["in"], ["x", "y"], [AF.NC]), ValueError,
     "addOp: Op d has 1 output axis formats but 2 output names"),
    (lambda g: g.add_op(m.IrOp("d", "Cast"), ["nope"], ["x"]), RuntimeError,
     "addOp: Graph has no tensor nope referred to as input for Op d"),
    (lambda g: g.add_op(None, ["in"], ["x"]), RuntimeError, "addOp: Invalid op"),
    (lambda g: g.add_op(None), RuntimeError, "addOp: Invalid op"),
    (lambda g: g.add_op(m.IrOp("c1", "Cast")), RuntimeError, "addOp: Op c1 already exists in graph"),
])
def test_add_op_refusals_change_nothing(call, exc_type, text):
    g = small_graph()
    before = state(g)
    assert error(exc_type, lambda: call(g)) == text
    assert state(g) == before


def test_add_op_of_unlinked_tensors():
    g = small_graph()
    op = m.IrOp("e", "Cast")
    op.set_input_tensors([g.get_tensor("c1_out")])
    outside = m.IrTensor("zz", [1, 3])  # ops hold their tensors weakly
    op.set_output_tensors([outside])
    assert error(RuntimeError, lambda: g.add_op(op)) == (
        "addOp: Graph has no tensor zz referred to as output for Op e")
    assert not g.has_op("e")
    with pytest.raises(TypeError):
        g.add_op(m.IrOp("f", "Cast"), "in", ["y"])  # a string is not a list of names


# ---- Settings and queries -----------------------------------------------------------------------

def test_tensor_renames_types_and_source_info():
    g = small_graph()
    g.add_src_op_info("conv", ["a", "b"], ["c"])
    assert g.get_src_op_info() == {"conv": {"inputs": ["a", "b"], "outputs": ["c"]}}
    g.update_tensor_name("c1_out", "renamed")
    assert g.has_tensor("renamed") and not g.has_tensor("c1_out")
    assert g.get_tensor("renamed").name() == "renamed"
    assert error(RuntimeError, lambda: g.update_tensor_name("c1_out", "x")) == (
        "updateTensorName: Tensor c1_out does not exist!")
    assert error(RuntimeError, lambda: g.update_tensor_name("renamed", "in")) == (
        "updateTensorName: Tensor with name: in already exists!")
    g.update_tensor_type("renamed", TT.IR_TENSOR_TYPE_APP_READ)
    assert names(g.get_output_tensors_of_graph()) == ["renamed"]
    assert error(RuntimeError, lambda: g.update_tensor_type("x", APP_WRITE)) == (
        "updateTensorType: Tensor x does not exist!")

    g.get_tensor("in").set_updateable(True)
    assert g.get_all_updatable_tensors() == {"in"}
    g.get_tensor("in").set_encoding(DT.ZIL_DATATYPE_UFIXED_POINT_8,
                                    m.IrQuantizationInfo(m.IrQuantizationEncodingInfo(8, 0.0, 1.0)))
    g.reset_qinfo_for_all_tensors()
    assert g.get_tensor("in").get_encoding().type == m.ZIL_QUANTIZATION_ENCODING_UNDEFINED
    g.set_optional_bias(True)
    g.set_quant_encoding_version(m.QuantEncodingVersion.V2)
    with pytest.raises(TypeError):
        g.set_quant_encoding_version(2)


@pytest.mark.parametrize("masks, expected", [
    # (updateable, adapter only, float only, no quant, all quant)
    ([], (False, False, False, False, False)),
    ([MASK.IR_GRAPH_PROPERTY_MASK_UPDATABLE], (True, False, False, False, True)),
    ([MASK.IR_GRAPH_PROPERTY_MASK_UPDATABLE, MASK.IR_GRAPH_PROPERTY_MASK_ADAPTER_ONLY_QUANT_UPDATABLE],
     (True, True, False, False, False)),
    ([MASK.IR_GRAPH_PROPERTY_MASK_UPDATABLE, MASK.IR_GRAPH_PROPERTY_MASK_NO_QUANT_UPDATABLE],
     (True, False, False, True, False)),
    ([MASK.IR_GRAPH_PROPERTY_MASK_UPDATABLE, MASK.IR_GRAPH_PROPERTY_MASK_FLOAT_ONLY_QUANT_UPDATABLE],
     (True, False, True, False, True)),
])
def test_property_mask(masks, expected):
    g = m.IrGraph("g")
    for mask in masks:
        g.update_graph_property_mask(mask, True)
    assert (g.is_updateable(), g.is_adapter_only_quant_updateable(),
            g.is_float_only_quant_updateable(), g.is_no_quant_updateable(),
            g.is_all_quant_updateable()) == expected
    for mask in masks:
        g.update_graph_property_mask(mask, False)
    assert not g.is_updateable() and not g.is_all_quant_updateable()


@pytest.mark.parametrize("entries", [
    [],
    [{"IOName": "in", "QuantParam": {"Type": "ZIL_DEFINITION_DEFINED", "Scale": 0.5,
                                     "Offset": -128}}],
    [{"IOName": b"in", "Datatype": "int8", "Optional": 1, "Other": object()},
     {"IOName": "out", "Datatype": None, "QuantParam": None, "Optional": None}],
])
def test_user_custom_io_accepted(entries):
    m.IrGraph("g").set_user_custom_io(entries)


@pytest.mark.parametrize("entry, text", [
    (["IOName", "in"], "CustomIO entry must be a dictionary"),
    ({"IOName": None}, "CustomIO entry must contain 'IOName' field"),
    ({"Datatype": "int8"}, "CustomIO entry must contain 'IOName' field"),
    ({"IOName": "in", "QuantParam": [0.5]}, "QuantParam must be a dictionary"),
    ({"IOName": "in", "QuantParam": {"Type": "t", "Scale": 0.5}},
     "QuantParam must contain 'Type', 'Scale', and 'Offset' fields"),
    ({"IOName": "in", "QuantParam": {"Scale": 0.5, "Offset": 0}},
     "QuantParam must contain 'Type', 'Scale', and 'Offset' fields"),
    ({"IOName": "in", "QuantParam": {"Type": "t", "Scale": 0.5, "Offset": 1.5}}, None),
    ({"IOName": "in", "QuantParam": {"Type": "t", "Scale": 0.5, "Offset": 2 ** 31}}, None),
    ({"IOName": "in", "QuantParam": {"Type": "t", "Scale": "big", "Offset": 0}}, None),
    ({"IOName": 3}, None),
])
def test_user_custom_io_refusals(entry, text):
    g = m.IrGraph("g")
    message = error(RuntimeError, lambda: g.set_user_custom_io([{"IOName": "ok"}, entry]))
    if text is not None:  # else the binding layer's cast error
        assert message == text
    with pytest.raises(TypeError):
        g.set_user_custom_io(({"IOName": "in"},))  # a tuple is not a list


# ---- Standard output and registration ------------------------------------------------------------

def test_graph_output_keeps_its_place_among_python_prints():
    code = (f"import sys; sys.path.insert(0, {str(MODULE_DIR)!r})\n"
            "import libPyGraphApi as m\n"
            "g = m.IrGraph('g'); g.add_tensor('t', [1])\n"
            "print('before')\n"
            "g.set_zero_consumers_tensors_as_graph_output()\n"
            "print('after')\n")
    # Python's stdout is block-buffered into a pipe; the graph's line must still come between.
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                            check=True, timeout=60)
    assert result.stdout == ("before\nsetZeroConsumersTensorsAsGraphOutput: Added zero-consumer "
                             "tensors as graph outputs: t\nafter\n")


FAILING_STDOUTS = {
    "write raises": "class Out:\n    def write(self, s): raise BrokenPipeError(32, 'closed')\n"
                    "    def flush(self): pass\n",
    "flush raises": "class Out:\n    def write(self, s): return len(s)\n"
                    "    def flush(self): raise ValueError('closed')\n",
    "no write": "class Out:\n    pass\n",
}


@pytest.mark.parametrize("out", list(FAILING_STDOUTS))
def test_graph_output_to_a_failing_stdout_is_dropped(out):
    # A closed stdout or a broken pipe: the operation completes, the error is reported as
    # unraisable, and later lines reach a working stdout again.
    code = (f"import sys; sys.path.insert(0, {str(MODULE_DIR)!r})\n"
            "import libPyGraphApi as m\n" + FAILING_STDOUTS[out] +
            "real = sys.stdout; sys.stdout = Out()\n"
            "g = m.IrGraph('g'); g.add_tensor('t', [1])\n"
            "g.set_zero_consumers_tensors_as_graph_output()\n"
            "tm = m.TransformManager()\n"
            "done = tm.track_transform(m.TransformType.TRANSFORM_RESHAPE, {})\n"
            "sys.stdout = real\n"
            "print('outputs', [t.name() for t in g.get_output_tensors_of_graph()], done)\n"
            "tm.track_transform(m.TransformType.TRANSFORM_RESHAPE, {})\n")
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                            timeout=60)
    assert result.returncode == 0, result.stderr
    later = "outputs ['t'] False\ncreateTransform: Reshape Transform does not contain shape attribute\n"
    if out == "no write":  # not redirected: the lines go to the process's own standard output
        assert later in result.stdout and "setZeroConsumersTensorsAsGraphOutput: " in result.stdout
    else:
        assert result.stdout == later
        assert result.stderr.count("Exception ignored") == 2  # one per operation that wrote


def test_graph_output_reaches_a_replaced_stdout(capsys):
    g = m.IrGraph("g")
    g.add_tensor("t", [1])
    g.set_zero_consumers_tensors_as_graph_output()
    assert capsys.readouterr().out == (
        "setZeroConsumersTensorsAsGraphOutput: Added zero-consumer tensors as graph outputs: t\n")


def registered_doc(function):
    """The registered docstring of a function with one overload."""
    return function.__doc__.partition("\n\n")[2][:-1]


def test_argument_names_and_docstrings():
    G = m.IrGraph
    assert [n for n, _ in overloads(G.add_tensor)] == [
        ["self", "tensor"],
        ["self", "name", "dims", "dataType", "axisFormat", "srcAxisFormat", "quantizable",
         "quantInfo"],
        ["self", "name", "dims", "dataType", "unquantizedDataType", "axisFormat", "quantizable",
         "quantInfo", "tensorType"]]
    assert [n for n, _ in overloads(G.add_op)] == [
        ["self", "op", "inputNames", "outputNames", "outputAxisFormats", "insert_at_index",
         "doValidation"],
        ["self", "op", "insert_at_index", "doValidation"]]
    assert overloads(G.__init__)[0][0] == [
        "self", "name", "axisOrder", "inputTypesMap", "inputEncodingsMap", "inputDtypesMap",
        "inputAxisFormatsMap"]
    assert overloads(G.add_static_tensor)[0][0] == [
        "self", "name", "data", "dataType", "unquantized_data_type", "copy_data", "quantizable",
        "quantInfo", "axisFormat", "srcAxisFormat"]
    assert overloads(G.update_graph_property_mask)[0][0] == ["self", "property", "bool_value"]
    assert overloads(G.name.fget) == [(["self"], "")]
    assert "\n\nAdds a Tensor to the IrGraph during Conversion\n\n" in G.add_tensor.__doc__
    assert G.add_tensor.__doc__.count("Adds a Tensor to the IrGraph during Conversion\n         \n") == 2
    assert registered_doc(G.get_tensor) == "Gets a Tensor added to the graph."
    assert registered_doc(G.get_op) == (
        "Get an op from the graph by name\n         Args:\n              op_name : str\n"
        "                The name of the op to retrieve from the graph\n         Returns:\n"
        "            The op with the input name\n         ")
    assert registered_doc(G.set_user_custom_io) == (
        "Sets the Custom IO entries of the IrGraph from Python's Custom IO list of entries")
    assert registered_doc(G.add_src_op_info) == "" and registered_doc(G.add_static_tensor) == ""
