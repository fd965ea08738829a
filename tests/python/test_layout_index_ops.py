"""Gather, GatherElements, GatherND, BatchToSpace, DepthToSpace, ChannelShuffle, Arg, CumSum,
Buffer and the sparse ops from Python: shapes and data types the graph gives their outputs,
canonicalised attributes, refusals and their texts."""
import numpy as np
import pytest

import libPyGraphApi as m
from layout_support import add_op, link, out_dims, shape_of
from opclasses_support import DT, attrs_of, error, i32, u32

ORDER = m.IrAxisOrder()
F32, I32, I64, U32 = (DT.ZIL_DATATYPE_FLOAT_32, DT.ZIL_DATATYPE_INT_32, DT.ZIL_DATATYPE_INT_64,
                      DT.ZIL_DATATYPE_UINT_32)


def gather(axis):
    return m.GatherOp("g", attrs_of(axis=("Int32", axis)))


def gather_elements(axis):
    return m.GatherElementsOp("ge", attrs_of(axis=("Int32", axis)))


def gather_nd(batch_dims=None):
    entries = {} if batch_dims is None else dict(batch_dims=("Int32", batch_dims))
    return m.GatherNDOp("gnd", attrs_of(**entries))


# ---- Gather ops ----

@pytest.mark.parametrize("axis, data, indices, dims, dynamic, stored", [
    (1, [2, 3, 4], [5, 6], [2, 5, 6, 4], set(), 1),
    (-3, [2, 3, 4], [5, 6], [5, 6, 3, 4], set(), 0),
    (-1, [2, 3, 4], [5, 6], [2, 3, 5, 6], set(), 2),
    (2, [2, 3, 4], [], [2, 3], set(), 2),  # indices of rank 0 drop the axis
    (1, ([2, 3, 4], {0}), [5, 6], [2, 5, 6, 4], {0}, 1),
    (1, ([2, 3, 4], {2}), ([5, 6], {1}), [2, 5, 6, 4], {2, 3}, 1),
])
def test_gather_shapes(axis, data, indices, dims, dynamic, stored):
    op = gather(axis)
    _, (shape,) = add_op(op, [data, indices])
    assert shape_of(shape) == (dims, dynamic)
    assert op.attrs.get_data_type("axis") == I32 and op.axis == stored  # Gather keeps INT_32


@pytest.mark.parametrize("axis, data, indices, stored", [
    (1, [2, 3, 4], [7, 1, 9], 1), (-1, [2, 3, 4], [2], 2), (0, [4], [3, 2], 0)])
def test_gather_elements_takes_the_indices_shape(axis, data, indices, stored):
    op = gather_elements(axis)
    assert out_dims(op, [data, indices]) == [indices]
    assert op.attrs.get_data_type("axis") == U32 and op.axis == stored


@pytest.mark.parametrize("batch_dims, data, indices, dims, stored", [
    (1, [2, 3, 4, 5], [2, 3, 2], [2, 3, 5], 1),
    (1, [2, 3, 4, 5], [2, 3, 3], [2, 3], 1),
    (0, [4, 5], [3, 2], [3], 0),
    (None, [4, 5], [3, 1], [3, 5], 0),  # batch_dims defaults to 0
    (-1, [3, 4], [3, 1], [3], 1),
])
def test_gather_nd_shapes(batch_dims, data, indices, dims, stored):
    op = gather_nd(batch_dims)
    graph, (shape,) = add_op(op, [data, indices])
    assert shape.dims() == dims
    assert op.attrs.get_data_type("batch_dims") == U32 and op.batch_dims == stored
    assert error(RuntimeError, lambda: op.canonicalize_op(1)) == (  # canonicalised once
        "getAttr: Invalid requested type: ZIL_DATATYPE_INT_32 for attr: batch_dims with type: "
        "ZIL_DATATYPE_UINT_32")


