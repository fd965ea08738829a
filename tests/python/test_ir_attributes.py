"""IrAttribute and IrAttributes: constructors, typed adders and getters, tensor attributes."""
import numpy as np
import pytest

import libPyGraphApi as m
from binding_signatures import overloads, signature

DT = m.Zil_DataType_t
USAGE = m.IrAttrUsageType

# suffix, getter, data type name, a value, a value out of range (None: no range)
SCALARS = [
    ("Bool", "get_bool", "ZIL_DATATYPE_BOOL_8", True, None),
    ("Int8", "get_int8", "ZIL_DATATYPE_INT_8", -1, 128),
    ("Int16", "get_int16", "ZIL_DATATYPE_INT_16", -300, 2**15),
    ("Int32", "get_int32", "ZIL_DATATYPE_INT_32", -(2**31), 2**31),
    ("Int64", "get_int64", "ZIL_DATATYPE_INT_64", -(2**63), 2**63),
    ("Uint8", "get_uint8", "ZIL_DATATYPE_UINT_8", 255, 256),
    ("Uint16", "get_uint16", "ZIL_DATATYPE_UINT_16", 65535, -1),
    ("Uint32", "get_uint32", "ZIL_DATATYPE_UINT_32", 2**32 - 1, 2**32),
    ("Uint64", "get_uint64", "ZIL_DATATYPE_UINT_64", 2**64 - 1, 2**64),
    ("Float", "get_float", "ZIL_DATATYPE_FLOAT_32", 1.5, None),
    ("String", "get_string", "ZIL_DATATYPE_STRING", "text", None),
]


def ctor_name(suffix):
    return "data_" + suffix.lower()


@pytest.mark.parametrize("suffix, getter, type_name, value, out_of_range", SCALARS)
def test_typed_add_and_get(suffix, getter, type_name, value, out_of_range):
    attrs = m.IrAttributes()
    getattr(attrs, "add" + suffix)("k", value)
    assert getattr(attrs, getter)("k") == value
    assert type(getattr(attrs, getter)("k")) is type(value)
    assert attrs.get_data_type("k") == DT.__members__[type_name]
    assert attrs.get_attr_type("k") == m.ZIL_PARAMTYPE_SCALAR
    assert attrs.is_core_attr("k") and not attrs.is_suppl_attr("k")
    # Every other typed getter refuses the attribute with the exact texts.
    for _, other, other_type, _, _ in SCALARS:
        if other == getter:
            continue
        with pytest.raises(RuntimeError) as error:
            getattr(attrs, other)("k")
        assert str(error.value) == (
            f"getAttr: Invalid requested type: {other_type} for attr: k with type: {type_name}")
    with pytest.raises(RuntimeError) as error:
        getattr(attrs, getter)("missing")
    assert str(error.value) == "assertAttrExists: Attribute: missing not present."
    # The same value through the constructor of that type, by keyword.
    attribute = m.IrAttribute(**{ctor_name(suffix): value})
    assert m.IrAttributes({"c": attribute}).get_data_type("c") == DT.__members__[type_name]
    if out_of_range is not None:
        with pytest.raises(TypeError):
            getattr(attrs, "add" + suffix)("k", out_of_range)
        with pytest.raises(TypeError):
            m.IrAttribute(**{ctor_name(suffix): out_of_range})
        assert getattr(attrs, getter)("k") == value  # unchanged


@pytest.mark.parametrize("suffix, getter, type_name, value, out_of_range", SCALARS)
def test_typed_member_signatures(suffix, getter, type_name, value, out_of_range):
    assert signature(getattr(m.IrAttributes, "add" + suffix)) == (
        ["self", "name", "data", "attrUsage"], "")
    assert signature(getattr(m.IrAttributes, getter)) == (["self", "name"], "")


