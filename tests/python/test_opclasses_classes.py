"""The main-road op classes from Python: classes, bases and docstrings, constructors over the
caller's attribute map, and every property read, written and read back."""
import numpy as np
import pytest

import libPyGraphApi as m
from opclasses_support import (DT, MINIMAL_ENTRIES, PS, USAGE, assert_same, attrs_of,
                               check_first_read, check_read_only, error, i32, make_op,
                               own_properties, property_params, u32)

# Python name: (Python bases, docstring, op type or None for an abstract family base).
CLASSES = {
    "ConcatOp": (("IrOp",), "Class for representing a ConcatOp", "Concat"),
    "ReshapeOp": (("IrOp",), "Class for representing a ReshapeOp", "Reshape"),
    "TransposeOp": (("IrOp",), "Class for representing a TransposeOp", "Transpose"),
    "ConvOp": (("IrOp",), "Class for representing a ConvOp", None),
    "BaseConv1dOp": (("ConvOp", "IrOp"), "Class for representing BaseConv1dOp", None),
    "BaseConv2dOp": (("ConvOp", "IrOp"), "Class for representing BaseConv2dOp", None),
    "BaseConv3dOp": (("ConvOp", "IrOp"), "Class for representing BaseConv3dOp", None),
    "Conv1dOp": (("BaseConv1dOp", "ConvOp", "IrOp"), "Class for representing Conv1dOp", "Conv1d"),
    "Conv2dOp": (("BaseConv2dOp", "ConvOp", "IrOp"), "Class for representing Conv2dOp", "Conv2d"),
    "DepthwiseConv1dOp": (("BaseConv1dOp", "ConvOp", "IrOp"),
                          "Class for representing DepthwiseConv1dOp", "DepthWise_Conv1d"),
    "DepthwiseConv2dOp": (("BaseConv2dOp", "ConvOp", "IrOp"),
                          "Class for representing DepthwiseConv2dOp", "DepthWiseConv2d"),
    "Conv3dOp": (("BaseConv3dOp", "ConvOp", "IrOp"), "Class for representing Conv3dOp", "Conv3d"),
    "ElementWiseMuxOp": (("IrOp",), "Class for representing an ElementWiseMuxOp",
                         "ElementWiseMux"),
    "ElementwiseBinaryOp": (("IrOp",), "Class for representing a ElementwiseBinaryOp",
                            "Eltwise_Binary"),
    "ElementwiseTernaryOp": (("IrOp",), "Class for representing a ElementwiseTernaryOp",
                             "Eltwise_Ternary"),
    "MatMulOp": (("IrOp",), "Class for representing a MatMulOp", "MatMul"),
    "InverseOp": (("IrOp",), "Class for representing an InverseOp", "Inverse"),
    "CastOp": (("IrOp",), "Class for representing a CastOp", "Cast"),
    "ConvertOp": (("IrOp",), "Class for representing a ConvertOp", "Convert"),
    "DequantizeOp": (("IrOp",), "Class for representing a DequantizeOp", "Dequantize"),
    "IdentityOp": (("IrOp",), "Class for representing an IdentityOp", "Identity"),
    "QuantizeOp": (("IrOp",), "Class for representing a QuantizeOp", "Quantize"),
}
CONCRETE = [name for name, row in CLASSES.items() if row[2] is not None]


@pytest.mark.parametrize("name", list(CLASSES))
def test_class_bases_and_docstring(name):
    bases, doc, _ = CLASSES[name]
    cls = getattr(m, name)
    assert tuple(base.__name__ for base in cls.__bases__) == bases
    assert cls.__doc__ == doc
    assert cls.__name__ == name


@pytest.mark.parametrize("name", [n for n, row in CLASSES.items() if row[2] is None])
def test_abstract_family_bases_have_no_constructor(name):
    assert error(TypeError, lambda: getattr(m, name)("x", m.IrAttributes())).endswith(
        ": No constructor defined!")


@pytest.mark.parametrize("name", CONCRETE)
def test_construction_from_minimal_attributes(name):
    op, attrs = make_op(name)
    assert (op.name, op.type) == ("op", CLASSES[name][2])
    assert op.attrs is attrs  # the very map the caller passed
    attrs.addString("added_later", "x")  # the op keeps the caller's own map
    assert op.attrs.has("added_later")
    assert isinstance(op, m.IrOp) and all(isinstance(op, getattr(m, base))
                                          for base in CLASSES[name][0])
    assert op.get_op_affinity() == m.IrOpAffinity.UNSET
    with pytest.raises(AttributeError):
        op.no_such_attribute = 1  # no dynamic attributes
    cls = getattr(m, name)
    assert error(TypeError, lambda: cls("op", None)) == (
        f"{name}: The attributes of op op must be an IrAttributes object, not None")
    for args in (("op",), (3, m.IrAttributes()), ("op", {})):
        with pytest.raises(TypeError):
            cls(*args)


