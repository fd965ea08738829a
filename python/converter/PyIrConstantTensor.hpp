// A constant tensor on the converter's side, before (or instead of) it becomes a graph tensor: a
// name, its data as a NumPy array or, until first use, as a range of an external file, a scalar
// flag and the transforms applied to the data. Arrays are referenced, never copied.
#pragma once

#include <pybind11/numpy.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "ir/ExternalDataInfo.hpp"
#include "ir/TransformManager.hpp"

namespace modeltools::irgraph_wrapper_api {

class PyIrConstantTensor {
 public:
  // In memory, referring to the array itself.
  explicit PyIrConstantTensor(pybind11::array array);
  // Lazy: the record's range is read on the first request for the data.
  explicit PyIrConstantTensor(const ExternalDataInfo& info);
  // In memory: a NumPy array (or subclass) as it is, anything else through NumPy's conversion
  // (its error passes through).
  explicit PyIrConstantTensor(pybind11::object object);
  // In memory: a 0-d array of the value (float64, NumPy's default integer or bool).
  template <typename T>
  requires std::is_arithmetic_v<T>
  explicit PyIrConstantTensor(T value) : PyIrConstantTensor(scalarObject(value)) {}
  // Shares the array and the transform manager.
  PyIrConstantTensor(const PyIrConstantTensor& other) = default;

  PyIrConstantTensor* clone() const { return new PyIrConstantTensor(*this); }
  const ExternalDataInfo& getExternalDataInfo() const { return m_extDataInfo; }

  // Equal names, equal shapes, element-wise close data (|a - b| <= |b| * 1e-05 + 1e-06; a NaN is
  // close only to a NaN), equal records and equal flags. Lazily held data are not read. The data
  // compared are the two arrays converted to float64 (both conversions done first, each array read
  // at any alignment); converted arrays of different shapes are unequal.
  bool operator==(const PyIrConstantTensor& other) const;

  std::string getName() const { return m_name; }
  // Reads lazily held data (once), then returns the array object itself. A failed read raises
  // and leaves the tensor as it was, still lazy.
  pybind11::array getData();
  // The record's dims while it is readable, else the array's shape (none for a 0-d array, which
  // also marks the tensor scalar).
  std::vector<uint64_t> getDims();
  pybind11::dtype getDataType() const;
  // Refers to the array; the record can no longer be read.
  void setData(pybind11::array array);
  void setName(const std::string& name) { m_name = name; }
  // Drops loaded data (an empty float64 array of shape (0,) takes its place) and makes the
  // record unreadable; a lazy tensor stays lazy.
  void resetData();
  bool isLazyData() const { return !m_dataLoaded; }
  bool isScalar() const { return m_isScalar; }
  void setScalar(const bool& scalar) { m_isScalar = scalar; }
  std::shared_ptr<TransformManager> getTransformManager() const { return m_transformManager; }

  // A new array of dtype shaped by shape holding the record's range. std::runtime_error
  // "Unsupported dtype: <dtype>", "The length in m_extDataInfo doesn't match the tensor's data
  // size." (also when the element count overflows), "File not found", "Failed to read from
  // file" (anything but a regular file, refused before it is opened; a range outside the file; a
  // failed read); std::domain_error "array is not writeable".
  // Nothing of the tensor changes.
  pybind11::array load(const std::vector<uint64_t>& shape, const pybind11::dtype& dtype) const;

 private:
  template <typename T>
  static pybind11::object scalarObject(T value) {
    if constexpr (std::is_same_v<T, bool>) {
      return pybind11::bool_(value);
    } else if constexpr (std::is_floating_point_v<T>) {
      return pybind11::float_(static_cast<double>(value));
    } else if constexpr (std::is_signed_v<T>) {
      return pybind11::int_(static_cast<int64_t>(value));
    } else {
      return pybind11::int_(static_cast<uint64_t>(value));
    }
  }

  void initInMemory(pybind11::array array);
  void consumeRecord();

  std::string m_name;
  pybind11::array m_data;
  ExternalDataInfo m_extDataInfo;
  bool m_dataLoaded = true;
  bool m_isScalar = false;
  std::shared_ptr<TransformManager> m_transformManager;
};

}  // namespace modeltools::irgraph_wrapper_api
