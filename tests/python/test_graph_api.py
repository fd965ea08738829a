"""PyGraphApi from Python: graph building by op types and names, queries, quantization
dictionaries and tensor overrides."""
import numpy as np
import pytest

import libPyGraphApi as m
from graph_consistency import api_consistency_faults, api_state, same_state
from opclasses_support import error

DT = m.Zil_DataType_t
TT = m.IrTensorType
QE = m.Zil_QuantizationEncoding_t
SCALAR, TENSOR = m.ZIL_PARAMTYPE_SCALAR, m.ZIL_PARAMTYPE_TENSOR


def producer(api, tensor_name):
    return api.get_output_tensor(tensor_name).get_producer()


def consumer_names(api, tensor_name):
    return sorted(op.name for op in api.get_output_tensor(tensor_name).get_consumers())


# ---- Graph building -----------------------------------------------------------------------------

def test_small_network_by_types_and_names():
    api = m.PyGraphApi("net")
    params = {
        "weights": {"atype": TENSOR, "dtype": DT.ZIL_DATATYPE_FLOAT_32, "data": [[1, 2], [3, 4]]},
        "stride": {"atype": TENSOR, "dtype": DT.ZIL_DATATYPE_UINT_32, "data": [1, 1]},
        "group": {"atype": SCALAR, "dtype": DT.ZIL_DATATYPE_INT_64, "data": -3},
        "scale": {"atype": SCALAR, "dtype": DT.ZIL_DATATYPE_FLOAT_32, "data": 1},
        "relu": {"atype": SCALAR, "dtype": DT.ZIL_DATATYPE_BOOL_8, "data": np.bool_(True)},
        "mode": {"atype": SCALAR, "dtype": DT.ZIL_DATATYPE_STRING, "data": "same"},
        "pad": {"atype": SCALAR, "dtype": DT.ZIL_DATATYPE_UNDEFINED, "data": "valid"},
        "note": {"atype": SCALAR, "dtype": DT.ZIL_DATATYPE_STRING, "data": "x", "extra": 1},
    }
    assert api.add_op("conv", "Conv2d", params, ["x"], ["y"]) is True
    assert api.add_op("act", "Relu", {}, ["y"], ["z"]) is True
    for name in ("x", "y", "z"):
        tensor = api.get_output_tensor(name)
        assert (tensor.name(), tensor.dims(), tensor.data_type(), tensor.get_tensor_type()) == (
            name, [], DT.ZIL_DATATYPE_FLOAT_32, TT.IR_TENSOR_TYPE_NATIVE)
    conv = producer(api, "y")
    assert (conv.name, conv.type) == ("conv", "Conv2d") and producer(api, "z").type == "Relu"
    assert consumer_names(api, "x") == ["conv"] and consumer_names(api, "y") == ["act"]
    attrs = conv.attrs_dict
    assert {key: attrs[key] for key in ("group", "scale", "relu", "mode", "pad", "note")} == {
        "group": -3, "scale": 1.0, "relu": True, "mode": "same", "pad": "valid", "note": "x"}
    assert conv.attrs.get_data_type("group") == DT.ZIL_DATATYPE_INT_64
    assert attrs["stride"].dtype == np.uint32 and attrs["stride"].tolist() == [1, 1]
    weights = api.get_static_tensor("conv", "weights")
    assert isinstance(weights, m.PyIrStaticTensor) and weights.name() == "weights"
    assert weights.data().tolist() == [[1, 2], [3, 4]] and weights.data_type() == (
        DT.ZIL_DATATYPE_FLOAT_32)
    assert sorted(api.get_static_tensors("conv", False)) == ["stride", "weights"]
    assert api.get_static_tensors("conv", True) == {}
    outputs = api.get_output_tensors("conv")
    assert list(outputs) == ["y"] and outputs["y"].name() == "y"
    assert api.get_output_tensor("nowhere") is None


