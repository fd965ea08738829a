"""IrOp: identity, attributes as a dictionary, affinity, tensor links and virtual operations."""
import numpy as np
import pytest

import libPyGraphApi as m
from binding_signatures import signature

AFF = m.IrOpAffinity
ORDER = m.IrAxisOrder()
HAS_TENSORS = hasattr(m, "IrTensor") and hasattr(m, "IrStaticTensor")


def test_identity_equality_and_hash():
    a, b = m.IrOp("a", "t"), m.IrOp("a", "t")
    assert a == b and not (a != b)
    assert a != m.IrOp("a", "u") and a != m.IrOp("b", "t")
    assert hash(a) == id(a) and hash(a) != hash(b)
    assert len({a, b}) == 2
    assert (a == 3) is False and (a == None) is False  # noqa: E711
    a.set_op_affinity(AFF.CPU_FLOAT32)
    assert a != b  # attribute maps differ


def test_name_type_and_attrs():
    op = m.IrOp("a", "t")
    assert (op.name, op.type) == ("a", "t")
    op.name = "renamed"
    assert op.name == "renamed"
    with pytest.raises(AttributeError):
        op.type = "u"
    assert op.attrs is None
    assert not op.is_canonicalized()
    op.set_canonicalized(True)
    assert op.is_canonicalized()


def test_op_without_attribute_map():
    op = m.IrOp("a", "t")
    assert op.attrs_dict == {}
    assert op.get_op_affinity() == AFF.UNSET
    assert op.get_op_affinity_string() == "UNSET"
    op.set_op_affinity(AFF.GPU_FLOAT16)  # creates the map
    assert op.attrs is not None and op.attrs.is_suppl_attr("op_affinity")
    assert op.attrs_dict == {"op_affinity": 3}
    assert op.get_op_affinity() == AFF.GPU_FLOAT16


@pytest.mark.parametrize("affinity, text", [
    (AFF.CPU_FLOAT32, "CPU_FLOAT32"), (AFF.GPU_FLOAT32_16_HYBRID, "GPU_FLOAT32_16_HYBRID"),
    (AFF.DSP_FIXED8_TF, "DSP_FIXED8_TF"), (AFF.GPU_FLOAT16, "GPU_FLOAT16"),
    (AFF.VOQ_FIXED8_TF, "VOQ_FIXED8_TF"), (AFF.VOQ_FIXED_TF, "VOQ_FIXED8_TF"),
    (AFF.INVALID, "INVALID"), (AFF.UNSET, "UNSET"), (AFF(4), "UNDEFINED")])
def test_affinity_text(affinity, text):
    op = m.IrOp("a", "t")
    op.set_op_affinity(affinity)
    assert op.get_op_affinity() == affinity
    assert op.get_op_affinity_string() == text
    with pytest.raises(TypeError):
        op.set_op_affinity(int(affinity))


def test_attrs_dict_values():
    op = m.IrOp("a", "t")
    op.set_op_affinity(AFF.DSP_FIXED8_TF)
    attrs = op.attrs  # the op's own map, shared
    attrs.addString("packageName", "pelo.vonk")
    attrs.addInt32("axis", 1)
    attrs.addBool("flag", False)
    attrs.addInt8("i8", -1)
    attrs.addInt16("i16", -2)
    attrs.addInt64("i64", -(2**63))
    attrs.addUint8("u8", 255)
    attrs.addUint16("u16", 65535)
    attrs.addUint32("u32", 2**32 - 1)
    attrs.addUint64("u64", 2**64 - 1)
    attrs.addFloat("f", 0.5)
    attrs.addString("s", "text")
    values = op.attrs_dict
    assert values == {"axis": 1, "flag": False, "f": 0.5, "i16": -2, "i64": -(2**63), "i8": -1,
                      "op_affinity": 2, "s": "text", "u16": 65535, "u32": 2**32 - 1,
                      "u64": 18446744073709551615, "u8": 255}
    assert list(values) == sorted(values)  # name order
    assert type(values["flag"]) is bool and type(values["f"]) is float
    values["axis"] = 7  # a new dictionary each time
    assert op.attrs_dict["axis"] == 1


