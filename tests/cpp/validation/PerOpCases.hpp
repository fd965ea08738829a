// Shared by the tests of per-op validators run through the validate entry: the line the entry
// appends after a failed validator, the verbose lines of the usual tensors (in[0] id 1, in[1]
// id 2, the optional in[2] id 3, out[0] id 4) and op configs of two inputs and one output.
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