def test_usage_and_replacement():
    attrs = m.IrAttributes()
    attrs.addInt32("k", 1, USAGE.IR_ATTR_USAGE_LEGACY)
    assert attrs.is_legacy_attr("k") and not attrs.is_core_attr("k")
    attrs.addFloat("k", 3, attrUsage=USAGE.IR_ATTR_USAGE_SUPPLEMENTAL)  # an int is a float
    assert attrs.get_float("k") == 3.0 and attrs.is_suppl_attr("k")
    assert len(attrs) == 1
    attrs.addFloat("f", 0.1)
    assert attrs.get_float("f") == 0.10000000149011612
    attrs.addString("b", "x")
    assert attrs.list_names() == ["b", "f", "k"]
    assert attrs.has("b") and not attrs.has("B")
    for test in (attrs.is_core_attr, attrs.is_suppl_attr, attrs.is_legacy_attr,
                 attrs.get_data_type, attrs.get_attr_type):
        with pytest.raises(RuntimeError) as error:
            test("missing")
        assert str(error.value) == "assertAttrExists: Attribute: missing not present."
    with pytest.raises(TypeError):
        attrs.addInt32("k", 1, 1)  # usage must be a member
    with pytest.raises(TypeError):
        attrs.addString("k", 5)
    with pytest.raises(TypeError):
        attrs.addInt8("k", 1.5)
    with pytest.raises(TypeError):
        attrs.addBool("k", None)  # None is not False
    with pytest.raises(TypeError):
        attrs.addBool("k", 2)  # nor is a number a bool
    with pytest.raises(TypeError):
        attrs.addInt32("k", np.float32(2.5))  # no truncation of floats
    attrs.addInt32("k", np.int64(-4))
    assert attrs.get_int32("k") == -4
    assert len(m.IrAttributes()) == 0


@pytest.mark.parametrize("value, type_name", [
    (True, "ZIL_DATATYPE_BOOL_8"), (np.bool_(False), "ZIL_DATATYPE_BOOL_8"),
    (np.int64(7), "ZIL_DATATYPE_INT_8"), (np.uint16(300), "ZIL_DATATYPE_INT_16"),
    # Numbers that no form takes as they are convert to a float, never to a bool.
    (np.float32(2.5), "ZIL_DATATYPE_FLOAT_32"), (2**64, "ZIL_DATATYPE_FLOAT_32"), (5, "ZIL_DATATYPE_INT_8"), (-128, "ZIL_DATATYPE_INT_8"),
    (300, "ZIL_DATATYPE_INT_16"), (2**20, "ZIL_DATATYPE_INT_32"), (2**40, "ZIL_DATATYPE_INT_64"),
    (2**63, "ZIL_DATATYPE_UINT_64"), (2.5, "ZIL_DATATYPE_FLOAT_32"), ("s", "ZIL_DATATYPE_STRING")])
def test_positional_scalar_picks_first_exact_form(value, type_name):
    attrs = m.IrAttributes({"v": m.IrAttribute(value)})
    assert attrs.get_data_type("v") == DT.__members__[type_name]


def test_attribute_from_codes_and_refusals():
    attribute = m.IrAttribute(m.ZIL_DATATYPE_UINT_32, m.ZIL_PARAMTYPE_SCALAR)
    attrs = m.IrAttributes({"x": attribute})
    assert attrs.get_data_type("x") == m.ZIL_DATATYPE_UINT_32
    assert attrs.get_uint32("x") == 0
    with pytest.raises(TypeError):
        m.IrAttributes({"x": 5})
    with pytest.raises(TypeError):
        m.IrAttributes({"x": None})


def test_none_is_never_an_empty_tensor():
    with pytest.raises((TypeError, ValueError)):
        m.IrAttribute(None)
    with pytest.raises((TypeError, ValueError)):
        m.IrAttribute(staticTensor=None)
    attrs = m.IrAttributes()
    with pytest.raises((TypeError, ValueError)):
        attrs.add("t", None)
    assert len(attrs) == 0


