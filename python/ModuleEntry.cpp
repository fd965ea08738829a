/*
 * Implements the extension's init entry point. It first refuses an interpreter whose version text
 * does not match the compiled one, then creates a single-phase module by hand and lets
 * defineModule fill it. Any failure along the way becomes an ImportError.
 */
#include "python/ModuleEntry.hpp"

#include <pybind11/pybind11.h>

#include <cctype>
#include <cstdio>

#include "python/DefineModule.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

std::optional<std::string> checkPythonVersion(std::string_view versionText) {
  const std::string_view expected = kCompiledPythonVersion;
  // With expected "3.12": "3.12.4 (main, ...)" matches the prefix and is followed by '.', so it is
  // accepted. "3.120" matches the prefix but a digit follows, so it is refused. "3.1" fails the
  // prefix.
  const bool prefixMatches = versionText.substr(0, expected.size()) == expected;
  const bool nextIsDigit = versionText.size() > expected.size() &&
                           std::isdigit(static_cast<unsigned char>(versionText[expected.size()]));
  if (prefixMatches && !nextIsDigit) return std::nullopt;
  std::string message = "Python version mismatch: module was compiled for Python ";
  message += expected;
  message += ", but the interpreter version is incompatible: ";
  message += versionText;
  message += ".";
  return message;
}

}  // namespace modeltools::irgraph_wrapper_api

// Written by hand rather than with the binding library's module macro, so that the init
// protocol stays single-phase whatever the binding library's version.
extern "C" PYBIND11_EXPORT PyObject* PyInit_libPyGraphApi() {
  using modeltools::irgraph_wrapper_api::checkPythonVersion;
  if (auto mismatch = checkPythonVersion(Py_GetVersion())) {
    PyErr_SetString(PyExc_ImportError, mismatch->c_str());
    return nullptr;
  }
  // Sets up the binding layer's shared internals before defineModule registers any type.
  py::detail::get_internals();
  static PyModuleDef moduleDef = {PyModuleDef_HEAD_INIT, "libPyGraphApi", nullptr, -1, nullptr,
                                  nullptr,               nullptr,         nullptr, nullptr};
  PyObject* raw = PyModule_Create2(&moduleDef, PYTHON_API_VERSION);
  if (raw == nullptr) return nullptr;
  auto module = py::reinterpret_steal<py::module_>(raw);
  try {
    modeltools::irgraph_wrapper_api::defineModule(module);
    return module.release().ptr();
  } catch (py::error_already_set& e) {
    // A Python error raised while the module is being defined is chained as the cause of the
    // ImportError.
    py::raise_from(e, PyExc_ImportError, "initialization failed");
    return nullptr;
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_ImportError, e.what());
    return nullptr;
  }
}
