"""IrTensorShape, IrTensor, IrStaticTensor and ExternalDataInfo from Python."""
import gc

import numpy as np
import pytest

import libPyGraphApi as m
from binding_signatures import overloads

DT = m.Zil_DataType_t
TT = m.IrTensorType
AF = m.AxisFormat
FLOAT_64 = DT(0x264)


def error(exc_type, function):
    """The text of the exception function raises, which must be of exc_type."""
    with pytest.raises(exc_type) as info:
        function()
    return str(info.value)


# ---- IrTensorShape ----------------------------------------------------------------------------

@pytest.mark.parametrize("args, dims, dynamic, text", [
    (([1, 3],), [1, 3], set(), "IrTensorShape(dims = [1,3] , dy_axes=[])"),
    (([1, 3], {0}), [1, 3], {0}, "IrTensorShape(dims = [1,3] , dy_axes=[0])"),
    (([4, 5, 6], {2, 0}), [4, 5, 6], {0, 2}, "IrTensorShape(dims = [4,5,6] , dy_axes=[0,2])"),
    (([],), [], set(), "IrTensorShape(dims = [] , dy_axes=[])"),
])
def test_shape_constructors_and_texts(args, dims, dynamic, text):
    shape = m.IrTensorShape(*args)
    assert shape.dims() == dims and shape.rank() == len(dims) == len(shape)
    assert shape.dynamic_axes() == dynamic and shape.is_dynamic() == bool(dynamic)
    assert str(shape) == text


def test_shape_refusals():
    assert error(ValueError, lambda: m.IrTensorShape([1, 2], {2})) == (
        "validate: IrTensorShape of rank 2 cannot have 2 as dynamic dimension")
    for bad in ([-1], ["a"], [2 ** 32]):
        with pytest.raises(TypeError):
            m.IrTensorShape(bad)


def test_shape_equality_is_by_value_and_shapes_are_unhashable():
    a = m.IrTensorShape([1, 2, 3])
    assert a == m.IrTensorShape([1, 2, 3]) and not (a != m.IrTensorShape([1, 2, 3]))
    assert a != m.IrTensorShape([1, 2, 3], {0}) and a != m.IrTensorShape([1, 2])
    assert (a == [1, 2, 3]) is False and (a != 3) is True
    with pytest.raises(TypeError):
        hash(a)


def test_shape_permute():
    shape = m.IrTensorShape([2, 3, 4], {0})
    permuted = shape.permute([2, 0, 1])
    assert permuted.dims() == [4, 2, 3] and permuted.dynamic_axes() == {1}
    assert shape.dims() == [2, 3, 4]  # a new shape
    assert error(ValueError, lambda: m.IrTensorShape([2, 3]).permute([0])) == (
        "permute: IrTensorShape permute error: permute order [0] does not have the same rank as "
        "TensorShape [2,3]")
    assert error(ValueError, lambda: m.IrTensorShape([2, 3]).permute([0, 0])) == (
        "permute: IrTensorShape permute error: illegal order [0,0] for shape "
        "IrTensorShape(dims = [2,3] , dy_axes=[])")


def test_shape_is_equal_at_checks_both_positions():
    a, b = m.IrTensorShape([2, 3], {1}), m.IrTensorShape([3, 3], {0})
    assert a.is_equal_at(1, b, 0)
    assert a.is_equal_at(1, b, 1) is False  # same extent, one axis dynamic
    assert a.is_equal_at(0, b, 1) is False
    for i, j, bad in [(2, 0, 2), (0, 5, 5)]:
        assert error(ValueError, lambda: a.is_equal_at(i, b, j)) == (
            f"isEqualAt: IrTensorShape::isEqualAt error: out of bound index {bad} for "
            "IrTensorShape of rank 2")


# ---- IrTensor ---------------------------------------------------------------------------------

def test_tensor_defaults_and_ids():
    t = m.IrTensor("t", [1, 3])
    assert (t.name(), t.dims(), t.data_type(), t.unquantized_data_type()) == (
        "t", [1, 3], DT.ZIL_DATATYPE_FLOAT_32, DT.ZIL_DATATYPE_FLOAT_32)
    assert t.axis_format() == AF.NOT_YET_DEFINED and t.src_axis_format() == AF.NOT_YET_DEFINED
    assert t.get_tensor_type() == TT.IR_TENSOR_TYPE_NATIVE
    assert t.is_quantizable() and not t.is_quantized() and not t.is_updateable()
    assert not t.is_static() and t.shape() == m.IrTensorShape([1, 3])
    assert t.size() == 12
    assert not m.IrTensor("i", [1], DT.ZIL_DATATYPE_INT_32).is_quantizable()

    first, second = m.IrTensor("a", [1]), m.IrTensor("b", [1])
    assert second.id() == first.id() + 1
    before = second.id()
    second.set_name("c")
    assert second.name() == "c" and second.id() != before
    second.set_id(7)
    assert second.id() == 7


