"""IrGraph editing from Python: inject, implicit permutes, replace, consumer removal, squash,
prune and disconnected-node removal."""
import numpy as np
import pytest

import libPyGraphApi as m
from binding_signatures import overloads
from opclasses_support import attrs_of, error, u32

DT = m.Zil_DataType_t
TT = m.IrTensorType
AF = m.AxisFormat
APP_WRITE = TT.IR_TENSOR_TYPE_APP_WRITE
APP_READ = TT.IR_TENSOR_TYPE_APP_READ


def names(objects):
    return [o.name() if callable(o.name) else o.name for o in objects]


def op_names(graph):
    return names(graph.get_ops())


def readers(graph, tensor_name):
    return sorted(names(graph.get_tensor(tensor_name).get_consumers()))


def inputs_of(graph, op_name):
    return names(graph.get_op(op_name).inputs())


def state(graph):
    """What a refused edit must leave as it was."""
    tensors = graph.get_tensor_map()
    return (op_names(graph), sorted(tensors),
            {n: (sorted(names(t.get_consumers())), t.get_producer() and t.get_producer().name)
             for n, t in tensors.items()},
            {names([o])[0]: names(o.inputs()) for o in graph.get_ops()},
            names(graph.get_input_tensors_to_graph()), names(graph.get_output_tensors_of_graph()))


def chain():
    """in -> a -> t1 -> b -> t2, with d reading t1 twice (d -> t3, t4) and e reading in."""
    g = m.IrGraph("g")
    g.add_tensor("in", [1, 2, 3, 4], axisFormat=AF.NHWC, tensorType=APP_WRITE)
    g.add_op(m.IrOp("a", "Cast"), ["in"], ["t1"])
    g.add_op(m.IrOp("b", "Cast"), ["t1"], ["t2"])
    g.add_op(m.IrOp("d", "Add"), ["t1", "t1"], ["t3", "t4"])
    g.add_op(m.IrOp("e", "Cast"), ["in"], ["t5"])
    return g


# ---- inject -----------------------------------------------------------------------------------

@pytest.mark.parametrize("input_name, consumers, order, moved", [
    # After the producer; every consumer moves, the repeated slot included.
    ("t1", set(), ["a", "x", "b", "d", "e"], ["b", "d"]),
    ("t1", {"d"}, ["a", "x", "b", "d", "e"], ["d"]),
    # A graph input: in front of the earliest moved consumer.
    ("in", {"e"}, ["a", "b", "d", "x", "e"], ["e"]),
    ("in", set(), ["x", "a", "b", "d", "e"], ["a", "e"]),
    # No producer and nothing moved: at the end.
    ("lonely", set(), ["a", "b", "d", "e", "x"], []),
])
def test_inject_positions_and_consumer_moves(input_name, consumers, order, moved):
    g = chain()
    g.add_tensor("lonely", [1, 2, 3, 4], tensorType=APP_WRITE)
    g.inject(m.IrOp("x", "Cast"), input_name, "x_out", consumers, AF.NCHW)
    assert op_names(g) == order
    assert readers(g, "x_out") == moved
    still_reading = readers(g, input_name)
    assert "x" in still_reading and not set(moved) & set(still_reading)
    out = g.get_tensor("x_out")
    assert (out.dims(), out.axis_format(), out.get_tensor_type()) == (
        [1, 2, 3, 4], AF.NCHW, TT.IR_TENSOR_TYPE_NATIVE)
    assert out.get_producer().name == "x"
    if "d" in moved:
        assert inputs_of(g, "d") == ["x_out", "x_out"]


@pytest.mark.parametrize("make_op, input_name, output_name, consumers, exc_type, text", [
    (lambda: None, "t1", "o", set(), RuntimeError, "inject: Invalid op"),
    (lambda: m.IrOp("x", "Cast"), "nope", "o", set(), ValueError,
     "inject: Can't inject op x onto a tensor nope which is not in the graph"),
    (lambda: m.IrOp("x", "Cast"), "t1", "o", {"zz"}, ValueError,
     "getConsumers: Can't inject with a consumer zz which isn't in the graph"),
    (lambda: m.IrOp("x", "Cast"), "t1", "o", {"e"}, ValueError,
     "getConsumers: Can't inject with a consumer e that doesn't consume input t1"),
    (lambda: m.IrOp("x", "Cast"), "t1", "t2", set(), RuntimeError,
     "addTensor: Tensor t2 already exists!"),
    (lambda: m.IrOp("a", "Cast"), "t1", "o", set(), RuntimeError,
     "addOp: Op a already exists in graph"),
    # The op's own check fails after the links were made: they are undone.
    (lambda: m.IrOp("", "Cast"), "t1", "o", set(), ValueError,
     "validateOp: Unable to create IrOp with empty name!"),
])
def test_refused_inject_changes_nothing(make_op, input_name, output_name, consumers, exc_type,
                                        text):
    g = chain()
    before = state(g)
    op = make_op()
    assert error(exc_type, lambda: g.inject(op, input_name, output_name, consumers)) == text
    assert state(g) == before
    if op is not None:
        assert op.inputs() == [] and op.outputs() == []


