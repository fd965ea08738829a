// The functions behind the Python members of IrTensorShape, IrTensor, IrStaticTensor and
// ExternalDataInfo that are more than one call into the tensor classes: texts, constant tensors
// from arrays, data replacement, external-data records from NumPy dtypes, the keep-alive handle
// that lets a tensor borrow a Python object's memory, and the views of tensors' quantization
// records.
#pragma once

#include <pybind11/numpy.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ir/ExternalDataInfo.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"
#include "ir/IrTensorShape.hpp"
#include "zil/ZilTypes.hpp"

namespace modeltools::irgraph_wrapper_api {

// A Python view of a tensor's quantization record; the binding layer names its type
// IrQuantizationInfo.
struct EncodingView {
  pybind11::object view;
};

// The view of the tensor's own quantization record (an IrQuantizationInfo object referring to
// the record, not a copy): writes through it, and through the views of its nested records, change
// the tensor. Every view of one record is the same Python object, which keeps the tensor alive. A
// tensor without a record of its own lends it one for as long as the view lives
// (IrTensor::lendEncoding); when the view goes, the record goes back unless something was written
// to it, so reading costs no memory once the views are gone.
EncodingView encodingView(const std::shared_ptr<IrTensor>& tensor);

// "IrTensorShape(dims = [1,3] , dy_axes=[0])".
std::string shapeText(const IrTensorShape& shape);

// The runtime tensor type the tensor reports, as short text ("UPDATEABLE_STATIC", ...).
std::string runtimeTensorTypeText(const IrTensor& tensor);
// The tensor's own role as short text ("CONTEXT_STATIC", ...; never an updateable text).
std::string irTensorTypeText(const IrTensor& tensor);
// The runtime tensor type is STATIC or UPDATEABLE_STATIC.
bool isStaticTensorType(const IrTensor& tensor);

// Holds a Python object for as long as the handle (and its copies) live; releases it with the
// interpreter lock taken, and leaves it alone once the interpreter is gone.
IrStaticTensor::KeepAlive keepAliveOf(pybind11::object owner);

// A STATIC tensor named `name` with the given dims and data type holding a copy of the array's
// bytes (any layout: the array is taken through intakeArray). The dims must describe the array's
// elements (std::invalid_argument "IrStaticTensor: Dims [..] of tensor <name> describe <m> bytes
// but the array holds <n>"). No dims with a one-element array make a scalar tensor.
std::shared_ptr<IrStaticTensor> staticTensorFromArray(const std::string& name,
                                                      const std::vector<uint32_t>& dims,
                                                      const pybind11::array& data,
                                                      Zil_DataType_t dataType);

// Replaces the tensor's data bytes by the float32 values (the tensor's size must match; its data
// type is kept). A borrowing tensor gets a buffer of its own.
void updateStaticTensorData(
    IrStaticTensor& tensor,
    const pybind11::array_t<float, pybind11::array::c_style | pybind11::array::forcecast>& data);

// The record of constant data in a file; the dtype must be one of NumPy's own dtypes (uint16 is
// UINT_16), else std::invalid_argument "Invalid NumPy data type".
std::shared_ptr<ExternalDataInfo> externalDataInfo(const std::string& path, uint64_t offset,
                                                   uint64_t length,
                                                   const std::vector<uint64_t>& dims,
                                                   const pybind11::dtype& dtype);

}  // namespace modeltools::irgraph_wrapper_api

namespace pybind11::detail {

template <>
struct type_caster<modeltools::irgraph_wrapper_api::EncodingView> {
  PYBIND11_TYPE_CASTER(modeltools::irgraph_wrapper_api::EncodingView,
                       make_caster<modeltools::IrQuantizationInfo>::name);
  bool load(handle, bool) { return false; }  // a result only
  static handle cast(modeltools::irgraph_wrapper_api::EncodingView src, return_value_policy,
                     handle) {
    return src.view.release();
  }
};

}  // namespace pybind11::detail
