// Small builders shared by the op-framework tests.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ir/AxisOrders.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"

namespace ops_test {

// Runs f and returns the text of the exception of type E it throws (fails when it does not).
template <typename E, typename F>
std::string errorText(F&& f) {
  // Only E and std::exception are caught, so any other thrown type escapes to gtest.
  try {
    f();
  } catch (const E& error) {
    return error.what();
  } catch (const std::exception& other) {
    ADD_FAILURE() << "unexpected exception type: " << other.what();
    return {};
  }
  // This is reached only when f returns normally.
  ADD_FAILURE() << "no exception thrown";
  return {};
}

// The tensor is native, has no dynamic axes unless given and has a second format of
// NOT_YET_DEFINED.
inline std::shared_ptr<modeltools::IrTensor> makeTensor(const std::string& name,
                                                        std::vector<uint32_t> dims,
                                                        Zil_DataType_t dataType,
                                                        modeltools::AxisFormat format,
                                                        std::set<uint32_t> dynamicAxes = {}) {
  return std::make_shared<modeltools::IrTensor>(
      name, modeltools::IrTensorShape(std::move(dims), std::move(dynamicAxes)), dataType, format,
      modeltools::AxisFormat::NOT_YET_DEFINED, modeltools::IR_TENSOR_TYPE_NATIVE,
      std::vector<uint32_t>{});
}

// This builds a 1-D FLOAT_32 tensor of n values with a byte size of 4n, so {1.0f} gives dims {1}
// and 4 bytes.
inline std::shared_ptr<modeltools::IrStaticTensor> floatStaticTensor(const std::string& name,
                                                                     std::vector<float> values) {
  return std::make_shared<modeltools::IrStaticTensor>(
      name, std::vector<uint32_t>{static_cast<uint32_t>(values.size())},
      static_cast<uint32_t>(values.size() * sizeof(float)), values.data(), ZIL_DATATYPE_FLOAT_32);
}

// It takes int32_t values. The quantizable test in test_irop.cpp expects the result to report
// ZIL_DATATYPE_UINT_32.
inline std::shared_ptr<modeltools::IrStaticTensor> uint32StaticTensor(
    const std::string& name, const std::vector<int32_t>& values) {
  return std::make_shared<modeltools::IrStaticTensor>(
      name, values, modeltools::AxisFormat::NOT_YET_DEFINED,
      modeltools::AxisFormat::NOT_YET_DEFINED, modeltools::IR_TENSOR_TYPE_STATIC,
      std::vector<uint32_t>{});
}

// Each call returns a new order object, so tests never share order state.
inline std::shared_ptr<modeltools::AxisOrder> irOrder() {
  return std::make_shared<modeltools::IrAxisOrder>();
}

inline std::shared_ptr<modeltools::AxisOrder> onnxOrder() {
  return std::make_shared<modeltools::OnnxAxisOrder>();
}

}  // namespace ops_test
