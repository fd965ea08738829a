#include "python/DefineModule.hpp"

#include <pybind11/options.h>

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

void defineModule(py::module_& module) {
  // Saved here and restored on every exit; the registrations below change none of them.
  py::options options;
  (void)module;
}

}  // namespace modeltools::irgraph_wrapper_api
