// Rows of the shape-moving op classes: Squeeze, ExpandDims, Split, Pack, Unpack, StridedSlice,
// Tile and Expand.
#include "ops/layout/SplitOps.hpp"
#include "ops/layout/SqueezeOps.hpp"
#include "ops/layout/StridedSliceOp.hpp"
#include "ops/layout/TileOps.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace shape_classes {

using namespace ops;

// Shared by ExpandDimsOp and SqueezeOp. axes is read as an array and set through SetUint32Array,
// not the list setter that TileOp's multiples use.
constexpr auto kAxesProperties = std::make_tuple(prop<GetArray, SetUint32Array>("axes"));
// Used only by PackOp; UnpackOp and SplitOp spell out their own axis entry because they add
// further properties.
constexpr auto kAxisProperties = std::make_tuple(prop<GetIndex, SetIndex>("axis"));

// Read-only, as a signed 32-bit array.
constexpr auto kExpandProperties = std::make_tuple(prop<GetInt32Array>("shape"));

// The only method list in this file, given to SplitOp alone.
constexpr auto kSplitMethods =
    std::make_tuple(method("convert_sizes_to_indices", &SplitOp::convert_sizes_to_indices));
constexpr auto kSplitProperties =
    std::make_tuple(prop<GetIndex, SetIndex>("axis"), prop<GetArray>("split_index"));

// ranges is read as a signed 32-bit array and set from a tensor; the four masks are read-only.
constexpr auto kStridedSliceProperties = std::make_tuple(
    prop<GetInt32Array, SetTensor>("ranges"), prop<GetUint32>("begin_mask"),
    prop<GetUint32>("end_mask"), prop<GetUint32>("shrink_axes"), prop<GetUint32>("new_axes_mask"));

constexpr auto kTileProperties = std::make_tuple(prop<GetArray, SetUint32List>("multiples"));

// num is read through the index getter yet written as an unsigned 32-bit integer, and carries the
// legacy usage; the designated initializer names both fields of PropertySpec.
constexpr auto kUnpackProperties =
    std::make_tuple(prop<GetIndex, SetIndex>("axis"),
                    prop<GetIndex, SetUint32>(PropertySpec{
                        .name = "num", .usage = IrAttrUsageType::IR_ATTR_USAGE_LEGACY}));

// Every row takes StandardInit and IrOp as sole base; SplitOp alone fills the method slot with
// something other than kNoRows.
constexpr OpClassRow kRows[] = {
    opClassRow<ExpandOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kExpandProperties>(
        "ExpandOp", "Class for representing a ExpandOp"),
    opClassRow<ExpandDimsOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kAxesProperties>(
        "ExpandDimsOp", "Class for representing a ExpandDimsOp"),
    opClassRow<PackOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kAxisProperties>(
        "PackOp", "Class for representing a PackOp"),
    opClassRow<SplitOp, Bases<IrOp>, Inits<StandardInit>, kSplitMethods, kSplitProperties>(
        "SplitOp", "Class for representing a SplitOp"),
    opClassRow<SqueezeOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kAxesProperties>(
        "SqueezeOp", "Class for representing a SqueezeOp"),
    opClassRow<StridedSliceOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kStridedSliceProperties>(
        "StridedSliceOp", "Class for representing a StridedSliceOp"),
    opClassRow<TileOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kTileProperties>(
        "TileOp", "Class for representing a TileOp"),
    opClassRow<UnpackOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kUnpackProperties>(
        "UnpackOp", "Class for representing an UnpackOp"),
};

// Built during static initialization from kRows, the table's only use in this file.
const OpClassFamily family(kRows);

}  // namespace shape_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
