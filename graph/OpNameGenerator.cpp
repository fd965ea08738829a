/*
 * Hands out op names and records every name it returns in usedNames; only the paths through
 * generateUniqueName check a name against that set, while the others record names as given.
 */
#include "graph/OpNameGenerator.hpp"

#include <stdexcept>

#include "ops/IrOp.hpp"

namespace modeltools {

namespace {
constexpr int kMaxAttempts = 10000;
}

std::string OpNameGenerator::record(std::string name) {
  usedNames.insert(name);
  return name;
}

std::string OpNameGenerator::generateUniqueName(const std::string& namePrefixStr,
                                                const std::string& opType) {
  if (namePrefixStr.empty() || opType.empty()) {
    throw std::invalid_argument("namePrefixStr and opType must not be empty");
  }
  // The counter is per op type, shared by every prefix, and starts at 0. Example with type Conv:
  // prefix conv gives conv_0; a second call finds conv_0 used and gives conv_1; prefix x then
  // gives x_1.
  int32_t& counter = opTypeCounters[opType];
  std::string candidate = namePrefixStr + "_" + std::to_string(counter);
  int attempts = 0;
  while (usedNames.contains(candidate) && attempts < kMaxAttempts) {
    ++counter;
    candidate = namePrefixStr + "_" + std::to_string(counter);
    ++attempts;
  }
  if (attempts >= kMaxAttempts) {
    throw std::runtime_error("Failed to generate unique name after 10000 attempts");
  }
  return record(std::move(candidate));
}

std::string OpNameGenerator::getOpName(const std::string& opType, const std::string& name,
                                       const std::shared_ptr<ops::IrOp>& op) {
  if (!op) throw std::runtime_error("getOpName: Op does not exist!");
  // A named op's name is recorded and returned even if it was handed out before.
  if (!op->getName().empty()) return record(op->getName());
  return generateUniqueName(name.empty() ? opType : name, opType);
}

std::string OpNameGenerator::composeOpName(const std::string& opType, const std::string& name,
                                           bool leadingUnderscore, const std::string& prefix,
                                           const std::string& suffix,
                                           const std::string& fallbackSuffix) {
  std::string base = name.empty() ? opType : name;
  if (leadingUnderscore) base = "_" + base;
  if (!prefix.empty()) return generateUniqueName(prefix + "_" + base, opType);
  // A suffix of "/" counts as none but yields base unnumbered: type Add, no name, leading
  // underscore, suffix "/" and no fallback give _Add.
  if (suffix.empty() || suffix == "/") {
    if (!fallbackSuffix.empty()) return record(base + "_" + fallbackSuffix);
    return suffix.empty() ? generateUniqueName(base, opType) : record(base);
  }
  return record(base + "_" + suffix);
}

}  // namespace modeltools
