// IrGraph: adding ops and finding them.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "graph/IrGraph.hpp"
#include "ir/IrAttribute.hpp"
#include "ops/IrOp.hpp"

namespace modeltools {

namespace {

constexpr const char* kAddOp = "addOp";

[[noreturn]] void throwMissingTensor(const std::string& tensorName, const char* role,
                                     const std::string& opName) {
  throwError(kAddOp, "Graph has no tensor ", tensorName, " referred to as ", role, " for Op ",
             opName);
}

// An op may not read a tensor it produces: every walk of the graph takes it to be acyclic.
// inputName(i) and outputName(j) give the names of the op's inputs and outputs to be.
template <typename InputName, typename OutputName>
void requireNoOwnOutputRead(const std::string& opName, size_t inputCount, InputName&& inputName,
                            size_t outputCount, OutputName&& outputName) {
  for (size_t j = 0; j < outputCount; ++j) {
    const std::string& output = outputName(j);
    for (size_t i = 0; i < inputCount; ++i) {
      if (inputName(i) == output)
        throwError(kAddOp, "Op ", opName, " reads its own output ", output);
    }
  }
}

void requireNoOwnOutputRead(const std::string& opName, const ops::IrOp::TensorList& inputs,
                            const ops::IrOp::TensorList& outputs) {
  requireNoOwnOutputRead(
      opName, inputs.size(), [&](size_t i) -> const std::string& { return inputs[i]->name(); },
      outputs.size(), [&](size_t j) -> const std::string& { return outputs[j]->name(); });
}

void requireNoOwnOutputRead(const std::string& opName, const std::vector<std::string>& inputNames,
                            const std::vector<std::string>& outputNames) {
  requireNoOwnOutputRead(
      opName, inputNames.size(), [&](size_t i) -> const std::string& { return inputNames[i]; },
      outputNames.size(), [&](size_t j) -> const std::string& { return outputNames[j]; });
}

// An op lists each of its outputs once: a tensor has one producer, in one output slot.
// outputName(j) gives the name of the op's output j to be.
template <typename OutputName>
void requireDistinctOutputs(const std::string& opName, size_t outputCount,
                            OutputName&& outputName) {
  if (outputCount < 2) return;
  const auto refuse = [&](const std::string& output) {
    throwError(kAddOp, "Op ", opName, " lists output ", output, " twice");
  };
  constexpr size_t kCompareAll = 16;  // few outputs: no copies, no sorting
  if (outputCount <= kCompareAll) {
    for (size_t j = 1; j < outputCount; ++j) {
      for (size_t i = 0; i < j; ++i) {
        if (outputName(i) == outputName(j)) refuse(outputName(j));
      }
    }
    return;
  }
  std::vector<std::string_view> names;
  names.reserve(outputCount);
  for (size_t j = 0; j < outputCount; ++j) names.emplace_back(outputName(j));
  std::sort(names.begin(), names.end());
  if (const auto twice = std::adjacent_find(names.begin(), names.end()); twice != names.end()) {
    refuse(std::string(*twice));
  }
}

void requireDistinctOutputs(const std::string& opName, const ops::IrOp::TensorList& outputs) {
  requireDistinctOutputs(opName, outputs.size(),
                         [&](size_t j) -> const std::string& { return outputs[j]->name(); });
}

void requireDistinctOutputs(const std::string& opName, const std::vector<std::string>& names) {
  requireDistinctOutputs(opName, names.size(),
                         [&](size_t j) -> const std::string& { return names[j]; });
}

// Refuses a static output shape whose number of elements does not fit in 32 bits (a shape with
// a zero extent has none); no tensor of such a shape could be sized.
void checkOutputElementCount(const IrTensorShape& shape, const std::string& tensorName,
                             const std::string& opName) {
  if (shape.isDynamic()) return;
  uint64_t count = 1;
  bool overflows = false;
  for (uint32_t extent : shape.dims()) {
    if (extent == 0) return;
    count *= extent;
    if (count > 0xFFFFFFFFull) {
      overflows = true;
      count = 0xFFFFFFFFull + 1;  // stays past the limit without wrapping
    }
  }
  if (overflows) {
    throwError<std::overflow_error>(kAddOp, "Output ", tensorName, " of op ", opName,
                                    " would have shape ", shape,
                                    " whose number of elements does not fit in 32 bits");
  }
}

// Links that an addOp call made on tensors, taken back when a later step fails so that a
// rejected call leaves the graph as it was.
struct TensorLinkUndo {
  struct Output {
    IrGraph::TensorPtr tensor;
    // A tensor taken over: its fields before the op linked it (which may change them).
    std::unique_ptr<IrTensor> before;
  };
  explicit TensorLinkUndo(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : newConsumerOf(memory), outputs(memory), newProducerOf(memory) {}

  std::pmr::vector<IrGraph::TensorPtr> newConsumerOf;  // tensors that gained the op as a consumer
  std::pmr::vector<Output> outputs;                    // in linking order
  // Linked back, without other changes: each with the producer it named before.
  std::pmr::vector<std::pair<IrGraph::TensorPtr, IrGraph::OpPtr>> newProducerOf;

  void linkInput(const IrGraph::TensorPtr& tensor, const IrGraph::OpPtr& op) {
    // One walk of the consumer set: it grows only when the op was not in it yet.
    const size_t consumersBefore = tensor->getConsumers().size();
    tensor->addConsumer(op);
    if (tensor->getConsumers().size() != consumersBefore) newConsumerOf.push_back(tensor);
  }
  void linkOutput(const IrGraph::TensorPtr& tensor, const IrGraph::OpPtr& op, bool created) {
    outputs.push_back({tensor, created ? nullptr : std::make_unique<IrTensor>(*tensor)});
    tensor->setProducer(op);
  }
  // The op becomes the producer of an output of its own that does not name it yet (no other op
  // of the graph lists the output: checked before; the field may still name an op outside it).
  void linkBackOutput(const IrGraph::TensorPtr& tensor, const IrGraph::OpPtr& op) {
    if (tensor->getProducer() == op) return;
    newProducerOf.emplace_back(tensor, tensor->getProducer());
    tensor->setProducer(op);
  }
  // Restores the tensors taken over (last link first), the producers linked back and the
  // consumer sets; created tensors are returned so that the caller can drop them from its map.
  std::vector<IrGraph::TensorPtr> undo(const IrGraph::OpPtr& op) {
    for (const auto& [tensor, before] : newProducerOf) tensor->setProducer(before);
    std::vector<IrGraph::TensorPtr> created;
    for (auto it = outputs.rbegin(); it != outputs.rend(); ++it) {
      if (it->before) {
        static_cast<IrTensor&>(*it->tensor) = *it->before;
      } else {
        created.push_back(it->tensor);
      }
    }
    for (const auto& tensor : newConsumerOf) tensor->removeConsumer(op);
    return created;
  }
};

}  // namespace

IrGraph::OpPtr IrGraph::findOp(const std::string& name) const {
  const OpPtr* found = opMap_.find(name);
  return found == nullptr ? nullptr : *found;
}

IrGraph::OpPtr IrGraph::getOp(const std::string& name) const { return findOp(name); }

IrGraph::OpPtr IrGraph::getOp(uint32_t index) const {
  return index < ops_.size() ? ops_.at(index) : nullptr;
}

uint32_t IrGraph::getOpIndex(const OpPtr& op) const {
  return static_cast<uint32_t>(ops_.indexOf(op.get()));
}

void IrGraph::checkInsertionIndex(int32_t insertAtIndex, const ops::IrOp& op) const {
  if (insertAtIndex < -1 ||
      static_cast<int64_t>(insertAtIndex) > static_cast<int64_t>(ops_.size())) {
    throwError<std::invalid_argument>(kAddOp, "Invalid insertion index ", insertAtIndex, " for op ",
                                      op.getName());
  }
}

void IrGraph::requireNoOtherProducer(const TensorPtr& tensor, const ops::IrOp* op,
                                     const std::string& opName) const {
  // Ops outside the graph may list the tensor as well (ops the caller linked by hand and never
  // added, ops pruned or replaced): they produce nothing in this graph.
  const ops::IrOp* other = tensor->getOutputListers().findIf(
      [&](const ops::IrOp* lister) { return lister != op && ops_.contains(lister); });
  if (other != nullptr) {
    throwError(kAddOp, "Tensor ", tensor->name(), " is already produced by Op ", other->getName(),
               "; Op ", opName, " cannot produce it too");
  }
}

void IrGraph::requireSoundProducer(const TensorPtr& input, const OpPtr& op) const {
  const OpPtr& producer = input->getProducer();
  if (!producer) return;
  if (producer == op) {
    throwError(kAddOp, "Tensor ", input->name(), " referred to as input for Op ", op->getName(),
               " names that op as its producer");
  }
  if (!input->getOutputListers().contains(producer.get()) || !ops_.contains(producer.get())) {
    throwError(kAddOp, "Tensor ", input->name(), " referred to as input for Op ", op->getName(),
               " names Op ", producer->getName(),
               " as its producer, which is not an op of the graph producing it");
  }
}

void IrGraph::requireNamedTensors(const std::string& opName, const ops::IrOp::TensorList& inputs,
                                  const ops::IrOp::TensorList& outputs, size_t inputCount,
                                  size_t outputCount) const {
  const auto requireNamed = [&](const ops::IrOp::TensorList& tensors, size_t count,
                                const char* role) {
    for (size_t i = 0; i < count; ++i) {
      if (!findTensor(tensors[i]->name())) throwMissingTensor(tensors[i]->name(), role, opName);
    }
  };
  requireNamed(inputs, std::min(inputCount, inputs.size()), "input");
  requireNamed(outputs, std::min(outputCount, outputs.size()), "output");
}

void IrGraph::requireLinkedTensors(const OpPtr& op, const ops::IrOp::TensorList& inputs,
                                   const ops::IrOp::TensorList& outputs, size_t inputCount,
                                   size_t outputCount, bool backLinked) const {
  const std::string& opName = op->getName();
  inputCount = std::min(inputCount, inputs.size());
  outputCount = std::min(outputCount, outputs.size());
  // The tensors must be the graph's own (not namesakes of another graph), linked back to the op.
  const auto refuseForeign = [&](const TensorPtr& tensor, const char* role) {
    throwError(kAddOp, "Tensor ", tensor->name(), " referred to as ", role, " for Op ", opName,
               " is not the graph's tensor of that name");
  };
  for (size_t i = 0; i < inputCount; ++i) {
    const TensorPtr& input = inputs[i];
    if (findTensor(input->name()) != input) refuseForeign(input, "input");
    if (backLinked && !input->getConsumers().contains(op)) {
      throwError(kAddOp, "Tensor ", input->name(), " referred to as input for Op ", opName,
                 " does not list the op as a consumer");
    }
  }
  for (size_t i = 0; i < outputCount; ++i) {
    const TensorPtr& output = outputs[i];
    if (findTensor(output->name()) != output) refuseForeign(output, "output");
    requireNoOtherProducer(output, op.get(), opName);
    if (backLinked && output->getProducer() != op) {
      throwError(kAddOp, "Tensor ", output->name(), " referred to as output for Op ", opName,
                 " does not name the op as its producer");
    }
  }
}

void IrGraph::addOp(const OpPtr& op, int32_t insertAtIndex, bool doValidation) {
  if (!op) throwError(kAddOp, "Invalid op");
  const std::string& opName = op->getName();
  if (findOp(opName)) throwError(kAddOp, "Op ", opName, " already exists in graph");
  // The tensors must be the graph's own. The caller may have linked them back to the op already,
  // in any order; what it has not linked yet is linked here, once every check has passed. The
  // checks read what the ops hold, not what the caller may have set: a tensor that another op of
  // the graph lists is refused whatever producer it names.
  const ops::IrOp::TensorList inputs = op->getInputs();
  const ops::IrOp::TensorList outputs = op->getOutputs();
  requireNamedTensors(opName, inputs, outputs, inputs.size(), outputs.size());
  requireLinkedTensors(op, inputs, outputs, inputs.size(), outputs.size(), false);
  requireNoOwnOutputRead(opName, inputs, outputs);
  requireDistinctOutputs(opName, outputs);
  for (const auto& input : inputs) requireSoundProducer(input, op);
  checkInsertionIndex(insertAtIndex, *op);
  // The op is checked as the graph will hold it, linked back; a refusal takes back those links.
  std::array<std::byte, 512> scratch;
  std::pmr::monotonic_buffer_resource memory(scratch.data(), scratch.size());
  TensorLinkUndo links(&memory);
  links.newConsumerOf.reserve(inputs.size());
  links.newProducerOf.reserve(outputs.size());
  for (const auto& tensor : inputs) links.linkInput(tensor, op);
  for (const auto& tensor : outputs) links.linkBackOutput(tensor, op);
  try {
    checkOp(op, doValidation);
  } catch (...) {
    links.undo(op);
    throw;
  }
  insertCheckedOp(op, insertAtIndex);
}

void IrGraph::checkOp(const OpPtr& op, bool doValidation) {
  try {
    if (doValidation) validateZilOpConfig(op, true, "");
    op->validateOp();
  } catch (...) {
    // The op stays out of the graph: so does its record.
    if (doValidation) forgetTranslatedOp(op->getName());
    throw;
  }
}

void IrGraph::insertCheckedOp(const OpPtr& op, int32_t insertAtIndex) {
  if (insertAtIndex == -1) {
    ops_.append(op);
  } else {
    ops_.insert(static_cast<size_t>(insertAtIndex), op);
  }
  opMap_[op->getName()] = op;
}

void IrGraph::addOp(const OpPtr& op, const std::vector<std::string>& inputNames,
                    const std::vector<std::string>& outputNames,
                    const std::vector<AxisFormat>& outputAxisFormats, int32_t insertAtIndex,
                    bool doValidation) {
  addOpByNames(op, inputNames, outputNames, nullptr, outputAxisFormats, insertAtIndex,
               doValidation);
}

void IrGraph::addOp(const OpPtr& op, const std::vector<std::string>& inputNames,
                    const std::vector<std::string>& outputNames,
                    const std::vector<IrTensorShape>& outputShapes,
                    const std::vector<AxisFormat>& outputAxisFormats, int32_t insertAtIndex,
                    bool doValidation) {
  addOpByNames(op, inputNames, outputNames, &outputShapes, outputAxisFormats, insertAtIndex,
               doValidation);
}

void IrGraph::addOpByNames(const OpPtr& op, const std::vector<std::string>& inputNames,
                           const std::vector<std::string>& outputNames,
                           const std::vector<IrTensorShape>* givenShapes,
                           const std::vector<AxisFormat>& outputAxisFormats, int32_t insertAtIndex,
                           bool doValidation) {
  if (!op) throwError(kAddOp, "Invalid op");
  const std::string& opName = op->getName();
  const auto numOutputs = static_cast<uint32_t>(outputNames.size());
  if (givenShapes && givenShapes->size() != outputNames.size()) {
    throwError(kAddOp, "Output shapes size (", givenShapes->size(),
               ") does not match output names size (", outputNames.size(), ") for op ", opName);
  }
  // Every argument is checked before the first link is made.
  if (findOp(opName)) throwError(kAddOp, "Op ", opName, " already exists in graph");
  // The call's own lists live in a buffer on the stack, unless the op has very many tensors.
  std::array<std::byte, 1024> scratch;
  std::pmr::monotonic_buffer_resource memory(scratch.data(), scratch.size());
  std::pmr::vector<TensorPtr> inputs(&memory);
  inputs.reserve(inputNames.size());
  for (const auto& inputName : inputNames) {
    inputs.push_back(findTensor(inputName));
    if (!inputs.back()) throwMissingTensor(inputName, "input", opName);
  }
  checkInsertionIndex(insertAtIndex, *op);
  if (!outputAxisFormats.empty() && outputAxisFormats.size() < outputNames.size()) {
    throwError<std::invalid_argument>(kAddOp, "Op ", opName, " has ", outputAxisFormats.size(),
                                      " output axis formats but ", outputNames.size(),
                                      " output names");
  }
  for (const auto& outputName : outputNames) {
    // A declared tensor is taken over; one that another op of the graph lists is not.
    if (const TensorPtr tensor = findTensor(outputName)) {
      requireNoOtherProducer(tensor, op.get(), opName);
    }
  }
  // Links the op came with are checked as addOp checks them: they must be this graph's, linked
  // back. Nothing is locked or looked up again for an op that came without links.
  const size_t inputCountBefore = op->getStoredInputAxisFormats().size();
  const size_t outputCountBefore = op->getOutputs().size();
  if (inputCountBefore != 0 || outputCountBefore != 0) {
    // The inputs and outputs the op will have: those it came with, then the named ones.
    const ops::IrOp::TensorList linkedInputs = op->getInputs();
    const ops::IrOp::TensorList linkedOutputs = op->getOutputs();
    requireNamedTensors(opName, linkedInputs, linkedOutputs, inputCountBefore, outputCountBefore);
    requireLinkedTensors(op, linkedInputs, linkedOutputs, inputCountBefore, outputCountBefore,
                         true);
    const size_t namedInputsFrom = linkedInputs.size();
    const size_t namedOutputsFrom = linkedOutputs.size();
    const auto outputName = [&](size_t j) -> const std::string& {
      return j < namedOutputsFrom ? linkedOutputs[j]->name() : outputNames[j - namedOutputsFrom];
    };
    requireNoOwnOutputRead(
        opName, namedInputsFrom + inputNames.size(),
        [&](size_t i) -> const std::string& {
          return i < namedInputsFrom ? linkedInputs[i]->name() : inputNames[i - namedInputsFrom];
        },
        namedOutputsFrom + outputNames.size(), outputName);
    requireDistinctOutputs(opName, namedOutputsFrom + outputNames.size(), outputName);
    for (size_t i = 0; i < inputCountBefore; ++i) requireSoundProducer(linkedInputs[i], op);
  } else {
    requireNoOwnOutputRead(opName, inputNames, outputNames);
    requireDistinctOutputs(opName, outputNames);
  }
  for (const auto& input : inputs) requireSoundProducer(input, op);

  TensorLinkUndo links(&memory);
  links.newConsumerOf.reserve(inputs.size());
  links.outputs.reserve(outputNames.size());
  size_t outputsLinked = 0;
  try {
    for (const auto& tensor : inputs) {
      links.linkInput(tensor, op);
      op->addInputTensor(tensor, -1);
    }
    op->canonicalizeOp(numOutputs);
    std::vector<IrTensorShape> shapes =
        givenShapes ? *givenShapes : op->inferOutputTensorShapes(axisOrder_, numOutputs);
    if (shapes.size() != numOutputs) {
      throwError(kAddOp, "Op ", opName, " produced ", shapes.size(), " output shapes", " but has ",
                 numOutputs, " outputs.");
    }
    const std::vector<Zil_DataType_t> dataTypes = op->getDefaultOutputDtypes(numOutputs);
    if (dataTypes.size() < numOutputs) {
      throwError(kAddOp, "Op ", opName, " produced ", dataTypes.size(),
                 " default output data types but has ", numOutputs, " outputs.");
    }
    for (uint32_t i = 0; i < numOutputs; ++i) {
      TensorPtr tensor = findTensor(outputNames[i]);
      const bool created = !tensor;
      if (created) {
        checkOutputElementCount(shapes[i], outputNames[i], opName);
        const AxisFormat format =
            outputAxisFormats.empty() ? AxisFormat::NOT_YET_DEFINED : outputAxisFormats[i];
        tensor =
            std::make_shared<IrTensor>(outputNames[i], std::move(shapes[i]), op, dataTypes[i],
                                       format, AxisFormat::NOT_YET_DEFINED, IR_TENSOR_TYPE_NATIVE);
        addTensor(tensor);
      }
      links.linkOutput(tensor, op, created);
      op->addOutputTensor(tensor, -1);
      ++outputsLinked;
    }
    // The name, the index and every link were checked above.
    checkOp(op, doValidation);
    insertCheckedOp(op, insertAtIndex);
  } catch (...) {
    if (doValidation) forgetTranslatedOp(opName);
    // Only the links this call appended, by position: a link the caller made by hand to the
    // same tensor stays.
    for (size_t i = 0; i < outputsLinked; ++i) {
      op->removeOutputTensor(static_cast<uint32_t>(outputCountBefore + outputsLinked - 1 - i));
    }
    while (op->getStoredInputAxisFormats().size() > inputCountBefore) {
      op->removeInputTensor(static_cast<uint32_t>(op->getStoredInputAxisFormats().size() - 1));
    }
    for (const auto& tensor : links.undo(op)) {
      forgetTranslatedTensor(tensor->name());
      tensorMap_.eraseIfHolds(tensor->name(), tensor);
    }
    throw;
  }
}

void IrGraph::addOp(const std::string& opName, const std::string& opType,
                    const std::shared_ptr<IrAttributes>& attributes,
                    const std::vector<std::string>& inputNames,
                    const std::vector<std::string>& outputNames, bool doValidation,
                    const std::string& backendName) {
  std::vector<TensorPtr> inputs;
  for (const auto& inputName : inputNames) {
    inputs.push_back(findTensor(inputName));
    if (!inputs.back()) throwMissingTensor(inputName, "input", opName);
  }
  std::vector<TensorPtr> outputs;
  for (const auto& outputName : outputNames) {
    outputs.push_back(findTensor(outputName));
    if (!outputs.back()) throwMissingTensor(outputName, "output", opName);
  }
  // Checked before any link is made.
  if (findOp(opName)) throwError(kAddOp, "Op ", opName, " already exists in graph");
  for (const auto& tensor : outputs) requireNoOtherProducer(tensor, nullptr, opName);
  requireNoOwnOutputRead(opName, inputNames, outputNames);
  requireDistinctOutputs(opName, outputNames);
  const auto op = std::make_shared<ops::IrOp>(opName, opType, attributes, inputs, outputs);
  TensorLinkUndo links;
  for (const auto& tensor : inputs) links.linkInput(tensor, op);
  for (const auto& tensor : outputs) links.linkOutput(tensor, op, false);
  try {
    if (doValidation) validateZilOpConfig(op, true, backendName);
    addOp(op, -1, false);
  } catch (...) {
    if (doValidation) forgetTranslatedOp(opName);
    links.undo(op);
    throw;
  }
}

void IrGraph::moveOptoIndex(const OpPtr& op, uint32_t index) {
  if (!op) throwError("moveOptoIndex", "Invalid op");
  const size_t position = ops_.indexOf(op.get());
  if (position == ops_.size()) {
    throwError("moveOptoIndex", "Op ", op->getName(), " not found in graph");
  }
  if (index >= ops_.size()) {
    throwError("moveOptoIndex", "Invalid insertion index ", index, " for op ", op->getName());
  }
  ops_.move(position, index);
}

}  // namespace modeltools
