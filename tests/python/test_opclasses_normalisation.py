"""The normalisation op classes and CustomOp from Python: construction with their defaults,
shapes, MAC counts and layouts through IrGraph.add_op, canonical axes and every property."""
import pathlib

import numpy as np
import pytest

import libPyGraphApi as m
from conftest import BUILD_DIR
from elementwise_support import (ClassTable, added, check_defaults, check_missing, graph_of,
                                 scalars)
from opclasses_support import (DT, USAGE, assert_same, attrs_of, check_first_read, check_read_only,
                               error, i32, own_properties, property_params, u32)

F32, U32, I32, BOOL = (DT.ZIL_DATATYPE_FLOAT_32, DT.ZIL_DATATYPE_UINT_32, DT.ZIL_DATATYPE_INT_32,
                       DT.ZIL_DATATYPE_BOOL_8)
EPS_12, EPS_3, EPS_6 = (float(np.float32(1e-12)), float(np.float32(1e-3)),
                        float(np.float32(1e-6)))
ORDER = m.IrAxisOrder()

# Python name: (docstring, op type, the least attribute entries it is made from).
CLASSES = {
    "BatchnormOp": ("Class for representing a BatchnormOp", "Batchnorm", {}),
    "CustomOp": ("Class for representing a CustomOp", "custom",
                 dict(custom_type=("String", "TestOp"), package_name=("String", "test.pkg"))),
    "GroupNormOp": ("Class for representing a GroupNormOp", "GroupNorm",
                    dict(epsilon=("Float", 1e-5), group=("Uint32", 4))),
    "InstancenormOp": ("Class for representing a InstancenormOp", "InstanceNorm", {}),
    "L2NormOp": ("Class for representing a L2NormOp", "L2Norm", {}),
    "LayerNormOp": ("Class for representing a LayerNormOp", "LayerNorm",
                    dict(axes=i32("ln_axes", [-1]))),
    "LrnOp": ("Class for representing a LrnOp", "Lrn", dict(radius=("Int32", 2))),
    "MomentsOp": ("Class for representing a MomentsOp", "Moments",
                  dict(axes=i32("m_axes", [1, 2]), keep_dims=("Bool", False))),
    "RMSNormOp": ("Class for representing a RMSNormOp", "RmsNorm",
                  dict(axes=i32("rms_axes", [-1]))),
}


TABLE = ClassTable(CLASSES)
make = TABLE.make


@pytest.mark.parametrize("name", list(CLASSES))
def test_class_docstring_type_and_shared_map(name):
    TABLE.check_class(name)
    assert not hasattr(m, "InstanceNormOp")


def test_batchnorm_from_a_name_alone_has_no_attribute_map():
    op = m.BatchnormOp("bn")
    assert (op.type, op.attrs, op.attrs_dict) == ("Batchnorm", None, {})
    assert op.get_op_affinity() == m.IrOpAffinity.UNSET
    graph, [shape] = added(op, [("x", [1, 8, 8, 16])])
    assert shape.dims() == [1, 8, 8, 16] and op.macs(ORDER) == 1024
    op.override_data_axis_formats(m.OnnxAxisOrder())
    assert graph.get_tensor("x").axis_format() == m.AxisFormat.NCHW
    with pytest.raises(RuntimeError):
        graph.validate_graph()  # translated as an op of no attributes; no runtime validator yet
    attrs = m.IrAttributes()
    m.BatchnormOp("bn", attrs)
    assert attrs.list_names() == []


@pytest.mark.parametrize("name, entries, missing", [
    ("GroupNormOp", dict(group=("Uint32", 4)), "epsilon"),
    ("GroupNormOp", dict(epsilon=("Float", 1e-5)), "group"),
    ("LayerNormOp", {}, "axes"),
    ("RMSNormOp", {}, "axes"),
    ("LrnOp", dict(alpha=("Float", 2.0)), "radius"),
    ("MomentsOp", dict(keep_dims=("Bool", True)), "axes"),
    ("MomentsOp", dict(axes=i32("a", [1])), "keep_dims"),
    ("CustomOp", dict(package_name=("String", "p")), "custom_type"),
    ("CustomOp", dict(custom_type=("String", "t")), "package_name"),
])
def test_required_attributes(name, entries, missing):
    check_missing(name, entries, missing)


