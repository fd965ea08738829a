import pickle

import pytest

import libPyGraphApi as m

U32 = 0xFFFFFFFF
UNDEF = 0x7FFFFFFF

# name: (strict equality, exported to the module, docstring, members in registration order)
ENUMS = {
    "AxisFormat": (True, True, None, [
        ("NCDHW", 0), ("NDHWC", 1), ("NCHW", 2), ("NHWC", 3), ("NCF", 4), ("NFC", 5),
        ("TNF", 6), ("NTF", 7), ("NF", 8), ("NC", 9), ("ANY", 10), ("NONTRIVIAL", 11),
        ("DHWIO", 12), ("DHWOI", 13), ("IODHW", 14), ("OIDHW", 15), ("HWIO", 16),
        ("HWOI", 17), ("IOHW", 18), ("OIHW", 19), ("FIO", 20), ("FOI", 21), ("IOF", 22),
        ("OIF", 23), ("NOT_YET_DEFINED", U32)]),
    "InputType": (True, False, None, [
        ("IR_INPUT_TYPE_IMAGE", 0), ("IR_INPUT_TYPE_DEFAULT", 1), ("IR_INPUT_TYPE_OPAQUE", 2)]),
    "Zil_DataType_t": (False, True, None, [
        ("ZIL_DATATYPE_UNDEFINED", UNDEF), ("ZIL_DATATYPE_INT_8", 0x08),
        ("ZIL_DATATYPE_INT_16", 0x16), ("ZIL_DATATYPE_INT_32", 0x32),
        ("ZIL_DATATYPE_INT_64", 0x64), ("ZIL_DATATYPE_UINT_8", 0x108),
        ("ZIL_DATATYPE_UINT_16", 0x116), ("ZIL_DATATYPE_UINT_32", 0x132),
        ("ZIL_DATATYPE_UINT_64", 0x164), ("ZIL_DATATYPE_FLOAT_4", 0x204),
        ("ZIL_DATATYPE_FLOAT_8", 0x208), ("ZIL_DATATYPE_FLOAT_16", 0x216),
        ("ZIL_DATATYPE_BFLOAT_16", 0x226), ("ZIL_DATATYPE_FLOAT_32", 0x232),
        ("ZIL_DATATYPE_SFIXED_POINT_2", 0x302), ("ZIL_DATATYPE_SFIXED_POINT_4", 0x304),
        ("ZIL_DATATYPE_SFIXED_POINT_8", 0x308), ("ZIL_DATATYPE_SFIXED_POINT_16", 0x316),
        ("ZIL_DATATYPE_SFIXED_POINT_32", 0x332), ("ZIL_DATATYPE_UFIXED_POINT_2", 0x402),
        ("ZIL_DATATYPE_UFIXED_POINT_4", 0x404), ("ZIL_DATATYPE_UFIXED_POINT_8", 0x408),
        ("ZIL_DATATYPE_UFIXED_POINT_16", 0x416), ("ZIL_DATATYPE_UFIXED_POINT_32", 0x432),
        ("ZIL_DATATYPE_BOOL_8", 0x508), ("ZIL_DATATYPE_STRING", 0x608)]),
    "IrTensorType": (False, True, None, [
        ("IR_TENSOR_TYPE_APP_WRITE", 0), ("IR_TENSOR_TYPE_APP_READ", 1),
        ("IR_TENSOR_TYPE_APP_READWRITE", 2), ("IR_TENSOR_TYPE_NATIVE", 3),
        ("IR_TENSOR_TYPE_STATIC", 4), ("IR_TENSOR_TYPE_NULL", 5),
        ("IR_TENSOR_TYPE_CONTEXT_STATIC", 0x70000000), ("IR_TENSOR_TYPE_UNDEFINED", UNDEF)]),
    "Zil_ParamType_t": (False, True, None, [
        ("ZIL_PARAMTYPE_SCALAR", 0), ("ZIL_PARAMTYPE_TENSOR", 1)]),
    "Zil_SparseLayoutType_t": (False, True, None, [
        ("ZIL_SPARSE_LAYOUT_HYBRID_COO", 0), ("ZIL_SPARSE_LAYOUT_UNDEFINED", UNDEF)]),
    "IrAttrUsageType": (True, True, None, [
        ("IR_ATTR_USAGE_INVALID", 0), ("IR_ATTR_USAGE_CORE", 1),
        ("IR_ATTR_USAGE_SUPPLEMENTAL", 2), ("IR_ATTR_USAGE_LEGACY", 3)]),
    "Zil_QuantizationEncoding_t": (False, True, None, [
        ("ZIL_QUANTIZATION_ENCODING_UNDEFINED", UNDEF),
        ("ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET", 0),
        ("ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET", 1),
        ("ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET", 2),
        ("ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET", 3),
        ("ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED", 8),
        ("ZIL_QUANTIZATION_ENCODING_BLOCK", 4),
        ("ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK", 11),
        ("ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION", 5),
        ("ZIL_QUANTIZATION_ENCODING_VECTOR", 6),
        ("ZIL_QUANTIZATION_ENCODING_ARRAY_OF", 13),
        ("ZIL_QUANTIZATION_ENCODING_MICROSCALING", 12)]),
    "Zil_QuantizationEncodingMapping_t": (False, True, None, [
        ("ZIL_QUANTIZATION_ENCODING_MAPPING_UNDEFINED", UNDEF),
        ("ZIL_QUANTIZATION_ENCODING_MAPPING_STANDARD_SYMMETRIC", 0),
        ("ZIL_QUANTIZATION_ENCODING_MAPPING_ASYMMETRIC_PLUS_ONE", 1),
        ("ZIL_QUANTIZATION_ENCODING_MAPPING_LINEAR_SYMMETRIC_EXCLUDE_ZERO", 2)]),
    "Zil_BlockwiseExpansionBlockScaleStorageType_t": (False, True, None, [
        ("ZIL_BLOCKWISE_EXPANSION_BITWIDTH_SCALE_STORAGE_8", 0),
        ("ZIL_BLOCKWISE_EXPANSION_BITWIDTH_SCALE_STORAGE_16", 1),
        ("ZIL_BLOCKWISE_EXPANSION_BITWIDTH_SCALE_STORAGE_UNDEFINED", UNDEF)]),
    "Zil_FloatEncoding_t": (False, True, None, [
        ("ZIL_FLOAT_ENCODING_MXFP8_E5M2", 0), ("ZIL_FLOAT_ENCODING_MXFP8_E4M3", 1),
        ("ZIL_FLOAT_ENCODING_MXFP6_E3M2", 2), ("ZIL_FLOAT_ENCODING_MXFP6_E2M3", 3),
        ("ZIL_FLOAT_ENCODING_MXFP4_E2M1", 4), ("ZIL_FLOAT_ENCODING_UNDEFINED", UNDEF)]),
    "IrPaddingStrategies": (True, True, None, [
        ("PADDING_SIZE_IMPLICIT_VALID", 0), ("PADDING_SIZE_IMPLICIT_SAME_BEGIN", 1),
        ("PADDING_SIZE_IMPLICIT_SAME_END", 2), ("PADDING_SIZE_EXPLICIT_RIGHTHANDED", 3),
        ("PADDING_SIZE_EXPLICIT", 4), ("PADDING_SIZE_EXPLICIT_FLOOR", 5),
        ("PADDING_SIZE_INVALID", 255)]),
    "IrOpAffinity": (True, True, None, [
        ("UNSET", -1), ("CPU_FLOAT32", 0), ("GPU_FLOAT32_16_HYBRID", 1), ("DSP_FIXED8_TF", 2),
        ("GPU_FLOAT16", 3), ("VOQ_FIXED8_TF", 5), ("VOQ_FIXED_TF", 5), ("INVALID", -2)]),
    "IrTraceTargetType": (False, False, "Enum class of IrTraceTargetType", [
        ("TENSOR", 0), ("OP", 1)]),
    "IrGraphProperty": (False, True, "Enum class of IrGraphProperty", [
        ("IR_GRAPH_PROPERTY_UPDATABLE", 0),
        ("IR_GRAPH_PROPERTY_ADAPTER_ONLY_QUANT_UPDATABLE", 1),
        ("IR_GRAPH_PROPERTY_NO_QUANT_UPDATABLE", 2),
        ("IR_GRAPH_PROPERTY_FLOAT_ONLY_QUANT_UPDATABLE", 3)]),
    "IrGraphPropertyMask": (False, True, "Enum class of IrGraphPropertyMask", [
        ("IR_GRAPH_PROPERTY_MASK_UPDATABLE", 1),
        ("IR_GRAPH_PROPERTY_MASK_ADAPTER_ONLY_QUANT_UPDATABLE", 2),
        ("IR_GRAPH_PROPERTY_MASK_NO_QUANT_UPDATABLE", 4),
        ("IR_GRAPH_PROPERTY_MASK_FLOAT_ONLY_QUANT_UPDATABLE", 8)]),
    "QuantEncodingVersion": (True, True, "Enum class of QuantEncodingVersion", [
        ("NONE", 0), ("V1", 1), ("V2", 2)]),
    "TransformType": (True, True, None, [
        ("TRANSFORM_CAST", 0), ("TRANSFORM_RESHAPE", 1), ("TRANSFORM_TRANSPOSE", 2),
        ("TRANSFORM_UNKNOWN", 255)]),
}


