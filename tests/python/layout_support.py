"""Shared pieces of the layout and index op tests: graphs of one op added through IrGraph.add_op,
with inputs given by dims (and dynamic axes), and the shapes the graph gave its outputs."""
import libPyGraphApi as m
from opclasses_support import DT


def graph_of(inputs, statics=()):
    """A graph whose app-write tensors are in0, in1, ... of the given dims (a (dims, dynamic axes)
    pair makes a dynamic input), plus the given static tensors."""
    graph = m.IrGraph("g")
    for i, spec in enumerate(inputs):
        dims, dynamic = (spec, set()) if not isinstance(spec, tuple) else spec
        graph.add_tensor(m.IrTensor(name=f"in{i}", shape=m.IrTensorShape(list(dims), dynamic),
                                    dataType=DT.ZIL_DATATYPE_FLOAT_32))
    for static in statics:
        graph.add_tensor(static)
    return graph


def add_op(op, inputs, outputs=1, statics=()):
    """Adds op to a graph of the inputs; returns (graph, output shapes)."""
    graph = graph_of(inputs, statics)
    names = [f"in{i}" for i in range(len(inputs))] + [t.name() for t in statics]
    out_names = [f"out{i}" for i in range(outputs)]
    graph.add_op(op, names, out_names)
    return graph, [graph.get_tensor(name).shape() for name in out_names]


def out_dims(op, inputs, outputs=1, statics=()):
    """The dims of every output of op added to a graph of the inputs."""
    return [shape.dims() for shape in add_op(op, inputs, outputs, statics)[1]]


def link(op, *inputs):
    """Links new tensors of the given dims (or (dims, dynamic axes)) as op's inputs, outside any
    graph; returns them, to be kept alive while the op uses them."""
    tensors = []
    for i, spec in enumerate(inputs):
        dims, dynamic = (spec, set()) if not isinstance(spec, tuple) else spec
        tensors.append(m.IrTensor(name=f"t{i}", shape=m.IrTensorShape(list(dims), dynamic),
                                  dataType=DT.ZIL_DATATYPE_FLOAT_32))
    op.set_input_tensors(tensors)
    return tensors


def shape_of(shape):
    """(dims, dynamic axes) of an IrTensorShape."""
    return shape.dims(), shape.dynamic_axes()
