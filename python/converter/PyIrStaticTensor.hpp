// A read-only Python view of one constant tensor of a graph: its data as a new NumPy array, its
// dims, element size, name, data type and quantization. Every member reads the tensor at the
// moment of the call.
#pragma once

#include <pybind11/numpy.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ir/IrQuantizationInfo.hpp"
#include "ir/IrStaticTensor.hpp"
#include "zil/ZilTypes.hpp"

namespace modeltools::irgraph_wrapper_api {

class PyIrStaticTensor {
 public:
  // Shares the tensor; an empty pointer is refused (std::invalid_argument
  // "PyIrStaticTensor: Invalid tensor").
  explicit PyIrStaticTensor(std::shared_ptr<IrStaticTensor> tensor);

  // A new array holding a copy of the data; external data are loaded on first use.
  pybind11::array data();
  std::vector<uint32_t> dims();
  // Whole bytes per element: 1 for the 2- and 4-bit types, 0 for an unknown code.
  size_t elementSize();
  std::string name();
  Zil_DataType_t dataType();
  bool isQuantized();
  // The tensor's own record, not a copy.
  IrQuantizationInfo& getQInfo();
  bool isStatic() { return true; }
  const std::shared_ptr<IrStaticTensor>& tensor() const { return tensor_; }

 private:
  std::shared_ptr<IrStaticTensor> tensor_;
};

}  // namespace modeltools::irgraph_wrapper_api
