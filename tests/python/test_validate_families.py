"""Graphs of one op built from its Python op class through IrGraph.add_op, with the attributes a
converter would give it, pass validate_graph; a variant the validator must refuse fails with the
validator's own text."""
import numpy as np
import pytest

import libPyGraphApi as m
from opclasses_support import DT, USAGE, attrs_of, conv_entries, i32, u32

SUPPL = USAGE.IR_ATTR_USAGE_SUPPLEMENTAL
I32 = DT.ZIL_DATATYPE_INT_32
U32 = DT.ZIL_DATATYPE_UINT_32
F32 = DT.ZIL_DATATYPE_FLOAT_32
BOOL = DT.ZIL_DATATYPE_BOOL_8
UFIXED_8 = DT.ZIL_DATATYPE_UFIXED_POINT_8
NUMPY_TYPES = {np.dtype(np.float32): F32, np.dtype(np.int32): I32}
NATIVE = m.IrTensorType.IR_TENSOR_TYPE_NATIVE
PREFIX = "validateZilOpConfig: Failed ZIL validation for op with error\n"
FAILED = "Op specific validation failed.\n"


def floats(*dims):
    return np.ones(dims, np.float32)


def ints(values):
    return np.asarray(values, np.int32)


def build(cls, inputs, entries, outputs=1, declared=None):
    """A graph of one op of class cls named "op", added by add_op.

    inputs: dims of a FLOAT_32 app-write tensor, (dims, data type) of another app-write tensor
    (a UFIXED_POINT_8 one quantized from FLOAT_32), or a numpy array for a constant of that
    data type (before quantization too).
    outputs: the number of outputs "out0", "out1", ...; declared: {output index: dims, or
    (dims, data type)} of outputs the graph holds before the op is added (FLOAT_32 when no type
    is given; add_op links them as they are)."""
    graph = m.IrGraph("g")
    names = []
    for index, given in enumerate(inputs):
        name = f"in{index}"
        if isinstance(given, np.ndarray):
            graph.add_static_tensor(name, given, unquantized_data_type=NUMPY_TYPES[given.dtype])
        elif isinstance(given, tuple):
            quantized = given[1] == UFIXED_8
            graph.add_tensor(name, given[0], given[1], F32 if quantized else given[1],
                             quantizable=quantized)
        else:
            graph.add_tensor(name, given)
        names.append(name)
    out_names = [f"out{index}" for index in range(outputs)]
    for index, given in (declared or {}).items():
        dims, data_type = given if isinstance(given, tuple) else (given, F32)
        graph.add_tensor(out_names[index], dims, data_type, tensorType=NATIVE)
    op = getattr(m, cls)("op", attrs_of(**entries))
    graph.add_op(op, names, out_names)
    return graph


def validation_error(graph):
    with pytest.raises(RuntimeError) as info:
        graph.validate_graph()
    return str(info.value)


def case(id_, cls, inputs, entries=None, outputs=1, marks=(), **kw):
    return pytest.param(cls, inputs, entries or {}, outputs, kw, id=id_, marks=marks)


def refusal(id_, cls, inputs, entries, tail, outputs=1, **kw):
    return pytest.param(cls, inputs, entries, outputs, kw, tail, id=id_)


def tconv(spatial):
    return dict(stride=u32("stride", [2] * spatial),
                pad_amount=u32("pad_amount", [[0, 0]] * spatial))


def pool(pool_type, filter_size, stride, pads):
    entries = dict(pool_type=("String", pool_type, SUPPL), pad_amount=u32("pad_amount", pads))
    for key, value in (("filter_size", filter_size), ("stride", stride)):
        entries[key] = ("Uint32", value) if isinstance(value, int) else u32(key, value)
    return entries


# ---- Valid graphs -----------------------------------------------------------------------------

LAYOUT = [
    case("squeeze", "SqueezeOp", [[1, 3, 1, 4]]),
    case("squeeze-axes", "SqueezeOp", [[1, 3, 1, 4]], dict(axes=i32("axes", [-2]))),
    case("expand-dims", "ExpandDimsOp", [[3, 4]], dict(axes=i32("axes", [0, -1]))),
    case("split", "SplitOp", [[5, 3]], dict(axis=("Int32", 0), split_index=u32("split_index", [2])),
         2),
    case("pack", "PackOp", [[2, 3], [2, 3]], dict(axis=("Int32", -1))),
    case("strided-slice", "StridedSliceOp", [[4, 6]],
         dict(ranges=i32("ranges", [[0, 2, 1], [5, 0, -2]]))),
    case("tile", "TileOp", [[2, 3]], dict(multiples=u32("multiples", [2, 1]))),
    case("argmax", "ArgOp", [[2, 5, 3]],
         dict(arg_type=("String", "Argmax", SUPPL), axis=("Int32", -2))),
    case("argmin-keep-dims", "ArgOp", [[2, 5]],
         dict(arg_type=("String", "Argmin", SUPPL), axis=("Int32", 0), keep_dims=("Bool", True))),
    case("batch-to-space", "BatchToSpaceOp", [[4, 2, 2, 3]],
         dict(block_size=u32("block_size", [2, 2]))),
    case("depth-to-space", "DepthToSpaceOp", [[1, 2, 2, 8]],
         dict(block_size=u32("block_size", [2, 2]))),
    case("channel-shuffle", "ChannelShuffleOp", [[1, 4, 4, 6]], dict(num_groups=("Uint32", 2))),
    case("buffer", "BufferOp", [[1, 2, 3]],
         dict(buffer_size=("Uint32", 4), buffer_dim=("Uint32", 1), stride=("Uint32", 2))),
    case("buffer-default-stride", "BufferOp", [[1, 1, 3]],
         dict(buffer_size=("Uint32", 4), buffer_dim=("Uint32", 1))),
    case("cumsum", "CumSumOp", [[2, 3]], dict(axis=("Uint32", 1), reverse=("Bool", True))),
    case("gather", "GatherOp", [[5, 3], ints([0, 4])], dict(axis=("Int32", 0))),
    case("gather-elements", "GatherElementsOp", [[5, 3], ints([[0, 1, 2], [4, 3, 0]])],
         dict(axis=("Int32", 0))),
    case("gather-nd", "GatherNDOp", [[5, 3], ints([[1], [4]])]),
]

SPATIAL = [
    case("transpose-conv2d", "TransposeConv2dOp", [[1, 3, 3, 4], floats(3, 3, 4, 2)], tconv(2)),
    case("transpose-conv3d", "TransposeConv3dOp", [[1, 3, 3, 3, 4], floats(3, 3, 3, 4, 2)],
         tconv(3)),
    case("pool-avg2d", "Pool2dOp", [[1, 4, 4, 3]],
         {**pool("PoolAvg2d", [2, 2], [2, 2], [[0, 0], [0, 0]]),
          "count_pad_for_edges": ("Bool", False)}),
    case("pool-max2d", "Pool2dOp", [[1, 5, 5, 3]],
         pool("PoolMax2d", [3, 3], [2, 2], [[1, 1], [1, 1]])),
    case("l2-pool2d", "Pool2dOp", [[1, 4, 4, 3]],
         pool("L2Pool2d", [2, 2], [2, 2], [[0, 0], [0, 0]])),
    case("pool-max3d", "Pool3dOp", [[1, 6, 6, 6, 4]],
         pool("PoolMax3d", [2, 2, 2], [2, 2, 2], [[0, 0]] * 3)),
    case("pool-avg3d", "Pool3dOp", [[1, 6, 6, 6, 4]],
         pool("PoolAvg3d", [3, 3, 3], [1, 1, 1], [[1, 1]] * 3)),
    case("fully-connected", "FullyConnectedOp", [[2, 12], floats(5, 12), floats(5)]),
    case("pad", "PadOp", [[1, 4, 4, 3]],
         dict(pad_amount=u32("pad_amount", [[0, 0], [1, 1], [2, 0], [0, 0]]),
              scheme=("Uint32", 0))),
    case("resize-nearest", "ResizeOp", [[1, 4, 4, 3]],
         dict(scale_width=("Float", 2.0, SUPPL), scale_height=("Float", 2.0, SUPPL))),
    case("resize-bilinear", "ResizeOp", [[1, 4, 4, 3]],
         dict(scale_width=("Float", 0.5, SUPPL), scale_height=("Float", 0.5, SUPPL),
              interpolation_mode=("Uint32", 1, SUPPL), transformation_mode=("Uint32", 2, SUPPL))),
    case("resize-rank3", "ResizeOp", [[2, 8, 7]], dict(scale_width=("Float", 0.5, SUPPL))),
    case("space-to-batch", "SpaceToBatchOp", [[1, 4, 4, 3]],
         dict(block_size=u32("block_size", [2, 2]),
              pad_amount=u32("pad_amount", [[0, 0], [0, 0]]))),
    case("space-to-depth", "SpaceToDepthOp", [[1, 4, 4, 3]],
         dict(block_size=u32("block_size", [2, 2]))),
    case("stft", "STFTOp", [[2, 400, 1]],
         dict(frame_length=("Uint32", 256), frame_step=("Uint32", 160))),
]

