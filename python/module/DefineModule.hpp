// Registration of the whole Python API, in its fixed order.
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

void defineModule(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
