/*
 * Implements the two LSTM op classes: attribute defaults, MAC and parameter counts, output shapes
 * and datatypes, and input axis formats. LstmOp switches on input 0's rank in each method. It
 * handles rank 2 inline and sends rank 3 to sequenceMacs and sequenceParamsCount, which read time
 * and feature through the axis order and take the output size from output 0, so outputs must be
 * attached before counting. RolledLstmOp first checks for rank 3 with sequenceInput and then
 * reuses those helpers. Counts are formed in WideExtent and narrowed by checkedCount, which names
 * the op and the quantity when it refuses one.
 */
#include "ops/recurrent/LstmOps.hpp"

#include <stdexcept>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/recurrent/RecurrentSupport.hpp"

namespace modeltools::ops {

namespace {

// Built during static initialization, each object pairs a type string with its class's create
// function.
const OpRegistration lstmRegistration(LstmOp::kType, &LstmOp::create);
const OpRegistration rolledLstmRegistration(RolledLstmOp::kType, &RolledLstmOp::create);

using Usage = IrAttrUsageType;
constexpr Usage kCore = Usage::IR_ATTR_USAGE_CORE;
constexpr Usage kSupplemental = Usage::IR_ATTR_USAGE_SUPPLEMENTAL;
constexpr Usage kLegacy = Usage::IR_ATTR_USAGE_LEGACY;

// The defaults in the order they are written; "hidden_size" is required between the two runs.
const RecurrentDefault kDefaultsBeforeHiddenSize[] = {
    {LstmOp::kDirection, uint32_t{0}, kCore},        {LstmOp::kCellClipThreshold, 0.0f, kCore},
    {LstmOp::kOutputClipThreshold, 0.0f, kCore},     {LstmOp::kTimeMajor, true, kCore},
    {LstmOp::kInputGateQscale, 0.0f, kCore},         {LstmOp::kForgetGateQscale, 0.0f, kCore},
    {LstmOp::kCellGateQscale, 0.0f, kCore},          {LstmOp::kOutputGateQscale, 0.0f, kCore},
    {LstmOp::kHiddenStateOffset, int32_t{0}, kCore}, {LstmOp::kHiddenStateQscale, 0.0f, kCore},
};
// Written only after assertAttrExists accepts hidden_size, so a map without that key gets the
// first run and none of these rows.
const RecurrentDefault kDefaultsAfterHiddenSize[] = {
    {LstmOp::kResetStateAtTimeStep0, false, kSupplemental},
    {LstmOp::kH0InputName, std::string(), kSupplemental},
    {LstmOp::kC0InputName, std::string(), kSupplemental},
    {LstmOp::kSequenceContinuationName, std::string(), kLegacy},
    {LstmOp::kXStaticName, std::string(), kLegacy},
};

// The counts are taken whole (each factor is below 2^36, so no product leaves 128 bits).
WideExtent stepMacs(uint32_t feature, uint32_t output) {
  // Per step, feature 10 and output 20 give 20 x (4 x 30 + 3) = 2460.
  return WideExtent{output} * (4 * (WideExtent{feature} + output) + 3);
}

WideExtent gateParams(uint32_t units, uint32_t feature, uint32_t output) {
  // Units 20, feature 10 and output 20 give 4 x 20 x 31 = 2480.
  return 4 * WideExtent{units} * (WideExtent{feature} + output + 1);
}

}  // namespace

// ---- LstmOp ----

void LstmOp::checkAttributes(IrAttributes& attrs) {
  writeRecurrentDefaults(attrs, kDefaultsBeforeHiddenSize, kHiddenSize, kDefaultsAfterHiddenSize);
}

// Being [[noreturn]] lets macs and paramsCount end on this call without a return; expectedRankText
// supplies "3" for RolledLstmOp.
void LstmOp::throwRankError(const char* method, std::size_t rank) const {
  throwError<std::runtime_error>(method, className(), " ", getName(),
                                 " error: Expected Input rank to be ", expectedRankText(), ", got ",
                                 rank);
}

uint64_t LstmOp::sequenceMacs(const AxisOrderPtr& axisOrder, const char* method) const {
  // series is (batch, time, feature), and batch does not enter the count, so T 5 with the per-step
  // 2460 above gives 12300.
  const auto series = axisOrder->extractTimeSeriesDims(requireInputShapes(*this, 1, method)[0]);
  const uint32_t output = entryAt(requireOutputs(*this, 1, method)[0]->dims(), 2);
  return checkedCount(entryAt(series, 1) * stepMacs(entryAt(series, 2), output), method,
                      className(), *this, "MAC count");
}

uint64_t LstmOp::sequenceParamsCount(const AxisOrderPtr& axisOrder, const char* method) const {
  const auto series = axisOrder->extractTimeSeriesDims(requireInputShapes(*this, 1, method)[0]);
  const uint32_t feature = entryAt(series, 2);
  // The rank-3 count uses hidden_size as its units, where the rank-2 count uses input 1's extent
  // 0.
  const uint32_t hiddenSize = getAttrs()->getAttr<uint32_t>(kHiddenSize);
  const uint32_t output = entryAt(requireOutputs(*this, 1, method)[0]->dims(), 2);
  return checkedCount(gateParams(hiddenSize, feature, output), method, className(), *this,
                      "Parameter count");
}

uint64_t LstmOp::macs(const AxisOrderPtr& axisOrder) {
  // Extent 1 of input 0 and of output 0 is read before the rank test, so a rank-1 input raises
  // std::out_of_range instead of the rank error.
  const auto input = requireInputShapes(*this, 1, "macs")[0];
  const uint32_t inputSize = entryAt(input, 1);
  const uint32_t output = entryAt(requireOutputs(*this, 1, "macs")[0]->dims(), 1);
  if (input.size() == 2) {
    return checkedCount(stepMacs(inputSize, output), "macs", className(), *this, "MAC count");
  }
  if (input.size() == 3) return sequenceMacs(axisOrder, "macs");
  throwRankError("macs", input.size());
}

uint64_t LstmOp::paramsCount(const AxisOrderPtr& axisOrder) {
  // Two inputs are demanded even for rank 3, since input 1's extent 0 is read before the branch.
  const auto shapes = requireInputShapes(*this, 2, "paramsCount");
  const auto& input = shapes[0];
  const uint32_t inputSize = entryAt(input, 1);
  const uint32_t output = entryAt(requireOutputs(*this, 1, "paramsCount")[0]->dims(), 1);
  const uint32_t cells = entryAt(shapes[1], 0);
  if (input.size() == 2) {
    return checkedCount(gateParams(cells, inputSize, output), "paramsCount", className(), *this,
                        "Parameter count");
  }
  if (input.size() == 3) return sequenceParamsCount(axisOrder, "paramsCount");
  throwRankError("paramsCount", input.size());
}

std::vector<std::vector<uint32_t>> LstmOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  // Inputs 0 (data), 1 (cell units) and 4 (output size) are read.
  const auto shapes = requireInputShapes(*this, 5, "inferOutputShapes");
  const auto& input = shapes[0];
  const std::size_t rank = input.size();
  const uint32_t d0 = entryAt(input, 0);
  const uint32_t outputSize = entryAt(shapes[4], 1);
  const uint32_t cells = entryAt(shapes[1], 0);
  std::vector<uint32_t> output;
  // batch stays d0 for rank 2; a time-major rank-3 input [5, 8, 10] with H 20 and C 32 gives [5,
  // 8, 20], [8, 32] and [8, 20].
  uint32_t batch = d0;
  if (rank == 2) {
    output = {d0, outputSize};
  } else if (rank == 3) {
    const bool timeMajor = getAttrs()->getAttr<bool>(kTimeMajor);
    const uint32_t d1 = entryAt(input, 1);
    output = {d0, d1, outputSize};
    batch = timeMajor ? d1 : d0;
  } else {
    throwRankError("inferOutputShapes", rank);
  }
  return {output, {batch, cells}, {batch, outputSize}};
}

