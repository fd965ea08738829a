"""Objects made by Cls.__new__(Cls) without __init__ hold no C++ object: every member refuses
them, as object and as argument, with TypeError."""
import inspect

import pytest

import libPyGraphApi as m

CLASSES = sorted(name for name, value in vars(m).items()
                 if isinstance(value, type) and issubclass(value, m.IrOp.__mro__[-2]))


def bound_by_module(value):
    """A function of the module's own (not one Python gives every object)."""
    return type(value).__name__ == "instancemethod" or (
        isinstance(value, property) and value.fget is not None)


def members(cls):
    """(name, kind) of the class's own and inherited members bound by the module."""
    for name in dir(cls):
        if name in ("__init__", "__new__"):
            continue
        value = inspect.getattr_static(cls, name)
        if isinstance(value, property) and name.startswith("__"):
            continue  # class-level texts of enumerations
        if bound_by_module(value):
            yield name, "property" if isinstance(value, property) else "method"


@pytest.mark.parametrize("name", CLASSES)
def test_every_member_refuses_an_unconstructed_object(name):
    cls = getattr(m, name)
    try:
        obj = cls.__new__(cls)
    except TypeError:
        return  # a class that cannot be made this way at all
    for member, kind in members(cls):
        with pytest.raises(TypeError, match="never called|incompatible"):
            if kind == "property":
                getattr(obj, member)
            elif member in ("__eq__", "__ne__", "__lt__", "__gt__"):
                getattr(cls, member)(obj, obj)  # an operator with too few arguments only
            else:                               # answers NotImplemented
                getattr(cls, member)(obj)


def test_an_unconstructed_object_is_refused_as_an_argument():
    graph = m.IrGraph("g")
    graph.add_tensor("x", [1])
    with pytest.raises(TypeError) as info:
        graph.add_op(m.IrOp.__new__(m.IrOp), ["x"], ["y"])
    assert "__init__ was never called" in str(info.value)
    assert graph.get_ops() == []
    with pytest.raises(TypeError):
        m.IrAttributes().add("t", m.IrStaticTensor.__new__(m.IrStaticTensor))
