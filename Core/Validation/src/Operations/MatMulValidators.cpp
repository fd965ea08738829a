// Validators of the matrix products "FullyConnected" (activation flattened to [batch, n] times
// weights [units, n]) and "MatMul" (the last two dimensions multiplied, optionally transposed,
// the leading ones broadcast). Both decide, dimension by dimension, where the output must be
// dynamic and where static.
#include "Operations/MatMulValidators.hpp"

#include <algorithm>
#include <span>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/SharedValidationBodies.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

// FullyConnected.
constexpr char kMismatchN[] = "Mistmatch in n between in[0] and in[1]. %u != %u.\n";
constexpr char kZeroN[] = "Weights in[1] dimension 1 (n) must not be 0.\n";
// The activation is flattened to [batch, n], so its element count must divide by n.
constexpr char kNotReshapable[] =
    "In[0] was not reshapable to [batch, n]. Expected total activation dims %u to be a multiple "
    "of n %u.\n";
constexpr char kBiasMismatch[] =
    "Mismatch in dimension of biases in[2] %u and weights outer dimension in[1] %u.\n";
constexpr char kBatchMismatch[] = "Mismatch in batch between inputs and outputs. %u != %u.\n";
constexpr char kBatchDimensionsUnequal[] =
    "Batch dimensions at index %u unequal between in[0] and out[0]: %u != %u.\n";
constexpr char kTotalBatchesUnequal[] =
    "Total # of batches unequal between in[0] before after being reshaped to [batch, n]: # of "
    "batches provided %u != # of batches after reshape $u\n.";
constexpr char kUnitsMismatch[] =
    "Out[0] dimension at index %u was not equal to outer weights dim. %u != %u.\n ";

// MatMul.
constexpr char kBatchCannotBroadcast[] =
    "Batch dimension at index %u cannot be broadcast between in[0] (%u) and in[1] (%u).";
constexpr char kInnerMismatch[] =
    "Inner dimension does not match between in[0] and in[1]. %u != %u.\n";
constexpr char kOutputBatch[] =
    "Output batch dimension at index %d do not match the expected batch dimensions %u.";
constexpr char kOuterNotExpected[] = "Out[0] outer dimension not as expected. %u != %u.\n";
constexpr char kBiasDimension[] = "Incorrect input[2] dimension at idx 0. Expected %u but got %u";
constexpr char kInnerNotExpected[] = "Out[0] inner dimension not as expected. %u != %u.\n";
constexpr char kOutputRank[] =
    "Out[0] rank does not match the rank of the largest input. %u != %u.";

// The number of in[0]'s dynamic dimensions that reach the flattened batch: all but the last, and
// the last when its size is not n.
uint32_t dynamicBatchSources(const Zil_Tensor_t* input, uint32_t n) {
  // Example: in[0] [?, 5, ?] with n = 8 counts 1 for axis 0. It counts 1 more only if the last
  // dimension's size is not 8, because a last dimension of size n is the n axis itself and does
  // not feed the batch.
  const uint32_t rank = ValidatorSteps::rankOf(input);
  uint32_t count = 0;
  for (uint32_t i = 0; i + 1 < rank; ++i) count += isDynamicDimension(input, i) ? 1 : 0;
  if (rank > 0 && isDynamicDimension(input, rank - 1) &&
      ValidatorSteps::dim(input, rank - 1) != n) {
    ++count;
  }
  return count;
}

}  // namespace

void batchMaxDims(const uint32_t* first, const uint32_t* last, const uint32_t* other,
                  std::vector<uint32_t>& result) {
  // `other` is read for as many positions as [first, last) holds.
  const std::span<const uint32_t> range(first, last);
  broadcastMaxDims(range, std::span<const uint32_t>(other, range.size()), result);
}

MatMulBatch matMulBatch(const Zil_Tensor_t* in0, const Zil_Tensor_t* in1) {
  // The batch axes (all but the last two) of each operand, aligned at the back and padded at the
  // front with size 1 and flag 0. Two matrices (rank 2) have no batch: nothing is allocated.
  const auto batchRank = [](const Zil_Tensor_t* input) {
    const uint32_t rank = ValidatorSteps::rankOf(input);
    return rank >= 2 ? rank - 2 : 0u;
  };
  // Example: in[0] [2, 1, 3, 4] has batch [2, 1], and in[1] [5, 4, 6] has batch [5], so the length
  // is 2. Then dims0 = [2, 1], dims1 = [1, 5] and expected = [2, 5].
  const uint32_t rank0 = batchRank(in0);
  const uint32_t rank1 = batchRank(in1);
  const uint32_t length = std::max(rank0, rank1);
  MatMulBatch batch;
  const auto fill = [length](const Zil_Tensor_t* input, uint32_t rank, std::vector<uint32_t>& dims,
                             std::vector<uint32_t>& flags) {
    dims.assign(length, 1);
    flags.assign(length, 0);
    const bool dynamic = hasDynamicDimensions(input);
    for (uint32_t i = 0; i < rank; ++i) {
      // The offset length - rank aligns the operand's last batch axis with the last position.
      // Flags are read from isDynamicDimensions only when the tensor reports dynamic dimensions,
      // and otherwise stay 0.
      dims[length - rank + i] = ValidatorSteps::dim(input, i);
      if (dynamic) flags[length - rank + i] = input->isDynamicDimensions[i];
    }
  };
  fill(in0, rank0, batch.dims0, batch.flags0);
  fill(in1, rank1, batch.dims1, batch.flags1);
  batchMaxDims(batch.dims0.data(), batch.dims0.data() + length, batch.dims1.data(), batch.expected);
  return batch;
}

