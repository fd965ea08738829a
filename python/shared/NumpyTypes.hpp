// The meeting point of the runtime's data-type codes and NumPy: buffer format characters,
// dtype objects both ways, and constant tensors as new NumPy arrays. NumPy is reached through
// the binding library on first use.
#pragma once

#include <pybind11/numpy.h>

#include <memory>
#include <string>

#include "ir/IrStaticTensor.hpp"
#include "zil/ZilTypes.hpp"

namespace modeltools::irgraph_wrapper_api {

// The NumPy buffer format character of the code's elements: "b", "h", "i", "q", "B", "H", "I",
// "Q", "f", "?"; FLOAT_16 and BFLOAT_16 give "H" (raw 16-bit words), FLOAT_4 and FLOAT_8 "B",
// fixed point the integer of its storage width. std::runtime_error "getNumpyType: Invalid
// tensor attribute datatype: <code in signed decimal>" for any other code (FLOAT_64 included).
std::string getNumpyType(const Zil_DataType_t& dataType);

// A new dtype for the code's elements; FLOAT_16 gives float16, FLOAT_64 float64.
// std::invalid_argument "Invalid Zil_DataType_t: <code>" for a code without a dtype.
pybind11::dtype dataTypeToNumpyDtype(const Zil_DataType_t& dataType);

// The code of one of NumPy's own dtype objects, compared by identity (a byte-swapped or
// otherwise derived descriptor matches nothing); uint16 gives BFLOAT_16 when
// uint16IsBfloat16 is set. std::invalid_argument "Invalid NumPy data type" otherwise.
Zil_DataType_t numpyDtypeToDataType(const pybind11::dtype& dtype, bool uint16IsBfloat16);

// A new NumPy array holding a copy of the tensor's data (external data are loaded first), shaped
// by its dims; packed 4-bit tensors (FLOAT_4, SFIXED_POINT_4, UFIXED_POINT_4) give their raw
// bytes as a one-dimensional array. Never a view: the array and the tensor are independent.
// Fails with getNumpyType's error for unsupported data types, the strides error for dynamic
// shapes, std::invalid_argument for an empty pointer, and std::runtime_error
// "staticTensorToNumpy: Tensor <name> holds <n> bytes of data but its dims need <m>" when the
// data are shorter than the shape claims.
pybind11::array staticTensorToNumpy(const std::shared_ptr<IrStaticTensor>& tensor);

}  // namespace modeltools::irgraph_wrapper_api