def test_tensor_from_shape_keeps_dynamic_axes_and_keywords():
    t = m.IrTensor(name="t", shape=m.IrTensorShape([1, 3], {0}), dataType=DT.ZIL_DATATYPE_INT_8,
                   axisFormat=AF.NC, srcAxisFormat=AF.NF, tensorType=TT.IR_TENSOR_TYPE_APP_READ)
    assert t.shape().dynamic_axes() == {0} and t.data_type() == DT.ZIL_DATATYPE_INT_8
    assert (t.axis_format(), t.src_axis_format()) == (AF.NC, AF.NF)
    assert t.is_app_read_tensor() and not t.is_app_write_tensor()
    t.set_axis_format(AF.NF)
    t.set_permute_order_to_src([1, 0])
    assert t.axis_format() == AF.NF and t.get_permute_order_to_src() == [1, 0]
    t.set_data_type(DT.ZIL_DATATYPE_INT_32)
    assert t.data_type() == DT.ZIL_DATATYPE_INT_32


def test_tensor_links():
    t, op = m.IrTensor("t", [1]), m.IrOp("op", "Cast")
    assert t.get_producer() is None and t.get_consumers() == set()
    t.set_producer(op)
    assert t.get_producer() is op
    t.add_consumer(op)
    t.add_consumer(op)
    assert t.get_consumers() == {op}
    assert error(RuntimeError, lambda: t.add_consumer(None)) == "addConsumer: Invalid op"


@pytest.mark.parametrize("tensor_type, updateable, runtime_text, ir_text, static", [
    (TT.IR_TENSOR_TYPE_APP_WRITE, False, "APP_WRITE", "APP_WRITE", False),
    (TT.IR_TENSOR_TYPE_APP_WRITE, True, "UPDATEABLE_APP_WRITE", "APP_WRITE", False),
    (TT.IR_TENSOR_TYPE_APP_READ, True, "UPDATEABLE_APP_READ", "APP_READ", False),
    (TT.IR_TENSOR_TYPE_APP_READWRITE, False, "APP_READWRITE", "APP_READWRITE", False),
    (TT.IR_TENSOR_TYPE_APP_READWRITE, True, "UPDATEABLE_READWRITE", "APP_READWRITE", False),
    (TT.IR_TENSOR_TYPE_NATIVE, True, "UPDATEABLE_NATIVE", "NATIVE", False),
    (TT.IR_TENSOR_TYPE_STATIC, False, "STATIC", "STATIC", True),
    (TT.IR_TENSOR_TYPE_STATIC, True, "UPDATEABLE_STATIC", "STATIC", True),
    (TT.IR_TENSOR_TYPE_NULL, False, "NULL", "NULL", False),
    (TT.IR_TENSOR_TYPE_NULL, True, "UNDEFINED", "NULL", False),
    (TT.IR_TENSOR_TYPE_CONTEXT_STATIC, False, "STATIC", "CONTEXT_STATIC", True),
    (TT.IR_TENSOR_TYPE_UNDEFINED, False, "UNDEFINED", "UNDEFINED", False),
    (TT(11), False, "OPTIONAL_APP_WRITE", "OPTIONAL_APP_WRITE", False),
    (TT(12), False, "OPTIONAL_APP_READ", "OPTIONAL_APP_READ", False),
    (TT(13), False, "OPTIONAL_APP_READWRITE", "OPTIONAL_APP_READWRITE", False),
    (TT(8), False, "UNDEFINED", "Invalid", False),
])
def test_tensor_type_texts(tensor_type, updateable, runtime_text, ir_text, static):
    t = m.IrTensor("t", [1])
    t.set_tensor_type(tensor_type)
    t.set_updateable(updateable)
    assert (t.tensor_type(), t.ir_tensor_type(), t.is_static_tensor()) == (
        runtime_text, ir_text, static)
    assert t.get_tensor_type() == tensor_type and t.is_updateable() == updateable
    assert t.is_optional_app_write_tensor() == (int(tensor_type) == 11)
    assert t.is_optional_app_read_tensor() == (int(tensor_type) == 12)


