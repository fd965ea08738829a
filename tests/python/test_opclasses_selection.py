"""The reduction, selection and scatter op classes from Python: construction with their
defaults, shapes, types and layouts through IrGraph.add_op, canonical axes and every property."""
import numpy as np
import pytest

import libPyGraphApi as m
from elementwise_support import (ClassTable, added, check_defaults, check_missing, graph_of,
                                 scalars)
from opclasses_support import (DT, USAGE, attrs_of, check_first_read, check_read_only, error, i32,
                               own_properties, property_params, u32)

F32, U32, I32, BOOL = (DT.ZIL_DATATYPE_FLOAT_32, DT.ZIL_DATATYPE_UINT_32, DT.ZIL_DATATYPE_INT_32,
                       DT.ZIL_DATATYPE_BOOL_8)
SUPPL = USAGE.IR_ATTR_USAGE_SUPPLEMENTAL
AF = m.AxisFormat


def reduce_entries(axes, **extra):
    return dict(reduce_type=("String", m.ZIL_OP_REDUCE_MEAN, SUPPL), axes=i32("r_axes", axes),
                **extra)


# Python name: (docstring, op type, the least attribute entries it is made from).
CLASSES = {
    "NonZeroOp": ("Class for representing a NonZeroOp", "NonZero", {}),
    "OneHotOp": ("Class for representing a OneHotOp", "OneHot", dict(depth=("Uint32", 10))),
    "ReduceOp": ("Class for representing a ReduceOp", "Reduce", reduce_entries([1, 2])),
    "ScatterElementsOp": ("Class for representing a ScatterElementsOp", "ScatterElements", {}),
    "ScatterNDOp": ("Class for representing a ScatterNDOp", "ScatterNd", {}),
    "SparseToDenseOp": ("Class for representing a SparseToDenseOp", "SparseToDense", {}),
    "TopKOp": ("Class for representing a TopKOp", "TopK", dict(k=("Uint32", 5))),
}


TABLE = ClassTable(CLASSES)
make = TABLE.make


@pytest.mark.parametrize("name", list(CLASSES))
def test_class_docstring_type_and_shared_map(name):
    TABLE.check_class(name)


@pytest.mark.parametrize("name, entries, missing", [
    ("ReduceOp", dict(axes=i32("a", [1])), "reduce_type"),
    ("ReduceOp", dict(reduce_type=("String", "ReduceMax", SUPPL)), "axes"),
    ("TopKOp", dict(largest=("Bool", False)), "k"),
    ("OneHotOp", dict(axis=("Int32", 0)), "depth"),
])
def test_required_attributes(name, entries, missing):
    check_missing(name, entries, missing)


@pytest.mark.parametrize("name, entries, defaults", [
    ("ReduceOp", reduce_entries([1]), {"keep_dims": (BOOL, False, "core")}),
    ("ReduceOp", reduce_entries([1], keep_dims=("Bool", True)), {}),
    ("TopKOp", dict(k=("Uint32", 3)), {"largest": (BOOL, True, "core")}),
    ("OneHotOp", dict(depth=("Uint32", 10)), {"axis": (I32, -1, "core"),
                                             "on_value": (F32, 1.0, "core"),
                                             "off_value": (F32, 0.0, "core")}),
    ("ScatterElementsOp", {}, {"axis": (I32, 0, "core"), "reduction": (U32, 0, "core")}),
    ("ScatterElementsOp", dict(axis=("Int32", -1)), {"reduction": (U32, 0, "core")}),
    ("ScatterNDOp", {}, {"reduction": (U32, 0, "core")}),
    ("NonZeroOp", {}, {}),
    ("SparseToDenseOp", {}, {}),
])
def test_constructor_defaults(name, entries, defaults):
    check_defaults(name, entries, defaults)


# ---- Reduce -----------------------------------------------------------------------------------

@pytest.mark.parametrize("axes, text", [([1, 1], "1"), ([-1, 2, -1], "-1"), ([0, 2, 2], "2")])
def test_reduce_refuses_repeated_axes_printing_them_signed(axes, text):
    assert error(ValueError, lambda: make("ReduceOp", axes=i32("a", axes))) == (
        f"ReduceOp: ReduceOp (op) axes {text} can't be repeated")


def test_reduce_refusals_of_type_usage_and_tensor():
    attrs = attrs_of(**reduce_entries([1]))
    attrs.addString("reduce_type", "ReduceMax")  # core usage
    assert error(ValueError, lambda: m.ReduceOp("op", attrs)) == (
        "ReduceOp: reduce_type attribute must be set as supplemental attribute")
    with pytest.raises(ValueError, match="must hold 32-bit integers"):
        make("ReduceOp", axes=m.IrStaticTensor("a", [1], np.array([1], np.int64),
                                               DT.ZIL_DATATYPE_INT_64))
    with pytest.raises(RuntimeError):
        make("ReduceOp", axes=("Int32", 1))  # a scalar, not a tensor


