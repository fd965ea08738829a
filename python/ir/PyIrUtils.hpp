// Buffer and name utilities for the Python side: float32 buffers to half-precision and bfloat16
// bit patterns, and names sanitised into identifiers.
#pragma once

#include <pybind11/numpy.h>

#include <cstdint>
#include <string>

namespace modeltools::irgraph_wrapper_api {

class PyIrUtils {
 public:
  // Any array or sequence is cast to a C-contiguous float32 array on the way in.
  using Fp32Buffer =
      pybind11::array_t<float, pybind11::array::c_style | pybind11::array::forcecast>;

  PyIrUtils() = default;

  // A new uint16 array, one IEEE half-precision pattern per element (round to nearest even;
  // NaN becomes 0x7E00 with its sign). std::runtime_error "bufferFp32ToFp16: Number of
  // dimensions must be one" unless the input is one-dimensional.
  pybind11::array_t<uint16_t> bufferFp32ToFp16(const Fp32Buffer& buffer_input) const;
  // The same with bfloat16 patterns (the upper 16 bits of each float, truncated; a NaN stays a
  // NaN);
  // "bufferFp32ToBf16: Number of dimensions must be one".
  pybind11::array_t<uint16_t> bufferFp32ToBf16(const Fp32Buffer& buffer_input) const;
  // Every character other than a letter, digit or '_' becomes '_'; '_' goes in front of a name
  // that does not start with a letter or '_' (so "" becomes "_").
  std::string pySanitizeName(const std::string& old_name) const;
};

}  // namespace modeltools::irgraph_wrapper_api
