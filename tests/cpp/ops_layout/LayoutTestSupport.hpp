// Builders shared by the tests of the layout, shape and index op classes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "graph/IrGraph.hpp"
#include "ir/IrAttributes.hpp"
#include "ops/IrOp.hpp"
#include "ops/TranslationRegistry.hpp"
#include "ops_main/OpsMainSupport.hpp"

namespace layout_test {

using namespace ops_main_test;
using modeltools::IrGraph;
using modeltools::ops::IrOp;

// One op type of the table tests: what the registry builds for it and how a graph uses it.
struct TypeCase {
  std::string type;
  std::type_index cls;
  // The op named "op", made by its (name, attributes) constructor.
  std::function<std::shared_ptr<IrOp>()> build;
  std::vector<Dims> inputs;
  uint32_t outputs;
  // The runtime op type and parameter names (ordered by name) of its translation.
  std::string zilType;
  std::vector<std::string> params;
  // What the factory is given, and the attribute names it leaves (none: the factory of most
  // classes checks and defaults nothing).
  std::function<void(IrAttributes&)> factoryFill = [](IrAttributes&) {};
  std::vector<std::string> factoryKeys = {};
};

// The registry builds each type by name as its class, linked to the tensors.
inline void expectRegistryBuilds(const TypeCase& row) {
  auto map = attrs();
  row.factoryFill(*map);
  if (const auto op = registryMade(row.type, row.cls, std::move(map))) {
    EXPECT_EQ(op->getAttrs()->listNames(), row.factoryKeys) << row.type;
  }
}

// A graph of the op over inputs in0, in1, ...; returns the op's translated record.
inline const Zil_OpConfig_t* translate(IrGraph& graph, const TypeCase& row) {
  std::vector<std::string> inputNames;
  for (size_t i = 0; i < row.inputs.size(); ++i) {
    inputNames.push_back("in" + std::to_string(i));
    graph.addTensor(std::make_shared<modeltools::IrTensor>(
        inputNames.back(), row.inputs[i], ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY,
        modeltools::IR_TENSOR_TYPE_APP_WRITE, std::vector<uint32_t>{}));
  }
  std::vector<std::string> outputNames;
  for (uint32_t i = 0; i < row.outputs; ++i) outputNames.push_back("out" + std::to_string(i));
  graph.addOp(row.build(), inputNames, outputNames);
  return graph.getZilOp("op");
}

inline std::vector<std::string> paramNames(const Zil_OpConfig_t* config) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < config->numParams; ++i) names.push_back(config->params[i].name);
  return names;
}

// The op of class Op named "op" over an attribute map of the given entries.
template <class Op>
std::function<std::shared_ptr<IrOp>()> build(std::function<void(IrAttributes&)> fill) {
  return [fill] {
    auto map = attrs();
    fill(*map);
    return std::make_shared<Op>("op", map);
  };
}

// Every table row passes both checks.
inline void expectRegistryAndTranslation(const std::vector<TypeCase>& rows) {
  for (const auto& row : rows) {
    expectRegistryBuilds(row);
    IrGraph graph("g");
    const Zil_OpConfig_t* config = translate(graph, row);
    ASSERT_NE(config, nullptr) << row.type;
    EXPECT_STREQ(config->opType, row.zilType.c_str());
    EXPECT_STREQ(config->name, "op");
    EXPECT_EQ(config->numInputs, row.inputs.size()) << row.type;
    EXPECT_EQ(config->numOutputs, row.outputs) << row.type;
    EXPECT_EQ(paramNames(config), row.params) << row.type;
  }
}

}  // namespace layout_test
