/*
 * Registers the Python classes IrTensorShape, IrTensor and IrStaticTensor, and the
 * ExternalDataInfo record. Both tensor classes and ExternalDataInfo use std::shared_ptr holders,
 * so a Python object and any C++ holder share ownership. IrStaticTensor names IrTensor as its
 * base, so every IrTensor method also works on a static tensor. Members that take more than one
 * call into the tensor classes come from the functions in PyTensorFunctions.
 */
#include "python/ir/PyTensors.hpp"

#include <pybind11/numpy.h>
#include <pybind11/operators.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "ir/ExternalDataInfo.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"
#include "ir/IrTensorShape.hpp"
#include "ir/TransformManager.hpp"
#include "ops/IrOp.hpp"
#include "python/ir/PyTensorFunctions.hpp"
#include "python/shared/BindingTexts.hpp"
#include "python/shared/NumpyTypes.hpp"
#include "python/shared/SelfProperty.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

using Dims = std::vector<uint32_t>;
using TensorClass = py::class_<IrTensor, std::shared_ptr<IrTensor>>;

// Shapes are built from a dims list, optionally with a set of dynamic axes. len(shape) is the
// number of dims, for example 2 for [1, 3].
void defineShape(py::module_& module) {
  // __eq__ without __hash__: shapes are unhashable.
  py::class_<IrTensorShape>(module, "IrTensorShape")
      .def(py::init<Dims>())
      .def(py::init<Dims, std::set<uint32_t>>())
      .def("dims", &IrTensorShape::dims)
      .def("is_equal_at", &IrTensorShape::isEqualAt)
      .def("dynamic_axes", &IrTensorShape::dynamicAxes)
      .def("is_dynamic", &IrTensorShape::isDynamic)
      .def("permute",
           [](const IrTensorShape& shape, const Dims& order) {
             // The Python list arrives as a vector that lives for the whole call, so the span
             // passed to permute stays valid while permute runs.
             return shape.permute(std::span<const uint32_t>(order));
           })
      .def("rank", &IrTensorShape::rank)
      .def(py::self == py::self)
      .def(py::self != py::self)
      .def("__len__", [](const IrTensorShape& shape) { return shape.dims().size(); })
      .def("__str__", &shapeText);
}

// One IrTensor constructor over dims or a shape; the defaults are those of a plain graph tensor.
template <typename Extents>
void defineTensorConstructor(TensorClass& type, const char* extentsName) {
  // The factory returns a std::shared_ptr, which matches the class's holder. Omitted arguments
  // take the defaults below, so IrTensor("t", [1, 3]) is a FLOAT_32 native tensor with both axis
  // formats NOT_YET_DEFINED.
  type.def(py::init([](const std::string& name, const Extents& extents, Zil_DataType_t dataType,
                       AxisFormat axisFormat, AxisFormat srcAxisFormat, IrTensorType tensorType) {
             return std::make_shared<IrTensor>(name, extents, dataType, axisFormat, srcAxisFormat,
                                               tensorType, Dims{});
           }),
           py::arg("name"), py::arg(extentsName), py::arg("dataType") = ZIL_DATATYPE_FLOAT_32,
           py::arg("axisFormat") = AxisFormat::NOT_YET_DEFINED,
           py::arg("srcAxisFormat") = AxisFormat::NOT_YET_DEFINED,
           py::arg("tensorType") = IR_TENSOR_TYPE_NATIVE);
}

