// Python class PyGraphHelper, the first registration of the module.
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

class PyGraphHelper;

void definePyGraphHelper(pybind11::module_& module);

// The output-shape inference and canonicalisation methods, registered after the builders.
void defineGraphHelperShapeMethods(pybind11::class_<PyGraphHelper>& type);

}  // namespace modeltools::irgraph_wrapper_api