@pytest.mark.parametrize("data_type, text, numpy_char", [
    (DT.ZIL_DATATYPE_FLOAT_32, "Float_32", "f"), (DT.ZIL_DATATYPE_INT_8, "Int_8", "b"),
    (DT.ZIL_DATATYPE_UINT_64, "Uint_64", "Q"), (DT.ZIL_DATATYPE_FLOAT_16, "Float_16", "H"),
    (DT.ZIL_DATATYPE_UFIXED_POINT_8, "uFxp_8", "B"), (DT.ZIL_DATATYPE_BOOL_8, "Bool_8", "?"),
    (DT.ZIL_DATATYPE_SFIXED_POINT_16, "sFxp_16", "h"), (DT.ZIL_DATATYPE_UNDEFINED, "Undefined", None),
    (FLOAT_64, "Invalid", None), (DT.ZIL_DATATYPE_STRING, "Invalid", None),
])
def test_data_type_texts(data_type, text, numpy_char):
    t = m.IrTensor("t", [1], data_type)
    assert t.data_type_string() == text
    if numpy_char is None:
        assert error(RuntimeError, t.data_type_as_numpy_type) == (
            f"getNumpyType: Invalid tensor attribute datatype: {int(data_type)}")
    else:
        assert t.data_type_as_numpy_type() == numpy_char


def quant_info(bw=8):
    return m.IrQuantizationInfo(m.IrQuantizationEncodingInfo(bw, -1.0, 1.0))


def test_encodings():
    t = m.IrTensor("t", [1, 3])
    encoding = t.get_encoding()
    encoding.overridden = True
    assert t.get_encoding().overridden  # a view of the tensor's own record
    t.set_encoding(DT.ZIL_DATATYPE_UFIXED_POINT_8, quant_info())
    assert t.is_quantized() and t.data_type() == DT.ZIL_DATATYPE_UFIXED_POINT_8
    assert t.get_encoding().encInfo.bw == 8
    t.reset_encoding()
    assert not t.is_quantized()
    assert t.get_encoding().type == m.ZIL_QUANTIZATION_ENCODING_UNDEFINED

    i = m.IrTensor("i", [1], DT.ZIL_DATATYPE_INT_32)
    assert error(ValueError, lambda: i.set_quantizable(True)) == (
        "setQuantizable: Tensor: i must be of type float to be quantizable, but it's: "
        "ZIL_DATATYPE_INT_32")
    assert error(ValueError, lambda: i.set_encoding(DT.ZIL_DATATYPE_UFIXED_POINT_8, quant_info())) == (
        "setQInfo: Can't set quantization data with data type: ZIL_DATATYPE_UFIXED_POINT_8 for: i "
        "with quantizable flag 0")
    t.set_quantizable(False)
    assert not t.is_quantizable()


def test_encoding_view_keeps_its_tensor_alive():
    encoding = m.IrTensor("t", [1]).get_encoding()
    gc.collect()
    [np.ones(64) for _ in range(100)]
    encoding.encInfo.bw = 4
    assert encoding.encInfo.bw == 4


def test_argument_names():
    assert [names for names, _ in overloads(m.IrTensor.__init__)] == [
        ["self", "name", "shape", "dataType", "axisFormat", "srcAxisFormat", "tensorType"],
        ["self", "name", "dims", "dataType", "axisFormat", "srcAxisFormat", "tensorType"]]
    for method, names in [("set_encoding", ["self", "d_type", "quantinfo"]),
                          ("set_quantizable", ["self", "q"]),
                          ("set_data_type", ["self", "data_type"]),
                          ("set_name", ["self", "arg0"])]:
        assert overloads(getattr(m.IrTensor, method))[0][0] == names, method
    assert overloads(m.IrStaticTensor.__init__)[0][0] == ["self", "arg0", "arg1", "arg2", "arg3"]
    assert m.IrTensor.__doc__ == "Class for getting tensor data"
    assert m.IrStaticTensor.__doc__ == "Class for getting static tensor data"
    assert m.IrStaticTensor.__mro__[1] is m.IrTensor
    assert overloads(m.IrStaticTensor.transform_manager.fget)[0] == (["self"], "")


# ---- IrStaticTensor ---------------------------------------------------------------------------