@pytest.mark.parametrize("data_type, data, dtype, values", [
    (DT.ZIL_DATATYPE_INT_8, [1, -2], np.int8, [1, -2]),
    (DT.ZIL_DATATYPE_INT_16, [300], np.int16, [300]),
    (DT.ZIL_DATATYPE_INT_32, [1.7, 2.2], np.int32, [1, 2]),
    (DT.ZIL_DATATYPE_INT_64, [[1], [2]], np.int64, [[1], [2]]),
    (DT.ZIL_DATATYPE_UINT_8, np.array([7, 8], np.int64), np.uint8, [7, 8]),
    (DT.ZIL_DATATYPE_UINT_16, [65535], np.uint16, [65535]),
    (DT.ZIL_DATATYPE_UINT_32, [4], np.uint32, [4]),
    (DT.ZIL_DATATYPE_UINT_64, [5], np.uint64, [5]),
    (DT.ZIL_DATATYPE_FLOAT_32, [0.5, 1], np.float32, [0.5, 1.0]),
    (DT.ZIL_DATATYPE_BOOL_8, [1, 0], np.bool_, [True, False]),
    # A bare number is a 0-d array: a scalar tensor, as IrStaticTensor(name, [], array) takes it.
    (DT.ZIL_DATATYPE_INT_32, 5, np.int32, 5),
])
def test_tensor_attributes_take_the_named_type(data_type, data, dtype, values):
    api = m.PyGraphApi("g")
    api.add_op("op", "Any", {"t": {"atype": TENSOR, "dtype": data_type, "data": data}}, ["x"],
               ["y"])
    tensor = api.get_static_tensor("op", "t")
    assert tensor.data_type() == data_type
    assert tensor.data().dtype == dtype and tensor.data().tolist() == values


@pytest.mark.parametrize("params, exc_type, text", [
    ({"k": {"atype": SCALAR, "dtype": DT.ZIL_DATATYPE_INT_32, "data": 3}}, RuntimeError,
     "setScalarAttr: Invalid scalar attribute datatype: 50"),
    ({"k": {"atype": TENSOR, "dtype": DT.ZIL_DATATYPE_FLOAT_16, "data": [1]}}, RuntimeError,
     "setTensorAttr: Invalid tensor attribute datatype: 534"),
    ({"k": {"dtype": DT.ZIL_DATATYPE_INT_64, "data": 3}}, KeyError, "'atype'"),
    ({"k": {"atype": SCALAR, "data": 3}}, KeyError, "'dtype'"),
    ({"k": {"atype": SCALAR, "dtype": DT.ZIL_DATATYPE_INT_64}}, KeyError, "'data'"),
    ({"k": {"atype": 0, "dtype": DT.ZIL_DATATYPE_INT_64, "data": 3}}, RuntimeError, None),
    ({"k": {"atype": SCALAR, "dtype": DT.ZIL_DATATYPE_INT_64, "data": 1.5}}, RuntimeError, None),
    ({"k": {"atype": SCALAR, "dtype": DT.ZIL_DATATYPE_BOOL_8, "data": 1}}, RuntimeError, None),
    ({"k": 7}, TypeError, None),
])
def test_attribute_refusals_leave_the_graph_untouched(params, exc_type, text):
    api = m.PyGraphApi("g")
    message = error(exc_type, lambda: api.add_op("op", "Any", params, ["x"], ["y"]))
    if text is not None:
        assert message == text
    assert api.get_output_tensor("x") is None and api.get_output_tensor("y") is None


def test_omitted_inputs_share_the_null_placeholder():
    api = m.PyGraphApi("g")
    api.add_op("a", "Any", {}, ["x", ""], ["y"])
    api.add_op("b", "Any", {}, ["", "y"], ["z"])
    placeholder = api.get_output_tensor("")
    assert placeholder.get_tensor_type() == TT.IR_TENSOR_TYPE_NULL
    assert placeholder.data_type() == DT.ZIL_DATATYPE_FLOAT_32 and placeholder.dims() == []
    assert consumer_names(api, "") == ["a", "b"] and placeholder.get_producer() is None


def test_omitted_outputs_get_tensors_of_their_own():
    api = m.PyGraphApi("g")
    api.add_op("split", "Split", {}, ["x"], ["", "kept", ""])
    api.add_op("other", "Split", {}, ["x"], [""])
    api.add_op("user", "Any", {}, ["x"], ["taken_output_0"])
    api.add_op("taken", "Any", {}, ["x"], [""])  # the generated name is in use: a suffix follows
    assert sorted(api.get_output_tensors("split")) == ["kept", "split_output_0",
                                                       "split_output_2"]
    assert list(api.get_output_tensors("other")) == ["other_output_0"]
    assert list(api.get_output_tensors("taken")) == ["taken_output_0_1"]
    assert producer(api, "split_output_2").name == "split"
    assert producer(api, "taken_output_0").name == "user"
    assert api.get_output_tensor("") is None
    generated = api.get_output_tensor("other_output_0")
    assert generated.get_tensor_type() == TT.IR_TENSOR_TYPE_NATIVE


def api_with_two_ops():
    """in --first--> y --act--> z, and a constant attribute on first."""
    api = m.PyGraphApi("g")
    api.add_op("first", "Any", {"w": {"atype": TENSOR, "dtype": DT.ZIL_DATATYPE_FLOAT_32,
                                      "data": [1.0, 2.0]}}, ["in"], ["y"])
    api.add_op("act", "Relu", {}, ["y"], ["z"])
    return api


