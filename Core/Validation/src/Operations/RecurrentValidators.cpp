// Validators of the recurrent layers. Both tie every dimension to a few sizes taken from the
// inputs as the checks run:
//   "Gru":  I = in[0] dims[2], H = in[1] dims[0], B = in[0] dims[1] (dims[0] when "time_major"
//           is given false);
//   "Lstm": I = the last dimension of in[0], B = in[0] dims[1] for a time-major sequence else
//           dims[0], N = in[1] dims[0] (units), O = in[4] dims[1] (output size).
// Only the boolean input and the params have their data types checked. Every dimension read lies
// below a rank already checked; tensors past a record's counts read as absent.
#include "Operations/RecurrentValidators.hpp"

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;
using V = ValidatorSteps;

// "Gru": the size at a position's dimension, expected first.
constexpr char kGruInputDimension[] =
    "Incorrect input[%u] dimension at index %u. Expected %u but got %u.\n";
// The initial state holds a single layer, so its dimension 0 must be 1.
constexpr char kGruInitialStateOne[] =
    "Incorrect input[13] dimension at index 0. Expected 1 but got %u.\n";
constexpr char kGruOutputDimension[] =
    "Incorrect output[%u] dimension at index %u. Expected %u but got %u.\n";
constexpr char kGruHiddenStateOne[] =
    "Incorrect output[1] dimension at index 0. Expected 1 but got %u.\n";

// "Lstm": the size found first, then the named size it must equal.
constexpr char kLstmSize[] = "%s[%u] has incorrect dimension at index %u. %u != %s (%u).\n";
constexpr char kLstmSequenceDimension[] =
    "Dimension at index %u is not the same between in[0] and out[0]. %u != %u.\n";
constexpr char kInputSize[] = "input_size";
constexpr char kNumUnits[] = "num_units";
constexpr char kOutputSize[] = "output_size";
constexpr char kBatchSize[] = "batch_size";

// Bounds shared by the input count check and isValidLstmInputCount.
constexpr uint32_t kLstmMinInputs = 10;
constexpr uint32_t kLstmMaxInputs = 25;

// Dimension `index` of the tensor at `position` must be `expected` ("Gru" wording).
void gruDimension(V& v, const char* format, uint32_t position, const Zil_Tensor_t* tensor,
                  uint32_t index, uint32_t expected) {
  const uint32_t found = V::dim(tensor, index);
  v.check(found == expected, format, position, index, expected, found);
}

// Dimension `index` of the tensor at `position` of the section must be the named size ("Lstm"
// wording).
void lstmSize(V& v, const char* section, uint32_t position, const Zil_Tensor_t* tensor,
              uint32_t index, uint32_t expected, const char* sizeName) {
  const uint32_t found = V::dim(tensor, index);
  v.check(found == expected, kLstmSize, section, position, index, found, sizeName, expected);
}

}  // namespace

