// Python class IrUtils: buffer and name utilities.
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

void defineIrUtils(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
