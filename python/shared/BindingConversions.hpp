// Conversions of Python values into IR values used by the binding code: array dims, constant
// tensors from arrays and constant-data transforms from parameter dictionaries. The short
// texts that need no Python types are in python/shared/BindingTexts.hpp.
#pragma once

#include <pybind11/numpy.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ir/IrEnums.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ir/Transforms.hpp"
#include "python/shared/BindingTexts.hpp"

namespace modeltools::irgraph_wrapper_api {

// The array's extents, one per axis (none for a 0-d array). std::invalid_argument
// "shapeFromArray: Extent <e> of axis <i> does not fit in 32 bits" for a larger extent.
std::vector<uint32_t> shapeFromArray(const pybind11::array& array);

// A constant tensor (IR_TENSOR_TYPE_STATIC, no axis formats) holding a copy of byteSize bytes at
// data. A scalar (no dims) is made without data and then given its bytes, since the tensor's
// constructor takes data only with dims: so every binding takes a 0-d array as
// IrStaticTensor(name, [], array, data type) does.
std::shared_ptr<IrStaticTensor> copiedStaticTensor(const std::string& name,
                                                   const std::vector<uint32_t>& dims,
                                                   uint32_t byteSize, const void* data,
                                                   Zil_DataType_t dataType);

// A constant tensor named `name` holding a copy of the array's bytes (taken through
// intakeArray, so any layout and byte order works), with the data type named by the text of
// the array's dtype (ZIL_DATATYPE_UNDEFINED when no data type has that name), the given dims,
// no axis formats and tensor type IR_TENSOR_TYPE_STATIC. Fails with std::runtime_error
// "tensorFromArr: Error got nullptr for tensor<name>" for a null array, with the intake's
// std::invalid_argument for object arrays and sizes past 32 bits, with
// checkDimsMatchArray's when dims do not describe the array's bytes. A 0-d array (no dims)
// becomes a scalar tensor (copiedStaticTensor).
std::shared_ptr<IrStaticTensor> tensorFromArr(const std::string& name, const pybind11::array* array,
                                              const std::vector<uint32_t>& dims);
// The same with the array's own dims; an empty pointer for a null array.
std::shared_ptr<IrStaticTensor> tensorFromArr(const std::string& name,
                                              const pybind11::array* array);

// (element count times item size, the array's data pointer) of a C-contiguous array in native
// byte order; std::invalid_argument "arrayByteSize: ..." for any other array (its bytes do not
// form one block) and for sizes past 32 bits.
std::pair<uint32_t, const void*> arrayByteSize(const pybind11::array& array);

// A Cast ("datatype": str), Reshape ("shape": list) or Transpose ("perm": list) transform from
// the parameter dictionary. A missing key, a value of the wrong kind or an unsupported kind
// writes one "createTransform: ..." line to standard output and gives an empty pointer. A list
// element that is not an unsigned 32-bit integer fails with the binding library's cast error.
std::shared_ptr<BaseTransform> createTransform(TransformType kind, const pybind11::dict& params);

}  // namespace modeltools::irgraph_wrapper_api