ELEMENTWISE = [
    case("unary", "ElementwiseUnaryOp", [[2, 3]], dict(operation=("Uint32", 14))),
    case("neuron-elu", "ElementwiseNeuronOp", [[2, 3]], dict(operation=("Uint32", 0))),
    case("neuron-hard-sigmoid", "ElementwiseNeuronOp", [[2, 3]], dict(operation=("Uint32", 2))),
    case("neuron-relu-min-max", "ElementwiseNeuronOp", [[2, 3]],
         dict(operation=("Uint32", 5), min_value=("Float", 0.0), max_value=("Float", 6.0))),
    case("neuron-softplus", "ElementwiseNeuronOp", [[2, 3]], dict(operation=("Uint32", 7))),
    case("relu", "NeuronOp", [[2, 3]], dict(neuron_type=("String", "Relu", SUPPL))),
    case("sigmoid", "NeuronOp", [[2, 3]], dict(neuron_type=("String", "Sigmoid", SUPPL))),
    case("elu", "NeuronOp", [[2, 3]], dict(neuron_type=("String", "Elu", SUPPL))),
    case("hard-swish", "NeuronOp", [[2, 3]], dict(neuron_type=("String", "HardSwish", SUPPL))),
    case("relu-min-max", "NeuronOp", [[2, 3]],
         dict(neuron_type=("String", "ReluMinMax", SUPPL), min_value=("Float", 0.0),
              max_value=("Float", 6.0))),
    case("is-inf", "IsInfOp", [[2, 3]]),
    case("is-nan", "IsNanOp", [[2, 3]]),
    case("logit", "LogitOp", [[2, 3]]),
    case("prelu", "PreluOp", [[1, 4, 4, 3], floats(3)]),
    case("softmax", "SoftmaxOp", [[2, 3]]),
    case("softmax-axis", "SoftmaxOp", [[2, 3, 4]], dict(axis=("Int32", -2))),
    case("log-softmax", "LogSoftmaxOp", [[2, 3]], dict(axis=("Int32", 1))),
    case("masked-softmax", "MaskedSoftmaxOp", [[1, 2, 3, 3], [1, 3]]),
    case("random-uniform-like", "RandomUniformLikeOp", [ints([3, 5])]),
    case("random-normal-like", "RandomNormalLikeOp", [ints([3, 5])]),
    case("rotary-embedding", "RotaryEmbeddingOp", [[1, 8, 16, 64], floats(1, 16, 32),
                                                    floats(1, 16, 32)]),
    case("batchnorm", "BatchnormOp", [[1, 4, 4, 8], floats(8), floats(8)]),
    case("group-norm", "GroupNormOp", [[1, 4, 4, 8], floats(8), floats(8)],
         dict(epsilon=("Float", 1e-5), group=("Uint32", 4))),
    case("instance-norm", "InstancenormOp", [[1, 4, 4, 8], floats(8), floats(8)]),
    case("l2-norm", "L2NormOp", [[2, 8]]),
    case("layer-norm", "LayerNormOp", [[2, 8], floats(8), floats(8)],
         dict(axes=i32("axes", [-1]))),
    case("rms-norm", "RMSNormOp", [[2, 8], floats(8)], dict(axes=u32("axes", [1]))),
    case("lrn", "LrnOp", [[1, 4, 4, 8]], dict(radius=("Int32", 2))),
    case("moments", "MomentsOp", [[2, 3, 4]],
         dict(axes=i32("axes", [1, 2]), keep_dims=("Bool", False)), 2),
    case("reduce-mean", "ReduceOp", [[2, 3, 4]],
         dict(reduce_type=("String", m.ZIL_OP_REDUCE_MEAN, SUPPL), axes=i32("axes", [1, -1]))),
    case("reduce-max-keep-dims", "ReduceOp", [[2, 3, 4]],
         dict(reduce_type=("String", m.ZIL_OP_REDUCE_MAX, SUPPL), axes=i32("axes", [1]),
              keep_dims=("Bool", True))),
    case("top-k", "TopKOp", [[2, 8]], dict(k=("Uint32", 5)), 2),
    case("non-zero", "NonZeroOp", [[2, 3]]),
    case("one-hot", "OneHotOp", [([4], I32)],
         dict(depth=("Uint32", 10), on_value=("Float", 1.0), off_value=("Float", 0.0))),
    case("scatter-elements", "ScatterElementsOp", [[5, 3], ints([[0, 1, 2], [4, 3, 0]]), [2, 3]]),
    case("scatter-nd", "ScatterNDOp", [[5, 3], ints([[1], [4]]), [2, 3]]),
]


# Detection ops give their index and count outputs INT_32 and UINT_32, and add_op creates them so.
# Rows: id, class, inputs, entries, outputs, the first output the runtime refuses as FLOAT_32.
BOX_NMS_LIMIT = dict(nms_kernel_method=("Int32", 0), nms_score_threshold=("Float", 0.1),
                     iou_threshold=("Float", 0.5), sigma=("Float", 0.5))
DETECTION_GRAPHS = [
    ("non-max-suppression", "NonMaxSuppressionOp", [[1, 10, 4], [1, 2, 10]],
     dict(iou_threshold=("Float", 0.5), max_boxes_selected=("Int32", 3)), 2, 0),
    ("combined-nms", "CombinedNmsOp", [[2, 100, 1, 4], [2, 100, 3]],
     dict(max_boxes_per_class=("Uint32", 10), max_total_boxes=("Uint32", 50),
          iou_threshold=("Float", 0.5), pad_per_class=("Bool", True)), 4, 3),
    # The runtime takes no "max_total_detections" param: a converter gives it supplemental.
    ("multi-class-nms", "MultiClassNmsOp", [[1, 100, 4], [1, 100, 5], [1, 100, 7]],
     dict(iou_threshold=("Float", 0.5), max_total_detections=("Uint32", 20, SUPPL)), 5, 2),
    ("box-with-nms-limit", "BoxWithNmsLimitOp", [[100, 8], [100, 2], ([100], I32), ([3], I32)],
     BOX_NMS_LIMIT, 7, 2),
    ("distribute-fpn-proposals", "DistributeFpnProposalsOp", [[6, 5]], {}, 5, 0),
]

DETECTION = [
    *[case(id_, cls, inputs, entries, outputs)
      for id_, cls, inputs, entries, outputs, _ in DETECTION_GRAPHS],
    # Five levels (the default 2 to 6): the regions fill in[0..4], their scores in[5..9].
    case("collect-rpn-proposals", "CollectRpnProposalsOp",
         [[100, 5], [50, 5], [25, 5], [13, 5], [7, 5], [100], [50], [25], [13], [7]]),
]


