// The activation validators: the nine named activations and the generic "ElementWiseNeuron".
#include "Cases.hpp"

namespace validation_test {
namespace {

// The lines of validateSameShapeUnaryCommon on in[0] id 1 and out[0] id 2.
const std::string kBody12 = outputLine(0, 2) +
                            "Validating tensor 1 and 2 have the same Datatype.\n"
                            "Validating tensor 1 and 2 have the same Rank.\n" +
                            sameShapeLines(1, 2);

// Builds an ElementWiseNeuron config on a [1, 8] pair, with in[0] as id 1 and out[0] as id 2, and
// sets the "operation" scalar first. Scalars chained after it therefore sit at param index 1 and
// up, which is why the expectations name paramLine(1, ...).
OpConfigBuilder neuron(uint32_t operation) {
  OpConfigBuilder config = unary("ElementWiseNeuron", t(1, {1, 8}), t(2, {1, 8}));
  config.scalarU32("operation", operation);
  return config;
}

// The enumerators count from 0 in this order, so kElu is 0 and kSoftplus is 7. The "operation 9"
// case uses a value past this list and expects "incorrect Value 9".
enum : uint32_t { kElu, kGelu, kHardSigmoid, kHardSwish, kRelu, kReluMinMax, kSigmoid, kSoftplus };

// Each of the seven ops gets the same three cases, followed by the sparse and rank cases. All
// seven run the same checks, but Relu's passing log is only the output line, while the other six
// expect kParams.
TEST_F(ValidationTest, ActivationsWithoutParams) {
  // Collected first and run together at the end, because the cases are built in a loop.
  std::vector<ValidationCase> cases;
  for (const char* opType : {"Gelu", "HardSwish", "Relu", "Relu1", "Relu6", "Sigmoid", "Tanh"}) {
    cases.push_back({std::string(opType) + " passes",
                     [opType] {
                       // The tensors here are int32, and every op in the list still expects 0, so
                       // these validators accept that type.
                       return unary(opType, t(1, {1, 8}, kI32), t(2, {1, 8}, kI32));
                     },
                     0, opType == std::string("Relu") ? outputLine(0, 2) : kParams});
    cases.push_back({std::string(opType) + " with a param",
                     [opType] {
                       // One float "alpha" is enough to fail with "Wrong number of Parameters 1"
                       // for every op in the list, including Gelu.
                       return unary(opType, t(1, {1, 8}), t(2, {1, 8})).scalarF32("alpha", 1);
                     },
                     3110, kParams + "Wrong number of Parameters 1.\n" + kFailed});
    cases.push_back(
        {std::string(opType) + " into another shape",
         [opType] {
           // A [1, 8] input into a [1, 9] output first logs kBody12's datatype, rank and shape
           // lines, then fails at dimension index 1 (8 != 9).
           return unary(opType, t(1, {1, 8}), t(2, {1, 9}));
         },
         3110,
         kBody12 + "Tensor 1 and 2 have mismatching dimension at index 1. 8 != 9.\n" + kFailed});
  }
  cases.push_back(
      {"Relu of a sparse input into a dense output",
       [] {
         // A sparse input with a dense output fails right after the output line. The next case,
         // with both sides sparse, passes.
         return unary("Relu", sparse(1, {4, 4}), t(2, {4, 4}));
       },
       3110, outputLine(0, 2) + "Inputs and outputs must be all dense or all sparse.\n" + kFailed});
  cases.push_back({"Relu, both sparse",
                   [] {
                     return unary("Relu", sparse(1, {4, 4}), sparse(2, {4, 4}));
                   },
                   0, outputLine(0, 2)});
  // At rank 0, Elu fails on the input rank check, before anything about params is logged.
  cases.push_back({"Elu of rank 0", [] { return unary("Elu", t(1, {}), t(2, {})); }, 3110,
                   kInput0 + "Input[0] has incorrect Rank 0.\n" + kFailed});
  expectCases(cases);
}

// Elu takes at most one float param and it must be named alpha. ReluMinMax needs both min_value
// and max_value, and its passing log ends at param index 1.
TEST_F(ValidationTest, EluAndReluMinMaxParams) {
  const auto elu = [] { return unary("Elu", t(1, {2}), t(2, {2})); };
  const auto reluMinMax = [] { return unary("ReluMinMax", t(1, {2}), t(2, {2})); };
  // bounds always adds min_value before max_value, so max_value is param 1, the index every
  // passing and bound-failing expectation names.
  const auto bounds = [reluMinMax](float low, float high) {
    return reluMinMax().scalarF32("min_value", low).scalarF32("max_value", high);
  };
  // Equal bounds (3 to 3) pass. The bound message prints both values as integers: 1.5 shows as 1,
  // NaN shows as 0, and 1e30 and -1e30 show as the int32 limits. An unknown name such as "beta"
  // counts as no alpha found ("Found 0 expected 1"). A misnamed second bound ("maximum") leaves
  // the mandatory param at index 1 NULL.
  expectCases({
      {"Elu without params", elu, 0, kParams},
      {"Elu with alpha", [elu] { return elu().scalarF32("alpha", 0.5f); }, 0,
       paramLine(0, "alpha")},
      {"Elu with an int32 alpha", [elu] { return elu().scalarI32("alpha", 1); }, 3110,
       paramLine(0, "alpha") + "Param[0] has incorrect Datatype 0x32.\n" + kFailed},
      {"Elu with beta", [elu] { return elu().scalarF32("beta", 1); }, 3110,
       kParams + "Found incorrect number of found Parameters. Found 0 expected 1.\n" + kFailed},
      {"Elu with two params", [elu] { return elu().scalarF32("alpha", 1).scalarF32("beta", 1); },
       3110, kParams + "Wrong number of Parameters 2.\n" + kFailed},
      {"ReluMinMax 0 to 6", [bounds] { return bounds(0.0f, 6.0f); }, 0, paramLine(1, "max_value")},
      {"ReluMinMax of equal bounds", [bounds] { return bounds(3.0f, 3.0f); }, 0,
       paramLine(1, "max_value")},
      {"ReluMinMax 6 to 1.5", [bounds] { return bounds(6.0f, 1.5f); }, 3110,
       paramLine(1, "max_value") + "Minimum value 6 is not less than Maximum value 1.\n" + kFailed},
      {"ReluMinMax of a NaN bound", [bounds] { return bounds(kNaN, 6.0f); }, 3110,
       paramLine(1, "max_value") + "Minimum value 0 is not less than Maximum value 6.\n" + kFailed},
      {"ReluMinMax of huge bounds print saturated", [bounds] { return bounds(1e30f, -1e30f); },
       3110,
       paramLine(1, "max_value") +
           "Minimum value 2147483647 is not less than Maximum value -2147483648.\n" + kFailed},
      {"ReluMinMax with only min_value",
       [reluMinMax] { return reluMinMax().scalarF32("min_value", 0); }, 3110,
       kParams + "Wrong number of Parameters 1.\n" + kFailed},
      {"ReluMinMax with maximum for max_value",
       [reluMinMax] { return reluMinMax().scalarF32("min_value", 0).scalarF32("maximum", 6); },
       3110, "Received NULL for mandatory Param at index 1.\n" + kFailed},
      {"ReluMinMax with a uint32 max_value",
       [reluMinMax] { return reluMinMax().scalarF32("min_value", 0).scalarU32("max_value", 6); },
       3110, paramLine(1, "max_value") + "Param[1] has incorrect Datatype 0x132.\n" + kFailed},
  });
}

// Every optional float param of ElementWiseNeuron is tied to certain operations. The expectations
// show that this tie is checked before the param's datatype, and that the param's own index is
// what gets logged.
TEST_F(ValidationTest, ElementWiseNeuron) {
  // The passing log holds only the output line and the same type and shape lines, whatever params
  // are given.
  const std::string passed = outputLine(0, 2) + sameTypeAndShape(1, 2);
  // Expected both when no bound is given (logged at param 0, the operation) and when only one is
  // given (logged at that bound's index).
  const std::string mustBeProvided =
      "min_value and max_value must be provided when operation is set to RELU_MIN_MAX.\n";
  // Unlike the ReluMinMax message, this check reads "less than or equal", so 2 to 2 passes, while
  // 3 to 2.5 fails with 2.5 printed as 2. Softplus beta must be above 0 and is printed with six
  // decimals. The unknown "gamma" next to alpha gives "Found 2 expected 3".
  expectCases({
      {"no params", [] { return unary("ElementWiseNeuron", t(1, {2}), t(2, {2})); }, 3110,
       kParams + "Wrong number of Parameters 0.\n" + kFailed},
      {"operation 9", [] { return neuron(9); }, 3110,
       paramLine(0, "operation") + "Param[0] has incorrect Value 9.\n" + kFailed},
      {"gelu alone", [] { return neuron(kGelu); }, 0, passed},
      {"relu with alpha", [] { return neuron(kRelu).scalarF32("alpha", 1); }, 3110,
       paramLine(1, "alpha") +
           "Param alpha was provided when param operation was not set to ELU or HARD_SIGMOID.\n" +
           kFailed},
      {"relu with an int32 alpha: the operation rule comes first",
       [] { return neuron(kRelu).scalarI32("alpha", 1); }, 3110,
       paramLine(1, "alpha") +
           "Param alpha was provided when param operation was not set to ELU or HARD_SIGMOID.\n" +
           kFailed},
      {"hard sigmoid with alpha and beta",
       [] { return neuron(kHardSigmoid).scalarF32("alpha", 0.2f).scalarF32("beta", 0.5f); }, 0,
       passed},
      {"elu with beta", [] { return neuron(kElu).scalarF32("beta", 1); }, 3110,
       paramLine(1, "beta") +
           "Param beta was provided when param operation was not set to HARD_SIGMOID or "
           "SOFTPLUS.\n" +
           kFailed},
      {"softplus with beta -1", [] { return neuron(kSoftplus).scalarF32("beta", -1.0f); }, 3110,
       paramLine(1, "beta") + "SOFTPLUS operation beta value: -1.000000 must be > 0.\n" + kFailed},
      {"softplus with beta and threshold",
       [] { return neuron(kSoftplus).scalarF32("beta", 2.0f).scalarF32("threshold", 5.0f); }, 0,
       passed},
      {"sigmoid with threshold", [] { return neuron(kSigmoid).scalarF32("threshold", 1); }, 3110,
       paramLine(1, "threshold") +
           "Param threshold was provided when param operation was not set to SOFTPLUS.\n" +
           kFailed},
      {"hard swish with min_value", [] { return neuron(kHardSwish).scalarF32("min_value", 1); },
       3110,
       paramLine(1, "min_value") +
           "Param min_value was provided when param operation was not set to RELU_MIN_MAX.\n" +
           kFailed},
      {"relu with max_value", [] { return neuron(kRelu).scalarF32("max_value", 1); }, 3110,
       paramLine(1, "max_value") +
           "Param max_value was provided when param operation was not set to RELU_MIN_MAX.\n" +
           kFailed},
      {"relu min max alone", [] { return neuron(kReluMinMax); }, 3110,
       paramLine(0, "operation") + mustBeProvided + kFailed},
      {"relu min max with min_value only",
       [] { return neuron(kReluMinMax).scalarF32("min_value", 1); }, 3110,
       paramLine(1, "min_value") + mustBeProvided + kFailed},
      {"relu min max with max_value only",
       [] { return neuron(kReluMinMax).scalarF32("max_value", 1); }, 3110,
       paramLine(1, "max_value") + mustBeProvided + kFailed},
      {"relu min max 2 to 2",
       [] { return neuron(kReluMinMax).scalarF32("min_value", 2).scalarF32("max_value", 2); }, 0,
       passed},
      {"relu min max 3 to 2.5",
       [] { return neuron(kReluMinMax).scalarF32("min_value", 3).scalarF32("max_value", 2.5f); },
       3110,
       paramLine(2, "max_value") +
           "Minimum value 3 is not less than or equal to Maximum value 2.\n" + kFailed},
      {"elu with alpha and gamma",
       [] { return neuron(kElu).scalarF32("alpha", 1).scalarF32("gamma", 1); }, 3110,
       paramLine(1, "alpha") + "Found incorrect number of found Parameters. Found 2 expected 3.\n" +
           kFailed},
      {"dynamic in both tensors",
       [] {
         // Both tensors are built with dynamic({1, 0}) but have different static first sizes, 4
         // and 1, and the case passes. Its log swaps the shape line for a Dynamic Shape line
         // placed between the datatype and rank lines.
         return unary("ElementWiseNeuron", t(1, {4, 8}).dynamic({1, 0}),
                      t(2, {1, 8}).dynamic({1, 0}))
             .scalarU32("operation", kRelu);
       },
       0,
       outputLine(0, 2) + "Validating tensor 1 and 2 have the same Datatype.\n" +
           "Validating tensor 1 and 2 have the same Dynamic Shape.\n" +
           "Validating tensor 1 and 2 have the same Rank.\n"},
  });
}

}  // namespace
}  // namespace validation_test