@pytest.mark.parametrize("op, inputs, exc, text", [
    (gather(3), [[2, 3, 4], [5]], ValueError,
     "canonicalizeOp: GatherOp g axis provided, 3, is incorrect for rank 3."),
    (gather(-4), [[2, 3, 4], [5]], ValueError,
     "canonicalizeOp: GatherOp g axis provided, -4, is incorrect for rank 3."),
    (gather_elements(3), [[2, 3, 4], [5]], ValueError,
     "canonicalizeOp: GatherElementsOp ge axis provided, 3, is incorrect for rank 3."),
    (gather_nd(2), [[2, 5], [2, 1]], ValueError,
     "canonicalizeOp: GatherNDOp gnd batch_dims provided, 2, is incorrect for rank 2."),
    (gather(0), [[2, 3, 4]], ValueError,
     "canonicalizeOp: Op g of type Gather needs at least 2 inputs, but has 1."),
    (gather_elements(0), [[2, 3, 4]], ValueError,
     "canonicalizeOp: Op ge of type GatherElements needs at least 2 inputs, but has 1."),
    (gather_nd(0), [[2, 3, 4]], ValueError,
     "canonicalizeOp: Op gnd of type GatherNd needs at least 2 inputs, but has 1."),
    (gather_nd(1), [[2, 3, 4, 5], [3, 3, 2]], RuntimeError,
     "inferOutputShapes: The first b dimensions in the shape of indices tensor and data tensor "
     "must be equal for op gnd"),
    (gather_nd(2), [[2, 3, 4], [2, 3]], RuntimeError,
     "inferOutputShapes: The batch_dims must be a value in [0, min(data.rank, indices.rank)) for "
     "op gnd"),
    (gather_nd(0), [[4, 5], [3, 3]], RuntimeError,
     "inferOutputShapes: The indices_shape[-1] must have a value [1, data.rank - batch_dims] for "
     "op gnd"),
    (gather_nd(0), [[4, 5], [3, 0]], RuntimeError,
     "inferOutputShapes: The indices_shape[-1] must have a value [1, data.rank - batch_dims] for "
     "op gnd"),
])
def test_gather_refusals(op, inputs, exc, text):
    assert error(exc, lambda: add_op(op, inputs)) == text


def test_gather_inference_on_attributes_it_did_not_canonicalise():
    op = gather(0)
    keep = link(op, [2, 3, 4], [5])
    op.axis = 3  # INT_32, past the data's rank
    assert error(ValueError, lambda: op.infer_output_shapes(ORDER, 1)) == (
        "inferOutputTensorShapes: GatherOp g axis 3 is out of range for rank 3.")
    op.axis = -1
    assert error(ValueError, lambda: op.infer_output_shapes(ORDER, 1)) == (
        "inferOutputTensorShapes: GatherOp g axis -1 is out of range for rank 3.")
    # GatherND reads batch_dims by the flag: INT_32 before, its bits taken as unsigned.
    nd = gather_nd(-1)
    keep += link(nd, [3, 4], [3, 1])
    assert error(RuntimeError, lambda: nd.infer_output_shapes(ORDER, 1)) == (
        "inferOutputShapes: The batch_dims must be a value in [0, min(data.rank, indices.rank)) "
        "for op gnd")
    nd = gather_nd(0)
    keep += link(nd, [], [3, 1])
    assert error(RuntimeError, lambda: nd.infer_output_shapes(ORDER, 1)) == (
        "inferOutputShapes: The data rank and indices rank must be >= 1 for op gnd")
    # GatherElements is canonicalised once.
    ge = gather_elements(-1)
    keep += link(ge, [2, 3], [2, 3])
    ge.canonicalize_op(1)
    assert error(RuntimeError, lambda: ge.canonicalize_op(1)) == (
        "getAttr: Invalid requested type: ZIL_DATATYPE_INT_32 for attr: axis with type: "
        "ZIL_DATATYPE_UINT_32")


@pytest.mark.parametrize("data, indices, batch_dims, macs", [
    ([2, 3, 4, 5], [2, 3, 2], 1, 30), ([7, 2, 3, 5], [7, 1], 0, 30), ([4, 5], [3, 2], 0, 1)])