# Graphs where the op class, its translation and the runtime's validator once kept rules that
# excluded each other; each now builds the way the runtime takes it.
SPARSE_INDICES = ints([[0, 1], [1, 0], [2, 2], [3, 1]])
DISAGREEMENTS = [
    # "num" stays an IR-only (legacy) attribute: the UnPack record has "axis" only.
    case("unpack", "UnpackOp", [[2, 3]], dict(axis=("Int32", 0)), 2),
    # One sparse output: constant indices give the dense extents (largest index + 1).
    case("create-sparse", "CreateSparseOp", [SPARSE_INDICES, [4]]),
    case("create-sparse-dense-rows", "CreateSparseOp", [ints([[0], [2]]), [2, 3]]),
    # Indices known at run time only: the converter declares the dense shape.
    case("create-sparse-declared", "CreateSparseOp", [([4, 2], I32), [4]],
         declared={0: [5, 3]}),
    # "stride" and "output_padding" reach the runtime as scalars.
    case("transpose-conv1d", "TransposeConv1dOp", [[1, 5, 4], floats(3, 4, 2)], tconv(1)),
    case("transpose-conv1d-output-padding", "TransposeConv1dOp", [[1, 5, 4], floats(3, 4, 2)],
         {**tconv(1), "output_padding": u32("output_padding", [1])}),
    # TANH takes no parameter (its legacy "alpha" and "beta" stay out); HARD_SIGMOID takes both.
    case("neuron-tanh", "NeuronOp", [[2, 3]], dict(neuron_type=("String", "Tanh", SUPPL))),
    case("neuron-hard-sigmoid", "NeuronOp", [[2, 3]],
         dict(neuron_type=("String", "HardSigmoid", SUPPL))),
    # Fewer than five levels: regions in in[0..4], scores in in[5..9], null records between.
    case("collect-rpn-proposals-three-levels", "CollectRpnProposalsOp",
         [[100, 5], [50, 5], [25, 5], [100], [50], [25]], dict(rpn_max_level=("Uint32", 4))),
    case("collect-rpn-proposals-one-level", "CollectRpnProposalsOp", [[100, 5], [100]],
         dict(rpn_max_level=("Uint32", 2))),
    # Rounding up, the last window would start past the input: both sides drop it (4 -> 2, not 3).
    case("pool-max2d-ceil-reduce-by-one", "Pool2dOp", [[1, 4, 4, 1]],
         {**pool("PoolMax2d", [1, 1], [2, 2], [[0, 0], [0, 0]]), "rounding_mode": ("Uint32", 1)}),
    case("pool-avg2d-ceil", "Pool2dOp", [[1, 5, 5, 3]],
         {**pool("PoolAvg2d", [2, 2], [2, 2], [[0, 0], [0, 0]]), "rounding_mode": ("Uint32", 1),
          "count_pad_for_edges": ("Bool", False)}),
    case("pool-max3d-ceil-reduce-by-one", "Pool3dOp", [[1, 4, 4, 4, 2]],
         {**pool("PoolMax3d", [1, 1, 1], [2, 2, 2], [[0, 0]] * 3),
          "rounding_mode": ("Uint32", 1)}),
    # Three inputs: the four outputs of the box-with-NMS-limit form without batch splits.
    case("box-with-nms-limit-three-inputs", "BoxWithNmsLimitOp",
         [[100, 8], [100, 2], ([100], I32)], BOX_NMS_LIMIT, 4),
]


def graph_of(op, inputs, outputs=1):
    """A graph of the given op (named "op") over FLOAT_32 app-write inputs of the given dims."""
    graph = m.IrGraph("g")
    for index, dims in enumerate(inputs):
        graph.add_tensor(f"in{index}", dims)
    graph.add_op(op, [f"in{i}" for i in range(len(inputs))], [f"out{i}" for i in range(outputs)])
    return graph


# Properties a converter sets on an op class with its defaults before add_op: the setters write
# what canonicalisation and the runtime read.
@pytest.mark.parametrize("cls, inputs, entries, key, value, stored", [
    ("RMSNormOp", [[2, 8]], dict(axes=i32("axes", [-1])), "axes", [1], m.IrStaticTensor),
    ("ConcatOp", [[2, 3], [2, 4]], {}, "axis", 1, 1),
    ("ConcatOp", [[2, 3], [2, 4]], {}, "axis", -1, 1),
    ("ConcatOp", [[3, 2], [4, 2]], {}, "axis", 0, 0),
    ("SoftmaxOp", [[2, 3]], {}, "axis", -1, 1),
    ("LogSoftmaxOp", [[2, 3]], dict(axis=("Int32", 1)), "axis", 0, 0),
    ("L2NormOp", [[2, 8]], {}, "axis", -1, 1),
    ("ChannelShuffleOp", [[1, 4, 4, 6]], dict(num_groups=("Uint32", 2)), "axis", -1, 3),
    ("ArgOp", [[2, 5, 3]], dict(arg_type=("String", "Argmax", SUPPL), axis=("Int32", 0)), "axis",
     -2, 1),
    ("PackOp", [[2, 3], [2, 3]], dict(axis=("Int32", 0)), "axis", -1, 2),
    ("SplitOp", [[2, 4]], dict(axis=("Int32", 0), split_index=u32("split_index", [2])), "axis",
     -1, 1),
], ids=["rms-norm-axes", "concat-axis", "concat-negative-axis", "concat-axis-0", "softmax-axis",
        "log-softmax-axis", "l2-norm-axis", "channel-shuffle-axis", "arg-axis", "pack-axis",
        "split-axis"])
def test_properties_set_before_add_op_validate(cls, inputs, entries, key, value, stored):
    op = getattr(m, cls)("op", attrs_of(**entries))
    setattr(op, key, value)
    graph = graph_of(op, inputs, 2 if cls == "SplitOp" else 1)
    if stored is m.IrStaticTensor:
        assert op.attrs.get_static_tensor(key).data_type() == DT.ZIL_DATATYPE_UINT_32
    else:
        assert op.axis == stored  # canonicalised against the rank
    assert graph.validate_graph() is None


# Pooling ops with their default strategy: the window count of the 2-D and 3-D max and average
# pools rounds up (the record says so in "rounding_mode"), the L2 pool's rounds down, as the
# runtime's L2 pooling does.
@pytest.mark.parametrize("cls, dims, pool_type, extra, out", [
    ("Pool2dOp", [1, 5, 5, 3], "PoolMax2d", {}, [1, 3, 3, 3]),
    ("Pool2dOp", [1, 5, 5, 3], "PoolAvg2d", dict(count_pad_for_edges=("Bool", False)),
     [1, 3, 3, 3]),
    ("Pool2dOp", [1, 5, 5, 3], "L2Pool2d", {}, [1, 2, 2, 3]),
    ("Pool3dOp", [1, 5, 5, 5, 3], "PoolMax3d", {}, [1, 3, 3, 3, 3]),
    ("Pool3dOp", [1, 5, 5, 5, 3], "PoolAvg3d", {}, [1, 3, 3, 3, 3]),
])
def test_pools_with_the_default_strategy_validate(cls, dims, pool_type, extra, out):
    spatial = len(dims) - 2
    graph = build(cls, [dims], {**pool(pool_type, [2] * spatial, [2] * spatial,
                                       [[0, 0]] * spatial), **extra})
    assert graph.get_tensor("out0").dims() == out
    assert graph.validate_graph() is None


