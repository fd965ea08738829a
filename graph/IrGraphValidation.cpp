// IrGraph: validation of op configs and access to the translator's records.
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "Operations/ValidationCommonUtil.hpp"
#include "Operations/ValidationStatus.hpp"
#include "graph/IrGraph.hpp"
#include "ir/IrAttribute.hpp"
#include "ops/IrOp.hpp"

namespace modeltools {

void IrGraph::validateZilOpConfig(const OpPtr& op, bool skipStaticData,
                                  const std::string& backendName) {
  constexpr const char* kMethod = "validateZilOpConfig";
  if (!op) throwError(kMethod, "Invalid op");
  // Validation keeps no record: the config lives for this check only, unless it was cached.
  const std::shared_ptr<const Zil_OpConfig_t> kept =
      translator_.getZilOpOnce(*op, skipStaticData, backendName);
  const Zil_OpConfig_t* opConfig = kept.get();
  const std::string_view configName = opConfig->name ? opConfig->name : "";
  if (configName != op->getName()) {
    throwError(kMethod, "Error: Collision detected! Op Name ", op->getName(), " opConfig name ",
               configName, "\n");
  }
  // The message context is process-wide: each op's validation starts from an empty one, so a
  // failure never carries text left by an earlier op. The verdict is taken quietly (no message
  // is formatted on the way to a pass); a failing op config is validated once more, aloud, for
  // its messages: validators depend on the record alone, so both runs agree.
  ValidationContext& context = ValidationContext::instance();
  context.clearMessage();
  ValidationStatus status = 0;
  {
    struct Quiet {
      ValidationContext& context;
      ~Quiet() { context.setQuiet(false); }
    } quiet{context};
    context.setQuiet(true);
    status = validateOpConfig(validator_, opConfig);
  }
  if (status != 0 && status != kValidationNoValidator) {
    context.clearMessage();
    status = validateOpConfig(validator_, opConfig);
  }
  if (status == kValidationNoValidator) {
    throwError(kMethod, "Failed ZIL validation for ", op->getName(), " with error\n",
               "No validator exists for op type ", opConfig->opType ? opConfig->opType : "",
               " (status ", status, ").\n");
  }
  if (status != 0) {
    throwError(kMethod, "Failed ZIL validation for ", op->getName(), " with error\n",
               getValidationMessage(validator_));
  }
}

void IrGraph::validateGraph() {
  for (const auto& op : ops_.ops()) {
    validateZilOpConfig(op, false, "");
    op->validateOp();
  }
}

std::vector<Zil_OpConfig_t*> IrGraph::getZilOps() {
  std::vector<Zil_OpConfig_t*> configs;
  configs.reserve(ops_.size());
  for (const auto& op : ops_.ops()) configs.push_back(translator_.getZilOp(op, false, ""));
  return configs;
}

Zil_OpConfig_t* IrGraph::getZilOp(const std::string& opName) {
  const OpPtr op = findOp(opName);
  if (!op) throwError("getZilOp", "Op ", opName, " doesn't exist in the graph");
  return translator_.getZilOp(op, false, backendName_);
}

Zil_OpConfig_t* IrGraph::getZilOp(uint32_t index) {
  if (index >= ops_.size()) throw std::out_of_range("vector");
  return translator_.getZilOp(ops_.at(index), false, backendName_);
}

Zil_Tensor_t* IrGraph::getZilTensor(const std::string& tensorName) {
  const TensorPtr tensor = findTensor(tensorName);
  if (!tensor) throwError("getZilTensor", "Tensor ", tensorName, " does not exist!");
  return translator_.getZilTensor(tensor);
}

void IrGraph::resetTranslator() {
  translator_.clearOpCache();
  translator_.clearTensorCache();
}

void IrGraph::forgetTranslatedOp(const std::string& opName) { translator_.invalidateOp(opName); }

void IrGraph::forgetTranslatedTensor(const std::string& tensorName) {
  // Also drops the cached op configs that copied the tensor's record.
  translator_.invalidateTensor(tensorName);
}

}  // namespace modeltools
