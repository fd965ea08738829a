/*
 * Registers the axis-order class hierarchy and the input-type helper with Python. AxisOrder is
 * registered first and gets no constructor. Each concrete order follows with its Python bases, so
 * the two spatial orders must be registered before the framework orders that derive from them.
 * InputTypeClass is registered on its own, with a default constructor and three helper members.
 */
#include "python/ir/PyAxisOrders.hpp"

#include <pybind11/stl.h>

#include <memory>

#include "ir/AxisOrder.hpp"
#include "ir/AxisOrders.hpp"
#include "python/module/InputTypeClass.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

// A concrete order: constructible, no members; Python bases nearest first.
template <typename Order, typename... Bases>
void defineConcreteOrder(py::module_& module, const char* name) {
  // pybind11 needs every listed base already registered, and all classes in the hierarchy use a
  // shared_ptr holder so an instance can be passed where a base is expected.
  py::class_<Order, Bases..., std::shared_ptr<Order>>(module, name).def(py::init<>());
}

}  // namespace

void defineAxisOrders(py::module_& module) {
  // Abstract: no constructor.
  py::class_<AxisOrder, std::shared_ptr<AxisOrder>>(module, "AxisOrder");
  defineConcreteOrder<SpatialLastAxisOrder, AxisOrder>(module, "SpatialLastAxisOrder");
  defineConcreteOrder<SpatialFirstAxisOrder, AxisOrder>(module, "SpatialFirstAxisOrder");
  // CaffeAxisOrder lists both SpatialLastAxisOrder and AxisOrder as bases, so those two must be
  // registered first.
  defineConcreteOrder<CaffeAxisOrder, SpatialLastAxisOrder, AxisOrder>(module, "CaffeAxisOrder");
  defineConcreteOrder<OnnxAxisOrder, SpatialLastAxisOrder, AxisOrder>(module, "OnnxAxisOrder");
  defineConcreteOrder<TfAxisOrder, SpatialFirstAxisOrder, AxisOrder>(module, "TfAxisOrder");
  defineConcreteOrder<IrAxisOrder, SpatialFirstAxisOrder, AxisOrder>(module, "IrAxisOrder");
}

void defineInputTypeClass(py::module_& module) {
  // The helpers take no instance but are ordinary members, called on the class.
  py::class_<InputTypeClass, std::shared_ptr<InputTypeClass>>(module, "InputTypeClass")
      .def(py::init<>())
      .def("get_supported_types", &InputTypeClass::getSupportedTypes)
      .def("is_valid_type", &InputTypeClass::isValidType)
      .def("get_str_as_input_type", &InputTypeClass::getInputTypeFromString);
}

}  // namespace modeltools::irgraph_wrapper_api
