// What the tests of the element-wise, activation, normalisation and selection ops share: a
// graph of named tensors and the translated record of one of its ops.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graph/IrGraph.hpp"
#include "ops_main/OpsMainSupport.hpp"

namespace ops_elementwise_test {

using namespace ops_main_test;

inline std::shared_ptr<modeltools::IrGraph> graphWith(
    const std::vector<std::pair<std::string, Dims>>& tensors) {
  auto graph = std::make_shared<modeltools::IrGraph>("g");
  for (const auto& [name, dims] : tensors) graph->addTensor(tensor(name, dims));
  return graph;
}

// A scalar parameter of an op config: its data type and its value bytes.
struct Scalar {
  Zil_DataType_t dataType;
  Zil_ScalarValue_t value;
};

// The scalar parameters of the op's translated record, by name.
inline std::map<std::string, Scalar> scalarParams(const Zil_OpConfig_t& config) {
  std::map<std::string, Scalar> params;
  for (uint32_t i = 0; i < config.numParams; ++i) {
    const Zil_Param_t& param = config.params[i];
    if (param.paramType == ZIL_PARAMTYPE_SCALAR) {
      params[param.name] = {param.scalarParam.dataType, param.scalarParam.value};
    }
  }
  return params;
}

}  // namespace ops_elementwise_test
