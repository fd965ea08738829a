// IrGraph: printing, removing disconnected ops, handing over graph outputs and visiting.
#include <algorithm>
#include <deque>
#include <iostream>
#include <stdexcept>
#include <unordered_set>

#include "graph/IrGraph.hpp"
#include "ir/IrAttribute.hpp"
#include "ops/IrOp.hpp"
#include "platform/DataTypeUtils.hpp"

namespace modeltools {

void IrGraph::print() const {
  auto& out = std::cout;
  out << "print: IrGraph" << std::endl;
  // Each tensor gets two lines under its role: its name alone, then its name with the enum name of
  // its data type.
  const auto printTensors = [&out](const ops::IrOp::TensorList& tensors, const char* role) {
    for (const auto& tensor : tensors) {
      out << "print: " << role << " " << tensor->name() << std::endl << std::endl;
      out << "print: " << role << " Name: " << tensor->name()
          << "Type : " << dataTypeToEnumName(tensor->dataType()) << std::endl
          << std::endl;
    }
  };
  for (const auto& op : ops_.ops()) {
    // The op's address is printed besides its name, which tells apart two ops that print the same
    // name.
    out << "print: Op: " << static_cast<const void*>(op.get()) << std::endl;
    out << "print: Op: " << op->getName() << std::endl << std::endl;
    out << "print: OpType: " << op->getType() << std::endl << std::endl;
    printTensors(op->getInputs(), "Input");
    printTensors(op->getOutputs(), "Output");
  }
}

namespace {

// Puts ", " between names; an empty list gives an empty string and a single name comes back
// unchanged.
std::string joinNames(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
  return text;
}

}  // namespace

void IrGraph::removeDisconnectedNodes(bool removeUnusedInputs) {
  constexpr const char* kPrefix = "removeDisconnectedNodes: ";
  // An empty graph only gets a message: nothing is thrown and removeUnusedInputs has no effect.
  if (ops_.empty()) {
    std::cout << kPrefix << "Before pruning disconnected nodes, this model is empty." << std::endl;
    return;
  }
  // Mark: a breadth-first walk from the producers of the outputs backwards, or, when no output
  // has a producer, from the consumers of the inputs forwards.
  std::deque<OpPtr> queue;
  for (const auto& tensor : outputTensors_.tensors()) {
    if (tensor && tensor->getProducer()) queue.push_back(tensor->getProducer());
  }
  // The direction is fixed for the whole walk: with producers of outputs only ops feeding an
  // output are kept, otherwise ops reachable from the inputs; when neither start exists the queue
  // is empty and every op counts as disconnected.
  const bool backwards = !queue.empty();
  if (!backwards) {
    for (const auto& tensor : inputTensors_.tensors()) {
      if (!tensor) continue;
      queue.insert(queue.end(), tensor->getConsumers().begin(), tensor->getConsumers().end());
    }
  }
  std::unordered_set<const ops::IrOp*> visited;
  while (!queue.empty()) {
    const OpPtr op = std::move(queue.front());
    queue.pop_front();
    // An op can be queued more than once, since the checks before pushing skip only ops already
    // visited, not ones still waiting; this insert drops the repeats.
    if (!visited.insert(op.get()).second) continue;
    if (backwards) {
      for (const auto& tensor : op->getInputs()) {
        const OpPtr& producer = tensor->getProducer();
        if (producer && !visited.contains(producer.get())) queue.push_back(producer);
      }
    } else {
      for (const auto& tensor : op->getOutputs()) {
        for (const auto& consumer : tensor->getConsumers()) {
          if (!visited.contains(consumer.get())) queue.push_back(consumer);
        }
      }
    }
  }
  // Then prune what was not marked, in address order.
  std::set<OpPtr> disconnected;
  bool anyKept = false;
  // anyKept records whether at least one op survives; only when none does is the empty-model check
  // below run.
  for (const auto& op : ops_.ops()) {
    if (visited.contains(op.get())) {
      anyKept = true;
    } else {
      disconnected.insert(op);
    }
  }
  // A call that would leave nothing is refused before it prunes. When every op goes, the inputs
  // that pruned ops produce go with them, and unused inputs go on request.
  if (!anyKept) {
    // With every op being pruned, an input with a producer does not stay; one without stays when
    // unused inputs are kept, or else only when some consumer is not among the pruned ops.
    const auto stays = [&](const TensorPtr& tensor) {
      if (const OpPtr& producer = tensor->getProducer()) return !disconnected.contains(producer);
      if (!removeUnusedInputs) return true;
      return std::any_of(tensor->getConsumers().begin(), tensor->getConsumers().end(),
                         [&](const OpPtr& op) { return !disconnected.contains(op); });
    };
    const auto& inputs = inputTensors_.tensors();
    // Null inputs never count. Example: all ops disconnected, removeUnusedInputs false and one
    // producer-less input: that input stays, so pruning goes on and leaves a graph of inputs only;
    // with removeUnusedInputs true the same graph throws here unless that input has a consumer
    // outside the pruned ops.
    if (std::none_of(inputs.begin(), inputs.end(),
                     [&](const TensorPtr& tensor) { return tensor && stays(tensor); })) {
      throw std::runtime_error(std::string(kPrefix) +
                               "After pruning disconnected nodes, this model is empty.");
    }
  }
  if (!disconnected.empty()) {
    std::vector<std::string> names;
    for (const auto& op : disconnected) names.push_back(op->getName());
    std::cout << kPrefix << "Found " << disconnected.size() << " disconnected nodes to prune"
              << std::endl
              << std::endl;
    std::cout << kPrefix << "Pruning Disconnected nodes: " << joinNames(names) << std::endl;
    // Ops are pruned one at a time in the set's order; when one fails, the error names it and is
    // rethrown, and the ops pruned before it stay pruned.
    for (const auto& op : disconnected) {
      try {
        prune(op, true);
      } catch (const std::exception& error) {
        throw std::runtime_error(std::string(kPrefix) + "Cannot prune node " + op->getName() +
                                 ": " + error.what() + "\n");
      }
    }
  }
  // Runs after pruning, so it sees the consumer lists that pruning left; null entries are kept in
  // the list.
  if (removeUnusedInputs) {
    GraphTensorList kept;
    std::vector<std::string> removed;
    for (const auto& tensor : inputTensors_.tensors()) {
      // A tensor that an op produces is no unused input.
      if (tensor && tensor->getConsumers().empty() && !tensor->getProducer()) {
        removed.push_back(tensor->name());
        eraseTensorEntry(tensor);
      } else {
        kept.append(tensor);
      }
    }
    // The input list is replaced only when something was removed; each removed tensor's entry was
    // already erased by eraseTensorEntry in the loop.
    if (!removed.empty()) {
      inputTensors_ = std::move(kept);
      std::cout << kPrefix << "Removed unused input tensors: " << joinNames(removed) << std::endl
                << std::endl;
    }
  }
}

void IrGraph::transferGraphOutputTensor(const TensorPtr& from, const TensorPtr& to) {
  if (!from || !to) {
    throwError("transferGraphOutputTensor",
               "transferGraphOutputTensor called with null tensor pointer");
  }
  // Only an app-read tensor hands its role over; for any other from nothing changes, and from's
  // own tensor type is not changed here.
  if (from->getTensorType() != IR_TENSOR_TYPE_APP_READ) return;
  to->setTensorType(IR_TENSOR_TYPE_APP_READ);
  replaceGraphOutputTensor(to, from);
}

// True when the first input is static, the first output is read by the application and both have
// the same shape; a null op or one with no inputs or no outputs gives false. Later inputs and
// outputs are not looked at.
bool IrGraph::producesStaticOutput(const OpPtr& op) const {
  if (!op) return false;
  const ops::IrOp::TensorList inputs = op->getInputs();
  const ops::IrOp::TensorList outputs = op->getOutputs();
  if (inputs.empty() || outputs.empty()) return false;
  return inputs.front()->isStatic() && outputs.front()->isAppReadTensor() &&
         inputs.front()->shape() == outputs.front()->shape();
}

void IrGraph::accept(IrGraphVisitor& visitor, void* context) {
  // The input and op lists are copied before visiting, so a visitor that changes the graph still
  // sees the tensors and ops present when accept began.
  const std::vector<TensorPtr> inputs = inputTensors_.tensors();
  for (const auto& tensor : inputs) visitor.visitGraphInput(tensor, context);
  const std::vector<OpPtr> ops = ops_.ops();
  for (const auto& op : ops) visitor.visitGraphOp(op, context);
}

}  // namespace modeltools
