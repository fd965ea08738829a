// IrGraph: trace operations for callers, framework name lists, the completeness check and the
// MAC and parameter statistics.
#include <algorithm>
#include <iostream>
#include <iterator>
#include <stdexcept>

#include "graph/IrGraph.hpp"
#include "ir/IrAttribute.hpp"
#include "ops/IrOp.hpp"
#include "ops/TranslationRegistry.hpp"

namespace modeltools {

// Replaces both trace lists wholesale. Passing the graph's own traceView_ returns early instead of
// assigning a list from itself.
void IrGraph::setTraceInfo(const IrTraceInfo& traceInfo) {
  if (&traceInfo == &traceView_) return;  // the graph's own view
  traceList(OP).assign(traceInfo.opTraceInfo);
  traceList(TENSOR).assign(traceInfo.tensorTraceInfo);
}

// Joins the pairs of every source in turn; an empty list of sources gives an empty result.
IrTracePairs IrGraph::collectTracePairs(const std::vector<TraceSource>& sources) const {
  IrTracePairs pairs;
  for (const auto& [kind, name] : sources) {
    pairs = unionTracePairs(pairs, getTracePairs(kind, name));
  }
  return pairs;
}

// Every named op and tensor receives the same pairs.
void IrGraph::addTraceInfo(const std::vector<std::string>& opNames,
                           const std::vector<std::string>& tensorNames, const IrTracePairs& pairs) {
  for (const auto& name : opNames) addTracePairs(OP, name, pairs);
  for (const auto& name : tensorNames) addTracePairs(TENSOR, name, pairs);
}

namespace {

constexpr const char* kUpdateTraceInfo = "updateTraceInfo";

// Null elements still make a list non-empty here, although later steps skip them.
template <typename Targets, typename First, typename Second>
void checkTraceUpdate(const Targets& targets, const First& first, const Second& second) {
  if (targets.empty()) {
    throwError(kUpdateTraceInfo, "updateTraceInfo called with empty targets list");
  }
  if (first.empty() && second.empty()) {
    throwError(kUpdateTraceInfo, "updateTraceInfo called with empty sources lists");
  }
}

// These overloads let the templates below read a name from either a tensor or an op.
const std::string& nameOf(const IrGraph::TensorPtr& tensor) { return tensor->name(); }
const std::string& nameOf(const IrGraph::OpPtr& op) { return op->getName(); }

// (kind, name) of each non-null element.
template <typename List>
void appendSources(std::vector<IrGraph::TraceSource>& sources, IrTraceTargetType kind,
                   const List& list) {
  for (const auto& element : list) {
    if (element) sources.emplace_back(kind, nameOf(element));
  }
}

}  // namespace

namespace {

// The targets (of kind targetKind) take the pairs of the sources of their own kind, then of the
// others; with removeSources the sources' records go afterwards.
template <typename Targets, typename Same, typename Other>
void updateTrace(IrGraph& graph, IrTraceTargetType targetKind, const Targets& targets,
                 const Same& sameKind, const Other& otherKind, bool removeSources) {
  // Same-kind sources come first, then the other kind, so the merged pairs are collected in that
  // order.
  checkTraceUpdate(targets, sameKind, otherKind);
  std::vector<IrGraph::TraceSource> sources;
  appendSources(sources, targetKind, sameKind);
  appendSources(sources, targetKind == OP ? TENSOR : OP, otherKind);
  const IrTracePairs pairs = graph.collectTracePairs(sources);
  for (const auto& target : targets) {
    if (target) graph.addTracePairs(targetKind, nameOf(target), pairs);
  }
  // Source records are removed only after every target has received the pairs.
  if (!removeSources) return;
  for (const auto& [kind, name] : sources) graph.removeTraceRecord(kind, name);
}

}  // namespace

void IrGraph::updateTraceInfo(const std::vector<TensorPtr>& targetTensors,
                              const std::vector<TensorPtr>& sourceTensors,
                              const std::vector<OpPtr>& sourceOps, bool removeSources) {
  updateTrace(*this, TENSOR, targetTensors, sourceTensors, sourceOps, removeSources);
}

void IrGraph::updateTraceInfo(const std::vector<OpPtr>& targetOps,
                              const std::vector<OpPtr>& sourceOps,
                              const std::vector<TensorPtr>& sourceTensors, bool removeSources) {
  updateTrace(*this, OP, targetOps, sourceOps, sourceTensors, removeSources);
}

// Null entries are skipped.
void IrGraph::removeTraceInfo(const std::vector<OpPtr>& ops) {
  for (const auto& op : ops) {
    if (op) removeTraceRecord(OP, op->getName());
  }
}

void IrGraph::removeTraceInfo(const std::vector<TensorPtr>& tensors) {
  for (const auto& tensor : tensors) {
    if (tensor) removeTraceRecord(TENSOR, tensor->name());
  }
}

// The names are set only once: a later call prints a note and is ignored. Setting an empty list
// leaves the slot open for the next call.
void IrGraph::setFwOpNames(const std::vector<std::string>& names) {
  if (!fwOpNames_.empty()) {
    std::cout << "setFwOpNames: The graph already has a framework op names recorded. Hence skip."
              << std::endl;
    return;
  }
  fwOpNames_ = names;
}

// Follows the same once-only rule as setFwOpNames.
void IrGraph::setFwTensorNames(const std::vector<std::string>& names) {
  if (!fwTensorNames_.empty()) {
    std::cout << "setFwTensorNames: The graph already has a framework tensor names recorded. "
                 "Hence skip."
              << std::endl;
    return;
  }
  fwTensorNames_ = names;
}

namespace {

// The names of the pairs of every op record, then every tensor record, split by the pair's kind.
void referencedNames(const TraceRecordList& opRecords, const TraceRecordList& tensorRecords,
                     std::vector<std::string>& ops, std::vector<std::string>& tensors) {
  // Names repeat freely here; callers pass them through sortedUnique.
  for (const TraceRecordList* records : {&opRecords, &tensorRecords}) {
    for (const auto& record : *records) {
      for (const auto& pair : record.tracePair) {
        (pair.type == OP ? ops : tensors).push_back(pair.name);
      }
    }
  }
}

}  // namespace

// Skipped when either list is already set. Otherwise both lists come from the names referenced by
// the op and tensor trace pairs.
void IrGraph::initializeFwOpTensorNames() {
  if (!fwOpNames_.empty() || !fwTensorNames_.empty()) {
    std::cout << "initializeFwOpTensorNames: The graph already has a framework op or/and tensor "
                 "names recorded. Hence skip to create them from IrGraph."
              << std::endl;
    return;
  }
  std::vector<std::string> ops;
  std::vector<std::string> tensors;
  referencedNames(opTrace_, tensorTrace_, ops, tensors);
  fwOpNames_ = sortedUnique(std::move(ops));
  fwTensorNames_ = sortedUnique(std::move(tensors));
}

// Compares eight name sets and prints, for each directed comparison, the names found in the first
// set and missing from the second. The graph's tensors are only those attached to an op.
void IrGraph::validateTraceInfoCompleteness(const std::string& stage) const {
  std::vector<std::string> graphOps;
  std::vector<std::string> graphTensors;
  for (const auto& op : ops_.ops()) {
    graphOps.push_back(op->getName());
    for (const auto& tensor : op->getInputs()) graphTensors.push_back(tensor->name());
    for (const auto& tensor : op->getOutputs()) graphTensors.push_back(tensor->name());
  }
  std::vector<std::string> recordOps;
  std::vector<std::string> recordTensors;
  for (const auto& record : opTrace_) recordOps.push_back(record.name);
  for (const auto& record : tensorTrace_) recordTensors.push_back(record.name);
  std::vector<std::string> referencedOps;
  std::vector<std::string> referencedTensors;
  referencedNames(opTrace_, tensorTrace_, referencedOps, referencedTensors);

  // The framework lists are members, so they are copied rather than moved.
  const std::vector<std::string> sets[8] = {sortedUnique(std::move(graphOps)),
                                            sortedUnique(std::move(graphTensors)),
                                            sortedUnique(std::move(recordOps)),
                                            sortedUnique(std::move(recordTensors)),
                                            sortedUnique(std::move(referencedOps)),
                                            sortedUnique(std::move(referencedTensors)),
                                            sortedUnique(fwOpNames_),
                                            sortedUnique(fwTensorNames_)};
  // The enumerators index sets, so their order must match the initializer list above.
  enum {
    kGraphOps,
    kGraphTensors,
    kRecordOps,
    kRecordTensors,
    kRefOps,
    kRefTensors,
    kModelOps,
    kModelTensors
  };
  // Each comparison lists names in sets[a] that are absent from sets[b]; ops picks the op or
  // tensor wording.
  struct Comparison {
    int a;
    int b;
    const char* warning;
    bool ops;
  };
  // The first four comparisons check the graph against its own trace records in both directions.
  // The last four check the framework name lists against the names referenced by the pairs.
  static constexpr Comparison kComparisons[] = {
      {kGraphOps, kRecordOps,
       "WARNING: Op names in target irgraph are not all contained by framework tracing record in "
       "stage ",
       true},
      {kRecordOps, kGraphOps,
       "WARNING: Op names in framework tracing record are not all contained by target irgraph in "
       "stage ",
       true},
      {kGraphTensors, kRecordTensors,
       "WARNING: Tensor names in target irgraph are not all contained by framework tracing "
       "record in stage ",
       false},
      {kRecordTensors, kGraphTensors,
       "WARNING: Tensor names in framework tracing record are not all contained by target "
       "irgraph in stage ",
       false},
      {kModelOps, kRefOps,
       "WARNING: Op names in source model are not all contained by framework tracing record in "
       "stage ",
       true},
      {kRefOps, kModelOps,
       "WARNING: Op names in framework tracing record are not all contained by source model in "
       "stage ",
       true},
      {kModelTensors, kRefTensors,
       "WARNING: Tensor names in source model are not all contained by framework tracing record "
       "in stage ",
       false},
      {kRefTensors, kModelTensors,
       "WARNING: Tensor names in framework tracing record are not all contained by source model "
       "in stage ",
       false},
  };
  bool complete = true;
  for (const auto& comparison : kComparisons) {
    std::vector<std::string> missing;
    // std::set_difference needs both ranges sorted and is only correct if the sets are.
    std::set_difference(sets[comparison.a].begin(), sets[comparison.a].end(),
                        sets[comparison.b].begin(), sets[comparison.b].end(),
                        std::back_inserter(missing));
    if (missing.empty()) continue;
    complete = false;
    std::cout << "validateTraceInfoCompleteness: " << comparison.warning << stage
              << (comparison.ops ? ", please check below ops:" : ", please check below tensors:")
              << std::endl;
    for (const auto& name : missing) {
      std::cout << "operator(): " << (comparison.ops ? "missing op: " : "missing tensor: ") << name
                << std::endl;
    }
  }
  // The completion message appears only when all eight differences were empty.
  if (complete) {
    std::cout << "validateTraceInfoCompleteness: Framework tracing record is complete in stage "
              << stage << "." << std::endl;
  }
}

// Sums MACs and parameters over every op. An op whose type has a registered translation, and which
// has attributes, is counted through the op the registry builds. Every other op counts itself.
std::pair<uint64_t, uint64_t> IrGraph::reEvalMacsParams() {
  const AxisOrderPtr axisOrder = axisOrder_;
  uint64_t macs = 0;
  uint64_t params = 0;
  auto& registry = ops::TranslationRegistry::getInstance();
  // Iterates a copy of the op list.
  const std::vector<OpPtr> ops = ops_.ops();
  for (const auto& op : ops) {
    try {
      OpPtr asked = op;
      // The library class is built over a copy of the attribute map: counting must not move,
      // rewrite or default the graph op's own attributes.
      if (op->getAttrs() && registry.hasTranslationMethod(op->getType())) {
        asked = registry.applyMethod(op->getType(), op->getName(),
                                     std::make_shared<IrAttributes>(*op->getAttrs()),
                                     op->getInputs(), op->getOutputs());
      }
      // Both counts are read into locals before either total changes, so an exception in
      // paramsCount adds nothing for that op.
      const uint64_t opMacs = asked->macs(axisOrder);
      const uint64_t opParams = asked->paramsCount(axisOrder);
      macs += opMacs;
      params += opParams;
    } catch (const std::exception& error) {
      std::cout << "reEvalMacsParams: WARNING: Failed to calculate MACs/params for op "
                << op->getName() << ": " << error.what() << std::endl;
    }
  }
  std::cout << "reEvalMacsParams: Re-evaluated graph statistics after IrOptimizer optimization "
               "passes:"
            << std::endl;
  std::cout << "reEvalMacsParams: Total MACs: " << macs << std::endl;
  std::cout << "reEvalMacsParams: Total Params Count: " << params << std::endl;
  return {macs, params};
}

}  // namespace modeltools
