"""Views of tensors' quantization records: get_encoding of IrTensor and of PyIrStaticTensor.

A view refers to the tensor's own record: writes through it (and through the views of its nested
records) change the tensor. Reading costs no memory for good: a tensor without a record of its
own gets one only for as long as a view of it lives, and keeps it only when something was written.
"""
import ctypes
import gc
import math

import numpy as np
import pytest

import libPyGraphApi as m

DT = m.Zil_DataType_t
UNDEFINED = m.ZIL_QUANTIZATION_ENCODING_UNDEFINED


def plain_tensor():
    return m.IrTensor("t", [1, 3])


def static_tensor():
    return m.IrStaticTensor("w", [2], np.zeros(2, np.float32), DT.ZIL_DATATYPE_FLOAT_32)


# Each road: (the tensor, the object get_encoding is asked of).
ROADS = {
    "IrTensor": lambda: (lambda t: (t, t))(plain_tensor()),
    "IrStaticTensor": lambda: (lambda t: (t, t))(static_tensor()),
    "PyIrStaticTensor": lambda: (lambda t: (t, m.PyIrStaticTensor(t)))(static_tensor()),
}


@pytest.fixture(params=list(ROADS))
def road(request):
    return ROADS[request.param]()


def set_axis(encoding):
    encoding.axisEncInfo.axis = 3


def set_negative_zero(encoding):
    encoding.encInfo.scale = -0.0


# Writes through a view that dies at once: each stays the tensor's, also in a record that is not
# the active one and for values a numeric comparison would take for the default.
WRITES = [
    ("overridden", lambda e: setattr(e, "overridden", True), lambda e: e.overridden is True),
    ("nested", lambda e: setattr(e.encInfo, "bw", 8), lambda e: e.encInfo.bw == 8),
    ("kind", lambda e: setattr(e, "type", m.ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET),
     lambda e: e.type == m.ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET),
    ("inactive record", set_axis, lambda e: e.axisEncInfo.axis == 3),
    ("negative zero", set_negative_zero, lambda e: math.copysign(1.0, e.encInfo.scale) == -1.0),
    ("definition", lambda e: setattr(e, "zilDefinition", 1), lambda e: e.zilDefinition == 1),
]


@pytest.mark.parametrize("write, written", [w[1:] for w in WRITES], ids=[w[0] for w in WRITES])
def test_a_write_through_a_passing_view_stays(road, write, written):
    tensor, source = road
    write(source.get_encoding())
    gc.collect()
    assert written(source.get_encoding())
    assert written(tensor.get_encoding())
    # Another tensor, and the default every fresh tensor reads, are untouched.
    assert not written(plain_tensor().get_encoding())
    assert not written(static_tensor().get_encoding())


def test_one_view_per_record_and_one_record_per_tensor(road):
    tensor, source = road
    view = source.get_encoding()
    assert source.get_encoding() is view and tensor.get_encoding() is view
    other = plain_tensor().get_encoding()
    assert other is not view
    view.overridden = True
    assert not other.overridden


def test_a_nested_view_keeps_the_record(road):
    tensor, source = road
    nested = source.get_encoding().encInfo
    gc.collect()
    nested.bw = 4
    del nested
    gc.collect()
    assert tensor.get_encoding().encInfo.bw == 4


def test_a_view_passed_back_to_its_tensor(road):
    tensor, source = road
    view = source.get_encoding()
    view.encInfo = m.IrQuantizationEncodingInfo(8, -1.0, 1.0)
    view.type = m.ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET
    tensor.set_encoding(DT.ZIL_DATATYPE_FLOAT_32, view)  # the record assigned to itself
    assert tensor.get_encoding().encInfo.bw == 8
    other = plain_tensor()
    other.set_encoding(DT.ZIL_DATATYPE_FLOAT_32, view)  # a copy
    other.get_encoding().encInfo.bw = 4
    assert view.encInfo.bw == 8


class MallocInfo(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in (
        "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks",
        "fordblks", "keepcost")]


def allocated_bytes():
    """Bytes the C allocator has handed out and not taken back, or None where it cannot say."""
    try:
        mallinfo2 = ctypes.CDLL(None).mallinfo2
    except AttributeError:
        return None
    mallinfo2.restype = MallocInfo
    gc.collect()
    info = mallinfo2()
    return info.uordblks + info.hblkhd


def allocator_reports():
    """Whether allocated_bytes sees a block of 64 KB (not under the sanitizers' allocator)."""
    libc = ctypes.CDLL(None)
    libc.malloc.restype = ctypes.c_void_p
    libc.free.argtypes = [ctypes.c_void_p]
    before = allocated_bytes()
    if before is None:
        return False
    block = libc.malloc(1 << 16)
    grown = allocated_bytes() - before
    libc.free(block)
    return grown >= 1 << 16


def test_reading_every_encoding_keeps_no_memory():
    if not allocator_reports():
        pytest.skip("the C allocator does not report what it has handed out")
    count = 2000
    tensors = [plain_tensor() for _ in range(count // 2)]
    tensors += [static_tensor() for _ in range(count // 2)]
    wrappers = [m.PyIrStaticTensor(t) for t in tensors[count // 2:]]
    # The binding layer's tables of live objects grow to hold this many views once; that comes
    # first.
    warm = [t.get_encoding() for t in tensors] + [w.get_encoding() for w in wrappers]
    del warm
    before = allocated_bytes()
    for t in tensors:
        encoding = t.get_encoding()
        assert encoding.type == UNDEFINED and encoding.encInfo.bw == 0
    for w in wrappers:
        assert not w.get_encoding().overridden
    held = [t.get_encoding() for t in tensors]  # views held together, then dropped
    del held, encoding
    grown = allocated_bytes() - before
    # A record of its own costs some 400 bytes per tensor.
    assert grown < 16 * count
    # A write keeps the record: the same pass with a write costs a record per tensor.
    for t in tensors:
        t.get_encoding().overridden = True
    assert allocated_bytes() - before > 200 * count