@pytest.mark.parametrize("name, required", [
    ("ReshapeOp", "shape"), ("TransposeOp", "perm"), ("Conv2dOp", "stride"),
    ("Conv2dOp", "pad_amount"), ("Conv3dOp", "reuse_sparse_indicies"),
    ("ElementwiseBinaryOp", "operation"), ("ElementwiseTernaryOp", "eltwise_type")])
def test_missing_required_attribute(name, required):
    entries = MINIMAL_ENTRIES[name]()
    del entries[required]
    attrs = attrs_of(**entries)
    assert error(RuntimeError, lambda: getattr(m, name)("op", attrs)) == (
        f"assertAttrExists: Attribute: {required} not present.")


def test_constructor_refusals_of_the_ops():
    attrs = attrs_of(shape=i32("shape", [1, -1]))  # core usage
    assert error(ValueError, lambda: m.ReshapeOp("r", attrs)) == (
        "ReshapeOp: shape attribute must be set as supplemental attr")
    attrs = attrs_of(eltwise_type=("String", "ElementWiseSelect"))
    assert error(ValueError, lambda: m.ElementwiseTernaryOp("e", attrs)) == (
        "ElementwiseTernaryOp: eltwise_type attribute must be set as supplemental attribute")


# (class, key, data type, value) of the defaults the constructors write into the caller's map.
@pytest.mark.parametrize("name, key, data_type, value", [
    ("ConcatOp", "axis", DT.ZIL_DATATYPE_INT_32, -1),
    ("Conv2dOp", "group", DT.ZIL_DATATYPE_UINT_32, 1),
    ("Conv2dOp", "reuse_sparse_indices", DT.ZIL_DATATYPE_BOOL_8, False),
    ("Conv2dOp", "padding_size_strategy", DT.ZIL_DATATYPE_UINT_8, 5),
    ("Conv2dOp", "bias_op_name", DT.ZIL_DATATYPE_STRING, ""),
    ("Conv1dOp", "group", DT.ZIL_DATATYPE_UINT_32, 1),
    ("Conv3dOp", "group", DT.ZIL_DATATYPE_UINT_32, 1),
    ("MatMulOp", "transpose_in0", DT.ZIL_DATATYPE_BOOL_8, False),
    ("MatMulOp", "transpose_in1", DT.ZIL_DATATYPE_BOOL_8, False)])
def test_defaults_land_in_the_callers_map(name, key, data_type, value):
    _, attrs = make_op(name)
    assert attrs.get_data_type(key) == data_type
    assert attrs_dict_value(attrs, key) == value


def attrs_dict_value(attrs, key):
    getter = {DT.ZIL_DATATYPE_INT_32: "get_int32", DT.ZIL_DATATYPE_UINT_32: "get_uint32",
              DT.ZIL_DATATYPE_UINT_8: "get_uint8", DT.ZIL_DATATYPE_BOOL_8: "get_bool",
              DT.ZIL_DATATYPE_STRING: "get_string"}[attrs.get_data_type(key)]
    return getattr(attrs, getter)(key)


def test_transpose_from_a_list():
    op = m.TransposeOp("t", [0, 2, 1])
    perm = op.attrs.get_static_tensor("perm")
    assert (perm.name(), perm.data_type(), perm.dims()) == ("t_perm", DT.ZIL_DATATYPE_UINT_32, [3])
    assert op.perm == [0, 2, 1]
    with pytest.raises(TypeError):
        m.TransposeOp("t", [0, -1])


# ---- Properties -------------------------------------------------------------------------------

def array(values, dtype):
    return np.array(values, dtype=dtype)


CONV_1D = [("stride", array([1], np.uint32)), ("pad_amount", array([[0, 0]], np.uint32))]
CONV_2D = [("stride", array([1, 1], np.uint32)),
           ("pad_amount", array([[0, 0], [0, 0]], np.uint32))]
CONV_3D = [("stride", array([1, 1, 1], np.uint32)),
           ("pad_amount", array([[0, 0]] * 3, np.uint32))]
STRATEGY = ("padding_size_strategy", PS.PADDING_SIZE_EXPLICIT_FLOOR,
            PS.PADDING_SIZE_IMPLICIT_SAME_END, DT.ZIL_DATATYPE_UINT_8)
