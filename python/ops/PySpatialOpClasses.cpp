// Rows of PadOp, ResizeOp, SpaceToBatchOp, SpaceToDepthOp and STFTOp.
#include "ops/conv/PadOp.hpp"
#include "ops/conv/ResizeOp.hpp"
#include "ops/conv/STFTOp.hpp"
#include "ops/conv/SpaceToBlockOps.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace spatial_classes {

using namespace ops;

// pad_amount is read as a signed 32-bit array but set through SetInt32ArrayAsUint32; the constant
// value and scheme have plain setters.
constexpr auto kPadProperties = std::make_tuple(
    prop<GetInt32Array, SetInt32ArrayAsUint32>("pad_amount"),
    prop<GetFloat, SetFloat>("pad_constant_value"), prop<GetUint32, SetUint32>("scheme"));

// The first six entries have setters; the three scale_* values are read-only.
constexpr auto kResizeProperties = std::make_tuple(
    prop<GetBool, SetBool>("exclude_outside"), prop<GetBool, SetBool>("antialias"),
    prop<GetUint32, SetUint32>("transformation_mode"),
    prop<GetUint32, SetUint32>("interpolation_mode"), prop<GetUint32, SetUint32>("nearest_mode"),
    prop<GetFloat, SetFloat>("cubic_coeff"), prop<GetFloat>("scale_depth"),
    prop<GetFloat>("scale_height"), prop<GetFloat>("scale_width"));

// Both arrays are set through SetUint32Array, whereas SpaceToDepthOp's block_size uses the list
// setter.
constexpr auto kSpaceToBatchProperties = std::make_tuple(
    prop<GetArray, SetUint32Array>("block_size"), prop<GetArray, SetUint32Array>("pad_amount"));

// A named spec pairing data_format with the legacy usage, used by the SpaceToDepthOp list below.
constexpr PropertySpec kLegacyDataFormat{"data_format", IrAttrUsageType::IR_ATTR_USAGE_LEGACY};

constexpr auto kSpaceToDepthProperties =
    std::make_tuple(prop<GetArray, SetUint32List>("block_size"), prop<GetUint32, SetUint32>("mode"),
                    prop<GetStr, SetStr>(kLegacyDataFormat));

// All three are read-only: onesided as a flag, and the frame step and length as unsigned 32-bit
// integers.
constexpr auto kStftProperties = std::make_tuple(
    prop<GetBool>("onesided"), prop<GetUint32>("frame_step"), prop<GetUint32>("frame_length"));

// Every row here takes StandardInit, kNoRows for methods and its own property list, with IrOp as
// sole base.
constexpr OpClassRow kRows[] = {
    opClassRow<PadOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kPadProperties>(
        "PadOp", "Class for representing a PadOp"),
    opClassRow<ResizeOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kResizeProperties>(
        "ResizeOp", "Class for representing a ResizeOp"),
    opClassRow<SpaceToBatchOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kSpaceToBatchProperties>(
        "SpaceToBatchOp", "Class for representing a SpaceToBatchOp"),
    opClassRow<SpaceToDepthOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kSpaceToDepthProperties>(
        "SpaceToDepthOp", "Class for representing a SpaceToDepthOp"),
    opClassRow<STFTOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kStftProperties>(
        "STFTOp", "Class for representing an STFTOp"),
};

// Built during static initialization from kRows, the table's only use in this file.
const OpClassFamily family(kRows);

}  // namespace spatial_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
