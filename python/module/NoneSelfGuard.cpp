#include "python/module/NoneSelfGuard.hpp"

#include <cstring>
#include <string>
#include <unordered_map>

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

// The binding layer's record of a bound function, or null for anything else.
py::detail::function_record* functionRecord(py::handle object) {
  py::handle function = py::detail::get_function(object);
  if (!function || !PyCFunction_Check(function.ptr())) return nullptr;
  py::handle self = PyCFunction_GET_SELF(function.ptr());
  if (!self || !py::isinstance<py::capsule>(self)) return nullptr;
  auto capsule = py::reinterpret_borrow<py::capsule>(self);
  if (!py::detail::is_function_record_capsule(capsule)) return nullptr;
  return capsule.get_pointer<py::detail::function_record>();
}

using Impl = py::handle (*)(py::detail::function_call&);

// The binding layer's own implementation of each guarded function.
std::unordered_map<const py::detail::function_record*, Impl>& originalImpls() {
  static std::unordered_map<const py::detail::function_record*, Impl> impls;
  return impls;
}

// An object of one of the module's classes whose C++ object was never made: created by
// Cls.__new__(Cls) without __init__.
bool isUnconstructed(py::handle arg) {
  static PyTypeObject* const base =
      reinterpret_cast<PyTypeObject*>(py::detail::get_internals().instance_base);
  if (arg.ptr() == nullptr || !PyObject_TypeCheck(arg.ptr(), base)) return false;
  auto* inst = reinterpret_cast<py::detail::instance*>(arg.ptr());
  return inst->get_value_and_holder().value_ptr() == nullptr;
}

// Refuses unconstructed objects among the arguments, then runs the binding's own function.
py::handle checkedImpl(py::detail::function_call& call) {
  for (size_t i = 0; i < call.args.size(); ++i) {
    if (isUnconstructed(call.args[i])) {
      throw py::type_error(std::string(call.func.name) + "(): argument " + std::to_string(i) +
                           " is a " + Py_TYPE(call.args[i].ptr())->tp_name +
                           " object whose __init__ was never called");
    }
  }
  return originalImpls().at(&call.func)(call);
}

void guardConstruction(py::handle object) {
  for (auto* record = functionRecord(object); record != nullptr; record = record->next) {
    if (record->is_constructor || record->impl == &checkedImpl) continue;
    originalImpls().emplace(record, record->impl);
    record->impl = &checkedImpl;
  }
}

void guardFirstArgument(py::handle object) {
  guardConstruction(object);
  for (auto* record = functionRecord(object); record != nullptr; record = record->next) {
    if (!record->is_method || record->is_constructor || record->nargs == 0) continue;
    if (record->args.empty()) {
      // Unnamed arguments have no records; the object's own comes first. The record owns its
      // name (the binding layer frees it with the function).
      record->args.emplace_back(strdup("self"), nullptr, py::handle(), /*convert=*/true,
                                /*none=*/false);
    } else {
      record->args.front().none = false;
    }
  }
}

void guardClass(py::handle type) {
  py::dict members =
      py::reinterpret_borrow<py::dict>(reinterpret_cast<PyTypeObject*>(type.ptr())->tp_dict);
  for (auto item : members) {
    py::handle member = item.second;
    if (py::isinstance(member, py::reinterpret_borrow<py::object>(
                                   reinterpret_cast<PyObject*>(&PyProperty_Type)))) {
      guardFirstArgument(member.attr("fget"));
      guardFirstArgument(member.attr("fset"));
    } else if (PyObject_TypeCheck(member.ptr(), &PyStaticMethod_Type)) {
      guardConstruction(member.attr("__func__"));
    } else {
      guardFirstArgument(member);
    }
  }
}

}  // namespace

void rejectNoneSelf(py::module_& module) {
  for (auto item : module.attr("__dict__").cast<py::dict>()) {
    py::handle value = item.second;
    if (PyType_Check(value.ptr()) &&
        py::detail::get_type_info(reinterpret_cast<PyTypeObject*>(value.ptr())) != nullptr) {
      guardClass(value);
    } else {
      guardConstruction(value);  // module functions
    }
  }
}

}  // namespace modeltools::irgraph_wrapper_api
