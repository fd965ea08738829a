// Registration of IrGraph (see DefineModule.cpp for the order).
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

// IrGraph.
void defineIrGraph(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
