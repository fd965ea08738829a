"""PyIrStaticTensor and PyIrConstantTensor from Python."""
import os
import subprocess
import sys

import numpy as np
import pytest

import libPyGraphApi as m
from conftest import MODULE_DIR
from opclasses_support import error

DT = m.Zil_DataType_t


def named(tensor, name="c"):
    tensor.set_name(name)
    return tensor


# ---- PyIrStaticTensor -------------------------------------------------------------------------

def test_static_tensor_wrapper_reads_the_shared_tensor():
    tensor = m.IrStaticTensor("w", [2, 2], np.array([[1, 2], [3, 4]], np.float32),
                              DT.ZIL_DATATYPE_FLOAT_32)
    first, second = m.PyIrStaticTensor(tensor), m.PyIrStaticTensor(tensor)
    data = first.data()
    assert data.dtype == np.float32 and data.tolist() == [[1, 2], [3, 4]]
    data[0, 0] = 9  # an independent copy
    assert second.data()[0, 0] == 1 and second.data() is not second.data()
    assert (first.dims(), first.name(), first.data_type()) == ([2, 2], "w",
                                                               DT.ZIL_DATATYPE_FLOAT_32)
    assert first.is_static() and not first.is_quantized()
    # The encoding is the tensor's own record.
    first.get_encoding().encInfo.bw = 5
    assert tensor.get_encoding().encInfo.bw == 5 and second.get_encoding().encInfo.bw == 5


@pytest.mark.parametrize("array, data_type, size", [
    (np.zeros(2, np.uint8), DT.ZIL_DATATYPE_UFIXED_POINT_4, 1),
    (np.zeros(2, np.float16), DT.ZIL_DATATYPE_FLOAT_16, 2),
    (np.zeros(2, np.float32), DT.ZIL_DATATYPE_FLOAT_32, 4),
    (np.zeros(2, np.int64), DT.ZIL_DATATYPE_INT_64, 8),
])
def test_static_tensor_wrapper_element_size(array, data_type, size):
    wrapper = m.PyIrStaticTensor(m.IrStaticTensor("t", list(array.shape), array, data_type))
    assert wrapper.element_size() == size


def test_static_tensor_wrapper_refuses_none():
    assert error(ValueError, lambda: m.PyIrStaticTensor(None)) == (
        "PyIrStaticTensor: Invalid tensor")


def test_static_tensor_wrapper_encoding_view_outlives_the_wrapper():
    tensor = m.IrStaticTensor("w", [1], np.zeros(1, np.float32), DT.ZIL_DATATYPE_FLOAT_32)
    encoding = m.PyIrStaticTensor(tensor).get_encoding()
    del tensor
    import gc
    gc.collect()
    encoding.encInfo.bw = 3  # the view keeps its tensor alive
    assert encoding.encInfo.bw == 3


# ---- PyIrConstantTensor: external data ----------------------------------------------------------

@pytest.fixture
def data_file(tmp_path):
    """Writes bytes at an offset behind a filler and returns the path."""
    def write(payload, offset, name="data.bin"):
        path = tmp_path / name
        path.write_bytes(b"\xee" * offset + payload)
        return str(path)
    return write


@pytest.mark.parametrize("dtype", ["float32", "int32", "int64", "int8", "uint8", "int16",
                                   "uint16", "uint32", "uint64", "bool", "float64", "float16"])
@pytest.mark.parametrize("offset", [0, 13])
def test_external_constant_is_read_on_first_use(data_file, tmp_path, dtype, offset):
    values = (np.arange(6).reshape(2, 3) % 2 == 1) if dtype == "bool" else (
        np.arange(6).reshape(2, 3).astype(dtype))
    path = str(tmp_path / "late.bin")  # written only after the tensor exists
    tensor = m.PyIrConstantTensor(m.ExternalDataInfo(path, offset, values.nbytes, [2, 3],
                                                     np.dtype(dtype)))
    assert tensor.is_lazy_data() and tensor.dims == [2, 3] and tensor.dtype == np.dtype(dtype)
    assert data_file(values.tobytes(), offset, "late.bin") == path
    data = tensor.data
    assert data.dtype == np.dtype(dtype) and data.shape == (2, 3)
    assert np.array_equal(data, values) and not tensor.is_lazy_data()
    # Read once: the array object is kept, a later change of the file is not seen.
    data_file(b"\x00" * (offset + values.nbytes), 0, "late.bin")
    assert tensor.data is data and tensor.dims == [2, 3]


