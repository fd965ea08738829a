#include "ir/IrTensorUtils.hpp"

#include <algorithm>
#include <atomic>

namespace modeltools {

namespace {

// Constant-initialised, so ids are valid even for tensors made by static initialisers.
constinit std::atomic<uint32_t> gNextTensorId{1};

}  // namespace

uint32_t nextTensorId() { return gNextTensorId.fetch_add(1, std::memory_order_seq_cst); }

std::string sanitizeName(std::string_view name) {
  std::string result(name);
  std::replace_if(result.begin(), result.end(), isInvalidNameChar, '_');
  // Every byte is now a letter, a digit or '_'; an identifier must not start with a digit.
  if (result.empty() || (result[0] >= '0' && result[0] <= '9')) result.insert(result.begin(), '_');
  return result;
}

}  // namespace modeltools