def test_the_sparse_tensor_of_create_sparse_feeds_the_sparse_readers():
    # The readers validate only on a sparse input: the output CreateSparse makes is one.
    graph = build("CreateSparseOp", [SPARSE_INDICES, [4]], {})
    shape = graph.get_tensor("out0").shape()
    assert (shape.dims(), shape.dynamic_axes()) == ([4, 3], set())
    # The count is the IR's own: the runtime's readers take no param for it, whatever its usage.
    count = dict(num_specified_elements=("Uint32", 4))
    for cls, entries, name in (("GetSparseIndicesOp", count, "indices"),
                               ("GetSparseValuesOp", count, "values"),
                               ("SparseToDenseOp", {}, "dense")):
        graph.add_op(getattr(m, cls)(name, attrs_of(**entries)), ["out0"], [name])
    assert graph.get_tensor("values").shape().dims() == [4, 3]
    assert graph.validate_graph() is None
    # Indices the op cannot read leave the sparse extents unknown: dynamic axes.
    graph = build("CreateSparseOp", [([4, 2], I32), [4, 6]], {})
    shape = graph.get_tensor("out0").shape()
    assert (shape.dims()[2], shape.dynamic_axes()) == (6, {0, 1})


@pytest.mark.parametrize("inputs, text", [
    ([ints([0, 1]), [2]], "needs indices of dims [m, n] with n of 1 or more, but input in0 has "
                          "dims [2]."),
    ([ints(np.zeros((2, 0))), [2]], "needs indices of dims [m, n] with n of 1 or more, but input "
                                    "in0 has dims [2, 0]."),
    ([ints([[0], [1]]), []], "needs values of rank 1 or more, but input in1 has rank 0."),
    ([ints([[0], [-1]]), [2]], "index -1 at [1, 0] of in0 addresses no element of a dense "
                               "extent."),
], ids=["indices-rank-1", "no-sparse-dimension", "scalar-values", "negative-index"])
def test_create_sparse_refuses_what_describes_no_sparse_tensor(inputs, text):
    graph = m.IrGraph("g")
    for index, given in enumerate(inputs):
        if isinstance(given, np.ndarray):
            graph.add_static_tensor(f"in{index}", given)
        else:
            graph.add_tensor(f"in{index}", given)
    op = m.CreateSparseOp("op", m.IrAttributes())
    with pytest.raises(ValueError) as info:
        graph.add_op(op, ["in0", "in1"], ["out0"])
    assert str(info.value) == "inferOutputShapes: CreateSparseOp op " + text
    assert graph.get_ops() == [] and not graph.has_tensor("out0")


def test_box_with_nms_limit_without_batch_splits_infers_four_shapes_for_seven():
    graph = build("BoxWithNmsLimitOp", [[100, 8], [100, 2], ([100], I32)], BOX_NMS_LIMIT, 4)
    op = graph.get_op("op")
    shapes = op.infer_output_shapes(m.IrAxisOrder(), 7)
    assert [shape.dims() for shape in shapes] == [[100, 4], [100], [100], [100]]


@pytest.mark.parametrize("cls, inputs, entries, outputs, kw",
                         LAYOUT + SPATIAL + ELEMENTWISE + DETECTION + DISAGREEMENTS)
def test_graph_of_the_op_class_validates(cls, inputs, entries, outputs, kw):
    assert build(cls, inputs, entries, outputs, **kw).validate_graph() is None


@pytest.mark.parametrize("cls, dims, dynamic, entries, out", [
    ("SqueezeOp", [1, 3, 1, 4], {1}, {}, ([3, 4], {0})),
    ("ExpandDimsOp", [3, 4], {0}, dict(axes=i32("axes", [0])), ([1, 3, 4], {1})),
    ("StridedSliceOp", [4, 6], {0}, dict(ranges=i32("ranges", [[0, -1, 1], [1, 3, 1]])),
     ([3, 2], {0})),
    ("RMSNormOp", [2, 8], {0}, dict(axes=u32("axes", [1])), ([2, 8], {0})),
])
def test_graph_with_dynamic_axes_validates(cls, dims, dynamic, entries, out):
    graph = m.IrGraph("g")
    graph.add_tensor(m.IrTensor("x", m.IrTensorShape(dims, dynamic), DT.ZIL_DATATYPE_FLOAT_32))
    graph.add_op(getattr(m, cls)("op", attrs_of(**entries)), ["x"], ["y"])
    shape = graph.get_tensor("y").shape()
    assert (shape.dims(), shape.dynamic_axes()) == out
    assert graph.validate_graph() is None


def weights(*dims):
    return np.random.default_rng(7).standard_normal(dims).astype(np.float32)


def f32(name, values):
    array = np.asarray(values, np.float32)
    return m.IrStaticTensor(name, list(array.shape), array, F32)


def hidden(size):
    return ("Uint32", size, SUPPL)


LSTM_INPUTS = [[5, 2, 10], *[weights(32, 10)] * 3, *[weights(32, 16)] * 3, *[weights(32)] * 3]
GRU_INPUTS = [[5, 2, 10], *[weights(16, 10)] * 3, *[weights(16, 16)] * 3, *[weights(16)] * 6]

# Rows: class, inputs, entries, outputs, the op type the graph's op keeps.
NO_VALIDATOR = [
    ("ExpandOp", [[1, 3]], dict(shape=i32("shape", [2, 3])), 1, "Expand"),
    ("ErfOp", [[1, 3]], {}, 1, "Erf"),
    # The runtime pools in two and three dimensions only: a 1-D pool keeps its IR op type.
    ("Pool1dOp", [[2, 10, 4]], pool("PoolMax2d", 3, 1, [1, 1]), 1, "Pool1d"),
    ("IdentityOp", [[2, 3]], {}, 1, "Identity"),
    ("InverseOp", [[2, 2]], {}, 1, "Inverse"),
    ("BoxDecoderOp", [[1, 10, 4], [1, 10, 4]],
     dict(scale_y=("Float", 10.0), scale_x=("Float", 10.0), scale_h=("Float", 5.0),
          scale_w=("Float", 5.0)), 1, "BoxDecoder"),
    ("MergedWeightsGruOp", [[5, 2, 10], weights(48, 10), weights(48, 16), weights(48),
                            weights(48)], dict(hidden_size=hidden(16)), 2, "MergedWeightsGru"),
    ("RolledLstmOp", LSTM_INPUTS, dict(hidden_size=hidden(32)), 3, "RolledLstm"),
    # A custom op is validated by its op package, which the runtime's own table lacks.
    ("CustomOp", [[2, 3]], dict(custom_type=("String", "TestOp"),
                                package_name=("String", "test.pkg"),
                                output_dim0=u32("output_dim0", [2, 3])), 1, "custom"),
]


@pytest.mark.parametrize("cls, inputs, entries, outputs, op_type", NO_VALIDATOR,
                         ids=[row[0] for row in NO_VALIDATOR])
def test_op_types_the_runtime_lacks_have_no_validator(cls, inputs, entries, outputs, op_type):
    graph = build(cls, inputs, entries, outputs)
    assert graph.get_op("op").type == op_type
    assert validation_error(graph) == (
        PREFIX + f"No validator exists for op type {op_type} (status 4005).\n")


# ---- The other op classes ---------------------------------------------------------------------
# Every op class of the module the family tables above leave out, built the same way.

ENCODING = dict(bw=("Uint32", 8), min=("Float", -1.0), max=("Float", 1.0),
                scale=("Float", 2.0 / 255), offset=("Int32", -128), is_symmetric=("Bool", False))

