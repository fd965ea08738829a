#include "python/converter/PyIrConstantTensor.hpp"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <utility>

#include "python/shared/NumpyTypes.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

using Float64Array = py::array_t<double, py::array::c_style | py::array::forcecast>;

// NumPy's C type numbers of the element types an external range can be read as.
constexpr int kReadableTypeNumbers[] = {
    11 /*float32*/, 5 /*int32*/,  7 /*int64*/,  1 /*int8*/, 2 /*uint8*/, 3 /*int16*/,
    4 /*uint16*/,   6 /*uint32*/, 8 /*uint64*/, 0 /*bool*/, 12 /*float64*/};

bool isReadableDtype(const py::dtype& dtype) {
  for (int typeNumber : kReadableTypeNumbers) {
    if (dtype.is(py::dtype(typeNumber))) return true;
  }
  return dtype.is(py::dtype("float16"));
}

py::array emptyPlaceholder() { return py::array(py::dtype(12), std::vector<py::ssize_t>{0}); }

// a * b, or false when it does not fit in 64 bits.
bool multiply(uint64_t a, uint64_t b, uint64_t& result) {
  return !__builtin_mul_overflow(a, b, &result);
}

bool close(double a, double b, double rtol, double atol) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // An infinity is close only to itself (the tolerance of an infinite b would take anything).
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return std::fabs(a - b) <= std::fabs(b) * rtol + atol;
}

// Element index of a float64 block that need not be aligned.
double valueAt(const unsigned char* bytes, py::ssize_t index) {
  double value = 0.0;
  std::memcpy(&value, bytes + index * static_cast<py::ssize_t>(sizeof value), sizeof value);
  return value;
}

bool sameShape(const py::array& a, const py::array& b) {
  if (a.ndim() != b.ndim()) return false;
  for (py::ssize_t axis = 0; axis < a.ndim(); ++axis) {
    if (a.shape(axis) != b.shape(axis)) return false;
  }
  return true;
}

}  // namespace

PyIrConstantTensor::PyIrConstantTensor(py::array array) { initInMemory(std::move(array)); }

PyIrConstantTensor::PyIrConstantTensor(const ExternalDataInfo& info)
    : m_data(emptyPlaceholder()),
      m_extDataInfo(info),
      m_dataLoaded(false),
      m_transformManager(std::make_shared<TransformManager>()) {}

PyIrConstantTensor::PyIrConstantTensor(py::object object) {
  if (py::isinstance<py::array>(object)) {
    initInMemory(py::reinterpret_borrow<py::array>(object));
    return;
  }
  auto& api = py::detail::npy_api::get();
  PyObject* converted = api.PyArray_FromAny_(object.ptr(), nullptr, 0, 0,
                                             py::detail::npy_api::NPY_ARRAY_ENSUREARRAY_, nullptr);
  if (converted == nullptr) throw py::error_already_set();
  initInMemory(py::reinterpret_steal<py::array>(converted));
}

void PyIrConstantTensor::initInMemory(py::array array) {
  m_data = std::move(array);
  m_extDataInfo = ExternalDataInfo{};
  m_dataLoaded = true;
  m_isScalar = m_data.ndim() == 0;
  m_transformManager = std::make_shared<TransformManager>();
}

void PyIrConstantTensor::consumeRecord() {
  m_extDataInfo.path.clear();
  m_extDataInfo.length = 0;
}

bool PyIrConstantTensor::operator==(const PyIrConstantTensor& other) const {
  if (m_name != other.m_name) return false;
  if (!sameShape(m_data, other.m_data)) return false;
  // Converting an object array runs Python code, which may give either tensor other data: only
  // the two converted arrays (each holds its own reference) are compared, and only when their
  // shapes still agree.
  const Float64Array mine(m_data);
  const Float64Array theirs(other.m_data);
  if (!sameShape(mine, theirs)) return false;
  // A float64 array that is not converted may sit at any byte offset: read each value by copy.
  const auto* a = static_cast<const unsigned char*>(static_cast<const void*>(mine.data()));
  const auto* b = static_cast<const unsigned char*>(static_cast<const void*>(theirs.data()));
  for (py::ssize_t i = 0, count = mine.size(); i < count; ++i) {
    if (!close(valueAt(a, i), valueAt(b, i), 1e-05, 1e-06)) return false;
  }
  return m_extDataInfo == other.m_extDataInfo && m_dataLoaded == other.m_dataLoaded &&
         m_isScalar == other.m_isScalar;
}

