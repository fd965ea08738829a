// Registration of the axis-order classes and of InputTypeClass (see DefineModule.cpp for the
// order).
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

// AxisOrder, SpatialLastAxisOrder, SpatialFirstAxisOrder, CaffeAxisOrder, OnnxAxisOrder,
// TfAxisOrder, IrAxisOrder.
void defineAxisOrders(pybind11::module_& module);
// InputTypeClass.
void defineInputTypeClass(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