OTHER_CLASSES = [
    case("concat", "ConcatOp", [[2, 3], [2, 4]], dict(axis=("Int32", 1))),
    case("reshape", "ReshapeOp", [[2, 3, 4]], dict(shape=("Tensor", i32("shape", [6, -1]), SUPPL))),
    case("transpose", "TransposeOp", [[2, 3, 4]], dict(perm=u32("perm", [0, 2, 1]))),
    case("conv1d", "Conv1dOp", [[1, 8, 4], floats(3, 4, 6), floats(6)], conv_entries(1)),
    case("conv1d-strided", "Conv1dOp", [[1, 9, 4], floats(3, 4, 6)],
         dict(stride=u32("stride", [2]), pad_amount=u32("pad_amount", [[1, 1]]),
              dilation=u32("dilation", [2]))),
    case("conv2d", "Conv2dOp", [[1, 8, 8, 4], floats(3, 3, 4, 6), floats(6)], conv_entries(2)),
    case("conv3d", "Conv3dOp", [[1, 6, 6, 6, 4], floats(3, 3, 3, 4, 6), floats(6)],
         conv_entries(3, reuse_sparse_indicies=("Bool", False))),
    case("depthwise-conv1d", "DepthwiseConv1dOp", [[1, 8, 4], floats(3, 1, 4), floats(4)],
         conv_entries(1)),
    case("depthwise-conv2d", "DepthwiseConv2dOp", [[1, 8, 8, 4], floats(3, 3, 1, 4), floats(4)],
         conv_entries(2)),
    case("mux", "ElementWiseMuxOp", [([2, 3], BOOL), [2, 3], [2, 3]]),
    case("binary-add", "ElementwiseBinaryOp", [[2, 3], [2, 3]], dict(operation=("Uint32", 0))),
    case("binary-equal", "ElementwiseBinaryOp", [[2, 3], [2, 3]], dict(operation=("Uint32", 3))),
    case("binary-greater", "ElementwiseBinaryOp", [[2, 3], [1, 3]],
         dict(operation=("Uint32", 6))),
    case("binary-less-equal", "ElementwiseBinaryOp", [[2, 3], [2, 3]],
         dict(operation=("Uint32", 9))),
    case("select", "ElementwiseTernaryOp", [([2, 3], BOOL), [2, 3], [2, 3]],
         dict(eltwise_type=("String", "ElementWiseSelect", SUPPL))),
    case("matmul", "MatMulOp", [[2, 3, 4], [2, 4, 5]]),
    case("cast", "CastOp", [[2, 3]]),
    case("convert", "ConvertOp", [[2, 3]]),
    # The quantized output's type is the encoding's, which the converter gives the tensor.
    case("quantize", "QuantizeOp", [[2, 3]], declared={0: ([2, 3], UFIXED_8)}),
    case("dequantize", "DequantizeOp", [([2, 3], UFIXED_8)]),
    # The encoding the ops carry is the IR's own: the runtime reads it from the tensors.
    case("quantize-with-encoding", "QuantizeOp", [[2, 3]], ENCODING,
         declared={0: ([2, 3], UFIXED_8)}),
    case("dequantize-with-encoding", "DequantizeOp", [([2, 3], UFIXED_8)], ENCODING),
    case("axis-aligned-bbox-transform", "AxisAlignedBboxTransformOp",
         [[50, 4], [50, 8], ([50], I32), [1, 2]]),
    case("batch-permutation", "BatchPermutationOp", [[8, 3, 4], ints([7, 6, 5, 4, 3])]),
    case("crop-and-resize", "CropAndResizeOp", [[1, 32, 32, 4], floats(5, 4), ints([0] * 5)],
         dict(resize_dims=u32("resize_dims", [7, 9]))),
    case("grid-sample", "GridSampleOp", [[1, 32, 32, 4], floats(1, 8, 8, 2)]),
    case("image-projection-transform", "ImageProjectionTransformOp",
         [[1, 32, 32, 4], floats(1, 8)]),
    case("extract-glimpse", "ExtractGlimpseOp", [[1, 32, 32, 4], floats(1, 2)],
         dict(size=i32("size", [8, 16]))),
    case("extract-patches", "ExtractPatchesOp", [[1, 32, 32, 4]],
         dict(size=u32("size", [3, 3]), stride=u32("stride", [2, 2]), rate=u32("rate", [1, 1]),
              padding=("Uint32", 0))),
    case("detection-output", "DetectionOutputOp", [[1, 100, 21], [1, 100, 4], floats(100, 4)],
         dict(delta_scaling_factors=f32("delta_scaling_factors", [10, 10, 5, 5]),
              confidence_threshold=("Float", 0.25), iou_threshold=("Float", 0.5),
              detection_limit=("Int32", 50)), 4),
    case("generate-proposals", "GenerateProposalsOp",
         [[1, 8, 8, 3], [1, 8, 8, 12], floats(3, 4), [1, 2]],
         dict(img_size_ratio=f32("img_size_ratio", [16, 16]), iou_threshold=("Float", 0.7),
              pre_nms_limit=("Uint32", 100), post_nms_limit=("Uint32", 50)), 3),
    case("lstm", "LstmOp", LSTM_INPUTS, dict(hidden_size=hidden(32)), 3),
    case("gru", "GruOp", GRU_INPUTS, dict(hidden_size=hidden(16)), 2),
]


@pytest.mark.parametrize("cls, inputs, entries, outputs, kw", OTHER_CLASSES)
def test_graph_of_every_other_op_class_validates(cls, inputs, entries, outputs, kw):
    assert build(cls, inputs, entries, outputs, **kw).validate_graph() is None


def test_1d_convolutions_keep_their_own_attributes_when_translated():
    graph = build("Conv1dOp", [[1, 9, 4], floats(3, 4, 6)],
                  dict(stride=u32("stride", [2]), pad_amount=u32("pad_amount", [[1, 1]])))
    assert graph.validate_graph() is None
    attrs = graph.get_op("op").attrs
    assert [attrs.get_static_tensor(key).dims() for key in ("stride", "pad_amount")] == [
        [1], [1, 2]]


VALID = LAYOUT + SPATIAL + ELEMENTWISE + DETECTION + OTHER_CLASSES


# ---- Output data types ------------------------------------------------------------------------
# The data types add_op gives the outputs it creates. An op class with a rule of its own gives
# its outputs that rule's types; any other takes input 0's unquantized type for every output.

F16 = DT.ZIL_DATATYPE_FLOAT_16
I64 = DT.ZIL_DATATYPE_INT_64
U8 = DT.ZIL_DATATYPE_UINT_8


def like(row, inputs=None, outputs=None, declared=None, **entries):
    """The class, inputs, entries, output count and keywords of the valid graph's row named row,
    with the given inputs, output count and declared outputs in place of its own, entries added."""
    (cls, own_inputs, own_entries, own_outputs, kw), = [
        p.values for p in VALID + DISAGREEMENTS if p.id == row]
    return (cls, inputs or own_inputs, {**own_entries, **entries}, outputs or own_outputs,
            {"declared": declared} if declared else kw)


def typed(id_, built, types, marks=()):
    return pytest.param(*built, types, id=id_, marks=marks)