NAMES = ["in", "y", "z", "fresh_in", "fresh_out", "", "first_output_0", "loop"]
OPS = ["first", "act", "second", "r", "n", "loop"]


@pytest.mark.parametrize("call, exc_type, text", [
    # A tensor has one producer: a later op does not take it over.
    (lambda api: api.add_op("second", "Any", {}, ["fresh_in"], ["y"]), RuntimeError,
     "addOp: Tensor y is already produced by Op first; Op second cannot produce it too"),
    (lambda api: api.add_op("second", "Any", {}, ["in"], ["fresh_out", "z"]), RuntimeError,
     "addOp: Tensor z is already produced by Op act; Op second cannot produce it too"),
    (lambda api: api.add_op("first", "Any", {}, ["fresh_in", ""], ["fresh_out", ""]),
     RuntimeError, "addOp: Op first already exists in graph"),
    (lambda api: api.add_op("r", "Relu", {}, [], ["fresh_out"]), ValueError,
     "validateOp: Unable to create IrOp with no input tensor!"),
    (lambda api: api.add_op("n", "Relu", {}, ["fresh_in"], []), ValueError,
     "validateOp: Unable to create IrOp with no output tensor!"),
    (lambda api: api.add_op("loop", "Any", {}, ["fresh_in", "loop"], ["loop"]), RuntimeError,
     "addOp: Op loop reads its own output loop"),
    (lambda api: api.add_op("loop", "Any", {}, ["in", "z"], ["z"]), RuntimeError,
     "addOp: Tensor z is already produced by Op act; Op loop cannot produce it too"),
    # One tensor in two output slots of one op, whether it is new or in the graph already.
    (lambda api: api.add_op("n", "Any", {}, ["in"], ["fresh_out", "fresh_out"]), RuntimeError,
     "addOp: Op n lists output fresh_out twice"),
    (lambda api: api.add_op("n", "Any", {}, ["fresh_in"], ["in", "fresh_out", "in"]),
     RuntimeError, "addOp: Op n lists output in twice"),
])
def test_refused_add_op_creates_nothing(call, exc_type, text):
    api = api_with_two_ops()
    before = api_state(api, NAMES, OPS)
    assert error(exc_type, lambda: call(api)) == text
    assert same_state(before, api_state(api, NAMES, OPS))
    assert api_consistency_faults(api, NAMES, OPS) == []
    assert api.get_output_tensor("fresh_in") is None and api.get_output_tensor("") is None
    assert [producer(api, n).name for n in ("y", "z")] == ["first", "act"]


def test_refused_overrides_change_nothing():
    api = m.PyGraphApi("g")
    api.set_tensor_overrides({"op": {"output_encodings": [{"name": "y", "bw": 8}]},
                              "nameless": {"output_encodings": [{"bw": 8}],
                                           "param_encodings": []}})
    api.add_op("in", "input", {}, [], ["x"])
    names, ops = ["x", "y", "w"], ["in", "op", "nameless"]
    before = api_state(api, names, ops)
    assert error(KeyError, lambda: api.add_op("op", "Any", {}, ["x"], ["y"])) == (
        "'param_encodings'")
    assert error(KeyError, lambda: api.add_op("nameless", "Any", {}, ["x"], ["w"])) == "'name'"
    assert same_state(before, api_state(api, names, ops))
    assert api.get_output_tensor("y") is None


def test_ops_added_after_refusals_link_consistently():
    api = api_with_two_ops()
    error(RuntimeError, lambda: api.add_op("second", "Any", {}, ["fresh_in"], ["y"]))
    assert api.add_op("second", "Any", {}, ["y", "fresh_in", "fresh_in"], ["fresh_out", ""])
    assert consumer_names(api, "y") == ["act", "second"]
    assert sorted(api.get_output_tensors("second")) == ["fresh_out", "second_output_1"]
    assert api.get_output_tensor("fresh_in").get_tensor_type() == TT.IR_TENSOR_TYPE_NATIVE
    names = NAMES + ["second_output_1"]
    assert api_consistency_faults(api, names, OPS) == []


def test_op_refusals_of_the_graph():
    api = m.PyGraphApi("g")
    assert api.add_op("in", "input", {}, [], ["x"]) is True
    api.add_op("conv", "Conv2d", {}, ["x"], ["y"])
    assert error(RuntimeError, lambda: api.add_op("conv", "Conv2d", {}, ["x"], ["y2"])) == (
        "addOp: Op conv already exists in graph")
    assert api.get_output_tensor("y2") is None