def test_gather_nd_macs_and_index_format(data, indices, batch_dims, macs):
    op = gather_nd(batch_dims)
    graph, _ = add_op(op, [data, indices])
    assert op.macs(ORDER) == macs
    op.override_data_axis_formats(ORDER)
    assert graph.get_tensor("in1").axis_format() == m.AxisFormat.NONTRIVIAL
    assert graph.get_tensor("in0").axis_format() != m.AxisFormat.NONTRIVIAL


def test_gather_macs_keep_the_default():
    op = gather(0)
    graph, _ = add_op(op, [[2, 3, 4], [5]])
    assert op.macs(ORDER) == 0


# ---- BatchToSpace, DepthToSpace and ChannelShuffle ----

def batch_to_space(block, crops=None, crop_dims=None):
    entries = dict(block_size=u32("block_size", block))
    if crops is not None:
        entries["crops"] = u32("crops", crops, crop_dims)
    return m.BatchToSpaceOp("b", attrs_of(**entries))


def depth_to_space(block, mode=None):
    entries = dict(block_size=u32("block_size", block))
    if mode is not None:
        entries["mode"] = ("Uint32", mode)
    return m.DepthToSpaceOp("d", attrs_of(**entries))


@pytest.mark.parametrize("op, inp, order, dims", [
    (batch_to_space([2, 2]), [8, 2, 3, 5], None, [2, 4, 6, 5]),
    (batch_to_space([2, 2]), [8, 5, 2, 3], m.OnnxAxisOrder(), [2, 5, 4, 6]),
    (batch_to_space([2, 2], [[1, 1], [0, 2]]), [8, 2, 3, 5], None, [2, 2, 4, 5]),
    (batch_to_space([2, 2], [[2, 2], [3, 3]]), [8, 2, 3, 5], None, [2, 0, 0, 5]),
    # A block product of 2**32 does not wrap to 0: the batch is divided by the true product.
    (batch_to_space([65536, 65536]), [8, 2, 3, 5], None, [0, 131072, 196608, 5]),
    (depth_to_space([2, 2]), [1, 2, 3, 12], None, [1, 4, 6, 3]),
    (depth_to_space([2, 2], 1), [1, 2, 3, 12], None, [1, 4, 6, 3]),  # mode plays no part
    (depth_to_space([2, 2]), [1, 2, 3, 10], None, [1, 4, 6, 2]),
    (depth_to_space([2, 3]), [1, 12, 2, 3], m.OnnxAxisOrder(), [1, 2, 4, 9]),
    (depth_to_space([65536, 65536]), [1, 2, 3, 12], None, [1, 131072, 196608, 0]),
])
def test_space_shapes(op, inp, order, dims):
    assert out_dims(op, [inp], order=order) == [dims]


