// Registration of IrOp, the Python base of every op class (see DefineModule.cpp for the
// order).
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

// IrOp.
void defineIrOp(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
