// Readers of the small UINT_32 tensor params of the spatial validators (filter and kernel sizes,
// strides, dilations, output paddings, pad amounts). Each applies to the param announced last
// and returns its values, zeros once a step has failed.
#pragma once

#include <cstdint>
#include <vector>

class ValidatorSteps;

// A UINT_32 tensor of rank 1 holding `count` values, else `lengthMessage` with its length; with
// `nonzero` each value must be nonzero (value check printing 0).
std::vector<uint32_t> perAxisTensor(ValidatorSteps& v, uint32_t count, const char* lengthMessage,
                                    bool nonzero);

// "pad_amount": a UINT_32 tensor [count, 2] of (before, after) rows, else `rowsMessage` /
// `columnsMessage` with the size found. Returns before + after per row.
std::vector<uint32_t> padAmountTotals(ValidatorSteps& v, uint32_t count, const char* rowsMessage,
                                      const char* columnsMessage);

// The protocol's texts of a [2, 2] pad amount.
inline constexpr char kPadAmountRows2[] =
    "Incorrect Pad Amount dimension at index 0. Expected 2 but got %u.\n";
inline constexpr char kPadAmountColumns2[] =
    "Incorrect Pad Amount dimension at index 1. Expected 2 but got %u.\n";
