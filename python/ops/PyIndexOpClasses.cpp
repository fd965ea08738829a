// Rows of the index-driven and block-rearranging op classes: Arg, BatchToSpace, Buffer,
// ChannelShuffle, the sparse ops, CumSum, DepthToSpace and the Gather ops.
#include "ops/layout/ArgOps.hpp"
#include "ops/layout/BlockRearrangeOps.hpp"
#include "ops/layout/GatherOps.hpp"
#include "ops/layout/SparseOps.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace index_classes {

using namespace ops;

// axis and keep_dims use a PropertySpec whose readsFirst names arg_type, the tuple's first
// property. Of the three, only axis has a setter.
constexpr auto kArgProperties = std::make_tuple(
    prop<GetStr>("arg_type"),
    prop<GetIndex, SetIndex>(PropertySpec{.name = "axis", .readsFirst = "arg_type"}),
    prop<GetBool>(PropertySpec{.name = "keep_dims", .readsFirst = "arg_type"}));

// Both properties are written through SetUint32Array.
constexpr auto kBatchToSpaceProperties = std::make_tuple(
    prop<GetArray, SetUint32Array>("block_size"), prop<GetArray, SetUint32Array>("crops"));

// Of the five uint32 properties only buffer_dim has a setter. mode's codes BLOCKING 0,
// NON_BLOCKING_LEFT 1 and NON_BLOCKING_RIGHT 2 are module constants.
constexpr auto kBufferProperties = std::make_tuple(
    prop<GetUint32>("buffer_size"), prop<GetUint32, SetUint32>("buffer_dim"),
    prop<GetUint32>("buffer_padding"), prop<GetUint32>("stride"), prop<GetUint32>("mode"));

// num_groups is getter-only; axis uses the Index kinds both ways, as ArgOp's axis does.
constexpr auto kChannelShuffleProperties =
    std::make_tuple(prop<GetUint32>("num_groups"), prop<GetIndex, SetIndex>("axis"));

// Here axis is a uint32, unlike the Index-kind axis of ArgOp and ChannelShuffleOp; all three
// properties are settable.
constexpr auto kCumSumProperties =
    std::make_tuple(prop<GetUint32, SetUint32>("axis"), prop<GetBool, SetBool>("exclusive"),
                    prop<GetBool, SetBool>("reverse"));

// block_size is written through SetUint32List, not the SetUint32Array that BatchToSpaceOp uses.
// mode has a setter, with DCR 0 and CRD 1 in kOrder.
constexpr auto kDepthToSpaceProperties = std::make_tuple(
    prop<GetArray, SetUint32List>("block_size"), prop<GetUint32, SetUint32>("mode"));

// GatherOp reads and writes axis as int32.
constexpr auto kGatherProperties = std::make_tuple(prop<GetInt32, SetInt32>("axis"));
// GatherElementsOp pairs a GetIndex getter with an int32 setter.
constexpr auto kGatherElementsProperties = std::make_tuple(prop<GetIndex, SetInt32>("axis"));
// batch_dims has no setter.
constexpr auto kGatherNdProperties = std::make_tuple(prop<GetIndex>("batch_dims"));

// Shared by GetSparseIndicesOp and GetSparseValuesOp; num_specified_elements is getter-only.
constexpr auto kSparsePartProperties = std::make_tuple(prop<GetUint32>("num_specified_elements"));

// CreateSparseOp passes no property list. Each Python name here must be spelt exactly as in its
// opClass entry, for example GatherNDOp, even though the op type text is GatherNd.
constexpr OpClassRow kRows[] = {
    opClassRow<ArgOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kArgProperties>(
        "ArgOp", "Class for representing a ArgOp"),
    opClassRow<BatchToSpaceOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kBatchToSpaceProperties>(
        "BatchToSpaceOp", "Class for representing a BatchToSpaceOp"),
    opClassRow<BufferOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kBufferProperties>(
        "BufferOp", "Class for representing a BufferOp"),
    opClassRow<ChannelShuffleOp, Bases<IrOp>, Inits<StandardInit>, kNoRows,
               kChannelShuffleProperties>("ChannelShuffleOp",
                                          "Class for representing a ChannelShuffleOp"),
    opClassRow<CreateSparseOp, Bases<IrOp>, Inits<StandardInit>>(
        "CreateSparseOp", "Class for representing a CreateSparseOp"),
    opClassRow<CumSumOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kCumSumProperties>(
        "CumSumOp", "Class for representing a CumSumOp"),
    opClassRow<DepthToSpaceOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kDepthToSpaceProperties>(
        "DepthToSpaceOp", "Class for representing a DepthToSpaceOp"),
    opClassRow<GatherOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kGatherProperties>(
        "GatherOp", "Class for representing a GatherOp"),
    opClassRow<GatherElementsOp, Bases<IrOp>, Inits<StandardInit>, kNoRows,
               kGatherElementsProperties>("GatherElementsOp",
                                          "Class for representing a GatherElementsOp"),
    opClassRow<GatherNDOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kGatherNdProperties>(
        "GatherNDOp", "Class for representing a GatherNDOp"),
    opClassRow<GetSparseIndicesOp, Bases<IrOp>, Inits<StandardInit>, kNoRows,
               kSparsePartProperties>("GetSparseIndicesOp",
                                      "Class for representing a GetSparseIndicesOp"),
    opClassRow<GetSparseValuesOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kSparsePartProperties>(
        "GetSparseValuesOp", "Class for representing a GetSparseValuesOp"),
};

// Registers these twelve rows with the shared family list at static initialization.
const OpClassFamily family(kRows);

}  // namespace index_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
