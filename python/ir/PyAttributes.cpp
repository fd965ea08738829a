#include "python/ir/PyAttributes.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "ir/IrAttribute.hpp"
#include "ir/IrAttributes.hpp"
#include "ir/IrStaticTensor.hpp"
#include "python/ir/PyAttributeFunctions.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

constexpr auto kCore = IrAttrUsageType::IR_ATTR_USAGE_CORE;

// One scalar value type: the Python names of its members.
template <typename T>
struct Scalar {
  const char* ctorArg;  // "data_int8"
  const char* adder;    // "addInt8"
  const char* getter;   // "get_int8"
};

// The value argument of a typed constructor or adder. None is refused (the binding layer would
// make False of it, so IrAttribute(None) could not reach the tensor form, which rejects an
// empty tensor). Bools and integers take only values that are already of their kind: the
// binding layer's conversions would make True of any number (IrAttribute(numpy.float32(2.5))
// would be a bool) and truncate floats into integers.
template <typename T>
py::arg valueArg(const char* name) {
  return py::arg(name).noconvert(std::is_integral_v<T>).none(false);
}

template <typename T>
void addScalarConstructor(py::class_<IrAttribute, std::shared_ptr<IrAttribute>>& cls,
                          const Scalar<T>& scalar) {
  cls.def(py::init([](const T& value, IrAttrUsageType usage) {
            return std::make_shared<IrAttribute>(value, usage);
          }),
          valueArg<T>(scalar.ctorArg), py::arg("attrUsage") = kCore);
}

template <typename T>
void addScalarAdder(py::class_<IrAttributes, std::shared_ptr<IrAttributes>>& cls,
                    const Scalar<T>& scalar) {
  cls.def(scalar.adder, &addTypedAttr<T>, py::arg("name"), valueArg<T>("data"),
          py::arg("attrUsage") = kCore);
}

template <typename T>
void addScalarGetter(py::class_<IrAttributes, std::shared_ptr<IrAttributes>>& cls,
                     const Scalar<T>& scalar) {
  cls.def(scalar.getter, &getTypedAttr<T>, py::arg("name"));
}

// Runs fn over the eleven scalar types in registration order.
template <typename Fn>
void forEachScalar(Fn&& fn) {
  fn(Scalar<bool>{"data_bool", "addBool", "get_bool"});
  fn(Scalar<int8_t>{"data_int8", "addInt8", "get_int8"});
  fn(Scalar<int16_t>{"data_int16", "addInt16", "get_int16"});
  fn(Scalar<int32_t>{"data_int32", "addInt32", "get_int32"});
  fn(Scalar<int64_t>{"data_int64", "addInt64", "get_int64"});
  fn(Scalar<uint8_t>{"data_uint8", "addUint8", "get_uint8"});
  fn(Scalar<uint16_t>{"data_uint16", "addUint16", "get_uint16"});
  fn(Scalar<uint32_t>{"data_uint32", "addUint32", "get_uint32"});
  fn(Scalar<uint64_t>{"data_uint64", "addUint64", "get_uint64"});
  fn(Scalar<float>{"data_float", "addFloat", "get_float"});
  fn(Scalar<std::string>{"data_string", "addString", "get_string"});
}

}  // namespace

void defineAttributes(py::module_& module) {
  py::class_<IrAttribute, std::shared_ptr<IrAttribute>> attribute(
      module, "IrAttribute", "Class for storing attribute data");
  attribute.def(py::init<Zil_DataType_t, Zil_ParamType_t, IrAttrUsageType>(), py::arg("type"),
                py::arg("attrType"), py::arg("attrUsage") = kCore);
  attribute.def(py::init(&makeArrayAttribute), py::arg("name_array"), py::arg("data_array"),
                py::arg("attrUsage") = kCore);
  // Overloads are tried in this order, so a Python int becomes the narrowest signed type that
  // holds it.
  forEachScalar([&](const auto& scalar) { addScalarConstructor(attribute, scalar); });
  attribute.def(py::init([](const std::shared_ptr<IrStaticTensor>& tensor, IrAttrUsageType usage) {
                  return std::make_shared<IrAttribute>(tensor, usage);
                }),
                py::arg("staticTensor"), py::arg("attrUsage") = kCore);

  py::class_<IrAttributes, std::shared_ptr<IrAttributes>> attributes(
      module, "IrAttributes", "Class for storing attributes data");
  // One allocation for the map and its shared count.
  attributes.def(py::init([] { return std::make_shared<IrAttributes>(); }));
  attributes.def(py::init([](const std::map<std::string, IrAttribute>& values) {
    return std::make_shared<IrAttributes>(IrAttributes::AttributeMap(values));
  }));
  attributes.def("has", &IrAttributes::has);
  forEachScalar([&](const auto& scalar) { addScalarAdder(attributes, scalar); });
  attributes.def(
      "add",
      static_cast<void (IrAttributes::*)(const std::string&, const std::shared_ptr<IrStaticTensor>&,
                                         IrAttrUsageType)>(&IrAttributes::add),
      py::arg("name"), py::arg("data"), py::arg("attrUsage") = kCore);
  attributes.def("get_data_type", &getAttrDataType, py::arg("name"));
  attributes.def("get_attr_type", &getAttrParamType, py::arg("name"));
  forEachScalar([&](const auto& scalar) { addScalarGetter(attributes, scalar); });
  attributes.def("get_static_tensor", &getAttrStaticTensor, py::arg("name"));
  attributes.def("get_static_tensor_data", &getAttrStaticTensorData, py::arg("name"));
  attributes.def("is_core_attr", &IrAttributes::isCoreAttr, py::arg("name"));
  attributes.def("is_suppl_attr", &IrAttributes::isSupplAttr, py::arg("name"));
  attributes.def("is_legacy_attr", &IrAttributes::isLegacyAttr, py::arg("name"));
  attributes.def("list_names", &IrAttributes::listNames);
  attributes.def("__len__", &attrCount);
}

}  // namespace modeltools::irgraph_wrapper_api
