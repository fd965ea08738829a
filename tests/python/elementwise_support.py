"""Pieces shared by the tests of the element-wise, activation, normalisation and selection op
classes: a readable view of an attribute map, graphs of named tensors and a one-op graph."""
import libPyGraphApi as m
from opclasses_support import DT, USAGE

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
