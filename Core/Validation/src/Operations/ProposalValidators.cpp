// Validators of the region-proposal op types: "GenerateProposals", and the pyramid op types
// "CollectRpnProposals" (fixed slots: the regions of up to five levels in in[0] to in[4], their
// scores in in[5] to in[9]) and "DistributeFpnProposals" (the restoring indices in out[0], one
// region output per level from out[1] on), whose tensor counts follow a range of levels.
#include <algorithm>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

// GenerateProposals.
constexpr char kDeltasDim[] = "Incorrect in[1] dimension at index %u. Expected %u but got %u.\n";
// The expected anchor count (in[0] dimension 3) is printed first, then in[2] dimension 0.
constexpr char kAnchorCount[] = "Num anchors does not match between in[0] and in[2]. %u != %u.\n";
constexpr char kAnchorWidth[] = "Incorrect in[2] dimension at index 1. Expected 4 but got %u.\n";
constexpr char kImageBatch[] = "Batch does not match between in[0] and in[3]. %u != %u.\n";
constexpr char kImageWidth[] = "Incorrect in[3] dimension at index 1. Expected 2 but got %u.\n";
// The first argument is the output index, 1 or 2, whose dimension 0 differs from the proposal
// count of out[0].
constexpr char kBoxCount[] = "Num boxes does not match between out[0] and out[%u]. %u != %u.\n";
constexpr char kBoxWidth[] = "Incorrect out[1] dimension at index 1. Expected 4 but got %u.\n";

// CollectRpnProposals.
constexpr char kRegionWidth[] =
    "Incorrect input[%u] dimension at index 1. Expected 5 but got %u.\n";
// Used for the score inputs in[5] to in[9]; each is compared with the rows of its region input.
constexpr char kScoreRows[] = "Incorrect input[%u] dimension at index 0. Expected %u but got %u.\n";
constexpr char kRpnMaxBelowMin[] =
    "Invalid rpn_max_level. Expected rpn_max_level %u >= rpn_min_level %u.\n";
// The expected count is the difference of the levels. For example, levels 2 to 6 expect 4 region
// inputs besides in[0].
constexpr char kRegionInputs[] =
    "Invalid number of RoI inputs %u. Expected rpn_max_level %u - rpn_min_level %u.\n";
constexpr char kScoreInputs[] =
    "Invalid number of RoI probability inputs %u. Expected rpn_max_level %u - rpn_min_level %u.";
constexpr char kCollectedRows[] =
    "Incorrect output[0] dimension at index 0. Expected %u but got %u.\n";
constexpr char kCollectedWidth[] =
    "Incorrect output[0] dimension at index 1. Expected 5 but got %u.\n";

// DistributeFpnProposals ("rpn_max_level" in the texts of the roi levels is the texts' own).
constexpr char kRoisWidth[] =
    "Incorrect input[0] dimension at index 1. Expected 4 or 5 but got %u.\n";
constexpr char kRoiMaxBelowMin[] =
    "Invalid rpn_max_level. Expected roi_max_level %u >= roi_min_level %u.\n";
constexpr char kIndexRows[] = "Incorrect output[0] dimension at index 0. Expected %u but got %u.\n";
constexpr char kLevelWidth[] =
    "Incorrect Output[%u] dimension at index 1. Expected %u but got %u.\n";
constexpr char kLevelOutputs[] =
    "Invalid number of RoI FPN outputs %u. Expected rpn_max_level %u - rpn_min_level %u.\n";
constexpr char kIndexOutOfRange[] =
    "Output[0] value %u at index %u is out of range. Expected to be in range [0, %u].\n";
// Reported when P is below 2, where no index can pass.
constexpr char kIndexRangeEmpty[] =
    "Output[0] value %u at index %u is out of range. The range [0, P - 2] is empty for P = %u.\n";

