// Trace records: for each op and tensor of a graph, the ops and tensors of the source framework
// model it derives from. Plain copyable values; the graph keeps them in TraceRecordList.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ir/IrEnums.hpp"

namespace modeltools {

// One framework element: its name and whether it is an op or a tensor.
struct IrTraceTargetPair {
  std::string name;
  IrTraceTargetType type = TENSOR;

  IrTraceTargetPair() = default;
  IrTraceTargetPair(std::string name, IrTraceTargetType type) : name(std::move(name)), type(type) {}

  const std::string& getName() const { return name; }
  IrTraceTargetType getType() const { return type; }

  friend bool operator==(const IrTraceTargetPair&, const IrTraceTargetPair&) = default;
};

using IrTracePairs = std::vector<IrTraceTargetPair>;

// One trace record: the IR op or tensor it belongs to and its framework elements in insertion
// order.
struct IrTraceNameMapping {
  std::string name;
  IrTracePairs tracePair;

  IrTraceNameMapping() = default;
  IrTraceNameMapping(std::string name, IrTracePairs pairs)
      : name(std::move(name)), tracePair(std::move(pairs)) {}

  const std::string& getName() const { return name; }
  const IrTracePairs& getTracePair() const { return tracePair; }

  friend bool operator==(const IrTraceNameMapping&, const IrTraceNameMapping&) = default;
};

// The records of a graph: one list for ops, one for tensors.
struct IrTraceInfo {
  std::vector<IrTraceNameMapping> opTraceInfo;
  std::vector<IrTraceNameMapping> tensorTraceInfo;

  IrTraceInfo() = default;
  IrTraceInfo(std::vector<IrTraceNameMapping> ops, std::vector<IrTraceNameMapping> tensors)
      : opTraceInfo(std::move(ops)), tensorTraceInfo(std::move(tensors)) {}

  const std::vector<IrTraceNameMapping>& getOpTraceInfo() const { return opTraceInfo; }
  const std::vector<IrTraceNameMapping>& getTensorTraceInfo() const { return tensorTraceInfo; }

  friend bool operator==(const IrTraceInfo&, const IrTraceInfo&) = default;
};

// A copy of first, then each pair of second that the result does not hold yet (duplicates within
// first stay).
IrTracePairs unionTracePairs(const IrTracePairs& first, const IrTracePairs& second);

// The strings sorted ascending by byte-wise comparison, duplicates removed.
std::vector<std::string> sortedUnique(std::vector<std::string> names);

}  // namespace modeltools
