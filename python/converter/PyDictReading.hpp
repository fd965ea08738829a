// Small readers of the converter's Python dictionaries: entries taken as dictionaries, required
// and optional keys, and strict scalar conversions.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace modeltools::irgraph_wrapper_api {

// The object itself when it is a dictionary, else dict(object) (its error passes through).
inline pybind11::dict asDict(pybind11::handle object) {
  if (pybind11::isinstance<pybind11::dict>(object)) {
    return pybind11::reinterpret_borrow<pybind11::dict>(object);
  }
  return pybind11::dict(pybind11::reinterpret_borrow<pybind11::object>(object));
}

// dict[key]: Python's KeyError when absent.
inline pybind11::object required(const pybind11::dict& dict, const char* key) { return dict[key]; }

// The value under key, or a null handle when absent.
inline pybind11::handle lookup(const pybind11::dict& dict, const char* key) {
  return PyDict_GetItemString(dict.ptr(), key);
}

// The value converted without the binding layer's implicit conversions (for bool: True, False
// and NumPy bools only; for integers: no floats). The binding layer's cast error otherwise.
template <typename T>
T strictCast(pybind11::handle object) {
  pybind11::detail::make_caster<T> caster;
  if (!caster.load(object, false)) {
    throw pybind11::cast_error(
        "Unable to cast Python instance of type " +
        pybind11::str(pybind11::type::handle_of(object)).cast<std::string>() + " to C++ type '" +
        pybind11::type_id<T>() + "'");
  }
  return pybind11::detail::cast_op<T>(std::move(caster));
}

// True for Python's bool and NumPy's bool scalars.
inline bool isBoolLike(pybind11::handle object) {
  pybind11::detail::make_caster<bool> caster;
  return caster.load(object, false);
}

}  // namespace modeltools::irgraph_wrapper_api
