// Rows of the detection op classes: box transforms, non-maximum suppression, detection output
// and region proposals.
#include "ops/detection/BoxTransformOps.hpp"
#include "ops/detection/DetectionOutputOps.hpp"
#include "ops/detection/NmsOps.hpp"
#include "ops/detection/ProposalOps.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace detection_classes {

using namespace ops;

// AxisAlignedBboxTransformOp's one property pairs the getter kind GetArray with the setter kind
// SetFloatList, so reading and writing weights use different conversions.
constexpr auto kBboxTransformProperties = std::make_tuple(prop<GetArray, SetFloatList>("weights"));

// All four scale properties list a getter only, in the y, x, h, w order of the
// IR_OP_BOX_DECODER_PARAM_* constants in kOrder.
constexpr auto kBoxDecoderProperties =
    std::make_tuple(prop<GetFloat>("scale_y"), prop<GetFloat>("scale_x"), prop<GetFloat>("scale_h"),
                    prop<GetFloat>("scale_w"));

// Three of these six carry a setter: score_threshold, pre_nms_limit and sigma. nms_kernel_method
// is read as int32; its codes HARD 0, LINEAR 1 and GAUSSIAN 2 are module constants.
constexpr auto kBoxWithNmsLimitProperties = std::make_tuple(
    prop<GetInt32>("nms_kernel_method"), prop<GetFloat>("nms_score_threshold"),
    prop<GetFloat, SetFloat>("score_threshold"), prop<GetInt32, SetInt32>("pre_nms_limit"),
    prop<GetFloat>("iou_threshold"), prop<GetFloat, SetFloat>("sigma"));

// All three properties are uint32 with a setter.
constexpr auto kCollectRpnProposalsProperties = std::make_tuple(
    prop<GetUint32, SetUint32>("rpn_min_level"), prop<GetUint32, SetUint32>("rpn_max_level"),
    prop<GetUint32, SetUint32>("post_nms_top"));

// Of these thirteen properties, only delta_scaling_factors has a setter. kOrder also lists
// constants for priorbox_data and priorbox_center_size_data, which get no property here.
constexpr auto kDetectionOutputProperties =
    std::make_tuple(prop<GetFloatList, SetFloatList>("delta_scaling_factors"),
                    prop<GetFloat>("confidence_threshold"), prop<GetFloat>("iou_threshold"),
                    prop<GetUint32>("nms_type"), prop<GetIndex>("background_class_idx"),
                    prop<GetBool>("use_bg_in_nms"), prop<GetBool>("output_background"),
                    prop<GetBool>("share_location"), prop<GetFloat>("nms_eta"),
                    prop<GetInt32>("detection_limit"), prop<GetBool>("variance_encoded_in_target"),
                    prop<GetStr>("code_type"), prop<GetInt32>("keep_top_k"));

// All four properties are uint32 with a setter.
constexpr auto kDistributeFpnProposalsProperties = std::make_tuple(
    prop<GetUint32, SetUint32>("roi_max_level"), prop<GetUint32, SetUint32>("roi_min_level"),
    prop<GetUint32, SetUint32>("roi_canonical_scale"),
    prop<GetUint32, SetUint32>("roi_canonical_level"));

// A PropertySpec carrying IR_ATTR_USAGE_LEGACY in place of a bare name. It is used only by
// GenerateProposalsOp's correct_transform_coords; every other property in this file is named by a
// plain string.
constexpr PropertySpec kLegacyCorrectTransformCoords{"correct_transform_coords",
                                                     IrAttrUsageType::IR_ATTR_USAGE_LEGACY};

// Settable: img_size_ratio, the legacy correct_transform_coords and bbox_xform_clip. min_size,
// both limits and iou_threshold list a getter only.
constexpr auto kGenerateProposalsProperties = std::make_tuple(
    prop<GetArray, SetFloatList>("img_size_ratio"), prop<GetFloat>("min_size"),
    prop<GetUint32>("pre_nms_limit"), prop<GetUint32>("post_nms_limit"),
    prop<GetFloat>("iou_threshold"), prop<GetBool, SetBool>(kLegacyCorrectTransformCoords),
    prop<GetBool, SetBool>("bbox_xform_clip"));

