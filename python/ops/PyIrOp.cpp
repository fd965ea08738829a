/*
 * Registers the Python class IrOp, held by std::shared_ptr, with a two-string constructor, ==,
 * __hash__, and properties and methods that forward to IrOp. Members taking an axis order, an
 * output count or an output tensor go through lambdas that check the argument first. A None order
 * or tensor, or a count above 1<<20, raises std::invalid_argument naming the C++ method before the
 * op is touched. The hash, attribute dict, input names, affinity text and weights come from the
 * helpers in PyIrOpFunctions.
 */
#include "python/ops/PyIrOp.hpp"

#include <pybind11/operators.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "ir/AxisOrder.hpp"
#include "ir/IrTensor.hpp"
#include "ops/IrOp.hpp"
#include "python/ops/PyIrOpFunctions.hpp"
#include "python/shared/SelfProperty.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

using ops::IrOp;
using AxisOrderPtr = std::shared_ptr<AxisOrder>;
using TensorPtr = std::shared_ptr<IrTensor>;

namespace {

// Op classes use the axis order without a check; None from Python stops here.
const AxisOrderPtr& checkedOrder(const AxisOrderPtr& order, const char* method) {
  // pybind11 turns std::invalid_argument into a Python ValueError. On success the caller's own
  // pointer is handed back by reference.
  if (!order) throwError<std::invalid_argument>(method, "Invalid axis order");
  return order;
}

// The output count a caller may ask about. Ops have a handful of outputs; the result lists of
// larger counts (one Python object per output) would take minutes and gigabytes to build.
constexpr uint32_t kMaxOutputCount = 1U << 20;

// Returns the count unchanged so it can sit inside the forwarded call. 1048576 passes; 1048577
// throws with the op's name in the message.
uint32_t checkedOutputCount(const IrOp& op, uint32_t numOutputs, const char* method) {
  if (numOutputs > kMaxOutputCount) {
    throwError<std::invalid_argument>(method, "Output count ", numOutputs, " of op ", op.getName(),
                                      " is above the limit of ", kMaxOutputCount);
  }
  return numOutputs;
}

}  // namespace

void defineIrOp(py::module_& module) {
  // The shared_ptr holder lets Python objects and C++ graph code own the same op.
  py::class_<IrOp, std::shared_ptr<IrOp>> op(module, "IrOp", "Class for getting op data");
  op.def(py::init<const std::string&, const std::string&>())
      .def(py::self == py::self)
      // After __eq__, which would otherwise leave the class unhashable.
      .def("__hash__", &opHash);
  // name is the only read-write property; type, attrs and attrs_dict have no setter.
  defSelfProperty(op, "name", &IrOp::getName, &IrOp::setName);
  defSelfPropertyReadonly(op, "type", &IrOp::getType);
  defSelfPropertyReadonly(op, "attrs", &IrOp::getAttrs);
  // opAttrsDict builds a new dict on each access, so editing it does not change the op.
  defSelfPropertyReadonly(op, "attrs_dict", &opAttrsDict);
  op.def("inputs", &IrOp::getInputs);
  // Declared as a property despite its get_ prefix, so Python reads op.get_input_names without a
  // call, unlike the inputs() method above.
  defSelfPropertyReadonly(op, "get_input_names", &opInputNames);
  op.def("outputs", &IrOp::getOutputs)
      .def("get_input_shapes", &IrOp::getInputShapes)
      .def("get_output_shapes", &IrOp::getOutputShapes)
      .def("set_input_tensors", &IrOp::setInputTensors)
      .def("set_output_tensors", &IrOp::setOutputTensors)
      .def("add_input_tensor", &IrOp::addInputTensor, py::arg("name"), py::arg("idx") = -1)
      .def("replace_input_tensor", &IrOp::replaceInputTensor)
      // Overrides link the tensor as they like; an empty one is refused before any of them runs.
      .def(
          "add_output_tensor",
          [](IrOp& op, const TensorPtr& tensor, int32_t index) {
            if (!tensor) throwError<std::invalid_argument>("addOutputTensor", "Invalid tensor");
            op.addOutputTensor(tensor, index);
          },
          py::arg("name"), py::arg("idx") = -1)
      .def("canonicalize_op",
           [](IrOp& op, uint32_t numOutputs) {
             op.canonicalizeOp(checkedOutputCount(op, numOutputs, "canonicalizeOp"));
           })
      .def("is_canonicalized", &IrOp::isCanonicalized)
      .def("set_canonicalized", &IrOp::setCanonicalized)
      .def("infer_output_shapes",
           [](IrOp& op, const AxisOrderPtr& order, uint32_t numOutputs) {
             // One name for both checks, so either error reports inferOutputTensorShapes.
             constexpr const char* kMethod = "inferOutputTensorShapes";
             // C++ leaves the evaluation order of these two arguments unspecified. When both the
             // order and the count are rejected, either error may be the one raised.
             return op.inferOutputTensorShapes(checkedOrder(order, kMethod),
                                               checkedOutputCount(op, numOutputs, kMethod));
           })
      .def("infer_output_datatypes",
           [](IrOp& op, uint32_t numOutputs) {
             return op.inferOutputDatatypes(
                 checkedOutputCount(op, numOutputs, "inferOutputDatatypes"));
           })
      .def("get_default_output_dtypes",
           [](IrOp& op, uint32_t numOutputs) {
             return op.getDefaultOutputDtypes(
                 checkedOutputCount(op, numOutputs, "getDefaultOutputDtypes"));
           })
      .def("override_data_axis_formats",
           [](IrOp& op, const AxisOrderPtr& order) {
             op.overrideDataAxisFormats(checkedOrder(order, "overrideDataAxisFormats"));
           })
      .def("populate_output_axis_formats",
           [](IrOp& op, const AxisOrderPtr& order,
              const std::map<std::string, InputEncoding>& encodings, bool timeSeries) {
             // Only the order is checked; the encodings map and the timeSeries flag are passed on
             // as pybind11's stl casters converted them.
             op.populateOutputAxisFormats(checkedOrder(order, "populateOutputAxisFormats"),
                                          encodings, timeSeries);
           })
      .def("macs",
           [](IrOp& op, const AxisOrderPtr& order) { return op.macs(checkedOrder(order, "macs")); })
      .def("params_count",
           [](IrOp& op, const AxisOrderPtr& order) {
             return op.paramsCount(checkedOrder(order, "paramsCount"));
           })
      .def("set_op_affinity", &IrOp::setOpAffinity)
      .def("get_op_affinity", &IrOp::getOpAffinity)
      .def("get_op_affinity_string", &opAffinityString)
      .def("get_weights", &opWeights);
}

}  // namespace modeltools::irgraph_wrapper_api