@pytest.mark.parametrize("call, text", [
    (lambda api: api.get_static_tensor("nope", "w"),
     "getStaticTensor: Op nope doesn't exist in the graph"),
    (lambda api: api.get_static_tensors("nope", False),
     "getStaticTensors: Op nope doesn't exist in the graph"),
    (lambda api: api.get_output_tensors("nope"),
     "getOutputTensors: Op nope doesn't exist in the graph"),
    (lambda api: api.get_static_tensor("op", "w"), "assertAttrExists: Attribute: w not present."),
    (lambda api: api.get_static_tensor("op", "k"), "getStaticTensor: Attribute k is not a tensor!"),
])
def test_query_refusals(call, text):
    api = m.PyGraphApi("g")
    api.add_op("op", "Any", {"k": {"atype": SCALAR, "dtype": DT.ZIL_DATATYPE_INT_64, "data": 1}},
               ["x"], ["y"])
    assert error(RuntimeError, lambda: call(api)) == text


# ---- Quantization dictionaries ------------------------------------------------------------------

def encodings(records):
    return [(e.bw, e.min, e.max, e.scale, e.offset, e.is_symmetric, e.mapping) for e in records]


@pytest.fixture
def api():
    return m.PyGraphApi("q")


@pytest.mark.parametrize("bw, kind", [(8, QE.ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET),
                                      (16, QE.ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET),
                                      (4, QE.ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET),
                                      (0, QE.ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET)])
def test_per_tensor(api, bw, kind):
    info = api.fill_quant_info({"bw": bw, "min": [-1.0], "max": [1.0], "scale": [0.0078125],
                                "offset": [-128], "enc_type": QE.ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET})
    assert info.type == kind and not info.overridden
    assert info.zilDefinition == 1  # defined
    e = info.encInfo
    assert (e.bw, e.min, e.max, e.scale, e.offset, e.is_symmetric, e.is_fixed_point) == (
        bw, -1.0, 1.0, 0.0078125, -128.0, False, True)


def test_per_tensor_keys_and_defaults(api):
    info = api.fill_quant_info({"bw": 8, "overridden": True, "is_symmetric": np.bool_(True),
                                "is_fixed_point": False, "scale": [0.5, 0.7], "offset": [3, 4],
                                "min": 1, "max": [2], "dtype": DT.ZIL_DATATYPE_SFIXED_POINT_8})
    e = info.encInfo
    assert info.overridden and (e.min, e.max, e.scale, e.offset) == (1.0, 2.0, 0.5, 3.0)
    assert e.is_symmetric and not e.is_fixed_point
    defaults = api.fill_quant_info({"bw": 8, "is_symmetric": 1}).encInfo
    assert (defaults.min, defaults.max, defaults.scale, defaults.offset) == (0, 0, 0, 0)
    assert not defaults.is_symmetric  # only a bool counts


def test_per_axis(api):
    base = {"bw": 8, "axis": 0, "is_symmetric": True, "min": [-1, -2, -3], "max": [1, 2, 3],
            "scale": [0.1, 0.2, 0.3], "offset": [0, -128, -127],
            "enc_type": QE.ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET}
    info = api.fill_quant_info(base)
    assert info.type == QE.ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET
    assert info.axisEncInfo.axis == 0
    assert [e.offset for e in info.axisEncInfo.encInfos] == [0, -128, -127]
    assert all(e.is_symmetric and e.bw == 8 for e in info.axisEncInfo.encInfos)

    mapped = dict(base, offset=[0, -100, 5], zero_point_shift=[1, 2, 3],
                  mapping=m.Zil_QuantizationEncodingMapping_t.
                  ZIL_QUANTIZATION_ENCODING_MAPPING_LINEAR_SYMMETRIC_EXCLUDE_ZERO)
    assert [e.offset for e in api.fill_quant_info(mapped).axisEncInfo.encInfos] == [1, -98, 8]
    low = api.fill_quant_info(dict(mapped, bw=4, offset=[0, 0, 0]))
    assert low.type == QE.ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED
    assert api.fill_quant_info(dict(base, bw=4, offset=[0, -8, -7])).type == (
        QE.ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET)
    flags = api.fill_quant_info(dict(base, is_symmetric=[True, False, True], offset=[0, 5, 0]))
    assert [e.is_symmetric for e in flags.axisEncInfo.encInfos] == [True, False, True]
    single = api.fill_quant_info(dict(base, is_symmetric=[True]))
    assert all(e.is_symmetric for e in single.axisEncInfo.encInfos)


