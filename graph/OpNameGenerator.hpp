// Op names that are unique among the names the generator has handed out or been shown. It knows
// nothing of any graph.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace modeltools {

namespace ops {
class IrOp;
}

class OpNameGenerator {
 public:
  // prefix_<n> with n the op type's counter, moved on past names already used (the counter is
  // not advanced by the name handed out). std::invalid_argument "namePrefixStr and opType must
  // not be empty"; std::runtime_error "Failed to generate unique name after 10000 attempts".
  std::string generateUniqueName(const std::string& namePrefixStr, const std::string& opType);
  // The op's own name (recorded) when it has one, else a unique name from name or opType.
  // std::runtime_error "getOpName: Op does not exist!" for an empty op.
  std::string getOpName(const std::string& opType, const std::string& name,
                        const std::shared_ptr<ops::IrOp>& op);
  std::string composeOpName(const std::string& opType, const std::string& name,
                            bool leadingUnderscore, const std::string& prefix,
                            const std::string& suffix, const std::string& fallbackSuffix);

  const std::map<std::string, int32_t>& getOpTypeCounters() const { return opTypeCounters; }
  const std::set<std::string>& getUsedNames() const { return usedNames; }

 private:
  std::string record(std::string name);

  std::map<std::string, int32_t> opTypeCounters;
  std::set<std::string> usedNames;
};

}  // namespace modeltools
