/*
 * Exposes the C++ IrGraph to Python as class IrGraph, held by shared_ptr. defineIrGraph creates
 * the class, then calls four helpers in turn: construction, tensors and ops, queries, and settings
 * and validation. Most members bind IrGraph methods directly, with keyword names, defaults and
 * docstrings from graph_docs. Members that edit or validate the graph also pass PythonStdout() as
 * an extra. Default values are turned into Python objects once, at registration, so every call
 * that omits an argument reuses the same default object.
 */
#include "python/graph/PyIrGraph.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "graph/IrGraph.hpp"
#include "ir/AxisOrders.hpp"
#include "ops/IrOp.hpp"
#include "python/graph/IrGraphDocs.hpp"
#include "python/graph/PyIrGraphFunctions.hpp"
#include "python/shared/SelfProperty.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

using Graph = IrGraph;
using Names = std::vector<std::string>;
using AxisFormats = std::vector<AxisFormat>;
using GraphClass = py::class_<Graph, std::shared_ptr<Graph>>;
namespace docs = graph_docs;

// Default argument values, converted to Python objects once, when the members are registered.
py::arg_v defaultQuantInfo() {
  // Called once per registration so each overload gets its own arg_v. The default
  // IrQuantizationInfo is converted at that moment and reused by every call that leaves quantInfo
  // out. The string is what the signature shows.
  return py::arg_v("quantInfo", IrQuantizationInfo(), "IrQuantizationInfo()");
}
// Shared default for the axisFormat and srcAxisFormat arguments of add_tensor, add_static_tensor
// and inject.
constexpr AxisFormat kNotYetDefined = AxisFormat::NOT_YET_DEFINED;

// Registers the factory constructor and the read-only name property.
void defineConstruction(GraphClass& graph) {
  // One IrAxisOrder, made now, is the axis order of every graph built without one.
  const IrGraph::AxisOrderPtr defaultAxisOrder = std::make_shared<IrAxisOrder>();
  // The factory returns a shared_ptr that matches the class holder. name is required, and the four
  // maps default to empty.
  graph.def(py::init([](const std::string& name, const IrGraph::AxisOrderPtr& axisOrder,
                        const IrGraph::InputTypesMap& inputTypes,
                        const IrGraph::InputEncodingsMap& inputEncodings,
                        const IrGraph::InputDtypesMap& inputDtypes,
                        const IrGraph::InputAxisFormatsMap& inputAxisFormats) {
              return std::make_shared<IrGraph>(name, axisOrder, inputTypes, inputEncodings,
                                               inputDtypes, inputAxisFormats);
            }),
            py::arg("name"), py::arg_v("axisOrder", defaultAxisOrder, "IrAxisOrder()"),
            py::arg("inputTypesMap") = IrGraph::InputTypesMap{},
            py::arg("inputEncodingsMap") = IrGraph::InputEncodingsMap{},
            py::arg("inputDtypesMap") = IrGraph::InputDtypesMap{},
            py::arg("inputAxisFormatsMap") = IrGraph::InputAxisFormatsMap{});
  // Read-only from Python; renaming goes through set_name.
  defSelfPropertyReadonly(graph, "name", &Graph::getName);
}

