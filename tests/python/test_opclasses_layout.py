"""The layout, shape and index op classes from Python: classes and docstrings, constructors over
the caller's attribute map with their required attributes and defaults, every property read,
written and read back, and the op type each builds."""
import numpy as np
import pytest

import libPyGraphApi as m
from opclasses_support import (DT, USAGE, assert_same, attrs_of, check_first_read, check_read_only,
                               error, i32, own_properties, property_params, u32)


def array(values, dtype):
    return np.array(values, dtype=dtype)


# Python name: (op type, docstring, minimal attribute entries, required keys).
CLASSES = {
    "ExpandOp": ("Expand", "Class for representing a ExpandOp",
                 lambda: dict(shape=i32("shape", [2, 3])), ["shape"]),
    "ExpandDimsOp": ("ExpandDims", "Class for representing a ExpandDimsOp",
                     lambda: dict(axes=i32("axes", [0])), ["axes"]),
    "PackOp": ("Pack", "Class for representing a PackOp", lambda: dict(axis=("Int32", -1)),
               ["axis"]),
    "SplitOp": ("Split", "Class for representing a SplitOp",
                lambda: dict(axis=("Int32", 0), split_index=u32("split_index", [2])),
                ["axis", "split_index"]),
    "SqueezeOp": ("Squeeze", "Class for representing a SqueezeOp", lambda: {}, []),
    "StridedSliceOp": ("StridedSlice", "Class for representing a StridedSliceOp",
                       lambda: dict(ranges=i32("ranges", [[0, 2, 1]])), ["ranges"]),
    "TileOp": ("Tile", "Class for representing a TileOp",
               lambda: dict(multiples=u32("multiples", [2, 1])), ["multiples"]),
    "UnpackOp": ("UnPack", "Class for representing an UnpackOp",
                 lambda: dict(axis=("Int32", 0)), ["axis"]),
    "ArgOp": ("Arg", "Class for representing a ArgOp",
              lambda: dict(arg_type=("String", "Argmax"), axis=("Int32", -1)),
              ["arg_type", "axis"]),
    "BatchToSpaceOp": ("BatchToSpace", "Class for representing a BatchToSpaceOp",
                       lambda: dict(block_size=u32("block_size", [2, 2])), ["block_size"]),
    "BufferOp": ("Buffer", "Class for representing a BufferOp",
                 lambda: dict(buffer_size=("Uint32", 5), buffer_dim=("Uint32", 1)),
                 ["buffer_size", "buffer_dim"]),
    "ChannelShuffleOp": ("ChannelShuffle", "Class for representing a ChannelShuffleOp",
                         lambda: dict(num_groups=("Uint32", 2)), ["num_groups"]),
    "CreateSparseOp": ("CreateSparse", "Class for representing a CreateSparseOp", lambda: {},
                       []),
    "CumSumOp": ("CumulativeSum", "Class for representing a CumSumOp", lambda: {}, []),
    "DepthToSpaceOp": ("DepthToSpace", "Class for representing a DepthToSpaceOp",
                       lambda: dict(block_size=u32("block_size", [2, 2])), ["block_size"]),
    "GatherOp": ("Gather", "Class for representing a GatherOp", lambda: dict(axis=("Int32", 0)),
                 ["axis"]),
    "GatherElementsOp": ("GatherElements", "Class for representing a GatherElementsOp",
                         lambda: dict(axis=("Int32", 0)), ["axis"]),
    "GatherNDOp": ("GatherNd", "Class for representing a GatherNDOp", lambda: {}, []),
    "GetSparseIndicesOp": ("GetSparseIndices", "Class for representing a GetSparseIndicesOp",
                           lambda: dict(num_specified_elements=("Uint32", 7)),
                           ["num_specified_elements"]),
    "GetSparseValuesOp": ("GetSparseValues", "Class for representing a GetSparseValuesOp",
                          lambda: dict(num_specified_elements=("Uint32", 7)),
                          ["num_specified_elements"]),
}
BOOL = DT.ZIL_DATATYPE_BOOL_8
U32 = DT.ZIL_DATATYPE_UINT_32

