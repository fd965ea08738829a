"""Refused edits change nothing and no edit leaves a graph inconsistent: one case per fault that
an edit used to leave behind (a half-made change, a dead output, a tensor whose producer left the
graph, an op in two graphs), checked with the consistency helper."""
import numpy as np
import pytest

import libPyGraphApi as m
from graph_consistency import (api_has_op, api_state, assert_consistent, consistency_faults,
                               graph_state, same_state)
from opclasses_support import attrs_of, error

DT = m.Zil_DataType_t
TT = m.IrTensorType
APP_WRITE = TT.IR_TENSOR_TYPE_APP_WRITE
APP_READ = TT.IR_TENSOR_TYPE_APP_READ
USAGE = m.IrAttrUsageType


def two_ops():
    """a -> x -> y -> z -> out (graph output), with b a second graph input of x."""
    g = m.IrGraph("g")
    g.add_tensor("a", [1, 4], tensorType=APP_WRITE)
    g.add_tensor("b", [1, 4], tensorType=APP_WRITE)
    g.add_op(m.IrOp("x", "Add"), ["a", "b"], ["y", "y_spare"])
    g.add_op(m.IrOp("z", "Cast"), ["y"], ["out"])
    g.update_tensor_type("out", APP_READ)
    return g


def refuses_unchanged(graph, call, exc_type, text):
    before = graph_state(graph)
    assert error(exc_type, call) == text
    assert same_state(before, graph_state(graph))
    assert_consistent(graph)


def test_the_helper_finds_each_kind_of_fault():
    g = two_ops()
    assert consistency_faults(g) == []
    # Links made by hand, one way only: each is reported.
    g.get_tensor("y_spare").add_consumer(m.IrOp("ghost", "Cast"))
    g.get_op("z").add_input_tensor(g.get_tensor("a"))
    stray = m.IrTensor("stray", [1])
    g.get_op("x").add_output_tensor(stray)
    g.get_op("z").add_output_tensor(g.get_tensor("out"))
    g.get_op("z").add_output_tensor(g.get_tensor("y_spare"))
    faults = consistency_faults(g)
    assert "op z lists output out more than once" in faults
    assert "tensor y_spare is listed as an output by ops ['x', 'z']" in faults
    assert "consumer ghost of y_spare is not in the op list" in faults
    assert "input a does not list op z as a consumer" in faults
    assert "output stray of op x is not the map's tensor" in faults
    assert "output stray of op x names producer None" in faults


# ---- modify_io_datatype -----------------------------------------------------------------------

@pytest.mark.parametrize("taken, kind, text", [
    # The second input's side name, after the first input was (formerly) converted already.
    ("b_converted", "tensor", "addTensor: Tensor b_converted already exists!"),
    ("ZIL_DATATYPE_FLOAT_16_converted_b_ZIL_DATATYPE_FLOAT_32", "op",
     "addOp: Op ZIL_DATATYPE_FLOAT_16_converted_b_ZIL_DATATYPE_FLOAT_32 already exists in graph"),
    ("out_converted", "tensor", "addTensor: Tensor out_converted already exists!"),
])
def test_modify_io_datatype_with_a_taken_name_changes_nothing(taken, kind, text):
    g = two_ops()
    if kind == "tensor":
        g.add_tensor(taken, [1])
    else:
        g.add_op(m.IrOp(taken, "Cast"), ["a"], ["spare"])
    refuses_unchanged(g, lambda: g.modify_io_datatype({"a": "float16", "b": "float16",
                                                      "out": "float16"}), RuntimeError, text)
    assert [t.data_type() for t in g.get_input_tensors_to_graph()] == [DT.ZIL_DATATYPE_FLOAT_32] * 2


def test_modify_io_datatype_refuses_a_produced_graph_input():
    g = two_ops()
    g.update_tensor_type("y", APP_WRITE)
    refuses_unchanged(g, lambda: g.modify_io_datatype({"y": "int8"}), RuntimeError,
                      "modifyIoDatatype: Graph input y is produced by Op x and cannot be converted")


def test_modify_io_datatype_converts_every_name_consistently():
    g = two_ops()
    g.modify_io_datatype({"a": "float16", "b": "int8", "out": "int32"})
    assert_consistent(g)
    assert [(t.name(), t.data_type()) for t in g.get_input_tensors_to_graph()] == [
        ("a", DT.ZIL_DATATYPE_FLOAT_16), ("b", DT.ZIL_DATATYPE_INT_8)]
    assert [t.name() for t in g.get_output_tensors_of_graph()] == ["out"]