// Each MultiClassNmsOp property lists a getter only.
constexpr auto kMultiClassNmsProperties =
    std::make_tuple(prop<GetFloat>("iou_threshold"), prop<GetFloat>("score_threshold"),
                    prop<GetFloat>("soft_nms_sigma"), prop<GetUint32>("max_total_detections"),
                    prop<GetUint32>("max_detections_per_class"));

// Each CombinedNmsOp property lists a getter only.
constexpr auto kCombinedNmsProperties =
    std::make_tuple(prop<GetUint32>("max_boxes_per_class"), prop<GetUint32>("max_total_boxes"),
                    prop<GetFloat>("iou_threshold"), prop<GetFloat>("score_threshold"),
                    prop<GetBool>("pad_per_class"), prop<GetBool>("clip_boxes"));

// Getter-only; max_boxes_selected is read with the Index kind, not as uint32.
constexpr auto kNonMaxSuppressionProperties =
    std::make_tuple(prop<GetFloat>("iou_threshold"), prop<GetFloat>("score_threshold"),
                    prop<GetIndex>("max_boxes_selected"));

// Fixes what every row in this file shares: IrOp as base, StandardInit as the one constructor, and
// no methods. Each kRows entry then names only the op type, its properties and its texts.
template <class T, const auto& Properties = kNoRows>
constexpr OpClassRow row(const char* pythonName, const char* docstring) {
  // kNoRows fills the slot that ReshapeOp's row in PyLayoutOpClasses.cpp uses for methods.
  // Properties is a reference template parameter, so it must name an object with static storage,
  // such as the constexpr tuples above. The default serves BatchPermutationOp.
  return opClassRow<T, Bases<IrOp>, Inits<StandardInit>, kNoRows, Properties>(pythonName,
                                                                              docstring);
}

// Each pythonName must match an opClass entry of kOrder in PyOpClasses.cpp. The class's place in
// the module comes from kOrder, not from this array. A row with no such entry makes
// defineOpClasses throw.
constexpr OpClassRow kRows[] = {
    row<AxisAlignedBboxTransformOp, kBboxTransformProperties>(
        "AxisAlignedBboxTransformOp", "Class for representing a AxisAlignedBboxTransformOp"),
    row<BatchPermutationOp>("BatchPermutationOp", "Class for representing a BatchPermutationOp"),
    row<BoxDecoderOp, kBoxDecoderProperties>("BoxDecoderOp",
                                             "Class for representing a BoxDecoderOp"),
    row<BoxWithNmsLimitOp, kBoxWithNmsLimitProperties>(
        "BoxWithNmsLimitOp", "Class for representing a BoxWithNmsLimitOp"),
    row<CollectRpnProposalsOp, kCollectRpnProposalsProperties>(
        "CollectRpnProposalsOp", "Class for representing a CollectRpnProposalsOp"),
    row<DetectionOutputOp, kDetectionOutputProperties>(
        "DetectionOutputOp", "Class for representing a DetectionOutputOp"),
    row<DistributeFpnProposalsOp, kDistributeFpnProposalsProperties>(
        "DistributeFpnProposalsOp", "Class for representing a DistributeFpnProposalsOp"),
    row<GenerateProposalsOp, kGenerateProposalsProperties>(
        "GenerateProposalsOp", "Class for representing a GenerateProposalsOp"),
    row<MultiClassNmsOp, kMultiClassNmsProperties>("MultiClassNmsOp",
                                                   "Class for representing a MultiClassNmsOp"),
    row<CombinedNmsOp, kCombinedNmsProperties>("CombinedNmsOp",
                                               "Class for representing a CombinedNmsOp"),
    row<NonMaxSuppressionOp, kNonMaxSuppressionProperties>(
        "NonMaxSuppressionOp", "Class for representing a NonMaxSuppressionOp"),
};

// The constructor appends kRows to the shared family list during static initialization; nothing
// reads this object afterwards.
const OpClassFamily family(kRows);

}  // namespace detection_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
