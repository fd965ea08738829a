// Registration of the tensor classes and of the external-data record (see DefineModule.cpp for
// the order).
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

// IrTensorShape, IrTensor, IrStaticTensor.
void defineTensorClasses(pybind11::module_& module);
// ExternalDataInfo.
void defineExternalDataInfo(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
