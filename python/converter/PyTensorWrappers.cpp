/*
 * Registers three Python classes in order: PyIrStaticTensor, then the ExternalDataInfo record,
 * then PyIrConstantTensor. defineTensorWrappers is the only entry point and calls the three
 * definers in that order. Both tensor classes are held by shared_ptr, so Python and C++ can hold
 * one instance together. Most members bind the C++ methods directly, while name, data, dims, dtype
 * and transform_manager become read-only properties through defSelfPropertyReadonly.
 */
#include "python/converter/PyTensorWrappers.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>

#include "ir/ExternalDataInfo.hpp"
#include "ir/IrStaticTensor.hpp"
#include "python/converter/PyIrConstantTensor.hpp"
#include "python/converter/PyIrStaticTensor.hpp"
#include "python/ir/PyTensorFunctions.hpp"
#include "python/ir/PyTensors.hpp"
#include "python/shared/SelfProperty.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

constexpr const char* kTensorDataDoc = "Class for getting python tensor data";

void defineStaticTensorWrapper(py::module_& module) {
  // A null IrStaticTensor passed from Python makes the constructor throw std::invalid_argument.
  // pybind11 turns that into ValueError.
  py::class_<PyIrStaticTensor, std::shared_ptr<PyIrStaticTensor>>(module, "PyIrStaticTensor",
                                                                  kTensorDataDoc)
      .def(py::init<std::shared_ptr<IrStaticTensor>>())
      .def("data", &PyIrStaticTensor::data, py::return_value_policy::move)
      .def("dims", &PyIrStaticTensor::dims)
      .def("element_size", &PyIrStaticTensor::elementSize)
      .def("name", &PyIrStaticTensor::name)
      .def("data_type", &PyIrStaticTensor::dataType)
      .def("is_quantized", &PyIrStaticTensor::isQuantized)
      // A view of the wrapped tensor's own record; it keeps the tensor alive.
      .def("get_encoding",
           [](const PyIrStaticTensor& wrapper) { return encodingView(wrapper.tensor()); })
      .def("is_static", &PyIrStaticTensor::isStatic);
}

using ConstantClass = py::class_<PyIrConstantTensor, std::shared_ptr<PyIrConstantTensor>>;

// Registers a constructor from one arithmetic type T under the given docstring. T goes to the
// templated constructor, which builds a 0-d array of the value.
template <typename T>
void defineScalarConstructor(ConstantClass& type, const char* doc) {
  type.def(py::init<T>(), doc);
}

void defineConstantTensor(py::module_& module) {
  ConstantClass type(module, "PyIrConstantTensor", kTensorDataDoc);
  // Overloads are tried in registration order, so an array matches first and an ExternalDataInfo
  // second. The py::object overload takes anything else, such as a list, and converts it through
  // NumPy.
  type.def(py::init<py::array>(), "Constructor with NumPy array")
      .def(py::init<const ExternalDataInfo&>(), "Constructor with ExternalDataInfo")
      .def(py::init<py::object>(), "Constructor with NumPy scalars");
  // Every non-array value reaches the object constructor first; these stay for their texts.
  defineScalarConstructor<float>(type, "Constructor with float");
  defineScalarConstructor<int>(type, "Constructor with int");
  defineScalarConstructor<double>(type, "Constructor with double");
  defineScalarConstructor<bool>(type, "Constructor with bool");
  defineScalarConstructor<signed char>(type, "Constructor with int8_t");
  defineScalarConstructor<short>(type, "Constructor with int16_t");
  defineScalarConstructor<int>(type, "Constructor with int32_t");
  defineScalarConstructor<long>(type, "Constructor with int64_t");
  defineScalarConstructor<unsigned char>(type, "Constructor with uint8_t");
  defineScalarConstructor<unsigned short>(type, "Constructor with uint16_t");
  defineScalarConstructor<unsigned int>(type, "Constructor with uint32_t");
  defineScalarConstructor<unsigned long>(type, "Constructor with uint64_t");
  // clone returns a pointer made by new, which pybind11's default policy for pointers takes
  // ownership of. The copy shares its array and transform manager with the original.
  type.def("clone", &PyIrConstantTensor::clone)
      .def("get_ext_data_info", &PyIrConstantTensor::getExternalDataInfo)
      // A plain method: another type raises TypeError; with no __hash__ the class is unhashable.
      .def("__eq__", &PyIrConstantTensor::operator==);
  defSelfPropertyReadonly(type, "name", &PyIrConstantTensor::getName);
  // Reading this property loads lazily held data from the external file. It can therefore raise a
  // read error on a tensor that has not been loaded yet.
  defSelfPropertyReadonly(type, "data", &PyIrConstantTensor::getData);
  // Reading dims of a 0-d in-memory array also sets the tensor's scalar flag.
  defSelfPropertyReadonly(type, "dims", &PyIrConstantTensor::getDims);
  defSelfPropertyReadonly(type, "dtype", &PyIrConstantTensor::getDataType);
  type.def("set_data", &PyIrConstantTensor::setData)
      .def("set_name", &PyIrConstantTensor::setName)
      .def("reset_data", &PyIrConstantTensor::resetData)
      .def("is_lazy_data", &PyIrConstantTensor::isLazyData)
      .def("is_scalar", &PyIrConstantTensor::isScalar)
      .def("set_scalar", &PyIrConstantTensor::setScalar);
  // Returns the shared TransformManager itself, so changes made through it reach the tensor and
  // every clone of it.
  defSelfPropertyReadonly(type, "transform_manager", &PyIrConstantTensor::getTransformManager);
}

}  // namespace

// Called with the module being built; the three classes are added in the order listed.
void defineTensorWrappers(py::module_& module) {
  defineStaticTensorWrapper(module);
  defineExternalDataInfo(module);
  defineConstantTensor(module);
}

}  // namespace modeltools::irgraph_wrapper_api