ValidationStatus validateGruOpConfig(const Zil_OpConfig_t* opConfig) {
  V v(opConfig);
  v.opType(zil_op_type::Gru);
  // Inputs 0 to 6 are mandatory; 7 to 14 may be present.
  v.section(Section::Input).countBetween(7, 15);
  v.mandatory(0).rank(3);
  const Zil_Tensor_t* input = v.in(0);
  const uint32_t inputSize = V::dim(input, 2);
  v.mandatory(1).rank(2);
  const Zil_Tensor_t* inputWeights = v.in(1);
  // in[1] must be [H, I], where H is taken from its own dimension 0.
  gruDimension(v, kGruInputDimension, 1, inputWeights, 1, inputSize);
  const uint32_t hidden = V::dim(inputWeights, 0);
  for (uint32_t position : {2u, 3u})
    v.mandatory(position).rank(2).sameShape(inputWeights, v.in(position));
  v.mandatory(4).rank(2);
  const Zil_Tensor_t* recurrentWeights = v.in(4);
  // in[4] must be [H, H], and in[5] and in[6] copy its shape.
  gruDimension(v, kGruInputDimension, 4, recurrentWeights, 0, hidden);
  gruDimension(v, kGruInputDimension, 4, recurrentWeights, 1, hidden);
  for (uint32_t position : {5u, 6u}) {
    v.mandatory(position).rank(2).sameShape(recurrentWeights, v.in(position));
  }
  // Each optional vector from 7 to 12 must have length H.
  for (uint32_t position = 7; position <= 12; ++position) {
    if (v.optional(position).rank(1).present()) {
      gruDimension(v, kGruInputDimension, position, v.in(position), 0, hidden);
    }
  }
  const Zil_Tensor_t* initialState = nullptr;
  // The batch dimension of the initial state waits until "time_major" has been read.
  if (v.optional(13).rank(3).present() && v) {
    initialState = v.in(13);
    v.check(V::dim(initialState, 0) == 1, kGruInitialStateOne, V::dim(initialState, 0));
    gruDimension(v, kGruInputDimension, 13, initialState, 2, hidden);
  }
  // Position 14 is an optional rank-0 BOOL_8 tensor.
  v.optional(14).rank(0).dataType({ZIL_DATATYPE_BOOL_8});

  v.section(Section::Param).countBetween(0, 3);
  const uint32_t direction = v.optionalParam("direction").scalar(ZIL_DATATYPE_UINT_32).u32();
  // Only directions 0 and 1 pass.
  v.value(direction < 2, static_cast<int32_t>(direction));
  v.optionalParam("linear_before_reset").scalar(ZIL_DATATYPE_UINT_32);
  // "time_major" defaults to true when absent.
  const bool timeMajor = v.optionalParam("time_major").scalar(ZIL_DATATYPE_BOOL_8).boolean(true);
  v.foundParams();
  // For example, in[0] of [10, 4, 8] gives B = 4 when time-major and B = 10 when "time_major" is
  // false.
  const uint32_t batch = V::dim(input, timeMajor ? 1 : 0);
  if (initialState != nullptr) gruDimension(v, kGruInputDimension, 13, initialState, 1, batch);

  v.section(Section::Output).count(2);
  v.mandatory(0).rank(3);
  // out[0] copies dimensions 0 and 1 of in[0] as they stand, whatever the setting of "time_major".
  for (uint32_t index : {0u, 1u}) {
    gruDimension(v, kGruOutputDimension, 0, v.out(0), index, V::dim(input, index));
  }
  gruDimension(v, kGruOutputDimension, 0, v.out(0), 2, hidden);
  v.mandatory(1).rank(3);
  const Zil_Tensor_t* state = v.out(1);
  // out[1] must be [1, B, H].
  v.check(V::dim(state, 0) == 1, kGruHiddenStateOne, V::dim(state, 0));
  gruDimension(v, kGruOutputDimension, 1, state, 1, batch);
  gruDimension(v, kGruOutputDimension, 1, state, 2, hidden);
  return v.result();
}

bool isValidLstmInputCount(uint32_t count) {
  return count >= kLstmMinInputs && count <= kLstmMaxInputs;
}