# Per class, its properties in attachment order: (name, value on the minimal op) for a read-only
# property, (name, value, new value, stored data type[, usage]) for a read-write one; a value of
# None means the attribute is absent on the minimal op.
PROPERTIES = {
    "ExpandOp": [("shape", array([2, 3], np.int32))],
    "ExpandDimsOp": [("axes", array([0], np.int32), array([1, 2], np.uint32),
                      DT.ZIL_DATATYPE_UINT_32)],
    "PackOp": [("axis", -1, 2, DT.ZIL_DATATYPE_UINT_32)],
    "SplitOp": [("axis", 0, 1, DT.ZIL_DATATYPE_UINT_32), ("split_index", array([2], np.uint32))],
    "SqueezeOp": [("axes", None, array([0], np.uint32), DT.ZIL_DATATYPE_UINT_32)],
    "StridedSliceOp": [("ranges", array([[0, 2, 1]], np.int32), i32("r2", [[1, 2, 1]]),
                        DT.ZIL_DATATYPE_INT_32),
                       ("begin_mask", 0), ("end_mask", 0), ("shrink_axes", 0),
                       ("new_axes_mask", 0)],
    "TileOp": [("multiples", array([2, 1], np.uint32), [3, 4], DT.ZIL_DATATYPE_UINT_32)],
    "UnpackOp": [("axis", 0, 1, DT.ZIL_DATATYPE_UINT_32),
                 ("num", 0, 3, DT.ZIL_DATATYPE_UINT_32, USAGE.IR_ATTR_USAGE_LEGACY)],
    "ArgOp": [("arg_type", "Argmax"), ("axis", -1, 2, U32), ("keep_dims", False)],
    "BatchToSpaceOp": [("block_size", array([2, 2], np.uint32), array([3, 3], np.uint32), U32),
                       ("crops", array([[0, 0], [0, 0]], np.uint32),
                        array([[1, 0], [0, 1]], np.uint32), U32)],
    "BufferOp": [("buffer_size", 5), ("buffer_dim", 1, 3, U32), ("buffer_padding", 0),
                 ("stride", 1), ("mode", 0)],
    "ChannelShuffleOp": [("num_groups", 2), ("axis", -1, 2, U32)],
    "CreateSparseOp": [],
    "CumSumOp": [("axis", None, 2, U32), ("exclusive", False, True, BOOL),
                 ("reverse", False, True, BOOL)],
    "DepthToSpaceOp": [("block_size", array([2, 2], np.uint32), [3, 3], U32),
                       ("mode", 0, 1, U32)],
    "GatherOp": [("axis", 0, -2, DT.ZIL_DATATYPE_INT_32)],
    "GatherElementsOp": [("axis", 0, -1, DT.ZIL_DATATYPE_INT_32)],  # read before canonicalising
    "GatherNDOp": [("batch_dims", 0)],
    "GetSparseIndicesOp": [("num_specified_elements", 7)],
    "GetSparseValuesOp": [("num_specified_elements", 7)],
}

# (class, key, data type, value, usage) of the defaults the constructors write.
DEFAULTS = [
    ("StridedSliceOp", "begin_mask", DT.ZIL_DATATYPE_UINT_32, 0, USAGE.IR_ATTR_USAGE_CORE),
    ("StridedSliceOp", "end_mask", DT.ZIL_DATATYPE_UINT_32, 0, USAGE.IR_ATTR_USAGE_CORE),
    ("StridedSliceOp", "shrink_axes", DT.ZIL_DATATYPE_UINT_32, 0, USAGE.IR_ATTR_USAGE_CORE),
    ("StridedSliceOp", "new_axes_mask", DT.ZIL_DATATYPE_UINT_32, 0, USAGE.IR_ATTR_USAGE_CORE),
    ("UnpackOp", "num", DT.ZIL_DATATYPE_INT_32, 0, USAGE.IR_ATTR_USAGE_LEGACY),
    ("ArgOp", "keep_dims", BOOL, False, USAGE.IR_ATTR_USAGE_CORE),
    ("BufferOp", "stride", U32, 1, USAGE.IR_ATTR_USAGE_CORE),
    ("BufferOp", "buffer_padding", U32, 0, USAGE.IR_ATTR_USAGE_CORE),
    ("BufferOp", "mode", U32, 0, USAGE.IR_ATTR_USAGE_CORE),
    ("ChannelShuffleOp", "axis", DT.ZIL_DATATYPE_INT_32, -1, USAGE.IR_ATTR_USAGE_CORE),
    ("CumSumOp", "exclusive", BOOL, False, USAGE.IR_ATTR_USAGE_CORE),
    ("CumSumOp", "reverse", BOOL, False, USAGE.IR_ATTR_USAGE_CORE),
    ("DepthToSpaceOp", "mode", U32, 0, USAGE.IR_ATTR_USAGE_CORE),
    ("GatherNDOp", "batch_dims", DT.ZIL_DATATYPE_INT_32, 0, USAGE.IR_ATTR_USAGE_CORE),
]


