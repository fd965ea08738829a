/*
 * Registers the Python class PyGraphHelper in three passes: graph access, op builders, then the
 * shape methods from elsewhere. Each working builder is a lambda that hands the helper's shared
 * graph, the op name and the input and output tensor names to a free ops::add*Op function,
 * converting some arguments on the way. Builders the helper does not provide still exist under
 * their Python names with the same leading three parameters, but raise NotImplementedError naming
 * the op class to build instead.
 */
#include "python/converter/PyGraphHelperClass.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "graph/builders/OpBuilders.hpp"
#include "python/converter/PyGraphHelper.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

using Names = std::vector<std::string>;
using HelperClass = py::class_<PyGraphHelper>;

// A builder this helper does not provide, and the op class that builds that op instead.
struct MissingBuilder {
  // The Python method name; also the start of the error text.
  const char* method;
  // Only used in the error text, to name the class the caller should construct.
  const char* opClass;
};

// Placeholders take their three arguments and refuse: reporting success without adding the op
// would lose it silently.
void defineMissingBuilders(HelperClass& type, std::initializer_list<MissingBuilder> rows) {
  for (const MissingBuilder& row : rows) {
    // The lambda captures the row by value; both fields point at string literals, which live for
    // the whole program.
    type.def(
        row.method,
        [row](PyGraphHelper&, const std::string&, const Names&, const Names&) {
          // For add_conv3d the text reads "add_conv3d: PyGraphHelper does not build this op;
          // construct a Conv3dOp and add it with IrGraph.add_op".
          const std::string text = std::string(row.method) +
                                   ": PyGraphHelper does not build this op; construct a " +
                                   row.opClass + " and add it with IrGraph.add_op";
          // Setting the Python error first makes error_already_set carry NotImplementedError and
          // this text to the caller.
          PyErr_SetString(PyExc_NotImplementedError, text.c_str());
          throw py::error_already_set();
        },
        "Construct an [TBD] and add to IrGraph.");
  }
}

// At most two values of at most two rows: further values are ignored; fewer are refused by the
// builder.
std::vector<std::vector<uint32_t>> leadingPairs(const std::vector<std::vector<uint32_t>>& rows) {
  // [[1, 2, 3], [4, 5], [6, 7]] gives [[1, 2], [4, 5]]; a single row gives one pair.
  std::vector<std::vector<uint32_t>> pairs(rows.begin(),
                                           rows.begin() + std::min<size_t>(rows.size(), 2));
  // The resize only shrinks: a row with fewer than two values stays short.
  for (auto& pair : pairs) pair.resize(std::min<size_t>(pair.size(), 2));
  return pairs;
}

void defineGraphAccess(HelperClass& type) {
  // The constructor takes the graph name; each other entry forwards to the PyGraphHelper method of
  // the same meaning, with the keyword names given by py::arg.
  type.def(py::init<const std::string&>(), py::arg("name"))
      .def("get_graph", &PyGraphHelper::getGraph,
           "Get IrGraph object handled by PyGraphHelper.\n"
           "          Returns:\n"
           "            IrGraph\n"
           "         ")
      .def("get_tensor_shape", &PyGraphHelper::getTensorShape, py::arg("tensorName"),
           "Get shape of tensor in the IrGraph.\n"
           "          Returns:\n"
           "            List[int]\n"
           "         ")
      .def("get_tensor_dtype", &PyGraphHelper::getTensorDtype, py::arg("tensorName"),
           "Get dtype of tensor in the IrGraph.\n"
           "          Returns:\n"
           "            numpy dtype\n"
           "         ")
      .def("get_constant", &PyGraphHelper::getConstant, py::arg("name"),
           "Get data of static tensor in the IrGraph.\n"
           "          Returns:\n"
           "            numpy array\n"
           "         ")
      .def("has_tensor", &PyGraphHelper::hasTensor, py::arg("tensorName"),
           "Check if tensor is in the IrGraph.\n"
           "          Returns:\n"
           "            Boolean value\n"
           "         ")
      .def("has_constant", &PyGraphHelper::hasTensor, py::arg("tensorName"),
           "Check if static tensor is in the IrGraph.\n"
           "          Returns:\n"
           "            Boolean value\n"
           "         ")
      .def("has_op", &PyGraphHelper::hasOp, py::arg("opName"),
           "Check if op is in the IrGraph.\n"
           "          Returns:\n"
           "            Boolean value\n"
           "         ")
      .def("add_graph_input", &PyGraphHelper::addGraphInput, py::arg("name"), py::arg("dims"),
           py::arg("dataType"),
           "Add input tensor to the IrGraph.\n"
           "         ")
      .def("set_graph_output", &PyGraphHelper::setGraphOutput, py::arg("tensorNames"),
           "Set the IrGraph output.\n"
           "         ")
      .def("add_constant", &PyGraphHelper::addConstant, py::arg("name"), py::arg("dims"),
           py::arg("data"), py::arg("dataType"),
           "Create IrStaticTensor and add to the IrGraph.\n"
           "         ");
}

