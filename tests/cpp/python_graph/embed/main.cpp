// One embedded interpreter for all tests, with the module registered as an embedded module.
#include <gtest/gtest.h>
#include <pybind11/embed.h>

#include "python/module/DefineModule.hpp"

PYBIND11_EMBEDDED_MODULE(libPyGraphApi, module) {
  modeltools::irgraph_wrapper_api::defineModule(module);
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  pybind11::scoped_interpreter interpreter;
  pybind11::module_::import("sys").attr("path").attr("insert")(0, ZIL_PYTHON_SITE);
  // Registers the module's types, so that tests can hand IR objects to Python.
  pybind11::module_::import("libPyGraphApi");
  return RUN_ALL_TESTS();
}
