// Rows of the recurrent op classes. The variants register no property of their own: those of
// GruOp and LstmOp take any op of their class or a derived one.
#include "ops/recurrent/GruOps.hpp"
#include "ops/recurrent/LstmOps.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace recurrent_classes {

using namespace ops;

// Attached to the legacy-named properties below through the brace form, which pairs a name with a
// usage; the other entries pass a name alone.
constexpr IrAttrUsageType kLegacy = IrAttrUsageType::IR_ATTR_USAGE_LEGACY;

// Every GRU property except hidden_size has a setter; the three activation names carry the legacy
// usage.
constexpr auto kGruProperties = std::make_tuple(
    prop<GetUint32, SetUint32>("direction"), prop<GetUint32, SetUint32>("linear_before_reset"),
    prop<GetBool, SetBool>("time_major"), prop<GetUint32>("hidden_size"),
    prop<GetStr, SetStr>("h_0_input_name"), prop<GetStr, SetStr>({"activation", kLegacy}),
    prop<GetStr, SetStr>({"gate_activation", kLegacy}),
    prop<GetStr, SetStr>({"rec_gate_activation", kLegacy}));

// hidden_size is again the only read-only entry. hidden_state_offset is the one signed integer,
// and the two legacy names are sequence_continuation_name and x_static_name.
constexpr auto kLstmProperties = std::make_tuple(
    prop<GetUint32, SetUint32>("direction"), prop<GetFloat, SetFloat>("cell_clip_threshold"),
    prop<GetFloat, SetFloat>("output_clip_threshold"), prop<GetBool, SetBool>("time_major"),
    prop<GetFloat, SetFloat>("input_gate_qscale"), prop<GetFloat, SetFloat>("forget_gate_qscale"),
    prop<GetFloat, SetFloat>("cell_gate_qscale"), prop<GetFloat, SetFloat>("output_gate_qscale"),
    prop<GetInt32, SetInt32>("hidden_state_offset"),
    prop<GetFloat, SetFloat>("hidden_state_qscale"), prop<GetUint32>("hidden_size"),
    prop<GetBool, SetBool>("reset_state_at_time_step_0"), prop<GetStr, SetStr>("h_0_input_name"),
    prop<GetStr, SetStr>("c_0_input_name"),
    prop<GetStr, SetStr>({"sequence_continuation_name", kLegacy}),
    prop<GetStr, SetStr>({"x_static_name", kLegacy}));

// The two variant rows end after their init list, passing neither methods nor properties, and put
// their base ahead of IrOp in Bases.
constexpr OpClassRow kRows[] = {
    opClassRow<GruOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kGruProperties>(
        "GruOp", "Class for representing a GruOp"),
    opClassRow<LstmOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kLstmProperties>(
        "LstmOp", "Class for representing a LstmOp"),
    opClassRow<MergedWeightsGruOp, Bases<GruOp, IrOp>, Inits<StandardInit>>(
        "MergedWeightsGruOp", "Class for representing a MergedWeightsGruOp"),
    opClassRow<RolledLstmOp, Bases<LstmOp, IrOp>, Inits<StandardInit>>(
        "RolledLstmOp", "Class for representing a RolledLstmOp"),
};

// Built during static initialization from kRows; the anonymous namespace keeps this family apart
// from the same-named objects of the other op-class files.
const OpClassFamily family(kRows);

}  // namespace recurrent_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