# ---- replace ----------------------------------------------------------------------------------

@pytest.mark.parametrize("new, exc_type, text", [
    (lambda: m.IrOp("", "Cast"), ValueError, "validateOp: Unable to create IrOp with empty name!"),
    (lambda: m.IrOp("n", ""), ValueError,
     "validateOp: Unable to create IrOp with empty operation type!"),
    # An LSTM reads five inputs to infer its shapes.
    (lambda: m.LstmOp("n", lstm_attrs()), ValueError,
     "inferOutputShapes: Op n of type Lstm needs at least 5 inputs, but has 2."),
])
def test_replace_refused_by_the_new_op_changes_nothing(new, exc_type, text):
    g = two_ops()
    g.get_tensor("y").set_axis_format(m.AxisFormat.NF)
    new_op = new()
    refuses_unchanged(g, lambda: g.replace(g.get_op("x"), new_op), exc_type, text)
    assert new_op.inputs() == [] and new_op.outputs() == []


def lstm_attrs():
    attrs = m.IrAttributes()
    attrs.addUint32("hidden_size", 4, USAGE.IR_ATTR_USAGE_SUPPLEMENTAL)
    return attrs


def test_replace_refuses_an_op_of_a_graph():
    g, h = two_ops(), two_ops()
    refuses_unchanged(g, lambda: g.replace(g.get_op("z"), h.get_op("z")), RuntimeError,
                      "replace: Op z already belongs to a graph: it produces tensor out")
    refuses_unchanged(g, lambda: g.replace(g.get_op("z"), g.get_op("z")), RuntimeError,
                      "replace: Op z already belongs to a graph: it produces tensor out")
    assert_consistent(h)


def test_replace_then_the_old_handle_is_refused_everywhere():
    """A replaced op's handle still names the graph's output tensors: prune, squash and inject
    refuse it, and add_op refuses it for the outputs it still lists."""
    g = two_ops()
    old = g.get_op("z")
    g.replace(old, m.IrOp("z2", "Cast"))
    assert_consistent(g, ["z"])
    refuses_unchanged(g, lambda: g.prune(old, True), RuntimeError,
                      "prune: Op z is not in the graph")
    refuses_unchanged(g, lambda: g.inject(old, "y", "w"), RuntimeError,
                      "inject: Op z already has inputs or outputs")
    refuses_unchanged(g, lambda: g.add_op(old, ["y"], ["w"]), RuntimeError,
                      "addOp: Tensor out is already produced by Op z2; Op z cannot produce it too")
    assert g.get_tensor("out").get_producer().name == "z2"


# ---- prune, squash and inject of ops that are not the graph's ---------------------------------

def test_squash_refuses_an_op_not_in_the_graph():
    g = two_ops()
    op = m.IrOp("loose", "Cast")
    loose_out = m.IrTensor("loose_out", [1])  # ops hold their tensors weakly
    op.set_input_tensors([g.get_tensor("out")])
    op.set_output_tensors([loose_out])
    refuses_unchanged(g, lambda: g.squash(op, "out", True, False), RuntimeError,
                      "squash: Op loose is not in the graph")


def test_prune_refuses_an_op_not_in_the_graph_before_reading_its_links():
    """An op whose output is gone (ops hold their tensors weakly) is refused as not being in the
    graph, not for the dangling link."""
    g = two_ops()
    op = m.IrOp("loose", "Cast")
    op.set_output_tensors([m.IrTensor("gone", [1])])
    refuses_unchanged(g, lambda: g.prune(op, True), RuntimeError,
                      "prune: Op loose is not in the graph")


def test_inject_refuses_an_op_of_another_graph():
    g, h = two_ops(), two_ops()
    refuses_unchanged(g, lambda: g.inject(h.get_op("z"), "y", "w"), RuntimeError,
                      "inject: Op z already has inputs or outputs")
    assert_consistent(h)
    assert [o.name for o in h.get_ops()] == ["x", "z"]


def test_prune_of_a_graph_output_leaves_the_output_list():
    g = two_ops()
    g.prune(g.get_op("z"), False)
    assert_consistent(g, ["z"])
    assert g.get_output_tensors_of_graph() == []


