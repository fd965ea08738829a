"""Tensor parameters without elements (a split into one piece, empty lists of axes) need no data:
graphs holding them, as exported models give them, pass validate_graph. Built the way a converter
builds them: the op class, IrGraph.add_op creating the outputs, validate_graph."""
import numpy as np
import pytest

import libPyGraphApi as m
from opclasses_support import DT, USAGE, attrs_of

SUPPL = USAGE.IR_ATTR_USAGE_SUPPLEMENTAL


def empty(name, dtype=np.int32, data_type=DT.ZIL_DATATYPE_INT_32):
    return m.IrStaticTensor(name, [0], np.zeros([0], dtype), data_type)


def added(cls, dims, entries, outputs=1):
    graph = m.IrGraph("g")
    graph.add_tensor("x", dims)
    op = getattr(m, cls)("op", attrs_of(**entries))
    out_names = [f"y{index}" for index in range(outputs)]
    graph.add_op(op, ["x"], out_names)
    return graph, op, [graph.get_tensor(name).dims() for name in out_names]


@pytest.mark.parametrize("index", [
    empty("split_index", np.uint32, DT.ZIL_DATATYPE_UINT_32),
    empty("split_index"),
], ids=["uint32", "int32"])
def test_split_into_one_piece_validates(index):
    graph, op, shapes = added("SplitOp", [5, 3], dict(axis=("Int32", 0), split_index=index))
    assert shapes == [[5, 3]]
    stored = op.attrs.get_static_tensor("split_index")
    assert stored.dims() == [0] and stored.data_type() == DT.ZIL_DATATYPE_UINT_32
    assert graph.validate_graph() is None


# Each list of axes may be empty: the op keeps every axis.
@pytest.mark.parametrize("cls, dims, entries, outputs, shape", [
    ("ReduceOp", [2, 3], dict(axes=empty("axes"), reduce_type=("String", "ReduceSum", SUPPL),
                              keep_dims=("Bool", True)), 1, [2, 3]),
    ("ReduceOp", [2, 3], dict(axes=empty("axes"), reduce_type=("String", "ReduceMax", SUPPL)),
     1, [2, 3]),
    ("MomentsOp", [2, 3], dict(axes=empty("axes"), keep_dims=("Bool", False)), 2, [2, 3]),
    ("SqueezeOp", [2, 1, 3], dict(axes=empty("axes")), 1, [2, 1, 3]),
    ("ExpandDimsOp", [2, 3], dict(axes=empty("axes")), 1, [2, 3]),
    ("LayerNormOp", [2, 3], dict(axes=empty("axes")), 1, [2, 3]),
    ("RMSNormOp", [2, 3], dict(axes=empty("axes", np.uint32, DT.ZIL_DATATYPE_UINT_32)), 1,
     [2, 3]),
])
def test_empty_axes_validate(cls, dims, entries, outputs, shape):
    graph, _, shapes = added(cls, dims, entries, outputs)
    assert shapes == [shape] * outputs
    assert graph.validate_graph() is None


def test_a_split_the_validator_refuses_still_fails_with_its_text():
    graph, _, _ = added("SplitOp", [5, 3], dict(axis=("Int32", 0), split_index=m.IrStaticTensor(
        "split_index", [1], np.array([0], np.uint32), DT.ZIL_DATATYPE_UINT_32)), 2)
    with pytest.raises(RuntimeError) as info:
        graph.validate_graph()
    assert str(info.value) == (
        "validateZilOpConfig: Failed ZIL validation for op with error\n"
        "Validating Param[1]: split_index.\nParam[1] has incorrect Value 0.\n"
        "Op specific validation failed.\n")
