import numpy as np
import pytest

import libPyGraphApi as g

NAN_LOW_PAYLOAD = np.array([0x7F800001, 0xFF800001], dtype=np.uint32).view(np.float32)


@pytest.mark.parametrize(
    "values, expected",
    [
        ([1.0, -2.0, 65504.0, 65520.0, 6e-8, 1e-8, -0.0],
         [0x3C00, 0xC000, 0x7BFF, 0x7C00, 0x0001, 0x0000, 0x8000]),
        ([np.nan, -np.nan, np.inf, -np.inf], [0x7E00, 0xFE00, 0x7C00, 0xFC00]),
        ([2049.0, 2051.0], [0x6800, 0x6802]),  # ties round to even
        ([], []),
    ],
)
def test_fp16_conversion(values, expected):
    out = g.IrUtils().buffer_fp32_to_fp16(np.array(values, dtype=np.float32))
    assert out.dtype == np.uint16
    assert out.tolist() == expected


@pytest.mark.parametrize(
    "values, expected",
    [
        ([1.0, np.array([0x3F80C000], np.uint32).view(np.float32)[0], -2.5],
         [0x3F80, 0x3F80, 0xC020]),  # truncated, not rounded
        (NAN_LOW_PAYLOAD, [0x7FC0, 0xFFC0]),  # NaN stays NaN
        ([np.inf, -np.inf], [0x7F80, 0xFF80]),
    ],
)
def test_bf16_conversion(values, expected):
    out = g.IrUtils().buffer_fp32_to_bf16(np.array(values, dtype=np.float32))
    assert out.dtype == np.uint16
    assert out.tolist() == expected


def test_conversions_cast_inputs_and_copy_strided_views():
    utils = g.IrUtils()
    assert utils.buffer_fp32_to_fp16([1, 2]).tolist() == [0x3C00, 0x4000]
    strided = np.arange(6, dtype=np.float32)[::2]
    assert utils.buffer_fp32_to_fp16(strided).tolist() == [0x0000, 0x4000, 0x4400]


def test_conversions_read_unaligned_buffers():
    raw = np.zeros(4 * 3 + 1, np.uint8)
    unaligned = raw[1:].view(np.float32)  # contiguous, one byte off alignment
    unaligned[:] = [1.0, -2.0, 65504.0]
    assert unaligned.ctypes.data % 4 != 0
    utils = g.IrUtils()
    assert utils.buffer_fp32_to_fp16(unaligned).tolist() == [0x3C00, 0xC000, 0x7BFF]
    assert utils.buffer_fp32_to_bf16(unaligned).tolist() == [0x3F80, 0xC000, 0x477F]


@pytest.mark.parametrize("method, text", [
    ("buffer_fp32_to_fp16", "bufferFp32ToFp16: Number of dimensions must be one"),
    ("buffer_fp32_to_bf16", "bufferFp32ToBf16: Number of dimensions must be one"),
])
def test_conversions_refuse_other_ranks(method, text):
    with pytest.raises(RuntimeError) as info:
        getattr(g.IrUtils(), method)(np.zeros((2, 2), np.float32))
    assert str(info.value) == text


@pytest.mark.parametrize("name, expected", [
    ("conv-1/weight", "conv_1_weight"), ("1x", "_1x"), ("", "_"), ("ok_1", "ok_1"),
])
def test_sanitize_name(name, expected):
    assert g.IrUtils().sanitize_name(name) == expected


def test_irutils_methods_need_an_instance_and_carry_docstrings():
    with pytest.raises(TypeError):
        g.IrUtils.sanitize_name("x")
    doc = g.IrUtils.sanitize_name.__doc__
    assert doc.splitlines()[0].startswith("sanitize_name(self")
    assert "old_name" in doc.splitlines()[0]
    assert "Do name string sanitize to meet c++ variable name requirements." in doc
    assert g.IrUtils.__doc__ == "Class for constructing and getting data from C++ Ir graphs"
