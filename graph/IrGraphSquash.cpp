// IrGraph: squashing an op into its neighbours, pruning ops and resizing graph inputs.
#include <algorithm>
#include <stdexcept>

#include "graph/IrGraph.hpp"
#include "ir/IrAttribute.hpp"
#include "ops/IrOp.hpp"

namespace modeltools {

// Removes an op that has one output, in one of two ways. Into the previous op: the producer of
// inputName takes over the op's output, and the input tensor leaves the graph. Into the next ops:
// the readers of the output read inputName instead, and the output tensor leaves the graph.
// Example: A -> t1 -> op -> t2 -> B gives either A -> t2 -> B or A -> t1 -> B. Trace pairs of the
// removed parts are merged into the surviving op or ops.
void IrGraph::squash(const OpPtr& op, const std::string& inputName, bool forceSquashIntoNext,
                     bool isDataMovementOp) {
  constexpr const char* kMethod = "squash";
  if (!op) throwError(kMethod, "Invalid op");
  const std::string& opName = op->getName();
  // The list is copied before any edit, so later rewiring cannot change it.
  const ops::IrOp::TensorList outputs = op->getOutputs();
  // The lookups of the edit, their slots loaded together.
  tensorMap_.prefetch(inputName);
  ops_.prefetch(op.get());
  opMap_.prefetch(opName);
  for (const auto& tensor : outputs) tensorMap_.prefetch(tensor->name());
  // The output count is checked only after the prefetches.
  if (outputs.size() != 1) {
    throwError(kMethod, "Op ", opName, " must have exactly one output to be squashed. But it has ",
               outputs.size());
  }
  const TensorPtr in = findTensor(inputName);
  if (!in) throwError(kMethod, "Invalid tensor");
  const ops::IrOp::TensorList inputs = op->getInputs();
  // The input tensor must be one of the op's own inputs.
  if (std::find(inputs.begin(), inputs.end(), in) == inputs.end()) {
    throwError(kMethod, "Tensor ", inputName, " is not an input to op ", opName);
  }
  // Its links could still name tensors of the graph (a replaced or pruned op's handle).
  requireOpInGraph(kMethod, op);
  const TensorPtr out = outputs.front();
  if (std::find(inputs.begin(), inputs.end(), out) != inputs.end()) {
    // Neither neighbour could take its place.
    throwError(kMethod, "Op ", opName, " reads its own output ", out->name());
  }
  // prev is null when the input has no producer, such as a graph input or a constant. In that case
  // only the squash into the next ops is possible.
  const OpPtr prev = in->getProducer();
  // This is a copy: the loop below calls removeOpAsConsumer on out, which would otherwise change
  // the set being iterated.
  const IrTensor::ConsumerSet outConsumers = out->getConsumers();
  // running starts with the op's own pairs and collects every record that is dropped along the
  // way.
  IrTracePairs running = getTracePairs(OP, opName);
  // Both memberships are read before any edit changes the output list.
  const bool outIsGraphOutput = outputTensors_.contains(out.get());
  const bool inIsGraphOutput = outputTensors_.contains(in.get());

  // A static Reshape input with the same shape as the output is rejected when that output is a
  // graph output.
  if (in->isStatic() && op->getType() == "Reshape" && outIsGraphOutput &&
      in->shape() == out->shape()) {
    throwError(kMethod, "Unable to squash node: ", opName, " into previous tensor: ", in->name(),
               "as node produces a static output");
  }
  // Squashing into the previous op needs the op to be the input's only reader, a producer to
  // exist, no force flag and an input that is not a graph output. Example: in read by {op, X} has
  // two consumers, so the squash goes into the next ops.
  const bool intoPrevious =
      in->getConsumers().size() == 1 && prev && !forceSquashIntoNext && !inIsGraphOutput;
  // The squash into the next ops removes out, so out must have readers and must not be a graph
  // output.
  if (!intoPrevious && (outConsumers.empty() || outIsGraphOutput)) {
    throwError(kMethod, "Squash not possible for op ", opName);
  }
  if (intoPrevious) {
    const ops::IrOp::TensorList prevOutputs = prev->getOutputs();
    // prev must list the input among its outputs, or replaceOutputTensor would have nothing to
    // swap.
    if (std::find(prevOutputs.begin(), prevOutputs.end(), in) == prevOutputs.end()) {
      throwError(kMethod, "Input tensor ", inputName, " not found in previous op when squashing ",
                 opName);
    }
  }

  forgetTranslatedOp(opName);
  if (intoPrevious) {
    // prev takes over out; in leaves the graph.
    forgetTranslatedOp(prev->getName());
    // prev now produces out in place of in. The op stops reading in, and in loses its producer
    // before it is dropped.
    prev->replaceOutputTensor(in, out);
    out->setProducer(prev);
    removeOpAsConsumer(op, in);
    in->resetProducer();
    dropTensor(in);
    // out's encoding is copied to in when it is defined. Otherwise in's encoding flows back to out
    // only for data-movement ops.
    syncQuantInfo(out, in, isDataMovementOp);
    handTensorTrace(in->name(), out->name());
    // Each remaining input stops being read by the op. One left with no readers, and not a graph
    // input or output, is dropped: its trace pairs go into running and its producer loses it as an
    // output.
    for (const auto& tensor : op->getInputTensorSet()) {
      removeOpAsConsumer(op, tensor);
      // A graph input or output stays, without this reader.
      if (!tensor->getConsumers().empty() || inputTensors_.contains(tensor.get()) ||
          outputTensors_.contains(tensor.get())) {
        continue;
      }
      running = unionTracePairs(running, getTracePairs(TENSOR, tensor->name()));
      removeTraceRecord(TENSOR, tensor->name());
      const OpPtr producer = tensor->getProducer();
      tensor->resetProducer();
      dropTensor(tensor);
      if (producer) {
        forgetTranslatedOp(producer->getName());
        producer->removeOutputTensor(tensor);
      }
    }
    // prev's record becomes its own pairs joined with everything collected in running.
    running = unionTracePairs(running, getTracePairs(OP, prev->getName()));
    putTracePairs(OP, prev->getName(), running);
  } else {
    // The consumers of out read in; out leaves the graph.
    for (const auto& consumer : outConsumers) {
      consumer->replaceInputTensor(out, in);
      in->addConsumer(consumer);
      removeOpAsConsumer(consumer, out);
      forgetTranslatedOp(consumer->getName());
    }
    // Only out's encoding is copied to in here, and only when it is defined.
    if (isDataMovementOp) syncQuantInfo(out, in, false);
    removeOpAsConsumer(op, in);
    // out's pairs are merged into running before its trace is handed to in.
    running = unionTracePairs(running, getTracePairs(TENSOR, out->name()));
    handTensorTrace(out->name(), in->name());
    out->resetProducer();
    dropTensor(out);
    // running keeps its union across iterations, so each consumer's record also takes the pairs
    // already merged for the consumers before it.
    for (const auto& consumer : outConsumers) {
      running = unionTracePairs(running, getTracePairs(OP, consumer->getName()));
      putTracePairs(OP, consumer->getName(), running);
    }
  }
  // Without this, prune would drop out as one of the op's outputs, although out now survives under
  // prev or has just been dropped.
  op->removeOutputTensor(out);
  prune(op, true);
  // The op's record goes last, after its pairs were merged into running.
  removeTraceRecord(OP, opName);
}

// Removes an op from the graph. Unless forceRemove is set, no output may have a reader. With the
// flag, every reader is unlinked from the op's outputs first.
void IrGraph::prune(const OpPtr& op, bool forceRemove) {
  constexpr const char* kMethod = "prune";
  if (!op) throwError(kMethod, "Invalid op");
  ops_.prefetch(op.get());
  opMap_.prefetch(op->getName());
  // A handle of an op that left the graph may still name tensors of it.
  requireOpInGraph(kMethod, op);
  const ops::IrOp::TensorList outputs = op->getOutputs();
  for (const auto& tensor : outputs) tensorMap_.prefetch(tensor->name());
  if (!forceRemove) {
    for (const auto& tensor : outputs) {
      if (!tensor->getConsumers().empty()) {
        // The error names the first consumer in set order.
        throwError(kMethod, "Cannot prune op ", op->getName(), " which has atleast one successor: ",
                   (*tensor->getConsumers().begin())->getName());
      }
    }
  }
  for (const auto& tensor : outputs) {
    // A copy of the consumer set is iterated, because removeOpAsConsumer edits the tensor's own
    // set.
    for (const auto& consumer : IrTensor::ConsumerSet(tensor->getConsumers())) {
      forgetTranslatedOp(consumer->getName());
      removeOpAsConsumer(consumer, tensor);
    }
    // The tensor keeps the op as its producer and leaves the graph, its input and output lists
    // included.
    dropTensor(tensor);
  }
  // Inputs stay in the graph and only lose this op as a reader, even when that leaves them unread.
  for (const auto& tensor : op->getInputTensorSet()) removeOpAsConsumer(op, tensor);
  ops_.eraseAll(op.get());
  eraseOpEntry(op);
  // The op's name can still be read after it has been erased from ops_ and opMap_.
  forgetTranslatedOp(op->getName());
}

// Sets new shapes on graph-input tensors. Validation and shape changes both follow the key order
// of newDims, so an unknown name or a non-app-write tensor throws before any shape changes.
void IrGraph::resize(const std::map<std::string, std::vector<uint32_t>>& newDims) {
  constexpr const char* kMethod = "resize";
  // Every name is checked before the first shape changes.
  std::vector<TensorPtr> tensors;
  tensors.reserve(newDims.size());
  for (const auto& [name, dims] : newDims) {
    tensors.push_back(findTensor(name));
    if (!tensors.back()) {
      throwError(kMethod, "Unable to resize the graph as it has no tensor ", name,
                 " referred to as input.");
    }
    if (!tensors.back()->isAppWriteTensor()) {
      throwError(kMethod, "Tensor ", name,
                 " is not an input to the graph. Resize shall be done only when the inputs to "
                 "graph are modified.");
    }
  }
  bool consumed = false;
  // dims walks newDims in step with tensors, because both were filled in the same map order.
  auto dims = newDims.begin();
  for (const auto& tensor : tensors) {
    // This records whether any resized input has a reader. If none has, no op needs resizing.
    consumed = consumed || !tensor->getConsumers().empty();
    forgetTranslatedTensor(tensor->name());
    tensor->setShape((dims++)->second);
  }
  if (!consumed) return;
  // Records point into the shapes about to be rebuilt: each op's are dropped before it resizes.
  const std::vector<OpPtr> ops = ops_.ops();
  for (const auto& op : ops) {
    const ops::IrOp::TensorList outputs = op->getOutputs();
    forgetTranslatedOp(op->getName());
    for (const auto& tensor : outputs) forgetTranslatedTensor(tensor->name());
    // Each op resizes in ops_ list order, with the graph's axis order and its own output count.
    op->resizeOp(axisOrder_, static_cast<uint32_t>(outputs.size()));
  }
}

}  // namespace modeltools