py::array PyIrConstantTensor::getData() {
  if (m_extDataInfo.isComplete()) {
    py::array loaded = load(m_extDataInfo.dims, dataTypeToNumpyDtype(m_extDataInfo.dataType));
    m_data = std::move(loaded);
    consumeRecord();
  }
  m_dataLoaded = true;
  return m_data;
}

std::vector<uint64_t> PyIrConstantTensor::getDims() {
  if (m_extDataInfo.isComplete()) return m_extDataInfo.dims;
  if (m_data.ndim() == 0) {
    m_isScalar = true;
    return {};
  }
  std::vector<uint64_t> dims;
  for (py::ssize_t axis = 0; axis < m_data.ndim(); ++axis) {
    dims.push_back(static_cast<uint64_t>(m_data.shape(axis)));
  }
  return dims;
}

py::dtype PyIrConstantTensor::getDataType() const {
  if (m_extDataInfo.isComplete()) return dataTypeToNumpyDtype(m_extDataInfo.dataType);
  return m_data.dtype();
}

void PyIrConstantTensor::setData(py::array array) {
  m_data = std::move(array);
  consumeRecord();
  m_dataLoaded = true;
}

void PyIrConstantTensor::resetData() {
  if (m_dataLoaded) m_data = emptyPlaceholder();
  if (m_extDataInfo.isComplete()) consumeRecord();
}

py::array PyIrConstantTensor::load(const std::vector<uint64_t>& shape,
                                   const py::dtype& dtype) const {
  if (!isReadableDtype(dtype)) {
    throw std::runtime_error("Unsupported dtype: " +
                             py::str(py::handle(dtype)).cast<std::string>());
  }
  // Element count and byte length in checked 64-bit arithmetic: a count that overflows cannot
  // match the record.
  constexpr uint64_t kMaxExtent = static_cast<uint64_t>(std::numeric_limits<py::ssize_t>::max());
  uint64_t length = static_cast<uint64_t>(dtype.itemsize());
  bool fits = true;
  std::vector<py::ssize_t> extents;
  for (uint64_t extent : shape) {
    fits = fits && extent <= kMaxExtent && multiply(length, extent, length);
    extents.push_back(static_cast<py::ssize_t>(extent));
  }
  if (!fits || length != m_extDataInfo.length) {
    throw std::runtime_error("The length in m_extDataInfo doesn't match the tensor's data size.");
  }
  // Only a regular file is opened (a FIFO would block the caller in the open itself), and the
  // range must lie within it before anything is allocated.
  struct stat status {};
  if (::stat(m_extDataInfo.path.c_str(), &status) != 0) throw std::runtime_error("File not found");
  if (!S_ISREG(status.st_mode) || m_extDataInfo.offset > static_cast<uint64_t>(status.st_size) ||
      length > static_cast<uint64_t>(status.st_size) - m_extDataInfo.offset) {
    throw std::runtime_error("Failed to read from file");
  }
  std::ifstream file(m_extDataInfo.path, std::ios::binary);
  if (!file) throw std::runtime_error("File not found");
  py::array array(dtype, extents);
  if (!array.writeable()) throw std::domain_error("array is not writeable");
  file.seekg(static_cast<std::streamoff>(m_extDataInfo.offset), std::ios::beg);
  file.read(static_cast<char*>(array.mutable_data()), static_cast<std::streamsize>(length));
  if (!file || static_cast<uint64_t>(file.gcount()) != length) {
    throw std::runtime_error("Failed to read from file");
  }
  return array;
}

}  // namespace modeltools::irgraph_wrapper_api