# array expression, expected values (row-major), expected data type name
ARRAYS = [
    ("np.zeros((2, 3), np.float32)", [[0.0] * 3] * 2, "ZIL_DATATYPE_FLOAT_32"),
    ("np.arange(6, dtype=np.int32).reshape(2, 3).T", [[0, 3], [1, 4], [2, 5]],
     "ZIL_DATATYPE_INT_32"),
    ("np.arange(10, dtype=np.uint8)[::3]", [0, 3, 6, 9], "ZIL_DATATYPE_UINT_8"),
    ("np.array([1, 256, -2], dtype='>i4')", [1, 256, -2], "ZIL_DATATYPE_INT_32"),
    ("np.asfortranarray(np.arange(4, dtype=np.int16).reshape(2, 2))", [[0, 1], [2, 3]],
     "ZIL_DATATYPE_INT_16"),
    ("np.array([True, False])", [True, False], "ZIL_DATATYPE_BOOL_8"),
    ("np.array([2**63], dtype=np.uint64)", [2**63], "ZIL_DATATYPE_UINT_64"),
    ("np.zeros((0,), np.float32)", [], "ZIL_DATATYPE_FLOAT_32"),
]


@pytest.mark.parametrize("expression, values, type_name", ARRAYS)
def test_tensor_attribute_from_array(expression, values, type_name):
    array = eval(expression)
    attrs = m.IrAttributes({"weights": m.IrAttribute("w", array)})
    assert attrs.get_attr_type("weights") == m.ZIL_PARAMTYPE_TENSOR
    assert attrs.get_data_type("weights") == DT.__members__[type_name]
    data = attrs.get_static_tensor_data("weights")
    assert data.shape == array.shape
    assert data.tolist() == values
    assert data.dtype.isnative
    # A copy: writing into it leaves the tensor unchanged.
    if data.size:
        data.flat[0] = 1
        assert attrs.get_static_tensor_data("weights").tolist() == values
    with pytest.raises(RuntimeError) as error:
        attrs.get_int32("weights")
    assert str(error.value) == "getAttr: Attribute weights is not a scalar type"


def test_array_attribute_of_a_0d_array_is_a_scalar_tensor():
    # Taken as IrStaticTensor(name, [], array, data type) takes it.
    attribute = m.IrAttribute("w", np.array(3.0, np.float32))
    attrs = m.IrAttributes({"w": attribute})
    tensor = attrs.get_static_tensor("w")
    assert (tensor.dims(), tensor.data_type()) == ([], DT.ZIL_DATATYPE_FLOAT_32)
    assert attrs.get_static_tensor_data("w").tolist() == 3.0


def test_array_attribute_is_a_copy_of_the_callers_array():
    array = np.arange(4, dtype=np.float32)
    attrs = m.IrAttributes({"a": m.IrAttribute("a", array)})
    array[0] = 99
    assert attrs.get_static_tensor_data("a").tolist() == [0, 1, 2, 3]


@pytest.mark.parametrize("expression, error_type, text", [
    ("np.array([1, 'a'], dtype=object)", ValueError,
     "tensorFromArr: Arrays of Python objects cannot be taken as tensor data"),
    ("np.broadcast_to(np.zeros(1, np.uint8), (2**32 + 1,))", ValueError,
     "shapeFromArray: Extent 4294967297 of axis 0 does not fit in 32 bits"),
    ("np.broadcast_to(np.zeros(1, np.float64), (2**29,))", ValueError,
     "tensorFromArr: Array data of 4294967296 bytes do not fit in 32 bits"),
])
def test_refused_arrays(expression, error_type, text):
    with pytest.raises(error_type) as error:
        m.IrAttribute("w", eval(expression))
    assert str(error.value) == text


def test_unknown_dtype_text_gives_undefined():
    attrs = m.IrAttributes({"c": m.IrAttribute("c", np.zeros(2, np.complex64))})
    assert attrs.get_data_type("c") == m.ZIL_DATATYPE_UNDEFINED
    with pytest.raises(RuntimeError) as error:
        attrs.get_static_tensor_data("c")
    assert str(error.value) == "getNumpyType: Invalid tensor attribute datatype: 2147483647"


