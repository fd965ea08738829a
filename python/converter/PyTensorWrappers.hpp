// Registration of the tensor wrappers and the external-data record: PyIrStaticTensor,
// ExternalDataInfo, PyIrConstantTensor (see DefineModule.cpp for the order).
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

void defineTensorWrappers(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