# (class, given entries, the scalar attributes the constructed op holds besides the given ones).
@pytest.mark.parametrize("name, entries, defaults", [
    ("InstancenormOp", {}, {"mode": (U32, 0, "core"), "region": (U32, 0, "core"),
                            "epsilon": (F32, EPS_12, "core"),
                            "normalize_variance": (BOOL, True, "core")}),
    ("InstancenormOp", dict(mode=("Int32", 1)), {"region": (U32, 0, "core"),
                                                 "epsilon": (F32, EPS_12, "core"),
                                                 "normalize_variance": (BOOL, True, "core")}),
    ("L2NormOp", {}, {"axis": (I32, 0, "core"), "epsilon": (F32, EPS_12, "core")}),
    ("LayerNormOp", dict(axes=i32("a", [1])), {"epsilon": (F32, EPS_3, "core")}),
    ("RMSNormOp", dict(axes=i32("a", [1])), {"epsilon": (F32, EPS_6, "core")}),
    ("LrnOp", dict(radius=("Int32", 2)), {"alpha": (F32, 1.0, "core"), "beta": (F32, 0.5, "core"),
                                          "bias": (F32, 1.0, "core"),
                                          "region": (U32, 0, "core")}),
    ("GroupNormOp", dict(epsilon=("Float", 0.5), group=("Uint32", 2)), {}),
    ("BatchnormOp", {}, {}),
    ("MomentsOp", dict(axes=i32("a", [1]), keep_dims=("Bool", True)), {}),
])
def test_constructor_defaults(name, entries, defaults):
    check_defaults(name, entries, defaults)


def test_layer_norm_writes_its_epsilon_before_refusing_a_missing_axes():
    attrs = m.IrAttributes()
    with pytest.raises(RuntimeError):
        m.LayerNormOp("ln", attrs)
    assert attrs.get_float("epsilon") == 0.0010000000474974513


# ---- Shapes, MAC counts and layouts ------------------------------------------------------------

@pytest.mark.parametrize("name, entries, dims, macs", [
    ("BatchnormOp", {}, [4, 10], 10),
    ("BatchnormOp", {}, [7], 7),
    ("BatchnormOp", {}, [2, 3, 5], 30),
    ("BatchnormOp", {}, [1, 8, 8, 16], 1024),
    ("BatchnormOp", {}, [2, 3, 4, 5, 6], 120),
    ("GroupNormOp", {}, [1, 8, 8, 16], 5120),
    ("GroupNormOp", {}, [4, 10], 50),
    ("InstancenormOp", {}, [1, 8, 8, 16], 5120),
    ("InstancenormOp", dict(mode=("Uint32", 1)), [1, 8, 8, 16], 3072),
    ("InstancenormOp", dict(mode=("Uint32", 7)), [4, 10], 30),
    ("L2NormOp", {}, [1, 8, 8, 16], 2048),
    ("L2NormOp", {}, [4, 10], 2),
    ("LayerNormOp", {}, [1, 8, 8, 16], 5120),
    ("RMSNormOp", {}, [1, 8, 8, 16], 0),
    ("LrnOp", {}, [1, 8, 8, 16], 3072),
    ("LrnOp", dict(region=("Uint32", 1)), [1, 8, 8, 16], 25600),
    ("LrnOp", dict(region=("Uint32", 1), radius=("Int32", 0)), [1, 8, 8, 16], 1024),
    ("LrnOp", dict(region=("Uint32", 1), radius=("Int32", -3)), [1, 8, 8, 16], 25600),
    ("LrnOp", dict(region=("Uint32", 1), radius=("Int32", 40000)), [1, 8, 8, 16],
     1024 * 80001 ** 2),
    ("LrnOp", dict(region=("Uint32", 1), radius=("Int32", 2 ** 31 - 1)), [1, 1, 1, 1],
     (2 ** 32 - 1) ** 2),
])
def test_shapes_and_macs(name, entries, dims, macs):
    op, _ = make(name, **entries)
    graph, [shape] = added(op, [("x", dims)])
    assert shape.dims() == dims
    assert op.macs(ORDER) == macs


def test_lrn_mac_count_past_64_bits_is_refused():
    op, _ = make("LrnOp", region=("Uint32", 1), radius=("Int32", 2 ** 31 - 1))
    graph, _ = added(op, [("x", [1, 8, 8, 16])])
    assert error(OverflowError, lambda: op.macs(ORDER)) == (
        "macs: LrnOp op error: MAC count does not fit in 64 bits.")


