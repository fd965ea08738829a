/*
 * Bridges Python calls onto the IR graph. Static tensors are built from NumPy arrays, dictionaries
 * of custom IO settings become UserCustomIOEntry values stored on the graph, and transforms are
 * created from a kind and a parameter dictionary and then handed to a TransformManager. In each
 * path the conversion runs before the graph or manager is touched, so a conversion that throws
 * changes nothing.
 */
#include "python/GraphBindings.hpp"

#include <iostream>
#include <memory>
#include <stdexcept>

#include "ir/IrStaticTensor.hpp"
#include "platform/DataTypeUtils.hpp"
#include "python/ArrayIntake.hpp"
#include "python/BindingConversions.hpp"
#include "python/TensorBindings.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

StdoutToPython::StdoutToPython() {
  py::object out = py::module_::import("sys").attr("stdout");
  // sys.stdout can be None; in that case redirect_ stays empty and std::cout is left as it is.
  if (!out.is_none()) redirect_.emplace(std::cout, out);
}

void addStaticTensor(IrGraph& graph, const std::string& name, const py::array& data,
                     Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType, bool copyData,
                     bool quantizable, const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                     AxisFormat srcAxisFormat) {
  const ArrayIntake intake = intakeArray(data, "addStaticTensor");
  // ZIL_DATATYPE_UNDEFINED asks for the type to be taken from the array's dtype text.
  if (dataType == ZIL_DATATYPE_UNDEFINED) dataType = dataTypeFromString(intake.dtypeText);
  // Only the caller's own bytes are lent; when the intake had to make a copy, the tensor copies.
  const bool borrow = !copyData && intake.array.is(data);
  auto tensor = std::make_shared<IrStaticTensor>(
      name, intake.dims, intake.byteSize, intake.data(), dataType, unquantizedDataType, quantizable,
      quantInfo, axisFormat, srcAxisFormat, borrow, IR_TENSOR_TYPE_STATIC, false,
      std::vector<uint32_t>{}, nullptr,
      borrow ? keepAliveOf(intake.array) : IrStaticTensor::KeepAlive{});
  graph.addTensor(tensor);
}

namespace {

// The value under key, or None when the key is absent.
py::object valueOf(const py::dict& dict, const char* key) {
  // Callers therefore treat a missing key and an explicit None the same way.
  return dict.contains(key) ? py::object(dict[key]) : py::object(py::none());
}

std::shared_ptr<QuantParam> quantParamOf(const py::dict& dict) {
  if (!dict.contains("Type") || !dict.contains("Scale") || !dict.contains("Offset")) {
    throw std::runtime_error("QuantParam must contain 'Type', 'Scale', and 'Offset' fields");
  }
  auto param = std::make_shared<QuantParam>();
  // py::cast throws when a field has the wrong type, for example a string given as Offset.
  param->type = py::cast<std::string>(dict["Type"]);
  param->scale = py::cast<double>(dict["Scale"]);
  param->offset = py::cast<int32_t>(dict["Offset"]);
  return param;
}

UserCustomIOEntry customIOEntry(py::handle item) {
  if (!py::isinstance<py::dict>(item)) {
    throw std::runtime_error("CustomIO entry must be a dictionary");
  }
  const auto dict = py::reinterpret_borrow<py::dict>(item);
  UserCustomIOEntry entry;
  const py::object ioName = valueOf(dict, "IOName");
  // IOName is the only required field, and every other field may be absent.
  if (ioName.is_none()) throw std::runtime_error("CustomIO entry must contain 'IOName' field");
  entry.ioName = py::cast<std::string>(ioName);

  const py::object dataType = valueOf(dict, "Datatype");
  if (!dataType.is_none())
    entry.dataType = std::make_shared<std::string>(py::cast<std::string>(dataType));

  const py::object quantParam = valueOf(dict, "QuantParam");
  if (!quantParam.is_none()) {
    if (!py::isinstance<py::dict>(quantParam)) {
      throw std::runtime_error("QuantParam must be a dictionary");
    }
    // A QuantParam without a Datatype sets the type to "uint8", while an explicit Datatype is
    // kept.
    if (!entry.dataType) entry.dataType = std::make_shared<std::string>("uint8");
    entry.quantParam = quantParamOf(py::reinterpret_borrow<py::dict>(quantParam));
  }

  const py::object optional = valueOf(dict, "Optional");
  // An absent or None value means not optional; any other value must cast to bool.
  entry.optional = !optional.is_none() && py::cast<bool>(optional);
  return entry;
}

}  // namespace

std::vector<UserCustomIOEntry> customIOEntries(const py::list& entries) {
  // A snapshot of the items: the conversions below may run Python code that changes the list.
  const py::tuple items(entries);
  std::vector<UserCustomIOEntry> result;
  result.reserve(items.size());
  for (py::handle item : items) result.push_back(customIOEntry(item));
  return result;
}

void setUserCustomIO(IrGraph& graph, const py::list& entries) {
  // All entries are converted first, so one bad entry throws and leaves the graph's entries
  // unchanged.
  graph.setUserCustomIOEntries(customIOEntries(entries));
}

bool trackTransform(TransformManager& manager, TransformType kind, const py::dict& params) {
  std::shared_ptr<BaseTransform> transform = createTransform(kind, params);
  // createTransform gives null for a kind it cannot build; the manager is then left untouched and
  // the result is false.
  if (!transform) return false;
  manager.addTransform(transform);
  return true;
}

}  // namespace modeltools::irgraph_wrapper_api