// An optional UINT_32 level param whose value lies in [low, high]; `fallback` when absent.
uint32_t levelParam(ValidatorSteps& v, const char* name, uint32_t low, uint32_t high,
                    uint32_t fallback) {
  // When the param is absent, the fallback is returned with no range check.
  if (!v.optionalParam(name).scalar(ZIL_DATATYPE_UINT_32).present()) return fallback;
  const uint32_t level = v.u32();
  // An out-of-range level is reported but still returned, so later checks compare with it.
  v.value(level >= low && level <= high, static_cast<int32_t>(level));
  return level;
}

// The restoring indices of DistributeFpnProposals (out[0], the current tensor), when it has
// data: each below P - 1 with P = levels x regions, counted without wrapping.
void checkRestoringIndices(ValidatorSteps& v, uint32_t levels, uint32_t regions) {
  // Nothing is checked after an earlier failure, for zero regions, or for an out[0] without data.
  if (!v || regions == 0 || getTensorRawData(v.tensor()) == nullptr) return;
  const TensorValues<uint32_t> indices = v.values<uint32_t>();
  // The product is taken in 64 bits so levels × regions cannot wrap. For example, 4 levels and
  // 1000 regions give 4000 positions, and each index must be at most 3998.
  const uint64_t positions = static_cast<uint64_t>(levels) * regions;
  for (uint32_t i = 0; v && i < indices.size(); ++i) {
    // With 1 level and 1 region, positions is 1 and every index fails. The loop stops at the first
    // failure because it tests v.
    if (positions < 2) {
      v.fail(kIndexRangeEmpty, indices[i], i, static_cast<uint32_t>(positions));
    } else if (indices[i] > positions - 2) {
      v.fail(kIndexOutOfRange, indices[i], i, static_cast<uint32_t>(positions - 2));
    }
  }
}

}  // namespace

// Sizes taken from in[0] (batch at dimension 0, anchors at dimension 3) tie in[1] to in[3]. The
// proposal count read from out[0] ties out[1] and out[2].
ValidationStatus validateGenerateProposalsOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::GenerateProposals);
  v.section(Section::Input).count(4);
  v.mandatory(0).rank(4);
  const uint32_t batch = tensorDim(v.in(0), 0);
  const uint32_t anchors = tensorDim(v.in(0), 3);
  v.mandatory(1).rank(4);
  // in[1] copies dimensions 0 to 2 of in[0], and its dimension 3 is 4 × anchors. For example, 3
  // anchors expect 12.
  for (uint32_t i = 0; v && i < 4; ++i) {
    const uint32_t expected = i < 3 ? tensorDim(v.in(0), i) : 4 * anchors;
    v.check(tensorDim(v.in(1), i) == expected, kDeltasDim, i, expected, tensorDim(v.in(1), i));
  }
  // in[2] is one row of 4 per anchor and has the data type of in[0].
  v.mandatory(2).rank(2).sameDataType(v.in(0), v.in(2));
  v.check(tensorDim(v.in(2), 0) == anchors, kAnchorCount, anchors, tensorDim(v.in(2), 0));
  v.check(tensorDim(v.in(2), 1) == 4, kAnchorWidth, tensorDim(v.in(2), 1));
  // in[3] is one row of 2 per batch item and has the data type of in[2].
  v.mandatory(3).rank(2).sameDataType(v.in(3), v.in(2));
  v.check(tensorDim(v.in(3), 0) == batch, kImageBatch, batch, tensorDim(v.in(3), 0));
  v.check(tensorDim(v.in(3), 1) == 2, kImageWidth, tensorDim(v.in(3), 1));

  // Two mandatory params ("img_size_ratio", "iou_threshold") plus up to four optional ones make
  // the bounds 2 and 6.
  v.section(Section::Param).countBetween(2, 6);
  v.mandatoryParam("img_size_ratio").tensorParam().dataType({ZIL_DATATYPE_FLOAT_32}).rank(1);
  v.optionalParam("min_size").scalar(ZIL_DATATYPE_FLOAT_32);
  v.optionalParam("pre_nms_limit").scalar(ZIL_DATATYPE_UINT_32);
  v.optionalParam("post_nms_limit").scalar(ZIL_DATATYPE_UINT_32);
  v.mandatoryParam("iou_threshold").scalar(ZIL_DATATYPE_FLOAT_32);
  v.optionalParam("bbox_xform_clip").scalar(ZIL_DATATYPE_BOOL_8);
  v.foundParams();

  v.section(Section::Output).count(3);
  // The length of out[0] is the proposal count that out[1] and out[2] must repeat.
  v.mandatory(0).rank(1).sameDataType(v.in(0), v.out(0));
  const uint32_t proposals = tensorDim(v.out(0), 0);
  v.mandatory(1).rank(2).sameDataType(v.in(3), v.out(1));
  v.check(tensorDim(v.out(1), 0) == proposals, kBoxCount, 1u, proposals, tensorDim(v.out(1), 0));
  v.check(tensorDim(v.out(1), 1) == 4, kBoxWidth, tensorDim(v.out(1), 1));
  // out[2] must be INT_32.
  v.mandatory(2).rank(1).dataType({ZIL_DATATYPE_INT_32});
  v.check(tensorDim(v.out(2), 0) == proposals, kBoxCount, 2u, proposals, tensorDim(v.out(2), 0));
  return v.result();
}

