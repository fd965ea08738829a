/*
 * Exposes to Python the conversion of one-dimensional float32 buffers to 16-bit formats, and name
 * sanitizing. Both conversions share one helper that checks the rank, allocates a uint16 array of
 * the same length and lets the chosen converter fill it.
 */
#include "python/PyIrUtils.hpp"

#include "ir/IrAttribute.hpp"
#include "ir/IrTensorUtils.hpp"
#include "python/HalfFloat.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

using Converter = void (*)(const float*, uint16_t*, size_t);

py::array_t<uint16_t> convertBuffer(const PyIrUtils::Fp32Buffer& input, const char* method,
                                    Converter convert) {
  // A 2x3 buffer is refused rather than flattened; a 1-D buffer of length 0 gives an output array
  // of length 0.
  if (input.ndim() != 1) throwError(method, "Number of dimensions must be one");
  const auto count = static_cast<size_t>(input.shape(0));
  py::array_t<uint16_t> output(static_cast<py::ssize_t>(count));
  convert(input.data(), output.mutable_data(), count);
  return output;
}

}  // namespace

py::array_t<uint16_t> PyIrUtils::bufferFp32ToFp16(const Fp32Buffer& buffer_input) const {
  return convertBuffer(buffer_input, "bufferFp32ToFp16", &convertFp32ToFp16);
}

py::array_t<uint16_t> PyIrUtils::bufferFp32ToBf16(const Fp32Buffer& buffer_input) const {
  return convertBuffer(buffer_input, "bufferFp32ToBf16", &convertFp32ToBf16);
}

std::string PyIrUtils::pySanitizeName(const std::string& old_name) const {
  return sanitizeName(old_name);
}

}  // namespace modeltools::irgraph_wrapper_api
