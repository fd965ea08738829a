import pytest

import libPyGraphApi as m

DT = m.Zil_DataType_t

# member: (bit width, is_int, is_float, is_signed_quant, is_unsigned_quant)
DATA_TYPES = {
    "ZIL_DATATYPE_UNDEFINED": (0, False, False, False, False),
    "ZIL_DATATYPE_INT_8": (8, True, False, False, False),
    "ZIL_DATATYPE_INT_16": (16, True, False, False, False),
    "ZIL_DATATYPE_INT_32": (32, True, False, False, False),
    "ZIL_DATATYPE_INT_64": (64, True, False, False, False),
    "ZIL_DATATYPE_UINT_8": (8, True, False, False, False),
    "ZIL_DATATYPE_UINT_16": (16, True, False, False, False),
    "ZIL_DATATYPE_UINT_32": (32, True, False, False, False),
    "ZIL_DATATYPE_UINT_64": (64, True, False, False, False),
    "ZIL_DATATYPE_FLOAT_4": (4, False, False, False, False),
    "ZIL_DATATYPE_FLOAT_8": (8, False, False, False, False),
    "ZIL_DATATYPE_FLOAT_16": (16, False, True, False, False),
    "ZIL_DATATYPE_BFLOAT_16": (16, False, True, False, False),
    "ZIL_DATATYPE_FLOAT_32": (32, False, True, False, False),
    "ZIL_DATATYPE_SFIXED_POINT_2": (2, False, False, True, False),
    "ZIL_DATATYPE_SFIXED_POINT_4": (4, False, False, True, False),
    "ZIL_DATATYPE_SFIXED_POINT_8": (8, False, False, True, False),
    "ZIL_DATATYPE_SFIXED_POINT_16": (16, False, False, True, False),
    "ZIL_DATATYPE_SFIXED_POINT_32": (32, False, False, True, False),
    "ZIL_DATATYPE_UFIXED_POINT_2": (2, False, False, False, True),
    "ZIL_DATATYPE_UFIXED_POINT_4": (4, False, False, False, True),
    "ZIL_DATATYPE_UFIXED_POINT_8": (8, False, False, False, True),
    "ZIL_DATATYPE_UFIXED_POINT_16": (16, False, False, False, True),
    "ZIL_DATATYPE_UFIXED_POINT_32": (32, False, False, False, True),
    "ZIL_DATATYPE_BOOL_8": (8, False, False, False, False),
    "ZIL_DATATYPE_STRING": (0, False, False, False, False),
}


@pytest.mark.parametrize("name", list(DATA_TYPES))
def test_data_type_functions(name):
    member = DT.__members__[name]
    bits, is_int, is_float, is_signed, is_unsigned = DATA_TYPES[name]
    assert m.get_dtype_bw(member) == bits
    assert m.is_int_dtype(member) is is_int
    assert m.is_float_dtype(member) is is_float
    assert m.is_signed_quant_dtype(member) is is_signed
    assert m.is_unsigned_quant_dtype(member) is is_unsigned


def test_codes_without_member():
    int4 = DT(0x04)
    assert int4.name == "???"
    assert m.get_dtype_bw(int4) == 4
    assert m.is_int_dtype(int4)
    assert m.is_float_dtype(DT(0x264))
    assert m.get_dtype_bw(DT(0x264)) == 64
    assert m.get_dtype_bw(DT(0x999)) == 0


@pytest.mark.parametrize("fn", [m.get_dtype_bw, m.is_float_dtype, m.is_signed_quant_dtype,
                                m.is_unsigned_quant_dtype, m.is_int_dtype])
@pytest.mark.parametrize("arg", [562, None, "ZIL_DATATYPE_FLOAT_32", m.AxisFormat.NCHW])
def test_functions_take_members_only(fn, arg):
    with pytest.raises(TypeError):
        fn(arg)