def test_squash_keeps_a_graph_input_that_fed_only_the_squashed_op():
    g2 = m.IrGraph("g2")
    g2.add_tensor("a", [1, 4], tensorType=APP_WRITE)
    g2.add_tensor("b", [1, 4], tensorType=APP_WRITE)
    g2.add_op(m.IrOp("p", "Cast"), ["a"], ["pa"])
    add = m.ElementwiseBinaryOp("s", attrs_of(operation=("Uint32", 0)))
    g2.add_op(add, ["pa", "b"], ["so"])
    g2.add_op(m.IrOp("c", "Cast"), ["so"], ["co"])
    g2.squash(g2.get_op("s"), "pa", False, False)
    assert_consistent(g2, ["s"])
    assert g2.has_tensor("b") and [t.name() for t in g2.get_input_tensors_to_graph()] == ["a", "b"]
    assert g2.get_tensor("so").get_producer().name == "p"


# ---- update_tensor_type and remove_disconnected_nodes -----------------------------------------

def test_a_produced_input_is_no_unused_input(capfd):
    g = two_ops()
    g.update_tensor_type("y_spare", APP_WRITE)
    g.remove_disconnected_nodes(True)
    assert_consistent(g)
    assert g.has_tensor("y_spare")
    assert [t.name() for t in g.get_input_tensors_to_graph()] == ["a", "b", "y_spare"]
    assert "Removed unused input tensors" not in capfd.readouterr().out


def test_remove_disconnected_nodes_prunes_a_produced_input_with_its_producer():
    g = two_ops()
    g.add_op(m.IrOp("dead", "Cast"), ["a"], ["dead_out"])
    g.update_tensor_type("dead_out", APP_WRITE)
    g.remove_disconnected_nodes(True)
    assert_consistent(g, ["dead"])
    assert [t.name() for t in g.get_input_tensors_to_graph()] == ["a", "b"]


# ---- add_op -----------------------------------------------------------------------------------

def test_add_op_onto_a_produced_tensor_is_refused_naming_both_ops():
    g = two_ops()
    refuses_unchanged(g, lambda: g.add_op(m.IrOp("w", "Cast"), ["a"], ["fresh", "y"]),
                      RuntimeError,
                      "addOp: Tensor y is already produced by Op x; Op w cannot produce it too")
    # A declared tensor without a producer is still taken over.
    g.add_tensor("declared", [7])
    g.add_op(m.IrOp("w", "Cast"), ["a"], ["declared"])
    assert g.get_tensor("declared").get_producer().name == "w"
    assert g.get_tensor("declared").dims() == [7]
    assert_consistent(g)


def hand_linked(graph, op, input_names, output_names, back_links=True):
    """The op linked by hand to the graph's tensors of those names, back-links included unless
    told otherwise; not yet added."""
    for name in input_names:
        op.add_input_tensor(graph.get_tensor(name))
        if back_links:
            graph.get_tensor(name).add_consumer(op)
    for name in output_names:
        op.add_output_tensor(graph.get_tensor(name))
        if back_links:
            graph.get_tensor(name).set_producer(op)
    return op


@pytest.mark.parametrize("inputs, outputs, back_links, text", [
    # Linked by hand onto a tensor another op produces (the back-link not made, or made).
    (["a"], ["y"], False,
     "addOp: Tensor y is already produced by Op x; Op p cannot produce it too"),
    (["a"], ["declared", "out"], False,
     "addOp: Tensor out is already produced by Op z; Op p cannot produce it too"),
    # An op reading its own output: a cycle.
    (["a", "declared"], ["declared"], True, "addOp: Op p reads its own output declared"),
    (["declared"], ["declared"], False, "addOp: Op p reads its own output declared"),
])
def test_add_op_of_a_linked_op_refuses_what_by_names_refuses(inputs, outputs, back_links, text):
    g = two_ops()
    g.add_tensor("declared", [1, 4])
    op = m.IrOp("p", "Cast")
    # The hand links come first: what the refusal must leave is the graph with them (with
    # back-links to an op outside the graph, not a consistent one).
    hand_linked(g, op, inputs, outputs, back_links)
    before = graph_state(g)
    assert error(RuntimeError, lambda: g.add_op(op)) == text
    assert same_state(before, graph_state(g))
    assert not g.has_op("p")


