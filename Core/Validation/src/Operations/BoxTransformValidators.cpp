// Validators of the box-transform op types: "AxisAlignedBboxTransform" (deltas applied to axis-
// aligned regions), "BboxTransform" (deltas applied to rotated regions) and "BatchPermutation"
// (rows gathered by a list of distinct indices).
#include <algorithm>
#include <numeric>
#include <vector>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

// AxisAlignedBboxTransform.
constexpr char kAabtInput0Width[] =
    "Input[0] has incorrect dimension at idx 1. Expected 4 but got %u";
constexpr char kAabtInput1Rows[] =
    "Input[1] has incorrect dimension at idx 0. Expected %u but got %u";
constexpr char kAabtInput2Rows[] =
    "Input[2] has incorrect dimension at idx 0. Expected %u but got %u";
constexpr char kAabtInput3Width[] =
    "Input[3] has incorrect dimension at idx 1. Expected 2 but got %u";
constexpr char kAabtWeights[] =
    "Weights param has incorrect dimension at idx 0. Expected 4 but got %u";
constexpr char kAabtOutput1[] =
    "Output[1] has incorrect dimension at idx 0. Expected %u but got %u";

// BboxTransform.
constexpr char kBboxInput0Width[] =
    "Input[0] incorrect dimension at index 1. Expected 5 but got %u\n";
constexpr char kBboxInput1Rows[] =
    "Input[1] incorrect dimension at index 0. Expected %u but got %u\n";
constexpr char kBboxInput2Width[] = "In[2] has incorrect dims %u at index 1.\n";
constexpr char kBboxInput3Rows[] =
    "Input[3] incorrect dimension at index 0. Expected %u but got %u\n";
constexpr char kBboxOutput1[] =
    "Output[1] incorrect dimension at index 0. Expected %u but got %u\n";
constexpr char kBboxWeights[] = "Weights has incorrect dimension %u expected 4.\n";
constexpr char kBboxAngleBounds[] = "angleBounds has incorrect dimension %u expected 2.\n";

// BatchPermutation.
constexpr char kPermutationTooMany[] =
    "Incorrect Input[1] dimension at index 0. Expected %u <= batch (%u).\n";
constexpr char kPermutationIndexCount[] =
    "Invalid number of indices provided for Input[1]. Expected %u but got %u.\n";
constexpr char kPermutationDuplicate[] =
    "Input[1] contains duplicate index value %u at index %u.\n";
constexpr char kPermutationOutputBatch[] =
    "Incorrect Output[0] dimension at index 0. Expected batch (%u) but got %u).\n";
constexpr char kPermutationOutputDim[] =
    "Incorrect Output[0] dimension at index %i. Expected %u but got %u).\n";

// The index data of BatchPermutation's in[1] (the current tensor), when it has data: as many
// indices as its dimension, none below `batch` given twice.
void checkPermutationIndices(ValidatorSteps& v, uint32_t batch) {
  const Zil_Tensor_t* indices = v.tensor();
  // Indices with no attached data get only their shape checks.
  if (!v || getTensorRawData(indices) == nullptr) return;
  // The element count comes from the buffer size: 12 bytes of 4-byte indices give 3, which must
  // equal the declared dimension.
  const uint32_t count = indices->clientBuf.dataSize / getTensorElementSize(indices);
  v.check(count == tensorDim(indices, 0), kPermutationIndexCount, tensorDim(indices, 0), count);
  if (!v || count == 0) return;
  const std::vector<uint32_t> values = v.values<uint32_t>().toVector();
  std::vector<uint32_t> order(values.size());
  // Positions are sorted by value, stably, so equal values sit side by side with the later
  // position second, and that position is the one reported.
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return values[a] < values[b]; });
  for (size_t j = 0; j + 1 < order.size(); ++j) {
    const uint32_t value = values[order[j]];
    if (value >= batch) break;  // sorted: every later value is out of the batch too
    // Values {2, 0, 2} with batch 3 sort to positions {1, 0, 2} and report value 2 at index 2.
    if (values[order[j + 1]] == value) {
      v.fail(kPermutationDuplicate, value, order[j + 1]);
      return;
    }
  }
}

}  // namespace

