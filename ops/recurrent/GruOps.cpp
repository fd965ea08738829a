/*
 * Registers the GRU op and its merged-weights variant and writes GRU attribute defaults. It also
 * infers output shapes, data types and input axis formats from a single rank-3 sequence input. The
 * defaults are passed to writeRecurrentDefaults in two groups, one on each side of "hidden_size".
 * inferOutputShapes and overrideDataAxisFormats both read "time_major", one of the defaults passed
 * to writeRecurrentDefaults.
 */
#include "ops/recurrent/GruOps.hpp"

#include <stdexcept>

#include "ir/AxisOrder.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/recurrent/RecurrentSupport.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration gruRegistration(GruOp::kType, &GruOp::create);
const OpRegistration mergedWeightsGruRegistration(MergedWeightsGruOp::kType,
                                                  &MergedWeightsGruOp::create);

using Usage = IrAttrUsageType;

// Each entry gives a name, a default value and a usage. time_major defaults to true, which makes
// inference take batch from axis 1.
const RecurrentDefault kDefaultsBeforeHiddenSize[] = {
    {GruOp::kDirection, uint32_t{0}, Usage::IR_ATTR_USAGE_CORE},
    {GruOp::kLinearBeforeReset, uint32_t{0}, Usage::IR_ATTR_USAGE_CORE},
    {GruOp::kTimeMajor, true, Usage::IR_ATTR_USAGE_CORE},
};
const RecurrentDefault kDefaultsAfterHiddenSize[] = {
    {GruOp::kH0InputName, std::string(), Usage::IR_ATTR_USAGE_SUPPLEMENTAL},
    {GruOp::kActivation, std::string("Sigmoid"), Usage::IR_ATTR_USAGE_LEGACY},
    {GruOp::kGateActivation, std::string("Sigmoid"), Usage::IR_ATTR_USAGE_LEGACY},
    {GruOp::kRecGateActivation, std::string("Tanh"), Usage::IR_ATTR_USAGE_LEGACY},
};

}  // namespace

void GruOp::checkAttributes(IrAttributes& attrs) {
  writeRecurrentDefaults(attrs, kDefaultsBeforeHiddenSize, kHiddenSize, kDefaultsAfterHiddenSize);
}

std::vector<uint32_t> GruOp::sequenceInput(const char* method) const {
  auto input = requireInputShapes(*this, 1, method)[0];
  if (input.size() != 3) {
    throwError<std::runtime_error>(method, className(), " ", getName(),
                                   " error: Expected Input rank to be 3, got ", input.size());
  }
  return input;
}

std::vector<std::vector<uint32_t>> GruOp::inferOutputShapes(const AxisOrderPtr&,
                                                            uint32_t numOutputs) {
  const auto input = sequenceInput("inferOutputShapes");
  const uint32_t hiddenSize = getAttrs()->getAttr<uint32_t>(kHiddenSize);
  const bool timeMajor = getAttrs()->getAttr<bool>(kTimeMajor);
  // Batch is axis 1 when time-major and axis 0 otherwise. The first output keeps input axes 0 and
  // 1 and replaces the feature axis with hidden_size. For example, input [10,4,16] with hidden
  // size 32, time-major, gives [10,4,32] and [1,4,32].
  const uint32_t batch = timeMajor ? input[1] : input[0];
  std::vector<std::vector<uint32_t>> shapes{{input[0], input[1], hiddenSize}};
  // The second output is added unless secondOutputOnRequest() is true and fewer than two outputs
  // were requested, so numOutputs 1 still yields two lists when that hook returns false.
  if (!secondOutputOnRequest() || numOutputs >= 2) shapes.push_back({1, batch, hiddenSize});
  return shapes;
}

std::vector<Zil_DataType_t> GruOp::inferOutputDatatypes(uint32_t numOutputs) {
  return getDefaultOutputDtypes(numOutputs);
}

std::vector<Zil_DataType_t> GruOp::getDefaultOutputDtypes(uint32_t numOutputs) {
  // Every output is FLOAT_32 whatever the input types are, and numOutputs 0 gives an empty list.
  return std::vector<Zil_DataType_t>(numOutputs, ZIL_DATATYPE_FLOAT_32);
}

void GruOp::overrideDataAxisFormats(const AxisOrderPtr& axisOrder) {
  // This call is made only for its rank-3 check; the returned dims are discarded.
  sequenceInput("overrideDataAxisFormats");
  const bool timeMajor = getAttrs()->getAttr<bool>(kTimeMajor);
  setRecurrentInputFormats(*this,
                           timeMajor ? AxisFormat::TNF : axisOrder->getDefaultAxisFormat(3, true));
}

std::vector<Zil_DataType_t> MergedWeightsGruOp::inferOutputDatatypes(uint32_t numOutputs) {
  // This builds the same all-FLOAT_32 list as GruOp's default, directly rather than through
  // getDefaultOutputDtypes.
  return std::vector<Zil_DataType_t>(numOutputs, ZIL_DATATYPE_FLOAT_32);
}

}  // namespace modeltools::ops