# ---- add_op after links made by hand, in any order ---------------------------------------------
# The graph decides from what it holds, not from the producer and consumer fields a caller can
# set: whichever back-links the caller made before the call, and in whichever order, an output
# that another op of the graph lists, an input whose producer is not an op of the graph listing
# it, and an output listed twice are refused, and the refusal leaves every link as the caller had
# it. The roads: the linked form, and the by-names form given an op that is linked already.

BACK_LINKS = ["none", "consumers", "producer", "all"]
ROADS = {
    "linked": lambda g, op: g.add_op(op),
    "linked, by names": lambda g, op: g.add_op(op, [], ["named"]),
}


def link_by_hand(graph, op, inputs, outputs, back, tensor_first):
    """Links the op to the graph's tensors of those names (tensors or names); back says which
    back-links the caller makes as well, before the op's own link when tensor_first."""
    sides = [(inputs, op.add_input_tensor, lambda t: t.add_consumer(op), ("consumers", "all")),
             (outputs, op.add_output_tensor, lambda t: t.set_producer(op), ("producer", "all"))]
    for items, link, back_link, backs in sides:
        for item in items:
            t = graph.get_tensor(item) if isinstance(item, str) else item
            steps = [link, back_link] if back in backs else [link]
            for step in reversed(steps) if tensor_first else steps:
                step(t)
    return op


def refused_keeping_hand_links(graph, call, text):
    """The call is refused with the text and leaves the graph as the hand links made it."""
    before = graph_state(graph)
    assert error(RuntimeError, call) == text
    assert same_state(before, graph_state(graph))


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("back", BACK_LINKS)
@pytest.mark.parametrize("tensor_first", [False, True])
def test_an_output_another_op_lists_is_refused_whatever_it_names(road, back, tensor_first):
    g = two_ops()
    # (By names, an input not linked back would be refused first, for that.)
    inputs = ["a"] if road == "linked" or back in ("consumers", "all") else []
    op = link_by_hand(g, m.IrOp("p", "Cast"), inputs, ["y"], back, tensor_first)
    refused_keeping_hand_links(
        g, lambda: ROADS[road](g, op),
        "addOp: Tensor y is already produced by Op x; Op p cannot produce it too")
    # Taking the hand links back leaves the graph as it was before them.
    if back in ("producer", "all"):
        g.get_tensor("y").set_producer(g.get_op("x"))
    if back in ("consumers", "all") and inputs:
        g.remove_op_as_consumer(op, g.get_tensor("a"))
    assert_consistent(g)
    assert [o.name for o in g.get_ops()] == ["x", "z"]


@pytest.mark.parametrize("back", BACK_LINKS)
def test_an_output_whose_producer_was_reset_by_hand_is_still_produced(back):
    g = two_ops()
    g.get_tensor("y").set_producer(None)  # x still lists y
    op = link_by_hand(g, m.IrOp("p", "Cast"), ["a"], ["y"], back, False)
    refused_keeping_hand_links(
        g, lambda: g.add_op(op),
        "addOp: Tensor y is already produced by Op x; Op p cannot produce it too")
    refused_keeping_hand_links(
        g, lambda: g.add_op(m.IrOp("q", "Cast"), ["a"], ["y"]),
        "addOp: Tensor y is already produced by Op x; Op q cannot produce it too")


@pytest.mark.parametrize("back", BACK_LINKS)
@pytest.mark.parametrize("tensor_first", [False, True])
def test_a_declared_output_linked_in_any_order_is_taken(back, tensor_first):
    g = two_ops()
    g.add_tensor("declared", [1, 4])
    op = link_by_hand(g, m.IrOp("p", "Cast"), ["y"], ["declared"], back, tensor_first)
    g.add_op(op)
    assert_consistent(g)
    assert g.get_tensor("declared").get_producer() is op
    # Once in the graph, the op is the one another op cannot displace, by any road.
    later = link_by_hand(g, m.IrOp("q", "Cast"), ["a"], ["declared"], "producer", tensor_first)
    refused_keeping_hand_links(
        g, lambda: g.add_op(later),
        "addOp: Tensor declared is already produced by Op p; Op q cannot produce it too")