// Weights are [units, n], and the activation flattens to [batch, n] with batch = elements / n.
// Example: in[0] [2, 3, 12] and weights [7, 12] give batch 72 / 12 = 6.
ValidationStatus validateFullyConnectedOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::FullyConnected);
  v.section(Section::Input).countBetween(2, 3);
  v.mandatory(0).rankNonZero();
  v.mandatory(1).rank(2);
  // The returns here and further down make sure the tensors exist before their ranks and
  // dimensions are read.
  if (!v) return v.result();
  const Zil_Tensor_t* input = v.in(0);
  const Zil_Tensor_t* weights = v.in(1);
  const uint32_t inputRank = input->rank;
  const uint32_t units = ValidatorSteps::dim(weights, 0);
  const uint32_t n = ValidatorSteps::dim(weights, 1);
  uint64_t batch = 1;
  // A rank-1 activation is a single row: its one dimension must equal n and the batch stays 1.
  if (inputRank == 1) {
    v.dynamicLike(isDynamicDimension(input, 0), weights, 1);
    v.check(ValidatorSteps::dim(input, 0) == n, kMismatchN, ValidatorSteps::dim(input, 0), n);
  } else {
    // n must be static and nonzero before the modulo and the division below.
    v.staticDimension(weights, 1).check(n != 0, kZeroN);
    const uint64_t elements = ValidatorSteps::dimProduct(input);
    if (v) {
      v.check(elements % n == 0, kNotReshapable, shownDimension(elements), n);
      batch = elements / n;
    }
  }
  // The optional bias must be rank 1 and hold one entry per unit.
  if (v.optional(2).rank(1).present() && v) {
    const Zil_Tensor_t* bias = v.tensor();
    v.check(ValidatorSteps::dim(bias, 0) == units, kBiasMismatch, ValidatorSteps::dim(bias, 0),
            units);
    v.dynamicLike(isDynamicDimension(weights, 0), bias, 0);
  }

  v.section(Section::Param).countBetween(0, 1);
  const bool keepDims = v.optionalParam("keep_dims").scalar(ZIL_DATATYPE_BOOL_8).boolean();
  v.foundParams();

  v.section(Section::Output).count(1).mandatory(0);
  if (!v) return v.result();
  const Zil_Tensor_t* output = v.out(0);
  uint32_t unitsAxis = 0;
  // Without "keep_dims" the output is [units] or [batch, units], so the units axis is 0 or 1.
  if (!keepDims) {
    v.rankBetween(1, 2);
    if (v && output->rank == 2) {
      unitsAxis = 1;
      if (hasDynamicDimensions(input)) {
        // Output dimension 0 is tied to whether any dynamic input dimension reaches the flattened
        // batch.
        v.dynamicLike(dynamicBatchSources(input, n) > 0, output, 0);
      }
      const uint32_t outputBatch = ValidatorSteps::dim(output, 0);
      v.check(outputBatch == batch, kBatchMismatch, shownDimension(batch), outputBatch);
    }
  } else {
    // With "keep_dims" the output keeps in[0]'s rank, copies its leading dimensions and replaces
    // the last one with units. Example: [2, 3, 12] becomes [2, 3, 7], whose leading product 6 must
    // equal the flattened batch.
    v.rank(inputRank);
    unitsAxis = inputRank - 1;
    uint64_t batches = 1;
    for (uint32_t i = 0; v && i < unitsAxis; ++i) {
      const uint32_t size = ValidatorSteps::dim(input, i);
      const uint32_t found = ValidatorSteps::dim(output, i);
      v.dynamicLike(isDynamicDimension(input, i), output, i);
      v.check(size == found, kBatchDimensionsUnequal, i, size, found);
      batches = saturatingProduct(batches, size);
    }
    v.check(batches == batch, kTotalBatchesUnequal, shownDimension(batches));
  }
  v.dynamicLike(isDynamicDimension(weights, 0), output, unitsAxis);
  const uint32_t outputUnits = ValidatorSteps::dim(output, unitsAxis);
  v.check(outputUnits == units, kUnitsMismatch, unitsAxis, outputUnits, units);
  return v.result();
}