std::vector<Zil_DataType_t> LstmOp::inferOutputDatatypes(uint32_t numOutputs) {
  // Going through the virtual getDefaultOutputDtypes lets a subclass override change both results.
  return getDefaultOutputDtypes(numOutputs);
}

std::vector<Zil_DataType_t> LstmOp::getDefaultOutputDtypes(uint32_t numOutputs) {
  return std::vector<Zil_DataType_t>(numOutputs, ZIL_DATATYPE_FLOAT_32);
}

void LstmOp::overrideDataAxisFormats(const AxisOrderPtr& axisOrder) {
  const std::size_t rank = requireInputShapes(*this, 1, "overrideDataAxisFormats")[0].size();
  if (rank == 3) {
    // The flag passed with rank 3 is the one RolledLstmOp passes too, so both classes give
    // sequence inputs the same format.
    setRecurrentInputFormats(*this, axisOrder->getDefaultAxisFormat(3, true));
  } else if (rank == 2) {
    setRecurrentInputFormats(*this, AxisFormat::NF);
  } else {
    throwRankError("overrideDataAxisFormats", rank);
  }
}

// ---- RolledLstmOp ----

std::vector<uint32_t> RolledLstmOp::sequenceInput(const char* method) const {
  auto input = requireInputShapes(*this, 1, method)[0];
  if (input.size() != 3) throwRankError(method, input.size());
  return input;
}

uint64_t RolledLstmOp::macs(const AxisOrderPtr& axisOrder) {
  // The returned dims are dropped; the call is kept for its rank check, since sequenceMacs reads
  // input 0 again.
  sequenceInput("macs");
  return sequenceMacs(axisOrder, "macs");
}

uint64_t RolledLstmOp::paramsCount(const AxisOrderPtr& axisOrder) {
  sequenceInput("paramsCount");
  return sequenceParamsCount(axisOrder, "paramsCount");
}

std::vector<std::vector<uint32_t>> RolledLstmOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                                   uint32_t) {
  const auto series = axisOrder->extractTimeSeriesDims(sequenceInput("inferOutputShapes"));
  const uint32_t batch = series[0];
  const uint32_t time = series[1];
  const uint32_t hiddenSize = getAttrs()->getAttr<uint32_t>(kHiddenSize);
  uint32_t output = hiddenSize;
  const auto shapes = getInputShapes();
  // Input 8 counts only when at least nine inputs exist and its shape is non-empty. With
  // hidden_size 32 and input 8 of [16, ...], the result is formatNtfDims(N, T, 16), [N, 32] and
  // [N, 16].
  if (shapes.size() >= 9 && !shapes[8].empty()) output = shapes[8][0];
  return {axisOrder->formatNtfDims(batch, time, output), {batch, hiddenSize}, {batch, output}};
}

void RolledLstmOp::overrideDataAxisFormats(const AxisOrderPtr& axisOrder) {
  sequenceInput("overrideDataAxisFormats");
  setRecurrentInputFormats(*this, axisOrder->getDefaultAxisFormat(3, true));
}

}  // namespace modeltools::ops