def make(name, **overrides):
    entries = CLASSES[name][2]()
    entries.update(overrides)
    attrs = attrs_of(**entries)
    return getattr(m, name)("op", attrs), attrs


def scalar(attrs, key):
    getter = {DT.ZIL_DATATYPE_INT_32: "get_int32", DT.ZIL_DATATYPE_UINT_32: "get_uint32",
              DT.ZIL_DATATYPE_UINT_8: "get_uint8", DT.ZIL_DATATYPE_BOOL_8: "get_bool",
              DT.ZIL_DATATYPE_STRING: "get_string"}[attrs.get_data_type(key)]
    return getattr(attrs, getter)(key)


def usage_of(attrs, key):
    if attrs.is_core_attr(key):
        return USAGE.IR_ATTR_USAGE_CORE
    if attrs.is_legacy_attr(key):
        return USAGE.IR_ATTR_USAGE_LEGACY
    return USAGE.IR_ATTR_USAGE_SUPPLEMENTAL if attrs.is_suppl_attr(key) else None


@pytest.mark.parametrize("name", list(CLASSES))
def test_class_constructs_over_the_callers_map(name):
    op_type, doc, _, _ = CLASSES[name]
    cls = getattr(m, name)
    assert tuple(base.__name__ for base in cls.__bases__) == ("IrOp",)
    assert (cls.__doc__, cls.__name__) == (doc, name)
    op, attrs = make(name)
    assert (op.name, op.type) == ("op", op_type)
    assert op.attrs is attrs and not op.is_canonicalized()
    assert error(TypeError, lambda: cls("op", None)) == (
        f"{name}: The attributes of op op must be an IrAttributes object, not None")
    for args in (("op",), (3, m.IrAttributes()), ("op", {})):
        with pytest.raises(TypeError):
            cls(*args)


@pytest.mark.parametrize("name, key", [(n, k) for n, row in CLASSES.items() for k in row[3]])
def test_missing_required_attribute(name, key):
    entries = CLASSES[name][2]()
    del entries[key]
    attrs = attrs_of(**entries)
    assert error(RuntimeError, lambda: getattr(m, name)("op", attrs)) == (
        f"assertAttrExists: Attribute: {key} not present.")


@pytest.mark.parametrize("name, key, data_type, value, usage", DEFAULTS)
def test_defaults_land_in_the_callers_map_and_present_values_stay(name, key, data_type, value,
                                                                   usage):
    _, attrs = make(name)
    assert attrs.get_data_type(key) == data_type and scalar(attrs, key) == value
    assert usage_of(attrs, key) == usage
    _, attrs = make(name, **{key: ("String", "kept")})  # a present value of any type is kept
    assert attrs.get_string(key) == "kept"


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
    new_value, stored = row[2], row[3]
    usage = row[4] if len(row) > 4 else USAGE.IR_ATTR_USAGE_CORE
    if stored == U32 and type(value) is int:
        op.set_canonicalized(True)  # index properties read back in their canonical form
    setattr(op, key, new_value)
    assert attrs.get_data_type(key) == stored and usage_of(attrs, key) == usage
    expected = new_value
    if isinstance(new_value, m.IrStaticTensor):
        assert attrs.get_static_tensor(key) is new_value  # stored as it is, not copied
        expected = new_value.get_data()
    elif isinstance(new_value, list):
        tensor = attrs.get_static_tensor(key)
        assert (tensor.name(), tensor.dims()) == (key, [len(new_value)])
        expected = array(new_value, np.uint32)
    assert_same(getattr(op, key), expected)


