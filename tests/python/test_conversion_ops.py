"""Cast, Convert, Quantize, Dequantize and Identity from Python, the graph's I/O data-type
changes built on them, and the trace completeness report."""
import pytest

import libPyGraphApi as m
from binding_signatures import overloads
from opclasses_support import error

DT = m.Zil_DataType_t
TT = m.IrTensorType
APP_WRITE = TT.IR_TENSOR_TYPE_APP_WRITE
APP_READ = TT.IR_TENSOR_TYPE_APP_READ
F32 = DT.ZIL_DATATYPE_FLOAT_32


def names(objects):
    return [o.name() if callable(o.name) else o.name for o in objects]


def graph_input(graph, name, dims, data_type=F32, dynamic=None):
    shape = m.IrTensorShape(dims, dynamic) if dynamic else m.IrTensorShape(dims)
    graph.add_tensor(m.IrTensor(name, shape, data_type, tensorType=APP_WRITE))
    graph.get_tensor(name).set_quantizable(data_type == F32)


# ---- The op classes ---------------------------------------------------------------------------

def test_convert_defaults_and_flags():
    attrs = m.IrAttributes()
    op = m.ConvertOp("c", attrs)
    assert attrs.list_names() == ["dynamic_input_data", "dynamic_output_data"]
    for key in ("dynamic_input_data", "dynamic_output_data"):
        assert getattr(op, key) is False and attrs.get_bool(key) is False
        assert attrs.get_data_type(key) == DT.ZIL_DATATYPE_BOOL_8 and attrs.is_core_attr(key)
    kept = m.IrAttributes()
    kept.addBool("dynamic_output_data", True)
    op = m.ConvertOp("c", kept)
    assert (op.dynamic_input_data, op.dynamic_output_data) == (False, True)
    op.dynamic_input_data = True
    assert kept.get_bool("dynamic_input_data") is True
    assert m.CastOp("c", m.IrAttributes()).attrs_dict == {}


@pytest.mark.parametrize("cls", [m.QuantizeOp, m.DequantizeOp])
def test_encoding_properties_need_their_attributes(cls):
    op = cls("q", m.IrAttributes())
    for key in ("bw", "min", "max", "scale", "offset", "is_symmetric"):
        with pytest.raises(RuntimeError):
            getattr(op, key)


def test_identity_with_several_inputs_passes_input_zero_through():
    g = m.IrGraph("g")
    graph_input(g, "x", [2, 3])
    graph_input(g, "y", [5])
    op = m.IdentityOp("id", m.IrAttributes())
    g.add_op(op, ["x", "y"], ["out"])
    assert g.get_tensor("out").dims() == [2, 3]
    assert [s.dims() for s in op.infer_output_shapes(m.IrAxisOrder(), 2)] == [[2, 3]]


@pytest.mark.parametrize("cls", [m.CastOp, m.ConvertOp, m.IdentityOp])
def test_dynamic_inputs_pass_through_the_graph(cls):
    g = m.IrGraph("g")
    graph_input(g, "x", [4, 224, 3], dynamic={0})
    op = cls("op", m.IrAttributes())
    g.add_op(op, ["x"], ["out"])
    shape = g.get_tensor("out").shape()
    assert (shape.dims(), shape.dynamic_axes()) == ([4, 224, 3], {0})


def test_cast_narrows_int64_and_quantize_keeps_float():
    g = m.IrGraph("g")
    graph_input(g, "i", [2], DT.ZIL_DATATYPE_INT_64)
    graph_input(g, "f", [2])
    cast = m.CastOp("c", m.IrAttributes())
    g.add_op(cast, ["i"], ["c_out"])
    assert cast.infer_output_datatypes(2) == [DT.ZIL_DATATYPE_INT_32] * 2
    quantize = m.QuantizeOp("q", m.IrAttributes())
    g.add_op(quantize, ["f"], ["q_out"])
    assert quantize.infer_output_datatypes(1) == [F32]


def test_dequantize_outputs_are_never_quantizable():
    quant = m.IrQuantizationInfo(m.IrQuantizationEncodingInfo(8, -1.0, 1.0))
    first = m.IrTensor("first", [2])
    first.set_encoding(F32, quant)
    assert first.is_quantizable() and first.get_encoding().type != \
        m.Zil_QuantizationEncoding_t.ZIL_QUANTIZATION_ENCODING_UNDEFINED
    second = m.IrTensor("second", [2])
    op = m.DequantizeOp("dq", m.IrAttributes())
    op.add_output_tensor(first, -1)
    op.add_output_tensor(second, 0)  # appended whatever the index
    assert names(op.outputs()) == ["first", "second"]
    assert not first.is_quantizable() and not second.is_quantizable()
    assert first.get_encoding().type == \
        m.Zil_QuantizationEncoding_t.ZIL_QUANTIZATION_ENCODING_UNDEFINED