// Params are read before inputs because the level range sets how many region and score inputs must
// be present.
ValidationStatus validateCollectRpnProposalsOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::CollectRpnProposals);
  v.section(Section::Param).countBetween(0, 3);
  // Both levels lie in [2, 6] and default to 2 and 6, giving 4 optional region slots by default.
  const uint32_t minLevel = levelParam(v, "rpn_min_level", 2, 6, 2);
  const uint32_t maxLevel = levelParam(v, "rpn_max_level", 2, 6, 6);
  v.check(maxLevel >= minLevel, kRpnMaxBelowMin, maxLevel, minLevel);
  // 2000 is the cap on collected rows when "post_nms_top" is absent.
  uint32_t postNmsTop = 2000;
  if (v.optionalParam("post_nms_top").scalar(ZIL_DATATYPE_UINT_32).present()) postNmsTop = v.u32();
  v.foundParams();

  // Regions and scores come in pairs of slots, hence only even counts from 2 to 10.
  v.section(Section::Input).countIn({2, 4, 6, 8, 10});
  v.mandatory(0).rank(2);
  v.check(tensorDim(v.in(0), 1) == 5, kRegionWidth, 0u, tensorDim(v.in(0), 1));
  // The row total is summed in 64 bits over in[0] and each present region input.
  uint64_t regions = tensorDim(v.in(0), 0);
  uint32_t regionInputs = 0;
  for (uint32_t k = 1; v && k <= 4; ++k) {
    // Slots 1 to 4 are optional. An absent slot is skipped and adds no rows.
    if (!v.optional(k).rank(2).present()) continue;
    v.check(tensorDim(v.in(k), 1) == 5, kRegionWidth, k, tensorDim(v.in(k), 1));
    v.sameDataType(v.in(0), v.in(k));
    regions += tensorDim(v.in(k), 0);
    ++regionInputs;
  }
  // For example, "rpn_min_level" 3 and "rpn_max_level" 5 need exactly 2 region inputs besides
  // in[0].
  v.check(regionInputs == maxLevel - minLevel, kRegionInputs, regionInputs, maxLevel, minLevel);
  // With fewer than six inputs there is no in[5]: the mandatory check refuses it as absent.
  v.mandatory(5).rank(1);
  v.check(tensorDim(v.in(5), 0) == tensorDim(v.in(0), 0), kScoreRows, 5u, tensorDim(v.in(0), 0),
          tensorDim(v.in(5), 0));
  uint32_t scoreInputs = 0;
  for (uint32_t k = 6; v && k <= 9; ++k) {
    if (!v.optional(k).rank(1).present()) continue;
    v.sameDataType(v.in(5), v.in(k));
    // Score slot k pairs with region slot k - 5, and its length is compared only when that region
    // is present.
    if (ValidatorSteps::isPresent(v.in(k - 5))) {
      v.check(tensorDim(v.in(k), 0) == tensorDim(v.in(k - 5), 0), kScoreRows, k,
              tensorDim(v.in(k - 5), 0), tensorDim(v.in(k), 0));
    }
    ++scoreInputs;
  }
  // Each present region input needs a present score input, counted the same way.
  v.check(scoreInputs == regionInputs, kScoreInputs, scoreInputs, maxLevel, minLevel);

  v.section(Section::Output).count(1);
  v.mandatory(0).rank(2);
  // Expected rows are the region total capped by "post_nms_top". For example, in[0] with 800 rows
  // and in[1] with 700 rows under the default cap expect 1500.
  const auto expected = static_cast<uint32_t>(std::min<uint64_t>(regions, postNmsTop));
  v.check(tensorDim(v.out(0), 0) == expected, kCollectedRows, expected, tensorDim(v.out(0), 0));
  v.check(tensorDim(v.out(0), 1) == 5, kCollectedWidth, tensorDim(v.out(0), 1));
  return v.result();
}

ValidationStatus validateDistributeFpnProposalsOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::DistributeFpnProposals);
  v.section(Section::Input).count(1);
  v.mandatory(0).rank(2);
  // The region count and the width (4 or 5) bind out[0] and every level output below.
  const uint32_t regions = tensorDim(v.in(0), 0);
  const uint32_t width = tensorDim(v.in(0), 1);
  v.check(width == 4 || width == 5, kRoisWidth, width);

  v.section(Section::Param).countBetween(0, 4);
  // Both levels lie in [2, 5] and default to 2 and 5.
  const uint32_t minLevel = levelParam(v, "roi_min_level", 2, 5, 2);
  const uint32_t maxLevel = levelParam(v, "roi_max_level", 2, 5, 5);
  v.check(maxLevel >= minLevel, kRoiMaxBelowMin, maxLevel, minLevel);
  v.optionalParam("roi_canonical_scale").scalar(ZIL_DATATYPE_UINT_32);
  v.optionalParam("roi_canonical_level").scalar(ZIL_DATATYPE_UINT_32);
  v.foundParams();
  if (!v) return v.result();  // the level range below is known to be ordered
  // For example, levels 2 to 5 give 4 levels and so 5 outputs.
  const uint32_t levels = maxLevel - minLevel + 1;

  // out[0] holds the restoring indices, followed by one region output per level.
  v.section(Section::Output).count(levels + 1);
  // Either integer type passes. checkRestoringIndices reads the values as uint32_t.
  v.mandatory(0).rank(1).dataType({ZIL_DATATYPE_INT_32, ZIL_DATATYPE_UINT_32});
  v.check(tensorDim(v.out(0), 0) == regions, kIndexRows, regions, tensorDim(v.out(0), 0));
  checkRestoringIndices(v, levels, regions);
  // The first level output is mandatory; each other level output must match its width and data
  // type.
  v.mandatory(1).rank(2);
  v.check(tensorDim(v.out(1), 1) == width, kLevelWidth, 1u, width, tensorDim(v.out(1), 1));
  uint32_t levelOutputs = 0;
  // Slots 2 to 4 are optional, and each present one counts toward the level outputs.
  for (uint32_t k = 2; v && k <= 4; ++k) {
    if (!v.optional(k).rank(2).present()) continue;
    v.check(tensorDim(v.out(k), 1) == width, kLevelWidth, k, width, tensorDim(v.out(k), 1));
    v.sameDataType(v.out(1), v.out(k));
    ++levelOutputs;
  }
  // Outputs beyond out[1] must equal the level difference. For example, levels 2 to 5 need out[2]
  // to out[4].
  v.check(levelOutputs == maxLevel - minLevel, kLevelOutputs, levelOutputs, maxLevel, minLevel);
  return v.result();
}
