"""Checks of a graph's consistency and of "left exactly as it was", for the edit tests.

A graph is consistent when every op of its op list is the op map's entry of its name (and a name
known to have left the list is not in the map), every input and output of every op is the tensor
map's tensor of that name and is linked back (the op among the input's consumers, the op the
output's producer), no tensor is listed as an output by two ops of the list, every tensor's
producer is an op of the list that lists it as an output and its consumers are ops of the list that
list it as an input, and the graph input and output lists hold only tensors of the map. Identity
is object identity: the wrappers of one C++ object are one Python object while a reference to it
is held, and the checks hold them all.
"""


def _name(obj):
    return obj.name() if callable(obj.name) else obj.name


def listed_twice(ops):
    """Faults for every tensor that two of the ops list as an output (an op with a link to a tensor
    that is gone is reported apart)."""
    listers = {}
    for op in ops:
        try:
            outputs = op.outputs()
        except RuntimeError:
            continue
        for tensor in outputs:
            listers.setdefault(id(tensor), (tensor, set()))[1].add(op.name)
    return [f"tensor {tensor.name()} is listed as an output by ops {sorted(names)}"
            for tensor, names in listers.values() if len(names) > 1]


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
        output_names = [t.name() for t in outputs]
        for name in sorted({n for n in output_names if output_names.count(n) > 1}):
            faults.append(f"op {op.name} lists output {name} more than once")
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
    faults += listed_twice(ops)
    for role, listed in (("input", graph.get_input_tensors_to_graph()),
                         ("output", graph.get_output_tensors_of_graph())):
        for tensor in listed:
            if tensors.get(tensor.name()) is not tensor:
                faults.append(f"graph {role} {tensor.name()} is not a tensor of the map")
    return faults


def assert_consistent(graph, absent_op_names=()):
    faults = consistency_faults(graph, absent_op_names)
    assert not faults, "inconsistent graph:\n  " + "\n  ".join(faults)


def record(value):
    """A plain, comparable form of a quantization or sparse record (every field, nested records
    and lists included); tensors inside a record are taken by identity."""
    if value is None or isinstance(value, (bool, int, float, str)):
        return value
    if hasattr(value, "tolist"):
        return ("array", str(getattr(value, "dtype", "")), value.tolist())
    if isinstance(value, (list, tuple)):
        return [record(item) for item in value]
    if hasattr(value, "get_consumers"):  # a tensor
        return ("tensor", id(value))
    if hasattr(value, "name") and hasattr(value, "value"):  # an enumerator
        return (type(value).__name__, int(value))
    return (type(value).__name__, tuple(
        (field, record(getattr(value, field))) for field in dir(value)
        if not field.startswith("_") and not callable(getattr(value, field))))


def attribute_state(op):
    """Every attribute of the op: name, kind, data type, usage and value."""
    attrs = op.attrs
    if attrs is None:
        return None
    values = op.attrs_dict
    return [(name, attrs.get_attr_type(name), attrs.get_data_type(name),
             (attrs.is_core_attr(name), attrs.is_suppl_attr(name), attrs.is_legacy_attr(name)),
             record(values[name])) for name in attrs.list_names()]


def tensor_state(tensor):
    producer = tensor.get_producer()
    return (id(tensor), tensor.dims(), tensor.data_type(), tensor.unquantized_data_type(),
            tensor.get_tensor_type(), tensor.axis_format(), tensor.src_axis_format(),
            tensor.is_quantizable(), tensor.is_updateable(), tensor.get_permute_order_to_src(),
            record(tensor.get_encoding()),
            id(producer) if producer is not None else None,
            sorted(id(c) for c in tensor.get_consumers()))


def trace_state(graph):
    def mappings(records):
        return [(r.get_name(), [(p.get_name(), p.get_type()) for p in r.get_trace_pair()])
                for r in records]
    trace = graph.get_trace_info()
    return (mappings(trace.get_op_trace_info()), mappings(trace.get_tensor_trace_info()),
            graph.get_src_op_info())