# An input whose producer field the caller pointed at the reading op itself, at an op of the
# graph that does not produce it, or at an op of no graph.
SELF = "addOp: Tensor {0} referred to as input for Op p names that op as its producer"
ELSEWHERE = ("addOp: Tensor {0} referred to as input for Op p names Op {1} as its producer, "
             "which is not an op of the graph producing it")


@pytest.mark.parametrize("road", ["linked", "by names", "linked, by names"])
@pytest.mark.parametrize("name, producer, text", [
    ("a", "p", SELF.format("a")),          # a graph input
    ("y", "p", SELF.format("y")),          # a produced tensor
    ("declared", "p", SELF.format("declared")),
    ("a", "z", ELSEWHERE.format("a", "z")),
    ("y", "z", ELSEWHERE.format("y", "z")),
    ("a", "stray", ELSEWHERE.format("a", "stray")),
])
def test_an_input_with_an_unsound_producer_is_refused(road, name, producer, text):
    g = two_ops()
    g.add_tensor("declared", [1, 4])
    g.add_tensor("out2", [1, 4])
    op = m.IrOp("p", "Cast")
    chosen = {"p": op, "z": g.get_op("z"), "stray": m.IrOp("stray", "Cast")}[producer]
    g.get_tensor(name).set_producer(chosen)
    if road == "linked":
        link_by_hand(g, op, [name], ["out2"], "all", False)
        refused_keeping_hand_links(g, lambda: g.add_op(op), text)
    elif road == "by names":
        refused_keeping_hand_links(g, lambda: g.add_op(op, [name], ["fresh"]), text)
    else:
        link_by_hand(g, op, [name], [], "all", False)
        refused_keeping_hand_links(g, lambda: g.add_op(op, [], ["fresh"]), text)
    assert not g.has_op("p") and not g.has_tensor("fresh")


@pytest.mark.parametrize("links, back, names, twice", [
    # Linked twice by hand, with or without the back-link.
    (["declared", "declared"], "none", None, "declared"),
    (["declared", "declared"], "all", None, "declared"),
    # Named twice (a fresh name or a declared one), or linked and named.
    ([], "none", ["declared", "declared"], "declared"),
    ([], "none", ["fresh", "declared", "fresh"], "fresh"),
    (["declared"], "all", ["declared"], "declared"),
])
def test_an_output_listed_twice_is_refused(links, back, names, twice):
    g = two_ops()
    g.add_tensor("declared", [1, 4])
    op = link_by_hand(g, m.IrOp("p", "Cast"), ["a"] if links else [], links, back, False)
    call = (lambda: g.add_op(op)) if names is None else (lambda: g.add_op(op, ["a"], names))
    refused_keeping_hand_links(g, call, f"addOp: Op p lists output {twice} twice")
    assert not g.has_op("p") and not g.has_tensor("fresh")
    assert len(op.outputs()) == len(links)


# ---- add_op onto an output that an op of the graph gained by hand --------------------------------
# Extending an op of the graph by hand is an ordinary road. Whoever lists a tensor as an output
# produces it, whatever the tensor's producer field says: an output x gained by hand is refused to
# every other op, by every form of add_op, and the refusal leaves every link as it was. Who is in
# the graph counts, not who was: an output whose producer left the graph is free to take.

GAIN = {
    "add_output_tensor": lambda op, t: op.add_output_tensor(t),
    "set_output_tensors": lambda op, t: op.set_output_tensors(op.outputs() + [t]),
    "replacing an output": lambda op, t: op.set_output_tensors(
        [t if o.name() == "y_spare" else o for o in op.outputs()]),
}
# What the caller then sets the tensor's producer field to: the op that gained it (the graph
# agrees with itself again), nothing, or the op about to be added.
FIELD = ["gainer", "none", "taker"]
TAKEN = "addOp: Tensor declared is already produced by Op x; Op {} cannot produce it too"


def gained_by_hand(gain):
    g = two_ops()
    g.add_tensor("declared", [1, 4])
    GAIN[gain](g.get_op("x"), g.get_tensor("declared"))
    return g


