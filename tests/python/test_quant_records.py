"""Quantization and sparse records: fields, defaults, constructors and by-reference fields."""
import gc

import pytest

import libPyGraphApi as m
from binding_signatures import overloads, signature

QE = m.Zil_QuantizationEncoding_t
MAP = m.Zil_QuantizationEncodingMapping_t

# class: [(field, default)] in registration order
RECORDS = {
    "IrQuantizationEncodingInfo": [
        ("bw", 0), ("min", 0.0), ("max", 0.0), ("scale", 0.0), ("offset", 0.0),
        ("is_symmetric", False), ("is_fixed_point", True),
        ("mapping", MAP.ZIL_QUANTIZATION_ENCODING_MAPPING_STANDARD_SYMMETRIC)],
    "IrAxisQuantizationEncodingInfo": [("axis", 0), ("encInfos", [])],
    "IrBQEncodingInfo": [("axis", 0), ("blockAxis", 0), ("blockSize", 0), ("encInfos", [])],
    "IrLPBQEncodingInfo": [
        ("axis", 0), ("encInfos", []), ("numBlocksPerAxis", 0), ("blockSize", 0),
        ("blockScaleBitwidth", 0), ("blocksScale8", []), ("blocksScale16", [])],
    "IrVectorEncodingInfo": [
        ("axis", 0), ("encInfos", []), ("rowsPerBlock", 0), ("columnsPerBlock", 0),
        ("rowAxis", 0), ("columnAxis", 0), ("vectorDimension", 0), ("vectorStride", 0),
        ("indexBitwidth", 0)],
    "IrArrayOfEncodingInfo": [
        ("quantizationEncoding", QE.ZIL_QUANTIZATION_ENCODING_UNDEFINED),
        ("vectorElements", []), ("indexTensor", None)],
    "IrMicroscalingEncodingInfo": [
        ("valueEncoding", m.ZIL_FLOAT_ENCODING_UNDEFINED), ("blockRank", 0),
        ("blockDimensions", []), ("blockCount", 0), ("scaleDataType", m.ZIL_DATATYPE_UNDEFINED),
        ("blockScales8", []), ("blockScalesFloat", [])],
    "IrQuantizationInfo": [
        ("type", QE.ZIL_QUANTIZATION_ENCODING_UNDEFINED), ("overridden", False),
        ("zilDefinition", 0x7FFFFFFF), ("encInfo", None), ("axisEncInfo", None),
        ("bqEncInfo", None), ("lpbqEncInfo", None), ("vectorEncInfo", None),
        ("arrayOfEncInfo", None), ("microScalingEncInfo", None)],
    "IrSparseHybridCooInfo": [("numSpecifiedElements", 1), ("numSparseDimensions", 1)],
    "IrSparseParamsInfo": [("layout", m.ZIL_SPARSE_LAYOUT_UNDEFINED), ("cooInfo", None)],
}


@pytest.mark.parametrize("name", list(RECORDS))
def test_record_fields_and_defaults(name):
    cls = getattr(m, name)
    assert cls.__doc__ is None
    fields = [k for k, v in vars(cls).items() if isinstance(v, property)]
    assert fields == [field for field, _ in RECORDS[name]]
    record = cls()
    for field, default in RECORDS[name]:
        # indexTensor converts once the tensor classes are registered.
        if default is not None or (field == "indexTensor" and hasattr(m, "IrTensor")):
            assert getattr(record, field) == default, field
        assert vars(cls)[field].fset is not None, field
    with pytest.raises(AttributeError):
        record.no_such_field = 1  # no dynamic attributes
    assert record != cls()  # identity equality


def test_encoding_info_constructors():
    e = m.IrQuantizationEncodingInfo(8, -1.0, 1.0)
    assert (e.bw, e.min, e.max, e.scale, e.offset, e.is_symmetric, e.is_fixed_point) == (
        8, -1.0, 1.0, 0.0, 0.0, False, True)
    e = m.IrQuantizationEncodingInfo(bw=4, min=-2.0, max=2.0, scale=0.5, offset=-3.0,
                                     is_symmetric=True, is_fixed_point=False)
    assert (e.bw, e.min, e.max, e.scale, e.offset, e.is_symmetric, e.is_fixed_point) == (
        4, -2.0, 2.0, 0.5, -3.0, True, False)
    assert e.mapping == MAP.ZIL_QUANTIZATION_ENCODING_MAPPING_STANDARD_SYMMETRIC
    assert m.IrQuantizationEncodingInfo(64, 5.0, -5.0).bw == 64  # no value checks
    assert [names for names, _ in overloads(m.IrQuantizationEncodingInfo.__init__)] == [
        ["self"], ["self", "bw", "min", "max"],
        ["self", "bw", "min", "max", "scale", "offset", "is_symmetric", "is_fixed_point"]]


@pytest.mark.parametrize("bw, kind", [
    (4, QE.ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET), (1, QE.ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET),
    (7, QE.ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET), (8, QE.ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET),
    (0, QE.ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET)])
def test_quantization_info_from_encoding(bw, kind):
    info = m.IrQuantizationInfo(m.IrQuantizationEncodingInfo(bw, 0.0, 1.0))
    assert info.type == kind
    assert info.encInfo.bw == bw
    assert info.overridden is False
    assert info.zilDefinition == 1  # defined
    assert [names for names, _ in overloads(m.IrQuantizationInfo.__init__)] == [
        ["self"], ["self", "arg0"]]


