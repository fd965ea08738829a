/*
 * Merges trace-pair lists without repeating a name and type, and sorts name lists with duplicates
 * removed.
 */
#include "graph/IrTraceInfo.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>

namespace modeltools {

IrTracePairs unionTracePairs(const IrTracePairs& first, const IrTracePairs& second) {
  IrTracePairs result;
  result.reserve(first.size() + second.size());
  result.insert(result.end(), first.begin(), first.end());
  // Views into result stay valid: the capacity reserved above is never exceeded.
  std::set<std::pair<std::string_view, uint32_t>> held;
  for (const IrTraceTargetPair& pair : result) held.emplace(pair.name, pair.type);
  for (const IrTraceTargetPair& pair : second) {
    // Pairs repeated within second are dropped too, since each one added goes into held.
    if (held.contains({pair.name, pair.type})) continue;
    result.push_back(pair);
    // The view is taken from the copy in result, not from second, so it lives as long as result
    // does.
    held.emplace(result.back().name, pair.type);
  }
  return result;
}

std::vector<std::string> sortedUnique(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace modeltools
