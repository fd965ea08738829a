#include "python/NoneSelfGuard.hpp"

#include <cstring>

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

void guardFirstArgument(py::handle object) {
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
    }
  }
}

}  // namespace modeltools::irgraph_wrapper_api
