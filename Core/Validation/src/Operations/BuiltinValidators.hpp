// Declarations of the built-in per-op validators, the op-type names they check and the table
// of all built-in keys, all generated from BuiltinValidators.def.
#pragma once

#include <array>
#include <cstddef>

#include "Operations/ValidationStatus.hpp"
#include "zil/ZilOpConfigRecords.hpp"

// A validator reads the op config without changing it and returns 0 when it is valid for its op
// type, otherwise an error status (the built-in ones return 3110).
using ValidatorFunction = ValidationStatus (*)(const Zil_OpConfig_t* opConfig);

#define ZIL_VALIDATOR_KEY(key, built, sparse, dynamic) \
  ValidationStatus validate##key##OpConfig(const Zil_OpConfig_t* opConfig);
#include "Operations/BuiltinValidators.def"

// The op-type name each validator checks: zil_op_type::Cast is "Cast".
namespace zil_op_type {
#define ZIL_VALIDATOR_KEY(key, built, sparse, dynamic) inline constexpr char key[] = #key;
#include "Operations/BuiltinValidators.def"
}  // namespace zil_op_type

// One key of the built-in table; `function` is null while the key's validator is not built.
struct BuiltinValidatorEntry {
  const char* opType;
  ValidatorFunction function;
  bool sparseCapable;
  bool dynamicShapeCapable;
};

inline constexpr size_t kBuiltinValidatorCount = 160;

// All keys, in the order in which the built-in map is filled.
const std::array<BuiltinValidatorEntry, kBuiltinValidatorCount>& builtinValidatorTable();

// Whether tensors of the op type may be sparse / may have dynamic dimensions. Names are compared
// exactly; a null or unknown name is neither.
bool isSparseCapableOpType(const char* opType);
bool isDynamicShapeCapableOpType(const char* opType);
