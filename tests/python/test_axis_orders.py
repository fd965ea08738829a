"""Axis-order classes, InputTypeClass, the transform-type module functions and lazy NumPy."""
import subprocess
import sys

import pytest

import libPyGraphApi as m
from binding_signatures import signature
from conftest import MODULE_DIR

ORDERS = {
    # class: Python bases, nearest first
    "SpatialLastAxisOrder": ("AxisOrder",),
    "SpatialFirstAxisOrder": ("AxisOrder",),
    "CaffeAxisOrder": ("SpatialLastAxisOrder", "AxisOrder"),
    "OnnxAxisOrder": ("SpatialLastAxisOrder", "AxisOrder"),
    "TfAxisOrder": ("SpatialFirstAxisOrder", "AxisOrder"),
    "IrAxisOrder": ("SpatialFirstAxisOrder", "AxisOrder"),
}


@pytest.mark.parametrize("name", list(ORDERS))
def test_axis_order_classes(name):
    cls = getattr(m, name)
    assert tuple(base.__name__ for base in cls.__bases__) == ORDERS[name]
    assert [c.__name__ for c in cls.__mro__[1:len(ORDERS[name]) + 1]] == list(ORDERS[name])
    order = cls()
    assert isinstance(order, m.AxisOrder)
    assert cls.__doc__ is None
    assert signature(cls.__init__) == (["self"], "")
    # No members of their own: nothing but the constructor is registered.
    assert [k for k in vars(cls) if not k.startswith("_")] == []


def test_axis_order_tree_and_abstract_base():
    assert isinstance(m.CaffeAxisOrder(), m.SpatialLastAxisOrder)
    assert isinstance(m.TfAxisOrder(), m.AxisOrder)
    assert not isinstance(m.TfAxisOrder(), m.SpatialLastAxisOrder)
    assert m.AxisOrder.__bases__[0].__name__ == "pybind11_object"
    with pytest.raises(TypeError):
        m.AxisOrder()


def test_axis_orders_reach_op_virtuals():
    # The IR receives the order object itself; the base op counts nothing with any order.
    op = m.IrOp("op", "t")
    for name in ORDERS:
        assert op.macs(getattr(m, name)()) == 0
        assert op.params_count(getattr(m, name)()) == 0
    with pytest.raises(TypeError):
        op.macs(m.InputTypeClass())


IT = m.InputType


def test_input_type_class_helpers():
    assert m.InputTypeClass.get_supported_types() == {
        IT.IR_INPUT_TYPE_IMAGE, IT.IR_INPUT_TYPE_DEFAULT, IT.IR_INPUT_TYPE_OPAQUE}
    for member in IT.__members__.values():
        assert m.InputTypeClass.is_valid_type(member) is True
    assert m.InputTypeClass.is_valid_type(IT(7)) is False
    for text, member in [("image", IT.IR_INPUT_TYPE_IMAGE), ("default", IT.IR_INPUT_TYPE_DEFAULT),
                         ("opaque", IT.IR_INPUT_TYPE_OPAQUE)]:
        assert m.InputTypeClass.get_str_as_input_type(text) == member
    assert isinstance(m.InputTypeClass(), m.InputTypeClass)


@pytest.mark.parametrize("text", ["Image", "IMAGE", "image ", "", "img"])
def test_input_type_from_unknown_text(text):
    with pytest.raises(ValueError) as error:
        m.InputTypeClass.get_str_as_input_type(text)
    assert str(error.value) == (
        "getInputTypeFromString: Unsupported Input Type provided. Got " + text)


def test_input_type_class_argument_rules():
    with pytest.raises(TypeError):
        m.InputTypeClass.is_valid_type(1)  # only members convert
    with pytest.raises(TypeError):
        m.InputTypeClass.get_str_as_input_type(3)
    with pytest.raises(TypeError):
        m.InputTypeClass().get_supported_types()  # the instance is an extra argument
    cls = m.InputTypeClass
    assert m.InputTypeClass.__doc__ is None
    assert signature(cls.get_supported_types) == ([], "")
    assert signature(cls.is_valid_type) == (["self"], "")
    assert signature(cls.get_str_as_input_type) == (["self"], "")
    assert not isinstance(vars(cls)["get_supported_types"], staticmethod)


TT = m.TransformType


def test_transform_type_functions():
    assert [m.convertTransformTypeToString(t) for t in
            (TT.TRANSFORM_CAST, TT.TRANSFORM_RESHAPE, TT.TRANSFORM_TRANSPOSE,
             TT.TRANSFORM_UNKNOWN, TT(7))] == ["Cast", "Reshape", "Transpose", "UNKNOWN", "UNKNOWN"]
    for text, member in [("Cast", TT.TRANSFORM_CAST), ("Reshape", TT.TRANSFORM_RESHAPE),
                         ("Transpose", TT.TRANSFORM_TRANSPOSE), ("cast", TT.TRANSFORM_UNKNOWN),
                         ("Cast ", TT.TRANSFORM_UNKNOWN), ("", TT.TRANSFORM_UNKNOWN)]:
        assert m.getTransformTypeFromString(text) == member
    assert signature(m.convertTransformTypeToString) == (
        ["arg0"], "Returns string for the TransformType")
    assert signature(m.getTransformTypeFromString) == (
        ["arg0"], "Returns TransformType from string")
    with pytest.raises(TypeError):
        m.convertTransformTypeToString(0)
    with pytest.raises(TypeError):
        m.getTransformTypeFromString(None)
    with pytest.raises(TypeError):
        m.convertTransformTypeToString(arg0=TT.TRANSFORM_CAST)  # positional only


def test_numpy_is_not_imported_at_module_import():
    code = ("import sys; sys.path.insert(0, %r); import libPyGraphApi; "
            "assert 'numpy' not in sys.modules, 'numpy imported'" % str(MODULE_DIR))
    subprocess.run([sys.executable, "-c", code], check=True)
