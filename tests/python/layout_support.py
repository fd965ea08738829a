"""Shared pieces of the layout and index op tests: graphs of one op added through IrGraph.add_op,
with inputs given by dims (and dynamic axes), and the shapes the graph gave its outputs."""
import libPyGraphApi as m
from opclasses_support import DT


def input_tensor(name, spec):
    """A FLOAT_32 tensor of the given dims; spec may also be (dims, dynamic axes) or (dims,
    dynamic axes, data type)."""
    if not isinstance(spec, tuple):
        spec = (spec,)
    dims, dynamic, data_type = spec + ((set(), DT.ZIL_DATATYPE_FLOAT_32)[len(spec) - 1:])
    return m.IrTensor(name=name, shape=m.IrTensorShape(list(dims), dynamic), dataType=data_type)


def graph_of(inputs, statics=(), order=None):
    """A graph (of the axis order, IrAxisOrder by default) whose app-write tensors are in0, in1,
    ... as input_tensor makes them, plus the given static tensors."""
    graph = m.IrGraph("g") if order is None else m.IrGraph("g", order)
    for i, spec in enumerate(inputs):
        graph.add_tensor(input_tensor(f"in{i}", spec))
    for static in statics:
        graph.add_tensor(static)
    return graph


def add_op(op, inputs, outputs=1, statics=(), order=None):
    """Adds op to a graph of the inputs; returns (graph, output shapes)."""
    graph = graph_of(inputs, statics, order)
    names = [f"in{i}" for i in range(len(inputs))] + [t.name() for t in statics]
    out_names = [f"out{i}" for i in range(outputs)]
    graph.add_op(op, names, out_names)
    return graph, [graph.get_tensor(name).shape() for name in out_names]


def out_dims(op, inputs, outputs=1, statics=(), order=None):
    """The dims of every output of op added to a graph of the inputs."""
    return [shape.dims() for shape in add_op(op, inputs, outputs, statics, order)[1]]


def link(op, *inputs):
    """Links new tensors of the given dims (or (dims, dynamic axes)) as op's inputs, outside any
    graph; returns them, to be kept alive while the op uses them."""
    tensors = [input_tensor(f"t{i}", spec) for i, spec in enumerate(inputs)]
    op.set_input_tensors(tensors)
    return tensors


def shape_of(shape):
    """(dims, dynamic axes) of an IrTensorShape."""
    return shape.dims(), shape.dynamic_axes()