def test_external_float16_record_reads_half_precision_words(data_file):
    values = np.array([1.5, -2.0, 0.25, 65504], np.float16)
    path = data_file(values.tobytes(), 4)
    tensor = m.PyIrConstantTensor(m.ExternalDataInfo(path, 4, 8, [4], np.dtype("float16")))
    assert tensor.data.dtype == np.float16 and tensor.data.tolist() == values.tolist()


def test_failed_external_reads_leave_the_tensor_lazy(data_file, tmp_path):
    values = np.arange(6, dtype=np.float32)
    path = data_file(values.tobytes(), 16)
    short = m.PyIrConstantTensor(m.ExternalDataInfo(path, 16, 20, [2, 3], np.dtype("float32")))
    assert error(RuntimeError, lambda: short.data) == (
        "The length in m_extDataInfo doesn't match the tensor's data size.")
    assert short.is_lazy_data() and short.dims == [2, 3]

    missing = m.PyIrConstantTensor(
        m.ExternalDataInfo(str(tmp_path / "none.bin"), 0, 24, [2, 3], np.dtype("float32")))
    assert error(RuntimeError, lambda: missing.data) == "File not found"
    assert missing.is_lazy_data()

    beyond = m.PyIrConstantTensor(m.ExternalDataInfo(path, 24, 24, [2, 3], np.dtype("float32")))
    assert error(RuntimeError, lambda: beyond.data) == "Failed to read from file"
    assert beyond.is_lazy_data()
    data_file(b"\x00" * 24 + values.tobytes(), 0)  # the file grows: the read now succeeds
    assert beyond.data.tolist() == [[0, 1, 2], [3, 4, 5]] and not beyond.is_lazy_data()

    huge = m.PyIrConstantTensor(
        m.ExternalDataInfo(path, 0, 8, [2**40, 2**40, 2**40], np.dtype("float32")))
    assert error(RuntimeError, lambda: huge.data) == (
        "The length in m_extDataInfo doesn't match the tensor's data size.")


def test_incomplete_record_is_never_read(data_file):
    path = data_file(b"\x01" * 8, 0)
    tensor = m.PyIrConstantTensor(m.ExternalDataInfo(path, 0, 0, [2], np.dtype("float32")))
    assert tensor.is_lazy_data() and tensor.dims == [0] and tensor.dtype == np.float64
    data = tensor.data
    assert data.dtype == np.float64 and data.shape == (0,) and not tensor.is_lazy_data()


def test_reset_and_set_data(data_file):
    path = data_file(np.ones(2, np.float32).tobytes(), 0)
    lazy = m.PyIrConstantTensor(m.ExternalDataInfo(path, 0, 8, [2], np.dtype("float32")))
    lazy.reset_data()  # stays lazy, but the record can no longer be read
    assert lazy.is_lazy_data() and lazy.dims == [0]
    assert lazy.data.shape == (0,) and not lazy.is_lazy_data()

    lazy = m.PyIrConstantTensor(m.ExternalDataInfo(path, 0, 8, [2], np.dtype("float32")))
    replacement = np.arange(3, dtype=np.int16)
    lazy.set_data(replacement)
    assert not lazy.is_lazy_data() and lazy.data is replacement and lazy.dims == [3]
    assert not lazy.is_scalar()

    scalar = m.PyIrConstantTensor(np.float32(2))
    scalar.set_data(np.zeros(4))
    assert scalar.is_scalar()  # set_data keeps the flag
    scalar.reset_data()
    assert scalar.data.dtype == np.float64 and scalar.data.shape == (0,)
    assert not scalar.is_lazy_data()