OUTPUT_TYPES = [
    # The comparisons and the logical operations give BOOL_8, the others input 0's type: INT_64
    # stays INT_64 (the element-wise validators want the output of the inputs' type), even though
    # the op's own inference reports it narrowed to INT_32.
    typed("binary-greater", like("binary-greater", [([2, 3], I64), ([1, 3], I64)]), [BOOL]),
    typed("binary-equal", like("binary-equal", [([2, 3], U8), ([2, 3], U8)]), [BOOL]),
    typed("binary-less-equal", like("binary-less-equal", [([2, 3], F16), ([2, 3], F16)]),
          [BOOL]),
    typed("binary-and", like("binary-add", [([2, 3], U8), ([2, 3], U8)],
                             operation=("Uint32", 1)), [BOOL]),
    typed("binary-add", like("binary-add", [([2, 3], I64), ([2, 3], I64)]), [I64]),
    typed("binary-subtract", like("binary-add", [([2, 3], U8), ([2, 3], U8)],
                                  operation=("Uint32", 18)), [U8]),
    # Select and mux follow input 1, mux without narrowing; any other ternary operation keeps
    # input 0's type.
    typed("select", like("select", [([2, 3], BOOL), ([2, 3], F16), ([2, 3], F16)]), [F16]),
    typed("ternary-other", like("select", [([2, 3], U8), ([2, 3], F16), ([2, 3], F16)],
                                eltwise_type=("String", "ElementWiseOther", SUPPL)), [U8]),
    typed("mux", like("mux", [([2, 3], BOOL), ([2, 3], I64), ([2, 3], I64)]), [I64]),
    typed("is-inf", like("is-inf", [([2, 3], F16)]), [BOOL]),
    typed("is-nan", like("is-nan", [([2, 3], F16)]), [BOOL]),
    # TopK and Moments keep input 0's type as it is, INT_64 included.
    typed("top-k", like("top-k", [([2, 8], I64)]), [I64, I32]),
    typed("moments", like("moments", [([2, 3, 4], I64)]), [I64, I64]),
    typed("non-zero", like("non-zero", [([2, 3], U8)]), [I32]),
    typed("argmax", like("argmax", [([2, 5, 3], F16)]), [I32]),
    # OneHot takes the type of "on_value", whatever the indices' type.
    typed("one-hot", like("one-hot", [([4], I64)]), [F32]),
    typed("one-hot-uint8-on-value", like("one-hot", on_value=("Uint8", 1)), [U8]),
    typed("dequantize", like("dequantize", [([2, 3], U8)]), [F32]),
    typed("create-sparse", like("create-sparse", [SPARSE_INDICES, ([4], F16)]), [F16]),
    typed("image-projection-transform",
          like("image-projection-transform", [([1, 32, 32, 4], U8), floats(1, 8)]), [F32]),
    typed("axis-aligned-bbox-transform",
          like("axis-aligned-bbox-transform", [([50, 4], I64), [50, 8], ([50], I32), [1, 2]],
               outputs=2), [I64, I32]),
    typed("non-max-suppression",
          like("non-max-suppression", [([1, 10, 4], F16), ([1, 2, 10], F16)]), [I32, U32]),
    typed("combined-nms", like("combined-nms", [([2, 100, 1, 4], F16), ([2, 100, 3], U8)]),
          [F16, U8, I32, U32]),
    typed("multi-class-nms",
          like("multi-class-nms", [([1, 100, 4], F16), ([1, 100, 5], F16), ([1, 100, 7], U8)]),
          [F32, F32, I32, U32, U8]),
    typed("box-with-nms-limit",
          like("box-with-nms-limit", [([100, 8], F16), ([100, 2], U8), ([100], I32), ([3], I32)]),
          [F16, U8, I32, I32, I32, I32, I32]),
    typed("distribute-fpn-proposals", like("distribute-fpn-proposals", [([6, 5], F16)]),
          [I32, F16, F16, F16, F16]),
    typed("detection-output",
          like("detection-output", [([1, 100, 21], F16), [1, 100, 4], floats(100, 4)]),
          [F16, F32, I32, U32]),
    typed("generate-proposals",
          like("generate-proposals", [([1, 8, 8, 3], F16), [1, 8, 8, 12], floats(3, 4),
                                      ([1, 2], U8)]), [F16, U8, I32]),
    # The recurrent ops give FLOAT_32 whatever their input.
    typed("lstm", like("lstm", [([5, 2, 10], F16), *LSTM_INPUTS[1:]]), [F32] * 3),
    typed("rolled-lstm", ("RolledLstmOp", [([5, 2, 10], F16), *LSTM_INPUTS[1:]],
                          dict(hidden_size=hidden(32)), 3, {}), [F32] * 3),
    typed("gru", like("gru", [([5, 2, 10], F16), *GRU_INPUTS[1:]]), [F32] * 2),
    typed("merged-weights-gru",
          ("MergedWeightsGruOp", [([5, 2, 10], F16), weights(48, 10), weights(48, 16),
                                  weights(48), weights(48)], dict(hidden_size=hidden(16)), 2,
           {}), [F32] * 2),
    # Without a rule of their own: input 0's unquantized type, INT_64 not narrowed.
    typed("cast", like("cast", [([2, 3], I64)]), [I64]),
    typed("unary", like("unary", [([2, 3], I64)]), [I64]),
    typed("collect-rpn-proposals",
          like("collect-rpn-proposals", [([100, 5], F16), [50, 5], [25, 5], [13, 5], [7, 5],
                                         [100], [50], [25], [13], [7]]), [F16]),
    # A declared output keeps the caller's type next to one add_op creates.
    typed("top-k-declared-indices", like("top-k", [([2, 8], F16)], declared={1: ([2, 5], I64)}),
          [F16, I64]),
    typed("quantize-declared", like("quantize", [([2, 3], F16)]), [UFIXED_8]),
]


@pytest.mark.parametrize("cls, inputs, entries, outputs, kw, types", OUTPUT_TYPES)
def test_outputs_add_op_creates_get_the_types_of_the_class_rule(cls, inputs, entries, outputs,
                                                                 kw, types):
    graph = build(cls, inputs, entries, outputs, **kw)
    assert [graph.get_tensor(f"out{i}").data_type() for i in range(outputs)] == types


def test_arithmetic_on_int64_validates_with_the_type_add_op_gives():
    graph = build(*like("binary-add", [([2, 3], I64), ([2, 3], I64)]))
    assert graph.validate_graph() is None
    assert graph.get_op("op").infer_output_datatypes(1) == [I32]


# The readers of a sparse tensor: the indices are INT_32, the values keep the sparse type.
@pytest.mark.parametrize("cls, types", [("GetSparseIndicesOp", [I32]),
                                        ("GetSparseValuesOp", [F16])])
def test_outputs_of_the_sparse_readers_get_their_types(cls, types):
    graph = build("CreateSparseOp", [SPARSE_INDICES, ([4], F16)], {})
    graph.add_op(getattr(m, cls)("reader", attrs_of(num_specified_elements=("Uint32", 4))),
                 ["out0"], ["read"])
    assert [graph.get_tensor("read").data_type()] == types


# ---- Refused graphs ---------------------------------------------------------------------------
# Each text is the validator's whole message; {in0}, {out0}, ... stand for the tensors' ids.

