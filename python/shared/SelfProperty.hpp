// Properties whose accessors show their first parameter as `self`, as methods do. The binding
// library names it so only for functions made as methods of the class, which its property
// helpers do for data members but not for accessor functions.
#pragma once

#include <pybind11/pybind11.h>

#include <utility>

namespace modeltools::irgraph_wrapper_api {

template <typename Cls, typename Getter>
Cls& defSelfPropertyReadonly(Cls& cls, const char* name, Getter&& getter) {
  return cls.def_property_readonly(
      name, pybind11::cpp_function(std::forward<Getter>(getter), pybind11::is_method(cls)));
}

template <typename Cls, typename Getter, typename Setter>
Cls& defSelfProperty(Cls& cls, const char* name, Getter&& getter, Setter&& setter) {
  return cls.def_property(
      name, pybind11::cpp_function(std::forward<Getter>(getter), pybind11::is_method(cls)),
      pybind11::cpp_function(std::forward<Setter>(setter), pybind11::is_method(cls)));
}

}  // namespace modeltools::irgraph_wrapper_api
