/*
 * Registers the trace records: IrTraceInfo is built from two lists of name mappings, each mapping
 * pairs a name with trace pairs, and each pair holds a name and a target type. The getters return
 * by value, so Python always receives copies.
 */
#include "python/ir/PyTraceRecords.hpp"

#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "graph/IrTraceInfo.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

// Records are values: every getter hands out copies, so a changed list leaves the record as it
// was.
void defineTraceRecords(py::module_& module) {
  using Mappings = std::vector<IrTraceNameMapping>;
  // The two lists are converted into vectors of IrTraceNameMapping at call time. Registering
  // IrTraceNameMapping after this class is therefore enough, as long as it happens before the
  // first call.
  py::class_<IrTraceInfo>(module, "IrTraceInfo", "Structure of IrTraceInfo")
      .def(py::init<Mappings, Mappings>())
      .def("get_op_trace_info", [](const IrTraceInfo& info) { return info.getOpTraceInfo(); })
      .def("get_tensor_trace_info",
           [](const IrTraceInfo& info) { return info.getTensorTraceInfo(); });
  py::class_<IrTraceNameMapping>(module, "IrTraceNameMapping", "Structure of IrTraceNameMapping")
      .def(py::init<std::string, IrTracePairs>())
      .def("get_name", [](const IrTraceNameMapping& mapping) { return mapping.getName(); })
      .def("get_trace_pair",
           [](const IrTraceNameMapping& mapping) { return mapping.getTracePair(); });
  // A pair is built from a name and an IrTraceTargetType value, and get_type returns that value.
  py::class_<IrTraceTargetPair>(module, "IrTraceTargetPair", "Structure of IrTraceTargetPair")
      .def(py::init<std::string, IrTraceTargetType>())
      .def("get_name", [](const IrTraceTargetPair& pair) { return pair.getName(); })
      .def("get_type", &IrTraceTargetPair::getType);
}

}  // namespace modeltools::irgraph_wrapper_api