# ---- inject_implicit_permute ------------------------------------------------------------------

def test_implicit_permute_is_made_once_and_reused():
    g = chain()
    g.inject_implicit_permute("in", AF.NCHW, [0, 3, 1, 2], {"a"})
    assert op_names(g) == ["in.NCHW", "a", "b", "d", "e"]
    permute = g.get_op("in.NCHW")
    out = g.get_tensor("in.NCHW")
    assert permute.type == "Transpose" and out.get_producer().name == "in.NCHW"
    assert (out.dims(), out.axis_format(), out.data_type()) == (
        [1, 4, 2, 3], AF.NCHW, DT.ZIL_DATATYPE_FLOAT_32)
    assert readers(g, "in.NCHW") == ["a"] and readers(g, "in") == ["e", "in.NCHW"]
    # The same request again only moves consumers; the permute keeps reading the input.
    g.inject_implicit_permute("in", AF.NCHW, [0, 3, 1, 2])
    assert op_names(g) == ["in.NCHW", "a", "b", "d", "e"]
    assert readers(g, "in.NCHW") == ["a", "e"] and readers(g, "in") == ["in.NCHW"]


def test_implicit_permute_with_another_order_is_not_reused():
    g = chain()
    g.inject_implicit_permute("in", AF.NCHW, [0, 3, 1, 2], {"a"})
    g.inject_implicit_permute("in", AF.NCHW, [0, 3, 2, 1], {"e"})
    assert op_names(g) == ["in.NCHW", "a", "b", "d", "in.NCHW_0", "e"]
    assert g.get_tensor("in.NCHW_0").dims() == [1, 4, 3, 2]
    assert readers(g, "in.NCHW") == ["a"] and readers(g, "in.NCHW_0") == ["e"]
    assert readers(g, "in") == ["in.NCHW", "in.NCHW_0"]
    # Asking for either order again reuses its own permute.
    g.inject_implicit_permute("in", AF.NCHW, [0, 3, 2, 1])
    g.inject_implicit_permute("in", AF.NCHW, [0, 3, 1, 2])
    assert len(g.get_ops()) == 6 and readers(g, "in") == ["in.NCHW", "in.NCHW_0"]


@pytest.mark.parametrize("input_name, order, text", [
    ("in", [0, 2, 1], "injectImplicitPermute: Can't inject a permute with a permute order of size "
     "3 which is not equal to 4, the rank of the input tensor in"),
    ("nope", [0], "injectImplicitPermute: Can't inject a permute onto a tensor nope which is not "
     "in the graph"),
])
def test_refused_implicit_permute_changes_nothing(input_name, order, text):
    g = chain()
    before = state(g)
    assert error(ValueError, lambda: g.inject_implicit_permute(input_name, AF.NCHW, order)) == text
    assert state(g) == before


# ---- replace and remove_op_as_consumer --------------------------------------------------------

@pytest.mark.parametrize("new_name", ["n", "d"])
def test_replace_takes_over_tensors_and_place(capfd, new_name):
    g = chain()
    new = m.IrOp(new_name, "Mul")
    g.replace(g.get_op("d"), new)
    assert capfd.readouterr().out == ""
    assert op_names(g) == ["a", "b", new_name, "e"]
    assert g.get_op(new_name) is new and g.has_op("d") == (new_name == "d")
    assert inputs_of(g, new_name) == ["t1", "t1"]
    assert names(new.outputs()) == ["t3", "t4"]
    assert [g.get_tensor(t).get_producer().name for t in ("t3", "t4")] == [new_name] * 2
    assert readers(g, "t1") == sorted(["b", new_name])


