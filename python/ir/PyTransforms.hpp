// Registration of the transform classes of constant tensors (see DefineModule.cpp for the
// order).
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

// BaseTransform, TransformManager.
void defineTransformClasses(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
