/*
 * Implements the attribute helpers declared alongside it, each a thin forward. The array
 * constructor derives dims from the array's shape before building the tensor. The type and tensor
 * getters look the named attribute up in the map, and the length is the map's size.
 */
#include "python/ir/PyAttributeFunctions.hpp"

#include "python/shared/BindingConversions.hpp"
#include "python/shared/NumpyTypes.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

std::shared_ptr<IrAttribute> makeArrayAttribute(const std::string& name, const py::array& array,
                                                IrAttrUsageType usage) {
  // The shape is read separately because tensorFromArr takes the dims next to the array it reads.
  const std::vector<uint32_t> dims = shapeFromArray(array);
  return std::make_shared<IrAttribute>(tensorFromArr(name, &array, dims), usage);
}

Zil_DataType_t getAttrDataType(const IrAttributes& attrs, const std::string& name) {
  return attrs.getAttribute(name).getDataType();
}

Zil_ParamType_t getAttrParamType(const IrAttributes& attrs, const std::string& name) {
  return attrs.getAttribute(name).getAttrType();
}

std::shared_ptr<IrStaticTensor> getAttrStaticTensor(const IrAttributes& attrs,
                                                    const std::string& name) {
  return attrs.getStaticTensor(name);
}

// Same lookup as getAttrStaticTensor; staticTensorToNumpy then turns the shared tensor into a
// NumPy array.
py::array getAttrStaticTensorData(const IrAttributes& attrs, const std::string& name) {
  return staticTensorToNumpy(attrs.getStaticTensor(name));
}

std::size_t attrCount(const IrAttributes& attrs) { return attrs.size(); }

}  // namespace modeltools::irgraph_wrapper_api
