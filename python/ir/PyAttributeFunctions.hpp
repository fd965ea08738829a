// The functions behind the Python members of IrAttribute and IrAttributes that are not plain
// calls into the attribute map: the array constructor, the typed adders and getters, the type
// queries, the tensor getters and the length.
#pragma once

#include <pybind11/numpy.h>

#include <cstddef>
#include <memory>
#include <string>

#include "ir/IrAttributes.hpp"
#include "ir/IrStaticTensor.hpp"

namespace modeltools::irgraph_wrapper_api {

// A tensor attribute over a new constant tensor named `name` holding a copy of the array
// (dims, data type from the dtype's text, bytes); the errors of tensorFromArr pass through.
std::shared_ptr<IrAttribute> makeArrayAttribute(const std::string& name,
                                                const pybind11::array& array,
                                                IrAttrUsageType usage);

// Adds or replaces the scalar attribute `name` with T's data type.
template <IrAttrValueType T>
void addTypedAttr(IrAttributes& attrs, const std::string& name, const T& data,
                  IrAttrUsageType usage) {
  attrs.add<T>(name, data, usage);
}

// The value of a scalar attribute stored with exactly T's data type, by value; the attribute
// map's std::runtime_error when it is absent, a tensor or of another data type.
template <IrAttrValueType T>
T getTypedAttr(const IrAttributes& attrs, const std::string& name) {
  return attrs.getAttr<T>(name);
}

// The named attribute's data type / kind; "assertAttrExists: ..." when absent.
Zil_DataType_t getAttrDataType(const IrAttributes& attrs, const std::string& name);
Zil_ParamType_t getAttrParamType(const IrAttributes& attrs, const std::string& name);

// The tensor of a tensor attribute, shared with the map / a new NumPy array with a copy of its
// data.
std::shared_ptr<IrStaticTensor> getAttrStaticTensor(const IrAttributes& attrs,
                                                    const std::string& name);
pybind11::array getAttrStaticTensorData(const IrAttributes& attrs, const std::string& name);

std::size_t attrCount(const IrAttributes& attrs);

}  // namespace modeltools::irgraph_wrapper_api
