/*
 * Registers the Python class IrUtils, whose three methods each call one PyIrUtils member. The
 * object holds no state and each method is const, so every IrUtils instance gives the same
 * results.
 */
#include "python/ir/PyIrUtilsClass.hpp"

#include "python/ir/PyIrUtils.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {
// The docstring attached to IrUtils.
constexpr const char* kGraphDoc = "Class for constructing and getting data from C++ Ir graphs";
}  // namespace

// Because of Fp32Buffer, the binding layer converts a list or a float64 array to float32 before
// the call. A wrong rank still reaches the check in PyIrUtils and surfaces in Python as
// RuntimeError with the method-prefixed message.
void defineIrUtils(py::module_& module) {
  // py::arg gives each method a keyword name, so buffer_fp32_to_fp16(buffer_input=a) and
  // sanitize_name(old_name="x") work as well as positional calls. The docstrings are the text
  // Python's help shows.
  py::class_<PyIrUtils>(module, "IrUtils", kGraphDoc)
      .def(py::init<>())
      .def("buffer_fp32_to_fp16", &PyIrUtils::bufferFp32ToFp16, py::arg("buffer_input"),
           "Convert FP32 numpy buffer to UINT16T (actually float16) numpy buffer\n"
           "         Args:\n"
           "              buffer_input : np.float32\n"
           "                The numpy float32 buffer which will be converted to np.uint16 "
           "(actually float16)\n"
           "         Returns:\n"
           "              numpy array with uint16 data type and fp16 data.\n"
           "         ")
      .def("buffer_fp32_to_bf16", &PyIrUtils::bufferFp32ToBf16, py::arg("buffer_input"),
           "Convert FP32 numpy buffer to UINT16T (actually bfloat16) numpy buffer\n"
           "         Args:\n"
           "              buffer_input : np.float32\n"
           "                The numpy float32 buffer which will be converted to np.uint16 "
           "(actually bfloat16)\n"
           "         Returns:\n"
           "              numpy array with uint16 data type and bf16 data.\n"
           "         ")
      .def("sanitize_name", &PyIrUtils::pySanitizeName, py::arg("old_name"),
           "Do name string sanitize to meet c++ variable name requirements.\n"
           "         Args:\n"
           "              old_name : string\n"
           "         Returens:\n"
           "              new name string which passed sanitize.\n"
           "         ");
}

}  // namespace modeltools::irgraph_wrapper_api
