/*
 * Converts IrOp data into new Python objects for the IrOp binding. The hash is taken from the op's
 * Python identity. The attribute dict converts each value through attributeToPython. The rest are
 * the input names, the affinity text and NumPy copies of the constant inputs. Each call builds its
 * result afresh from the op, so callers see current values, but edits to a result do not reach the
 * op.
 */
#include "python/ops/PyIrOpFunctions.hpp"

#include <memory>

#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"
#include "platform/DataTypeUtils.hpp"
#include "python/shared/BindingTexts.hpp"
#include "python/shared/NumpyTypes.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

using ops::IrOp;

py::object opHash(const IrOp& op) {
  // The caller's own object: the binding layer finds the registered instance of this op.
  py::object self = py::cast(&op, py::return_value_policy::reference);
  // id depends on which Python object wraps the op, not on its name or attributes, so set_name
  // leaves the hash unchanged.
  return py::module_::import("builtins").attr("id")(self);
}

py::object attributeToPython(const IrAttributes& attrs, const std::string& name,
                             const IrAttribute& attribute) {
  const Zil_ParamType_t kind = attribute.getAttrType();
  // Tensor attributes are fetched by name through getStaticTensor. Any kind that is neither tensor
  // nor scalar throws before the data type is looked at.
  if (kind == ZIL_PARAMTYPE_TENSOR) return staticTensorToNumpy(attrs.getStaticTensor(name));
  if (kind != ZIL_PARAMTYPE_SCALAR) {
    throwError("operator()", "Invalid attribute type: ", static_cast<uint32_t>(kind),
               " for attribute: ", name);
  }
  switch (attribute.getDataType()) {
    case ZIL_DATATYPE_INT_8:
      // Each integer width is read with its own C++ type, so signedness survives: a UINT_16 of
      // 65535 reaches Python as 65535, and an INT_8 of -1 as -1.
      return py::int_(attrs.getAttr<int8_t>(name));
    case ZIL_DATATYPE_INT_16:
      return py::int_(attrs.getAttr<int16_t>(name));
    case ZIL_DATATYPE_INT_32:
      return py::int_(attrs.getAttr<int32_t>(name));
    case ZIL_DATATYPE_INT_64:
      return py::int_(attrs.getAttr<int64_t>(name));
    case ZIL_DATATYPE_UINT_8:
      return py::int_(attrs.getAttr<uint8_t>(name));
    case ZIL_DATATYPE_UINT_16:
      return py::int_(attrs.getAttr<uint16_t>(name));
    case ZIL_DATATYPE_UINT_32:
      return py::int_(attrs.getAttr<uint32_t>(name));
    case ZIL_DATATYPE_UINT_64:
      return py::int_(attrs.getAttr<uint64_t>(name));
    case ZIL_DATATYPE_FLOAT_16:
    case ZIL_DATATYPE_FLOAT_32:
      return py::float_(attrs.getAttr<float>(name));
    case ZIL_DATATYPE_BOOL_8:
      return py::bool_(attrs.getAttr<bool>(name));
    case ZIL_DATATYPE_STRING:
    case ZIL_DATATYPE_UNDEFINED:
      return py::str(attrs.getAttr<std::string>(name));
    default:
      throwError("operator()",
                 "Invalid attribute datatype: ", dataTypeToEnumName(attribute.getDataType()),
                 " for attribute: ", name);
  }
}

py::dict opAttrsDict(const IrOp& op) {
  py::dict result;
  const IrAttributes& attrs = op.getAttrsOrEmpty();
  for (const auto& [name, attribute] : attrs) {
    // packageName is left out, so the dict has one entry fewer than the attribute map whenever
    // that key is present.
    if (name == "packageName") continue;
    // A conversion error on any attribute escapes from here, so the caller gets an exception, not
    // a partial dict.
    result[py::str(name)] = attributeToPython(attrs, name, attribute);
  }
  return result;
}

py::list opInputNames(const IrOp& op) {
  py::list names;
  for (const auto& tensor : op.getInputs()) names.append(py::str(tensor->name()));
  return names;
}

std::string opAffinityString(const IrOp& op) { return opAffinityToString(op.getOpAffinity()); }

py::list opWeights(const IrOp& op) {
  py::list weights;
  for (const auto& tensor : op.getInputs()) {
    // The isStatic test comes first. An input flagged static that is not an IrStaticTensor fails
    // the cast and is skipped, so the list can be shorter than the number of static inputs.
    if (!tensor->isStatic()) continue;
    auto staticTensor = std::dynamic_pointer_cast<IrStaticTensor>(tensor);
    if (staticTensor) weights.append(staticTensorToNumpy(staticTensor));
  }
  return weights;
}

}  // namespace modeltools::irgraph_wrapper_api