BIAS_RW = ("bias_op_name", "", "bias", DT.ZIL_DATATYPE_STRING)

ENCODING = [("bw", 8), ("min", -1.5), ("max", 2.5), ("scale", 0.25), ("offset", -128),
            ("is_symmetric", True)]

# Per class, its properties in attachment order: (name, value on the minimal op) for a read-only
# property, (name, value, new value, stored data type) for a read-write one. gamma and beta
# are absent on a minimal op (None).
PROPERTIES = {
    "ConcatOp": [("axis", -1, 2, DT.ZIL_DATATYPE_UINT_32)],
    "ReshapeOp": [("shape", array([1, -1], np.int32), i32("new_shape", [3, -1]),
                   DT.ZIL_DATATYPE_INT_32)],
    "TransposeOp": [("perm", [0, 2, 1], [0, 2, 3, 1], DT.ZIL_DATATYPE_UINT_32)],
    "Conv1dOp": CONV_1D + [("group", 1), ("dilation", array([1], np.uint32)), STRATEGY, BIAS_RW],
    "Conv2dOp": CONV_2D + [("group", 1), ("dilation", array([1, 1], np.uint32)), STRATEGY,
                           ("gamma", None), ("beta", None), ("reuse_sparse_indices", False),
                           BIAS_RW],
    "DepthwiseConv1dOp": CONV_1D + [("dilation", array([1], np.uint32)), STRATEGY, BIAS_RW],
    "DepthwiseConv2dOp": CONV_2D + [("dilation", array([1, 1], np.uint32)), STRATEGY,
                                    ("gamma", None), ("beta", None), BIAS_RW],
    "Conv3dOp": CONV_3D + [("group", 1), ("dilation", array([1, 1, 1], np.uint32)), STRATEGY,
                           ("reuse_sparse_indicies", False), ("bias_op_name", "")],
    "ElementWiseMuxOp": [],
    "ElementwiseBinaryOp": [("eltwise_type", None),
                            ("operation", 0, m.ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_SUBTRACT,
                             DT.ZIL_DATATYPE_UINT_32)],
    "ElementwiseTernaryOp": [("eltwise_type", "ElementWiseSelect")],
    "MatMulOp": [("transpose_in0", False), ("transpose_in1", False)],
    "InverseOp": [],
    "CastOp": [],
    "ConvertOp": [("dynamic_input_data", False, True, DT.ZIL_DATATYPE_BOOL_8),
                  ("dynamic_output_data", False, True, DT.ZIL_DATATYPE_BOOL_8)],
    "DequantizeOp": ENCODING,
    "IdentityOp": [],
    "QuantizeOp": ENCODING,
}


@pytest.mark.parametrize("name", CONCRETE)
def test_every_property_is_in_the_table_in_order(name):
    assert own_properties(name) == [row[0] for row in PROPERTIES[name]]


@pytest.mark.parametrize("name, row", property_params(PROPERTIES))
def test_property_read_write_read_back(name, row):
    op, attrs = make_op(name)
    key, value = row[0], row[1]
    check_first_read(op, key, value)
    if value is None:
        return
    if len(row) == 2:
        check_read_only(op, attrs, key, value)
        return
    new_value, stored = row[2], row[3]
    if key == "axis":
        op.set_canonicalized(True)  # index properties are written in their canonical form
    usage_before = attrs.is_core_attr(key)
    setattr(op, key, new_value)
    # the replaced attribute keeps its usage
    assert attrs.get_data_type(key) == stored and attrs.is_core_attr(key) == usage_before
    expected = new_value
    if isinstance(new_value, m.IrStaticTensor):
        assert attrs.get_static_tensor(key) is new_value  # stored as it is, not copied
        expected = new_value.get_data()
    assert_same(getattr(op, key), expected)


def test_index_property_follows_the_canonicalised_flag():
    op, attrs = make_op("ConcatOp")
    assert op.axis == -1
    # Before canonicalisation the setter writes the INT_32 that canonicalisation reads.
    for value in (2, -2):
        op.axis = value
        assert op.axis == value and attrs.get_int32("axis") == value
    for bad in (2 ** 31, -2 ** 31 - 1, 3.0, "1"):
        with pytest.raises(TypeError):
            op.axis = bad
    assert attrs.get_int32("axis") == -2
    op.set_canonicalized(True)
    op.axis = 2
    assert op.axis == 2 and attrs.get_uint32("axis") == 2
    for bad in (-1, 2 ** 32, 3.0, "1"):
        with pytest.raises(TypeError):
            op.axis = bad
    assert op.axis == 2 and attrs.get_uint32("axis") == 2
    assert error(TypeError, lambda: setattr(op, "axis", -1)) == (
        "ConcatOp.axis.set: Value -1 does not fit the UINT_32 index of a canonicalised op")