def test_dequantize_output_is_created_float():
    g = m.IrGraph("g")
    g.add_tensor("q", [1, 4], DT.ZIL_DATATYPE_INT_8, DT.ZIL_DATATYPE_INT_8, quantizable=False,
                 tensorType=APP_WRITE)
    op = m.DequantizeOp("dq", m.IrAttributes())
    g.add_op(op, ["q"], ["out"])
    assert op.infer_output_datatypes(3) == op.get_default_output_dtypes(3) == [F32]
    out = g.get_tensor("out")
    assert out.data_type() == F32 and not out.is_quantizable()


# ---- modify_io_datatype -----------------------------------------------------------------------

def io_graph(input_type=F32, output_type=F32):
    """Inputs other and data (in this order); a reads other, b reads data and writes logits, the
    graph output."""
    g = m.IrGraph("g")
    graph_input(g, "other", [1, 3])
    graph_input(g, "data", [1, 3], input_type)
    g.add_op(m.IrOp("a", "Cast"), ["other"], ["a_out"])
    g.add_op(m.IrOp("b", "Cast"), ["data"], ["logits"])
    g.get_tensor("logits").set_data_type(output_type)
    g.update_tensor_type("logits", APP_READ)
    return g


@pytest.mark.parametrize("input_type, text, op_type, op_name, side", [
    (F32, "uint8", "Convert", "ZIL_DATATYPE_UINT_8_converted_data_ZIL_DATATYPE_FLOAT_32",
     "data_converted"),
    (DT.ZIL_DATATYPE_INT_8, "uint8", "Cast", "ZIL_DATATYPE_UINT_8_casted_data_ZIL_DATATYPE_INT_8",
     "data_casted"),
    (DT.ZIL_DATATYPE_BFLOAT_16, "int32", "Cast",
     "ZIL_DATATYPE_INT_32_casted_data_ZIL_DATATYPE_BFLOAT_16", "data_casted"),
    (F32, "quint8", "Convert",
     "ZIL_DATATYPE_UFIXED_POINT_8_converted_data_ZIL_DATATYPE_FLOAT_32", "data_converted"),
])
def test_modify_input_datatype(input_type, text, op_type, op_name, side):
    g = io_graph(input_type)
    g.modify_io_datatype({"data": text})
    assert names(g.get_ops()) == ["a", op_name, "b"]  # right in front of the first reader
    op = g.get_op(op_name)
    assert op.type == op_type and type(op).__name__ in ("CastOp", "ConvertOp")
    assert names(g.get_input_tensors_to_graph()) == ["other", "data"]
    data = g.get_tensor("data")
    old = g.get_tensor(side)
    assert data.get_tensor_type() == APP_WRITE and data.data_type() != input_type
    assert (old.get_tensor_type(), old.data_type()) == (TT.IR_TENSOR_TYPE_NATIVE, input_type)
    assert names(op.inputs()) == ["data"] and names(op.outputs()) == [side]
    assert names(old.get_consumers()) == ["b"]
    if op_type == "Convert":
        assert (op.dynamic_input_data, op.dynamic_output_data) == (False, False)


@pytest.mark.parametrize("output_type, text, op_type, op_name, side", [
    (DT.ZIL_DATATYPE_INT_32, "int64", "Cast",
     "ZIL_DATATYPE_INT_32_casted_logits_ZIL_DATATYPE_INT_64", "logits_casted"),
    (DT.ZIL_DATATYPE_BFLOAT_16, "int32", "Convert",
     "ZIL_DATATYPE_BFLOAT_16_converted_logits_ZIL_DATATYPE_INT_32", "logits_converted"),
    (F32, "float16", "Convert", "ZIL_DATATYPE_FLOAT_32_converted_logits_ZIL_DATATYPE_FLOAT_16",
     "logits_converted"),
])
def test_modify_output_datatype(output_type, text, op_type, op_name, side):
    g = io_graph(output_type=output_type)
    g.add_tensor("late", [1], tensorType=APP_READ)  # a second output, listed after logits
    g.modify_io_datatype({"logits": text})
    assert names(g.get_ops()) == ["a", "b", op_name]  # the last op
    op = g.get_op(op_name)
    assert op.type == op_type and type(op).__name__ == "IrOp"
    assert names(g.get_output_tensors_of_graph()) == ["late", "logits"]
    logits = g.get_tensor("logits")
    assert logits.get_tensor_type() == APP_READ and logits.get_producer().name == op_name
    old = g.get_tensor(side)
    assert (old.get_tensor_type(), old.data_type()) == (TT.IR_TENSOR_TYPE_NATIVE, output_type)
    assert names(op.inputs()) == [side] and names(op.outputs()) == ["logits"]
    assert sorted(op.attrs_dict) == ([] if op_type == "Cast" else
                                     ["dynamic_input_data", "dynamic_output_data"])


