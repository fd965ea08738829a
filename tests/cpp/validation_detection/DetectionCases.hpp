// Shared by the tests of the detection validators: op configs from lists of tensors, tensor
// params with data, and the lines the validators leave in the message context.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "validation/OpConfigBuilder.hpp"
#include "validation/PerOpCases.hpp"
#include "validation/ValidationFixture.hpp"

namespace validation_test {

constexpr Zil_DataType_t kF32 = ZIL_DATATYPE_FLOAT_32;
constexpr Zil_DataType_t kI32 = ZIL_DATATYPE_INT_32;
constexpr Zil_DataType_t kU32 = ZIL_DATATYPE_UINT_32;

// An absent tensor (type ZIL_TENSOR_TYPE_NULL) holding a place.
inline TensorBuilder absent(uint32_t id) { return t(id, {1}).type(ZIL_TENSOR_TYPE_NULL); }

// An op config: its tensors and then whatever `params` adds.
struct Op {
  std::string type;
  std::vector<TensorBuilder> inputs;
  std::vector<TensorBuilder> outputs;
  std::function<void(OpConfigBuilder&)> params = [](OpConfigBuilder&) {};

  OpConfigBuilder build() const {
    OpConfigBuilder config(type);
    for (const TensorBuilder& tensor : inputs) config.input(tensor);
    for (const TensorBuilder& tensor : outputs) config.output(tensor);
    params(config);
    return config;
  }
};

// A static tensor param of the data type and dims, holding zeros.
inline void tensorParamOf(OpConfigBuilder& config, const std::string& name, Zil_DataType_t dataType,
                          std::vector<uint32_t> dims) {
  uint32_t count = 1;
  for (uint32_t extent : dims) count *= extent;
  config.tensorParam(name, TensorBuilder(0, std::move(dims), dataType)
                               .type(ZIL_TENSOR_TYPE_STATIC)
                               .data(std::vector<uint32_t>(count, 0)));
}

inline const std::string kParams = "Validating Params.\n";

// Changes of an op config: one tensor replaced.
inline std::function<void(Op&)> setInput(size_t position, const TensorBuilder& tensor) {
  return [=](Op& op) { op.inputs[position] = tensor; };
}
inline std::function<void(Op&)> setOutput(size_t position, const TensorBuilder& tensor) {
  return [=](Op& op) { op.outputs[position] = tensor; };
}

// A case of the base op config changed by `change`.
inline ValidationCase variant(const std::string& name, const Op& base,
                              const std::function<void(Op&)>& change, ValidationStatus status,
                              const std::string& message) {
  return {name,
          [=] {
            Op op = base;
            change(op);
            return op.build();
          },
          status, message};
}

}  // namespace validation_test