// in[0] and in[1] have rank 2 or more, and the optional bias has rank 1. The batch axes broadcast,
// the inner sizes must match, and the output takes rows from in[0], columns from in[1] and the
// broadcast batch.
ValidationStatus validateMatMulOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::MatMul);
  v.section(Section::Input).countBetween(2, 3);
  v.mandatory(0).rankBetween(2, UINT32_MAX);
  v.mandatory(1).rankBetween(2, UINT32_MAX);
  v.optional(2).rank(1);
  if (!v) return v.result();
  const Zil_Tensor_t* in0 = v.in(0);
  const Zil_Tensor_t* in1 = v.in(1);
  const Zil_Tensor_t* bias = ValidatorSteps::isPresent(v.in(2)) ? v.in(2) : nullptr;

  const MatMulBatch batch = matMulBatch(in0, in1);
  for (uint32_t i = 0; v && i < batch.expected.size(); ++i) {
    const uint32_t b0 = batch.dims0[i];
    const uint32_t b1 = batch.dims1[i];
    const bool bothStatic = batch.flags0[i] == 0 && batch.flags1[i] == 0;
    // The broadcast rule applies only where both sizes are static: they must be equal, or one of
    // them must be 1. Example: 3 with 1 passes, and 3 with 4 fails.
    v.check(!bothStatic || b0 == 1 || b1 == 1 || b0 == b1, kBatchCannotBroadcast, i, b0, b1);
  }

  v.section(Section::Param).countBetween(0, 2);
  // The flags are held as 0 or 1 so that they can shift the axis indices below.
  const uint32_t t0 = v.optionalParam("transpose_in0").scalar(ZIL_DATATYPE_BOOL_8).boolean();
  const uint32_t t1 = v.optionalParam("transpose_in1").scalar(ZIL_DATATYPE_BOOL_8).boolean();
  v.foundParams();

  const uint32_t r0 = in0->rank;
  const uint32_t r1 = in1->rank;
  // Example: with rank 3 and no transpose, the rows are axis 1 and the inner axis is 2. A
  // transpose swaps them to rows at axis 2 and the inner axis at 1.
  const uint32_t row = r0 - 2 + t0;
  const uint32_t inner0 = r0 - 1 - t0;
  const uint32_t inner1 = r1 - 2 + t1;
  const uint32_t column = r1 - 1 - t1;
  // Inner sizes are compared only when both are static.
  if (!isDynamicDimension(in0, inner0) && !isDynamicDimension(in1, inner1)) {
    const uint32_t k0 = ValidatorSteps::dim(in0, inner0);
    const uint32_t k1 = ValidatorSteps::dim(in1, inner1);
    v.check(k0 == k1, kInnerMismatch, k0, k1);
  }

  v.section(Section::Output).count(1).mandatory(0);
  if (!v) return v.result();
  const Zil_Tensor_t* out0 = v.out(0);
  const uint32_t ro = out0->rank;
  const uint32_t largestRank = std::max(r0, r1);
  // This check makes ro - 2 a valid index before the output's dimensions are read. The final check
  // then requires the rank to be exactly the larger input rank.
  v.check(ro >= largestRank, kOutputRank, ro, largestRank);
  if (!v) return v.result();

  // A dynamic row or column axis in the operands requires the matching output axis to be dynamic
  // too.
  if (isDynamicDimension(in0, row)) v.dynamicDimension(out0, ro - 2);
  if (isDynamicDimension(in1, column)) v.dynamicDimension(out0, ro - 1);
  for (uint32_t i = 0; v && i < batch.expected.size(); ++i) {
    // A batch position that is dynamic in either operand must be dynamic in the output. A static
    // output position must equal the broadcast size.
    if (batch.flags0[i] != 0 || batch.flags1[i] != 0) {
      v.dynamicDimension(out0, i);
    } else if (!isDynamicDimension(out0, i)) {
      v.check(ValidatorSteps::dim(out0, i) == batch.expected[i], kOutputBatch, static_cast<int>(i),
              batch.expected[i]);
    }
  }

  const uint32_t outRows = ValidatorSteps::dim(out0, ro - 2);
  const uint32_t outColumns = ValidatorSteps::dim(out0, ro - 1);
  if (!isDynamicDimension(out0, ro - 2) && !isDynamicDimension(in0, row)) {
    v.check(outRows == ValidatorSteps::dim(in0, row), kOuterNotExpected, outRows,
            ValidatorSteps::dim(in0, row));
  }
  if (!isDynamicDimension(out0, ro - 1) && !isDynamicDimension(in1, column)) {
    // The bias is compared with the output's column count only when both are static.
    if (bias != nullptr && !isDynamicDimension(bias, 0)) {
      const uint32_t biasSize = ValidatorSteps::dim(bias, 0);
      v.check(biasSize == outColumns, kBiasDimension, outColumns, biasSize);
    }
    v.check(outColumns == ValidatorSteps::dim(in1, column), kInnerNotExpected, outColumns,
            ValidatorSteps::dim(in1, column));
  }
  v.check(ro == largestRank, kOutputRank, ro, largestRank);
  return v.result();
}