# (source array, data type, the array get_data gives back)
DTYPES = [
    (np.array([[-1, 2], [3, -4]], np.int8), DT.ZIL_DATATYPE_INT_8, None),
    (np.array([-300, 2], np.int16), DT.ZIL_DATATYPE_INT_16, None),
    (np.array([-70000, 2], np.int32), DT.ZIL_DATATYPE_INT_32, None),
    (np.array([-2 ** 40, 2], np.int64), DT.ZIL_DATATYPE_INT_64, None),
    (np.array([200, 2], np.uint8), DT.ZIL_DATATYPE_UINT_8, None),
    (np.array([60000, 2], np.uint16), DT.ZIL_DATATYPE_UINT_16, None),
    (np.array([4000000000, 2], np.uint32), DT.ZIL_DATATYPE_UINT_32, None),
    (np.array([2 ** 63, 2], np.uint64), DT.ZIL_DATATYPE_UINT_64, None),
    (np.array([[0.5, -1.5, 3.25]], np.float32), DT.ZIL_DATATYPE_FLOAT_32, None),
    (np.array([True, False, True]), DT.ZIL_DATATYPE_BOOL_8, None),
    # 16-bit floats come back as their raw 16-bit patterns.
    (np.array([1.0, -2.0], np.float16), DT.ZIL_DATATYPE_FLOAT_16,
     np.array([0x3C00, 0xC000], np.uint16)),
    (np.array([0x3F80, 0xC020], np.uint16), DT.ZIL_DATATYPE_BFLOAT_16, None),
    (np.array([-5, 7], np.int8), DT.ZIL_DATATYPE_SFIXED_POINT_8, None),
    (np.array([250, 7], np.uint8), DT.ZIL_DATATYPE_UFIXED_POINT_8, None),
    (np.array([-5, 7], np.int16), DT.ZIL_DATATYPE_SFIXED_POINT_16, None),
    (np.array([70000, 7], np.uint32), DT.ZIL_DATATYPE_UFIXED_POINT_32, None),
]


@pytest.mark.parametrize("array, data_type, expected", DTYPES)
def test_static_tensor_data_round_trip(array, data_type, expected):
    expected = array if expected is None else expected
    t = m.IrStaticTensor("w", list(array.shape), array, data_type)
    assert t.is_static() and t.is_static_tensor() and t.tensor_type() == "STATIC"
    assert t.dims() == list(array.shape) and t.data_type() == data_type
    assert t.get_data_size() == array.nbytes
    data = t.get_data()
    assert data.dtype == expected.dtype and np.array_equal(data, expected)
    # Copies both ways: neither the source nor the result shares memory with the tensor.
    array_before = array.copy()
    array.flat[0] = array.flat[1]
    data.flat[0] = data.flat[1]
    assert np.array_equal(t.get_data(), expected if expected is not array else array_before)


@pytest.mark.parametrize("array, expected", [
    (np.arange(8, dtype=np.float32)[::2], [0, 2, 4, 6]),                  # strided view
    (np.arange(4, dtype=np.float32).reshape(2, 2).T, [[0, 2], [1, 3]]),    # Fortran order
    (np.arange(4, dtype=">f4").reshape(2, 2), [[0, 1], [2, 3]]),          # big-endian
])
def test_static_tensor_takes_any_layout_in_logical_order(array, expected):
    t = m.IrStaticTensor("w", list(array.shape), array, DT.ZIL_DATATYPE_FLOAT_32)
    data = t.get_data()
    assert data.dtype == np.float32 and data.tolist() == expected


def test_static_tensor_refusals():
    f32 = DT.ZIL_DATATYPE_FLOAT_32
    assert error(ValueError, lambda: m.IrStaticTensor("w", [3], np.zeros(4, np.float32), f32)) == (
        "IrStaticTensor: Dims [3] of tensor w describe 12 bytes but the array holds 16")
    assert error(ValueError, lambda: m.IrStaticTensor("w", [2, 3], np.zeros(4, np.float32), f32)) \
        == "IrStaticTensor: Dims [2, 3] of tensor w describe 24 bytes but the array holds 16"
    assert error(ValueError, lambda: m.IrStaticTensor("s", [], np.zeros(2, np.float32), f32)) == (
        "IrStaticTensor: Dims [] of tensor s describe 4 bytes but the array holds 8")
    assert error(ValueError, lambda: m.IrStaticTensor("o", [1], np.array([None]), f32)) == (
        "IrStaticTensor: Arrays of Python objects cannot be taken as tensor data")
    for not_an_array in ([1.0, 2.0], None, 3.0):
        with pytest.raises(TypeError):
            m.IrStaticTensor("w", [2], not_an_array, f32)
    # The data type is the caller's: a wider one than the bytes hold is refused on reading.
    wide = m.IrStaticTensor("w", [2], np.zeros(2, np.int8), DT.ZIL_DATATYPE_INT_64)
    assert error(RuntimeError, wide.get_data) == (
        "staticTensorToNumpy: Tensor w holds 2 bytes of data but its dims need 16")
    assert error(RuntimeError, m.IrStaticTensor("d", [1], np.zeros(1), FLOAT_64).get_data) == (
        f"getNumpyType: Invalid tensor attribute datatype: {0x264}")


