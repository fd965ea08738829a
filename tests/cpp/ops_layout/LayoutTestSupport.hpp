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
  // The op's attributes (those the (name, attributes) constructor requires, at the least).
  std::function<std::shared_ptr<IrAttributes>()> attributes;
  std::vector<Dims> inputs;
  uint32_t outputs;
  // The runtime op type and parameter names (ordered by name) of its translation.
  std::string zilType;
  std::vector<std::string> params;
};

// The registry builds each type by name as its class, linked to the tensors, with no default.
inline void expectRegistryBuilds(const TypeCase& row) {
  auto in = tensor("in", {2});
  auto out = tensor("out", {2});
  auto op = modeltools::ops::TranslationRegistry::getInstance().applyMethod(row.type, "n", attrs(),
                                                                            {in}, {out});
  ASSERT_NE(op, nullptr) << row.type;
  EXPECT_EQ(std::type_index(typeid(*op)), row.cls) << row.type;
  EXPECT_EQ(op->getType(), row.type);
  EXPECT_EQ(op->getInputs(), TensorList{in});
  EXPECT_EQ(op->getOutputs(), TensorList{out});
  EXPECT_TRUE(op->getAttrs()->empty()) << row.type << " writes no default through the factory";
}

// A graph of the op, built as its class by the registry over inputs in0, in1, ...; returns the
// op's translated record.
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
  auto op = modeltools::ops::TranslationRegistry::getInstance().applyMethod(
      row.type, "op", row.attributes(), {}, {});
  graph.addOp(op, inputNames, outputNames);
  return graph.getZilOp("op");
}

inline std::vector<std::string> paramNames(const Zil_OpConfig_t* config) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < config->numParams; ++i) names.push_back(config->params[i].name);
  return names;
}

inline std::shared_ptr<IrAttributes> withInt32(std::shared_ptr<IrAttributes> map,
                                               const std::string& key, int32_t value) {
  map->add<int32_t>(key, value);
  return map;
}

}  // namespace layout_test
