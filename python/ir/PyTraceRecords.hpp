// Registration of the trace records (see DefineModule.cpp for the order).
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

// IrTraceInfo, IrTraceNameMapping, IrTraceTargetPair.
void defineTraceRecords(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