// Params come first because "time_major" decides which input dimension is the batch.
ValidationStatus validateLstmOpConfig(const Zil_OpConfig_t* opConfig) {
  V v(opConfig);
  v.opType(zil_op_type::Lstm);
  // The ten possible params are direction, six float scalars, the hidden-state offset, its qscale
  // and "time_major".
  v.section(Section::Param).countBetween(0, 10);
  const uint32_t direction = v.optionalParam("direction").scalar(ZIL_DATATYPE_UINT_32).u32();
  v.value(direction < 2, static_cast<int32_t>(direction));
  for (const char* name : {"cell_clip_threshold", "output_clip_threshold", "input_gate_qscale",
                           "forget_gate_qscale", "cell_gate_qscale", "output_gate_qscale"}) {
    v.optionalParam(name).scalar(ZIL_DATATYPE_FLOAT_32);
  }
  // The hidden-state offset is checked as a scalar with no data type given.
  v.optionalParam("hidden_state_offset").scalar();
  v.optionalParam("hidden_state_qscale").scalar(ZIL_DATATYPE_FLOAT_32);
  const bool timeMajor = v.optionalParam("time_major").scalar(ZIL_DATATYPE_BOOL_8).boolean(true);
  v.foundParams();

  v.section(Section::Input).countBetween(kLstmMinInputs, kLstmMaxInputs);
  v.mandatory(0).rankBetween(2, 3);
  const Zil_Tensor_t* input = v.in(0);
  const uint32_t inputRank = V::rankOf(input);
  // The guard keeps the index in range when the rank is 0.
  const uint32_t inputSize = inputRank > 0 ? V::dim(input, inputRank - 1) : 0;
  // A rank-2 input always takes dimension 0 as the batch. For example, [5, 2, 16] time-major gives
  // B = 2, and [2, 16] gives B = 2 whatever the setting.
  const uint32_t batch = V::dim(input, inputRank == 3 && timeMajor ? 1 : 0);
  v.mandatory(1).rank(2);
  // in[1] must be [N, I], where N comes from its dimension 0.
  lstmSize(v, "Input", 1, v.in(1), 1, inputSize, kInputSize);
  const uint32_t units = V::dim(v.in(1), 0);
  for (uint32_t position : {2u, 3u}) {
    // Each of in[2] and in[3] must have the shape of the input just before it, so all three match
    // in[1].
    v.mandatory(position).rank(2).sameShape(v.in(position - 1), v.in(position));
  }
  v.mandatory(4).rank(2);
  // in[4] must be [N, O], where O comes from its dimension 1; in[5] and in[6] chain its shape.
  lstmSize(v, "Input", 4, v.in(4), 0, units, kNumUnits);
  const uint32_t outputSize = V::dim(v.in(4), 1);
  for (uint32_t position : {5u, 6u}) {
    v.mandatory(position).rank(2).sameShape(v.in(position - 1), v.in(position));
  }
  v.mandatory(7).rank(1);
  // in[7] is a vector of length N, and in[8] and in[9] chain its shape.
  lstmSize(v, "Input", 7, v.in(7), 0, units, kNumUnits);
  for (uint32_t position : {8u, 9u}) {
    v.mandatory(position).rank(1).sameShape(v.in(position - 1), v.in(position));
  }

  // Positions 10, 11, 16, 17 and 22 take rank 2, position 24 takes rank 0, and every other
  // position takes rank 1.
  for (uint32_t position = 10; position <= 24; ++position) {
    const bool matrix =
        position == 10 || position == 11 || position == 16 || position == 17 || position == 22;
    const uint32_t rank = position == 24 ? 0 : (matrix ? 2 : 1);
    // Absent positions are skipped, as are all positions after a failure.
    if (!v.optional(position).rank(rank).present() || !v) continue;
    const Zil_Tensor_t* tensor = v.in(position);
    switch (position) {
      case 10:
      case 11:
        // in[10] must be [B, O] and in[11] must be [B, N].
        lstmSize(v, "Input", position, tensor, 0, batch, kBatchSize);
        if (position == 10) {
          lstmSize(v, "Input", position, tensor, 1, outputSize, kOutputSize);
        } else {
          lstmSize(v, "Input", position, tensor, 1, units, kNumUnits);
        }
        break;
      case 16:
        // in[16] must have the shape of in[3] ([N, I]), and in[17] the shape of in[6] ([N, O]).
        v.sameShape(v.in(3), tensor);
        break;
      case 17:
        v.sameShape(tensor, v.in(6));
        break;
      case 22:
        // in[22] must be [O, N], and in[23] a vector of length O.
        lstmSize(v, "Input", position, tensor, 0, outputSize, kOutputSize);
        lstmSize(v, "Input", position, tensor, 1, units, kNumUnits);
        break;
      case 23:
        lstmSize(v, "Input", position, tensor, 0, outputSize, kOutputSize);
        break;
      case 24:
        v.dataType({ZIL_DATATYPE_BOOL_8});
        break;
      default:  // 12 to 15 and 18 to 21: bias-like vectors of the units
        v.sameShape(v.in(7), tensor);
    }
  }

  // Three outputs are mandatory; 3 to 7 may be present.
  v.section(Section::Output).countBetween(3, 8);
  v.mandatory(0).rankBetween(2, 3);
  const Zil_Tensor_t* output = v.out(0);
  if (inputRank == 3) {
    // A sequence needs a sequence out[0]: its third dimension is compared below.
    v.rank(3);
    for (uint32_t index : {0u, 1u}) {
      v.check(V::dim(input, index) == V::dim(output, index), kLstmSequenceDimension, index,
              V::dim(input, index), V::dim(output, index));
    }
    lstmSize(v, "Output", 0, output, 2, outputSize, kOutputSize);
  } else {
    // A rank-2 input expects out[0] to be [B, O].
    lstmSize(v, "Output", 0, output, 0, batch, kBatchSize);
    lstmSize(v, "Output", 0, output, 1, outputSize, kOutputSize);
  }
  // out[1] must be [B, N] and out[2] must be [B, O].
  v.mandatory(1).rank(2);
  lstmSize(v, "Output", 1, v.out(1), 0, batch, kBatchSize);
  lstmSize(v, "Output", 1, v.out(1), 1, units, kNumUnits);
  v.mandatory(2).rank(2);
  lstmSize(v, "Output", 2, v.out(2), 0, batch, kBatchSize);
  lstmSize(v, "Output", 2, v.out(2), 1, outputSize, kOutputSize);
  // Optional outputs 3 to 5 copy the shape of out[1], and 6 and 7 copy the shape of out[2].
  for (uint32_t position = 3; position <= 7; ++position) {
    if (v.optional(position).rank(2).present() && v) {
      v.sameShape(v.out(position <= 5 ? 1 : 2), v.out(position));
    }
  }
  return v.result();
}