@pytest.mark.parametrize("op, inp, exc, text", [
    (batch_to_space([2]), [8, 2, 3, 5], IndexError,
     "inferOutputShapes: Attribute block_size of op b holds 1 values, but value 1 was read."),
    (batch_to_space([2, 2], [0, 0, 0, 0]), [8, 2, 3, 5], IndexError,
     "inferOutputShapes: Attribute crops of op b has dims [4], but value [0, 0] was read."),
    (batch_to_space([2, 2], [[0], [0]]), [8, 2, 3, 5], IndexError,
     "inferOutputShapes: Attribute crops of op b has dims [2, 1], but value [0, 1] was read."),
    (batch_to_space([0, 2]), [8, 2, 3, 5], ValueError,
     "inferOutputShapes: BatchToSpaceOp b has zero block height, cause the error of division by "
     "0 when calculating output dim."),
    (batch_to_space([2, 0]), [8, 2, 3, 5], ValueError,
     "inferOutputShapes: BatchToSpaceOp b has zero block width, cause the error of division by 0 "
     "when calculating output dim."),
    (batch_to_space([2, 2], [[3, 2], [0, 0]]), [8, 2, 3, 5], ValueError,
     "inferOutputShapes: BatchToSpaceOp b crops of 3 and 2 exceed the output height 4."),
    (batch_to_space([2, 2], [[0, 0], [4294967295, 1]]), [8, 2, 3, 5], ValueError,
     "inferOutputShapes: BatchToSpaceOp b crops of 4294967295 and 1 exceed the output width 6."),
    (batch_to_space([2, 2]), [8, 2, 3], ValueError,
     "inferOutputShapes: BatchToSpaceOp b needs an input of rank 4, but input in0 has rank 3."),
    (batch_to_space([65536, 1]), [1, 65536, 3, 5], OverflowError,
     "inferOutputShapes: BatchToSpaceOp b output height 65536 x 65536 does not fit in 32 bits."),
    (depth_to_space([0, 2]), [1, 2, 3, 12], ValueError,
     "inferOutputShapes: DepthToSpaceOp d has zero block height, cause the error of division by "
     "0 when calculating output dim."),
    (depth_to_space([2, 0]), [1, 2, 3, 12], ValueError,
     "inferOutputShapes: DepthToSpaceOp d has zero block width, cause the error of division by 0 "
     "when calculating output dim."),
    (depth_to_space([0]), [1, 2, 3, 12], ValueError,
     "inferOutputShapes: DepthToSpaceOp d has zero block height, cause the error of division by "
     "0 when calculating output dim."),
    (depth_to_space([2]), [1, 2, 3, 12], IndexError,
     "inferOutputShapes: Attribute block_size of op d holds 1 values, but value 1 was read."),
    (depth_to_space([2, 2]), [1, 2, 3, 12, 1], ValueError,
     "inferOutputShapes: DepthToSpaceOp d needs an input of rank 4, but input in0 has rank 5."),
    (m.DepthToSpaceOp("d", attrs_of(block_size=("Uint32", 2))), [1, 2, 3, 12], RuntimeError,
     "getStaticTensor: Attribute block_size is not a tensor!"),
])
def test_space_refusals(op, inp, exc, text):
    assert error(exc, lambda: add_op(op, [inp])) == text


def test_batch_to_space_crops_default_and_kept():
    op = batch_to_space([2, 2])
    crops = op.attrs.get_static_tensor("crops")
    assert (crops.name(), crops.dims(), crops.data_type()) == ("crops", [2, 2], U32)
    assert op.attrs.is_core_attr("crops")
    np.testing.assert_array_equal(op.crops, np.zeros((2, 2), np.uint32))
    given = u32("my_crops", [[1, 0], [0, 1]])
    op = m.BatchToSpaceOp("b", attrs_of(block_size=u32("bs", [2, 2]), crops=given))
    assert op.attrs.get_static_tensor("crops") is given


def channel_shuffle(axis=None):
    entries = dict(num_groups=("Uint32", 2))
    if axis is not None:
        entries["axis"] = ("Int32", axis)
    return m.ChannelShuffleOp("c", attrs_of(**entries))


@pytest.mark.parametrize("axis, stored", [(None, 3), (-1, 3), (-4, 0), (1, 1), (7, 7)])
def test_channel_shuffle_axis(axis, stored):
    op = channel_shuffle(axis)
    graph, (shape,) = add_op(op, [[1, 8, 8, 16]])
    assert shape.dims() == [1, 8, 8, 16]
    assert op.attrs.get_data_type("axis") == U32 and op.axis == stored
    assert error(RuntimeError, lambda: op.canonicalize_op(1)) == (
        "getAttr: Invalid requested type: ZIL_DATATYPE_INT_32 for attr: axis with type: "
        "ZIL_DATATYPE_UINT_32")


def test_channel_shuffle_axis_below_the_rank():
    assert error(ValueError, lambda: add_op(channel_shuffle(-5), [[1, 8, 8, 16]])) == (
        "canonicalizeOp: ChannelShuffleOp c axis provided, -5, is incorrect for rank 4.")


# ---- Arg, CumSum and Buffer ----

def arg(axis, keep_dims=None, arg_type="Argmax"):
    entries = dict(arg_type=("String", arg_type), axis=("Int32", axis))
    if keep_dims is not None:
        entries["keep_dims"] = ("Bool", keep_dims)
    return m.ArgOp("a", attrs_of(**entries))