def test_lrn_within_channel_needs_rank_four():
    op, _ = make("LrnOp", region=("Uint32", 1))
    graph = graph_of(("x", [1, 8, 16]))
    assert error(RuntimeError, lambda: added(op, [("x",)], graph=graph)) == (
        "inferOutputShapes: LrnOp op error: Expected Input rank to be 4 for WITHIN LRN, got 3.")
    op, _ = make("LrnOp")
    _, [shape] = added(op, [("x", [1, 8, 16])], graph=graph)
    assert shape.dims() == [1, 8, 16]


@pytest.mark.parametrize("name", ["BatchnormOp", "GroupNormOp", "InstancenormOp", "LayerNormOp",
                                  "LrnOp", "L2NormOp", "MomentsOp"])
def test_dynamic_inputs_are_refused(name):
    op, _ = make(name)
    with pytest.raises(ValueError, match="Inputs with dynamic shape not supported"):
        added(op, [("x", [1, 8, 16], {1})])


def test_rms_norm_passes_dynamic_axes_through():
    op, _ = make("RMSNormOp")
    _, [shape] = added(op, [("x", [1, 5, 64], {1}), ("w", [64])])
    assert shape == m.IrTensorShape([1, 5, 64], {1})


@pytest.mark.parametrize("name", ["BatchnormOp", "InstancenormOp"])
@pytest.mark.parametrize("order, dims, expected", [
    (m.IrAxisOrder, [1, 8, 8, 16], m.AxisFormat.NHWC),
    (m.OnnxAxisOrder, [1, 16, 8, 8], m.AxisFormat.NCHW),
    (m.IrAxisOrder, [2, 5], m.AxisFormat.NF),
])
def test_data_input_takes_the_default_layout(name, order, dims, expected):
    op, _ = make(name)
    graph, _ = added(op, [("x", dims)])
    op.override_data_axis_formats(order())
    assert graph.get_tensor("x").axis_format() == expected


@pytest.mark.parametrize("axis, resolved", [(None, 0), (-1, 3), (0, 0), (3, 3), (-4, 0)])
def test_l2_norm_axis(axis, resolved):
    op, attrs = make("L2NormOp", **({} if axis is None else dict(axis=("Int32", axis))))
    added(op, [("x", [1, 8, 8, 16])])
    assert attrs.get_data_type("axis") == U32 and op.axis == resolved


@pytest.mark.parametrize("axis", [4, -5])
def test_l2_norm_axis_out_of_range(axis):
    op, attrs = make("L2NormOp", axis=("Int32", axis))
    graph = graph_of(("x", [1, 8, 8, 16]))
    assert error(ValueError, lambda: added(op, [("x",)], graph=graph)) == (
        f"canonicalizeOp: L2NormOp op axis provided, {axis}, is incorrect for rank 4.")
    assert attrs.get_int32("axis") == axis and not op.is_canonicalized()


@pytest.mark.parametrize("values, dtype, data_type, canonical", [
    ([-1], np.int32, DT.ZIL_DATATYPE_INT_32, [2]),
    ([5], np.int32, DT.ZIL_DATATYPE_INT_32, [5]),
    ([-2, 0], np.int32, DT.ZIL_DATATYPE_INT_32, [1, 0]),
    ([2], np.uint32, DT.ZIL_DATATYPE_UINT_32, [2]),
])
def test_layer_norm_axes(values, dtype, data_type, canonical):
    axes = m.IrStaticTensor("my_axes", [len(values)], np.array(values, dtype), data_type)
    op, attrs = make("LayerNormOp", axes=axes)
    added(op, [("x", [2, 3, 4])])
    stored = attrs.get_static_tensor("axes")
    assert (stored.name(), stored.data_type(), stored.dims()) == ("my_axes", U32, [len(values)])
    np.testing.assert_array_equal(stored.get_data(), np.array(canonical, np.uint32))
    np.testing.assert_array_equal(axes.get_data(), np.array(values, dtype))  # left unchanged
    assert stored is not axes


def test_layer_norm_refuses_axes_it_cannot_read():
    axes = m.IrStaticTensor("a", [2], np.array([1, 2], np.int64), DT.ZIL_DATATYPE_INT_64)
    op, attrs = make("LayerNormOp", axes=axes)
    assert error(ValueError, lambda: added(op, [("x", [2, 3, 4])])) == (
        "canonicalizeOp: Attribute axes must hold 32-bit integers, but its tensor a has data type "
        "ZIL_DATATYPE_INT_64.")
    assert attrs.get_static_tensor("axes") is axes