@pytest.mark.parametrize("name", list(ENUMS))
def test_enum_members_comparison_and_export(name):
    strict, exported, doc, members = ENUMS[name]
    enum = getattr(m, name)
    assert [(k, v.value) for k, v in enum.__members__.items()] == members
    for member_name, value in members:
        member = enum.__members__[member_name]
        assert int(member) == value
        assert enum(value) == member
        assert (member == value) is (not strict)
        assert (member != value) is strict
        assert member != None  # noqa: E711
        if exported:
            assert getattr(m, member_name) is member
        else:
            assert not hasattr(m, member_name)
    if doc is None:
        assert enum.__doc__.lstrip().startswith("Members:")
    else:
        assert enum.__doc__.startswith(doc + "\n")


def test_module_registers_eighteen_enumerations():
    enum_types = {n for n, v in vars(m).items() if isinstance(v, type) and hasattr(v, "__members__")}
    assert enum_types == set(ENUMS)


def test_strict_enumerations_differ_across_types():
    assert m.AxisFormat.NCHW != m.IrTensorType.IR_TENSOR_TYPE_APP_READWRITE
    assert m.TransformType.TRANSFORM_CAST != m.QuantEncodingVersion.NONE
    assert m.Zil_DataType_t.ZIL_DATATYPE_INT_16 == 22
    assert m.IrTensorType.IR_TENSOR_TYPE_NATIVE == 3