def test_tensor_getters_on_scalars_and_absent_names():
    attrs = m.IrAttributes()
    attrs.addInt32("s", 1)
    for getter in (attrs.get_static_tensor, attrs.get_static_tensor_data):
        with pytest.raises(RuntimeError) as error:
            getter("s")
        assert str(error.value) == "getStaticTensor: Attribute s is not a tensor!"
        with pytest.raises(RuntimeError) as error:
            getter("missing")
        assert str(error.value) == "assertAttrExists: Attribute: missing not present."
    # A tensor-kind attribute made from codes holds no tensor.
    attrs = m.IrAttributes({"t": m.IrAttribute(m.ZIL_DATATYPE_FLOAT_32, m.ZIL_PARAMTYPE_TENSOR)})
    with pytest.raises(RuntimeError):
        attrs.get_static_tensor_data("t")


def test_strings_are_utf8():
    attrs = m.IrAttributes()
    attrs.addString("s", "grüße ✓")
    assert attrs.get_string("s") == "grüße ✓"
    with pytest.raises(TypeError):
        attrs.addString("s", "\udcff")  # a lone surrogate has no UTF-8 form
    assert attrs.get_string("s") == "grüße ✓"


@pytest.mark.skipif(not hasattr(m, "IrStaticTensor"), reason="tensor classes not registered")
def test_static_tensor_shared_with_the_map():
    attrs = m.IrAttributes({"weights": m.IrAttribute("w", np.ones((2, 2), np.float32))})
    tensor = attrs.get_static_tensor("weights")
    assert tensor.name() == "w"  # the constructor's name, not the key
    assert attrs.get_static_tensor("weights") is tensor  # the same shared tensor
    other = m.IrAttributes()
    other.add("t", tensor, USAGE.IR_ATTR_USAGE_LEGACY)
    assert other.is_legacy_attr("t")
    assert other.get_data_type("t") == m.ZIL_DATATYPE_FLOAT_32
    assert m.IrAttributes({"t": m.IrAttribute(tensor)}).get_static_tensor_data("t").tolist() == [
        [1, 1], [1, 1]]


def test_registration_text():
    assert m.IrAttribute.__doc__ == "Class for storing attribute data"
    assert m.IrAttributes.__doc__ == "Class for storing attributes data"
    assert [names for names, _ in overloads(m.IrAttribute.__init__)] == [
        ["self", "type", "attrType", "attrUsage"],
        ["self", "name_array", "data_array", "attrUsage"],
    ] + [["self", ctor_name(suffix), "attrUsage"] for suffix, *_ in SCALARS] + [
        ["self", "staticTensor", "attrUsage"]]
    assert all(doc == "" for _, doc in overloads(m.IrAttribute.__init__))
    assert [names for names, _ in overloads(m.IrAttributes.__init__)] == [
        ["self"], ["self", "arg0"]]
    for name, names in [("has", ["self", "arg0"]), ("add", ["self", "name", "data", "attrUsage"]),
                        ("get_data_type", ["self", "name"]), ("get_attr_type", ["self", "name"]),
                        ("get_static_tensor", ["self", "name"]),
                        ("get_static_tensor_data", ["self", "name"]),
                        ("is_core_attr", ["self", "name"]), ("is_suppl_attr", ["self", "name"]),
                        ("is_legacy_attr", ["self", "name"]), ("list_names", ["self"]),
                        ("__len__", ["self"])]:
        assert signature(getattr(m.IrAttributes, name)) == (names, ""), name
    # Registration order of the members.
    members = [k for k in vars(m.IrAttributes) if not k.startswith("_")]
    assert members == (["has"] + ["add" + s for s, *_ in SCALARS] +
                       ["add", "get_data_type", "get_attr_type"] + [g for _, g, *_ in SCALARS] +
                       ["get_static_tensor", "get_static_tensor_data", "is_core_attr",
                        "is_suppl_attr", "is_legacy_attr", "list_names"])
