// Builders and readers shared by the translator tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ir/IrAttributes.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"
#include "ops/IrOp.hpp"
#include "ops_framework/OpsTestSupport.hpp"
#include "translator/IrZilTranslator.hpp"

namespace translator_test {

using modeltools::IrAttributes;
using modeltools::IrStaticTensor;
using modeltools::IrTensor;
using modeltools::IrZilTranslator;
using modeltools::ops::IrOp;
using ops_test::errorText;

// Every tensor built here gets the NOT_YET_DEFINED axis format. The data type is UINT_8 unless one
// is given, which suits tests that only care about names and shapes.
inline std::shared_ptr<IrTensor> tensor(const std::string& name, std::vector<uint32_t> dims,
                                        Zil_DataType_t dataType = ZIL_DATATYPE_UINT_8) {
  return ops_test::makeTensor(name, std::move(dims), dataType,
                              modeltools::AxisFormat::NOT_YET_DEFINED);
}

// A static UINT_32 tensor of shape [values.size()].
inline std::shared_ptr<IrStaticTensor> words(const std::string& name,
                                             const std::vector<uint32_t>& values) {
  // The byte size is the count times four, so values {6, 7, 8} give shape [3] and 12 bytes. An
  // empty vector gives shape [0] and a size of zero.
  return std::make_shared<IrStaticTensor>(
      name, std::vector<uint32_t>{static_cast<uint32_t>(values.size())},
      static_cast<uint32_t>(values.size() * sizeof(uint32_t)), values.data(), ZIL_DATATYPE_UINT_32);
}

// attrs is moved into the op, so the caller's pointer is empty after the call unless it kept a
// copy of its own.
inline std::shared_ptr<IrOp> makeOp(const std::string& name, const std::string& type,
                                    std::shared_ptr<IrAttributes> attrs,
                                    const IrOp::TensorList& inputs = {},
                                    const IrOp::TensorList& outputs = {}) {
  return std::make_shared<IrOp>(name, type, std::move(attrs), inputs, outputs);
}

// A linear search over the config's params by name. It returns the first match, and nullptr when
// no param has that name. config must not be null.
inline const Zil_Param_t* param(const Zil_OpConfig_t* config, const std::string& name) {
  for (uint32_t i = 0; i < config->numParams; ++i) {
    if (name == config->params[i].name) return &config->params[i];
  }
  return nullptr;
}

// The names come back in the order the config stores them, so tests can check both which params
// are present and their order.
inline std::vector<std::string> paramNames(const Zil_OpConfig_t* config) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < config->numParams; ++i) names.push_back(config->params[i].name);
  return names;
}

inline std::vector<uint32_t> dimsOf(const Zil_Tensor_t& record) {
  // For rank 0, the dimensions pointer is never read, so a scalar record yields an empty vector
  // whatever that pointer holds.
  return record.rank == 0
             ? std::vector<uint32_t>{}
             : std::vector<uint32_t>(record.dimensions, record.dimensions + record.rank);
}

// The bytes of an object, for byte-exact comparisons.
template <typename T>
std::vector<uint8_t> bytesOf(const T& value, size_t offset = 0, size_t size = sizeof(T)) {
  std::vector<uint8_t> bytes(size);
  // The caller must keep offset + size within sizeof(T); the copy reads raw memory past that point
  // without any check.
  std::memcpy(bytes.data(), reinterpret_cast<const uint8_t*>(&value) + offset, size);
  return bytes;
}

}  // namespace translator_test