def test_replace_warns_about_a_linked_new_op(capfd):
    g = chain()
    new = m.IrOp("n", "Cast")
    stray = m.IrTensor("stray", [1])
    new.add_output_tensor(stray, -1)
    g.replace(g.get_op("b"), new)
    assert capfd.readouterr().out == (
        "replace: The replacement Op: n already has inputs/outputs which might be replaced with "
        "those of the original op.\n\n")
    assert names(new.outputs()) == ["t2"] and op_names(g) == ["a", "n", "d", "e"]


@pytest.mark.parametrize("old, make_new, text", [
    (None, lambda: m.IrOp("n", "Cast"), "replace: Invalid op"),
    ("b", lambda: None, "replace: Invalid op"),
    ("b", lambda: m.IrOp("e", "Cast"), "replace: Op e already exists in graph"),
    ("stranger", lambda: m.IrOp("n", "Cast"), "replace: Op stranger is not in the graph"),
    # d has two outputs, but a Transpose infers one shape.
    ("d", lambda: m.TransposeOp("n", attrs_of(perm=u32("perm", [0, 1, 2, 3]))),
     "replace: Op n inferred 1 output shapes but d has 2 outputs"),
])
def test_refused_replace_changes_nothing(old, make_new, text):
    g = chain()
    before = state(g)
    old_op = m.IrOp("stranger", "Cast") if old == "stranger" else (old and g.get_op(old))
    new = make_new()
    assert error(RuntimeError, lambda: g.replace(old_op, new)) == text
    assert state(g) == before
    if new is not None:
        assert new.inputs() == [] and new.outputs() == []


def test_remove_op_as_consumer():
    g = chain()
    g.remove_op_as_consumer(g.get_op("d"), g.get_tensor("t1"))
    assert inputs_of(g, "d") == [] and readers(g, "t1") == ["b"]
    assert error(ValueError, lambda: g.remove_op_as_consumer(g.get_op("d"), g.get_tensor("t1"))) \
        == "removeConsumer: Op d is not a consumer of tensor t1"
    assert error(RuntimeError, lambda: g.remove_op_as_consumer(None, g.get_tensor("t1"))) == (
        "removeOpAsConsumer: Invalid op")
    assert error(RuntimeError, lambda: g.remove_op_as_consumer(g.get_op("b"), None)) == (
        "removeOpAsConsumer: Invalid tensor")


# ---- squash -----------------------------------------------------------------------------------

def reshape_graph(graph_output_in=False, second_reader=False, output_is_graph_output=False):
    """in -> a -> t1 -> r (with the constant shape s) -> r_out -> c -> c_out."""
    g = m.IrGraph("g")
    g.add_tensor("in", [2, 3], tensorType=APP_WRITE)
    g.add_static_tensor("s", np.array([3, 2], np.uint32))
    g.add_op(m.IrOp("a", "Cast"), ["in"], ["t1"])
    r = m.IrOp("r", "Reshape")
    g.add_op(r, ["t1"], ["r_out"])
    r.add_input_tensor(g.get_tensor("s"))  # a second input, still one output
    g.get_tensor("s").add_consumer(r)
    g.add_op(m.IrOp("c", "Cast"), ["r_out"], ["c_out"])
    if second_reader:
        g.add_op(m.IrOp("z", "Cast"), ["t1"], ["z_out"])
    if graph_output_in:
        g.update_tensor_type("t1", APP_READ)
    if output_is_graph_output:
        g.update_tensor_type("r_out", APP_READ)
    return g


@pytest.mark.parametrize("options, force, ops, tensors, c_reads", [
    # Into previous: a takes over r_out; t1 and the constant that fed only r leave the map.
    ({}, False, ["a", "c"], ["c_out", "in", "r_out"], "r_out"),
    # Into next: c reads t1; r_out leaves, the constant stays without consumers.
    ({}, True, ["a", "c"], ["c_out", "in", "s", "t1"], "t1"),
    ({"graph_output_in": True}, False, ["a", "c"], ["c_out", "in", "s", "t1"], "t1"),
    ({"second_reader": True}, False, ["a", "c", "z"],
     ["c_out", "in", "s", "t1", "z_out"], "t1"),
])
def test_squash(options, force, ops, tensors, c_reads):
    g = reshape_graph(**options)
    g.squash(g.get_op("r"), "t1", force, False)
    assert op_names(g) == ops and not g.has_op("r")
    assert sorted(g.get_tensor_map()) == tensors
    assert inputs_of(g, "c") == [c_reads]
    assert g.get_tensor(c_reads).get_producer().name == "a"
    assert names(g.get_op("a").outputs()) == [c_reads]


