"""Trace records and the transform classes from Python."""
import json

import pytest

import libPyGraphApi as m
from binding_signatures import signature

TT = m.IrTraceTargetType
TF = m.TransformType


def pair_values(pairs):
    return [(p.get_name(), p.get_type()) for p in pairs]


def test_trace_records_are_values():
    pair = m.IrTraceTargetPair("conv1_ir", TT.OP)
    assert (pair.get_name(), pair.get_type()) == ("conv1_ir", TT.OP)
    mapping = m.IrTraceNameMapping("conv1", [pair, m.IrTraceTargetPair("t", TT.TENSOR)])
    assert mapping.get_name() == "conv1"
    assert pair_values(mapping.get_trace_pair()) == [("conv1_ir", TT.OP), ("t", TT.TENSOR)]
    assert mapping.get_trace_pair()[0].get_type() == TT.OP

    info = m.IrTraceInfo([mapping], [m.IrTraceNameMapping("x", [])])
    ops = info.get_op_trace_info()
    assert [o.get_name() for o in ops] == ["conv1"]
    assert [t.get_name() for t in info.get_tensor_trace_info()] == ["x"]
    # Getters hand out copies: changing them leaves the record alone.
    ops.clear()
    mapping.get_trace_pair().clear()
    assert len(info.get_op_trace_info()) == 1 and len(mapping.get_trace_pair()) == 2
    empty = m.IrTraceInfo([], [])
    assert empty.get_op_trace_info() == [] and empty.get_tensor_trace_info() == []


def test_trace_record_refusals_and_faces():
    for bad in [lambda: m.IrTraceTargetPair("a", 1), lambda: m.IrTraceNameMapping("a", ["b"]),
                lambda: m.IrTraceInfo([m.IrTraceTargetPair("a", TT.OP)], [])]:
        with pytest.raises(TypeError):
            bad()
    for cls in (m.IrTraceInfo, m.IrTraceNameMapping, m.IrTraceTargetPair):
        assert cls.__doc__ == "Structure of " + cls.__name__
    assert signature(m.IrTraceTargetPair.__init__) == (["self", "arg0", "arg1"], "")


def transforms_json(manager):
    return json.loads("{" + manager.serialize_transforms() + "}")["transforms"]


def test_transform_manager_tracks_and_serialises():
    manager = m.TransformManager()
    assert manager.fetch_transforms() == [] and transforms_json(manager) == []
    assert manager.track_transform(TF.TRANSFORM_CAST, {"datatype": "float16"})
    assert manager.track_transform(TF.TRANSFORM_RESHAPE, {"shape": [1, 2]})
    assert manager.track_transform(TF.TRANSFORM_TRANSPOSE, {"perm": [1, 0]})
    assert [entry["type"] for entry in transforms_json(manager)] == ["Cast", "Reshape", "Transpose"]
    fetched = manager.fetch_transforms()
    assert len(fetched) == 3 and all(type(t) is m.BaseTransform for t in fetched)
    assert m.TransformManager.__doc__ == "Class for tracking transformations on static tensors"


@pytest.mark.parametrize("kind, params, line", [
    (TF.TRANSFORM_RESHAPE, {}, "createTransform: Reshape Transform does not contain shape attribute"),
    (TF.TRANSFORM_RESHAPE, {"shape": (1, 2)}, "createTransform: Invalid shape value in Reshape Transform"),
    (TF.TRANSFORM_CAST, {"datatype": 5}, "createTransform: Invalid datatype value in Cast Transform"),
    (TF.TRANSFORM_UNKNOWN, {},
     "createTransform: Encountered unsupported Transform type and cannot be tracked"),
])
def test_untrackable_transform_reports_and_records_nothing(capsys, kind, params, line):
    manager = m.TransformManager()
    assert manager.track_transform(kind, params) is False
    assert manager.fetch_transforms() == []
    assert capsys.readouterr().out == line + "\n"


def test_transform_manager_sharing():
    source = m.TransformManager()
    source.track_transform(TF.TRANSFORM_TRANSPOSE, {"perm": [1, 0]})
    first = source.fetch_transforms()[0]

    copy = m.TransformManager()
    copy.copy_from(source)
    assert copy.fetch_transforms() == [first] and source.fetch_transforms() == [first]
    moved = m.TransformManager()
    moved.move_from(source)
    assert moved.fetch_transforms() == [first] and source.fetch_transforms() == []
    moved.copy_from(None)
    moved.move_from(None)
    moved.add_transform(None)
    assert moved.fetch_transforms() == [first]

    other = m.TransformManager()
    other.populate_transforms([first, first])
    other.add_transform(first)
    assert other.fetch_transforms() == [first] * 3
    with pytest.raises(TypeError):
        m.BaseTransform()
    with pytest.raises(RuntimeError):  # the binding layer's cast error
        other.track_transform(TF.TRANSFORM_TRANSPOSE, {"perm": [-1]})
    assert len(other.fetch_transforms()) == 3
    moved.track_transform(TF.TRANSFORM_CAST, {"datatype": "int8"})
    cast = moved.fetch_transforms()[1]
    other.copy_from(moved)  # appends the other's transforms to its own
    assert other.fetch_transforms() == [first] * 4 + [cast]
