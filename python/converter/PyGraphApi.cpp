// PyGraphApi: graph building, queries and tensor overrides.
#include "python/converter/PyGraphApi.hpp"

#include <pybind11/stl.h>

#include <cstdint>
#include <stdexcept>

#include "ir/IrAttribute.hpp"
#include "python/converter/PyDictReading.hpp"
#include "python/shared/BindingConversions.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

// The constant tensor of a tensor attribute: data force-cast to T's NumPy type.
template <typename T>
std::shared_ptr<IrStaticTensor> tensorOfType(const std::string& name, const py::object& data) {
  // forcecast converts data of another type instead of refusing it (for example, a float list for
  // an INT_8 attribute). The array's shape becomes the tensor's shape.
  const py::array_t<T, py::array::forcecast> array(data);
  return tensorFromArr(name, &array, shapeFromArray(array));
}

std::shared_ptr<IrStaticTensor> attributeTensor(const std::string& name, Zil_DataType_t dataType,
                                                const py::object& data) {
  // Only these ten data types may hold tensor attributes; STRING, UNDEFINED and any other code
  // reach the error below.
  switch (dataType) {
    case ZIL_DATATYPE_INT_8:
      return tensorOfType<int8_t>(name, data);
    case ZIL_DATATYPE_INT_16:
      return tensorOfType<int16_t>(name, data);
    case ZIL_DATATYPE_INT_32:
      return tensorOfType<int32_t>(name, data);
    case ZIL_DATATYPE_INT_64:
      return tensorOfType<int64_t>(name, data);
    case ZIL_DATATYPE_UINT_8:
      return tensorOfType<uint8_t>(name, data);
    case ZIL_DATATYPE_UINT_16:
      return tensorOfType<uint16_t>(name, data);
    case ZIL_DATATYPE_UINT_32:
      return tensorOfType<uint32_t>(name, data);
    case ZIL_DATATYPE_UINT_64:
      return tensorOfType<uint64_t>(name, data);
    case ZIL_DATATYPE_FLOAT_32:
      return tensorOfType<float>(name, data);
    case ZIL_DATATYPE_BOOL_8:
      return tensorOfType<bool>(name, data);
    default:
      throwError("setTensorAttr",
                 "Invalid tensor attribute datatype: ", static_cast<int32_t>(dataType));
  }
}

}  // namespace

PyGraphApi::PyGraphApi(const std::string& name) : graph(std::make_shared<IrGraph>(name)) {}

void PyGraphApi::setAttrs(const std::shared_ptr<IrAttributes>& attrs, const py::dict& params) {
  for (auto item : params) {
    const auto name = item.first.cast<std::string>();
    // An entry may be a dict or anything dict() accepts, such as a list of pairs; its "atype"
    // selects scalar or tensor.
    const py::dict entry = asDict(item.second);
    const auto kind = required(entry, "atype").cast<Zil_ParamType_t>();
    if (kind == ZIL_PARAMTYPE_SCALAR) {
      setScalarAttr(name, entry, attrs);
    } else if (kind == ZIL_PARAMTYPE_TENSOR) {
      setTensorAttr(name, entry, attrs);
    } else {
      throwError("setAttrs", "Invalid attribute type: ", static_cast<int64_t>(kind));
    }
  }
}

void PyGraphApi::setScalarAttr(const std::string& name, const py::dict& entry,
                               const std::shared_ptr<IrAttributes>& attrs) {
  const auto dataType = required(entry, "dtype").cast<Zil_DataType_t>();
  // INT_64 and BOOL_8 use strictCast, so True is not taken as 1 and 1.5 is not taken as an
  // integer; FLOAT_32 uses the ordinary cast, which also accepts Python ints.
  switch (dataType) {
    case ZIL_DATATYPE_INT_64:
      attrs->add<int64_t>(name, strictCast<int64_t>(required(entry, "data")));
      return;
    case ZIL_DATATYPE_FLOAT_32:
      attrs->add<float>(name, required(entry, "data").cast<float>());
      return;
    case ZIL_DATATYPE_BOOL_8:
      attrs->add<bool>(name, strictCast<bool>(required(entry, "data")));
      return;
    // STRING and UNDEFINED both store the data as a string attribute.
    case ZIL_DATATYPE_STRING:
    case ZIL_DATATYPE_UNDEFINED:
      attrs->add<std::string>(name, required(entry, "data").cast<std::string>());
      return;
    default:
      throwError("setScalarAttr",
                 "Invalid scalar attribute datatype: ", static_cast<int32_t>(dataType));
  }
}