def test_a_scalar_constant_is_taken_alike_by_the_class_and_the_graph():
    scalar = np.array(2.5, np.float32)
    graph = m.IrGraph("g")
    graph.add_static_tensor("g", scalar)
    for tensor in (m.IrStaticTensor("c", [], scalar, DT.ZIL_DATATYPE_FLOAT_32),
                   graph.get_tensor("g")):
        assert tensor.dims() == [] and tensor.get_data_size() == 4
        assert tensor.get_data().shape == () and tensor.get_data() == 2.5


def test_static_tensor_of_no_elements():
    t = m.IrStaticTensor("e", [0], np.zeros(0, np.float32), DT.ZIL_DATATYPE_FLOAT_32)
    assert t.get_data_size() == 0 and t.get_data().shape == (0,)


def test_update_data_and_hash():
    t = m.IrStaticTensor("w", [2, 2], np.zeros(4, np.float32), DT.ZIL_DATATYPE_FLOAT_32)
    first = t.hash_data()
    assert t.hash_data() == first
    same = m.IrStaticTensor("v", [4], np.zeros(4, np.float32), DT.ZIL_DATATYPE_FLOAT_32)
    assert same.hash_data() == first  # the hash is over the data bytes

    t.update_data(np.array([1, 2, 3, 4], np.float64))  # cast to float32
    assert t.get_data().tolist() == [[1, 2], [3, 4]] and t.get_data().dtype == np.float32
    changed = m.IrStaticTensor("v", [4], np.arange(1, 5, dtype=np.float32), DT.ZIL_DATATYPE_FLOAT_32)
    assert t.hash_data() == changed.hash_data() != first  # new data, new hash
    t.update_data([[5, 6], [7, 8]])
    assert t.get_data().tolist() == [[5, 6], [7, 8]]
    t.update_data(np.arange(8, dtype=np.float32)[::2])  # a strided view is read in order
    assert t.get_data().tolist() == [[0, 2], [4, 6]]
    assert error(ValueError, lambda: t.update_data(np.zeros(5))) == (
        "updateData: Data sizes do not match; existing data size: 16 provided data size: 20\n")
    assert t.get_data().tolist() == [[0, 2], [4, 6]]


def test_update_data_keeps_the_data_type():
    t = m.IrStaticTensor("i", [2], np.array([1, 2], np.int32), DT.ZIL_DATATYPE_INT_32)
    t.update_data(np.array([1.0, 2.0], np.float32))
    assert t.data_type() == DT.ZIL_DATATYPE_INT_32
    assert t.get_data().view(np.float32).tolist() == [1.0, 2.0]


def test_context_static_and_transform_manager():
    t = m.IrStaticTensor("w", [1], np.zeros(1, np.float32), DT.ZIL_DATATYPE_FLOAT_32)
    assert t.transform_manager is None
    t.set_tensor_type_as_context_static()
    assert (t.ir_tensor_type(), t.tensor_type(), t.is_static_tensor()) == (
        "CONTEXT_STATIC", "STATIC", True)
    assert t.get_tensor_type() == TT.IR_TENSOR_TYPE_CONTEXT_STATIC
    with pytest.raises(AttributeError):
        t.transform_manager = m.TransformManager()


# ---- ExternalDataInfo -------------------------------------------------------------------------

def test_external_data_info():
    info = m.ExternalDataInfo("/tmp/w.bin", 8, 24, [2, 3], np.dtype("float32"))
    assert isinstance(info, m.ExternalDataInfo) and m.ExternalDataInfo.__doc__ is None
    m.ExternalDataInfo("w.bin", 0, 4, [2], np.dtype("uint16"))  # UINT_16, never BFLOAT_16
    for dtype in (np.dtype(">f4"), np.dtype("complex64"), np.dtype("U3")):
        assert error(ValueError, lambda: m.ExternalDataInfo("w", 0, 4, [1], dtype)) == (
            "Invalid NumPy data type")
    for args in [("w", -1, 4, [1], np.dtype("f4")), ("w", 0, 4, [-1], np.dtype("f4")),
                 ("w", 0, 4, [1], np.float32), ("w", 0, 4, [1], "float32")]:
        with pytest.raises(TypeError):
            m.ExternalDataInfo(*args)
