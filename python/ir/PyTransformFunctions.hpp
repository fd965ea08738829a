// Registration of the module functions over transform types (see DefineModule.cpp for the
// order).
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

// convertTransformTypeToString, getTransformTypeFromString.
void defineTransformTypeFunctions(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