@pytest.mark.parametrize("request_", [
    {}, {"data": "float32"}, {"logits": "float32"}, {"a_out": "int8"}, {"nowhere": "int8"},
])
def test_modify_io_datatype_without_change(request_):
    g = io_graph()
    before = (names(g.get_ops()), sorted(g.get_tensor_map()))
    g.modify_io_datatype(request_)
    assert (names(g.get_ops()), sorted(g.get_tensor_map())) == before


def test_modify_io_datatype_refuses_an_unknown_text_before_any_change():
    g = io_graph()
    before = (names(g.get_ops()), sorted(g.get_tensor_map()))
    assert error(ValueError, lambda: g.modify_io_datatype({"data": "uint8", "logits": "Float32"})) \
        == ("modifyIoDatatype: Unknown data type 'Float32' for tensor logits. Accepted data types: "
            "float32, float16, bfloat16, bool8, int8, int16, int32, int64, uint8, uint16, uint32, "
            "uint64, qint8, qint16, qint32, quint8, quint16, quint32")
    assert (names(g.get_ops()), sorted(g.get_tensor_map())) == before


def test_modify_io_datatype_keeps_dynamic_axes_and_drops_quantization():
    g = m.IrGraph("g")
    graph_input(g, "x", [4, 3], dynamic={0})
    quant = m.IrQuantizationInfo(m.IrQuantizationEncodingInfo(8, -1.0, 1.0))
    g.get_tensor("x").set_encoding(F32, quant)
    g.add_op(m.CastOp("r", m.IrAttributes()), ["x"], ["r_out"])
    g.modify_io_datatype({"x": "float16"})
    shape = g.get_tensor("x").shape()
    assert (shape.dims(), shape.dynamic_axes()) == ([4, 3], {0})
    assert g.get_tensor("x").get_encoding().type == \
        m.Zil_QuantizationEncoding_t.ZIL_QUANTIZATION_ENCODING_UNDEFINED


def test_a_graph_with_a_cast_at_its_output_validates():
    g = m.IrGraph("g")
    g.add_tensor("x", [1, 3], DT.ZIL_DATATYPE_INT_32, DT.ZIL_DATATYPE_INT_32, quantizable=False,
                 tensorType=APP_WRITE)
    g.add_op(m.CastOp("c1", m.IrAttributes()), ["x"], ["y"])
    g.update_tensor_type("y", APP_READ)
    g.modify_io_datatype({"y": "int8"})
    assert names(g.get_ops()) == ["c1", "ZIL_DATATYPE_INT_32_casted_y_ZIL_DATATYPE_INT_8"]
    assert g.validate_graph() is None


# ---- Trace --------------------------------------------------------------------------------------

def test_tracing_completeness_report(capfd):
    empty = m.IrGraph("g")
    empty.validation_framework_tracing_completeness("start")
    assert capfd.readouterr().out == (
        "validateTraceInfoCompleteness: Framework tracing record is complete in stage start.\n")
    g = io_graph()
    g.validation_framework_tracing_completeness("after")
    assert capfd.readouterr().out == (
        "validateTraceInfoCompleteness: WARNING: Op names in target irgraph are not all contained "
        "by framework tracing record in stage after, please check below ops:\n"
        "operator(): missing op: a\n"
        "operator(): missing op: b\n"
        "validateTraceInfoCompleteness: WARNING: Tensor names in target irgraph are not all "
        "contained by framework tracing record in stage after, please check below tensors:\n"
        "operator(): missing tensor: a_out\n"
        "operator(): missing tensor: data\n"
        "operator(): missing tensor: logits\n"
        "operator(): missing tensor: other\n")


def test_get_trace_info_returns_copies():
    g = io_graph()
    info = g.get_trace_info()
    info.get_op_trace_info().append(m.IrTraceNameMapping("x", []))
    assert g.get_trace_info().get_op_trace_info() == []
    assert g.get_trace_info() is not g.get_trace_info()


def test_trace_members_registration():
    G = m.IrGraph
    assert overloads(G.modify_io_datatype)[0][0] == ["self", "io_dtypes"]
    assert overloads(G.validation_framework_tracing_completeness)[0][0] == ["self", "stage"]
    doc = G.validation_framework_tracing_completeness.__doc__.partition("\n\n")[2][:-1]
    assert doc == ("validate the IrGraph framework tracing completeness.\n         Returns:\n"
                   "            None\n         ")
    doc = G.modify_io_datatype.__doc__.partition("\n\n")[2][:-1]
    assert doc == ("Retrieves an op's output tensors\n         Args:\n              io_dtype : dict\n"
                   "                Python dictionary of input and output tensor names and their "
                   "datatype\n         ")
