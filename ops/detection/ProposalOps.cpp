/*
 * Registers the three region-proposal ops, fills in their attribute defaults and derives their
 * output shapes and types. GenerateProposals' shapes depend only on its two limits.
 * CollectRpnProposals checks that its inputs come in pairs matching the level range, then sums the
 * region counts of the first half and caps the sum at "post_nms_top". DistributeFpnProposals'
 * output count comes from outputCount, which both inferOutputShapes and populateOutputAxisFormats
 * use, so the two agree.
 */
#include "ops/detection/ProposalOps.hpp"

#include <algorithm>
#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration generateProposalsRegistration(GenerateProposalsOp::kType,
                                                   &GenerateProposalsOp::create);
const OpRegistration collectRpnProposalsRegistration(CollectRpnProposalsOp::kType,
                                                     &CollectRpnProposalsOp::create);
const OpRegistration distributeFpnProposalsRegistration(DistributeFpnProposalsOp::kType,
                                                        &DistributeFpnProposalsOp::create);

// The largest uint32_t value: as a default it never wins std::min against a limit that is set.
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

}  // namespace

// ---- GenerateProposalsOp ----

void GenerateProposalsOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists("img_size_ratio");
  attrs.addIfAbsent<float>("min_size", 0.0f);
  attrs.addIfAbsent<uint32_t>(kPreNmsLimit, kNoLimit);
  attrs.addIfAbsent<uint32_t>(kPostNmsLimit, kNoLimit);
  attrs.assertAttrExists("iou_threshold");
  attrs.addIfAbsent<bool>("bbox_xform_clip", false);
  // The legacy usage type sets this default apart from the core attributes above.
  attrs.addIfAbsent<bool>("correct_transform_coords", true, IrAttrUsageType::IR_ATTR_USAGE_LEGACY);
}

std::vector<std::vector<uint32_t>> GenerateProposalsOp::inferOutputShapes(const AxisOrderPtr&,
                                                                          uint32_t) {
  const IrAttributes& attrs = getAttrsOrEmpty();
  const uint32_t pre = attrs.getAttr<uint32_t>(kPreNmsLimit);
  const uint32_t post = attrs.getAttr<uint32_t>(kPostNmsLimit);
  // The proposal count is the smaller limit: pre 6000 and post 300 give 300. When both limits are
  // absent, it is kNoLimit.
  const uint32_t proposals = std::min(pre, post);
  return {{proposals}, {proposals, 4}, {proposals}};
}

std::vector<Zil_DataType_t> GenerateProposalsOp::outputDataTypes(const InputTypes& inputs,
                                                                 uint32_t numOutputs) {
  // Output 0 takes input 0's type and output 1 takes input 3's type. Each write is guarded by the
  // output count.
  std::vector<Zil_DataType_t> types(numOutputs, ZIL_DATATYPE_INT_32);
  if (numOutputs > 0) types[0] = inputs[0];
  if (numOutputs > 1) types[1] = inputs[3];
  return types;
}

// ---- CollectRpnProposalsOp ----

void CollectRpnProposalsOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<uint32_t>(kRpnMinLevel, 2);
  attrs.addIfAbsent<uint32_t>(kRpnMaxLevel, 6);
  attrs.addIfAbsent<uint32_t>(kPostNmsTop, 2000);
}

std::vector<std::vector<uint32_t>> CollectRpnProposalsOp::inferOutputShapes(const AxisOrderPtr&,
                                                                            uint32_t numOutputs) {
  const char* method = "inferOutputShapes";
  // Exactly one output is accepted.
  requireCountIn(*this, kClassName, method, numOutputs, {1}, "outputs");
  const IrAttributes& attrs = getAttrsOrEmpty();
  const uint32_t minLevel = attrs.getAttr<uint32_t>(kRpnMinLevel);
  const uint32_t maxLevel = attrs.getAttr<uint32_t>(kRpnMaxLevel);
  const auto inputs = getInputs();
  // The level range is inclusive: levels 2 to 6 give 5. It is formed in WideExtent so the
  // arithmetic is not done in 32 bits.
  const WideExtent levels = WideExtent{maxLevel} - minLevel + 1;
  // The first half of the inputs holds region lists and the second half holds their scores.
  // Integer division means 10 inputs and 11 inputs both give 5 levels.
  if (WideExtent{inputs.size() / 2} != levels) {
    throwOpError(*this, kClassName, method,
                 "Number of in[1..4] provided must equal rpn_max_level - rpn_min_level");
  }
  // Summed whole, so that the smaller of the two is the limit whenever the sum passes it.
  WideExtent regions = 0;
  // Only the region inputs, the first half, are summed, using each one's dimension 0.
  for (std::size_t i = 0; i < inputs.size() / 2; ++i) {
    regions += extentAt(*this, kClassName, method, inputs[i]->dims(), "Input", i, 0);
  }
  const uint32_t top = attrs.getAttr<uint32_t>(kPostNmsTop);
  // For example, five levels of 1000 regions sum to 5000, so a top of 2000 gives [2000, 5]; a sum
  // of 1500 gives [1500, 5].
  return {{regions < top ? static_cast<uint32_t>(regions) : top, 5}};
}

