// The "Gru" and "Lstm" validators, run through the validate entry. Input ids are the position
// plus 1, output ids the position plus 100, so messages name tensors by their place.
#include <string>
#include <vector>

#include "Operations/RecurrentValidators.hpp"
#include "validation/PerOpCases.hpp"
#include "validation/ValidationFixture.hpp"

namespace validation_test {
namespace {

using Dims = std::vector<std::vector<uint32_t>>;
// An absent place: a tensor of type ZIL_TENSOR_TYPE_NULL. Rank-0 places are BOOL_8 scalars,
// kFloatScalar a FLOAT_32 one.
const std::vector<uint32_t> kAbsent = {0xFFFFFFFFu};
// Like kAbsent, this is a one-entry marker that recordOf compares by whole-vector equality, so
// only that exact list acts as the marker.
const std::vector<uint32_t> kFloatScalar = {0xFFFFFFFEu};

// Turns dim lists into a config. Input ids are position + 1 and output ids position + 100. An
// input is NULL-typed for kAbsent, a BOOL_8 scalar for an empty list, a FLOAT_32 scalar for
// kFloatScalar, and otherwise a default-typed tensor of those dims.
OpConfigBuilder recordOf(const std::string& opType, const Dims& inputs, const Dims& outputs) {
  OpConfigBuilder config(opType);
  for (uint32_t i = 0; i < inputs.size(); ++i) {
    if (inputs[i] == kAbsent) {
      // The absent place keeps its id and has no dims; only its tensor type marks it as missing.
      config.input(t(i + 1, {}).type(ZIL_TENSOR_TYPE_NULL));
    } else if (inputs[i] == kFloatScalar || inputs[i].empty()) {
      // Both scalar forms are rank 0. Only the datatype tells them apart: an empty list gives
      // BOOL_8, the marker gives FLOAT_32.
      config.input(t(i + 1, {}, inputs[i].empty() ? ZIL_DATATYPE_BOOL_8 : ZIL_DATATYPE_FLOAT_32));
    } else {
      config.input(t(i + 1, inputs[i]));
    }
  }
  // Outputs take no markers: each entry becomes a default-typed tensor of exactly those dims.
  for (uint32_t i = 0; i < outputs.size(); ++i) config.output(t(100 + i, outputs[i]));
  return config;
}

// Dims with entry `position` replaced (the list grown with absent places as needed).
Dims with(Dims dims, uint32_t position, std::vector<uint32_t> value) {
  // Growing fills the gap with kAbsent. For example, with(kGruInputs, 15, {16}) turns 7 places
  // into 16, with in[7] to in[14] absent.
  if (dims.size() <= position) dims.resize(position + 1, kAbsent);
  dims[position] = std::move(value);
  return dims;
}

// ---- Gru: I 10, H 16, B 2 ----

const Dims kGruInputs = {{5, 2, 10}, {16, 10}, {16, 10}, {16, 10}, {16, 16}, {16, 16}, {16, 16}};
// The seven mandatory Gru inputs are the sequence {T 5, B 2, I 10}, three {H, I} and three {H, H}.
// The outputs are the sequence {T, B, H} and the final state {1, B, H}.
const Dims kGruOutputs = {{5, 2, 16}, {1, 2, 16}};

// With both defaults this builds a valid Gru with no params.
OpConfigBuilder gru(const Dims& inputs = kGruInputs, const Dims& outputs = kGruOutputs) {
  return recordOf("Gru", inputs, outputs);
}

TEST_F(ValidationTest, Gru) {
  // Starts from the seven mandatory inputs so the optional ones can be appended after them.
  Dims allOptional = kGruInputs;
  // in[7] to in[12] become six {H} vectors. Together with the next line this gives 14 places, with
  // in[13] as the initial state {1, B, H}.
  allOptional.resize(13, {16});
  allOptional.push_back({1, 2, 16});
  Dims sevenTo13Absent = kGruInputs;
  // 14 places with in[7] to in[13] all absent. A later in[14] is then the first present optional
  // input.
  sevenTo13Absent.resize(14, kAbsent);
  // inputLine's first number counts only the inputs that are present, not positions. For example,
  // in[9] with in[7] and in[8] absent is logged as 7, and in[14] after seven absent places is
  // logged as 7 too.
  expectCases({
      {"passes", [] { return gru(); }, 0, outputLine(1, 101)},
      {"every optional input",
       [=] {
         // All fifteen inputs are present: in[14] is a BOOL_8 scalar. All three params are set to
         // valid values, and the case passes.
         return gru(with(allOptional, 14, {}))
             .scalarU32("direction", 1)
             .scalarU32("linear_before_reset", 1)
             .scalarBool("time_major", true);
       },
       0, outputLine(1, 101)},
      {"time_major false makes B in[0] dims[0]",
       [] { return gru().scalarBool("time_major", false); }, 3110,
       outputLine(1, 101) + "Incorrect output[1] dimension at index 1. Expected 5 but got 2.\n" +
           kFailed},
      {"time_major false, matching state",
       [] {
         // With time_major false, B is read from in[0] dims[0], which is 5, so a final state of
         // {1, 5, 16} is the one that matches.
         return gru(kGruInputs, {{5, 2, 16}, {1, 5, 16}}).scalarBool("time_major", false);
       },
       0, outputLine(1, 101)},
      {"six inputs", [] { return gru(Dims(kGruInputs.begin(), kGruInputs.end() - 1)); }, 3110,
       "Validating Inputs.\nWrong number of Inputs 6.\n" + kFailed},
      {"sixteen inputs", [] { return gru(with(kGruInputs, 15, {16})); }, 3110,
       "Validating Inputs.\nWrong number of Inputs 16.\n" + kFailed},
      {"rank-2 in[0]",
       [] {
         // A rank-2 sequence is refused on rank alone, before any dimension is compared.
         return gru(with(kGruInputs, 0, {5, 10}));
       },
       3110, inputLine(0, 1) + "Input[0] has incorrect Rank 2.\n" + kFailed},
      {"in[1] of another input size",
       [] {
         return gru(with(kGruInputs, 1, {16, 12}));
       },
       3110,
       inputLine(1, 2) + "Incorrect input[1] dimension at index 1. Expected 10 but got 12.\n" +
           kFailed},
      {"in[2] unlike in[1]",
       [] {
         // in[2] is compared with in[1] (ids 2 and 3) rather than with in[0].
         return gru(with(kGruInputs, 2, {16, 11}));
       },
       3110,
       inputLine(2, 3) + sameShapeLines(2, 3) +
           "Tensor 2 and 3 have mismatching dimension at index 1. 10 != 11.\n" + kFailed},
      {"in[4] not [H, H]",
       [] {
         // The second dimension of in[4] must equal H.
         return gru(with(kGruInputs, 4, {16, 8}));
       },
       3110,
       inputLine(4, 5) + "Incorrect input[4] dimension at index 1. Expected 16 but got 8.\n" +
           kFailed},
      {"in[4] of another hidden size",
       [] {
         // The first dimension of in[4] must also equal H, which is 16 here.
         return gru(with(kGruInputs, 4, {8, 16}));
       },
       3110,
       inputLine(4, 5) + "Incorrect input[4] dimension at index 0. Expected 16 but got 8.\n" +
           kFailed},
      {"in[6] unlike in[4]",
       [] {
         // in[6] is compared with in[4] (id 5), not with in[5].
         return gru(with(kGruInputs, 6, {16, 15}));
       },
       3110,
       inputLine(6, 7) + sameShapeLines(5, 7) +
           "Tensor 5 and 7 have mismatching dimension at index 1. 16 != 15.\n" + kFailed},
      {"in[9] of another size, numbered after the present optional ones",
       [] { return gru(with(kGruInputs, 9, {8})); }, 3110,
       inputLine(7, 10) + "Incorrect input[9] dimension at index 0. Expected 16 but got 8.\n" +
           kFailed},
      {"in[14] of rank 1 after in[7] to in[13]", [=] { return gru(with(allOptional, 14, {1})); },
       3110, inputLine(14, 15) + "Input[14] has incorrect Rank 1.\n" + kFailed},
      {"in[14] of rank 1 with in[7] to in[13] absent",
       [=] { return gru(with(sevenTo13Absent, 14, {1})); }, 3110,
       inputLine(7, 15) + "Input[7] has incorrect Rank 1.\n" + kFailed},
      {"in[14] not boolean", [=] { return gru(with(sevenTo13Absent, 14, kFloatScalar)); }, 3110,
       inputLine(7, 15) + "Input[7] has incorrect Datatype 0x232.\n" + kFailed},
      {"in[13] not starting with 1",
       [=] {
         // in[7] to in[12] are absent here, so in[13] is logged as the eighth input that is
         // present.
         return gru(with(kGruInputs, 13, {2, 2, 16}));
       },
       3110,
       inputLine(7, 14) + "Incorrect input[13] dimension at index 0. Expected 1 but got 2.\n" +
           kFailed},
      {"in[13] of another hidden size",
       [=] {
         // The last dimension of in[13] must be H, which is 16.
         return gru(with(kGruInputs, 13, {1, 2, 8}));
       },
       3110,
       inputLine(7, 14) + "Incorrect input[13] dimension at index 2. Expected 16 but got 8.\n" +
           kFailed},
      {"in[13] of another batch, found after the params",
       [=] {
         // in[13]'s batch dimension is only checked after the params, because B depends on
         // time_major, so the log is at the params stage.
         return gru(with(kGruInputs, 13, {1, 3, 16}));
       },
       3110,
       "Validating Params.\nIncorrect input[13] dimension at index 1. Expected 2 but got 3.\n" +
           kFailed},
      {"direction 2", [] { return gru().scalarU32("direction", 2); }, 3110,
       "Validating Param[0]: direction.\nParam[0] has incorrect Value 2.\n" + kFailed},
      {"time_major not boolean", [] { return gru().scalarU32("time_major", 1); }, 3110,
       "Validating Param[0]: time_major.\nParam[0] has incorrect Datatype 0x132.\n" + kFailed},
      {"linear_before_reset as a tensor",
       [] { return gru().tensorParamU32("linear_before_reset", {1}, {1}); }, 3110,
       "Validating Param[0]: linear_before_reset.\nParam linear_before_reset expected to be "
       "scalar but is of type 0x1.\n" +
           kFailed},
      {"four params",
       [] {
         // Three params are accepted at most; the fourth one fails the count check before any name
         // is looked at.
         return gru()
             .scalarU32("direction", 0)
             .scalarU32("linear_before_reset", 0)
             .scalarBool("time_major", true)
             .scalarU32("extra", 0);
       },
       3110, "Validating Params.\nWrong number of Parameters 4.\n" + kFailed},
      {"unknown param", [] { return gru().scalarU32("activation", 0); }, 3110,
       "Validating Params.\nFound incorrect number of found Parameters. Found 0 expected 1.\n" +
           kFailed},
      {"one output",
       [] {
         // Both outputs are required; one alone fails the count.
         return gru(kGruInputs, {{5, 2, 16}});
       },
       3110, "Validating Outputs.\nWrong number of Outputs 1.\n" + kFailed},
      {"out[0] of another hidden size",
       [] {
         // out[0] must end in H, which is 16.
         return gru(kGruInputs, {{5, 2, 8}, {1, 2, 16}});
       },
       3110,
       outputLine(0, 100) + "Incorrect output[0] dimension at index 2. Expected 16 but got 8.\n" +
           kFailed},
      {"out[0] of another time",
       [] {
         // out[0]'s time dimension must equal in[0]'s T, which is 5.
         return gru(kGruInputs, {{4, 2, 16}, {1, 2, 16}});
       },
       3110,
       outputLine(0, 100) + "Incorrect output[0] dimension at index 0. Expected 5 but got 4.\n" +
           kFailed},
      {"out[1] not starting with 1",
       [] {
         // The final state out[1] must start with 1.
         return gru(kGruInputs, {{5, 2, 16}, {2, 2, 16}});
       },
       3110,
       outputLine(1, 101) + "Incorrect output[1] dimension at index 0. Expected 1 but got 2.\n" +
           kFailed},
      {"out[1] of rank 2",
       [] {
         // out[1] must be rank 3, {1, B, H}.
         return gru(kGruInputs, {{5, 2, 16}, {2, 16}});
       },
       3110, outputLine(1, 101) + "Output[1] has incorrect Rank 2.\n" + kFailed},
  });
}

// ---- Lstm: I 10, B 2, N 32, O 16 ----

const Dims kLstmInputs = {{5, 2, 10}, {32, 10}, {32, 10}, {32, 10}, {32, 16},
                          {32, 16},   {32, 16}, {32},     {32},     {32}};
// The ten mandatory Lstm inputs are the sequence, three {N, I}, three {N, O} and three {N}. The
// outputs are the sequence {T, B, O}, then {B, N} and {B, O}.
const Dims kLstmOutputs = {{5, 2, 16}, {2, 32}, {2, 16}};

OpConfigBuilder lstm(const Dims& inputs = kLstmInputs, const Dims& outputs = kLstmOutputs) {
  // With both defaults this builds a valid Lstm with no params.
  return recordOf("Lstm", inputs, outputs);
}

// Adds the 15 optional places to the 10 mandatory ones for the 25 that isValidLstmInputCount
// accepts at most. They are in[10] {B, O}, in[11] {B, N}, in[12] to in[15] {N}, in[16] {N, I},
// in[17] {N, O}, in[18] to in[21] {N}, in[22] {O, N}, in[23] {O}, and in[24], a BOOL_8 scalar.
Dims everyLstmInput() {
  Dims dims = kLstmInputs;
  for (const auto& entry : Dims{{2, 16},
                                {2, 32},
                                {32},
                                {32},
                                {32},
                                {32},
                                {32, 10},
                                {32, 16},
                                {32},
                                {32},
                                {32},
                                {32},
                                {16, 32},
                                {16},
                                {}}) {
    dims.push_back(entry);
  }
  return dims;
}

TEST_F(ValidationTest, Lstm) {
  const Dims every = everyLstmInput();
  // Eight outputs: out[3] to out[5] shaped like out[1] {B, N}, and out[6] and out[7] like out[2]
  // {B, O}.
  const Dims everyOutput = {{5, 2, 16}, {2, 32}, {2, 16}, {2, 32},
                            {2, 32},    {2, 32}, {2, 16}, {2, 16}};
  expectCases({
      {"passes", [] { return lstm(); }, 0, outputLine(2, 102)},
      {"every input, output and param",
       [=] {
         // Ten params pass here, so that is the most allowed. The log ends by comparing out[7] (id
         // 107) with out[2] (id 102).
         return lstm(every, everyOutput)
             .scalarU32("direction", 1)
             .scalarF32("cell_clip_threshold", 1.0f)
             .scalarF32("output_clip_threshold", 1.0f)
             .scalarF32("input_gate_qscale", 0.5f)
             .scalarF32("forget_gate_qscale", 0.5f)
             .scalarF32("cell_gate_qscale", 0.5f)
             .scalarF32("output_gate_qscale", 0.5f)
             .scalarI32("hidden_state_offset", -3)
             .scalarF32("hidden_state_qscale", 0.5f)
             .scalarBool("time_major", true);
       },
       0, outputLine(7, 107) + sameShapeLines(102, 107)},
      {"batch-major sequence",
       [] {
         // When batch-major, in[0] is {B, T, I} = {2, 5, 10} and out[0] follows the same order as
         // {2, 5, 16}.
         return lstm(with(kLstmInputs, 0, {2, 5, 10}), {{2, 5, 16}, {2, 32}, {2, 16}})
             .scalarBool("time_major", false);
       },
       0, outputLine(2, 102)},
      {"single time step: B from dims[0] whatever time_major says",
       [] {
         // A rank-2 in[0] is one time step. B is its dims[0] of 2, and out[0] becomes {B, O}.
         return lstm(with(kLstmInputs, 0, {2, 10}), {{2, 16}, {2, 32}, {2, 16}})
             .scalarBool("time_major", true);
       },
       0, outputLine(2, 102)},
      {"single time step, out[0] of another batch",
       [] {
         // A single-step out[0] starts with the batch, so 3 against B 2 fails.
         return lstm(with(kLstmInputs, 0, {2, 10}), {{3, 16}, {2, 32}, {2, 16}});
       },
       3110,
       outputLine(0, 100) + "Output[0] has incorrect dimension at index 0. 3 != batch_size (2).\n" +
           kFailed},
      {"nine inputs", [] { return lstm(Dims(kLstmInputs.begin(), kLstmInputs.end() - 1)); }, 3110,
       "Validating Inputs.\nWrong number of Inputs 9.\n" + kFailed},
      {"twenty-six inputs", [=] { return lstm(with(every, 25, {})); }, 3110,
       "Validating Inputs.\nWrong number of Inputs 26.\n" + kFailed},
      {"eleven params",
       [] {
         OpConfigBuilder config = lstm();
         // Eleven repeats of one name fail the count before any duplicate check, one more than the
         // ten allowed.
         for (int i = 0; i < 11; ++i) config.scalarU32("direction", 0);
         return config;
       },
       3110, "Validating Params.\nWrong number of Parameters 11.\n" + kFailed},
      {"two outputs",
       [] {
         // Three outputs are the least allowed, so two fail the count.
         return lstm(kLstmInputs, {{5, 2, 16}, {2, 32}});
       },
       3110, "Validating Outputs.\nWrong number of Outputs 2.\n" + kFailed},
      {"nine outputs",
       [=] {
         Dims outputs = everyOutput;
         // Eight outputs are the most allowed, so a ninth fails the count.
         outputs.push_back({2, 16});
         return lstm(kLstmInputs, outputs);
       },
       3110, "Validating Outputs.\nWrong number of Outputs 9.\n" + kFailed},
      {"cell_clip_threshold as INT_32", [] { return lstm().scalarI32("cell_clip_threshold", 1); },
       3110,
       "Validating Param[0]: cell_clip_threshold.\nParam[0] has incorrect Datatype 0x32.\n" +
           kFailed},
      {"direction 2", [] { return lstm().scalarU32("direction", 2); }, 3110,
       "Validating Param[0]: direction.\nParam[0] has incorrect Value 2.\n" + kFailed},
      {"a known name given twice",
       [] { return lstm().scalarU32("direction", 0).scalarU32("direction", 0); }, 3110,
       "Validating Param[0]: direction.\nFound incorrect number of found Parameters. Found 1 "
       "expected 2.\n" +
           kFailed},
      {"in[0] of rank 4",
       [] {
         // in[0] must be rank 2 or 3, as the passing single-step and sequence cases show, so rank
         // 4 is refused.
         return lstm(with(kLstmInputs, 0, {1, 5, 2, 10}));
       },
       3110, inputLine(0, 1) + "Input[0] has incorrect Rank 4.\n" + kFailed},
      {"in[1] of another input size",
       [] {
         return lstm(with(kLstmInputs, 1, {32, 12}));
       },
       3110,
       inputLine(1, 2) + "Input[1] has incorrect dimension at index 1. 12 != input_size (10).\n" +
           kFailed},
      {"in[3] unlike in[2]",
       [] {
         // in[3] is compared with in[2] (ids 3 and 4).
         return lstm(with(kLstmInputs, 3, {32, 11}));
       },
       3110,
       inputLine(3, 4) + sameShapeLines(3, 4) +
           "Tensor 3 and 4 have mismatching dimension at index 1. 10 != 11.\n" + kFailed},
      {"in[4] of other units",
       [] {
         // N is 32, and in[4] dims[0] must equal it.
         return lstm(with(kLstmInputs, 4, {30, 16}));
       },
       3110,
       inputLine(4, 5) + "Input[4] has incorrect dimension at index 0. 30 != num_units (32).\n" +
           kFailed},
      {"in[7] of other units", [] { return lstm(with(kLstmInputs, 7, {30})); }, 3110,
       inputLine(7, 8) + "Input[7] has incorrect dimension at index 0. 30 != num_units (32).\n" +
           kFailed},
      {"in[9] unlike in[8]", [] { return lstm(with(kLstmInputs, 9, {31})); }, 3110,
       inputLine(9, 10) + sameShapeLines(9, 10) +
           "Tensor 9 and 10 have mismatching dimension at index 0. 32 != 31.\n" + kFailed},
      {"in[10] of another batch",
       [] {
         // in[10] must start with B, which is 2.
         return lstm(with(kLstmInputs, 10, {3, 16}));
       },
       3110,
       inputLine(10, 11) + "Input[10] has incorrect dimension at index 0. 3 != batch_size (2).\n" +
           kFailed},
      {"in[11] of other units",
       [] {
         // in[10] is given a valid {B, O} shape so that in[11] is the first input to fail.
         return lstm(with(with(kLstmInputs, 10, {2, 16}), 11, {2, 30}));
       },
       3110,
       inputLine(11, 12) + "Input[11] has incorrect dimension at index 1. 30 != num_units (32).\n" +
           kFailed},
      {"in[16] unlike in[3]",
       [] {
         // in[10] to in[15] are absent, so in[16] is logged as 10 and compared with in[3] (id 4).
         return lstm(with(kLstmInputs, 16, {32, 11}));
       },
       3110,
       inputLine(10, 17) + sameShapeLines(4, 17) +
           "Tensor 4 and 17 have mismatching dimension at index 1. 10 != 11.\n" + kFailed},
      {"in[17] unlike in[6], named first",
       [] {
         // in[17] is compared with in[6] (id 7), and this time the message names in[17]'s id
         // first.
         return lstm(with(kLstmInputs, 17, {32, 15}));
       },
       3110,
       inputLine(10, 18) + sameShapeLines(18, 7) +
           "Tensor 18 and 7 have mismatching dimension at index 1. 15 != 16.\n" + kFailed},
      {"in[20] unlike in[7]", [] { return lstm(with(kLstmInputs, 20, {16})); }, 3110,
       inputLine(10, 21) + sameShapeLines(8, 21) +
           "Tensor 8 and 21 have mismatching dimension at index 0. 32 != 16.\n" + kFailed},
      {"in[22] of other units",
       [] {
         // in[22] is {O, N}, so dims[1] must be N, which is 32.
         return lstm(with(kLstmInputs, 22, {16, 30}));
       },
       3110,
       inputLine(10, 23) + "Input[22] has incorrect dimension at index 1. 30 != num_units (32).\n" +
           kFailed},
      {"in[23] of another output size", [] { return lstm(with(kLstmInputs, 23, {8})); }, 3110,
       inputLine(10, 24) +
           "Input[23] has incorrect dimension at index 0. 8 != output_size (16).\n" + kFailed},
      {"in[24] not boolean", [] { return lstm(with(kLstmInputs, 24, kFloatScalar)); }, 3110,
       inputLine(10, 25) + "Input[10] has incorrect Datatype 0x232.\n" + kFailed},
      {"out[0] of another time",
       [] {
         // out[0]'s time dimension must equal in[0]'s, which is 5.
         return lstm(kLstmInputs, {{4, 2, 16}, {2, 32}, {2, 16}});
       },
       3110,
       outputLine(0, 100) +
           "Dimension at index 0 is not the same between in[0] and out[0]. 5 != 4.\n" + kFailed},
      {"out[0] of another output size",
       [] {
         // out[0] must end in O, which is 16.
         return lstm(kLstmInputs, {{5, 2, 8}, {2, 32}, {2, 16}});
       },
       3110,
       outputLine(0, 100) +
           "Output[0] has incorrect dimension at index 2. 8 != output_size (16).\n" + kFailed},
      // A sequence's out[0] has no third dimension to compare: refused, never read past.
      {"out[0] of rank 2 for a sequence",
       [] {
         // With a rank-3 sequence in[0], out[0] must be rank 3 too.
         return lstm(kLstmInputs, {{5, 2}, {2, 32}, {2, 16}});
       },
       3110, outputLine(0, 100) + "Output[0] has incorrect Rank 2.\n" + kFailed},
      {"out[1] of other units",
       [] {
         // out[1] is {B, N}, so dims[1] must be 32.
         return lstm(kLstmInputs, {{5, 2, 16}, {2, 16}, {2, 16}});
       },
       3110,
       outputLine(1, 101) +
           "Output[1] has incorrect dimension at index 1. 16 != num_units (32).\n" + kFailed},
      {"out[2] of another batch",
       [] {
         // out[2] must start with B, which is 2.
         return lstm(kLstmInputs, {{5, 2, 16}, {2, 32}, {3, 16}});
       },
       3110,
       outputLine(2, 102) + "Output[2] has incorrect dimension at index 0. 3 != batch_size (2).\n" +
           kFailed},
      {"out[3] unlike out[1]",
       [] {
         // out[3] is compared with out[1] (ids 101 and 103).
         return lstm(kLstmInputs, {{5, 2, 16}, {2, 32}, {2, 16}, {2, 31}});
       },
       3110,
       outputLine(3, 103) + sameShapeLines(101, 103) +
           "Tensor 101 and 103 have mismatching dimension at index 1. 32 != 31.\n" + kFailed},
      {"out[6] unlike out[2]",
       [] {
         // out[6] is compared with out[2] (ids 102 and 106).
         return lstm(kLstmInputs,
                     {{5, 2, 16}, {2, 32}, {2, 16}, {2, 32}, {2, 32}, {2, 32}, {2, 15}});
       },
       3110,
       outputLine(6, 106) + sameShapeLines(102, 106) +
           "Tensor 102 and 106 have mismatching dimension at index 1. 16 != 15.\n" + kFailed},
  });
}

TEST(LstmInputCount, TenToTwentyFive) {
  // Only the edges of the 10 to 25 range are checked: 9 and 26 are refused, 10 and 25 accepted.
  for (const auto& [count, valid] :
       std::vector<std::pair<uint32_t, bool>>{{9, false}, {10, true}, {25, true}, {26, false}}) {
    // The count is streamed into the failure message, so a failing row shows which count it was.
    EXPECT_EQ(isValidLstmInputCount(count), valid) << count;
  }
}

}  // namespace
}  // namespace validation_test