def graph_state(graph):
    """What a call that raises must leave as it was: everything a converter can read back. The
    op order with each op's type, links, attributes (names, kinds, data types, usages, values),
    affinity and canonicalized flag; the tensors (the same objects with the same dims, data types,
    tensor types, axis formats, flags, permute orders, quantization records and links); the graph
    input and output lists; the trace records. Holding the objects keeps their identities
    comparable."""
    ops = graph.get_ops()
    tensors = graph.get_tensor_map()
    keep = list(ops) + list(tensors.values())
    state = {
        "ops": [(id(op), op.name, op.type, [id(t) for t in op.inputs()],
                 [id(t) for t in op.outputs()], attribute_state(op), op.get_op_affinity(),
                 op.is_canonicalized()) for op in ops],
        "tensors": {name: tensor_state(t) for name, t in tensors.items()},
        "inputs": [id(t) for t in graph.get_input_tensors_to_graph()],
        "outputs": [id(t) for t in graph.get_output_tensors_of_graph()],
        "trace": trace_state(graph),
    }
    return state, keep


def same_state(before, after):
    """Whether two graph_state results describe the same graph."""
    return before[0] == after[0]


# ---- PyGraphApi -------------------------------------------------------------------------------
# A PyGraphApi hides its graph: its tensors are found by name (get_output_tensor) and an op is in
# it when get_output_tensors answers for its name. The checks below read the graph through the
# names a test has used.

def api_ops(api, tensor_names):
    """The ops linked to the named tensors, by name (the same op object for a name)."""
    ops = {}
    for name in tensor_names:
        tensor = api.get_output_tensor(name)
        if tensor is None:
            continue
        for op in [tensor.get_producer()] + list(tensor.get_consumers()):
            if op is not None:
                ops.setdefault(op.name, op)
    return ops


def api_has_op(api, name):
    try:
        api.get_output_tensors(name)
        return True
    except RuntimeError:
        return False


def api_consistency_faults(api, tensor_names, op_names):
    """The consistency rule, as far as the names reach: every op linked to a named tensor is in
    the graph, lists the tensor where the tensor names it, and its tensors are the graph's tensors
    of their names, linked back; an op name in the graph has an op object linked to its tensors."""
    faults = []
    ops = api_ops(api, tensor_names)
    for name, op in ops.items():
        if not api_has_op(api, name):
            faults.append(f"op {name} is linked to graph tensors but not in the graph")
            continue
        outputs = api.get_output_tensors(name)
        if sorted(outputs) != sorted({t.name() for t in op.outputs()}):
            faults.append(f"op {name}: the graph's outputs {sorted(outputs)} are not the op's")
        for role, linked in (("input", op.inputs()), ("output", op.outputs())):
            for tensor in linked:
                if api.get_output_tensor(tensor.name()) is not tensor:
                    faults.append(f"{role} {tensor.name()} of op {name} is not the graph's tensor")
        for tensor in op.inputs():
            if not any(c is op for c in tensor.get_consumers()):
                faults.append(f"input {tensor.name()} does not list op {name} as a consumer")
        for tensor in op.outputs():
            if tensor.get_producer() is not op:
                producer = tensor.get_producer()
                faults.append(f"output {tensor.name()} of op {name} names producer "
                              f"{producer and producer.name}")
    for name in tensor_names:
        tensor = api.get_output_tensor(name)
        if tensor is None:
            continue
        producer = tensor.get_producer()
        if producer is not None and not any(t is tensor for t in producer.outputs()):
            faults.append(f"producer {producer.name} of {name} does not list it as an output")
        for consumer in tensor.get_consumers():
            if not any(t is tensor for t in consumer.inputs()):
                faults.append(f"consumer {consumer.name} of {name} does not list it as an input")
    for name in op_names:
        if api_has_op(api, name) and name not in ops:
            # An op without tensors of the names used is only reachable through its outputs.
            outputs = list(api.get_output_tensors(name).values())
            if outputs and all(t.get_producer() is None or t.get_producer().name != name
                               for t in outputs):
                faults.append(f"op {name} is in the graph but no output names it")
    faults += listed_twice(op for name, op in ops.items() if api_has_op(api, name))
    return faults


def api_state(api, tensor_names, op_names):
    """What a refused PyGraphApi.add_op must leave as it was: the named tensors (or their
    absence) with everything readable, and which op names the graph holds with their ops'
    links and attributes."""
    ops = api_ops(api, tensor_names)  # held first: identities are compared
    keep = list(ops.values())
    tensors = {}
    for name in tensor_names:
        tensor = api.get_output_tensor(name)
        tensors[name] = None if tensor is None else tensor_state(tensor)
        keep.append(tensor)
    state = {
        "tensors": tensors,
        "in graph": sorted(name for name in set(op_names) | set(ops) if api_has_op(api, name)),
        "ops": {name: (id(op), op.type, [id(t) for t in op.inputs()],
                       [id(t) for t in op.outputs()], attribute_state(op))
                for name, op in sorted(ops.items())},
    }
    return state, keep
