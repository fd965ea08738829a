/*
 * Exposes the two conversions between transform types and their texts as module-level functions.
 */
#include "python/ir/PyTransformFunctions.hpp"

#include <string>

#include "ir/Transforms.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

void defineTransformTypeFunctions(py::module_& module) {
  module.def("convertTransformTypeToString", &convertTransformTypeToString,
             "Returns string for the TransformType");
  module.def("getTransformTypeFromString", &getTransformTypeFromString,
             "Returns TransformType from string");
}

}  // namespace modeltools::irgraph_wrapper_api