# ---- PyIrConstantTensor: in memory --------------------------------------------------------------

def test_arrays_are_referenced_not_copied():
    array = np.zeros((2, 3), np.float32)
    tensor = m.PyIrConstantTensor(array)
    assert tensor.data is array and tensor.dims == [2, 3] and tensor.dtype == np.float32
    assert tensor.name == "" and not tensor.is_lazy_data() and not tensor.is_scalar()
    tensor.set_name("w")
    assert tensor.name == "w"


@pytest.mark.parametrize("value, dtype, scalar", [
    (3, np.int64, True),
    (2.5, np.float64, True),
    (True, np.bool_, True),
    (np.int8(3), np.int8, True),
    (np.float32(1.5), np.float32, True),
    (np.array(7, np.uint16), np.uint16, True),
    ([1, 2], np.int64, False),
    (np.zeros(1), np.float64, False),
])
def test_values_become_arrays(value, dtype, scalar):
    tensor = m.PyIrConstantTensor(value)
    assert tensor.data.dtype == dtype and tensor.is_scalar() == scalar
    assert tensor.dims == ([] if scalar else list(np.shape(value)))


def test_object_conversion_errors_pass_through():
    with pytest.raises(ValueError):
        m.PyIrConstantTensor([[1, 2], [3]])


def test_constructor_docstrings_in_order():
    doc = m.PyIrConstantTensor.__init__.__doc__
    texts = ["NumPy array", "ExternalDataInfo", "NumPy scalars", "float", "int", "double", "bool",
             "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t",
             "uint64_t"]
    positions = [doc.index(f"Constructor with {text}\n") for text in texts]
    assert positions == sorted(positions)
    assert m.PyIrConstantTensor.__doc__ == "Class for getting python tensor data"
    assert m.PyIrStaticTensor.__doc__ == "Class for getting python tensor data"


def test_clone_shares_array_and_transforms():
    source = named(m.PyIrConstantTensor(np.arange(4.0)), "w")
    copy = source.clone()
    assert copy.data is source.data and copy.name == "w" and copy == source
    copy.transform_manager.track_transform(m.TransformType.TRANSFORM_TRANSPOSE, {"perm": [0]})
    assert len(source.transform_manager.fetch_transforms()) == 1
    copy.set_name("other")
    assert source.name == "w"


@pytest.mark.parametrize("left, right, equal", [
    (np.array([1.0, 2.0]), np.array([1.0, 2.00001]), True),
    (np.array([1, 2], np.int32), np.array([1.0, 2.0]), True),
    (np.array([1.0, 2.0]), np.array([1.0, 2.1]), False),
    (np.array([1.0]), np.array([1.0, 2.0]), False),  # other sizes: unequal, no exception
    (np.zeros((2, 3)), np.zeros((3, 2)), False),  # same size, other shape
    (np.array([np.nan]), np.array([0.0]), False),
    (np.array([0.0]), np.array([np.nan]), False),
    (np.array([np.nan]), np.array([np.nan]), True),
    (np.array([np.inf]), np.array([np.inf]), True),
    (np.array([np.inf]), np.array([-np.inf]), False),
    (np.array([1.0]), np.array([np.inf]), False),
    (np.zeros((4, 4))[::2, ::2], np.zeros((2, 2)), True),  # strided views compare by value
    (np.float64(1.0), np.array([1.0]), False),
])
def test_equality(left, right, equal):
    a, b = named(m.PyIrConstantTensor(left)), named(m.PyIrConstantTensor(right))
    assert (a == b) is equal and (b == a) is equal