def test_block(api):
    base = {"bw": 4, "axis": 1, "block_axis": 0, "block_size": 32, "min": [0, 0], "max": [1, 1],
            "scale": [0.5, 0.25], "offset": [0.0, 3.0], "overridden": False,
            "enc_type": QE.ZIL_QUANTIZATION_ENCODING_BLOCK}
    info = api.fill_quant_info(base)
    assert info.type == QE.ZIL_QUANTIZATION_ENCODING_BLOCK and info.overridden
    bq = info.bqEncInfo
    assert (bq.axis, bq.blockAxis, bq.blockSize) == (1, 0, 32)
    assert [e.scale for e in bq.encInfos] == [0.5, 0.25] and [e.offset for e in bq.encInfos] == [
        0.0, 3.0]
    assert api.fill_quant_info(dict(base, offset=[0.0, 0.5])).type == (
        QE.ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK)
    assert api.fill_quant_info(dict(base, offset=[0.0, 2.0**40])).type == (
        QE.ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK)


@pytest.mark.parametrize("bw, field, stored", [(8, "blocksScale8", list(range(1, 11))),
                                                (16, "blocksScale16", list(range(1, 11))),
                                                (4, None, None)])
def test_blockwise_expansion(api, bw, field, stored):
    info = api.fill_quant_info({
        "enc_type": QE.ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION, "bw": bw,
        "compressed_bw": 4, "axis": 0, "block_axis": 1, "block_size": 16, "is_symmetric": True,
        "min": [0] * 4, "max": [1] * 4, "scale": [1, 2, 3, 4], "offset": [0, -8, -(2**(bw - 1)), 0],
        "per_block_int_scale": [1.9, 2, 3, 4, 5, 6, 7, 8, 9, 10]})
    assert info.type == QE.ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION and info.overridden
    lpbq = info.lpbqEncInfo
    assert (lpbq.axis, lpbq.numBlocksPerAxis, lpbq.blockSize, lpbq.blockScaleBitwidth) == (
        0, 3, 16, 4)
    assert [e.offset for e in lpbq.encInfos] == [0, 0, 0, 0]
    for name in ("blocksScale8", "blocksScale16"):
        assert list(getattr(lpbq, name)) == (stored if name == field else [])


def test_vector(api):
    info = api.fill_quant_info({
        "enc_type": QE.ZIL_QUANTIZATION_ENCODING_VECTOR, "bw": 8, "is_symmetric": True,
        "axis": 2, "rows_per_block": 4, "cols_per_block": 8, "vector_dim": 258,
        "vector_stride": 1, "index_bw": 6, "scale": [1, 2], "offset": [0, -128], "min": [0, 0],
        "max": [1, 1], "overridden": True})
    assert info.type == QE.ZIL_QUANTIZATION_ENCODING_VECTOR and info.overridden
    vq = info.vectorEncInfo
    assert (vq.axis, vq.rowsPerBlock, vq.columnsPerBlock, vq.vectorDimension, vq.vectorStride,
            vq.indexBitwidth, vq.rowAxis, vq.columnAxis) == (2, 4, 8, 2, 1, 6, 0, 0)
    assert [e.offset for e in vq.encInfos] == [0, 0]


def test_microscaling(api):
    info = api.fill_quant_info({
        "enc_type": QE.ZIL_QUANTIZATION_ENCODING_MICROSCALING, "bw": 8,
        "value_encoding": m.Zil_FloatEncoding_t.ZIL_FLOAT_ENCODING_MXFP4_E2M1,
        "block_rank": 2, "block_dimensions": (1, 32), "block_count": 4,
        "scale_data_type": DT.ZIL_DATATYPE_UFIXED_POINT_8, "block_scales_8": [1, 2],
        "dtype": DT.ZIL_DATATYPE_FLOAT_4})
    assert info.type == QE.ZIL_QUANTIZATION_ENCODING_MICROSCALING
    mx = info.microScalingEncInfo
    assert mx.valueEncoding == m.Zil_FloatEncoding_t.ZIL_FLOAT_ENCODING_MXFP4_E2M1
    assert (mx.blockRank, list(mx.blockDimensions), mx.blockCount, mx.scaleDataType) == (
        2, [1, 32], 4, DT.ZIL_DATATYPE_UFIXED_POINT_8)
    assert list(mx.blockScales8) == [1, 2] and list(mx.blockScalesFloat) == []


