"""Pieces shared by the tests of the element-wise, activation, normalisation and selection op
classes: a readable view of an attribute map, graphs of named tensors and a one-op graph."""
import pytest

import libPyGraphApi as m
from opclasses_support import DT, USAGE, attrs_of

GETTERS = {DT.ZIL_DATATYPE_BOOL_8: "get_bool", DT.ZIL_DATATYPE_INT_32: "get_int32",
           DT.ZIL_DATATYPE_UINT_32: "get_uint32", DT.ZIL_DATATYPE_UINT_8: "get_uint8",
           DT.ZIL_DATATYPE_FLOAT_32: "get_float", DT.ZIL_DATATYPE_STRING: "get_string",
           DT.ZIL_DATATYPE_INT_64: "get_int64"}
USAGES = {"core": USAGE.IR_ATTR_USAGE_CORE, "suppl": USAGE.IR_ATTR_USAGE_SUPPLEMENTAL,
          "legacy": USAGE.IR_ATTR_USAGE_LEGACY}


def usage_of(attrs, key):
    if attrs.is_core_attr(key):
        return "core"
    return "suppl" if attrs.is_suppl_attr(key) else "legacy"


def scalars(attrs):
    """{key: (data type, value, usage)} of every scalar attribute of the map."""
    view = {}
    for key in attrs.list_names():
        if attrs.get_attr_type(key) != m.ZIL_PARAMTYPE_SCALAR:
            continue
        data_type = attrs.get_data_type(key)
        view[key] = (data_type, getattr(attrs, GETTERS[data_type])(key), usage_of(attrs, key))
    return view


def graph_of(*tensors, order=None):
    """A graph holding the tensors: (name, dims[, dynamic axes[, data type]]) or tensor objects."""
    graph = m.IrGraph("g") if order is None else m.IrGraph("g", order)
    for spec in tensors:
        if isinstance(spec, m.IrTensor):
            graph.add_tensor(spec)
            continue
        name, dims, dynamic, data_type = (*spec, *(set(), DT.ZIL_DATATYPE_FLOAT_32)[len(spec) - 2:])
        graph.add_tensor(m.IrTensor(name, m.IrTensorShape(dims, dynamic), data_type))
    return graph


def added(op, inputs, outputs=("y",), graph=None):
    """Adds op to the graph of the input specs and returns (graph, output shapes)."""
    graph = graph or graph_of(*inputs)
    names = [spec.name() if isinstance(spec, m.IrTensor) else spec[0] for spec in inputs]
    graph.add_op(op, names, list(outputs))
    return graph, [graph.get_tensor(name).shape() for name in outputs]


class ClassTable:
    """The op classes of one test file: Python name -> (docstring, op type, the least attribute
    entries each is made from), with the checks every class of the table gets."""

    def __init__(self, classes):
        self.classes = classes

    def make(self, name, **entries):
        """(op, its attribute map) of the class, from its least entries updated by entries."""
        attrs = attrs_of(**{**self.classes[name][2], **entries})
        return getattr(m, name)("op", attrs), attrs

    def check_class(self, name):
        """Base IrOp, docstring, op type, the caller's own map kept, None refused."""
        cls = getattr(m, name)
        assert tuple(base.__name__ for base in cls.__bases__) == ("IrOp",)
        assert cls.__doc__ == self.classes[name][0]
        op, attrs = self.make(name)
        assert (op.name, op.type) == ("op", self.classes[name][1]) and op.attrs is attrs
        with pytest.raises(TypeError) as info:
            cls("op", None)
        assert str(info.value) == (
            f"{name}: The attributes of op op must be an IrAttributes object, not None")


def check_missing(name, entries, missing):
    """Constructing the class from entries fails naming the missing key; returns the scalar
    attributes of the map before and after."""
    attrs = attrs_of(**entries)
    before = scalars(attrs)
    with pytest.raises(RuntimeError) as info:
        getattr(m, name)("op", attrs)
    assert str(info.value) == f"assertAttrExists: Attribute: {missing} not present."
    return before, scalars(attrs)


def check_defaults(name, entries, defaults):
    """Constructing the class adds exactly the defaults to the entries' map."""
    attrs = attrs_of(**entries)
    given = scalars(attrs)
    getattr(m, name)("op", attrs)
    assert scalars(attrs) == {**given, **defaults}
