/*
 * Turns one-dimensional float32 arrays into new uint16 arrays of half-precision or bfloat16 bit
 * patterns, and sanitises names. Both buffer methods go through convertBuffer and differ only in
 * the per-element converter and the method name that prefixes an error.
 */
#include "python/ir/PyIrUtils.hpp"

#include <cstring>

#include "ir/IrAttribute.hpp"
#include "ir/IrTensorUtils.hpp"
#include "python/shared/HalfFloat.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

using Converter = uint16_t (*)(float);

// Checks the rank before allocating, so a 2-d input such as shape (2, 3) throws before any output
// exists. The input's type forces C order, so element i starts at byte i * 4, for example element
// 2 at byte 8.
py::array_t<uint16_t> convertBuffer(const PyIrUtils::Fp32Buffer& input, const char* method,
                                    Converter convert) {
  if (input.ndim() != 1) throwError(method, "Number of dimensions must be one");
  // An empty input gives count 0: an empty uint16 array comes back and the loop never runs.
  const auto count = static_cast<size_t>(input.shape(0));
  py::array_t<uint16_t> output(static_cast<py::ssize_t>(count));
  // A contiguous float32 array need not be aligned (a view at an odd byte offset): its values
  // are read byte-wise.
  const auto* bytes = static_cast<const unsigned char*>(input.request().ptr);
  uint16_t* out = output.mutable_data();
  for (size_t i = 0; i < count; ++i) {
    float value;
    std::memcpy(&value, bytes + i * sizeof(float), sizeof(float));
    // Each element is converted on its own, so the output has exactly count elements in input
    // order.
    out[i] = convert(value);
  }
  return output;
}

}  // namespace

py::array_t<uint16_t> PyIrUtils::bufferFp32ToFp16(const Fp32Buffer& buffer_input) const {
  return convertBuffer(buffer_input, "bufferFp32ToFp16", &fp16FromFp32);
}

py::array_t<uint16_t> PyIrUtils::bufferFp32ToBf16(const Fp32Buffer& buffer_input) const {
  return convertBuffer(buffer_input, "bufferFp32ToBf16", &bf16FromFp32);
}

std::string PyIrUtils::pySanitizeName(const std::string& old_name) const {
  return sanitizeName(old_name);
}

}  // namespace modeltools::irgraph_wrapper_api