def test_equality_compares_names_flags_and_records(data_file):
    assert not named(m.PyIrConstantTensor(np.zeros(2)), "a") == named(
        m.PyIrConstantTensor(np.zeros(2)), "b")
    scalar_flag = named(m.PyIrConstantTensor(np.zeros(2)))
    scalar_flag.set_scalar(True)
    assert not scalar_flag == named(m.PyIrConstantTensor(np.zeros(2)))
    path = data_file(np.zeros(2, np.float32).tobytes(), 0)
    info = m.ExternalDataInfo(path, 0, 8, [2], np.dtype("float32"))
    lazy, also_lazy = named(m.PyIrConstantTensor(info)), named(m.PyIrConstantTensor(info))
    assert lazy == also_lazy  # records and placeholders, nothing read
    assert also_lazy.is_lazy_data()
    other_record = named(m.PyIrConstantTensor(m.ExternalDataInfo(path, 0, 8, [2],
                                                                 np.dtype("int32"))))
    assert not lazy == other_record
    loaded = also_lazy.clone()
    loaded.data
    assert not lazy == loaded
    with pytest.raises(TypeError):
        lazy == 1
    with pytest.raises(TypeError):
        hash(lazy)


# ---- PyIrConstantTensor: unsafe inputs ----------------------------------------------------------

class ReplacesOtherData:
    """An element whose conversion to float gives the other tensor shorter data."""

    def __init__(self, other):
        self.other = other

    def __float__(self):
        self.other.set_data(np.zeros(1))
        return 0.0


def test_equality_compares_the_converted_arrays_only():
    # The object array is converted first (left side) or second (right side); its conversion
    # shortens the float64 data of the other tensor, which must never be read past. Only the two
    # converted arrays are compared: the left one converted before the change or the right one
    # converted after it.
    for object_first, equal in ((True, False), (False, True)):
        plain = named(m.PyIrConstantTensor(np.zeros(64)))
        objects = np.empty(64, object)
        objects[:] = 0.0
        objects[0] = ReplacesOtherData(plain)
        tricky = named(m.PyIrConstantTensor(objects))
        assert (tricky == plain if object_first else plain == tricky) is equal
        assert plain.data.shape == (1,)
    # Data replaced by an array of the same shape compare by the converted values.
    plain = named(m.PyIrConstantTensor(np.zeros(1)))
    same = np.empty(1, object)
    same[0] = ReplacesOtherData(plain)
    assert named(m.PyIrConstantTensor(same)) == plain


@pytest.mark.parametrize("offset", [1, 3, 4])
def test_equality_reads_unaligned_float64(offset):
    raw = np.zeros(8 * 5 + offset, np.uint8)
    unaligned = raw[offset:].view(np.float64)
    unaligned[:] = [1.0, -2.5, np.nan, 4.0, 1e300]
    assert not unaligned.flags.aligned or offset == 0
    tensor = named(m.PyIrConstantTensor(unaligned))
    assert tensor.data is unaligned
    assert tensor == named(m.PyIrConstantTensor(np.array([1.0, -2.5, np.nan, 4.0, 1e300])))
    assert not tensor == named(m.PyIrConstantTensor(np.array([1.0, -2.5, np.nan, 4.0, 1e299])))
    assert tensor == named(m.PyIrConstantTensor(unaligned.copy()))


def test_external_data_of_a_fifo_or_directory_is_refused_without_opening(tmp_path):
    # A FIFO with no writer would block the open forever (holding the interpreter lock): run the
    # read in a child process bounded in time.
    fifo = tmp_path / "pipe"
    os.mkfifo(fifo)
    code = (f"import sys; sys.path.insert(0, {str(MODULE_DIR)!r})\n"
            "import numpy as np, libPyGraphApi as m\n"
            "for path in sys.argv[1:]:\n"
            "    t = m.PyIrConstantTensor(m.ExternalDataInfo(path, 0, 8, [2], np.dtype('float32')))\n"
            "    try:\n"
            "        t.data\n"
            "    except RuntimeError as e:\n"
            "        print(type(e).__name__, e, t.is_lazy_data())\n")
    result = subprocess.run([sys.executable, "-c", code, str(fifo), str(tmp_path)],
                            capture_output=True, text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    assert result.stdout == "RuntimeError Failed to read from file True\n" * 2