@pytest.mark.parametrize("gain", GAIN)
@pytest.mark.parametrize("field", FIELD)
@pytest.mark.parametrize("road", ["linked", "linked, by names", "by names"])
def test_an_output_an_op_gained_by_hand_is_refused_to_other_ops(gain, field, road):
    g = gained_by_hand(gain)
    declared = g.get_tensor("declared")
    op = m.IrOp("p", "Cast")
    declared.set_producer({"gainer": g.get_op("x"), "none": None, "taker": op}[field])
    if field == "gainer" and gain != "replacing an output":
        assert_consistent(g)
    if road == "linked":
        link_by_hand(g, op, ["a"], ["declared"], "all", False)
        refused_keeping_hand_links(g, lambda: g.add_op(op), TAKEN.format("p"))
    elif road == "linked, by names":
        link_by_hand(g, op, ["a"], ["declared"], "all", False)
        refused_keeping_hand_links(g, lambda: g.add_op(op, [], ["w"]), TAKEN.format("p"))
        assert not g.has_tensor("w")
    else:
        refused_keeping_hand_links(g, lambda: g.add_op(op, ["a"], ["declared"]), TAKEN.format("p"))
    assert not g.has_op("p")
    assert [t.name() for t in g.get_op("x").outputs()][-1] == "declared"


@pytest.mark.parametrize("gain", GAIN)
@pytest.mark.parametrize("field", ["gainer", "none"])
def test_an_output_an_api_op_gained_by_hand_is_refused_to_other_ops(gain, field):
    api = m.PyGraphApi("g")
    api.add_op("x", "Any", {}, ["a"], ["y", "y_spare"])
    api.add_op("c", "Relu", {}, ["declared"], ["c_out"])  # declares the tensor, unproduced
    x, declared = api.get_output_tensor("y").get_producer(), api.get_output_tensor("declared")
    GAIN[gain](x, declared)
    declared.set_producer(x if field == "gainer" else None)
    names, ops = ["a", "y", "y_spare", "declared", "c_out", "p_out"], ["x", "c", "p"]
    before = api_state(api, names, ops)
    assert error(RuntimeError, lambda: api.add_op("p", "Relu", {}, ["a"], ["declared"])) == (
        TAKEN.format("p"))
    assert same_state(before, api_state(api, names, ops))
    assert not api_has_op(api, "p")


@pytest.mark.parametrize("road", ["linked", "by names"])
def test_an_output_whose_producer_left_the_graph_is_taken_by_a_fresh_op(road):
    """Pruned, the producer is out of the graph but the tensor's field still names it: put back,
    the tensor goes to the op that now lists it."""
    g = two_ops()
    g.add_op(m.IrOp("d", "Cast"), ["a"], ["t"])
    t, d = g.get_tensor("t"), g.get_op("d")  # held: the state compares identities
    g.prune(d, True)
    assert t.get_producer() is d and not g.has_tensor("t")
    g.add_tensor(t)
    # An op refused after the checks (by its own validateOp) leaves the field as it was.
    typeless = link_by_hand(g, m.IrOp("n", ""), ["a"], [t], "none", False)
    before = graph_state(g)
    assert error(ValueError, lambda: g.add_op(typeless) if road == "linked" else
                 g.add_op(m.IrOp("n", ""), ["a"], ["t"])) == (
        "validateOp: Unable to create IrOp with empty operation type!")
    assert same_state(before, graph_state(g)) and t.get_producer() is d
    typeless.set_output_tensors([])
    fresh = m.IrOp("f", "Cast")
    if road == "linked":
        g.add_op(link_by_hand(g, fresh, ["a"], [t], "none", False))
    else:
        g.add_op(fresh, ["a"], ["t"])
    assert_consistent(g, ["d"])
    assert g.get_tensor("t") is t and t.get_producer() is fresh


@pytest.mark.parametrize("inputs, outputs, text", [
    (["a", "declared"], ["declared"], "addOp: Op p reads its own output declared"),
    (["a"], ["fresh", "a"], "addOp: Op p reads its own output a"),
])
def test_add_op_by_names_refuses_an_op_reading_its_own_output(inputs, outputs, text):
    g = two_ops()
    g.add_tensor("declared", [1, 4])
    refuses_unchanged(g, lambda: g.add_op(m.IrOp("p", "Cast"), inputs, outputs), RuntimeError,
                      text)
    # Linked by hand to one of them first, named the other: the same cycle.
    op = hand_linked(g, m.IrOp("q", "Cast"), ["declared"], [])
    before = graph_state(g)
    assert error(RuntimeError, lambda: g.add_op(op, [], ["declared"])) == (
        "addOp: Op q reads its own output declared")
    assert same_state(before, graph_state(g))


