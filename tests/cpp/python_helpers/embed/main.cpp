// One embedded interpreter for all tests; NumPy comes from the build's Python environment.
#include <gtest/gtest.h>
#include <pybind11/embed.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  pybind11::scoped_interpreter interpreter;
  pybind11::module_::import("sys").attr("path").attr("insert")(0, ZIL_PYTHON_SITE);
  return RUN_ALL_TESTS();
}
