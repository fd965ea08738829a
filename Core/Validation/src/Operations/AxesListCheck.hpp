// The "axes" tensor parameter of the reduction and normalisation validators: a list of distinct
// input axes.
#pragma once

#include <cstdint>
#include <vector>

class ValidatorSteps;

// Where the list's length is compared with the input rank, and with which message.
enum class AxesLengthRule {
  // After the data type, with the rank message printing the length (normalisations).
  RankMessageAfterDataType,
  // Before the data type, with its own message (reductions).
  OwnMessageBeforeDataType,
};

// Checks the announced parameter as an axes list of an input of rank `inputRank`: a UINT_32
// tensor of rank 1 with at most `inputRank` elements, each below `inputRank` and none repeated.
// Returns the axes (empty once a step has failed).
std::vector<uint32_t> checkAxesList(ValidatorSteps& v, uint32_t inputRank, AxesLengthRule rule);
