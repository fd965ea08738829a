/*
 * Maps the runtime's data-type codes to NumPy through one table, kMapping, which findRow searches
 * row by row. getNumpyType reads a row's buffer format character, dataTypeToNumpyDtype builds a
 * dtype from its type number (float16 by name), and numpyDtypeToDataType goes the other way by
 * comparing the given dtype's identity with NumPy's built-in descriptors. staticTensorToNumpy
 * combines them: it takes the format from getNumpyType, derives shape and strides from the
 * tensor's dims (or from its raw byte count for packed 4-bit codes), checks the sizes against the
 * data, and hands a buffer description to the binding library, which builds a new array from it.
 */
#include "python/shared/NumpyTypes.hpp"

#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "ir/IrAttribute.hpp"
#include "platform/DataTypeUtils.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

// NumPy's C type numbers of the dtypes the mapping uses.
enum NumpyTypeNumber : int {
  kBool = 0,
  kByte = 1,
  kUByte = 2,
  kShort = 3,
  kUShort = 4,
  kInt = 5,
  kUInt = 6,
  kLong = 7,
  kULong = 8,
  kFloat = 11,
  kDouble = 12,
  // Being negative, it matches no NumPy type number; dataTypeToNumpyDtype checks for it before
  // building a dtype from a number.
  kHalfByName = -1,  // float16: the dtype NumPy gives for that name
};

// One data type: its buffer format character ('\0': none) and its dtype.
struct MappingRow {
  Zil_DataType_t dataType;
  // A '\0' marks a row with a dtype but no buffer format: getNumpyType refuses it, while
  // dataTypeToNumpyDtype still serves it. FLOAT_64 is the only such row.
  char format;
  int typeNumber;
};

// Each code appears once, so findRow's first match is the only match. Several codes share a dtype,
// so numpyDtypeToDataType cannot give some of them back: a FLOAT_8 or UFIXED_POINT_8 dtype returns
// as UINT_8, and BFLOAT_16 returns as UINT_16 unless uint16IsBfloat16 is set.
constexpr MappingRow kMapping[] = {
    {ZIL_DATATYPE_INT_8, 'b', kByte},           {ZIL_DATATYPE_INT_16, 'h', kShort},
    {ZIL_DATATYPE_INT_32, 'i', kInt},           {ZIL_DATATYPE_INT_64, 'q', kLong},
    {ZIL_DATATYPE_UINT_8, 'B', kUByte},         {ZIL_DATATYPE_UINT_16, 'H', kUShort},
    {ZIL_DATATYPE_UINT_32, 'I', kUInt},         {ZIL_DATATYPE_UINT_64, 'Q', kULong},
    {ZIL_DATATYPE_FLOAT_4, 'B', kUByte},        {ZIL_DATATYPE_FLOAT_8, 'B', kUByte},
    {ZIL_DATATYPE_FLOAT_16, 'H', kHalfByName},  // raw 16-bit words for buffers
    {ZIL_DATATYPE_BFLOAT_16, 'H', kUShort},     {ZIL_DATATYPE_FLOAT_32, 'f', kFloat},
    {ZIL_DATATYPE_FLOAT_64, '\0', kDouble},     {ZIL_DATATYPE_SFIXED_POINT_4, 'b', kByte},
    {ZIL_DATATYPE_SFIXED_POINT_8, 'b', kByte},  {ZIL_DATATYPE_SFIXED_POINT_16, 'h', kShort},
    {ZIL_DATATYPE_SFIXED_POINT_32, 'i', kInt},  {ZIL_DATATYPE_UFIXED_POINT_4, 'B', kUByte},
    {ZIL_DATATYPE_UFIXED_POINT_8, 'B', kUByte}, {ZIL_DATATYPE_UFIXED_POINT_16, 'H', kUShort},
    {ZIL_DATATYPE_UFIXED_POINT_32, 'I', kUInt}, {ZIL_DATATYPE_BOOL_8, '?', kBool},
};

// Returns nullptr for a code outside the table; both public callers turn that into an exception.
const MappingRow* findRow(Zil_DataType_t dataType) {
  for (const MappingRow& row : kMapping) {
    if (row.dataType == dataType) return &row;
  }
  return nullptr;
}

// These codes store elements packed below byte size, so staticTensorToNumpy exposes their bytes
// instead of shaping them by their dims.
bool isPacked4Bit(Zil_DataType_t dataType) {
  return dataType == ZIL_DATATYPE_FLOAT_4 || dataType == ZIL_DATATYPE_UFIXED_POINT_4 ||
         dataType == ZIL_DATATYPE_SFIXED_POINT_4;
}

// Multiplies, clamping to UINT64_MAX instead of wrapping. With a = 2^40 and b = 2^30, b exceeds
// max / a (about 2^24), so the result is UINT64_MAX. A zero a skips the test and gives 0. The
// clamped value then fails the size checks in staticTensorToNumpy instead of passing as a small
// wrapped product.
uint64_t saturatingProduct(uint64_t a, uint64_t b) {
  if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) {
    return std::numeric_limits<uint64_t>::max();
  }
  return a * b;
}

}  // namespace

// Codes outside the table and FLOAT_64's '\0' row both reach throwError with the code in signed
// decimal; every other code gives a one-character string.
std::string getNumpyType(const Zil_DataType_t& dataType) {
  const MappingRow* row = findRow(dataType);
  if (row == nullptr || row->format == '\0') {
    throwError("getNumpyType",
               "Invalid tensor attribute datatype: ", static_cast<int32_t>(dataType));
  }
  return std::string(1, row->format);
}