def test_add_op_of_a_linked_op_links_back_what_the_caller_left():
    g = two_ops()
    g.add_tensor("declared", [1, 4])
    op = hand_linked(g, m.IrOp("p", "Cast"), ["y", "a"], ["declared"], back_links=False)
    g.get_tensor("a").add_consumer(op)  # one back-link made by hand, the others not
    g.add_op(op, 0)
    assert_consistent(g)
    assert g.get_tensor("declared").get_producer() is op
    assert sorted(c.name for c in g.get_tensor("y").get_consumers()) == ["p", "z"]
    assert [o.name for o in g.get_ops()] == ["p", "x", "z"]
    # Linking back afterwards, as a caller of this form may, changes nothing more.
    g.get_tensor("y").add_consumer(op)
    g.get_tensor("declared").set_producer(op)
    assert_consistent(g)


@pytest.mark.parametrize("op_type, inputs, do_validation, exc_type, text", [
    ("Relu", [], False, ValueError, "validateOp: Unable to create IrOp with no input tensor!"),
    ("NoSuchType", ["a"], True, RuntimeError,
     "validateZilOpConfig: Failed ZIL validation for p with error\n"),
])
def test_a_refused_linked_op_takes_back_the_links_add_op_made(op_type, inputs, do_validation,
                                                               exc_type, text):
    g = two_ops()
    g.add_tensor("declared", [1, 4])
    op = hand_linked(g, m.IrOp("p", op_type), inputs, ["declared"], back_links=False)
    before = graph_state(g)
    assert error(exc_type, lambda: g.add_op(op, doValidation=do_validation)).startswith(text)
    assert same_state(before, graph_state(g))
    assert g.get_tensor("declared").get_producer() is None


@pytest.mark.parametrize("change", [
    lambda g: g.get_op("q").attrs.addUint32("operation", 2, USAGE.IR_ATTR_USAGE_CORE),  # value
    lambda g: g.get_op("q").attrs.addUint32("operation", 0, USAGE.IR_ATTR_USAGE_LEGACY),  # usage
    lambda g: g.get_op("q").attrs.addInt32("operation", 0, USAGE.IR_ATTR_USAGE_CORE),  # type
    lambda g: g.get_op("q").attrs.addString("other", "v", USAGE.IR_ATTR_USAGE_CORE),  # name
    lambda g: g.get_op("q").attrs.add("t", m.IrStaticTensor("t", [2], np.float32([1, 2]),
                                                            DT.ZIL_DATATYPE_FLOAT_32)),
    lambda g: g.get_op("q").set_op_affinity(m.IrOpAffinity.UNSET),
    lambda g: setattr(g.get_tensor("y").get_encoding().encInfo, "bw", 4),
    lambda g: setattr(g.get_tensor("y").get_encoding(), "type",
                      m.Zil_QuantizationEncoding_t.ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET),
    lambda g: g.get_tensor("y").set_updateable(True),
    lambda g: g.get_tensor("y").set_permute_order_to_src([1, 0]),
    lambda g: g.get_tensor("y").set_quantizable(False),
    lambda g: g.add_src_op_info("q", ["a"], ["y"]),
])
def test_refusal_check_sees_every_readable_change(change):
    """What a refusal must leave includes attributes, encodings, flags and trace records:
    changing any of them is seen."""
    g = two_ops()
    g.add_op(m.ElementwiseBinaryOp("q", attrs_of(operation=("Uint32", 0))), ["a", "b"], ["q_out"])
    before = graph_state(g)
    change(g)
    assert not same_state(before, graph_state(g))


def test_a_refused_sparse_op_leaves_its_declared_output_dense():
    """CreateSparse gives the output it links a sparse layout. Refused after that link (its
    validation fails: the declared output's type is not the values' type), the output stays
    dense: a dense activation reading it validates."""
    g = m.IrGraph("g")
    g.add_static_tensor("indices", np.array([[0, 0], [1, 1], [2, 2]], np.int32))
    g.add_tensor("values", [3], tensorType=APP_WRITE)
    g.add_tensor("out", [3, 3], DT.ZIL_DATATYPE_INT_8, quantizable=False)
    before = graph_state(g)
    assert error(RuntimeError, lambda: g.add_op(m.CreateSparseOp("cs", m.IrAttributes()),
                                                ["indices", "values"], ["out"],
                                                doValidation=True)).startswith(
        "validateZilOpConfig: Failed ZIL validation for cs with error\n")
    assert same_state(before, graph_state(g))
    g.add_op(m.NeuronOp("relu", attrs_of(neuron_type=("String", "Relu",
                                                      USAGE.IR_ATTR_USAGE_SUPPLEMENTAL))),
             ["out"], ["dense"])
    assert g.validate_graph() is None


