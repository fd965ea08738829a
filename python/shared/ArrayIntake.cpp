/*
 * Turns a NumPy array into bytes the IR can take. intakeArray rejects dtypes that hold Python
 * objects, then reads every extent and the total byte size and checks them against 32 bits before
 * any copy. It keeps the caller's array when hasIntakeLayout holds; otherwise it copies the array
 * into a C-ordered, native-order one. It then names the data type from the resulting dtype.
 * checkDimsMatchArray runs later against the finished intake, comparing the dims a caller supplies
 * with the bytes actually held.
 */
#include "python/shared/ArrayIntake.hpp"

#include <bit>
#include <limits>
#include <stdexcept>

#include "ir/IrAttribute.hpp"
#include "platform/DataTypeUtils.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

// 4294967295: the bound for every extent and byte size, and the point past which
// checkDimsMatchArray stops multiplying.
constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();

// NumPy's descriptor flag of dtypes that hold Python objects.
constexpr uint64_t kHasObject = 0x01;

// The dtype's fields are read directly: its Python-level attributes and text cost microseconds
// a call.
bool isNativeOrder(const py::dtype& dtype) {
  const char order = dtype.byteorder();
  // An explicit '<' on a little-endian machine counts as native, so '<i4' is accepted there while
  // '>i4' forces a copy.
  constexpr char kNative = std::endian::native == std::endian::little ? '<' : '>';
  return order == '=' || order == '|' || order == kNative;
}

// The data type of NumPy's own booleans, integers and floats by kind and item size; other
// dtypes (extension types such as bfloat16 among them) by their text.
Zil_DataType_t dataTypeOfDtype(const py::dtype& dtype) {
  const auto size = dtype.itemsize();
  switch (dtype.kind()) {
    case 'b':
      return size == 1 ? ZIL_DATATYPE_BOOL_8 : ZIL_DATATYPE_UNDEFINED;
    case 'i':
    case 'u': {
      const bool isSigned = dtype.kind() == 'i';
      switch (size) {
        case 1:
          return isSigned ? ZIL_DATATYPE_INT_8 : ZIL_DATATYPE_UINT_8;
        case 2:
          return isSigned ? ZIL_DATATYPE_INT_16 : ZIL_DATATYPE_UINT_16;
        case 4:
          return isSigned ? ZIL_DATATYPE_INT_32 : ZIL_DATATYPE_UINT_32;
        case 8:
          return isSigned ? ZIL_DATATYPE_INT_64 : ZIL_DATATYPE_UINT_64;
        default:
          return ZIL_DATATYPE_UNDEFINED;
      }
    }
    // An 'f' dtype of any other size, such as a 16-byte long double, has no data type here.
    case 'f':
      switch (size) {
        case 2:
          return ZIL_DATATYPE_FLOAT_16;
        case 4:
          return ZIL_DATATYPE_FLOAT_32;
        case 8:
          return ZIL_DATATYPE_FLOAT_64;
        default:
          return ZIL_DATATYPE_UNDEFINED;
      }
    default:
      return dataTypeFromString(py::str(static_cast<const py::handle&>(dtype)).cast<std::string>());
  }
}

}  // namespace

bool hasIntakeLayout(const py::array& array) {
  constexpr int required =
      py::detail::npy_api::NPY_ARRAY_C_CONTIGUOUS_ | py::detail::npy_api::NPY_ARRAY_ALIGNED_;
  // Both flags are needed: a C-contiguous block that is misaligned still fails and gets copied.
  return (array.flags() & required) == required && isNativeOrder(array.dtype());
}

bool holdsObjects(const py::dtype& dtype) {
  return (static_cast<uint64_t>(dtype.flags()) & kHasObject) != 0;
}

std::vector<uint32_t> arrayDims(const py::array& array, const char* method) {
  std::vector<uint32_t> dims;
  for (py::ssize_t axis = 0; axis < array.ndim(); ++axis) {
    const auto extent = static_cast<uint64_t>(array.shape(axis));
    if (extent > kMax32) {
      throwError<std::invalid_argument>(method, "Extent ", extent, " of axis ", axis,
                                        " does not fit in 32 bits");
    }
    dims.push_back(static_cast<uint32_t>(extent));
  }
  return dims;
}

ArrayIntake intakeArray(const py::array& source, const char* method) {
  if (holdsObjects(source.dtype())) {
    throwError<std::invalid_argument>(method,
                                      "Arrays of Python objects cannot be taken as tensor data");
  }
  // Sizes first, so that no copy of an oversized (for example broadcast) view is attempted.
  ArrayIntake intake;
  intake.dims = arrayDims(source, method);
  // nbytes is element count times item size, not the memory behind the view. Broadcasting a
  // float32 array to (70000, 70000) gives 19600000000 bytes, so it fails here instead of starting
  // a copy.
  const auto byteSize = static_cast<uint64_t>(source.nbytes());
  if (byteSize > kMax32) {
    throwError<std::invalid_argument>(method, "Array data of ", byteSize,
                                      " bytes do not fit in 32 bits");
  }
  intake.byteSize = static_cast<uint32_t>(byteSize);
  intake.itemSize = static_cast<uint32_t>(source.itemsize());
  // Kept as the caller's own object when the layout already fits; arrayByteSize tells a copy from
  // the original by this identity.
  intake.array = source;
  if (!hasIntakeLayout(source)) {
    // numpy.array keeps 0-d arrays 0-d (ascontiguousarray would not).
    py::module_ numpy = py::module_::import("numpy");
    // newbyteorder("=") keeps kind and size but marks native order, so copying a '>i4' array swaps
    // its bytes into native int32.
    py::object nativeType = source.dtype().attr("newbyteorder")("=");
    intake.array = numpy.attr("array")(source, py::arg("dtype") = nativeType,
                                       py::arg("order") = "C", py::arg("copy") = true);
  }
  // Read from intake.array after any copy, so the dtype that gets named is the native-order one.
  intake.dataType = dataTypeOfDtype(intake.array.dtype());
  return intake;
}

void checkDimsMatchArray(const ArrayIntake& intake, const std::vector<uint32_t>& dims,
                         const std::string& name, const char* method) {
  // Multiplying stops once past 32 bits (a mismatch then), so 64 bits never overflow.
  uint64_t described = intake.itemSize;
  bool zero = false;
  for (uint32_t extent : dims) {
    zero = zero || extent == 0;
    // described is at most 4294967295 before each multiply and each extent fits 32 bits, so the
    // product stays below 2 to the 64th. Once past the bound, it is left there and reported as too
    // large.
    if (!zero && described <= kMax32) described *= extent;
  }
  // A zero extent wins even after the bound was passed: dims [70000, 70000, 70000, 0] describe 0
  // bytes. With no dims, described stays at itemSize, which is one element.
  if (zero) described = 0;
  if (described == intake.byteSize) return;
  std::string text = "[";
  for (size_t i = 0; i < dims.size(); ++i) text += (i == 0 ? "" : ", ") + std::to_string(dims[i]);
  text += "]";
  const std::string describedText =
      described > kMax32 ? "more than 4294967295" : std::to_string(described);
  throwError<std::invalid_argument>(method, "Dims ", text, " of tensor ", name, " describe ",
                                    describedText, " bytes but the array holds ", intake.byteSize);
}

}  // namespace modeltools::irgraph_wrapper_api