@pytest.mark.parametrize("axis, keep_dims, inp, dims, stored", [
    (1, None, [2, 3, 4], [2, 4], 1),
    (1, True, [2, 3, 4], [2, 1, 4], 1),
    (-1, False, [2, 3, 4], [2, 3], 2),
    (-1, True, [2, 3, 4], [2, 3, 1], 2),
    (0, False, [5], [1], 0),
    (0, True, [5], [1], 0),
])
def test_arg_shapes(axis, keep_dims, inp, dims, stored):
    op = arg(axis, keep_dims, "Argmin")
    graph, (shape,) = add_op(op, [inp])
    assert shape.dims() == dims
    assert op.attrs.get_data_type("axis") == U32 and op.axis == stored
    # The graph makes the output from the data type the op infers, INT_32.
    assert graph.get_tensor("out0").data_type() == I32
    assert op.get_default_output_dtypes(3) == op.infer_output_datatypes(3) == [I32]


@pytest.mark.parametrize("op, inputs, text", [
    (arg(3), [[2, 3, 4]], "canonicalizeOp: ArgOp a axis provided: 3, is incorrect for rank 3."),
    (arg(-4), [[2, 3, 4]], "canonicalizeOp: ArgOp a axis provided: -4, is incorrect for rank 3."),
    (arg(0), [[2, 3], [2, 3]],
     "canonicalizeOp: ArgOp a error: ArgOp expect 1 ipnut, but the size of inputs is 2"),
])
def test_arg_refusals(op, inputs, text):
    assert error(ValueError, lambda: add_op(op, inputs)) == text


def test_arg_construction_and_canonicalisation_once():
    attrs = attrs_of(arg_type=("String", "Argmin"), axis=("Int32", 0))
    op = m.ArgOp("a", attrs)
    assert attrs.get_data_type("keep_dims") == DT.ZIL_DATATYPE_BOOL_8 and op.keep_dims is False
    for arg_type in ("ArgMax", "argmin", ""):
        assert error(ValueError, lambda: arg(0, arg_type=arg_type)) == (
            f"ArgOp: ArgOp a error: Unrecognized ArgOp type: {arg_type}")
    assert error(RuntimeError, lambda: m.ArgOp("a", attrs_of(axis=("Int32", 0)))) == (
        "assertAttrExists: Attribute: arg_type not present.")
    assert error(RuntimeError, lambda: m.ArgOp("a", attrs_of(arg_type=("String", "Argmax")))) == (
        "assertAttrExists: Attribute: axis not present.")
    keep = link(op, [2, 3])
    assert error(RuntimeError, lambda: op.infer_output_shapes(ORDER, 1)) == (
        "getAttr: Invalid requested type: ZIL_DATATYPE_UINT_32 for attr: axis with type: "
        "ZIL_DATATYPE_INT_32")
    op.canonicalize_op(1)
    assert error(RuntimeError, lambda: op.canonicalize_op(1)) == (
        "getAttr: Invalid requested type: ZIL_DATATYPE_INT_32 for attr: axis with type: "
        "ZIL_DATATYPE_UINT_32")
    op.axis = 2  # UINT_32 past the rank, behind canonicalisation's back
    assert error(ValueError, lambda: op.infer_output_shapes(ORDER, 1)) == (
        "inferOutputShapes: ArgOp a axis provided: 2, is incorrect for rank 2.")
    del keep


def test_arg_accessors_read_arg_type_first():
    op = arg(0)
    op.attrs.addInt32("arg_type", 1)
    text = ("getAttr: Invalid requested type: ZIL_DATATYPE_STRING for attr: arg_type with type: "
            "ZIL_DATATYPE_INT_32")
    assert error(RuntimeError, lambda: op.keep_dims) == text
    assert error(RuntimeError, lambda: op.axis) == text
    op.set_canonicalized(True)
    assert error(RuntimeError, lambda: setattr(op, "axis", 1)) == text
    assert op.attrs.get_data_type("axis") == I32  # the setter stored nothing


