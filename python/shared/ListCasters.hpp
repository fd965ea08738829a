// Lists of numbers and texts given from Python are taken element by element, and the binding
// library reserves room for as many elements as the sequence says it has before it converts the
// first one. A sequence that claims billions of elements (a broadcast NumPy view takes two bytes
// of memory for 2**31 of them, a range none at all) would make that reservation take gigabytes
// and the conversion run for minutes. These casters refuse such a sequence before anything is
// reserved; bulk data belongs in NumPy arrays, which are taken as arrays.
//
// The build puts this header in front of every source of the module (-include), so each source
// sees the same casters.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pybind11::detail {

// The longest list a list argument takes.
inline constexpr ssize_t kMaxListArgumentLength = ssize_t{1} << 24;

template <typename Value>
struct bounded_list_caster : list_caster<std::vector<Value>, Value> {
  bool load(handle src, bool convert) {
    if (isinstance<sequence>(src) && !isinstance<bytes>(src) && !isinstance<str>(src)) {
      const ssize_t length = PySequence_Size(src.ptr());
      if (length < 0) {
        PyErr_Clear();
        return false;
      }
      if (length > kMaxListArgumentLength) {
        throw value_error("A sequence of " + std::to_string(length) +
                          " elements is longer than a list argument may be (" +
                          std::to_string(kMaxListArgumentLength) +
                          "); pass bulk data as a NumPy array");
      }
    }
    return list_caster<std::vector<Value>, Value>::load(src, convert);
  }
};

#define ZIL_BOUNDED_LIST_CASTER(Value) \
  template <>                          \
  struct type_caster<std::vector<Value>> : bounded_list_caster<Value> {}

ZIL_BOUNDED_LIST_CASTER(bool);
ZIL_BOUNDED_LIST_CASTER(int8_t);
ZIL_BOUNDED_LIST_CASTER(uint8_t);
ZIL_BOUNDED_LIST_CASTER(int16_t);
ZIL_BOUNDED_LIST_CASTER(uint16_t);
ZIL_BOUNDED_LIST_CASTER(int32_t);
ZIL_BOUNDED_LIST_CASTER(uint32_t);
ZIL_BOUNDED_LIST_CASTER(int64_t);
ZIL_BOUNDED_LIST_CASTER(uint64_t);
ZIL_BOUNDED_LIST_CASTER(float);
ZIL_BOUNDED_LIST_CASTER(double);

#undef ZIL_BOUNDED_LIST_CASTER

// Names come as short lists of str on nearly every graph call: an exact list or tuple of str is
// read straight from its items. Anything else (other sequences, bytes items) takes the general
// path, which gives the same results.
template <>
struct type_caster<std::vector<std::string>> : bounded_list_caster<std::string> {
  bool load(handle src, bool convert) {
    PyObject* object = src.ptr();
    const bool isList = PyList_CheckExact(object);
    if (!isList && !PyTuple_CheckExact(object)) {
      return bounded_list_caster<std::string>::load(src, convert);
    }
    const ssize_t length = isList ? PyList_GET_SIZE(object) : PyTuple_GET_SIZE(object);
    if (length > kMaxListArgumentLength) {
      return bounded_list_caster<std::string>::load(src, convert);  // which refuses it
    }
    value.clear();
    value.reserve(static_cast<size_t>(length));
    for (ssize_t i = 0; i < length; ++i) {
      PyObject* item = isList ? PyList_GET_ITEM(object, i) : PyTuple_GET_ITEM(object, i);
      if (!PyUnicode_Check(item)) {  // the general path starts the list afresh
        return bounded_list_caster<std::string>::load(src, convert);
      }
      ssize_t size = 0;
      const char* text = PyUnicode_AsUTF8AndSize(item, &size);
      if (text == nullptr) {  // not encodable (lone surrogates): not a std::string
        PyErr_Clear();
        return false;
      }
      value.emplace_back(text, static_cast<size_t>(size));
    }
    return true;
  }
};

}  // namespace pybind11::detail