def test_array_of(api):
    api.add_op("op", "Any", {}, ["idx"], ["y"])
    info = api.fill_quant_info({"enc_type": QE.ZIL_QUANTIZATION_ENCODING_ARRAY_OF,
                                "vector_elements": ({"bw": 8}, [("bw", 4)]),
                                "index_tensor": "idx", "overridden": True,
                                "dtype": DT.ZIL_DATATYPE_UFIXED_POINT_8})
    assert info.type == QE.ZIL_QUANTIZATION_ENCODING_ARRAY_OF and info.overridden
    record = info.arrayOfEncInfo
    assert [e.type for e in record.vectorElements] == [
        QE.ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET, QE.ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET]
    assert record.indexTensor.name() == "idx"
    plain = api.fill_quant_info({"enc_type": QE.ZIL_QUANTIZATION_ENCODING_ARRAY_OF,
                                 "index_tensor": None})
    assert plain.arrayOfEncInfo.indexTensor is None and list(plain.arrayOfEncInfo.vectorElements) == []


def test_array_of_nesting_is_limited(api):
    def nested(depth):
        entry = {"bw": 8}
        for _ in range(depth):
            entry = {"enc_type": QE.ZIL_QUANTIZATION_ENCODING_ARRAY_OF, "vector_elements": [entry]}
        return entry
    assert api.fill_quant_info(nested(16)).type == QE.ZIL_QUANTIZATION_ENCODING_ARRAY_OF
    assert error(RuntimeError, lambda: api.fill_quant_info(nested(17))) == (
        "fillQuantInfoForArrayOf: vector_elements nested deeper than 16 levels")
    cyclic = {"enc_type": QE.ZIL_QUANTIZATION_ENCODING_ARRAY_OF}
    cyclic["vector_elements"] = [cyclic]
    assert "nested deeper" in error(RuntimeError, lambda: api.fill_quant_info(cyclic))


AXIS = {"enc_type": QE.ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET, "bw": 8, "axis": 0,
        "is_symmetric": True}
LPBQ = {"enc_type": QE.ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION, "bw": 8,
        "compressed_bw": 4, "axis": 0, "block_axis": 1, "block_size": 4,
        "per_block_int_scale": [1], "is_symmetric": True}
VQ = {"enc_type": QE.ZIL_QUANTIZATION_ENCODING_VECTOR, "bw": 8, "axis": 0, "rows_per_block": 1,
      "cols_per_block": 1, "vector_dim": 1, "vector_stride": 1, "index_bw": 1,
      "is_symmetric": True}
BQ = {"enc_type": QE.ZIL_QUANTIZATION_ENCODING_BLOCK, "bw": 8, "axis": 0, "block_axis": 1,
      "block_size": 4}
SYMMETRY = ("Ensure all encodings are symmetrically quantized w/offsets of 0 or 2^bw-1")


