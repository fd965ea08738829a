"""Shared pieces of the op class tests: constant tensors, minimal attribute maps per class, the
exception helper and the checks of property reads."""
import numpy as np
import pytest

import libPyGraphApi as m

DT = m.Zil_DataType_t
USAGE = m.IrAttrUsageType
PS = m.IrPaddingStrategies


def error(exc_type, function):
    """The text of the exception function raises, which must be of exc_type."""
    with pytest.raises(exc_type) as info:
        function()
    return str(info.value)


def own_properties(cls):
    """The properties the class (or the module class of that name) defines itself, in order."""
    cls = getattr(m, cls) if isinstance(cls, str) else cls
    return [key for key, value in vars(cls).items() if isinstance(value, property)]


def property_params(properties):
    """The (class name, row) parameters of a per-class property table, each named class.key."""
    return [pytest.param(name, row, id=f"{name}.{row[0]}")
            for name, rows in properties.items() for row in rows]


def assert_same(value, expected):
    """value is expected: the same type, value and, for an array, data type and shape."""
    assert type(value) is type(expected)
    if isinstance(expected, np.ndarray):
        assert value.dtype == expected.dtype and value.shape == expected.shape
        np.testing.assert_array_equal(value, expected)
    else:
        assert value == expected


def check_first_read(op, key, value, exact=True):
    """Property key of op reads value (assert_same, or == when not exact, for approximations);
    None: the op's map lacks the key, and reading says so."""
    if value is None:
        assert error(RuntimeError, lambda: getattr(op, key)) == (
            f"assertAttrExists: Attribute: {key} not present.")
    elif exact:
        assert_same(getattr(op, key), value)
    else:
        assert getattr(op, key) == value


def check_read_only(op, attrs, key, value):
    """Setting the read-only property key raises AttributeError and leaves the map as it was."""
    before = attrs.get_data_type(key) if attrs.has(key) else None
    with pytest.raises(AttributeError):
        setattr(op, key, value)
    assert (attrs.get_data_type(key) if attrs.has(key) else None) == before


def tensor(name, values, dtype, data_type, dims=None):
    array = np.array(values, dtype=dtype)
    return m.IrStaticTensor(name, list(array.shape) if dims is None else dims, array, data_type)


def u32(name, values, dims=None):
    return tensor(name, values, np.uint32, DT.ZIL_DATATYPE_UINT_32, dims)


def i32(name, values, dims=None):
    return tensor(name, values, np.int32, DT.ZIL_DATATYPE_INT_32, dims)


def attrs_of(**entries):
    """An IrAttributes map: tensors as tensor attributes, (kind, value[, usage]) tuples through
    the typed adders (kind one of "Uint32", "Int32", "Uint8", "Bool", "Float", "String")."""
    attrs = m.IrAttributes()
    for key, value in entries.items():
        if isinstance(value, m.IrStaticTensor):
            attrs.add(key, value)
        elif len(value) == 3 and value[0] == "Tensor":
            attrs.add(key, value[1], value[2])
        else:
            getattr(attrs, "add" + value[0])(key, *value[1:])
    return attrs


def conv_entries(spatial_axes, **extra):
    """stride and pad_amount of a convolution with S spatial axes (stride 1, pads 0)."""
    return dict(stride=u32("stride", [1] * spatial_axes),
                pad_amount=u32("pad_amount", [[0, 0]] * spatial_axes), **extra)


# The scale-offset encoding that Quantize and Dequantize carry (neither requires it).
ENCODING_ENTRIES = dict(bw=("Uint32", 8), min=("Float", -1.5), max=("Float", 2.5),
                        scale=("Float", 0.25), offset=("Int32", -128), is_symmetric=("Bool", True))

# The attribute entries (for attrs_of) each op class needs at the least.
MINIMAL_ENTRIES = {
    "ConcatOp": lambda: {},
    "ReshapeOp": lambda: dict(
        shape=("Tensor", i32("shape", [1, -1]), USAGE.IR_ATTR_USAGE_SUPPLEMENTAL)),
    "TransposeOp": lambda: dict(perm=u32("perm", [0, 2, 1])),
    "Conv1dOp": lambda: conv_entries(1),
    "Conv2dOp": lambda: conv_entries(2),
    "DepthwiseConv1dOp": lambda: conv_entries(1),
    "DepthwiseConv2dOp": lambda: conv_entries(2),
    "Conv3dOp": lambda: conv_entries(3, reuse_sparse_indicies=("Bool", False)),
    "ElementWiseMuxOp": lambda: {},
    "ElementwiseBinaryOp": lambda: dict(operation=("Uint32", 0)),
    "ElementwiseTernaryOp": lambda: dict(
        eltwise_type=("String", "ElementWiseSelect", USAGE.IR_ATTR_USAGE_SUPPLEMENTAL)),
    "MatMulOp": lambda: {},
    "InverseOp": lambda: {},
    "CastOp": lambda: {},
    "ConvertOp": lambda: {},
    "DequantizeOp": lambda: ENCODING_ENTRIES,
    "IdentityOp": lambda: {},
    "QuantizeOp": lambda: ENCODING_ENTRIES,
}


def make_op(class_name, name="op"):
    """(op, its attribute map) of the class, built from its minimal attributes."""
    attrs = attrs_of(**MINIMAL_ENTRIES[class_name]())
    return getattr(m, class_name)(name, attrs), attrs
