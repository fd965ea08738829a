// Batch broadcasting of the matrix-product validators ("FullyConnected" and "MatMul").
#pragma once

#include <cstdint>
#include <vector>

#include "zil/ZilOpConfigRecords.hpp"

// Appends to `result`, for each position of [first, last), the larger of that value and the one
// at the same position of the range starting at `other`.
void batchMaxDims(const uint32_t* first, const uint32_t* last, const uint32_t* other,
                  std::vector<uint32_t>& result);

// The batch (leading) dimensions of two matrix-product operands, each all but its last two
// dimensions, aligned at the back: the shorter padded with leading 1s and its dynamic flags with
// leading 0s, so that every list has the length of the longer batch.
struct MatMulBatch {
  std::vector<uint32_t> dims0, dims1;
  std::vector<uint32_t> flags0, flags1;  // all 0 for an operand without dynamic dimensions
  std::vector<uint32_t> expected;        // the broadcast batch: the larger size at each position
};
MatMulBatch matMulBatch(const Zil_Tensor_t* in0, const Zil_Tensor_t* in1);
