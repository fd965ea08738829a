/*
 * Builds a constant table of the built-in validators from the key list, with a null function for
 * keys whose validator is not built. It answers sparse and dynamic-shape capability queries by
 * op-type name. A static assertion counts the keys against kBuiltinValidatorCount, and lookups use
 * a name map built once on first use.
 */
#include "Operations/BuiltinValidators.hpp"

#include <string_view>
#include <unordered_map>

namespace {

#define ZIL_VALIDATOR_FUNCTION_0(key) nullptr
#define ZIL_VALIDATOR_FUNCTION_1(key) &validate##key##OpConfig

constexpr std::array<BuiltinValidatorEntry, kBuiltinValidatorCount> kTable{{
#define ZIL_VALIDATOR_KEY(key, built, sparse, dynamic) \
  {zil_op_type::key, ZIL_VALIDATOR_FUNCTION_##built(key), sparse != 0, dynamic != 0},
#include "Operations/BuiltinValidators.def"
}};

#define ZIL_VALIDATOR_KEY(key, built, sparse, dynamic) +1
static_assert(0
#include "Operations/BuiltinValidators.def"
                  == kBuiltinValidatorCount,
              "the key list holds every built-in op type once");

#undef ZIL_VALIDATOR_FUNCTION_0
#undef ZIL_VALIDATOR_FUNCTION_1

const BuiltinValidatorEntry* findEntry(const char* opType) {
  // Keys view each entry's static name string, so names are not copied; emplace keeps the first
  // entry of a repeated name.
  static const std::unordered_map<std::string_view, const BuiltinValidatorEntry*> byName = [] {
    std::unordered_map<std::string_view, const BuiltinValidatorEntry*> map;
    for (const BuiltinValidatorEntry& entry : kTable) map.emplace(entry.opType, &entry);
    return map;
  }();
  if (opType == nullptr) return nullptr;
  auto it = byName.find(opType);
  return it == byName.end() ? nullptr : it->second;
}

}  // namespace

const std::array<BuiltinValidatorEntry, kBuiltinValidatorCount>& builtinValidatorTable() {
  return kTable;
}

bool isSparseCapableOpType(const char* opType) {
  const BuiltinValidatorEntry* entry = findEntry(opType);
  return entry != nullptr && entry->sparseCapable;
}

bool isDynamicShapeCapableOpType(const char* opType) {
  const BuiltinValidatorEntry* entry = findEntry(opType);
  return entry != nullptr && entry->dynamicShapeCapable;
}
