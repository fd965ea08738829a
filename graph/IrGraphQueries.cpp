// IrGraph: graph inputs and outputs, neighbouring ops, source-op information and clearing.
#include <iostream>
#include <stdexcept>
#include <unordered_map>

#include "graph/IrGraph.hpp"
#include "ir/IrAttribute.hpp"
#include "ops/IrOp.hpp"

namespace modeltools {

// Puts the named tensors, in the order given, into the first names.size() output slots. Each name
// is looked up among the tensors already in the output list, so this reorders the outputs and adds
// none. Example: outputs [a, b] and names [b, a] give [b, a].
void IrGraph::setGraphOutputTensorNamesInOrder(const std::vector<std::string>& names) {
  constexpr const char* kMethod = "setGraphOutputTensorNamesInOrder";
  // Asking for more names than there are output slots throws before any slot changes.
  if (names.size() > outputTensors_.size()) {
    throwError(kMethod, "Got ", names.size(), " output names but the graph has only ",
               outputTensors_.size(), " outputs");
  }
  // The map is built from the list before any slot is overwritten, so every lookup sees the
  // original tensors. Null slots are skipped, and on a repeated name emplace keeps the first
  // tensor.
  std::unordered_map<std::string, TensorPtr> byName;
  for (const auto& tensor : outputTensors_.tensors()) {
    if (tensor) byName.emplace(tensor->name(), tensor);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const auto found = byName.find(names[i]);
    if (found == byName.end()) {
      throwError(kMethod, "Error: Onnx output Tensor: ", names[i], " missing in converted graph");
    }
    outputTensors_.set(i, found->second);
  }
  // The names are stored exactly as given, even when they cover fewer slots than the list has.
  graphOutputNames_ = names;
}

// Tensors are matched by name, not pointer, and only the first slot with that name is replaced. A
// null oldTensor, or a name found in no slot, appends newTensor at the end instead.
void IrGraph::replaceGraphOutputTensor(const TensorPtr& newTensor, const TensorPtr& oldTensor) {
  if (oldTensor) {
    for (size_t i = 0; i < outputTensors_.size(); ++i) {
      if (outputTensors_[i] && outputTensors_[i]->name() == oldTensor->name()) {
        outputTensors_.set(i, newTensor);
        return;
      }
    }
  }
  outputTensors_.append(newTensor);
}

// Walks tensorMap_ in its ordered sequence. Each tensor that has no consumers is retyped as an
// app-read tensor, and is appended to the outputs if it is not already there.
void IrGraph::setZeroConsumersTensorsAsGraphOutput() {
  std::vector<std::string> added;
  for (const auto& [name, tensor] : tensorMap_.ordered()) {
    if (!tensor || !tensor->getConsumers().empty()) continue;
    // Tensor types whose numeric value is below 2 are left alone. The retype on the next line also
    // applies to tensors that are already outputs, but only appended tensors are logged.
    if (static_cast<uint32_t>(tensor->getTensorType()) < 2) continue;
    tensor->setTensorType(IR_TENSOR_TYPE_APP_READ);
    if (!outputTensors_.contains(tensor.get())) {
      outputTensors_.append(tensor);
      added.push_back(name);
    }
  }
  // Nothing is printed when no tensor was appended.
  if (added.empty()) return;
  std::cout
      << "setZeroConsumersTensorsAsGraphOutput: Added zero-consumer tensors as graph outputs: ";
  for (size_t i = 0; i < added.size(); ++i) std::cout << (i ? ", " : "") << added[i];
  std::cout << std::endl;
}

// Removes tensors that have neither a producer nor any consumer. Names are gathered first and
// erased afterwards, so forEach never walks a map that is changing.
void IrGraph::removeUnusedTensors() {
  std::vector<std::string> unused;
  tensorMap_.forEach([&unused](const std::string& name, const TensorPtr& tensor) {
    if (tensor && !tensor->getProducer() && tensor->getConsumers().empty()) unused.push_back(name);
  });
  for (const auto& name : unused) {
    // The translation record is forgotten while the name is still known to the map.
    forgetTranslatedTensor(name);
    tensorMap_.erase(name);
  }
}

// Keeps tensorMap_ order and skips empty entries as well as tensors whose ZIL type is the null
// type.
std::vector<IrGraph::TensorPtr> IrGraph::getNonNullTensors() const {
  std::vector<TensorPtr> tensors;
  for (const auto& [name, tensor] : tensorMap_.ordered()) {
    if (tensor && tensor->getZilTensorType() != ZIL_TENSOR_TYPE_NULL) tensors.push_back(tensor);
  }
  return tensors;
}

// An input with no entry in inputTypesMap_ reports the default input type.
InputType IrGraph::getInputType(const std::string& inputName) const {
  const auto found = inputTypesMap_.find(inputName);
  return found == inputTypesMap_.end() ? InputType::IR_INPUT_TYPE_DEFAULT : found->second;
}

// Throws for an unknown op name; otherwise returns the op's output list.
std::vector<IrGraph::TensorPtr> IrGraph::getOpOutputTensors(const std::string& opName) const {
  const OpPtr op = findOp(opName);
  if (!op) throwError("getOpOutputTensors", "Op ", opName, " doesn't exist in the graph");
  return op->getOutputs();
}

// Gathers the consumers of every output. The std::set removes duplicates, so an op that reads two
// outputs appears once, and the result is ordered by pointer value, not by graph position.
std::vector<IrGraph::OpPtr> IrGraph::getOpOutputNodes(const OpPtr& op) const {
  if (!op) throwError("getOpOutputNodes", "Invalid op");
  std::set<OpPtr> consumers;
  for (const auto& tensor : op->getOutputs()) {
    consumers.insert(tensor->getConsumers().begin(), tensor->getConsumers().end());
  }
  return std::vector<OpPtr>(consumers.begin(), consumers.end());
}

// Gives one entry per input position, in input order. Repeated producers are kept, and an input
// without a producer contributes a null entry.
std::vector<IrGraph::OpPtr> IrGraph::getOpInputNodes(const OpPtr& op) const {
  if (!op) throwError("getOpInputNodes", "Invalid op");
  std::vector<OpPtr> producers;
  for (const auto& tensor : op->getInputs()) producers.push_back(tensor->getProducer());
  return producers;
}

// Returns the distinct type strings of the consumers, sorted by the std::set.
std::vector<std::string> IrGraph::getOutputOpTypes(const OpPtr& op) const {
  if (!op) throwError("getOutputOpTypes", "Invalid op");
  std::set<std::string> types;
  for (const auto& consumer : getOpOutputNodes(op)) types.insert(consumer->getType());
  return std::vector<std::string>(types.begin(), types.end());
}

std::vector<std::string> IrGraph::getInputOpTypes(const OpPtr& op) const {
  if (!op) throwError("getInputOpTypes", "Invalid op");
  std::set<std::string> types;
  for (const auto& producer : getOpInputNodes(op)) {
    if (producer) types.insert(producer->getType());  // graph inputs and constants have none
  }
  return std::vector<std::string>(types.begin(), types.end());
}

// try_emplace leaves an existing entry for opName untouched, so a second call for the same op is
// ignored.
void IrGraph::addSrcOpInfo(const std::string& opName, const std::vector<std::string>& inputNames,
                           const std::vector<std::string>& outputNames) {
  srcOpInfo_.try_emplace(opName, std::map<std::string, std::vector<std::string>>{
                                     {"inputs", inputNames}, {"outputs", outputNames}});
}

void IrGraph::clear() {
  // Translation records are forgotten for every op and tensor while their names can still be read,
  // before the containers are emptied.
  for (const auto& op : ops_.ops()) forgetTranslatedOp(op->getName());
  tensorMap_.forEach(
      [this](const std::string& name, const TensorPtr&) { forgetTranslatedTensor(name); });
  tensorMap_.clear();
  ops_.clear();
  opMap_.clear();
  srcOpInfo_.clear();
}

}  // namespace modeltools
