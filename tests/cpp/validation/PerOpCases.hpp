// Shared by the tests of per-op validators run through the validate entry: the line the entry
// appends after a failed validator, the verbose lines of the usual tensors (in[0] id 1, in[1]
// id 2, the optional in[2] id 3, out[0] id 4) and of any other place or comparison, and op
// configs of two inputs and one output.
#pragma once

#include <string>
#include <vector>

#include "OpConfigBuilder.hpp"

namespace validation_test {

inline const std::string kFailed = "Op specific validation failed.\n";
inline const std::string kInput0 = "Validating Input[0] of ID 1.\n";
inline const std::string kInput1 = "Validating Input[1] of ID 2.\n";
inline const std::string kInput2 = "Validating Input[2] of ID 3.\n";
inline const std::string kOutput = "Validating Output[0] of ID 4.\n";

// The verbose lines of the protocol.
inline std::string inputLine(uint32_t index, uint32_t id) {
  return "Validating Input[" + std::to_string(index) + "] of ID " + std::to_string(id) + ".\n";
}
inline std::string outputLine(uint32_t index, uint32_t id) {
  return "Validating Output[" + std::to_string(index) + "] of ID " + std::to_string(id) + ".\n";
}
inline std::string paramLine(uint32_t index, const std::string& name) {
  return "Validating Param[" + std::to_string(index) + "]: " + name + ".\n";
}
inline std::string sameTypeLine(uint32_t a, uint32_t b) {
  return "Validating tensor " + std::to_string(a) + " and " + std::to_string(b) +
         " have the same Datatype.\n";
}
inline std::string sameRankLine(uint32_t a, uint32_t b) {
  return "Validating tensor " + std::to_string(a) + " and " + std::to_string(b) +
         " have the same Rank.\n";
}
// A passing shape comparison: its Shape line, then the Rank line of the check it runs first.
inline std::string sameShapeLines(uint32_t a, uint32_t b) {
  return "Validating tensor " + std::to_string(a) + " and " + std::to_string(b) +
         " have the same Shape.\n" + sameRankLine(a, b);
}

// A sparse tensor of hybrid COO layout, 4 specified elements in 1 sparse dimension.
inline TensorBuilder sparse(uint32_t id, std::vector<uint32_t> dims) {
  return t(id, std::move(dims)).sparse(4, 1);
}

inline OpConfigBuilder twoInputOp(const std::string& opType, TensorBuilder in0, TensorBuilder in1,
                                  TensorBuilder out) {
  OpConfigBuilder config(opType);
  config.input(in0).input(in1).output(out);
  return config;
}

}  // namespace validation_test