// ---- DistributeFpnProposalsOp ----

void DistributeFpnProposalsOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<uint32_t>(kRoiMaxLevel, 5);
  attrs.addIfAbsent<uint32_t>(kRoiMinLevel, 2);
  attrs.addIfAbsent<uint32_t>("roi_canonical_scale", 224);
  attrs.addIfAbsent<uint32_t>("roi_canonical_level", 4);
}

int64_t DistributeFpnProposalsOp::outputCount() const {
  const IrAttributes& attrs = getAttrsOrEmpty();
  const uint32_t maxLevel = attrs.getAttr<uint32_t>(kRoiMaxLevel);
  // Computed in int64_t so the subtraction cannot wrap. Levels 2 to 5 give 5 outputs: the
  // restoring indices plus four level outputs.
  return int64_t{maxLevel} - attrs.getAttr<uint32_t>(kRoiMinLevel) + 2;
}

std::vector<std::vector<uint32_t>> DistributeFpnProposalsOp::inferOutputShapes(
    const AxisOrderPtr&, uint32_t numOutputs) {
  const char* method = "inferOutputShapes";
  // numOutputs must equal the count derived from the level attributes.
  requireCountIn(*this, kClassName, method, numOutputs, {outputCount()}, "outputs");
  const auto inputs = getInputs();
  requireCountIn(*this, kClassName, method, inputs.size(), {1}, "inputs", "only ");
  const std::vector<uint32_t>& regions = inputs[0]->dims();
  const uint32_t width = extentAt(*this, kClassName, method, regions, "Input", 0, 1);
  // The row width of input 0 has to be 4 or 5.
  if (width != 4 && width != 5) {
    throwOpError(*this, kClassName, method, "Expected ", kClassName,
                 " input[0] dim to be 4 or 5, got ", width, ".");
  }
  std::vector<std::vector<uint32_t>> shapes{{regions[0]}};
  // resize fills every output after the first with [R, width]. For example, R 100, width 5 and 5
  // outputs give [100] then four copies of [100, 5].
  shapes.resize(numOutputs, {regions[0], width});
  return shapes;
}

std::vector<Zil_DataType_t> DistributeFpnProposalsOp::outputDataTypes(const InputTypes& inputs,
                                                                      uint32_t numOutputs) {
  std::vector<Zil_DataType_t> types(numOutputs, ZIL_DATATYPE_INT_32);
  // Output 0 (the indices) stays INT_32, and each level output takes input 0's type.
  for (uint32_t i = 1; i < numOutputs; ++i) types[i] = inputs[0];
  return types;
}

void DistributeFpnProposalsOp::overrideDataAxisFormats(const AxisOrderPtr&) {
  // The input count is checked first, and only then is the input marked nontrivial.
  requireCountIn(*this, kClassName, "overrideDataAxisFormats", getInputs().size(), {1}, "inputs");
  markInputsNontrivial(*this);
}

void DistributeFpnProposalsOp::populateOutputAxisFormats(
    const AxisOrderPtr&, const std::map<std::string, InputEncoding>&, bool) {
  // The output count must match outputCount before the outputs are marked nontrivial.
  requireCountIn(*this, kClassName, "populateOutputAxisFormats", getOutputs().size(),
                 {outputCount()}, "outputs");
  markOutputsNontrivial(*this);
}

}  // namespace modeltools::ops
