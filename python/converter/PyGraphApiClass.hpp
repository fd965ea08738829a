// Python class PyGraphApi: the dictionary-driven graph builder.
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

void definePyGraphApi(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
