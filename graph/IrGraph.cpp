// IrGraph: construction, destruction, equality, trace records and properties.
#include "graph/IrGraph.hpp"

#include <algorithm>
#include <stdexcept>

#include "ir/AxisOrders.hpp"
#include "ir/IrAttribute.hpp"
#include "ops/IrOp.hpp"

namespace modeltools {

IrGraph::AxisOrderPtr IrGraph::newIrAxisOrder() { return std::make_shared<IrAxisOrder>(); }

IrGraph::IrGraph(const std::string& name, AxisOrderPtr axisOrder,
                 const InputTypesMap& inputTypesMap, const InputEncodingsMap& inputEncodingsMap,
                 const InputDtypesMap& inputDtypesMap,
                 const InputAxisFormatsMap& inputAxisFormatsMap)
    : name_(name),
      axisOrder_(std::move(axisOrder)),
      inputTypesMap_(inputTypesMap),
      inputEncodingsMap_(inputEncodingsMap),
      inputDtypesMap_(inputDtypesMap),
      inputAxisFormatsMap_(inputAxisFormatsMap) {
  // Runs after the members are set up but before the validator exists; a throwing constructor gets
  // no destructor call, so no unpaired destroy happens.
  if (!axisOrder_) throwError<std::invalid_argument>("IrGraph", "Invalid axis order");
  // Paired with destroyOpConfigValidator in the destructor; this handle is also what
  // getOpConfigValidator hands out.
  createOpConfigValidator(validator_);
}

// Delegates for every other setting, then overrides the mask the delegated constructor left at
// zero.
IrGraph::IrGraph(const std::string& name, uint64_t propertyMask) : IrGraph(name) {
  propertyMask_ = propertyMask;
}

IrGraph::IrGraph(const std::string& name, AxisOrderPtr axisOrder,
                 const InputTypesMap& inputTypesMap, uint64_t propertyMask)
    : IrGraph(name, std::move(axisOrder), inputTypesMap) {
  propertyMask_ = propertyMask;
}

// The validator goes before the translator (members are released in reverse order).
IrGraph::~IrGraph() { destroyOpConfigValidator(validator_); }

namespace {

// Sorting makes the comparison independent of the order in which consumers were linked.
std::vector<std::string> sortedConsumerNames(const IrTensor& tensor) {
  std::vector<std::string> names;
  names.reserve(tensor.getConsumers().size());
  for (const auto& consumer : tensor.getConsumers()) names.push_back(consumer->getName());
  std::sort(names.begin(), names.end());
  return names;
}

// Both tensors have a producer or neither; producers of equal names; equal sorted consumer names.
bool sameLinks(const IrTensor& a, const IrTensor& b) {
  const auto& producerA = a.getProducer();
  const auto& producerB = b.getProducer();
  if (static_cast<bool>(producerA) != static_cast<bool>(producerB)) return false;
  if (producerA && producerA->getName() != producerB->getName()) return false;
  // The count check is cheap and spares the two sorts when the sizes differ.
  if (a.getConsumers().size() != b.getConsumers().size()) return false;
  return sortedConsumerNames(a) == sortedConsumerNames(b);
}

}  // namespace

bool IrGraph::operator==(const IrGraph& other) const {
  if (name_ != other.name_ || propertyMask_ != other.propertyMask_) return false;
  if (tensorMap_.size() != other.tensorMap_.size()) return false;
  bool same = true;
  // forEach cannot stop early, so same carries the result; a tensor matches when both pointers are
  // equal (null and null included) or both point to equal tensors.
  tensorMap_.forEach([&](const std::string& tensorName, const TensorPtr& tensor) {
    const TensorPtr* found = other.tensorMap_.find(tensorName);
    same =
        same && found != nullptr && (tensor == *found || (tensor && *found && *tensor == **found));
  });
  if (!same) return false;
  const auto& opsA = ops_.ops();
  const auto& opsB = other.ops_.ops();
  // Ops compare position by position: equal pointers, or two non-null ops equal by value.
  if (!std::equal(opsA.begin(), opsA.end(), opsB.begin(), opsB.end(),
                  [](const OpPtr& a, const OpPtr& b) { return a == b || (a && b && *a == *b); })) {
    return false;
  }
  tensorMap_.forEach([&](const std::string& tensorName, const TensorPtr& tensor) {
    // The first pass already refused any name missing from other, so find never returns null here.
    const TensorPtr& namesake = *other.tensorMap_.find(tensorName);
    same = same && !(tensor && namesake && !sameLinks(*tensor, *namesake));
  });
  if (!same) return false;
  if (!(opTrace_ == other.opTrace_) || !(tensorTrace_ == other.tensorTrace_)) return false;
  if (fwOpNames_ != other.fwOpNames_ || fwTensorNames_ != other.fwTensorNames_) return false;
  if (!(inputTensors_ == other.inputTensors_) || !(outputTensors_ == other.outputTensors_)) {
    return false;
  }
  if (graphOutputNames_ != other.graphOutputNames_) return false;
  return srcOpInfo_ == other.srcOpInfo_;
}

// ---- Trace records ------------------------------------------------------------------------------

TraceRecordList& IrGraph::traceList(IrTraceTargetType kind) {
  // Every non-const access marks the vector view stale, even when the caller only reads, so
  // getTraceInfo rebuilds it next time.
  traceViewStale_ = true;
  return kind == OP ? opTrace_ : tensorTrace_;
}

const TraceRecordList& IrGraph::traceList(IrTraceTargetType kind) const {
  return kind == OP ? opTrace_ : tensorTrace_;
}

IrTracePairs IrGraph::getTracePairs(IrTraceTargetType kind, const std::string& name) const {
  const IrTraceNameMapping* record = traceList(kind).findFirst(name);
  return record ? record->tracePair : IrTracePairs{};
}

void IrGraph::removeTraceRecord(IrTraceTargetType kind, const std::string& name) {
  traceList(kind).removeFirst(name);
}

void IrGraph::addTracePairs(IrTraceTargetType kind, const std::string& name,
                            const IrTracePairs& pairs) {
  if (pairs.empty()) return;
  // An empty result covers both no record and a first record without pairs; either way a new
  // record is appended rather than a union replaced.
  const IrTracePairs existing = getTracePairs(kind, name);
  if (!existing.empty()) {
    replaceTracePairs(kind, name, unionTracePairs(pairs, existing));
  } else {
    traceList(kind).append(name, pairs);
  }
}

void IrGraph::replaceTracePairs(IrTraceTargetType kind, const std::string& name,
                                const IrTracePairs& pairs) {
  // Empty pairs are ignored here too, so a replace can never empty a record.
  if (pairs.empty()) return;
  traceList(kind).replaceFirst(name, pairs);
}

const IrTraceInfo& IrGraph::getTraceInfo() const {
  // The view and its flag are mutable, so this const reader can rebuild both lists once after any
  // number of edits and reuse them until the next one.
  if (traceViewStale_) {
    traceView_.opTraceInfo = opTrace_.toVector();
    traceView_.tensorTraceInfo = tensorTrace_.toVector();
    traceViewStale_ = false;
  }
  return traceView_;
}

// ---- Properties ---------------------------------------------------------------------------------

void IrGraph::updateGraphPropertyMask(IrGraphPropertyMask property, bool value) {
  // The property goes through uint32_t before widening; for a property of value 4 and a mask of 5,
  // setting gives 5 and clearing gives 1, other bits untouched.
  const uint64_t bits = static_cast<uint32_t>(property);
  propertyMask_ = value ? (propertyMask_ | bits) : (propertyMask_ & ~bits);
}

}  // namespace modeltools
