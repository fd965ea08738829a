#include "python/module/ModuleEntry.hpp"

#include <pybind11/pybind11.h>

#include "python/module/DefineModule.hpp"

namespace py = pybind11;

// Written by hand rather than with the binding library's module macro, so that the init
// protocol stays single-phase whatever the binding library's version.
extern "C" PYBIND11_EXPORT PyObject* PyInit_libPyGraphApi() {
  using namespace modeltools::irgraph_wrapper_api;
  if (auto mismatch = checkPythonVersion(Py_GetVersion())) {
    PyErr_SetString(PyExc_ImportError, mismatch->c_str());
    return nullptr;
  }
  py::detail::get_internals();
  // No docstring, no methods table of its own, no per-module state.
  static PyModuleDef moduleDef = {PyModuleDef_HEAD_INIT,
                                  "libPyGraphApi",
                                  nullptr,
                                  -1,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr};
  try {
    PyObject* raw = PyModule_Create2(&moduleDef, PYTHON_API_VERSION);
    if (raw == nullptr) throw py::error_already_set();
    auto module = py::reinterpret_steal<py::module_>(raw);
    defineModule(module);
    return module.release().ptr();
  } catch (py::error_already_set& e) {
    py::raise_from(e, PyExc_ImportError, "initialization failed");
    return nullptr;
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_ImportError, e.what());
    return nullptr;
  }
}