def test_plain_op_virtual_defaults():
    op = m.IrOp("a", "t")
    assert op.inputs() == [] and op.outputs() == []
    assert op.get_input_names == [] and op.get_weights() == []
    with pytest.raises(TypeError):
        op.get_input_names()  # a property, not a method
    assert op.get_input_shapes() == [] and op.get_output_shapes() == []
    assert op.macs(ORDER) == 0 and op.params_count(m.CaffeAxisOrder()) == 0
    assert op.infer_output_shapes(ORDER, 0) == []
    assert op.infer_output_datatypes(2) == [m.ZIL_DATATYPE_UNDEFINED] * 2
    assert op.get_default_output_dtypes(1) == [m.ZIL_DATATYPE_UNDEFINED]
    op.override_data_axis_formats(ORDER)
    op.canonicalize_op(1)
    assert op.is_canonicalized()
    with pytest.raises(RuntimeError) as error:
        op.populate_output_axis_formats(ORDER, {}, False)
    assert str(error.value) == (
        "populateOutputAxisFormats: Cannot populate output axis format if outputs are not yet set")
    with pytest.raises(TypeError):
        op.canonicalize_op(-1)
    with pytest.raises(TypeError):
        op.macs("order")


@pytest.mark.parametrize("call, method", [
    (lambda op: op.macs(None), "macs"),
    (lambda op: op.params_count(None), "paramsCount"),
    (lambda op: op.infer_output_shapes(None, 1), "inferOutputTensorShapes"),
    (lambda op: op.override_data_axis_formats(None), "overrideDataAxisFormats"),
    (lambda op: op.populate_output_axis_formats(None, {}, False), "populateOutputAxisFormats"),
])
def test_none_axis_order_is_refused(call, method):
    with pytest.raises(ValueError) as error:
        call(m.IrOp("a", "t"))
    assert str(error.value) == method + ": Invalid axis order"


@pytest.mark.parametrize("call, method", [
    (lambda op, n: op.canonicalize_op(n), "canonicalizeOp"),
    (lambda op, n: op.infer_output_shapes(ORDER, n), "inferOutputTensorShapes"),
    (lambda op, n: op.infer_output_datatypes(n), "inferOutputDatatypes"),
    (lambda op, n: op.get_default_output_dtypes(n), "getDefaultOutputDtypes"),
])
def test_output_count_is_bounded(call, method):
    # Counts no op can have would make lists of billions of entries; the limit is 2**20.
    op = m.IrOp("a", "t")
    call(op, 2**20)
    for count in (2**20 + 1, 2**32 - 1):
        with pytest.raises(ValueError) as error:
            call(op, count)
        assert str(error.value) == (
            f"{method}: Output count {count} of op a is above the limit of 1048576")


@pytest.mark.parametrize("call", [
    lambda op: op.set_input_tensors([None]),
    lambda op: op.set_output_tensors([None]),
    lambda op: op.add_input_tensor(None),
    lambda op: op.add_output_tensor(None, 0),
    lambda op: op.replace_input_tensor(None, None),
])
def test_none_tensor_is_refused(call):
    op = m.IrOp("a", "t")
    with pytest.raises((TypeError, ValueError)):
        call(op)
    assert op.inputs() == [] and op.outputs() == []


# member, argument names (registration order)
MEMBERS = [
    ("__hash__", ["self"]), ("inputs", ["self"]), ("outputs", ["self"]),
    ("get_input_shapes", ["self"]), ("get_output_shapes", ["self"]),
    ("set_input_tensors", ["self", "arg0"]), ("set_output_tensors", ["self", "arg0"]),
    ("add_input_tensor", ["self", "name", "idx"]),
    ("replace_input_tensor", ["self", "arg0", "arg1"]),
    ("add_output_tensor", ["self", "name", "idx"]), ("canonicalize_op", ["self", "arg0"]),
    ("is_canonicalized", ["self"]), ("set_canonicalized", ["self", "arg0"]),
    ("infer_output_shapes", ["self", "arg0", "arg1"]),
    ("infer_output_datatypes", ["self", "arg0"]),
    ("get_default_output_dtypes", ["self", "arg0"]),
    ("override_data_axis_formats", ["self", "arg0"]),
    ("populate_output_axis_formats", ["self", "arg0", "arg1", "arg2"]),
    ("macs", ["self", "arg0"]), ("params_count", ["self", "arg0"]),
    ("set_op_affinity", ["self", "arg0"]), ("get_op_affinity", ["self"]),
    ("get_op_affinity_string", ["self"]), ("get_weights", ["self"]),
]