def test_unsigned_and_signed_ranges():
    assert m.AxisFormat.NOT_YET_DEFINED.value == 4294967295
    assert m.AxisFormat(4294967295) == m.AxisFormat.NOT_YET_DEFINED
    with pytest.raises(TypeError):
        m.AxisFormat(-1)
    assert int(m.IrOpAffinity.INVALID) == -2
    assert m.IrOpAffinity(-1) == m.IrOpAffinity.UNSET
    assert m.PADDING_SIZE_INVALID.value == 255
    with pytest.raises(TypeError):
        m.TransformType(256)
    with pytest.raises(TypeError):
        m.InputType(-1)


def test_aliases_and_unnamed_values():
    a, b = m.IrOpAffinity.VOQ_FIXED8_TF, m.IrOpAffinity.VOQ_FIXED_TF
    assert a is not b
    assert a == b and a.value == b.value == 5
    assert a.name == b.name == "VOQ_FIXED8_TF"
    assert m.IrOpAffinity(4).name == "???"
    assert m.Zil_DataType_t(0x04).name == "???"


def test_member_text_hash_and_pickle():
    nhwc = m.AxisFormat(3)
    assert nhwc == m.AxisFormat.NHWC
    assert str(nhwc) == "AxisFormat.NHWC"
    assert repr(nhwc) == "<AxisFormat.NHWC: 3>"
    assert repr(m.IrOpAffinity.UNSET) == "<IrOpAffinity.UNSET: -1>"
    assert hash(m.ZIL_DATATYPE_FLOAT_32) == hash(0x232)
    assert pickle.loads(pickle.dumps(m.AxisFormat.OIHW)) == m.AxisFormat.OIHW
    assert [1, 2][m.IR_TENSOR_TYPE_APP_READ] == 2
    with pytest.raises(TypeError):
        m.AxisFormat.NCHW < m.AxisFormat.NHWC  # noqa: B015
    with pytest.raises(TypeError):
        m.ZIL_DATATYPE_INT_8 < m.ZIL_DATATYPE_INT_16  # noqa: B015