LAYOUT_REFUSALS = [
    refusal("squeeze", "SqueezeOp", [[1, 3, 1, 4]], {},
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Incorrect rank for Output[0]. Expected 2 but got 3.", declared={0: [3, 1, 4]}),
    refusal("expand-dims", "ExpandDimsOp", [[3, 4]], dict(axes=i32("axes", [0, -1])),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Output[0] has incorrect Rank 3.\n", declared={0: [1, 3, 4]}),
    refusal("split", "SplitOp", [[5, 3]],
            dict(axis=("Int32", 0), split_index=u32("split_index", [2])),
            "Validating Output[1] of ID {out1}.\n"
            "Validating tensor {in0} and {out1} have the same Datatype.\n"
            "Validating tensor {in0} and {out1} have the same Rank.\n"
            "Total dimensions along axis 0 in outputs, 4, does not match dimensions in input 5.\n",
            outputs=2, declared={1: [2, 3]}),
    refusal("pack", "PackOp", [[2, 3], [2, 3]], dict(axis=("Int32", -1)),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Incorrect out[0] dimension at index 1. Expected 3 but got 2.\n",
            declared={0: [2, 2, 3]}),
    refusal("strided-slice", "StridedSliceOp", [[4, 6]],
            dict(ranges=i32("ranges", [[0, 2, 1], [5, 0, -2]])),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {out0} and {in0} have the same Datatype.\n"
            "Out[0] has incorrect dimension at index 1. Expected 3 but got 2.\n",
            declared={0: [2, 2]}),
    refusal("tile", "TileOp", [[2, 3]], dict(multiples=u32("multiples", [2, 1])),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Validating tensor {in0} and {out0} have the same Rank.\n"
            "Incorrect Output[0] dimension at index 0. Expected 4 but got 2.\n",
            declared={0: [2, 6]}),
    # "arg_type" names the runtime op type; given with core usage it also becomes a param.
    refusal("arg-type-core", "ArgOp", [[2, 5, 3]],
            dict(arg_type=("String", "Argmax"), axis=("Int32", -2)),
            "Validating Params.\nWrong number of Parameters 3.\n"),
    refusal("batch-to-space", "BatchToSpaceOp", [[3, 2, 2, 3]],
            dict(block_size=u32("block_size", [2, 2])),
            "Validating Param[1]: crops.\n"
            "Input[0] batch 3 is not divisible by block_size[0] (2) * block_size[1] (2)"),
    refusal("depth-to-space", "DepthToSpaceOp", [[1, 2, 2, 8]],
            dict(block_size=u32("block_size", [2, 2])),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Incorrect output dimension at index 3. Expected 2 got 8.\n",
            declared={0: [1, 4, 4, 8]}),
    refusal("channel-shuffle", "ChannelShuffleOp", [[1, 4, 4, 6]], dict(num_groups=("Uint32", 4)),
            "Validating Param[1]: axis.\n"
            "Input[0] num_channels 6 is not divisible by num_groups 4.\n"),
    # The default stride 1 suits only an extent of 1 at buffer_dim.
    refusal("buffer-default-stride", "BufferOp", [[1, 2, 3]],
            dict(buffer_size=("Uint32", 4), buffer_dim=("Uint32", 1)),
            "Validating Param[2]: stride.\nParam[2] has incorrect Value 1.\n"),
    # CumSumOp neither checks nor defaults "axis"; the runtime needs it.
    refusal("cumsum-without-axis", "CumSumOp", [[2, 3]], {},
            "Received NULL for mandatory Param at index 0.\n"),
    # A sparse tensor cannot be made from Python; the sparse readers refuse a dense input.
    *[refusal(f"{cls}-of-a-dense-tensor", cls, [[4, 4]], entries,
              "Validating Input[0] of ID {in0}.\nTensor is incorrectly not sparse\n")
      for cls, entries in (("SparseToDenseOp", {}),
                           ("GetSparseIndicesOp", dict(num_specified_elements=("Uint32", 3))),
                           ("GetSparseValuesOp", dict(num_specified_elements=("Uint32", 3))))],
    refusal("gather", "GatherOp", [[5, 3], ints([0, 5])], dict(axis=("Int32", 0)),
            "Validating Param[0]: axis.\n"
            "Input[1] value 5 is out of range of Input[0] at dimension 0.\n"),
    refusal("gather-elements", "GatherElementsOp", [[5, 3], ints([[0, 1, 2], [4, 3, -6]])],
            dict(axis=("Int32", 0)),
            "Validating Input[1] of ID {in1}.\n"
            "Input[1] value -6 is out of range of in[0][axis]. Must be in range [0, 4]."),
    refusal("gather-nd", "GatherNDOp", [[5, 3], ints([[1], [5]])], {},
            "Validating Param[0]: batch_dims.\n"
            "Input[1] index [5] is out of range of Input[0] at dimension 0 that has a size of 5"),
]

SPATIAL_REFUSALS = [
    refusal("transpose-conv2d", "TransposeConv2dOp", [[1, 3, 3, 4], floats(3, 3, 4, 2)],
            tconv(2),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Filters in[1] dimension 2 at index 2 not equal to channel_in 3 / groups 1.\n",
            declared={0: [1, 7, 7, 3]}),
    refusal("transpose-conv3d", "TransposeConv3dOp", [[1, 3, 3, 3, 4], floats(3, 3, 3, 4, 2)],
            tconv(3),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Incorrect output dimension at index 3. Expected 7 but got 8.\n",
            declared={0: [1, 7, 7, 8, 2]}),
    refusal("pool2d", "Pool2dOp", [[1, 5, 5, 3]],
            pool("PoolMax2d", [3, 3], [2, 2], [[1, 1], [1, 1]]),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Output width 2 does not match expected output width 3.\n",
            declared={0: [1, 3, 2, 3]}),
    refusal("pool3d", "Pool3dOp", [[1, 6, 6, 6, 4]],
            pool("PoolMax3d", [2, 2, 2], [2, 2, 2], [[0, 0]] * 3),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Incorrect output dimension at index 3. Expected 3 but got 2.\n",
            declared={0: [1, 3, 3, 2, 4]}),
    refusal("fully-connected", "FullyConnectedOp", [[2, 12], floats(5, 12), floats(4)], {},
            "Validating Input[2] of ID {in2}.\n"
            "Mismatch in dimension of biases in[2] 4 and weights outer dimension in[1] 5.\n"),
    refusal("pad", "PadOp", [[1, 4, 4, 3]],
            dict(pad_amount=u32("pad_amount", [[0, 0], [1, 1], [2, 0], [0, 0]]),
                 scheme=("Uint32", 0)),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Validating tensor {in0} and {out0} have the same Rank.\n"
            "Output[0] has incorrect dimensions at index 2. Got 7 but expected 6.\n",
            declared={0: [1, 6, 7, 3]}),
    refusal("resize", "ResizeOp", [[1, 4, 4, 3]],
            dict(scale_width=("Float", 2.0, SUPPL), scale_height=("Float", 2.0, SUPPL)),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Incorrect output channel dimension at index 3. Expected 3 but got 4",
            declared={0: [1, 8, 8, 4]}),
    refusal("space-to-batch", "SpaceToBatchOp", [[1, 4, 4, 3]],
            dict(block_size=u32("block_size", [2, 2]),
                 pad_amount=u32("pad_amount", [[0, 0], [0, 0]])),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Output dimension at index 0 is incorrect. Expected 4 but got 2.\n",
            declared={0: [2, 2, 2, 3]}),
    refusal("space-to-depth", "SpaceToDepthOp", [[1, 4, 4, 3]],
            dict(block_size=u32("block_size", [2, 2])),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Output dimension at index 3 is incorrect. Expected 12 but got 6.\n",
            declared={0: [1, 2, 2, 6]}),
    refusal("stft", "STFTOp", [[2, 400, 1]],
            dict(frame_length=("Uint32", 256), frame_step=("Uint32", 160)),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {out0} and {in0} have the same Datatype.\n"
            "Incorrect output dimension at index 1. Expected 1 but got 2.\n",
            declared={0: [2, 2, 129, 2]}),
]

ELEMENTWISE_REFUSALS = [
    refusal("unary-logical-on-floats", "ElementwiseUnaryOp", [[2, 3]],
            dict(operation=("Uint32", 9)),
            "Validating Param[0]: operation.\n"
            "input[0] has incorrect Datatype 0x232 which is not supported by Logical "
            "Operations.\n"),
    refusal("unary-operation", "ElementwiseUnaryOp", [[2, 3]], dict(operation=("Uint32", 16)),
            "Validating Param[0]: operation.\nParam[0] has incorrect Value 16.\n"),
    refusal("neuron-operation", "ElementwiseNeuronOp", [[2, 3]], dict(operation=("Uint32", 9)),
            "Validating Param[0]: operation.\nParam[0] has incorrect Value 9.\n"),
    refusal("neuron-clamp", "ElementwiseNeuronOp", [[2, 3]],
            dict(operation=("Uint32", 5), min_value=("Float", 6.0), max_value=("Float", 0.0)),
            "Validating Param[2]: max_value.\n"
            "Minimum value 6 is not less than or equal to Maximum value 0.\n"),
    refusal("relu", "NeuronOp", [[2, 3]], dict(neuron_type=("String", "Relu", SUPPL)),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Validating tensor {in0} and {out0} have the same Shape.\n"
            "Validating tensor {in0} and {out0} have the same Rank.\n"
            "Tensor {in0} and {out0} have mismatching dimension at index 1. 3 != 4.\n",
            declared={0: [2, 4]}),
    refusal("softmax", "SoftmaxOp", [[2, 3]], {},
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Shape.\n"
            "Validating tensor {in0} and {out0} have the same Rank.\n"
            "Tensor {in0} and {out0} have mismatching dimension at index 1. 3 != 4.\n",
            declared={0: [2, 4]}),
    refusal("masked-softmax", "MaskedSoftmaxOp", [[1, 2, 3, 3], [1, 4]], {},
            "Validating Input[1] of ID {in1}.\n"
            "Incorrect input[1] dimension at index 1. Expected 3 but got 4.\n"),
    refusal("rotary-embedding", "RotaryEmbeddingOp",
            [[1, 8, 16, 64], floats(1, 16, 16), floats(1, 16, 16)], {},
            "Validating Param[0]: interleaved.\n"
            "Invalid shape for in[1] without position_ids. Expected [1, 16, 32], got [1, 16, 16]"),
    refusal("batchnorm", "BatchnormOp", [[1, 4, 4, 8], floats(6), floats(8)], {},
            "Validating Input[1] of ID {in1}.\n"
            "Mismatching channel dimension in[0] and in[1]: 8 != 6"),
    refusal("group-norm", "GroupNormOp", [[1, 4, 4, 8], floats(8), floats(8)],
            dict(epsilon=("Float", 1e-5), group=("Uint32", 3)),
            "Validating Param[1]: group.\n"
            "Input[0] channel dimension 8 at idx 3 is not divisible by groups 3.\n"),
    refusal("instance-norm", "InstancenormOp", [[1, 4, 4, 8], floats(6), floats(8)], {},
            "Validating Input[1] of ID {in1}.\n"
            "Channel does not match between in[0] and in[1].\n"),
    refusal("l2-norm", "L2NormOp", [[2, 8]], {},
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Validating tensor {in0} and {out0} have the same Shape.\n"
            "Validating tensor {in0} and {out0} have the same Rank.\n"
            "Tensor {in0} and {out0} have mismatching dimension at index 1. 8 != 9.\n",
            declared={0: [2, 9]}),
    # Gamma is checked in a second Inputs section, where it is numbered 0.
    refusal("layer-norm", "LayerNormOp", [[2, 8], floats(6), floats(8)],
            dict(axes=i32("axes", [-1])),
            "Validating Input[0] of ID {in1}.\n"
            "Gamma parameter shape 6 at index 0 does not match input shape 8 at axis 1"),
    # RMSNormOp never rewrites "axes": a converter gives them as the runtime reads them.
    refusal("rms-norm-signed-axes", "RMSNormOp", [[2, 8], floats(8)], dict(axes=i32("axes", [-1])),
            "Validating Param[1]: axes.\nParam[1] has incorrect Datatype 0x32.\n"),
    refusal("lrn", "LrnOp", [[1, 4, 4, 8]], dict(radius=("Int32", 2)),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {out0} and {in0} have the same Shape.\n"
            "Validating tensor {out0} and {in0} have the same Rank.\n"
            "Tensor {out0} and {in0} have mismatching dimension at index 3. 9 != 8.\n",
            declared={0: [1, 4, 4, 9]}),
    refusal("moments", "MomentsOp", [[2, 3, 4]],
            dict(axes=i32("axes", [1, 2]), keep_dims=("Bool", False)),
            "Validating Output[0] of ID {out0}.\nOutput[0] has incorrect Rank 2.\n",
            outputs=2, declared={0: [2, 3]}),
    refusal("reduce", "ReduceOp", [[2, 3, 4]],
            dict(reduce_type=("String", m.ZIL_OP_REDUCE_MEAN, SUPPL), axes=i32("axes", [1, -1])),
            "Validating Output[0] of ID {out0}.\n"
            "Validating tensor {in0} and {out0} have the same Datatype.\n"
            "Output[0] has incorrect Rank 2.\n", declared={0: [2, 1]}),
    refusal("top-k", "TopKOp", [[2, 8]], dict(k=("Uint32", 9)),
            "Validating Param[0]: k.\nParam[0] has incorrect Value 9.\n", outputs=2),
    refusal("one-hot", "OneHotOp", [([4], I32)], dict(depth=("Uint32", 10)),
            "Validating Param[1]: axis.\n"
            "Invalid output dimension at idx 1. Expected 10 but got 9.\n", declared={0: [4, 9]}),
    refusal("scatter-elements", "ScatterElementsOp",
            [[5, 3], ints([[0, 1, 2], [5, 3, 0]]), [2, 3]], {},
            "Validating Param[1]: reduction.\n"
            "Input[1] value 5 is out of range of Input[0] at dimension 0.\n"),
    refusal("scatter-nd", "ScatterNDOp", [[5, 3], ints([[1], [5]]), [2, 3]], {},
            "Validating Input[1] of ID {in1}.\n"
            "Input[1] value 5 is out of range of Input[0] at dimension 0 that has a size of 5"),
]

# A 1-D convolution's stride of another length than one stays a tensor, which the runtime refuses.
OTHER_REFUSALS = [
    refusal("conv1d-two-strides", "Conv1dOp", [[1, 8, 4], floats(3, 4, 6)],
            dict(stride=u32("stride", [1, 1]), pad_amount=u32("pad_amount", [[0, 0]])),
            "Validating Param[0]: stride.\n"
            "Param stride expected to be scalar but is of type 0x1.\n"),
]


@pytest.mark.parametrize("cls, inputs, entries, outputs, kw, text",
                         LAYOUT_REFUSALS + SPATIAL_REFUSALS + ELEMENTWISE_REFUSALS +
                         OTHER_REFUSALS)
def test_graph_the_validator_refuses_fails_with_its_text(cls, inputs, entries, outputs, kw, text):
    graph = build(cls, inputs, entries, outputs, **kw)
    names = [f"in{i}" for i in range(len(inputs))] + [f"out{i}" for i in range(outputs)]
    ids = {name: graph.get_tensor(name).id() for name in names}
    assert validation_error(graph) == PREFIX + text.format(**ids) + FAILED


# An index, count or flag output the caller declared (FLOAT_32) before add_op keeps its type, and
# the runtime refuses it. Rows as DETECTION_GRAPHS: the last entry is the output declared.
@pytest.mark.parametrize("cls, inputs, entries, outputs, index", [
    pytest.param(*row[1:], id=row[0]) for row in [
        ("is-inf", "IsInfOp", [[2, 3]], {}, 1, 0),
        ("top-k", "TopKOp", [[2, 8]], dict(k=("Uint32", 5)), 2, 1),
        ("non-zero", "NonZeroOp", [[2, 3]], {}, 1, 0),
        *DETECTION_GRAPHS]])
def test_a_declared_output_keeps_the_callers_type(cls, inputs, entries, outputs, index):
    dims = build(cls, inputs, entries, outputs).get_tensor(f"out{index}").dims()
    graph = build(cls, inputs, entries, outputs, declared={index: dims})
    assert graph.get_tensor(f"out{index}").data_type() == F32
    out_id = graph.get_tensor(f"out{index}").id()
    assert validation_error(graph) == (
        PREFIX + f"Validating Output[{index}] of ID {out_id}.\n"
        f"Output[{index}] has incorrect Datatype 0x232.\n" + FAILED)


# ---- Every op class has a row ------------------------------------------------------------------

def test_every_op_class_of_the_module_is_built_by_a_row():
    rows = (VALID + DISAGREEMENTS + LAYOUT_REFUSALS + SPATIAL_REFUSALS + ELEMENTWISE_REFUSALS +
            OTHER_REFUSALS)
    built = {row.values[0] for row in rows} | {row[0] for row in NO_VALIDATOR}
    classes = {name for name, value in vars(m).items()
               if isinstance(value, type) and issubclass(value, m.IrOp) and value is not m.IrOp}
    assert built <= classes
    # What no row builds is a family base, which Python cannot construct.
    for name in sorted(classes - built):
        with pytest.raises(TypeError, match="No constructor defined!"):
            getattr(m, name)("op", m.IrAttributes())