def test_index_properties_before_canonicalisation():
    op, attrs = make("UnpackOp")
    op.num = 3  # UINT_32 with legacy usage while the op still expects INT_32
    assert attrs.is_legacy_attr("num")
    text = ("getAttr: Invalid requested type: ZIL_DATATYPE_INT_32 for attr: num with type: "
            "ZIL_DATATYPE_UINT_32")
    assert error(RuntimeError, lambda: op.num) == text
    assert error(RuntimeError, lambda: op.canonicalize_op(1)) == text  # the op's own read
    op.set_canonicalized(True)
    assert op.num == 3
    for bad in (-1, 2 ** 32, 3.0):
        with pytest.raises(TypeError):
            op.axis = bad


def test_split_index_and_masks_are_read_only_and_array_setters_cast():
    op, attrs = make("SqueezeOp")
    op.axes = [1, 2, 3]
    assert attrs.get_static_tensor("axes").dims() == [3]
    op.axes = np.array([1.7])
    np.testing.assert_array_equal(op.axes, array([1], np.uint32))
    op.axes = 5  # a 0-d array: a scalar tensor, as IrStaticTensor takes it
    assert (attrs.get_static_tensor("axes").dims(), op.axes.tolist()) == ([], 5)


def test_gather_axis_properties_and_the_canonicalised_flag():
    # GatherOp.axis is a plain INT_32 property whatever the flag.
    op, attrs = make("GatherOp", axis=("Int32", -2))
    assert op.axis == -2
    op.set_canonicalized(True)
    op.axis = -1
    assert op.axis == -1 and attrs.get_data_type("axis") == DT.ZIL_DATATYPE_INT_32
    # GatherElementsOp.axis reads UINT_32 once canonicalised, but its setter writes INT_32.
    op, attrs = make("GatherElementsOp")
    op.set_canonicalized(True)
    op.axis = 1
    assert error(RuntimeError, lambda: op.axis) == (
        "getAttr: Invalid requested type: ZIL_DATATYPE_UINT_32 for attr: axis with type: "
        "ZIL_DATATYPE_INT_32")
    op.set_canonicalized(False)
    assert op.axis == 1


# Each class stands in the module right after the last module constant of its own run.
@pytest.mark.parametrize("name, last", [
    ("ArgOp", "ZIL_OP_ARGMIN_PARAM_KEEP_DIMS"),
    ("BatchToSpaceOp", "ZIL_OP_BATCH_TO_SPACE_PARAM_CROPS"),
    ("BufferOp", "ZIL_OP_BUFFER_MODE_NON_BLOCKING_RIGHT"),
    ("ChannelShuffleOp", "ZIL_OP_CHANNEL_SHUFFLE_PARAM_AXIS"),
    ("CreateSparseOp", "ZIL_OP_CREATE_SPARSE"),
    ("CumSumOp", "ZIL_OP_CUMULATIVE_SUM_PARAM_REVERSE"),
    ("DepthToSpaceOp", "ZIL_OP_DEPTH_TO_SPACE_MODE_CRD"),
    ("ExpandOp", "IR_OP_EXPAND_PARAM_SHAPE"),
    ("ExpandDimsOp", "ZIL_OP_EXPAND_DIMS_PARAM_AXES"),
    ("GatherOp", "ZIL_OP_GATHER_PARAM_AXIS"),
    ("GatherElementsOp", "ZIL_OP_GATHER_ELEMENTS_PARAM_AXIS"),
    ("GatherNDOp", "ZIL_OP_GATHER_ND_PARAM_BATCH_DIMS"),
    ("GetSparseIndicesOp", "IR_OP_GET_SPARSE_INDICES_PARAM_NUM_SPECIFIED_ELEMENTS"),
    ("GetSparseValuesOp", "IR_OP_GET_SPARSE_VALUES_PARAM_NUM_SPECIFIED_ELEMENTS"),
    ("PackOp", "ZIL_OP_PACK_PARAM_AXIS"),
    ("SplitOp", "ZIL_OP_SPLIT_PARAM_SPLIT_INDEX"),
    ("SqueezeOp", "ZIL_OP_SQUEEZE_PARAM_AXES"),
    ("StridedSliceOp", "ZIL_OP_STRIDED_SLICE_PARAM_NEW_AXES_MASK"),
    ("TileOp", "ZIL_OP_TILE_PARAM_MULTIPLES"),
    ("UnpackOp", "IR_OP_UN_PACK_PARAM_NUM"),
])
def test_classes_stand_after_their_constants(name, last):
    order = list(vars(m))
    assert order[order.index(name) - 1] == last