# (input dims, dynamic axes, axes, keep_dims, output dims, output dynamic axes, canonical axes)
REDUCTIONS = [
    ([1, 8, 8, 16], set(), [1, 2], False, [1, 16], set(), [1, 2]),
    ([1, 8, 8, 16], set(), [1, 2], True, [1, 1, 1, 16], set(), [1, 2]),
    ([2, 3], set(), [0, 1], False, [1], set(), [0, 1]),
    ([2, 3], set(), [0, 1], True, [1, 1], set(), [0, 1]),
    ([1, 8, 8, 16], set(), [-1], False, [1, 8, 8], set(), [3]),
    ([1, 8, 8, 16], set(), [4], False, [1, 8, 8, 16], set(), [4]),
    ([1, 8, 8, 16], set(), [-1, 3], False, [1, 8, 8], set(), [3, 3]),
    ([1, 7, 8], {1}, [2], False, [1, 7], {1}, [2]),
    ([1, 7, 8], {1}, [1], True, [1, 1, 8], set(), [1]),
    ([4, 7, 8], {0, 2}, [1], False, [4, 8], {0, 1}, [1]),
]


@pytest.mark.parametrize("dims, dynamic, axes, keep, out, out_dynamic, canonical", REDUCTIONS)
def test_reduce_shapes_and_canonical_axes(dims, dynamic, axes, keep, out, out_dynamic, canonical):
    op, attrs = make("ReduceOp", **reduce_entries(axes, keep_dims=("Bool", keep)))
    graph, [shape] = added(op, [("x", dims, dynamic)])
    assert shape == m.IrTensorShape(out, out_dynamic)
    stored = attrs.get_static_tensor("axes")
    assert (stored.name(), stored.data_type(), stored.dims()) == ("r_axes", U32, [len(axes)])
    np.testing.assert_array_equal(op.axes, np.array(canonical, np.uint32))
    assert op.is_canonicalized()


@pytest.mark.parametrize("axes, shown", [([5], 5), ([-5], -1), ([1, 9], 9)])
def test_reduce_axes_out_of_range(axes, shown):
    op, attrs = make("ReduceOp", **reduce_entries(axes))
    graph = graph_of(("x", [1, 8, 8, 16]))
    assert error(ValueError, lambda: added(op, [("x",)], graph=graph)) == (
        "canonicalizeOp: Reduce param axis must be >= 0 and <= rank(input[0]) 4, but "
        f"get:{shown}")
    assert attrs.get_static_tensor("axes").data_type() == I32 and not graph.has_op("op")


# (input layout, axes, keep_dims, output layout)
@pytest.mark.parametrize("layout, axes, keep, expected", [
    (AF.NHWC, [1, 2], False, AF.NC),
    (AF.NHWC, [2, 3], False, AF.NONTRIVIAL),
    (AF.NCHW, [2, 3], False, AF.NC),
    (AF.NCHW, [2, 3, 0], False, AF.NC),
    (AF.NCHW, [2], False, AF.NONTRIVIAL),  # shorter than the layout's pattern
    (AF.NDHWC, [1, 2, 3], False, AF.NC),
    (AF.NCDHW, [2, 3], False, AF.NONTRIVIAL),
    (AF.NFC, [1], False, AF.NC),
    (AF.NCF, [2], False, AF.NC),
    (AF.NF, [1], False, AF.NONTRIVIAL),
    (AF.NHWC, [1, 2], True, AF.NHWC),  # keeping dims: the default layout for the output rank
])
def test_reduce_output_layout(layout, axes, keep, expected):
    rank = {AF.NCDHW: 5, AF.NDHWC: 5, AF.NCHW: 4, AF.NHWC: 4, AF.NCF: 3, AF.NFC: 3, AF.NF: 2}
    graph = m.IrGraph("g")
    graph.add_tensor("x", [2] * rank[layout], axisFormat=layout)
    op, _ = make("ReduceOp", **reduce_entries(axes, keep_dims=("Bool", keep)))
    graph.add_op(op, ["x"], ["y"])
    op.populate_output_axis_formats(m.IrAxisOrder(), {}, False)
    assert graph.get_tensor("y").axis_format() == expected


# ---- TopK, NonZero, OneHot ---------------------------------------------------------------------