py::dtype dataTypeToNumpyDtype(const Zil_DataType_t& dataType) {
  const MappingRow* row = findRow(dataType);
  if (row == nullptr) {
    throw std::invalid_argument("Invalid Zil_DataType_t: " +
                                std::to_string(static_cast<int32_t>(dataType)));
  }
  // FLOAT_16 is fetched by the name float16; every other row, FLOAT_64 included, is built from its
  // type number.
  return row->typeNumber == kHalfByName ? py::dtype("float16") : py::dtype(row->typeNumber);
}

// The tests run in a fixed order and the first identity match wins; uint16 is the only dtype whose
// result depends on the flag.
Zil_DataType_t numpyDtypeToDataType(const py::dtype& dtype, bool uint16IsBfloat16) {
  // NumPy's built-in descriptors are singletons: identity tells them from equal-looking derived
  // descriptors (byte-swapped ones, the long-long types).
  const auto is = [&dtype](const py::dtype& reference) { return dtype.is(reference); };
  if (is(py::dtype(kByte))) return ZIL_DATATYPE_INT_8;
  if (is(py::dtype(kShort))) return ZIL_DATATYPE_INT_16;
  if (is(py::dtype(kInt))) return ZIL_DATATYPE_INT_32;
  if (is(py::dtype(kLong))) return ZIL_DATATYPE_INT_64;
  if (is(py::dtype(kUByte))) return ZIL_DATATYPE_UINT_8;
  if (is(py::dtype(kUShort)))
    return uint16IsBfloat16 ? ZIL_DATATYPE_BFLOAT_16 : ZIL_DATATYPE_UINT_16;
  if (is(py::dtype(kUInt))) return ZIL_DATATYPE_UINT_32;
  if (is(py::dtype(kULong))) return ZIL_DATATYPE_UINT_64;
  // Fetched by name, as kMapping's FLOAT_16 row is, because the enum holds no number for float16.
  if (is(py::dtype("float16"))) return ZIL_DATATYPE_FLOAT_16;
  if (is(py::dtype(kFloat))) return ZIL_DATATYPE_FLOAT_32;
  if (is(py::dtype(kDouble))) return ZIL_DATATYPE_FLOAT_64;
  if (is(py::dtype(kBool))) return ZIL_DATATYPE_BOOL_8;
  throw std::invalid_argument("Invalid NumPy data type");
}

py::array staticTensorToNumpy(const std::shared_ptr<IrStaticTensor>& tensor) {
  if (!tensor) throwError<std::invalid_argument>("staticTensorToNumpy", "Invalid tensor");
  const Zil_DataType_t dataType = tensor->dataType();
  // getNumpyType runs first, so FLOAT_64 and unknown codes are refused before any shape work or
  // data load.
  const std::string format = getNumpyType(dataType);
  const auto itemSize = static_cast<py::ssize_t>(dataTypeStorageBytes(dataType));

  std::vector<py::ssize_t> shape;
  std::vector<py::ssize_t> strides;
  uint64_t neededBytes = 0;
  // The shape is {getDataSize()}, so the later neededBytes check compares the data size with
  // itself.
  if (isPacked4Bit(dataType)) {
    // The packed bytes as they are, whatever the dims say.
    shape.push_back(tensor->getDataSize());
    strides.push_back(itemSize);
    neededBytes = tensor->getDataSize();
  } else {
    // Read before the dims loop, so a dynamic shape fails before any other check.
    const std::vector<uint32_t> byteStrides = tensor->byteStrides();  // refuses dynamic shapes
    neededBytes = static_cast<uint64_t>(itemSize);
    // The array's own size arithmetic multiplies every extent in signed 64 bits, a zero one
    // included only where it stands: the nonzero extents must fit together.
    uint64_t nonzeroBytes = static_cast<uint64_t>(itemSize);
    for (uint32_t extent : tensor->dims()) {
      shape.push_back(extent);
      neededBytes = saturatingProduct(neededBytes, extent);
      if (extent != 0) nonzeroBytes = saturatingProduct(nonzeroBytes, extent);
    }
    // A saturated product also lands here, since UINT64_MAX exceeds the signed maximum.
    if (nonzeroBytes > static_cast<uint64_t>(std::numeric_limits<py::ssize_t>::max())) {
      throwError<std::overflow_error>("staticTensorToNumpy", "Tensor ", tensor->name(),
                                      " has extents whose product does not fit in an array");
    }
    strides.assign(byteStrides.begin(), byteStrides.end());
  }

  // Read only after the shape checks pass, so a tensor refused there does not load its external
  // data.
  const std::span<const uint8_t> data = tensor->dataView();  // loads external data
  // A zero extent makes neededBytes 0, so an empty array passes even when the tensor holds no
  // data.
  if (neededBytes > data.size()) {
    throwError("staticTensorToNumpy", "Tensor ", tensor->name(), " holds ", data.size(),
               " bytes of data but its dims need ", neededBytes);
  }
  // Without an owner object the binding library copies the data into an array of its own.
  py::buffer_info info(const_cast<uint8_t*>(data.data()), itemSize, format,
                       static_cast<py::ssize_t>(shape.size()), shape, strides);
  return py::array(info);
}

}  // namespace modeltools::irgraph_wrapper_api