void defineTensor(py::module_& module) {
  TensorClass type(module, "IrTensor", "Class for getting tensor data");
  // Registered before the dims form, so the binding layer tries it first: an IrTensorShape
  // argument matches here, and a list of ints falls through to the dims overload.
  defineTensorConstructor<IrTensorShape>(type, "shape");
  defineTensorConstructor<Dims>(type, "dims");
  // The shape lambda returns by value, so Python gets its own IrTensorShape rather than a
  // reference into the tensor.
  type.def("name", &IrTensor::name)
      .def("id", &IrTensor::id)
      .def("dims", &IrTensor::dims)
      .def("shape", [](const IrTensor& tensor) { return tensor.shape(); })
      .def("axis_format", &IrTensor::axisFormat)
      .def("src_axis_format", &IrTensor::srcAxisFormat)
      .def("set_axis_format", &IrTensor::setAxisFormat)
      .def("set_permute_order_to_src", &IrTensor::setPermuteOrderToSrc)
      .def("get_permute_order_to_src", &IrTensor::getPermuteOrderToSrc)
      .def("set_id", &IrTensor::setId)
      .def("set_tensor_type", &IrTensor::setTensorType)
      .def("get_tensor_type", &IrTensor::getTensorType)
      .def("set_producer", &IrTensor::setProducer)
      .def("get_producer", &IrTensor::getProducer)
      .def("add_consumer", &IrTensor::addConsumer)
      .def("get_consumers",
           [](const IrTensor& tensor) {
             const IrTensor::ConsumerSet& consumers = tensor.getConsumers();
             // Copying into a std::set gives a type the STL casters turn into a Python set of ops.
             return std::set<IrTensor::OpPtr>(consumers.begin(), consumers.end());
           })
      .def("is_updateable", &IrTensor::isUpdateable)
      .def("is_quantizable", &IrTensor::isQuantizable)
      .def("is_quantized", &IrTensor::isQuantized)
      .def("is_overridden_float", &IrTensor::isOverriddenFloat)
      .def("data_type", &IrTensor::dataType)
      .def("unquantized_data_type", &IrTensor::unquantizedDataType)
      .def("set_data_type", &IrTensor::setDataType, py::arg("data_type"))
      .def("data_type_string",
           [](const IrTensor& tensor) { return dataTypeToString(tensor.dataType()); })
      .def("data_type_as_numpy_type",
           [](const IrTensor& tensor) { return getNumpyType(tensor.dataType()); })
      .def("size", &IrTensor::size)
      // A view of the tensor's own record; it keeps the tensor alive while it is used.
      .def("get_encoding",
           [](const std::shared_ptr<IrTensor>& tensor) { return encodingView(tensor); })
      .def("set_encoding", &IrTensor::setQInfo, py::arg("d_type"), py::arg("quantinfo"))
      .def("reset_encoding", &IrTensor::resetEncoding)
      .def("set_quantizable", &IrTensor::setQuantizable, py::arg("q"))
      .def("set_updateable", &IrTensor::setUpdateable)
      .def("is_static", &IrTensor::isStatic)
      .def("set_name", &IrTensor::setName)
      .def("is_app_write_tensor", &IrTensor::isAppWriteTensor)
      .def("is_static_tensor", &isStaticTensorType)
      .def("is_app_read_tensor", &IrTensor::isAppReadTensor)
      .def("tensor_type", &runtimeTensorTypeText)
      .def("ir_tensor_type", &irTensorTypeText)
      .def("is_optional_app_read_tensor", &IrTensor::isOptionalAppReadTensor)
      .def("is_optional_app_write_tensor", &IrTensor::isOptionalAppWriteTensor);
}

void defineStaticTensor(py::module_& module) {
  using StaticTensorPtr = std::shared_ptr<IrStaticTensor>;
  // The holder must be the same std::shared_ptr kind as IrTensor's, since the binding layer
  // converts between base and derived holders.
  py::class_<IrStaticTensor, IrTensor, StaticTensorPtr> type(
      module, "IrStaticTensor", "Class for getting static tensor data");
  // The binding layer takes only NumPy arrays for the data; nothing is converted into one.
  type.def(py::init(&staticTensorFromArray))
      .def("get_data_size", &IrStaticTensor::getDataSize)
      .def("get_data", [](const StaticTensorPtr& tensor) { return staticTensorToNumpy(tensor); })
      .def("hash_data", &IrStaticTensor::hashData)
      .def("update_data", &updateStaticTensorData)
      .def("set_tensor_type_as_context_static",
           [](IrStaticTensor& tensor) { tensor.setTensorType(IR_TENSOR_TYPE_CONTEXT_STATIC); });
  // Registered as a read-only property (tensor.transform_manager), not as a method, and it has no
  // setter.
  defSelfPropertyReadonly(type, "transform_manager", &IrStaticTensor::getTransformManager);
}

}  // namespace

// IrTensor must be registered before IrStaticTensor, since py::class_ with a base type fails if
// that base is not registered yet.
void defineTensorClasses(py::module_& module) {
  defineShape(module);
  defineTensor(module);
  defineStaticTensor(module);
}

void defineExternalDataInfo(py::module_& module) {
  // Python can only construct this record and pass it to other bindings: no fields or getters are
  // exposed. The dtype is converted in externalDataInfo, which raises for a non-NumPy dtype.
  py::class_<ExternalDataInfo, std::shared_ptr<ExternalDataInfo>>(module, "ExternalDataInfo")
      .def(py::init(&externalDataInfo));
}

}  // namespace modeltools::irgraph_wrapper_api