@pytest.mark.parametrize("dims, outputs, expected", [
    ([2, 10, 100], ("values", "indices"), [2, 10, 5]),
    ([100], ("values", "indices"), [5]),
    ([3, 4], ("values",), [3, 5]),
    ([3, 4], ("a", "b", "c"), [3, 5]),
])
def test_top_k_values_and_indices(dims, outputs, expected):
    op, _ = make("TopKOp")
    graph, shapes = added(op, [("x", dims, set(), DT.ZIL_DATATYPE_FLOAT_16)], outputs=outputs)
    assert [s.dims() for s in shapes] == [expected] * len(outputs)
    types = [DT.ZIL_DATATYPE_FLOAT_16, I32][:len(outputs)]
    assert op.infer_output_datatypes(len(outputs)) == types
    op2, _ = make("TopKOp")
    op2.set_input_tensors([graph.get_tensor("x")])
    assert op2.infer_output_datatypes(2) == [DT.ZIL_DATATYPE_FLOAT_16, I32]
    assert op2.infer_output_datatypes(0) == [DT.ZIL_DATATYPE_FLOAT_16]


def test_top_k_keeps_int64():
    op, _ = make("TopKOp")
    graph, _ = added(op, [("x", [3, 8], set(), DT.ZIL_DATATYPE_INT_64)], outputs=("v", "i"))
    assert op.infer_output_datatypes(2) == [DT.ZIL_DATATYPE_INT_64, I32]


def test_non_zero():
    op, _ = make("NonZeroOp")
    graph, [shape] = added(op, [("x", [2, 3, 4])])
    assert shape.dims() == [24, 3] and op.infer_output_datatypes(4) == [I32]
    op.populate_output_axis_formats(m.IrAxisOrder(), {}, False)
    assert graph.get_tensor("y").axis_format() == AF.NONTRIVIAL
    for dims, text in [([5, 0], "nonzero input elements"), ([], "nonzero input rank")]:
        op, _ = make("NonZeroOp")
        assert error(RuntimeError, lambda: added(op, [("x", dims)])) == (
            f"inferOutputShapes: NonZeroOp op error: Expected NonZeroOp with {text}, got 0.")
    op, _ = make("NonZeroOp")
    with pytest.raises(OverflowError):
        added(op, [("x", [65536, 65536])])  # the element count does not fit in 32 bits


@pytest.mark.parametrize("axis, canonical, expected", [
    (None, 2, [4, 7, 10]), (-1, 2, [4, 7, 10]), (0, 0, [10, 4, 7]), (1, 1, [4, 10, 7]),
    (2, 2, [4, 7, 10]), (-3, 0, [10, 4, 7])])
def test_one_hot_axis(axis, canonical, expected):
    op, attrs = make("OneHotOp", **({} if axis is None else dict(axis=("Int32", axis))))
    graph, [shape] = added(op, [("x", [4, 7], set(), DT.ZIL_DATATYPE_INT_32)])
    assert shape.dims() == expected and op.axis == canonical
    assert attrs.get_data_type("axis") == U32
    assert graph.get_tensor("y").data_type() == F32 and op.infer_output_datatypes(1) == [F32]


@pytest.mark.parametrize("axis, shown", [(3, 3), (-4, -1), (2 ** 31 - 1, 2 ** 31 - 1)])
def test_one_hot_axis_out_of_range(axis, shown):
    op, attrs = make("OneHotOp", axis=("Int32", axis))
    assert error(ValueError, lambda: added(op, [("x", [4, 7])])) == (
        f"canonicalizeOp: OneHot param axix must be <= rank(input[0]): 2, but get:{shown}")
    assert attrs.get_int32("axis") == axis


def test_one_hot_type_from_its_on_value():
    op, attrs = make("OneHotOp", on_value=("Int32", 7))
    graph, _ = added(op, [("x", [4])])
    assert graph.get_tensor("y").data_type() == I32
    op.axis = 5  # written past the rank after canonicalisation
    with pytest.raises(ValueError):
        op.infer_output_shapes(m.IrAxisOrder(), 1)


# ---- Scatter ops and SparseToDense -------------------------------------------------------------

