// Shared builders of the graph tests: a configurable test op type and small graph helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "graph/IrGraph.hpp"
#include "ir/IrAttributes.hpp"
#include "ops/IrOp.hpp"
#include "ops_framework/OpsTestSupport.hpp"

namespace graph_test {

using modeltools::AxisFormat;
using modeltools::IrGraph;
using modeltools::IrTensor;
using modeltools::IrTensorShape;
using ops_test::errorText;

// The text of whatever standard exception f throws (fails when it throws none).
template <typename F>
std::string anyErrorText(F&& f) {
  try {
    f();
  } catch (const std::exception& error) {
    return error.what();
  }
  ADD_FAILURE() << "no exception thrown";
  return {};
}

// An op whose virtual operations can be told to misbehave; otherwise it is a plain op.
class TestOp : public modeltools::ops::IrOp {
 public:
  explicit TestOp(const std::string& name, const std::string& type = "TestOp")
      : IrOp(name, type, std::make_shared<modeltools::IrAttributes>()) {}

  int shapeCount = -1;  // -1: the plain op's shapes; otherwise this many shapes {2, 3}
  int dtypeCount = -1;  // -1: the plain op's data types; otherwise this many FLOAT_32 entries
  bool failCanonicalize = false;
  bool failValidateOp = false;
  int validateOpCalls = 0;

  void canonicalizeOp(uint32_t numOutputs) override {
    if (failCanonicalize) throw std::invalid_argument("canonicalizeOp: refused");
    IrOp::canonicalizeOp(numOutputs);
  }
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override {
    if (shapeCount < 0) return IrOp::inferOutputTensorShapes(axisOrder, numOutputs);
    return std::vector<IrTensorShape>(static_cast<size_t>(shapeCount), IrTensorShape({2, 3}));
  }
  std::vector<Zil_DataType_t> getDefaultOutputDtypes(uint32_t numOutputs) override {
    if (dtypeCount < 0) return IrOp::getDefaultOutputDtypes(numOutputs);
    return std::vector<Zil_DataType_t>(static_cast<size_t>(dtypeCount), ZIL_DATATYPE_FLOAT_32);
  }
  void validateOp() override {
    ++validateOpCalls;
    if (failValidateOp) throw std::invalid_argument("validateOp: refused");
    IrOp::validateOp();
  }
};

inline std::shared_ptr<TestOp> testOp(const std::string& name, const std::string& type = "TestOp") {
  return std::make_shared<TestOp>(name, type);
}

// A tensor of the given type and dims, FLOAT_32, axis format NHWC.
inline std::shared_ptr<IrTensor> tensorOf(const std::string& name, modeltools::IrTensorType type,
                                          std::vector<uint32_t> dims = {1, 4}) {
  return std::make_shared<IrTensor>(name, dims, ZIL_DATATYPE_FLOAT_32, AxisFormat::NHWC, type,
                                    std::vector<uint32_t>{});
}

// Adds a graph input of dims {1, 4}.
inline std::shared_ptr<IrTensor> addInput(IrGraph& graph, const std::string& name) {
  auto tensor = tensorOf(name, modeltools::IR_TENSOR_TYPE_APP_WRITE);
  graph.addTensor(tensor);
  return tensor;
}

// Names of the ops in execution order.
inline std::vector<std::string> opNames(const IrGraph& graph) {
  std::vector<std::string> names;
  for (const auto& op : graph.getOps()) names.push_back(op->getName());
  return names;
}

inline std::vector<std::string> tensorNames(const std::vector<std::shared_ptr<IrTensor>>& list) {
  std::vector<std::string> names;
  for (const auto& tensor : list) names.push_back(tensor ? tensor->name() : "<null>");
  return names;
}

// A chain in -> op0 -> t0 -> op1 -> t1 ... of plain test ops, appended.
inline void addChain(IrGraph& graph, const std::string& input, int count,
                     const std::string& prefix = "op") {
  std::string previous = input;
  for (int i = 0; i < count; ++i) {
    const std::string output = prefix + std::to_string(i) + "_out";
    graph.addOp(testOp(prefix + std::to_string(i)), {previous}, {output});
    previous = output;
  }
}

}  // namespace graph_test