void PyGraphApi::setTensorAttr(const std::string& name, const py::dict& entry,
                               const std::shared_ptr<IrAttributes>& attrs) {
  const auto dataType = required(entry, "dtype").cast<Zil_DataType_t>();
  attrs->add(name, attributeTensor(name, dataType, required(entry, "data")));
}

std::shared_ptr<IrTensor> PyGraphApi::findOrMakeTensor(const std::string& name, bool placeholder,
                                                       ops::IrOp::TensorList& made) const {
  // An existing graph tensor is reused, so naming a tensor an earlier op produced connects the two
  // ops.
  if (auto tensor = graph->getTensor(name)) return tensor;
  // A name given twice in one call is one tensor.
  for (const auto& tensor : made) {
    if (tensor->name() == name) return tensor;
  }
  // New tensors start as float32 with an empty shape and undefined axis formats. Placeholders
  // (empty input names) get the NULL tensor type; all others get NATIVE.
  made.push_back(std::make_shared<IrTensor>(
      name, std::vector<uint32_t>{}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NOT_YET_DEFINED,
      AxisFormat::NOT_YET_DEFINED, placeholder ? IR_TENSOR_TYPE_NULL : IR_TENSOR_TYPE_NATIVE,
      std::vector<uint32_t>{}));
  return made.back();
}

std::string PyGraphApi::omittedOutputName(const std::string& opName, size_t position,
                                          const ops::IrOp::TensorList& made) const {
  const std::string base = opName + "_output_" + std::to_string(position);
  const auto taken = [&](const std::string& name) {
    if (graph->hasTensor(name)) return true;
    for (const auto& tensor : made) {
      if (tensor->name() == name) return true;
    }
    return false;
  };
  std::string name = base;
  // Example: op "conv" at position 0 gives "conv_output_0". If the graph or this call already has
  // that name, it becomes "conv_output_0_1", then "conv_output_0_2", and so on.
  for (uint64_t suffix = 1; taken(name); ++suffix) name = base + "_" + std::to_string(suffix);
  return name;
}

py::bool_ PyGraphApi::addOp(const std::string& op_name, const std::string& type,
                            const py::dict& params, const std::vector<std::string>& inputNames,
                            const std::vector<std::string>& outputNames) {
  auto attrs = std::make_shared<IrAttributes>();
  // Attributes are built before any tensor is made, so a malformed params dict throws with the
  // graph untouched.
  setAttrs(attrs, params);

  // The tensors the call creates join the graph only with the op: a refused call creates none.
  ops::IrOp::TensorList made;
  ops::IrOp::TensorList inputs;
  inputs.reserve(inputNames.size());
  // Repeated empty input names resolve to one tensor "" through findOrMakeTensor's reuse of the
  // graph's tensor or this call's earlier one.
  for (const auto& name : inputNames) inputs.push_back(findOrMakeTensor(name, name.empty(), made));
  ops::IrOp::TensorList outputs;
  outputs.reserve(outputNames.size());
  for (size_t i = 0; i < outputNames.size(); ++i) {
    // An omitted output must not become a tensor "" that unrelated ops would share.
    const std::string& name = outputNames[i];
    outputs.push_back(
        findOrMakeTensor(name.empty() ? omittedOutputName(op_name, i, made) : name, false, made));
  }

  const auto op = std::make_shared<ops::IrOp>(op_name, type, attrs, inputs, outputs);
  // The overrides are read before the graph changes, so that a malformed one changes nothing.
  const std::vector<PlannedEncoding> encodings = planTensorInfo(op);
  // added counts only the tensors this call inserted, so the rollback erases exactly those and
  // never a tensor the graph held before.
  size_t added = 0;
  try {
    for (; added < made.size(); ++added) graph->addTensor(made[added]);
    // The graph refuses a taken op name, an output another op produces and an op reading its own
    // output, and links the tensors back to the op.
    graph->addOp(op, -1, false);
  } catch (...) {
    // Removes the inserted tensors again when addTensor or the op insertion throws, then rethrows
    // the original error.
    for (size_t i = 0; i < added; ++i) graph->eraseTensor(made[i]->name());
    throw;
  }
  // Encodings are written only after the op is accepted, so a refused op leaves every tensor's
  // encoding unchanged.
  for (const auto& [tensor, info] : encodings) tensor->getEncoding() = info;
  return py::bool_(true);
}