def test_add_op_of_an_op_of_another_graph_is_refused():
    g, h = two_ops(), two_ops()
    h.add_op(m.IrOp("hz", "Cast"), ["y"], ["h_out"])
    text = "addOp: Tensor y referred to as input for Op hz is not the graph's tensor of that name"
    g.add_tensor("h_out", [1])  # every name is g's, none of the tensors
    refuses_unchanged(g, lambda: g.add_op(h.get_op("hz")), RuntimeError, text)
    # By names as well: it would end up in both graphs.
    refuses_unchanged(g, lambda: g.add_op(h.get_op("hz"), ["a"], ["w"]), RuntimeError, text)
    assert_consistent(h)


@pytest.mark.parametrize("make, inputs, call, text", [
    (lambda: m.LstmOp("r", lstm_attrs()), 1, "add_op",
     "inferOutputShapes: Op r of type Lstm needs at least 5 inputs, but has 1."),
    (lambda: m.GruOp("r", lstm_attrs()), 0, "override_data_axis_formats",
     "overrideDataAxisFormats: Op r of type Gru needs at least 1 input, but has 0."),
    (lambda: m.RolledLstmOp("r", lstm_attrs()), 0, "macs",
     "macs: Op r of type RolledLstm needs at least 1 input, but has 0."),
    (lambda: m.GridSampleOp("r", m.IrAttributes()), 1, "add_op",
     "inferOutputShapes: Op r of type GridSample needs at least 2 inputs, but has 1."),
    (lambda: m.ImageProjectionTransformOp("r", m.IrAttributes()), 0, "add_op",
     "inferOutputShapes: Op r of type ImageProjectionTransform needs at least 1 input, but has 0."),
])
def test_ops_with_too_few_inputs_say_how_many_they_need(make, inputs, call, text):
    g = m.IrGraph("g")
    names = []
    for i in range(inputs):
        names.append(f"i{i}")
        g.add_tensor(names[-1], [2, 3, 4, 5], tensorType=APP_WRITE)
    op = make()
    if call == "add_op":
        refuses_unchanged(g, lambda: g.add_op(op, names, ["o"]), ValueError, text)
    else:
        op.set_input_tensors([g.get_tensor(n) for n in names])
        assert error(ValueError, lambda: getattr(op, call)(m.IrAxisOrder())) == text


def test_replace_refused_after_the_new_op_linked_the_outputs_puts_them_back():
    """A Dequantize makes the outputs it links unquantizable; a refusal that comes after that
    (one shape for the two outputs of an Unpack) gives them back their fields."""
    g = m.IrGraph("g")
    g.add_tensor("a", [2, 4], tensorType=APP_WRITE)
    g.add_op(m.UnpackOp("u", attrs_of(axis=("Int32", 0))), ["a"], ["u0", "u1"])
    g.get_tensor("u0").set_quantizable(True)
    new = m.DequantizeOp("dq", m.IrAttributes())
    refuses_unchanged(g, lambda: g.replace(g.get_op("u"), new), RuntimeError,
                      "replace: Op dq inferred 1 output shapes but u has 2 outputs")
    assert g.get_tensor("u0").is_quantizable()


def test_squash_refuses_an_op_that_reads_its_own_output():
    g = m.IrGraph("g")
    g.add_tensor("x", [1, 4], tensorType=APP_WRITE)
    g.add_op(m.IrOp("self", "Cast"), ["x"], ["loop"])
    # add_op refuses such an op; linking by hand afterwards still makes one.
    op, loop = g.get_op("self"), g.get_tensor("loop")
    op.add_input_tensor(loop)
    loop.add_consumer(op)
    assert_consistent(g)
    refuses_unchanged(g, lambda: g.squash(g.get_op("self"), "loop", True, False), RuntimeError,
                      "squash: Op self reads its own output loop")