// Registers tensor creation and lookup, op insertion and injection, and op lookup.
void defineTensorsAndOps(GraphClass& graph) {
  using TensorPtr = IrGraph::TensorPtr;
  using OpPtr = IrGraph::OpPtr;
  // Overloads are tried in registration order. add_tensor("x", [1, 2]) fails the one-argument
  // object overload and matches the second, srcAxisFormat form. The third form is chosen only when
  // a fourth positional argument is a data type, or when unquantizedDataType or tensorType is
  // passed by keyword. Keyword spellings mix camelCase and snake_case exactly as registered, such
  // as dataType beside unquantized_data_type. insert_at_index defaults to -1. add_op(op) fails the
  // first add_op overload, which requires inputNames and outputNames, and matches the short one.
  graph
      .def("add_tensor", py::overload_cast<const TensorPtr&>(&Graph::addTensor), py::arg("tensor"),
           docs::add_tensor_object, PythonStdout())
      .def("add_tensor",
           py::overload_cast<const std::string&, const std::vector<uint32_t>&, Zil_DataType_t,
                             AxisFormat, AxisFormat, bool, const IrQuantizationInfo&>(
               &Graph::addTensor),
           py::arg("name"), py::arg("dims"), py::arg("dataType") = ZIL_DATATYPE_FLOAT_32,
           py::arg("axisFormat") = kNotYetDefined, py::arg("srcAxisFormat") = kNotYetDefined,
           py::arg("quantizable") = true, defaultQuantInfo(), docs::add_tensor, PythonStdout())
      .def("add_tensor",
           py::overload_cast<const std::string&, const std::vector<uint32_t>&, Zil_DataType_t,
                             Zil_DataType_t, AxisFormat, bool, const IrQuantizationInfo&,
                             IrTensorType>(&Graph::addTensor),
           py::arg("name"), py::arg("dims"), py::arg("dataType") = ZIL_DATATYPE_FLOAT_32,
           py::arg("unquantizedDataType") = ZIL_DATATYPE_FLOAT_32,
           py::arg("axisFormat") = kNotYetDefined, py::arg("quantizable") = true,
           defaultQuantInfo(), py::arg("tensorType") = IR_TENSOR_TYPE_APP_WRITE, docs::add_tensor,
           PythonStdout())
      .def("add_static_tensor", &addStaticTensor, py::arg("name"), py::arg("data"),
           py::arg("dataType") = ZIL_DATATYPE_UNDEFINED,
           py::arg("unquantized_data_type") = ZIL_DATATYPE_UNDEFINED, py::arg("copy_data") = true,
           py::arg("quantizable") = true, defaultQuantInfo(),
           py::arg("axisFormat") = kNotYetDefined, py::arg("srcAxisFormat") = kNotYetDefined,
           PythonStdout())
      .def("get_tensor_map", &Graph::getTensorMap, docs::get_tensor_map)
      .def("get_tensor", &Graph::getTensor, py::arg("name"), docs::get_tensor)
      .def("add_op",
           py::overload_cast<const OpPtr&, const Names&, const Names&, const AxisFormats&, int32_t,
                             bool>(&Graph::addOp),
           py::arg("op"), py::arg("inputNames"), py::arg("outputNames"),
           py::arg("outputAxisFormats") = AxisFormats{}, py::arg("insert_at_index") = -1,
           py::arg("doValidation") = false, PythonStdout())
      .def("add_op", py::overload_cast<const OpPtr&, int32_t, bool>(&Graph::addOp), py::arg("op"),
           py::arg("insert_at_index") = -1, py::arg("doValidation") = false, PythonStdout())
      .def("inject", &Graph::inject, py::arg("op"), py::arg("input_name"), py::arg("output_name"),
           py::arg("consumer_names") = std::set<std::string>{},
           py::arg("axis_format") = kNotYetDefined, py::arg("do_validation") = false, docs::inject,
           PythonStdout())
      .def("inject_implicit_permute", &Graph::injectImplicitPermute, py::arg("input_name"),
           py::arg("target_axis_format"), py::arg("permute_order"),
           py::arg("consumer_names") = std::set<std::string>{}, docs::inject_implicit_permute,
           PythonStdout())
      .def("get_ops", &Graph::getOps, docs::get_ops)
      .def("get_op", py::overload_cast<const std::string&>(&Graph::getOp, py::const_),
           py::arg("op_name"), docs::get_op)
      .def("has_op", &Graph::hasOp, py::arg("op_name"), docs::has_op);
}

// Registers the I/O datatype change, source-op records, graph input and output lookups, per-op
// neighbour queries, and tensor renaming and retyping.
void defineQueries(GraphClass& graph) {
  graph
      .def("modify_io_datatype", &Graph::modifyIoDatatype, py::arg("io_dtypes"),
           docs::modify_io_datatype, PythonStdout())
      .def("add_src_op_info", &Graph::addSrcOpInfo, py::arg("op_name"), py::arg("op_input_names"),
           py::arg("op_output_names"))
      .def("get_src_op_info", &Graph::getSrcOpInfo)
      .def("get_input_tensors_to_graph", &Graph::getInputTensorsToGraph)
      .def("get_output_tensors_of_graph", &Graph::getOutputTensorsOfGraph)
      .def("get_op_output_nodes", &Graph::getOpOutputNodes, py::arg("op"))
      .def("get_op_input_nodes", &Graph::getOpInputNodes, py::arg("op"))
      .def("get_output_op_types", &Graph::getOutputOpTypes, py::arg("op"))
      .def("get_input_op_types", &Graph::getInputOpTypes, py::arg("op"))
      .def("has_tensor", &Graph::hasTensor, py::arg("tensor_name"), docs::has_tensor)
      .def("reset_qinfo_for_all_tensors", &Graph::resetQinfoForAllTensors,
           docs::reset_qinfo_for_all_tensors, PythonStdout())
      .def("update_tensor_name", &Graph::updateTensorName, py::arg("old_name"), py::arg("new_name"),
           docs::update_tensor_name, PythonStdout())
      .def("update_tensor_type", &Graph::updateTensorType, py::arg("tensor_name"),
           py::arg("new_type"), docs::update_tensor_type, PythonStdout());
}