def test_sparse_records():
    coo = m.IrSparseHybridCooInfo(4, 2)
    assert (coo.numSpecifiedElements, coo.numSparseDimensions) == (4, 2)
    params = m.IrSparseParamsInfo(coo)
    assert params.layout == m.ZIL_SPARSE_LAYOUT_HYBRID_COO
    assert (params.cooInfo.numSpecifiedElements, params.cooInfo.numSparseDimensions) == (4, 2)
    coo.numSpecifiedElements = 9  # the record holds a copy
    assert params.cooInfo.numSpecifiedElements == 4
    assert [names for names, _ in overloads(m.IrSparseHybridCooInfo.__init__)] == [
        ["self"], ["self", "arg0", "arg1"]]


# owner class, record field, a field of the record and a new value for it
BY_REFERENCE = [
    ("IrQuantizationInfo", "encInfo", "bw", 8),
    ("IrQuantizationInfo", "axisEncInfo", "axis", 3),
    ("IrQuantizationInfo", "bqEncInfo", "blockSize", 32),
    ("IrQuantizationInfo", "lpbqEncInfo", "blockScaleBitwidth", 4),
    ("IrQuantizationInfo", "vectorEncInfo", "rowAxis", -1),
    ("IrQuantizationInfo", "arrayOfEncInfo", "quantizationEncoding",
     QE.ZIL_QUANTIZATION_ENCODING_VECTOR),
    ("IrQuantizationInfo", "microScalingEncInfo", "blockCount", 6),
    ("IrSparseParamsInfo", "cooInfo", "numSparseDimensions", 3),
]


@pytest.mark.parametrize("owner, field, inner, value", BY_REFERENCE)
def test_record_fields_are_references_into_their_owner(owner, field, inner, value):
    info = getattr(m, owner)()
    setattr(getattr(info, field), inner, value)
    assert getattr(getattr(info, field), inner) == value
    # The reference keeps its owner alive.
    record = getattr(info, field)
    del info
    gc.collect()
    setattr(record, inner, value)
    assert getattr(record, inner) == value


def test_assigning_a_record_field_copies_it():
    info = m.IrQuantizationInfo()
    enc = m.IrQuantizationEncodingInfo(16, 0.0, 2.0)
    info.encInfo = enc
    enc.bw = 2
    assert info.encInfo.bw == 16


def test_list_fields_copy_both_ways():
    axis = m.IrAxisQuantizationEncodingInfo()
    e = m.IrQuantizationEncodingInfo(8, 0.0, 1.0)
    axis.encInfos.append(e)
    assert axis.encInfos == []
    axis.encInfos = axis.encInfos + [e]
    assert [x.bw for x in axis.encInfos] == [8]
    e.bw = 4
    assert axis.encInfos[0].bw == 8
    mx = m.IrMicroscalingEncodingInfo()
    mx.blockScalesFloat = [0.1, 2.0]
    assert mx.blockScalesFloat == pytest.approx([0.1, 2.0]) and mx.blockScalesFloat[0] != 0.1
    mx.blockDimensions = [1, 32]
    assert mx.blockDimensions == [1, 32]


def test_array_of_elements_keep_only_the_active_record():
    element = m.IrQuantizationInfo(m.IrQuantizationEncodingInfo(8, 0.0, 1.0))
    element.axisEncInfo.axis = 5  # not the active record of a scale-offset info
    array = m.IrArrayOfEncodingInfo()
    array.vectorElements = [element]
    (copy,) = array.vectorElements
    assert copy.type == QE.ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET
    assert copy.encInfo.bw == 8
    assert copy.axisEncInfo.axis == 0


def test_floats_take_the_field_width():
    e = m.IrQuantizationEncodingInfo()
    e.offset = 0.1
    assert e.offset == 0.1
    e.scale = 0.1
    assert e.scale != 0.1 and e.scale == pytest.approx(0.1)


# record, field, refused value
REFUSED = [
    ("IrQuantizationEncodingInfo", "bw", -1), ("IrQuantizationEncodingInfo", "bw", 2**32),
    ("IrQuantizationEncodingInfo", "mapping", 0), ("IrVectorEncodingInfo", "rowAxis", 200),
    ("IrVectorEncodingInfo", "vectorStride", -1), ("IrLPBQEncodingInfo", "blockScaleBitwidth", 256),
    ("IrLPBQEncodingInfo", "blocksScale16", [70000]), ("IrLPBQEncodingInfo", "blocksScale8", 5),
    ("IrQuantizationInfo", "type", 0), ("IrAxisQuantizationEncodingInfo", "encInfos", [1]),
    ("IrMicroscalingEncodingInfo", "scaleDataType", 0x232),
]


@pytest.mark.parametrize("name, field, value", REFUSED)
def test_field_conversions_are_checked(name, field, value):
    record = getattr(m, name)()
    before = getattr(record, field)
    with pytest.raises(TypeError):
        setattr(record, field, value)
    assert getattr(record, field) == before or isinstance(before, list)


def test_definition_kind_reads_and_writes_as_integer():
    info = m.IrQuantizationInfo()
    info.zilDefinition = 0
    assert info.zilDefinition == 0
    with pytest.raises(ValueError) as error:
        info.zilDefinition = 2
    assert str(error.value) == (
        "zilDefinition: Invalid definition kind 2; expected 0, 1 or 2147483647")
    assert info.zilDefinition == 0


@pytest.mark.parametrize("name", list(RECORDS))
def test_field_signatures_show_self(name):
    for field, _ in RECORDS[name]:
        accessors = vars(getattr(m, name))[field]
        assert signature(accessors.fget) == (["self"], ""), field
        assert signature(accessors.fset) == (["self", "arg0"], ""), field
