// What the tests of the element-wise, activation, normalisation and selection ops share: a
// graph of named tensors and the translated record of one of its ops.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "graph/IrGraph.hpp"
#include "ops/TranslationRegistry.hpp"
#include "ops_main/OpsMainSupport.hpp"

namespace ops_elementwise_test {

using namespace ops_main_test;

inline std::shared_ptr<modeltools::IrGraph> graphWith(
    const std::vector<std::pair<std::string, Dims>>& tensors) {
  auto graph = std::make_shared<modeltools::IrGraph>("g");
  for (const auto& [name, dims] : tensors) graph->addTensor(tensor(name, dims));
  return graph;
}

// One registered type: its class and the attributes its factory writes into an empty map.
struct Registered {
  std::string type;
  std::type_index cls;
  std::vector<std::string> defaults;
};

// The registry makes each type, as its class, linked to the tensors, with those defaults.
inline void expectRegistryCreates(const std::vector<Registered>& types) {
  for (const auto& [type, cls, defaults] : types) {
    if (const auto op = registryMade(type, cls, attrs())) {
      EXPECT_EQ(op->getAttrs()->listNames(), defaults) << type;
    }
  }
}

// A fresh attribute map filled by fill.
inline std::shared_ptr<modeltools::IrAttributes> with(
    const std::function<void(modeltools::IrAttributes&)>& fill) {
  auto map = attrs();
  fill(*map);
  return map;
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