// Working builders and refusing placeholders are registered interleaved under their Python names.
void defineBuilders(HelperClass& type) {
  type.def(
      "add_concat",
      [](PyGraphHelper& helper, const std::string& opName, const Names& inputNames,
         const Names& outputNames, uint32_t axis) {
        // Python passes the axis as uint32; the builder receives it as int32.
        ops::addConcatOp(helper.getGraph(), opName, inputNames, outputNames,
                         static_cast<int32_t>(axis));
      },
      py::arg("op_name"), py::arg("input_names"), py::arg("output_names"), py::arg("axis"),
      "Construct an ConcatOp and add to IrGraph.");
  type.def(
      "add_conv2d",
      [](PyGraphHelper& helper, const std::string& opName, const Names& inputNames,
         const Names& outputNames, const std::vector<uint32_t>& stride,
         const std::vector<std::vector<uint32_t>>& padAmount, uint32_t group,
         const std::vector<uint32_t>& dilation) {
        // Stride and dilation pass through as given; the padding is cut to at most two pairs
        // first.
        ops::addConv2dOp(helper.getGraph(), opName, inputNames, outputNames, stride,
                         leadingPairs(padAmount), group, dilation);
      },
      "Construct an Conv2dOp and add to IrGraph.");
  // Each of these names takes op name, inputs and outputs and always raises.
  defineMissingBuilders(type, {{"add_conv3d", "Conv3dOp"},
                               {"add_depthwise_conv2d", "DepthwiseConv2dOp"},
                               {"add_depthwise_conv3d", "Conv3dOp"},
                               {"add_elementwise_binary", "ElementwiseBinaryOp"},
                               {"add_elementwise_neuron", "ElementwiseNeuronOp"}});
  type.def(
      "add_elementwise_unary",
      [](PyGraphHelper& helper, const std::string& opName, const Names& inputNames,
         const Names& outputNames, const std::string& operation) {
        // The operation arrives as the text given in Python and is passed on unchanged.
        ops::addElementWiseUnaryOp(helper.getGraph(), opName, inputNames, outputNames, operation);
      },
      py::arg("op_name"), py::arg("input_names"), py::arg("output_names"), py::arg("operation"),
      "Construct an ElementwiseUnaryOp and add to IrGraph.");
  defineMissingBuilders(type, {{"add_gather_nd", "GatherNDOp"},
                               {"add_fully_connected", "FullyConnectedOp"},
                               {"add_layer_norm", "LayerNormOp"},
                               {"add_log_softmax", "LogSoftmaxOp"},
                               {"add_matmul", "MatMulOp"},
                               {"add_pad", "PadOp"},
                               {"add_pixel_shuffle", "DepthToSpaceOp"},
                               {"add_pool_avg", "Pool2dOp"},
                               {"add_pool_max", "Pool2dOp"},
                               {"add_reduce_max", "ReduceOp"},
                               {"add_reduce_mean", "ReduceOp"},
                               {"add_reduce_min", "ReduceOp"},
                               {"add_reduce_prod", "ReduceOp"},
                               {"add_reduce_sum", "ReduceOp"},
                               {"add_reduce_sum_square", "ReduceOp"}});
  type.def(
      "add_reshape",
      [](PyGraphHelper& helper, const std::string& opName, const Names& inputNames,
         const Names& outputNames, const std::vector<int32_t>& shape) {
        // The target shape is signed int32, so negative entries reach the builder as given.
        ops::addReshapeOp(helper.getGraph(), opName, inputNames, outputNames, shape);
      },
      py::arg("op_name"), py::arg("input_names"), py::arg("output_names"), py::arg("shape"),
      "Construct an ReshapeOp and add to IrGraph.");
  type.def(
      "add_softmax",
      [](PyGraphHelper& helper, const std::string& opName, const Names& inputNames,
         const Names& outputNames, uint32_t axis, float beta) {
        // Axis is taken as uint32 and passed on as int32; beta is passed unchanged as a float.
        ops::addSoftmaxOp(helper.getGraph(), opName, inputNames, outputNames,
                          static_cast<int32_t>(axis), beta);
      },
      py::arg("op_name"), py::arg("input_names"), py::arg("output_names"), py::arg("axis"),
      py::arg("beta"), "Construct a SoftmaxOp and add to IrGraph");
  defineMissingBuilders(
      type,
      {{"add_split", "SplitOp"}, {"add_strided_slice", "StridedSliceOp"}, {"add_tile", "TileOp"}});
  type.def(
      "add_transpose",
      [](PyGraphHelper& helper, const std::string& opName, const Names& inputNames,
         const Names& outputNames, const std::vector<uint32_t>& perm) {
        // The permutation is passed on as given; ops::addTransposeOp receives it as uint32 values.
        ops::addTransposeOp(helper.getGraph(), opName, inputNames, outputNames, perm);
      },
      py::arg("op_name"), py::arg("input_names"), py::arg("output_names"), py::arg("perm"),
      "Construct an TransposeOp and add to IrGraph.");
  defineMissingBuilders(type, {{"add_transpose_conv2d", "TransposeConv2dOp"},
                               {"add_transpose_conv3d", "TransposeConv3dOp"}});
}

}  // namespace

void definePyGraphHelper(py::module_& module) {
  // The class uses the default pybind11 holder for PyGraphHelper.
  HelperClass type(module, "PyGraphHelper", "Class for the Graph Wrapper API for Converter");
  defineGraphAccess(type);
  defineBuilders(type);
  // The shape methods are registered last, after every builder.
  defineGraphHelperShapeMethods(type);
}

}  // namespace modeltools::irgraph_wrapper_api