// Registers op removal and replacement, graph settings, the updateability predicates, validation
// and the custom I/O setter.
void defineSettingsAndValidation(GraphClass& graph) {
  // prune and squash have no defaults, so Python callers must pass every flag. The get_trace_info
  // lambda has a deduced return type, so Python receives a copy of the trace info rather than a
  // reference into the graph.
  graph
      .def("prune", &Graph::prune, py::arg("op"), py::arg("force_remove"), docs::prune,
           PythonStdout())
      .def("squash", &Graph::squash, py::arg("op"), py::arg("input_name"),
           py::arg("force_squash_into_next"), py::arg("is_data_movement_op"), docs::squash,
           PythonStdout())
      .def("replace", &Graph::replace, py::arg("old_op"), py::arg("new_op"), docs::replace,
           PythonStdout())
      .def("remove_op_as_consumer", &Graph::removeOpAsConsumer, py::arg("op"), py::arg("tensor"),
           docs::remove_op_as_consumer)
      .def("set_name", &Graph::setName, py::arg("name"), docs::set_name)
      .def("set_optional_bias", &Graph::setOptionalBias, py::arg("use_optional_bias"),
           docs::set_optional_bias)
      .def("get_static_tensor", &Graph::getStaticTensor, py::arg("name"), docs::get_static_tensor)
      .def(
          "get_trace_info", [](const Graph& g) { return g.getTraceInfo(); }, docs::get_trace_info)
      .def("update_graph_property_mask", &Graph::updateGraphPropertyMask, py::arg("property"),
           py::arg("bool_value"), docs::update_graph_property_mask)
      .def("is_updateable", &Graph::isUpdateable, docs::is_updateable)
      .def("is_adapter_only_quant_updateable", &Graph::isAdapterOnlyQuantUpdateable,
           docs::is_adapter_only_quant_updateable)
      .def("is_float_only_quant_updateable", &Graph::isFloatOnlyQuantUpdateable,
           docs::is_float_only_quant_updateable)
      .def("is_no_quant_updateable", &Graph::isNoQuantUpdateable, docs::is_no_quant_updateable)
      .def("is_all_quant_updateable", &Graph::isAllQuantUpdateable, docs::is_all_quant_updateable)
      .def("get_all_updatable_tensors", &Graph::getAllUpdatableTensors,
           docs::get_all_updatable_tensors)
      .def("validate_graph", &Graph::validateGraph, docs::validate_graph, PythonStdout())
      .def("set_zero_consumers_tensors_as_graph_output",
           &Graph::setZeroConsumersTensorsAsGraphOutput,
           docs::set_zero_consumers_tensors_as_graph_output, PythonStdout())
      .def("remove_disconnected_nodes", &Graph::removeDisconnectedNodes,
           py::arg("remove_unused_inputs"), docs::remove_disconnected_nodes, PythonStdout())
      .def("validation_framework_tracing_completeness", &Graph::validateTraceInfoCompleteness,
           py::arg("stage"), docs::validation_framework_tracing_completeness, PythonStdout())
      .def("set_quant_encoding_version", &Graph::setQuantEncodingVersion,
           py::arg("quant_encoding_version"), docs::set_quant_encoding_version)
      .def("set_user_custom_io", &setUserCustomIO, py::arg("entries"), docs::set_user_custom_io);
}

}  // namespace

// Builds the IrGraph class on module, then fills it through the four helpers in the order below.
void defineIrGraph(py::module_& module) {
  GraphClass graph(module, "IrGraph", "Class for constructing and getting data from C++ Ir graphs");
  defineConstruction(graph);
  defineTensorsAndOps(graph);
  defineQueries(graph);
  defineSettingsAndValidation(graph);
}

}  // namespace modeltools::irgraph_wrapper_api