ValidationStatus validateAxisAlignedBboxTransformOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::AxisAlignedBboxTransform);
  // Input[0] is [N, 4], Input[1] has N rows, Input[2] is INT_32 of length N and Input[3] is [B,
  // 2].
  v.section(Section::Input).count(4);
  v.mandatory(0).rank(2);
  const uint32_t rois = tensorDim(v.in(0), 0);
  v.check(tensorDim(v.in(0), 1) == 4, kAabtInput0Width, tensorDim(v.in(0), 1));
  v.mandatory(1).rank(2);
  v.check(tensorDim(v.in(1), 0) == rois, kAabtInput1Rows, rois, tensorDim(v.in(1), 0));
  v.mandatory(2).rank(1).dataType({ZIL_DATATYPE_INT_32});
  v.check(tensorDim(v.in(2), 0) == rois, kAabtInput2Rows, rois, tensorDim(v.in(2), 0));
  v.mandatory(3).rank(2);
  v.check(tensorDim(v.in(3), 1) == 2, kAabtInput3Width, tensorDim(v.in(3), 1));
  const uint32_t batches = tensorDim(v.in(3), 0);

  v.section(Section::Param).countBetween(0, 1);
  // weights is optional, and its length is checked only when it is present.
  if (v.optionalParam("weights")
          .tensorParam()
          .dataType({ZIL_DATATYPE_FLOAT_32})
          .rank(1)
          .present()) {
    v.check(tensorDim(v.tensor(), 0) == 4, kAabtWeights, tensorDim(v.tensor(), 0));
  }
  v.foundParams();

  v.section(Section::Output).countBetween(1, 2);
  v.mandatory(0).rank(2);
  // Output[0] takes Input[0]'s data type but Input[1]'s shape.
  v.sameDataType(v.out(0), v.in(0)).sameShape(v.out(0), v.in(1));
  // The optional INT_32 Output[1] has one entry per row of Input[3]: Input[3] [2, 2] needs
  // Output[1] [2].
  if (v.optional(1).rank(1).dataType({ZIL_DATATYPE_INT_32}).present()) {
    v.check(tensorDim(v.out(1), 0) == batches, kAabtOutput1, batches, tensorDim(v.out(1), 0));
  }
  return v.result();
}

ValidationStatus validateBboxTransformOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::BboxTransform);
  // Input[0] is [N, 5], Input[1] has N rows, Input[2] is [B, 3] and the optional Input[3] is
  // INT_32 of length N.
  v.section(Section::Input).countBetween(3, 4);
  v.mandatory(0).rank(2);
  v.check(tensorDim(v.in(0), 1) == 5, kBboxInput0Width, tensorDim(v.in(0), 1));
  const uint32_t rois = tensorDim(v.in(0), 0);
  v.mandatory(1).rank(2);
  v.check(tensorDim(v.in(1), 0) == rois, kBboxInput1Rows, rois, tensorDim(v.in(1), 0));
  v.mandatory(2).rank(2);
  v.check(tensorDim(v.in(2), 1) == 3, kBboxInput2Width, tensorDim(v.in(2), 1));
  const uint32_t batches = tensorDim(v.in(2), 0);
  if (v.optional(3).rank(1).dataType({ZIL_DATATYPE_INT_32}).present()) {
    v.check(tensorDim(v.in(3), 0) == rois, kBboxInput3Rows, rois, tensorDim(v.in(3), 0));
  }

  // Here outputs are checked before params. Both outputs are required, and Output[1] has B entries
  // taken from Input[2].
  v.section(Section::Output).count(2);
  v.mandatory(0).rank(2);
  v.sameDataType(v.in(0), v.out(0)).sameShape(v.in(1), v.out(0));
  v.mandatory(1).rank(1);
  v.check(tensorDim(v.out(1), 0) == batches, kBboxOutput1, batches, tensorDim(v.out(1), 0));

  // weights with four entries is required; apply_scale, angle_bounds (two INT_32 entries) and
  // angle_clip_threshold are optional.
  v.section(Section::Param).countBetween(1, 4);
  v.mandatoryParam("weights").tensorParam().dataType({ZIL_DATATYPE_FLOAT_32}).rank(1);
  v.check(tensorDim(v.tensor(), 0) == 4, kBboxWeights, tensorDim(v.tensor(), 0));
  v.optionalParam("apply_scale").scalar(ZIL_DATATYPE_BOOL_8);
  if (v.optionalParam("angle_bounds")
          .tensorParam()
          .dataType({ZIL_DATATYPE_INT_32})
          .rank(1)
          .present()) {
    v.check(tensorDim(v.tensor(), 0) == 2, kBboxAngleBounds, tensorDim(v.tensor(), 0));
  }
  v.optionalParam("angle_clip_threshold").scalar(ZIL_DATATYPE_FLOAT_32);
  v.foundParams();
  return v.result();
}

ValidationStatus validateBatchPermutationOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::BatchPermutation);
  v.section(Section::Input).count(2);
  v.mandatory(0).rankNonZero();
  // Input[1] may select at most batch rows: batch 4 admits 0 to 4 indices.
  const uint32_t batch = tensorDim(v.in(0), 0);
  v.mandatory(1).rank(1).dataType({ZIL_DATATYPE_INT_32, ZIL_DATATYPE_UINT_32});
  const uint32_t selected = tensorDim(v.in(1), 0);
  v.check(selected <= batch, kPermutationTooMany, selected, batch);
  // The helper returns at once if an earlier shape step has failed.
  checkPermutationIndices(v, batch);

  v.section(Section::Param).count(0);

  v.section(Section::Output).count(1);
  v.mandatory(0).sameRank(v.in(0), v.out(0));
  const Zil_Tensor_t* out = v.out(0);
  // The output keeps Input[0]'s shape except dimension 0, which is the number of selected rows:
  // [4, 3] with 2 indices expects [2, 3].
  for (uint32_t i = 0; v && i < ValidatorSteps::rankOf(out); ++i) {
    if (i == 0) {
      v.check(tensorDim(out, 0) == selected, kPermutationOutputBatch, selected, tensorDim(out, 0));
    } else {
      v.check(tensorDim(out, i) == tensorDim(v.in(0), i), kPermutationOutputDim,
              static_cast<int>(i), tensorDim(v.in(0), i), tensorDim(out, i));
    }
  }
  return v.result();
}
