/*
 * Stores records in a std::list, whose iterators survive other insertions and erasures, and maps
 * each name to its iterators in list order, so front() is that name's first record. Copies rebuild
 * the index through append, because copied iterators would point into the source list.
 */
#include "graph/TraceRecordList.hpp"

#include <utility>

namespace modeltools {

TraceRecordList& TraceRecordList::operator=(const TraceRecordList& other) {
  // Guarded because assign clears this list before reading the source, so self-assignment would
  // empty both.
  if (this != &other) assign(other.records_);
  return *this;
}

const IrTraceNameMapping* TraceRecordList::findFirst(const std::string& name) const {
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : &*found->second.front();
}

bool TraceRecordList::removeFirst(const std::string& name) {
  const auto found = byName_.find(name);
  if (found == byName_.end()) return false;
  records_.erase(found->second.front());
  found->second.erase(found->second.begin());
  // An emptied vector has to go, or findFirst and replaceFirst would call front() on it.
  if (found->second.empty()) byName_.erase(found);
  return true;
}

bool TraceRecordList::replaceFirst(const std::string& name, IrTracePairs pairs) {
  const auto found = byName_.find(name);
  if (found == byName_.end()) return false;
  found->second.front()->tracePair = std::move(pairs);
  return true;
}

void TraceRecordList::append(const std::string& name, IrTracePairs pairs) {
  records_.emplace_back(name, std::move(pairs));
  byName_[name].push_back(std::prev(records_.end()));
}

void TraceRecordList::clear() {
  byName_.clear();
  records_.clear();
}

std::vector<IrTraceNameMapping> TraceRecordList::toVector() const {
  return std::vector<IrTraceNameMapping>(records_.begin(), records_.end());
}

}  // namespace modeltools