@pytest.mark.parametrize("make, op_name, input_name, force, text", [
    (lambda: reshape_graph(output_is_graph_output=True, second_reader=True), "r", "t1", False,
     "squash: Squash not possible for op r"),
    (lambda: reshape_graph(output_is_graph_output=True), "r", "t1", True,
     "squash: Squash not possible for op r"),
    (lambda: reshape_graph(), "r", "nope", False, "squash: Invalid tensor"),
    (lambda: reshape_graph(), "r", "in", False, "squash: Tensor in is not an input to op r"),
    (lambda: reshape_graph(), None, "t1", False, "squash: Invalid op"),
    (lambda: chain(), "d", "t1", False,
     "squash: Op d must have exactly one output to be squashed. But it has 2"),
])
def test_refused_squash_changes_nothing(make, op_name, input_name, force, text):
    g = make()
    before = state(g)
    op = op_name and g.get_op(op_name)
    assert error(RuntimeError, lambda: g.squash(op, input_name, force, False)) == text
    assert state(g) == before


def test_squash_refuses_a_static_reshape_onto_a_graph_output():
    g = m.IrGraph("g")
    g.add_static_tensor("w", np.ones((2, 3), np.float32))
    g.add_op(m.IrOp("r", "Reshape"), ["w"], ["r_out"])
    g.update_tensor_type("r_out", APP_READ)
    before = state(g)
    assert error(RuntimeError, lambda: g.squash(g.get_op("r"), "w", False, False)) == (
        "squash: Unable to squash node: r into previous tensor: was node produces a static output")
    assert state(g) == before


def test_squash_carries_quantization_of_a_data_movement_op():
    quant = m.IrQuantizationInfo(m.IrQuantizationEncodingInfo(8, -1.0, 1.0))
    for force, data_movement, quantized in [(True, True, True), (True, False, False),
                                            (False, True, True)]:
        g = reshape_graph()
        g.get_tensor("r_out").set_encoding(DT.ZIL_DATATYPE_UFIXED_POINT_8, quant)
        g.squash(g.get_op("r"), "t1", force, data_movement)
        survivor = g.get_tensor(inputs_of(g, "c")[0])
        assert survivor.is_quantized() == quantized, (force, data_movement)


# ---- prune ------------------------------------------------------------------------------------

def test_prune_refusal_changes_nothing():
    g = reshape_graph()
    before = state(g)
    assert error(RuntimeError, lambda: g.prune(g.get_op("a"), False)) == (
        "prune: Cannot prune op a which has atleast one successor: r")
    assert state(g) == before
    assert error(RuntimeError, lambda: g.prune(None, True)) == "prune: Invalid op"


def test_prune_names_the_lowest_address_successor_and_force_detaches():
    g = chain()
    message = error(RuntimeError, lambda: g.prune(g.get_op("a"), False))
    assert message in ("prune: Cannot prune op a which has atleast one successor: b",
                       "prune: Cannot prune op a which has atleast one successor: d")
    g.update_tensor_type("t2", APP_READ)
    g.prune(g.get_op("b"), False)  # its output has no consumer
    assert op_names(g) == ["a", "d", "e"] and not g.has_tensor("t2")
    assert names(g.get_output_tensors_of_graph()) == []  # it leaves the output list too
    g.prune(g.get_op("a"), True)
    assert op_names(g) == ["d", "e"] and inputs_of(g, "d") == [] and not g.has_tensor("t1")
    assert readers(g, "in") == ["e"]


# ---- remove_disconnected_nodes ----------------------------------------------------------------

def test_remove_disconnected_nodes_prunes_what_feeds_no_output(capfd):
    g = m.IrGraph("g")
    g.add_tensor("in", [1, 3], tensorType=APP_WRITE)
    g.add_tensor("spare", [1, 3], tensorType=APP_WRITE)
    g.add_op(m.IrOp("A", "Cast"), ["in"], ["a_out"])
    g.add_op(m.IrOp("B", "Cast"), ["a_out"], ["b_out"])
    g.add_op(m.IrOp("C", "Cast"), ["in"], ["c_out"])
    g.add_op(m.IrOp("D", "Cast"), ["spare"], ["d_out"])
    g.update_tensor_type("b_out", APP_READ)
    g.remove_disconnected_nodes(True)
    out = capfd.readouterr().out.splitlines()
    assert out[:2] == ["removeDisconnectedNodes: Found 2 disconnected nodes to prune", ""]
    assert out[2] in ("removeDisconnectedNodes: Pruning Disconnected nodes: C, D",
                      "removeDisconnectedNodes: Pruning Disconnected nodes: D, C")
    assert out[3:] == ["removeDisconnectedNodes: Removed unused input tensors: spare", ""]
    assert op_names(g) == ["A", "B"] and names(g.get_input_tensors_to_graph()) == ["in"]
    assert not g.has_tensor("spare") and not g.has_tensor("c_out")


