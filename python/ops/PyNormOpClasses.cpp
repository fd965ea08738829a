// Rows of the normalisation op classes.
#include "ops/elementwise/LrnOp.hpp"
#include "ops/elementwise/NormOps.hpp"
#include "ops/elementwise/ReduceOps.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace norm_classes {

using namespace ops;

// Both GroupNormOp properties are settable: epsilon as a float, group as a uint32.
constexpr auto kGroupNormProperties =
    std::make_tuple(prop<GetFloat, SetFloat>("epsilon"), prop<GetUint32, SetUint32>("group"));

// normalize_variance is the op's bool; the setter takes 0 to 255 as the op's other codes do.
constexpr auto kInstanceNormProperties = std::make_tuple(
    prop<GetUint32, SetUint32>("mode"), prop<GetUint32, SetUint32>("region"),
    prop<GetFloat, SetFloat>("epsilon"), prop<GetBool, SetUint8AsBool>("normalize_variance"));

// L2NormOp exposes both a single axis, through the Index kinds, and an axes array written through
// SetUint32Array.
constexpr auto kL2NormProperties =
    std::make_tuple(prop<GetIndex, SetIndex>("axis"), prop<GetArray, SetUint32Array>("axes"),
                    prop<GetFloat, SetFloat>("epsilon"));

// Used only by LayerNormOp; axes is read and written as int32 arrays.
constexpr auto kAxesEpsilonProperties = std::make_tuple(prop<GetInt32Array, SetInt32Array>("axes"),
                                                        prop<GetFloat, SetFloat>("epsilon"));

// RMSNormOp keeps "axes" as the runtime reads them: UINT_32.
constexpr auto kRmsNormProperties = std::make_tuple(prop<GetInt32Array, SetUint32Array>("axes"),
                                                    prop<GetFloat, SetFloat>("epsilon"));

// radius is the only LrnOp property without a setter. region's codes ACROSS_CHANNEL 0 and
// WITHIN_CHANNEL 1 are module constants.
constexpr auto kLrnProperties =
    std::make_tuple(prop<GetFloat, SetFloat>("alpha"), prop<GetFloat, SetFloat>("beta"),
                    prop<GetFloat, SetFloat>("bias"), prop<GetInt32>("radius"),
                    prop<GetUint32, SetUint32>("region"));

// axes is written through SetTensor, as ReshapeOp's shape is; keep_dims is getter-only.
constexpr auto kMomentsProperties =
    std::make_tuple(prop<GetInt32Array, SetTensor>("axes"), prop<GetBool>("keep_dims"));

// BatchnormOp lists InitFrom<std::string> before StandardInit. InstanceNormOp is exposed as
// InstancenormOp, the spelling its opClass entry uses, because defineOpClasses only places a row
// whose name matches exactly.
constexpr OpClassRow kRows[] = {
    opClassRow<BatchnormOp, Bases<IrOp>, Inits<InitFrom<std::string>, StandardInit>>(
        "BatchnormOp", "Class for representing a BatchnormOp"),
    opClassRow<GroupNormOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kGroupNormProperties>(
        "GroupNormOp", "Class for representing a GroupNormOp"),
    opClassRow<InstanceNormOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kInstanceNormProperties>(
        "InstancenormOp", "Class for representing a InstancenormOp"),
    opClassRow<L2NormOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kL2NormProperties>(
        "L2NormOp", "Class for representing a L2NormOp"),
    opClassRow<LayerNormOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kAxesEpsilonProperties>(
        "LayerNormOp", "Class for representing a LayerNormOp"),
    opClassRow<LrnOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kLrnProperties>(
        "LrnOp", "Class for representing a LrnOp"),
    opClassRow<MomentsOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kMomentsProperties>(
        "MomentsOp", "Class for representing a MomentsOp"),
    opClassRow<RMSNormOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kRmsNormProperties>(
        "RMSNormOp", "Class for representing a RMSNormOp"),
};

// Registers these eight rows with the shared family list at static initialization.
const OpClassFamily family(kRows);

}  // namespace norm_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