def test_registration_text_and_order():
    assert m.IrOp.__doc__ == "Class for getting op data"
    assert signature(m.IrOp.__init__) == (["self", "arg0", "arg1"], "")
    assert signature(m.IrOp.__eq__) == (["self", "arg0"], "")
    for name, names in MEMBERS:
        assert signature(getattr(m.IrOp, name)) == (names, ""), name
    assert list(vars(m.IrOp)).index("__eq__") < list(vars(m.IrOp)).index("__hash__")
    order = [k for k in vars(m.IrOp) if not k.startswith("_")]
    assert order == ["name", "type", "attrs", "attrs_dict", "inputs", "get_input_names",
                     "outputs"] + [n for n, _ in MEMBERS[3:]]
    for prop in ("name", "type", "attrs", "attrs_dict", "get_input_names"):
        assert isinstance(vars(m.IrOp)[prop], property)
        assert signature(vars(m.IrOp)[prop].fget) == (["self"], ""), prop
    assert signature(vars(m.IrOp)["name"].fset) == (["self", "arg0"], "")
    assert vars(m.IrOp)["name"].fset is not None and vars(m.IrOp)["type"].fset is None
    with pytest.raises(TypeError):
        m.IrOp("a", "t").macs(arg0=ORDER)  # unnamed arguments are positional only


@pytest.mark.skipif(not HAS_TENSORS, reason="tensor classes not registered")
class TestLinks:
    def tensors(self, *names):
        return [m.IrTensor(n, [2, 3]) for n in names]

    def test_input_links(self):
        op = m.IrOp("a", "t")
        a, b, c = self.tensors("a", "b", "c")
        op.set_input_tensors([a, b])
        op.add_input_tensor(c, 0)
        op.add_input_tensor(name=a, idx=-1)
        assert op.get_input_names == ["c", "a", "b", "a"]
        assert [t.name() for t in op.inputs()] == ["c", "a", "b", "a"]
        assert op.get_input_shapes() == [[2, 3]] * 4
        op.replace_input_tensor(a, b)
        assert op.get_input_names == ["c", "b", "b", "b"]
        with pytest.raises(ValueError) as error:
            op.add_input_tensor(c, 9)
        assert str(error.value) == "addAtIdx: Error adding val to opa. Index to insert invalid 9"

    def test_output_links_and_expired_tensors(self):
        op = m.IrOp("a", "t")
        out = self.tensors("o")[0]
        op.add_output_tensor(out)
        assert [t.name() for t in op.outputs()] == ["o"]
        op.populate_output_axis_formats(ORDER, {}, False)
        del out
        with pytest.raises(RuntimeError) as error:
            op.outputs()
        assert str(error.value) == (
            "lockWeakPtr: Tensor pointer for Op a not valid, unable to lock.")

    def test_weights_are_copies_of_constant_inputs(self):
        op = m.IrOp("a", "t")
        data = np.arange(6, dtype=np.float32).reshape(2, 3)
        weight = m.IrStaticTensor("w", [2, 3], data, m.ZIL_DATATYPE_FLOAT_32)
        (plain,) = self.tensors("x")
        op.set_input_tensors([plain, weight, weight])
        weights = op.get_weights()
        assert len(weights) == 2
        assert weights[0].tolist() == data.tolist() and weights[0].shape == (2, 3)
        weights[0][0, 0] = 42
        assert op.get_weights()[0][0, 0] == 0
        assert op.infer_output_datatypes(1) == [m.ZIL_DATATYPE_FLOAT_32]