def test_index_property_of_an_op_the_graph_canonicalised():
    g = m.IrGraph("g")
    g.add_tensor("a", [1, 2])
    g.add_tensor("b", [1, 3])
    op = m.ConcatOp("cat", m.IrAttributes())
    g.add_op(op, ["a", "b"], ["out"])
    assert op.is_canonicalized() and op.axis == 1  # -1 resolved against the rank
    op.axis = 0
    assert op.axis == 0 and op.attrs.get_data_type("axis") == DT.ZIL_DATATYPE_UINT_32


def test_setters_keep_the_usage_the_constructor_gave_and_conv2d_still_validates():
    g = m.IrGraph("g")
    g.add_tensor("x", [1, 4, 4, 2], tensorType=m.IrTensorType.IR_TENSOR_TYPE_APP_WRITE)
    g.add_static_tensor("w", np.full((3, 3, 2, 2), 0.1, np.float32))
    op, attrs = make_op("Conv2dOp")
    keys = ("padding_size_strategy", "bias_op_name")
    assert all(attrs.is_suppl_attr(key) for key in keys)  # as the constructor wrote them
    op.padding_size_strategy = PS.PADDING_SIZE_EXPLICIT
    op.bias_op_name = "bias"
    assert all(attrs.is_suppl_attr(key) for key in keys)
    assert op.bias_op_name == "bias"
    g.add_op(op, ["x", "w"], ["y"])
    g.validate_graph()


def test_padding_strategy_values():
    op, attrs = make_op("Conv2dOp")
    op.padding_size_strategy = PS.PADDING_SIZE_INVALID
    assert op.padding_size_strategy == PS.PADDING_SIZE_INVALID and attrs.get_uint8(
        "padding_size_strategy") == 255
    attrs.addUint8("padding_size_strategy", 9, USAGE.IR_ATTR_USAGE_SUPPLEMENTAL)
    assert int(op.padding_size_strategy) == 9  # a byte without a member still reads
    op.padding_size_strategy = PS.PADDING_SIZE_EXPLICIT
    # an assignment keeps the usage of the attribute it replaces
    assert attrs.is_suppl_attr("padding_size_strategy")
    for bad in (5, None, "PADDING_SIZE_EXPLICIT"):
        with pytest.raises(TypeError):
            op.padding_size_strategy = bad
    assert op.padding_size_strategy == PS.PADDING_SIZE_EXPLICIT
    attrs.addInt32("padding_size_strategy", 4)
    assert error(RuntimeError, lambda: op.padding_size_strategy) == (
        "getAttr: Invalid requested type: ZIL_DATATYPE_UINT_8 for attr: padding_size_strategy "
        "with type: ZIL_DATATYPE_INT_32")


def test_convolution_keys_are_read_letter_for_letter():
    op, attrs = make_op("Conv3dOp")
    attrs.addBool("reuse_sparse_indices", True)
    assert op.reuse_sparse_indicies is False
    op2, attrs2 = make_op("Conv2dOp")
    attrs2.addBool("reuse_sparse_indicies", True)
    assert op2.reuse_sparse_indices is False
    attrs2.addUint32("group", 2 ** 32 - 1)
    assert op2.group == 4294967295
    attrs2.add("gamma", m.IrStaticTensor("g", [2], np.array([1.5, 2.5], np.float32),
                                         DT.ZIL_DATATYPE_FLOAT_32))
    np.testing.assert_array_equal(op2.gamma, np.array([1.5, 2.5], np.float32))
    returned = op2.stride
    returned[0] = 7  # a copy: the tensor keeps its data
    assert op2.stride[0] == 1
    attrs2.addUint32("stride", 1)
    assert error(RuntimeError, lambda: op2.stride) == (
        "getStaticTensor: Attribute stride is not a tensor!")
    attrs2.add("bias_op_name", u32("b", [1]))
    assert error(RuntimeError, lambda: op2.bias_op_name) == (
        "getAttr: Attribute bias_op_name is not a scalar type")


def test_element_wise_properties():
    op, attrs = make_op("ElementwiseBinaryOp")
    attrs.addString("eltwise_type", "ElementWiseAdd")
    assert op.eltwise_type == "ElementWiseAdd"
    with pytest.raises(AttributeError):
        op.eltwise_type = "ElementWiseSubtract"
    op.operation = 2 ** 32 - 1  # any unsigned value, unchecked
    assert op.operation == 2 ** 32 - 1 and op.eltwise_type == "ElementWiseAdd"
    for bad in (-1, 1.0):
        with pytest.raises(TypeError):
            op.operation = bad


