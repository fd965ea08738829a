// One list of trace records (the op records or the tensor records of a graph) in insertion order,
// indexed by record name. Names need not be unique; lookups, removals and replacements act on the
// first record of a name. Every operation on one record costs O(1) on average plus the size of
// the record; only a full copy (toVector, assign) walks the list.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "graph/IrTraceInfo.hpp"

namespace modeltools {

class TraceRecordList {
 public:
  using Records = std::list<IrTraceNameMapping>;

  TraceRecordList() = default;
  TraceRecordList(const TraceRecordList& other) { assign(other.records_); }
  TraceRecordList& operator=(const TraceRecordList& other);
  TraceRecordList(TraceRecordList&&) noexcept = default;
  TraceRecordList& operator=(TraceRecordList&&) noexcept = default;

  // The first record of the name, or null.
  const IrTraceNameMapping* findFirst(const std::string& name) const;
  // Erases the first record of the name; false when there is none.
  bool removeFirst(const std::string& name);
  // Replaces the pairs of the first record of the name in place; false when there is none.
  bool replaceFirst(const std::string& name, IrTracePairs pairs);
  // Appends a record at the end.
  void append(const std::string& name, IrTracePairs pairs);

  // Replaces every record by copies of the given ones, in order.
  template <typename Range>
  void assign(const Range& records) {
    clear();
    for (const IrTraceNameMapping& record : records) append(record.name, record.tracePair);
  }
  void clear();
  std::vector<IrTraceNameMapping> toVector() const;

  size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  Records::const_iterator begin() const { return records_.begin(); }
  Records::const_iterator end() const { return records_.end(); }

  // Same records in the same order.
  friend bool operator==(const TraceRecordList& a, const TraceRecordList& b) {
    return a.records_ == b.records_;
  }

 private:
  Records records_;
  // Per name, its records in list order (new records of a name only ever go to the end).
  std::unordered_map<std::string, std::vector<Records::iterator>> byName_;
};

}  // namespace modeltools
