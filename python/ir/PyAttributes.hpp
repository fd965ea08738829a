// Registration of IrAttribute and IrAttributes (see DefineModule.cpp for the order).
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

// IrAttribute, IrAttributes.
void defineAttributes(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
