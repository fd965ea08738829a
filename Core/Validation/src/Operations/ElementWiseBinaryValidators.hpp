// What the two-input element-wise validators share beyond the bodies of SharedValidationBodies:
// the same-type body and the classes of the generic "ElementWiseBinary" operation codes.
#pragma once

#include <cstdint>

#include "Operations/ValidationStatus.hpp"
#include "zil/ZilOpConfigRecords.hpp"

// validateBroadcastBinaryCommon, then both inputs of one data type.
ValidationStatus validateSameTypeBinaryCommon(const Zil_OpConfig_t* opConfig);

// The operation codes of the "operation" parameter of "ElementWiseBinary", 0 (add) to 19 (xor).
enum class BinaryOperationClass { Arithmetic, Comparison, Logical, Unknown };

inline constexpr uint32_t kBinaryOperationCount = 20;
inline constexpr uint32_t kBinaryOperationPower = 16;

// The class of an operation code; Unknown past the last code.
BinaryOperationClass binaryOperationClass(uint32_t operation);
// True for add, divide, floor-div, fmod, maximum, minimum, mod, multiply, power,
// squared difference and subtract.
bool isArithmeticBinaryOperation(uint32_t operation);