def test_perm_list_getter_and_setter():
    op, attrs = make_op("TransposeOp")
    op.perm = [0, 2, 3, 1]
    perm = attrs.get_static_tensor("perm")
    assert (perm.name(), perm.dims(), perm.data_type()) == (
        "basic_order", [4], DT.ZIL_DATATYPE_UINT_32)
    op.perm = []
    assert attrs.get_static_tensor("perm").dims() == [0] and op.perm == []
    with pytest.raises(TypeError):
        op.perm = [1, -2]
    assert op.perm == []
    # The first dims[0] words, bounded by the element count.
    attrs.add("perm", u32("p", [[1, 2, 3], [4, 5, 6]]))
    assert op.perm == [1, 2]
    attrs.add("perm", u32("p", np.zeros((3, 0))))
    assert error(IndexError, lambda: op.perm) == "Index out of bounds for IrStaticTensor"
    # Words of a 4-byte tensor of another type are read as they lie.
    attrs.add("perm", i32("p", [-1, 5]))
    assert op.perm == [4294967295, 5]


def test_list_getter_checks_the_word_size_first():
    op, attrs = make_op("TransposeOp")
    attrs.add("perm", m.IrStaticTensor("p", [2], np.array([1, 2], np.uint8),
                                       DT.ZIL_DATATYPE_UINT_8))
    assert error(ValueError, lambda: op.perm) == (
        "TransposeOp.perm: Tensor p of attribute perm has data type ZIL_DATATYPE_UINT_8, but "
        "4-byte elements are needed")


def test_int32_array_getter():
    op, attrs = make_op("ReshapeOp")
    attrs.add("shape", u32("s", [4294967295, 3]), USAGE.IR_ATTR_USAGE_SUPPLEMENTAL)
    assert_same(op.shape, np.array([-1, 3], np.int32))
    bits = np.array([1.0, -2.0], np.float32)
    attrs.add("shape", m.IrStaticTensor("s", [2, 1], bits, DT.ZIL_DATATYPE_FLOAT_32))
    assert_same(op.shape, bits.view(np.int32).reshape(2, 1))
    attrs.add("shape", m.IrStaticTensor("s", [4], np.array([1, 2, 3, 4], np.int16),
                                        DT.ZIL_DATATYPE_INT_16))
    assert error(ValueError, lambda: op.shape) == (
        "ReshapeOp.shape: Tensor s of attribute shape has data type ZIL_DATATYPE_INT_16, but "
        "4-byte elements are needed")
    attrs.addInt32("shape", 3)
    assert error(RuntimeError, lambda: op.shape) == (
        "getStaticTensor: Attribute shape is not a tensor!")


def test_tensor_setter_shares_the_tensor_and_refuses_none():
    op, attrs = make_op("ReshapeOp")
    shape = i32("mine", [2, 3])
    op.shape = shape
    assert attrs.get_static_tensor("shape") is shape and attrs.is_suppl_attr("shape")
    shape.update_data(np.array([4, 5], np.int32).view(np.float32))
    assert_same(op.shape, np.array([4, 5], np.int32))  # later changes are seen
    assert error(ValueError, lambda: setattr(op, "shape", None)) == (
        "add: Static tensor for attr shape must not be empty")
    assert attrs.get_static_tensor("shape") is shape
    with pytest.raises(TypeError):
        op.shape = np.array([1, 2], np.int32)


def test_accessors_take_only_their_own_class():
    concat, _ = make_op("ConcatOp")
    matmul, _ = make_op("MatMulOp")
    with pytest.raises(TypeError):
        m.ConcatOp.axis.fget(matmul)
    with pytest.raises(TypeError):
        m.MatMulOp.transpose_in0.fget(m.IrOp("x", "MatMul"))
    with pytest.raises((TypeError, RuntimeError)):
        m.ConcatOp.axis.fget(None)
    assert m.ConcatOp.axis.fget(concat) == -1


def test_graph_returns_the_op_as_its_class():
    g = m.IrGraph("g")
    g.add_tensor("a", [2, 3])
    g.add_tensor("b", [3, 4])
    g.add_op(m.MatMulOp("mm", m.IrAttributes()), ["a", "b"], ["c"])
    op = g.get_op("mm")
    assert type(op) is m.MatMulOp and op.transpose_in1 is False
    assert g.get_tensor("c").dims() == [2, 4]