def test_cum_sum_and_buffer():
    attrs = m.IrAttributes()
    op = m.CumSumOp("c", attrs)
    assert (op.exclusive, op.reverse, attrs.has("axis")) == (False, False, False)
    assert out_dims(op, [[2, 3, 4]]) == [[2, 3, 4]]
    buffer = m.BufferOp("b", attrs_of(buffer_size=("Uint32", 5), buffer_dim=("Uint32", 1)))
    assert (buffer.stride, buffer.buffer_padding, buffer.mode) == (1, 0, 0)
    assert out_dims(buffer, [[1, 10, 64]]) == [[1, 5, 64]]
    buffer = m.BufferOp("b", attrs_of(buffer_size=("Uint32", 5), buffer_dim=("Uint32", 3)))
    assert error(ValueError, lambda: add_op(buffer, [[1, 10, 64]])) == (
        "inferOutputShapes: BufferOp b buffer_dim 3 is out of range for rank 3.")
    with pytest.raises(TypeError):
        buffer.buffer_dim = -1
    buffer.buffer_dim = 2
    assert buffer.buffer_dim == 2 and out_dims(buffer, [[1, 10, 64]]) == [[1, 10, 5]]


# ---- Sparse ops ----

def sparse_part(cls, count=7, data_type="Uint32"):
    return getattr(m, cls)("s", attrs_of(num_specified_elements=(data_type, count)))


@pytest.mark.parametrize("cls, inp, dims, inferred", [
    ("GetSparseIndicesOp", ([10, 20, 3], set(), F32), [7, 2], I32),
    ("GetSparseIndicesOp", ([10], set(), F32), [7, 0], I32),
    ("GetSparseValuesOp", ([10, 20, 3], set(), F32), [7, 3], F32),
    ("GetSparseValuesOp", ([10, 20, 3], set(), I64), [7, 3], I32),
])
def test_sparse_parts(cls, inp, dims, inferred):
    op = sparse_part(cls)
    graph, (shape,) = add_op(op, [inp])
    assert shape.dims() == dims
    assert op.infer_output_datatypes(2) == [inferred] * (1 if cls == "GetSparseIndicesOp" else 2)
    # The graph makes the output from the default data type: the indices' INT_32, else input 0's.
    created = I32 if cls == "GetSparseIndicesOp" else inp[2]
    assert op.get_default_output_dtypes(1) == [created]
    assert graph.get_tensor("out0").data_type() == created


@pytest.mark.parametrize("cls", ["GetSparseIndicesOp", "GetSparseValuesOp"])
def test_sparse_part_refusals(cls):
    assert error(ValueError, lambda: add_op(sparse_part(cls), [[]])) == (
        f"inferOutputShapes: {cls} s needs a sparse input of rank 1 or more, but in0 has rank 0.")
    assert error(RuntimeError, lambda: add_op(sparse_part(cls, 7, "Int32"), [[4, 2]])) == (
        "getAttr: Invalid requested type: ZIL_DATATYPE_UINT_32 for attr: num_specified_elements "
        "with type: ZIL_DATATYPE_INT_32")
    assert error(RuntimeError, lambda: getattr(m, cls)("s", m.IrAttributes())) == (
        "assertAttrExists: Attribute: num_specified_elements not present.")


def test_create_sparse():
    # One output, the sparse tensor: indices known only at run time leave its sparse extents
    # unknown (dynamic); the dense extents follow the values'.
    op = m.CreateSparseOp("c", m.IrAttributes())
    graph, shapes = add_op(op, [([10, 2], set(), I32), ([10, 3], set(), F32)], outputs=1)
    assert [(s.dims(), s.dynamic_axes()) for s in shapes] == [([1, 1, 3], {0, 1})]
    assert op.infer_output_datatypes(2) == [F32]  # the values' data type
    # The sparse output gets it too; an output past it input 0's.
    assert op.get_default_output_dtypes(2) == [F32, I32]
    single = m.CreateSparseOp("c", m.IrAttributes())
    keep = link(single, [10, 2])
    assert error(ValueError, lambda: single.infer_output_datatypes(1)) == (
        "inferOutputDatatypes: Op c of type CreateSparse needs at least 2 inputs, but has 1.")
    del keep