@pytest.mark.parametrize("entry, exc_type, text", [
    ({}, KeyError, "'bw'"),
    ({"bw": 8, "min": [1, 2], "max": [1, 2, 3]}, RuntimeError,
     "fillQuantInfo: Invalid min or max. The number of min/max elements should be equal!"),
    ({"bw": 8, "min": [1, 2, 3], "max": [1, 2, 3], "scale": [1, 2], "offset": [1, 2]},
     RuntimeError, "fillQuantInfo: Invalid scale/offset or min/max. The number of scale/offset "
     "and min/max elements should be equal!"),
    ({"bw": 8, "scale": [1, 2], "offset": [1]}, RuntimeError,
     "fillQuantInfo: Invalid scale or offset. The number of scale/offset elements should be "
     "equal!"),
    ({"bw": 8, "enc_type": QE.ZIL_QUANTIZATION_ENCODING_UNDEFINED}, RuntimeError,
     "fillQuantInfo: Unhandled quantization type ZIL_QUANTIZATION_ENCODING_UNDEFINED"),
    ({"bw": 8, "enc_type": QE(9)}, RuntimeError,
     "fillQuantInfo: Unhandled quantization type ZIL_QUANTIZATION_ENCODING_BW_BLOCK_MAPPED"),
    ({"bw": 8, "enc_type": 0}, RuntimeError, None),  # a plain integer is no encoding kind
    ({"bw": 8, "min": [], "max": [], "scale": [1], "offset": [1]}, RuntimeError,
     "fillQuantInfoForPerTensor: The \"min\" array holds 0 elements but 1 are needed"),
    ({"bw": 8, "scale": np.zeros(0), "offset": []}, RuntimeError,
     "fillQuantInfoForPerTensor: The \"scale\" array holds 0 elements but 1 are needed"),
    ({k: v for k, v in AXIS.items() if k != "axis"},
     RuntimeError, "fillQuantInfoForPerAxis: The axis info are needed in per_channel "
     "fakequant, but missed it!"),
    (dict(AXIS, min=[0] * 3, max=[1] * 3, scale=[1] * 3, offset=[0, -100, 0]), RuntimeError,
     "fillQuantInfoForPerAxis: Axis quantization is required to be symmmetric. " + SYMMETRY +
     " or 2^(bw-1)-1"),
    (dict(AXIS, min=[0] * 3, max=[1] * 3, scale=[1] * 3, offset=[0] * 3,
          is_symmetric=[True, False]), RuntimeError,
     "fillQuantInfoForPerAxis: Invalid is_symmetric. The number of is_symmetric elements should "
     "be 1 or match the number of encodings!"),
    (dict(AXIS, min=[0], max=[1], scale=[1] * 3, offset=[0] * 3), RuntimeError,
     "fillQuantInfoForPerAxis: The \"min\" array holds 1 elements but 3 are needed"),
    (dict(AXIS, scale=[1] * 3, offset=[0] * 3, zero_point_shift=[1],
          mapping=m.Zil_QuantizationEncodingMapping_t.
          ZIL_QUANTIZATION_ENCODING_MAPPING_LINEAR_SYMMETRIC_EXCLUDE_ZERO), RuntimeError,
     "fillQuantInfoForPerAxis: The \"zero_point_shift\" array holds 1 elements but 3 are "
     "needed"),
    ({k: v for k, v in BQ.items() if k != "axis"}, RuntimeError,
     "fillQuantInfoForBQ: The axis info are needed in BQ, but missed it!"),
    ({k: v for k, v in BQ.items() if k != "block_axis"}, RuntimeError,
     "fillQuantInfoForBQ: The block axis info are needed in BQ, but missed it!"),
    ({k: v for k, v in BQ.items() if k != "block_size"}, KeyError, "'block_size'"),
    ({k: v for k, v in LPBQ.items() if k != "axis"}, RuntimeError,
     "fillQuantInfoForLPBQ: The axis info are needed in LPBQ, but missed it!"),
    ({k: v for k, v in LPBQ.items() if k != "block_axis"}, RuntimeError,
     "fillQuantInfoForLPBQ: The block axis info are needed in LPBQ, but missed it!"),
    ({k: v for k, v in LPBQ.items() if k != "compressed_bw"}, KeyError, "'compressed_bw'"),
    ({k: v for k, v in LPBQ.items() if k != "per_block_int_scale"}, KeyError,
     "'per_block_int_scale'"),
    (dict(LPBQ, is_symmetric=False), RuntimeError,
     "fillQuantInfoForLPBQ: LPBQ quantization is required to be symmmetric. " + SYMMETRY),
    (dict(LPBQ, offset=[-7]), RuntimeError,
     "fillQuantInfoForLPBQ: LPBQ quantization is required to be symmmetric. " + SYMMETRY),
    (dict(LPBQ, offset=[float("nan")]), RuntimeError,
     "fillQuantInfoForLPBQ: LPBQ quantization is required to be symmmetric. " + SYMMETRY),
    ({k: v for k, v in VQ.items() if k != "axis"}, RuntimeError,
     "fillQuantInfoForVQ: The axis info are needed in Vector quantization, but missed it!"),
    (dict(VQ, is_symmetric=False), RuntimeError,
     "fillQuantInfoForVQ: Vector quantization is required to be symmmetric. " + SYMMETRY),
    (dict(VQ, offset=[1]), RuntimeError,
     "fillQuantInfoForVQ: Vector quantization is required to be symmmetric. " + SYMMETRY),
    ({k: v for k, v in VQ.items() if k != "index_bw"}, KeyError, "'index_bw'"),
    ({"enc_type": QE.ZIL_QUANTIZATION_ENCODING_MICROSCALING, "bw": 8}, KeyError,
     "'value_encoding'"),
])
def test_quantization_refusals(api, entry, exc_type, text):
    message = error(exc_type, lambda: api.fill_quant_info(entry))
    if text is not None:
        assert message == text


@pytest.mark.parametrize("family", [
    {"enc_type": QE.ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET},
    {"enc_type": QE.ZIL_QUANTIZATION_ENCODING_BLOCK, "axis": 0, "block_axis": 0,
     "block_size": 1},
    LPBQ, VQ, AXIS,
])
def test_numpy_bools_count_as_their_value_for_is_symmetric(api, family):
    entry = dict(family, bw=8, is_symmetric=np.bool_(True), scale=[1], offset=[0], min=[0],
                 max=[1])
    info = api.fill_quant_info(entry)
    records = {QE.ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET: lambda: [info.encInfo],
               QE.ZIL_QUANTIZATION_ENCODING_BLOCK: lambda: info.bqEncInfo.encInfos,
               QE.ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION: lambda: info.lpbqEncInfo.encInfos,
               QE.ZIL_QUANTIZATION_ENCODING_VECTOR: lambda: info.vectorEncInfo.encInfos,
               QE.ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET: lambda: info.axisEncInfo.encInfos}
    assert [e.is_symmetric for e in records[info.type]()] == [True]


