// Validation bodies that several per-op validators share. Each walks a version-1 op config
// section by section, after the caller's op-type check, and returns 0 or 3110.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Operations/ValidationStatus.hpp"
#include "zil/ZilOpConfigRecords.hpp"

// One input and one output of the same data type, rank and shape (dynamic dimensions included).
ValidationStatus validateSameShapeUnaryCommon(const Zil_OpConfig_t* opConfig);
// Two inputs broadcast against each other into the output.
ValidationStatus validateBroadcastBinaryCommon(const Zil_OpConfig_t* opConfig);
// Two boolean inputs (warnings otherwise) and one output of the larger rank.
ValidationStatus validateLogicalBinaryCommon(const Zil_OpConfig_t* opConfig);
// Two inputs of one data type and a boolean output of the larger rank.
ValidationStatus validateComparisonCommon(const Zil_OpConfig_t* opConfig);
// 3-d pooling of rank-5 tensors laid out batch, depth, height, width, channel.
ValidationStatus validatePool3dCommon(const Zil_OpConfig_t* opConfig);
// Resizing of rank-4 tensors laid out batch, height, width, channel.
ValidationStatus validateResizeCommon(const Zil_OpConfig_t* opConfig);

class ValidatorSteps;

// The broadcast rules of two inputs, aligned at their last dimension: sizes that are both not 1
// must be equal, and a dimension dynamic in one input must be dynamic in the other unless a
// size there is 1.
void checkBinaryBroadcast(ValidatorSteps& v, const Zil_Tensor_t* in0, const Zil_Tensor_t* in1);
// out0 has the larger input rank and the broadcast shape of the two inputs; where either input
// is dynamic, out0 must be dynamic and its size is not compared.
void checkBinaryBroadcastOutput(ValidatorSteps& v, const Zil_Tensor_t* in0, const Zil_Tensor_t* in1,
                                const Zil_Tensor_t* out0);

// Appends to `out`, for each position of `first`, the larger of the two values there.
void broadcastMaxDims(std::span<const uint32_t> first, std::span<const uint32_t> second,
                      std::vector<uint32_t>& out);
