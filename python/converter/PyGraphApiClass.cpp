/*
 * Registers PyGraphApi as a Python class with a constructor taking a graph name. Its snake_case
 * methods forward to the builder's op-adding, override, query and quantization-record methods. A
 * print method is added only when the graph type offers one.
 */
#include "python/converter/PyGraphApiClass.hpp"

#include <pybind11/stl.h>

#include "python/converter/PyGraphApi.hpp"
#include "python/graph/PyIrGraphFunctions.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

// Used as the docstring of both get_output_tensors and print.
constexpr const char* kOutputTensorsDoc =
    "Retrieves an op's output tensors\n"
    "         Args:\n"
    "              name : str\n"
    "                The name of the op to retrieve output tensor data for\n"
    "         Returns:\n"
    "            Python dictionary of tensor names and their data\n"
    "         ";

// `print` writes the graph's listing (IrGraph::print) through Python's stdout. It is registered
// only where the graph has a listing to give.
template <typename Graph = IrGraph>
void definePrint(py::class_<PyGraphApi>& type) {
  // The requires-expression is checked at compile time. Graph is a template parameter so that the
  // check stays dependent and the discarded branch is never instantiated; without a const print(),
  // the class simply lacks "print".
  if constexpr (requires(const Graph& graph) { graph.print(); }) {
    type.def(
        "print", [](PyGraphApi& api) { static_cast<const Graph&>(*api.getGraph()).print(); },
        PythonStdout(), kOutputTensorsDoc);
  }
}

}  // namespace

void definePyGraphApi(py::module_& module) {
  py::class_<PyGraphApi> type(module, "PyGraphApi",
                              "Class for constructing and getting data from C++ Ir graphs");
  // A refused add_op surfaces as a Python exception from PyGraphApi::addOp. fill_quant_info binds
  // the public one-argument overload through overload_cast, since the depth-taking overload is
  // private.
  type.def(py::init<const std::string&>())
      .def("add_op", &PyGraphApi::addOp, py::arg("op_name"), py::arg("type"), py::arg("params"),
           py::arg("inputNames"), py::arg("outputNames"),
           "Adds an op to the graph\n"
           "          Returns:\n"
           "            Boolean value. True if successfully initialized, false otherwise\n"
           "         ")
      .def("set_tensor_overrides", &PyGraphApi::setTensorOverrides, py::arg("info"),
           "Overrides tensor information\n"
           "         ")
      .def("get_static_tensor", &PyGraphApi::getStaticTensor, py::arg("name"),
           py::arg("tensor_name"),
           "Retrieves an op's static tensor by name\n"
           "         Args:\n"
           "              name : str\n"
           "                The name of the op to retrieve static data from\n"
           "              tensor_name : str\n"
           "                The name of the static tensor\n"
           "         Returns:\n"
           "            Static tensor\n"
           "         ")
      .def("get_static_tensors", &PyGraphApi::getStaticTensors, py::arg("name"),
           py::arg("only_quantized"),
           "Retrieves an op's static tensors\n"
           "         Args:\n"
           "              name : str\n"
           "                The name of the op to retrieve static data from\n"
           "              only_quantized : bool\n"
           "                Whether or not to only retrieve quantized tensors\n"
           "         Returns:\n"
           "            Python dictionary of tensor names and numpy arrays\n"
           "         ")
      .def("get_output_tensor", &PyGraphApi::getOutputTensor, py::arg("tensor_name"),
           "Retrieves an op's output tensors\n"
           "         Args:\n"
           "              tensor_name : str\n"
           "                The name of the output tesnor to retrieve output tensor data for\n"
           "         Returns:\n"
           "            Output tensor\n"
           "         ")
      .def("get_output_tensors", &PyGraphApi::getOutputTensors, py::arg("name"), kOutputTensorsDoc)
      .def("fill_quant_info", py::overload_cast<const py::dict&>(&PyGraphApi::fillQuantInfo));
  // Adds the optional print method after the fixed methods, on the same class object.
  definePrint(type);
}

}  // namespace modeltools::irgraph_wrapper_api
