// Registration of the op classes and of the module constants that stand before them (see
// DefineModule.cpp for their place in the module's order).
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

// In the module's op-class order: each class's module constants (IR_OP_... and ZIL_OP_...),
// then the class itself when its row exists (python/ops/OpClassBinding.hpp). Every constant is set
// whether or not its class is registered. Fails with std::runtime_error when a constant or
// class name would be registered twice or a class row has no place in the order.
void defineOpClasses(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