def test_remove_disconnected_nodes_walks_forwards_without_produced_outputs(capfd):
    g = m.IrGraph("g")
    g.add_tensor("in", [1, 3], tensorType=APP_WRITE)
    g.add_static_tensor("w", np.ones((1, 3), np.float32))
    g.add_op(m.IrOp("A", "Cast"), ["in"], ["a_out"])
    g.add_op(m.IrOp("K", "Cast"), ["w"], ["k_out"])
    g.remove_disconnected_nodes(False)
    assert capfd.readouterr().out == (
        "removeDisconnectedNodes: Found 1 disconnected nodes to prune\n\n"
        "removeDisconnectedNodes: Pruning Disconnected nodes: K\n")
    assert op_names(g) == ["A"]


def test_remove_disconnected_nodes_on_empty_graphs(capfd):
    g = m.IrGraph("g")
    g.add_tensor("in", [1], tensorType=APP_WRITE)
    g.remove_disconnected_nodes(True)  # no ops: nothing else happens, the input stays
    assert capfd.readouterr().out == (
        "removeDisconnectedNodes: Before pruning disconnected nodes, this model is empty.\n")
    assert g.has_tensor("in")
    lonely = m.IrGraph("g")
    lonely.add_static_tensor("w", np.ones((1, 3), np.float32))
    lonely.add_op(m.IrOp("K", "Cast"), ["w"], ["k_out"])
    before = state(lonely)
    assert error(RuntimeError, lambda: lonely.remove_disconnected_nodes(False)) == (
        "removeDisconnectedNodes: After pruning disconnected nodes, this model is empty.")
    assert state(lonely) == before  # refused before anything is pruned


# ---- Registration -----------------------------------------------------------------------------

def registered_doc(function):
    return function.__doc__.partition("\n\n")[2][:-1]


@pytest.mark.parametrize("member, arguments, doc", [
    ("inject", ["op", "input_name", "output_name", "consumer_names", "axis_format",
                "do_validation"], "See the documentation for IrGraph::inject()."),
    ("inject_implicit_permute", ["input_name", "target_axis_format", "permute_order",
                                 "consumer_names"],
     "See the documentation for IrGraph::injectImplicitPermute()."),
    ("prune", ["op", "force_remove"],
     "Disconnects and removes the given op from the graph when its tensors have no consumers.\n"
     "          When force_remove is true, the op is removed irrespective of its output tensor "
     "consumers.\n          "),
    ("squash", ["op", "input_name", "force_squash_into_next", "is_data_movement_op"],
     "Squashes the given op into the previous op depending the input_name or into the next ops "
     "if\n         squash_into_next is true."),
    ("replace", ["old_op", "new_op"],
     "Replaces old op in the graph with a similar new op\n         Args:\n              old_op :"
     " IrOp\n                The old op to be replaced\n              new_op : IrOp\n"
     "                The new op which replaces the old op\n         "),
    ("remove_op_as_consumer", ["op", "tensor"],
     "Removes the given node from tensor's list of consumers\n         Args:\n              op :"
     " IrOp\n                The op to be removed from the list of consumers\n              "
     "tensor : IrTensor\n                The tensor which has op as consumer and needs to be "
     "removed.\n         "),
    ("remove_disconnected_nodes", ["remove_unused_inputs"],
     "Remove disconnected nodes from the graph that are not connected to input or output "
     "tensors"),
])
def test_edit_members_registration(member, arguments, doc):
    function = getattr(m.IrGraph, member)
    assert overloads(function)[0][0] == ["self"] + arguments
    assert registered_doc(function) == doc


def test_edit_members_keep_their_places():
    members = list(m.IrGraph.__dict__)
    order = ["add_op", "inject", "inject_implicit_permute", "get_ops", "update_tensor_type",
             "prune", "squash", "replace", "remove_op_as_consumer", "set_name",
             "set_zero_consumers_tensors_as_graph_output", "remove_disconnected_nodes",
             "set_quant_encoding_version"]
    positions = [members.index(name) for name in order]
    assert positions == sorted(positions)