def test_moments_two_outputs():
    for entries, dims, expected in [
        (dict(axes=i32("a", [1, 2]), keep_dims=("Bool", False)), [1, 8, 8, 16], [1, 16]),
        (dict(axes=i32("a", [1, 2]), keep_dims=("Bool", True)), [1, 8, 8, 16], [1, 1, 1, 16]),
        (dict(axes=i32("a", [0, 1]), keep_dims=("Bool", False)), [2, 3], []),
        (dict(axes=i32("a", [-1, 7]), keep_dims=("Bool", False)), [2, 3], [2, 3]),
        (dict(axes=i32("a", [[1], [0]]), keep_dims=("Bool", True)), [2, 3], [1, 1]),
    ]:
        op, _ = make("MomentsOp", **entries)
        graph, shapes = added(op, [("x", dims, set(), DT.ZIL_DATATYPE_INT_64)],
                              outputs=("mean", "variance"))
        assert [s.dims() for s in shapes] == [expected, expected]
        assert op.infer_output_datatypes(1) == [DT.ZIL_DATATYPE_INT_64] * 2
    op, _ = make("MomentsOp", axes=m.IrStaticTensor("a", [2], np.array([1, 2], np.uint8),
                                                    DT.ZIL_DATATYPE_UINT_8))
    with pytest.raises(ValueError, match="must hold 32-bit integers"):
        added(op, [("x", [2, 3])], outputs=("mean", "variance"))


# ---- Properties -------------------------------------------------------------------------------

