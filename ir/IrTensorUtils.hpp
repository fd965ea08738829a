// Small helpers that tensors and ops share: tensor ids, the 64-bit integer narrowing of inferred
// data types, and identifier-safe names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zil/ZilTypes.hpp"

namespace modeltools {

// The next tensor id from the process-wide counter (first id 1). Thread-safe; the counter wraps
// from 4294967295 to 0.
uint32_t nextTensorId();

// ZIL_DATATYPE_INT_32 for ZIL_DATATYPE_INT_64, otherwise dataType unchanged.
constexpr Zil_DataType_t narrowInt64DataType(Zil_DataType_t dataType) {
  return dataType == ZIL_DATATYPE_INT_64 ? ZIL_DATATYPE_INT_32 : dataType;
}

// True unless c is an ASCII letter, an ASCII digit or '_'.
constexpr bool isInvalidNameChar(char c) {
  return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
}

// name with every byte that isInvalidNameChar replaced by '_', and '_' put in front unless it
// then starts with an ASCII letter or '_'.
std::string sanitizeName(std::string_view name);

}  // namespace modeltools