@pytest.mark.parametrize("name", ["ScatterElementsOp", "ScatterNDOp"])
@pytest.mark.parametrize("dims, macs", [([2, 3, 4, 5], 60), ([4, 5], 1)])
def test_scatter_shapes_macs_and_layouts(name, dims, macs):
    op, _ = make(name)
    graph, [shape] = added(op, [("data", dims), ("indices", [2, 1], set(), I32),
                                ("updates", [2])])
    assert shape.dims() == dims and op.macs(m.IrAxisOrder()) == macs
    op.override_data_axis_formats(m.IrAxisOrder())
    assert [graph.get_tensor(n).axis_format() for n in ("indices", "updates")] == [
        AF.NONTRIVIAL] * 2
    assert graph.get_tensor("data").axis_format() != AF.NONTRIVIAL
    short, _ = make(name)
    short.set_input_tensors([graph.get_tensor("data"), graph.get_tensor("indices")])
    assert error(ValueError, lambda: short.override_data_axis_formats(m.IrAxisOrder())) == (
        f"overrideDataAxisFormats: Op op of type {CLASSES[name][1]} needs at least 3 inputs, but "
        "has 2.")


@pytest.mark.parametrize("axis, canonical", [(None, 0), (-1, 2), (2, 2), (-3, 0)])
def test_scatter_elements_axis(axis, canonical):
    op, attrs = make("ScatterElementsOp", **({} if axis is None else dict(axis=("Int32", axis))))
    added(op, [("data", [2, 3, 4]), ("indices", [1]), ("updates", [1])])
    assert attrs.get_data_type("axis") == U32 and op.axis == canonical


@pytest.mark.parametrize("axis", [-4, 3, 5])
def test_scatter_elements_axis_out_of_range(axis):
    op, attrs = make("ScatterElementsOp", axis=("Int32", axis))
    assert error(ValueError, lambda: added(
        op, [("data", [2, 3, 4]), ("indices", [1]), ("updates", [1])])) == (
        f"canonicalizeOp: ScatterElementsOp op axis {axis} is out of range [-3, 3) for an input "
        "of rank 3.")
    assert attrs.get_int32("axis") == axis


def test_sparse_to_dense_keeps_shape_and_type():
    op, _ = make("SparseToDenseOp")
    graph, [shape] = added(op, [("x", [8, 16], set(), DT.ZIL_DATATYPE_FLOAT_16)])
    assert shape.dims() == [8, 16]
    assert graph.get_tensor("y").data_type() == DT.ZIL_DATATYPE_FLOAT_16


# ---- Properties -------------------------------------------------------------------------------

# Per class, its properties in attachment order: (name, value on the op of CLASSES' entries) for
# a read-only property, (name, value, new value, stored data type) for a read-write one.
PROPERTIES = {
    "NonZeroOp": [],
    "OneHotOp": [("depth", 10, 0, U32), ("axis", -1, 3, U32)],
    "ReduceOp": [("reduce_type", "ReduceMean"), ("axes", np.array([1, 2], np.int32), [1, 2], U32),
                 ("keep_dims", False)],
    "ScatterElementsOp": [("axis", 0), ("reduction", 0)],
    "ScatterNDOp": [("reduction", 0, m.ZIL_OP_SCATTER_ND_REDUCTION_MUL, U32)],
    "SparseToDenseOp": [],
    "TopKOp": [("k", 5, 7, U32), ("largest", True, False, BOOL)],
}


@pytest.mark.parametrize("name", list(CLASSES))
def test_every_property_is_in_the_table_in_order(name):
    assert own_properties(name) == [row[0] for row in PROPERTIES[name]]


@pytest.mark.parametrize("name, row", property_params(PROPERTIES))
def test_property_read_write_read_back(name, row):
    op, attrs = make(name)
    key, value = row[0], row[1]
    check_first_read(op, key, value)
    if len(row) == 2:
        check_read_only(op, attrs, key, value)
        return
    new_value, stored = row[2:]
    if key == "axis":
        op.set_canonicalized(True)
    setattr(op, key, new_value)
    assert attrs.get_data_type(key) == stored and attrs.is_core_attr(key)
    if key == "axes":
        tensor = attrs.get_static_tensor("axes")
        assert (tensor.name(), tensor.dims()) == ("axes", [2])
        np.testing.assert_array_equal(op.axes, np.array(new_value, np.uint32))
        assert op.axes.dtype == np.uint32
    else:
        assert getattr(op, key) == new_value


def test_selection_property_edges():
    op, attrs = make("OneHotOp")
    op.axis = 1  # stored INT_32, as the op reads it before canonicalisation
    assert op.axis == 1 and attrs.get_int32("axis") == 1
    reduce, attrs = make("ReduceOp")
    for bad in ([1, -2], [1.5]):
        with pytest.raises(TypeError):
            reduce.axes = bad
    assert attrs.get_static_tensor("axes").name() == "r_axes"
    attrs.addInt32("axes", 1)
    with pytest.raises(RuntimeError):
        reduce.axes
    scatter, attrs = make("ScatterElementsOp", axis=("Int32", -2))
    assert scatter.axis == -2
    with pytest.raises(AttributeError):
        scatter.reduction = 1