# Per class, its properties in attachment order: (name, value on the op of CLASSES' entries) for
# a read-only property, (name, value, new value, stored data type) for a read-write one (stored
# with usage core); None as value: absent, the read fails.
PROPERTIES = {
    "BatchnormOp": [],
    "CustomOp": [("output_dims", None), ("custom_type", "TestOp", "Other", DT.ZIL_DATATYPE_STRING),
                 ("package_name", "test.pkg", "other.pkg", DT.ZIL_DATATYPE_STRING),
                 ("converter_op_package_lib", None, "", DT.ZIL_DATATYPE_STRING)],
    "GroupNormOp": [("epsilon", float(np.float32(1e-5)), 0.25, F32), ("group", 4, 8, U32)],
    "InstancenormOp": [("mode", 0, m.ZIL_OP_INSTANCE_NORM_MODE_RMS, U32),
                       ("region", 0, m.ZIL_OP_INSTANCE_NORM_REGION_ACROSS_ALL, U32),
                       ("epsilon", EPS_12, 0.5, F32), ("normalize_variance", True, False, BOOL)],
    "L2NormOp": [("axis", 0, 3, U32), ("axes", None, np.array([1], np.uint32), U32),
                 ("epsilon", EPS_12, 0.5, F32)],
    "LayerNormOp": [("axes", np.array([-1], np.int32), np.array([0, 2], np.int32), I32),
                    ("epsilon", EPS_3, 0.5, F32)],
    "LrnOp": [("alpha", 1.0, 2.0, F32), ("beta", 0.5, 0.75, F32), ("bias", 1.0, 2.0, F32),
              ("radius", 2), ("region", 0, m.ZIL_OP_LRN_REGION_WITHIN_CHANNEL, U32)],
    "MomentsOp": [("axes", np.array([1, 2], np.int32), i32("new", [[3], [4]]), I32),
                  ("keep_dims", False)],
    # RMSNormOp's setter writes the UINT_32 axes the runtime reads; the getter reads int32.
    "RMSNormOp": [("axes", np.array([-1], np.int32), np.array([1], np.int32), U32),
                  ("epsilon", EPS_6, 0.5, F32)],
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
        op.set_canonicalized(True)  # the index getter reads UINT_32 once canonicalised
    setattr(op, key, new_value)
    assert attrs.get_data_type(key) == stored and attrs.is_core_attr(key)
    if isinstance(new_value, m.IrStaticTensor):
        assert attrs.get_static_tensor(key) is new_value  # stored as it is
        new_value = new_value.get_data().view(np.int32)
    elif isinstance(new_value, np.ndarray):
        stored_tensor = attrs.get_static_tensor(key)
        assert (stored_tensor.name(), stored_tensor.dims()) == ("axes", list(new_value.shape))
    assert_same(getattr(op, key), new_value)


def test_normalisation_property_edges():
    op, attrs = make("InstancenormOp")
    op.normalize_variance = 2  # any byte; the op keeps a bool
    assert op.normalize_variance is True and attrs.get_data_type("normalize_variance") == BOOL
    for bad in (256, -1, 1.5):
        with pytest.raises(TypeError):
            op.normalize_variance = bad
    assert op.normalize_variance is True
    l2, attrs = make("L2NormOp")
    with pytest.raises(TypeError):
        l2.axis = -2 ** 31 - 1
    assert attrs.get_int32("axis") == 0
    l2.axis = -1  # stored INT_32, as the op reads it before canonicalisation
    assert l2.axis == -1 and attrs.get_int32("axis") == -1
    l2.axes = [1]
    assert_same(l2.axes, np.array([1], np.uint32))
    layer, attrs = make("LayerNormOp")
    layer.axes = np.array([0, 2], np.int64)
    stored = attrs.get_static_tensor("axes")
    assert (stored.data_type(), stored.dims()) == (I32, [2])
    layer.axes = np.int32(3)  # a 0-d array: a scalar tensor, as IrStaticTensor takes it
    stored = attrs.get_static_tensor("axes")
    assert (stored.data_type(), stored.dims(), stored.get_data().tolist()) == (I32, [], 3)
    moments, attrs = make("MomentsOp")
    attrs.add("axes", u32("u", [4294967295]))
    assert_same(moments.axes, np.array([-1], np.int32))
    lrn, attrs = make("LrnOp", radius=("Int32", -2))
    assert lrn.radius == -2
    attrs.addUint32("radius", 2)
    with pytest.raises(RuntimeError):
        lrn.radius
    batchnorm = m.BatchnormOp("bn")
    assert not hasattr(batchnorm, "epsilon")


# ---- CustomOp ---------------------------------------------------------------------------------

PACKAGE = pathlib.Path(BUILD_DIR) / "libzil_test_op_package.so"


def test_custom_op_shapes_from_its_op_package():
    # All-zero per-output shapes leave the shapes to the package.
    op, attrs = make("CustomOp", converter_op_package_lib=("String", str(PACKAGE)),
                     output_dim0=u32("d0", [0]), output_dim1=u32("d1", [0, 0]))
    assert op.converter_op_package_lib == str(PACKAGE)
    graph, shapes = added(op, [("x", [3, 4])], outputs=("a", "b"))
    assert [s.dims() for s in shapes] == [[3, 10], [3, 11]]
    op.custom_type = "ShapeOnly"
    assert attrs.get_string("custom_type") == "ShapeOnly" and attrs.is_core_attr("custom_type")
    other, _ = make("CustomOp", converter_op_package_lib=("String", str(PACKAGE)),
                    output_dim0=u32("d0", [0]))
    other.custom_type = "ShapeOnly"  # the next inference calls the functions of the new type
    _, shapes = added(other, [("x", [3, 4])], outputs=("c",))
    assert shapes[0].dims() == [7]


def test_custom_op_shapes_from_attributes_and_post_processing():
    op, attrs = make("CustomOp", output_dim0=u32("d", [1, 3, 224, 224]),
                     output_dims=u32("dims", [1, 3, 224, 224]),
                     converter_op_package_lib=("String", "/no/such/lib.so"))
    assert_same(op.output_dims, np.array([1, 3, 224, 224], np.uint32))
    with pytest.raises(AttributeError):
        op.output_dims = [1]
    with pytest.raises(TypeError):
        op.custom_type = 3
    assert op.custom_type == "TestOp"
    graph, [shape] = added(op, [("x", [3, 4]), ("z", [2])])
    assert shape.dims() == [1, 3, 224, 224]
    attrs.add("inputs_quantizability", m.IrStaticTensor(
        "q", [2], np.array([1, 0], np.uint8), DT.ZIL_DATATYPE_BOOL_8))
    op.post_process_op()
    assert error(RuntimeError, lambda: op.converter_op_package_lib) == (
        "assertAttrExists: Attribute: converter_op_package_lib not present.")
    assert [graph.get_tensor(n).is_quantizable() for n in ("x", "z")] == [True, False]
    op.converter_op_package_lib = ""
    assert op.converter_op_package_lib == ""
    attrs.add("inputs_quantizability", m.IrStaticTensor(
        "q", [3], np.array([1, 0, 1], np.uint8), DT.ZIL_DATATYPE_BOOL_8))
    assert error(ValueError, op.post_process_op) == (
        "postProcessOp: Mismatch between inputs and quantizability list size.")
    assert error(RuntimeError, lambda: op.converter_op_package_lib) == (
        "assertAttrExists: Attribute: converter_op_package_lib not present.")
    attrs.addBool("inputs_quantizability", True)
    assert error(ValueError, op.post_process_op) == (
        "postProcessOp: inputs_quantizability attribute is not a valid tensor")
