"""Checks of a graph's consistency and of "left exactly as it was", for the edit tests.

A graph is consistent when every op of its op list is the op map's entry of its name (and a name
known to have left the list is not in the map), every input and output of every op is the tensor
map's tensor of that name and is linked back (the op among the input's consumers, the op the
output's producer), every tensor's producer is an op of the list that lists it as an output and
its consumers are ops of the list that list it as an input, and the graph input and output lists
hold only tensors of the map. Identity is object identity: the wrappers of one C++ object are one
Python object while a reference to it is held, and the checks hold them all.
"""


def _name(obj):
    return obj.name() if callable(obj.name) else obj.name


def consistency_faults(graph, absent_op_names=()):
    """The ways the graph breaks the rule, as texts; empty when it is consistent."""
    faults = []
    ops = graph.get_ops()
    tensors = graph.get_tensor_map()
    op_ids = {id(op) for op in ops}
    names = [op.name for op in ops]
    if len(set(names)) != len(names):
        faults.append(f"op names repeat in the op list: {names}")
    for name in set(absent_op_names) - set(names):
        if graph.has_op(name):
            faults.append(f"op {name} is in the op map but not in the op list")
    for op in ops:
        if graph.get_op(op.name) is not op:
            faults.append(f"op {op.name} of the list is not the op map's entry")
        try:
            inputs, outputs = op.inputs(), op.outputs()
        except RuntimeError as error:  # a link to a tensor that is gone
            faults.append(f"op {op.name}: {error}")
            continue
        for role, linked in (("input", inputs), ("output", outputs)):
            for tensor in linked:
                if tensors.get(tensor.name()) is not tensor:
                    faults.append(f"{role} {tensor.name()} of op {op.name} is not the map's tensor")
        for tensor in inputs:
            if not any(c is op for c in tensor.get_consumers()):
                faults.append(f"input {tensor.name()} does not list op {op.name} as a consumer")
        for tensor in outputs:
            if tensor.get_producer() is not op:
                producer = tensor.get_producer()
                faults.append(f"output {tensor.name()} of op {op.name} names producer "
                              f"{producer and producer.name}")
    for name, tensor in tensors.items():
        if tensor.name() != name:
            faults.append(f"tensor {tensor.name()} is in the map under {name}")
        producer = tensor.get_producer()
        if producer is not None:
            if id(producer) not in op_ids:
                faults.append(f"producer {producer.name} of {name} is not in the op list")
            elif not any(t is tensor for t in producer.outputs()):
                faults.append(f"producer {producer.name} of {name} does not list it as an output")
        for consumer in tensor.get_consumers():
            if id(consumer) not in op_ids:
                faults.append(f"consumer {consumer.name} of {name} is not in the op list")
            elif not any(t is tensor for t in consumer.inputs()):
                faults.append(f"consumer {consumer.name} of {name} does not list it as an input")
    for role, listed in (("input", graph.get_input_tensors_to_graph()),
                         ("output", graph.get_output_tensors_of_graph())):
        for tensor in listed:
            if tensors.get(tensor.name()) is not tensor:
                faults.append(f"graph {role} {tensor.name()} is not a tensor of the map")
    return faults


def assert_consistent(graph, absent_op_names=()):
    faults = consistency_faults(graph, absent_op_names)
    assert not faults, "inconsistent graph:\n  " + "\n  ".join(faults)


def graph_state(graph):
    """What an edit that raises must leave as it was: the op order, the tensors (the same objects
    with the same dims, data types, tensor types and axis formats), the graph input and output
    lists and every link. Holding the objects keeps their identities comparable."""
    ops = graph.get_ops()
    tensors = graph.get_tensor_map()
    keep = list(ops) + list(tensors.values())
    state = {
        "ops": [(id(op), op.name, op.type, [id(t) for t in op.inputs()],
                 [id(t) for t in op.outputs()]) for op in ops],
        "tensors": {name: (id(t), t.dims(), t.data_type(), t.get_tensor_type(), t.axis_format(),
                           id(t.get_producer()) if t.get_producer() is not None else None,
                           sorted(id(c) for c in t.get_consumers()))
                    for name, t in tensors.items()},
        "inputs": [id(t) for t in graph.get_input_tensors_to_graph()],
        "outputs": [id(t) for t in graph.get_output_tensors_of_graph()],
    }
    return state, keep


def same_state(before, after):
    """Whether two graph_state results describe the same graph."""
    return before[0] == after[0]