# ---- Overrides ----------------------------------------------------------------------------------

def test_overrides_apply_to_outputs_and_params():
    api = m.PyGraphApi("g")
    overrides = {
        "conv": {"output_encodings": [{"name": "y", "bw": 8, "min": [0.0], "max": [6.0],
                                       "scale": [0.0235], "offset": [0]},
                                      {"name": "unrelated", "bw": 4}],
                 "param_encodings": [{"name": "weights", "bw": 4, "scale": [2.0]},
                                     {"name": "weights", "bw": 16, "scale": [3.0]}],
                 "ignored": 1},
        "never_added": {"output_encodings": [{"name": "x", "bw": 8}], "param_encodings": []},
    }
    api.set_tensor_overrides(overrides)
    params = {"weights": {"atype": TENSOR, "dtype": DT.ZIL_DATATYPE_FLOAT_32, "data": [1, 2]}}
    api.add_op("conv", "Conv2d", params, ["x"], ["y"])
    y = api.get_output_tensor("y").get_encoding()
    assert y.type == QE.ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET and y.encInfo.max == 6.0
    assert api.get_output_tensor("y").data_type() == DT.ZIL_DATATYPE_FLOAT_32
    assert api.get_output_tensor("x").get_encoding().type == (
        QE.ZIL_QUANTIZATION_ENCODING_UNDEFINED)
    weights = api.get_static_tensor("conv", "weights").get_encoding()
    assert (weights.encInfo.bw, weights.encInfo.scale) == (16, 3.0)  # the last entry wins

    # The dictionary object itself is kept: later keys apply to later ops.
    overrides["act"] = [("output_encodings", [{"name": "z", "bw": 4}]), ("param_encodings", ())]
    api.add_op("act", "Relu", {}, ["y"], ["z"])
    assert api.get_output_tensor("z").get_encoding().type == (
        QE.ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET)
    assert error(RuntimeError, lambda: api.set_tensor_overrides({})) == (
        "setTensorOverrides: setTensorInfo should be called prior to graph construction")


# ---- Registration -------------------------------------------------------------------------------

def members(cls):
    return [name for name in vars(cls) if not name.startswith("_")]


def test_registered_members_in_order():
    listing = ["print"] if hasattr(m.PyGraphApi, "print") else []  # with the graph's listing
    assert members(m.PyGraphApi) == [
        "add_op", "set_tensor_overrides", "get_static_tensor", "get_static_tensors",
        "get_output_tensor", "get_output_tensors", "fill_quant_info"] + listing
    assert members(m.PyIrStaticTensor) == [
        "data", "dims", "element_size", "name", "data_type", "is_quantized", "get_encoding",
        "is_static"]
    assert members(m.PyIrConstantTensor) == [
        "clone", "get_ext_data_info", "name", "data", "dims", "dtype", "set_data", "set_name",
        "reset_data", "is_lazy_data", "is_scalar", "set_scalar", "transform_manager"]
    assert m.PyGraphApi.__doc__ == "Class for constructing and getting data from C++ Ir graphs"
    signature, _, text = m.PyGraphApi.add_op.__doc__.partition("\n")
    assert signature.startswith("add_op(")
    assert text.strip("\n") == (
        "Adds an op to the graph\n          Returns:\n            Boolean value. True if "
        "successfully initialized, false otherwise\n         ")
    api = m.PyGraphApi("g")
    assert api.add_op(op_name="a", type="T", params={}, inputNames=["x"], outputNames=["y"])
    order = list(vars(m))
    assert order.index("IrStaticTensor") < order.index("PyIrStaticTensor") < order.index(
        "ExternalDataInfo") < order.index("PyIrConstantTensor") < order.index("IrTraceInfo")
    assert order.index("IrGraph") < order.index("PyGraphApi") < order.index("IrUtils")


@pytest.mark.skipif(not hasattr(m.PyGraphApi, "print"), reason="the graph gives no listing here")
def test_print_lists_the_graph_through_python_stdout(capsys):
    api = m.PyGraphApi("g")
    api.add_op("conv_op", "Conv2d", {}, ["x_in"], ["y_out"])
    print("before")
    assert api.print() is None
    out = capsys.readouterr().out
    assert out.startswith("before\n") and "conv_op" in out and "y_out" in out
    assert m.PyGraphApi.print.__doc__.partition("\n")[2] == (
        m.PyGraphApi.get_output_tensors.__doc__.partition("\n")[2])
