// Builders shared by the tests of the main-road op classes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "ir/AxisOrders.hpp"
#include "ir/IrAttributes.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"
#include "ops/IrOp.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/TranslationRegistry.hpp"
#include "ops_framework/OpsTestSupport.hpp"

namespace ops_main_test {

using modeltools::AxisFormat;
using modeltools::IrAttributes;
using modeltools::IrStaticTensor;
using modeltools::IrTensor;
using modeltools::IrTensorShape;
using ops_test::errorText;
using ops_test::irOrder;
using ops_test::onnxOrder;
using TensorPtr = std::shared_ptr<IrTensor>;
using TensorList = std::vector<TensorPtr>;
using Dims = std::vector<uint32_t>;

// Ops link their tensors weakly; the tensors of the tests live until the end of the run.
inline void keepAlive(const TensorPtr& tensor) {
  static TensorList kept;
  kept.push_back(tensor);
}

inline TensorPtr tensor(const std::string& name, Dims dims, std::set<uint32_t> dynamicAxes = {},
                        Zil_DataType_t dataType = ZIL_DATATYPE_FLOAT_32,
                        AxisFormat format = AxisFormat::NOT_YET_DEFINED) {
  auto made = ops_test::makeTensor(name, std::move(dims), dataType, format, std::move(dynamicAxes));
  keepAlive(made);
  return made;
}

// A FLOAT_32 tensor of the shape, dynamic axes included.
inline TensorPtr shaped(const std::string& name, const IrTensorShape& shape) {
  auto made = std::make_shared<IrTensor>(name, shape, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY,
                                         AxisFormat::ANY, modeltools::IR_TENSOR_TYPE_NATIVE,
                                         std::vector<uint32_t>{});
  keepAlive(made);
  return made;
}

inline std::shared_ptr<IrStaticTensor> int32Tensor(const std::string& name,
                                                   const std::vector<int32_t>& values,
                                                   Dims dims = {}) {
  if (dims.empty()) dims = {static_cast<uint32_t>(values.size())};
  return modeltools::ops::makeInt32Tensor(name, dims, values);
}

inline std::shared_ptr<IrStaticTensor> uint32Tensor(const std::string& name,
                                                    const std::vector<uint32_t>& values,
                                                    Dims dims = {}) {
  if (dims.empty()) dims = {static_cast<uint32_t>(values.size())};
  return modeltools::ops::makeUint32Tensor(name, dims, values);
}

// Every element of a 32-bit tensor, as unsigned values.
inline std::vector<uint32_t> wordsOf(const IrStaticTensor& tensor) {
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < tensor.elements(); ++i) values.push_back(tensor.getElement<uint32_t>(i));
  return values;
}

inline std::shared_ptr<IrAttributes> attrs() { return std::make_shared<IrAttributes>(); }

// An op of class Op linked to the tensors by its (name, attributes, inputs, outputs) constructor.
template <class Op>
std::shared_ptr<Op> linked(const std::shared_ptr<IrAttributes>& attributes,
                           const TensorList& inputs, const TensorList& outputs = {}) {
  return std::make_shared<Op>("op", attributes, inputs, outputs);
}

// The registry makes type "n" from the map, as class cls, linked to one input and one output of
// the dims; returns the op (null when the registry made none, which fails the test).
inline std::shared_ptr<modeltools::ops::IrOp> registryMade(const std::string& type,
                                                           std::type_index cls,
                                                           std::shared_ptr<IrAttributes> map,
                                                           Dims dims = {2}) {
  auto in = tensor("in", dims);
  auto out = tensor("out", std::move(dims));
  auto op = modeltools::ops::TranslationRegistry::getInstance().applyMethod(
      type, "n", std::move(map), {in}, {out});
  EXPECT_NE(op, nullptr) << type;
  if (op == nullptr) return op;
  EXPECT_EQ(std::type_index(typeid(*op)), cls) << type;
  EXPECT_EQ(op->getType(), type);
  EXPECT_EQ(op->getName(), "n");
  EXPECT_EQ(op->getInputs(), TensorList{in}) << type;
  EXPECT_EQ(op->getOutputs(), TensorList{out}) << type;
  return op;
}

}  // namespace ops_main_test