std::shared_ptr<ops::IrOp> PyGraphApi::findOp(const char* method, const std::string& name) const {
  auto op = graph->getOp(name);
  if (!op) throwError(method, "Op ", name, " doesn't exist in the graph");
  return op;
}

std::shared_ptr<PyIrStaticTensor> PyGraphApi::getStaticTensor(const std::string& name,
                                                              const std::string& tensor_name) {
  const auto op = findOp("getStaticTensor", name);
  // An op without attributes is queried through an empty attribute set rather than failing on the
  // op itself.
  return std::make_shared<PyIrStaticTensor>(op->getAttrsOrEmpty().getStaticTensor(tensor_name));
}

std::map<std::string, std::shared_ptr<PyIrStaticTensor>> PyGraphApi::getStaticTensors(
    const std::string& name, bool only_quantized) {
  const auto op = findOp("getStaticTensors", name);
  std::map<std::string, std::shared_ptr<PyIrStaticTensor>> tensors;
  for (const auto& tensor : op->getAttrsOrEmpty().getStaticTensors()) {
    if (only_quantized && !tensor->isQuantized()) continue;
    // Keys are tensor names; a later tensor with the same name replaces an earlier one in the map.
    tensors[tensor->name()] = std::make_shared<PyIrStaticTensor>(tensor);
  }
  return tensors;
}

std::shared_ptr<IrTensor> PyGraphApi::getOutputTensor(const std::string& tensor_name) {
  // Any graph tensor is returned, inputs included; an unknown name gives a null pointer, which
  // reaches Python as None.
  return graph->getTensor(tensor_name);
}

std::map<std::string, std::shared_ptr<IrTensor>> PyGraphApi::getOutputTensors(
    const std::string& name) {
  std::map<std::string, std::shared_ptr<IrTensor>> tensors;
  for (const auto& tensor : findOp("getOutputTensors", name)->getOutputs()) {
    tensors[tensor->name()] = tensor;
  }
  return tensors;
}

void PyGraphApi::setTensorOverrides(const py::dict& info) {
  // Overrides are only read as each op is added, so ops already in the graph would never receive
  // them.
  if (!graph->getOps().empty()) {
    throwError("setTensorOverrides", "setTensorInfo should be called prior to graph construction");
  }
  // The dict object is kept, not copied, so changes made to it from Python still affect ops added
  // later.
  tensorOverrides = info;
}

std::vector<PyGraphApi::PlannedEncoding> PyGraphApi::planTensorInfo(
    const std::shared_ptr<ops::IrOp>& op) {
  std::vector<PlannedEncoding> planned;
  if (tensorOverrides.empty()) return planned;
  const py::str opName(op->getName());
  // Only ops named in the overrides get encodings. A named op's entry must carry both
  // "output_encodings" and "param_encodings", else KeyError.
  if (!tensorOverrides.contains(opName)) return planned;
  const py::dict entry = asDict(tensorOverrides[opName]);
  // Each tensor whose name an element of the list carries gets that element's record; the last
  // matching element wins.
  const auto plan = [&](const auto& tensors, const py::list& encodings) {
    // Example: outputs [a, b] with encodings [{name: a}, {name: a}] plan two records for a; the
    // second is assigned last and wins, and b gets none.
    for (const auto& tensor : tensors) {
      for (auto element : encodings) {
        const py::dict encoding = asDict(element);
        if (required(encoding, "name").cast<std::string>() == tensor->name()) {
          planned.push_back({tensor, fillQuantInfo(encoding)});
        }
      }
    }
  };
  plan(op->getOutputs(), py::list(required(entry, "output_encodings")));
  plan(op->getAttrsOrEmpty().getStaticTensors(), py::list(required(entry, "param_encodings")));
  return planned;
}

void PyGraphApi::updateTensorInfo(const std::shared_ptr<ops::IrOp>& op) {
  // Planning finishes before any assignment, so a malformed override leaves all of the op's
  // encodings unchanged.
  for (const auto& [tensor, info] : planTensorInfo(op)) tensor->getEncoding() = info;
}

}  // namespace modeltools::irgraph_wrapper_api
