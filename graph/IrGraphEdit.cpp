// IrGraph: replacing ops, moving consumers between tensors, injecting ops and implicit permutes.
// Each edit costs map lookups, O(log n) position lookups and the degree of what it touches.
#include <algorithm>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "graph/IrGraph.hpp"
#include "ir/AxisFormat.hpp"
#include "ir/IrAttribute.hpp"
#include "ops/IrOp.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/layout/TransposeOp.hpp"

namespace modeltools {

// ---- Shared helpers -----------------------------------------------------------------------------

void IrGraph::putTracePairs(IrTraceTargetType kind, const std::string& name,
                            const IrTracePairs& pairs) {
  // Empty pairs leave the list untouched; otherwise the first record under the name is
  // overwritten, and a record is appended only when the name has none yet.
  if (pairs.empty()) return;
  if (!traceList(kind).replaceFirst(name, pairs)) traceList(kind).append(name, pairs);
}

void IrGraph::handTensorTrace(const std::string& from, const std::string& to) {
  // The pairs are held in a local before the record under the old name is removed. A tensor with
  // no trace pairs changes nothing, so no empty record is created under the new name.
  const IrTracePairs pairs = getTracePairs(TENSOR, from);
  if (pairs.empty()) return;
  removeTraceRecord(TENSOR, from);
  addTracePairs(TENSOR, to, pairs);
}

void IrGraph::eraseTensorEntry(const TensorPtr& tensor) {
  // The entry is erased only while the map still holds this very tensor, so another tensor
  // registered later under the same name survives. Its translated record is forgotten only when
  // the erase happens.
  if (tensorMap_.eraseIfHolds(tensor->name(), tensor)) forgetTranslatedTensor(tensor->name());
}

// As with tensors, an entry that now holds another op of the same name is left in place.
void IrGraph::eraseOpEntry(const OpPtr& op) { opMap_.eraseIfHolds(op->getName(), op); }

void IrGraph::dropTensor(const TensorPtr& tensor) {
  // A tensor the map no longer holds under its name is left alone, including its place in the
  // input and output lists.
  if (!tensorMap_.eraseIfHolds(tensor->name(), tensor)) return;
  forgetTranslatedTensor(tensor->name());
  // Costs nothing for a tensor that is neither a graph input nor a graph output.
  inputTensors_.removeAll(tensor.get());
  outputTensors_.removeAll(tensor.get());
}

void IrGraph::requireOpInGraph(const char* method, const OpPtr& op) const {
  // Membership is checked on the ordered op list, not on the name map, so an op merely sharing a
  // name with a graph op is refused.
  if (!ops_.contains(op.get())) throwError(method, "Op ", op->getName(), " is not in the graph");
}

void IrGraph::requireUnlinkedOp(const char* method, const OpPtr& op) {
  // An op of a graph is its outputs' producer and its inputs' consumer.
  for (const auto& tensor : op->getOutputs()) {
    // The producer and consumer links are the only marks checked; an op whose tensors point
    // elsewhere counts as unlinked.
    if (tensor->getProducer() == op) {
      throwError(method, "Op ", op->getName(), " already belongs to a graph: it produces tensor ",
                 tensor->name());
    }
  }
  for (const auto& tensor : op->getInputs()) {
    if (tensor->getConsumers().contains(op)) {
      throwError(method, "Op ", op->getName(), " already belongs to a graph: it consumes tensor ",
                 tensor->name());
    }
  }
}

// ---- Replacing and moving consumers -------------------------------------------------------------

void IrGraph::replace(const OpPtr& oldOp, const OpPtr& newOp) {
  constexpr const char* kMethod = "replace";
  if (!oldOp || !newOp) throwError(kMethod, "Invalid op");
  const std::string oldName = oldOp->getName();
  const std::string newName = newOp->getName();
  requireOpInGraph(kMethod, oldOp);
  // A name already in the map is allowed only when it belongs to the op being replaced, which lets
  // an op be swapped for one of the same name.
  if (const OpPtr holder = findOp(newName); holder && holder != oldOp) {
    throwError(kMethod, "Op ", newName, " already exists in graph");
  }
  // An op that still serves a graph (this one included) would end up in two places.
  requireUnlinkedOp(kMethod, newOp);

  // These lists are copies, kept to restore the new op's links if one of its own operations
  // throws.
  const ops::IrOp::TensorList previousInputs = newOp->getInputs();
  const ops::IrOp::TensorList previousOutputs = newOp->getOutputs();
  // Existing links on the replacement only produce a warning; they are overwritten below.
  if (!previousInputs.empty() || !previousOutputs.empty()) {
    std::cout
        << "replace: The replacement Op: " << newName
        << " already has inputs/outputs which might be replaced with those of the original op."
        << std::endl
        << std::endl;
  }
  const ops::IrOp::TensorList inputs = oldOp->getInputs();
  const ops::IrOp::TensorList outputs = oldOp->getOutputs();
  // The set collapses an input used in several slots, so each tensor's consumer link is moved
  // exactly once.
  const std::set<TensorPtr> inputSet = oldOp->getInputTensorSet();

  // The new op's own operations run before any link moves: they may change the axis formats of
  // the inputs and the shapes, formats (and, linking an output, other fields) of the outputs,
  // which are put back when one of them refuses.
  std::vector<std::pair<TensorPtr, AxisFormat>> inputFormats;
  inputFormats.reserve(inputSet.size());
  for (const auto& tensor : inputSet) inputFormats.emplace_back(tensor, tensor->axisFormat());
  std::vector<IrTensor> outputStates;
  outputStates.reserve(outputs.size());
  // Each output is copied as a whole IrTensor value so the catch block can assign its earlier
  // state back.
  for (const auto& tensor : outputs) outputStates.push_back(*tensor);
  try {
    newOp->setInputTensors(inputs);
    newOp->setOutputTensors(outputs);
    const std::vector<IrTensorShape> shapes =
        newOp->inferOutputTensorShapes(axisOrder_, static_cast<uint32_t>(outputs.size()));
    // Fewer shapes than outputs is refused; extra shapes are ignored, since only the first
    // outputs.size() are used.
    if (shapes.size() < outputs.size()) {
      throwError(kMethod, "Op ", newName, " inferred ", shapes.size(), " output shapes but ",
                 oldName, " has ", outputs.size(), " outputs");
    }
    newOp->overrideDataAxisFormats(axisOrder_);
    for (size_t i = 0; i < outputs.size(); ++i) {
      // The translated record is dropped before the shape changes, so no record describes the old
      // shape.
      forgetTranslatedTensor(outputs[i]->name());
      outputs[i]->setShape(shapes[i]);
    }
    newOp->populateOutputAxisFormats(axisOrder_, inputEncodingsMap_, false);
    newOp->validateOp();
  } catch (...) {
    for (const auto& [tensor, format] : inputFormats) tensor->setAxisFormat(format);
    for (size_t i = 0; i < outputs.size(); ++i) {
      forgetTranslatedTensor(outputs[i]->name());
      static_cast<IrTensor&>(*outputs[i]) = outputStates[i];
    }
    newOp->setInputTensors(previousInputs);
    newOp->setOutputTensors(previousOutputs);
    throw;
  }

  // Links move only after every check has passed. removeOpAsConsumer also takes each tensor out of
  // the old op's inputs.
  for (const auto& tensor : inputSet) {
    removeOpAsConsumer(oldOp, tensor);
    tensor->addConsumer(newOp);
  }
  for (const auto& tensor : outputs) tensor->setProducer(newOp);
  forgetTranslatedOp(oldName);
  forgetTranslatedOp(newName);
  // When the names match, the trace record already sits under the right name and is left as it is.
  if (oldName != newName) {
    const IrTracePairs pairs = getTracePairs(OP, oldName);
    removeTraceRecord(OP, oldName);
    addTracePairs(OP, newName, pairs);
  }
  // Replacing in place keeps the new op at the old op's position in the execution order.
  ops_.replaceAll(oldOp.get(), newOp);
  opMap_[newName] = newOp;
  // With equal names, the assignment above has already overwritten the old entry, so erasing it
  // would remove the new op.
  if (oldName != newName) eraseOpEntry(oldOp);
}

void IrGraph::removeOpAsConsumer(const OpPtr& op, const TensorPtr& tensor) {
  if (!op) throwError("removeOpAsConsumer", "Invalid op");
  if (!tensor) throwError("removeOpAsConsumer", "Invalid tensor");
  // Both sides of the link are cut: the tensor's consumer list and the op's input list.
  tensor->removeConsumer(op);
  op->removeInputTensor(tensor);
}

std::set<IrGraph::OpPtr> IrGraph::getConsumers(const TensorPtr& tensor,
                                               const std::set<std::string>& names) const {
  constexpr const char* kMethod = "getConsumers";
  if (!tensor) throwError(kMethod, "Invalid tensor");
  // No names means every current consumer of the tensor.
  if (names.empty()) return {tensor->getConsumers().begin(), tensor->getConsumers().end()};
  std::set<OpPtr> consumers;
  // Each named op must be in the graph and already consume the tensor, or invalid_argument is
  // thrown. Repeated names collapse in the set.
  for (const auto& name : names) {
    const OpPtr op = findOp(name);
    if (!op) {
      throwError<std::invalid_argument>(kMethod, "Can't inject with a consumer ", name,
                                        " which isn't in the graph");
    }
    if (!tensor->getConsumers().contains(op)) {
      throwError<std::invalid_argument>(kMethod, "Can't inject with a consumer ", name,
                                        " that doesn't consume input ", tensor->name());
    }
    consumers.insert(op);
  }
  return consumers;
}

void IrGraph::transferConsumers(const TensorPtr& from, const TensorPtr& to,
                                const std::set<OpPtr>& consumers) {
  if (!from || !to) throwError("transferConsumers", "Invalid tensor");
  // Every listed op is rewired whether or not it consumed from. Its translated record is dropped
  // because its inputs changed.
  for (const auto& op : consumers) {
    op->replaceInputTensor(from, to);
    from->removeConsumer(op);
    to->addConsumer(op);
    forgetTranslatedOp(op->getName());
  }
}

// ---- Injection ----------------------------------------------------------------------------------

void IrGraph::inject(const OpPtr& op, const std::string& inputName, const std::string& outputName,
                     const std::set<std::string>& consumerNames, AxisFormat axisFormat,
                     bool doValidation) {
  // With no index, the position is chosen from the input's producer or its moved consumers.
  injectOp("inject", op, inputName, nullptr, outputName, consumerNames, axisFormat, doValidation,
           nullptr, {});
}

void IrGraph::injectAtIndex(const OpPtr& op, const std::string& inputName,
                            const std::string& outputName, uint64_t index,
                            const std::set<std::string>& consumerNames, AxisFormat axisFormat,
                            bool doValidation) {
  injectOp("injectAtIndex", op, inputName, nullptr, outputName, consumerNames, axisFormat,
           doValidation, &index, {});
}

// The input may be passed in directly to skip the name lookup. A null index means no explicit
// position, and the ops in keep stay consumers of the input even when named or implied.
void IrGraph::injectOp(const char* method, const OpPtr& op, const std::string& inputName,
                       TensorPtr input, const std::string& outputName,
                       const std::set<std::string>& consumerNames, AxisFormat axisFormat,
                       bool doValidation, const uint64_t* index, const std::set<OpPtr>& keep) {
  if (!op) throwError(method, "Invalid op");
  ops_.prefetch(op.get());
  if (!input) input = findTensor(inputName);
  if (!input) {
    if (index) {
      throwError<std::invalid_argument>(method, "injectAtIndex: tensor '", inputName,
                                        "' not found in graph.");
    }
    throwError<std::invalid_argument>(method, "Can't inject op ", op->getName(), " onto a tensor ",
                                      inputName, " which is not in the graph");
  }
  // The failures that would otherwise come half-way, after links were made.
  if (!op->getStoredInputAxisFormats().empty() || !op->getOutputs().empty()) {
    // Its links lead to another graph or to an earlier place in this one.
    throwError(method, "Op ", op->getName(), " already has inputs or outputs");
  }
  // Consumers are resolved before any change, so a bad consumer name fails with the graph
  // untouched.
  std::set<OpPtr> moved = getConsumers(input, consumerNames);
  for (const auto& kept : keep) moved.erase(kept);
  // These duplicate checks come before any link is made, and they report the method names of the
  // add calls they stand in for.
  if (findTensor(outputName)) throwError("addTensor", "Tensor ", outputName, " already exists!");
  if (findOp(op->getName())) throwError("addOp", "Op ", op->getName(), " already exists in graph");
  // The position defaults to appending. An index is clamped, so an index of 10 on 4 ops gives 4. A
  // producer at position 2 gives 3. A graph input whose moved consumers sit at 5 and 7 gives 5. A
  // producer not found in the list leaves the end.
  size_t position = ops_.size();
  if (index) {
    position = static_cast<size_t>(std::min<uint64_t>(*index, ops_.size()));
  } else if (const OpPtr& producer = input->getProducer()) {
    const size_t producerPosition = ops_.indexOf(producer.get());
    if (producerPosition < ops_.size()) position = producerPosition + 1;
  } else {
    for (const auto& consumer : moved) position = std::min(position, ops_.indexOf(consumer.get()));
  }
  // insertCheckedOp takes an int32 position, so larger counts are refused before any link is made.
  if (position > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throwError(method, "Op position ", position, " is out of range");
  }

  op->addInputTensor(input, -1);
  const auto dropInput = [&] {
    // The op had no inputs when it was checked above, so the last stored input is the one just
    // added.
    op->removeInputTensor(static_cast<uint32_t>(op->getStoredInputAxisFormats().size() - 1));
  };
  std::vector<IrTensorShape> shapes;
  std::vector<Zil_DataType_t> dataTypes;
  try {
    shapes = op->inferOutputTensorShapes(axisOrder_, 1);
    dataTypes = op->getDefaultOutputDtypes(1);
    // An empty result is turned into an exception so the same catch drops the added input.
    if (shapes.empty() || dataTypes.empty()) throw std::out_of_range("vector");
  } catch (...) {
    dropInput();
    throw;
  }
  // The new output takes the first inferred shape and data type, and the op as its producer.
  const auto output =
      std::make_shared<IrTensor>(outputName, shapes.front(), op, dataTypes.front(), axisFormat,
                                 AxisFormat::NOT_YET_DEFINED, IR_TENSOR_TYPE_NATIVE);
  addTensor(output);
  op->addOutputTensor(output, -1);
  output->setProducer(op);
  transferConsumers(input, output, moved);
  input->addConsumer(op);
  // A failure in checking or inserting is undone in reverse order: consumers move back, the input
  // link is cut, the output is unlinked and deregistered, and the input slot is dropped.
  try {
    checkOp(op, doValidation);
    insertCheckedOp(op, static_cast<int32_t>(position));
  } catch (...) {
    transferConsumers(output, input, moved);
    input->removeConsumer(op);
    op->removeOutputTensor(output);
    output->resetProducer();
    dropInput();
    eraseTensorEntry(output);
    throw;
  }
}

namespace {

// Same means a Transpose of the input with the given order. Other means a Transpose to the target
// format of another input, with another order, or with an unreadable order. NotAPermute covers
// everything else.
enum class PermuteMatch { Same, Other, NotAPermute };

// Whether the tensor is the output of a Transpose of input by order to the target format.
PermuteMatch matchPermute(const IrTensor& candidate, const IrGraph::TensorPtr& input,
                          AxisFormat target, const std::vector<uint32_t>& order) {
  const IrGraph::OpPtr& producer = candidate.getProducer();
  // A Transpose whose output has a different axis format is treated like any other producer.
  if (!producer || producer->getType() != ops::TransposeOp::kType ||
      candidate.axisFormat() != target) {
    return PermuteMatch::NotAPermute;
  }
  try {
    const auto inputs = producer->getInputs();
    if (inputs.empty() || inputs.front() != input) return PermuteMatch::Other;
    const auto perm = ops::readAllAttrWords<uint32_t>(
        producer->getAttrsOrEmpty(), ops::TransposeOp::kPerm, "injectImplicitPermute");
    return perm == order ? PermuteMatch::Same : PermuteMatch::Other;
  } catch (const std::exception&) {
    return PermuteMatch::Other;
  }
}

}  // namespace

void IrGraph::injectImplicitPermute(const std::string& inputName, AxisFormat targetAxisFormat,
                                    const std::vector<uint32_t>& permuteOrder,
                                    const std::set<std::string>& consumerNames) {
  constexpr const char* kMethod = "injectImplicitPermute";
  // The names the injection looks up, their slots loaded together.
  const std::string base = inputName + "." + axisFormatToString(targetAxisFormat);
  tensorMap_.prefetch(inputName);
  tensorMap_.prefetch(base);
  opMap_.prefetch(base);
  const TensorPtr input = findTensor(inputName);
  if (!input) {
    throwError<std::invalid_argument>(kMethod, "Can't inject a permute onto a tensor ", inputName,
                                      " which is not in the graph");
  }
  // A rank-4 input needs an order of exactly four entries.
  if (permuteOrder.size() != input->dims().size()) {
    throwError<std::invalid_argument>(
        kMethod, "Can't inject a permute with a permute order of size ", permuteOrder.size(),
        " which is not equal to ", input->dims().size(), ", the rank of the input tensor ",
        input->name());
  }
  if (const OpPtr& producer = input->getProducer()) ops_.prefetch(producer.get());
  // The permutes of this input to this format so far: base, base_0, base_1, ... Only one of the
  // same order is reused; the others keep their consumers, the input included.
  std::set<OpPtr> siblings;
  TensorPtr reusable;
  std::string freeName = base;
  // The walk stops at the first free name, which a new permute will take, or at a name held by
  // something other than a permute to the target format.
  for (uint64_t suffix = 0;; ++suffix) {
    const TensorPtr existing = findTensor(freeName);
    if (!existing) break;
    const PermuteMatch match = matchPermute(*existing, input, targetAxisFormat, permuteOrder);
    if (match == PermuteMatch::NotAPermute) break;  // the injection below refuses the name
    // Permutes of this input are kept off the moved consumers. Otherwise, with no names given,
    // they would be rewired to consume their own or a sibling's output.
    if (existing->getProducer()->getInputTensorSet().contains(input)) {
      siblings.insert(existing->getProducer());
    }
    // The first permute with the same order wins; later ones only add siblings.
    if (match == PermuteMatch::Same && !reusable) reusable = existing;
    freeName = base + "_" + std::to_string(suffix);
  }
  // Reuse adds no op. The reused permute is itself a sibling, so it keeps consuming the input.
  if (reusable) {
    std::set<OpPtr> consumers = getConsumers(input, consumerNames);
    for (const auto& sibling : siblings) consumers.erase(sibling);
    transferConsumers(input, reusable, consumers);
    return;
  }
  // The new Transpose is named like its output and skips validation. The input is passed directly,
  // and siblings stay as consumers of the input.
  injectOp("inject", std::make_shared<ops::TransposeOp>(freeName, permuteOrder), inputName, input,
           freeName, consumerNames, targetAxisFormat, false, nullptr, siblings);
}

namespace {

struct PermuteRule {
  // The axis format a tensor must have for this rule to apply.
  AxisFormat format;
  size_t nontrivialRank;  // 0: no NONTRIVIAL rank takes this rule
  // The permute order handed to injectImplicitPermute.
  std::vector<uint32_t> order;
  // The axis format given to the permuted output.
  AxisFormat target;
};

// The rules are tried first to last by findRule.
const std::vector<PermuteRule> kToChannelFirst = {
    {AxisFormat::NDHWC, 5, {0, 4, 1, 2, 3}, AxisFormat::NCDHW},
    {AxisFormat::NHWC, 4, {0, 3, 1, 2}, AxisFormat::NCHW},
};
const std::vector<PermuteRule> kToChannelLast = {
    {AxisFormat::NCDHW, 5, {0, 2, 3, 4, 1}, AxisFormat::NDHWC},
    {AxisFormat::NCHW, 4, {0, 2, 3, 1}, AxisFormat::NHWC},
    {AxisFormat::NCF, 0, {0, 2, 1}, AxisFormat::NFC},
};
const std::vector<PermuteRule> kToNcf = {
    {AxisFormat::NFC, 0, {0, 2, 1}, AxisFormat::NCF},
};

// An exact format match takes the rule. A NONTRIVIAL tensor takes it only when the rank equals
// nontrivialRank. For example, a rank-4 NONTRIVIAL tensor in kToChannelLast gets order {0, 2, 3,
// 1} and NHWC, while a rank-3 one matches no rule and yields nullptr.
const PermuteRule* findRule(const std::vector<PermuteRule>& rules, const IrTensor& tensor) {
  const AxisFormat format = tensor.axisFormat();
  const size_t rank = tensor.dims().size();
  for (const auto& rule : rules) {
    if (format == rule.format || (format == AxisFormat::NONTRIVIAL && rule.nontrivialRank != 0 &&
                                  rank == rule.nontrivialRank)) {
      return &rule;
    }
  }
  return nullptr;
}

}  // namespace

namespace {

// Only the given consumer is moved onto the permute. A tensor matching no rule is left unchanged.
void injectPermuteByRule(IrGraph& graph, const std::vector<PermuteRule>& rules, const char* method,
                         const IrGraph::TensorPtr& tensor, const IrGraph::OpPtr& consumer) {
  if (!tensor) throwError(method, "Invalid tensor");
  if (!consumer) throwError(method, "Invalid op");
  if (const PermuteRule* rule = findRule(rules, *tensor)) {
    graph.injectImplicitPermute(tensor->name(), rule->target, rule->order, {consumer->getName()});
  }
}

}  // namespace

void IrGraph::injectPermuteToChannelFirst(const TensorPtr& tensor, const OpPtr& consumer) {
  // Handles NDHWC or NHWC sources, and NONTRIVIAL tensors of rank 5 or 4.
  injectPermuteByRule(*this, kToChannelFirst, "injectPermuteToChannelFirst", tensor, consumer);
}

void IrGraph::injectPermuteToChannelLast(const TensorPtr& tensor, const OpPtr& consumer) {
  // NCF sources match only by format, since their rule takes no NONTRIVIAL rank.
  injectPermuteByRule(*this, kToChannelLast, "injectPermuteToChannelLast", tensor, consumer);
}

void IrGraph::injectPermuteToNcf(const TensorPtr& tensor, const OpPtr& consumer) {
  // Only an NFC tensor is permuted; NONTRIVIAL never matches here.
  injectPermuteByRule(*this, kToNcf, "injectPermuteToNcf", tensor, consumer);
}

}  // namespace modeltools
