// Validators of the element-wise selections: "ElementWiseMux" (a selector and any number of data
// inputs) and "ElementWiseSelect" (a condition and two values). All inputs broadcast together
// from their last dimension, and the output has exactly the broadcast shape.
#include <algorithm>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

constexpr char kMuxCannotBroadcast[] =
    "Data inputs cannot be broadcast at dimension %u. Input[%u] has size %u, but expected %u or "
    "1.\n";
constexpr char kMuxOutputRank[] =
    "Expected output rank to be %u (max rank of data inputs), but got %u.\n";
constexpr char kMuxOutputDimensions[] =
    "Output has incorrect dimensions %s. Expected dimensions %s.\n";

constexpr char kSelectCannotBroadcast01[] =
    "Dimension at index %u cannot be broadcast between input[0] (%u) and input[1] (%u).\n";
constexpr char kSelectCannotBroadcast02[] =
    "Dimension at index %u cannot be broadcast between input[0] (%u) and input[2] (%u).\n";
constexpr char kSelectCannotBroadcast12[] =
    "Dimension at index %u cannot be broadcast between input[1] (%u) and input[2] (%u).\n";
constexpr char kSelectOutputRank[] = "Expected output[0] rank to be max(%u, %u, %u) but was %u.\n";
constexpr char kSelectOutputDimensions[] =
    "Output[0] has incorrect dimensions %s. Expected dimensions %s.\n";

// Two sizes broadcast when either is 1 or they are equal.
bool broadcasts(uint32_t a, uint32_t b) { return a == 1 || b == 1 || a == b; }

}  // namespace

ValidationStatus validateElementWiseMuxOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::ElementWiseMux);
  // At least two inputs are required: input 0 plus one or more data inputs. UINT32_MAX leaves the
  // count unbounded above.
  v.section(Section::Input).countBetween(2, UINT32_MAX);
  // Input 0 is held against UINT_32 through dataTypeWarning. Every input needs a nonzero rank, and
  // the rank used below is the largest over all inputs, input 0 included.
  v.mandatory(0).rankNonZero().dataTypeWarning({ZIL_DATATYPE_UINT_32});
  uint32_t rank = ValidatorSteps::rankOf(v.in(0));
  for (uint32_t k = 1; v && k < v.numInputs(); ++k) {
    v.mandatory(k).rankNonZero();
    rank = std::max(rank, ValidatorSteps::rankOf(v.in(k)));
  }

  std::vector<std::vector<uint32_t>> shapes;
  // The condition on v stops filling shapes once a check has failed. The loops below stop on a
  // failed v as well, so a short shapes list is never indexed past its end.
  for (uint32_t k = 0; v && k < v.numInputs(); ++k) {
    shapes.push_back(ValidatorSteps::alignedDims(v.in(k), rank));
  }
  // Each expected size starts at 1 and is folded across the inputs. A size must be 1 or equal to
  // the running size, and the running size becomes the larger of the two. Example at one
  // dimension: sizes 1, 4, 1, 4 move the running size 1, 1, 4, 4, 4, and all pass. Sizes 3 then 4
  // fail at the 4, because the running size is already 3.
  std::vector<uint32_t> expected(rank, 1);
  for (uint32_t j = 0; v && j < rank; ++j) {
    uint32_t& size = expected[j];
    for (uint32_t k = 0; v && k < shapes.size(); ++k) {
      const uint32_t s = shapes[k][j];
      v.check(broadcasts(size, s), kMuxCannotBroadcast, j, k, s, size);
      size = std::max(size, s);
    }
  }

  v.section(Section::Output).count(1).mandatory(0);
  const uint32_t outputRank = ValidatorSteps::rankOf(v.out(0));
  // The rank is compared on its own before dimensionsAre, so a rank mismatch gets its own message.
  v.check(outputRank == rank, kMuxOutputRank, rank, outputRank);
  v.dimensionsAre(v.out(0), expected, kMuxOutputDimensions);
  return v.result();
}

ValidationStatus validateElementWiseSelectOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::ElementWiseSelect);
  v.section(Section::Input).count(3);
  // Input 0 is the condition, held against BOOL_8 through dataTypeWarning. Inputs 1 and 2 are the
  // two values.
  v.mandatory(0).dataTypeWarning({ZIL_DATATYPE_BOOL_8}).rankNonZero();
  v.mandatory(1).rankNonZero();
  v.mandatory(2).rankNonZero();

  const uint32_t r0 = ValidatorSteps::rankOf(v.in(0));
  const uint32_t r1 = ValidatorSteps::rankOf(v.in(1));
  const uint32_t r2 = ValidatorSteps::rankOf(v.in(2));
  const uint32_t rank = std::max({r0, r1, r2});
  const std::vector<uint32_t> condition = ValidatorSteps::alignedDims(v.in(0), rank);
  const std::vector<uint32_t> first = ValidatorSteps::alignedDims(v.in(1), rank);
  const std::vector<uint32_t> second = ValidatorSteps::alignedDims(v.in(2), rank);
  std::vector<uint32_t> expected(rank);
  for (uint32_t j = 0; v && j < rank; ++j) {
    const uint32_t c = condition[j];
    const uint32_t a = first[j];
    const uint32_t b = second[j];
    // All three pairs are checked, so each pair of sizes must be equal or include a 1. Example:
    // c=1, a=5, b=1 passes and gives 5. c=1, a=2, b=3 fails on the input[1]/input[2] pair. Once
    // every pair is compatible, the largest of the three is the broadcast size.
    v.check(broadcasts(c, a), kSelectCannotBroadcast01, j, c, a);
    v.check(broadcasts(c, b), kSelectCannotBroadcast02, j, c, b);
    v.check(broadcasts(a, b), kSelectCannotBroadcast12, j, a, b);
    expected[j] = std::max({c, a, b});
  }

  v.section(Section::Output).count(1).mandatory(0);
  const uint32_t outputRank = ValidatorSteps::rankOf(v.out(0));
  // The message shows the three input ranks, so the expected max(r0, r1, r2) can be read from it.
  v.check(outputRank == rank, kSelectOutputRank, r0, r1, r2, outputRank);
  v.dimensionsAre(v.out(0), expected, kSelectOutputDimensions);
  return v.result();
}
