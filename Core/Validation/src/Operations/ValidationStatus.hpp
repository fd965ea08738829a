// Status codes of the validation library. Every status is an unsigned 64-bit number.
#pragma once

#include <cstdint>

using ValidationStatus = uint64_t;

// Success.
inline constexpr ValidationStatus kValidationSuccess = 0;
// The op config is invalid: malformed, a common tensor rule broken, or its op type's validator
// failed.
inline constexpr ValidationStatus kValidationInvalidOpConfig = 3110;
// No validator: no built-in validator for the op type, or a null function given to registration.
inline constexpr ValidationStatus kValidationNoValidator = 4005;
// Logger handle problem: a valid logger already exists (create) or none exists (level, free).
inline constexpr ValidationStatus kValidationLoggerHandle = 11002;
// Log level outside 1 to 5.
inline constexpr ValidationStatus kValidationLogLevel = 11003;
// The logger is still registered after it was freed.
inline constexpr ValidationStatus kValidationLoggerNotFreed = 1002;
