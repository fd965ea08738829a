/*
 * Tests the shared conversions between the IR and NumPy: data type codes to format characters and
 * dtypes and back, static tensors to arrays, arrays to tensors with their shape and byte-size
 * checks, and transforms made from Python dicts. Each case builds its NumPy input with eval, and
 * refusals are compared by their exact text through errorText. createTransform alone reports
 * refusals by printing a line and returning nullptr rather than by throwing.
 */
#include <gtest/gtest.h>
#include <pybind11/embed.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ir/IrStaticTensor.hpp"
#include "ir/TransformManager.hpp"
#include "ops_framework/OpsTestSupport.hpp"
#include "python/shared/ArrayIntake.hpp"
#include "python/shared/BindingConversions.hpp"
#include "python/shared/NumpyTypes.hpp"

namespace py = pybind11;
using namespace modeltools;
using namespace modeltools::irgraph_wrapper_api;
using ops_test::errorText;

namespace {

// Evaluates a Python expression with numpy as np.
py::object eval(const std::string& expression) {
  // A fresh scope per call keeps names from one expression out of the next.
  py::dict scope;
  scope["np"] = py::module_::import("numpy");
  return py::eval(expression, scope);
}

template <typename T>
std::shared_ptr<IrStaticTensor> makeTensor(const std::vector<uint32_t>& dims,
                                           const std::vector<T>& values, Zil_DataType_t type) {
  // The data size is the value count times the element size, so a short value list gives a tensor
  // whose data are shorter than its dims, as Failures needs.
  return std::make_shared<IrStaticTensor>(
      "t", dims, static_cast<uint32_t>(values.size() * sizeof(T)), values.data(), type);
}

struct MappingRow {
  Zil_DataType_t dataType;
  const char* format;  // getNumpyType, "" when refused
  const char* dtype;   // dataTypeToNumpyDtype as a NumPy expression
};

// FLOAT_4, FLOAT_8, the fixed-point codes and BFLOAT_16 take the plain integer format and dtype of
// their storage width; FLOAT_16 has format H but the float16 dtype, and FLOAT_64 has a dtype but
// no format.
const std::vector<MappingRow> kMapping = {
    {ZIL_DATATYPE_INT_8, "b", "np.dtype(np.int8)"},
    {ZIL_DATATYPE_INT_16, "h", "np.dtype(np.int16)"},
    {ZIL_DATATYPE_INT_32, "i", "np.dtype(np.int32)"},
    {ZIL_DATATYPE_INT_64, "q", "np.dtype(np.int64)"},
    {ZIL_DATATYPE_UINT_8, "B", "np.dtype(np.uint8)"},
    {ZIL_DATATYPE_UINT_16, "H", "np.dtype(np.uint16)"},
    {ZIL_DATATYPE_UINT_32, "I", "np.dtype(np.uint32)"},
    {ZIL_DATATYPE_UINT_64, "Q", "np.dtype(np.uint64)"},
    {ZIL_DATATYPE_FLOAT_4, "B", "np.dtype(np.uint8)"},
    {ZIL_DATATYPE_FLOAT_8, "B", "np.dtype(np.uint8)"},
    {ZIL_DATATYPE_FLOAT_16, "H", "np.dtype('float16')"},
    {ZIL_DATATYPE_BFLOAT_16, "H", "np.dtype(np.uint16)"},
    {ZIL_DATATYPE_FLOAT_32, "f", "np.dtype(np.float32)"},
    {ZIL_DATATYPE_FLOAT_64, "", "np.dtype(np.float64)"},
    {ZIL_DATATYPE_SFIXED_POINT_4, "b", "np.dtype(np.int8)"},
    {ZIL_DATATYPE_SFIXED_POINT_8, "b", "np.dtype(np.int8)"},
    {ZIL_DATATYPE_SFIXED_POINT_16, "h", "np.dtype(np.int16)"},
    {ZIL_DATATYPE_SFIXED_POINT_32, "i", "np.dtype(np.int32)"},
    {ZIL_DATATYPE_UFIXED_POINT_4, "B", "np.dtype(np.uint8)"},
    {ZIL_DATATYPE_UFIXED_POINT_8, "B", "np.dtype(np.uint8)"},
    {ZIL_DATATYPE_UFIXED_POINT_16, "H", "np.dtype(np.uint16)"},
    {ZIL_DATATYPE_UFIXED_POINT_32, "I", "np.dtype(np.uint32)"},
    {ZIL_DATATYPE_BOOL_8, "?", "np.dtype(np.bool_)"},
};

TEST(NumpyTypes, CodeToFormatAndDtype) {
  for (const auto& row : kMapping) {
    SCOPED_TRACE(row.dataType);
    // Only the FLOAT_64 row has an empty format, and its refusal text is the one Failures gets for
    // a FLOAT_64 tensor.
    if (*row.format != '\0') {
      EXPECT_EQ(getNumpyType(row.dataType), row.format);
    } else {
      EXPECT_EQ(errorText<std::runtime_error>([&] { getNumpyType(row.dataType); }),
                "getNumpyType: Invalid tensor attribute datatype: 612");
    }
    // NumPy's own descriptor object, not merely an equal one.
    EXPECT_TRUE(dataTypeToNumpyDtype(row.dataType).is(eval(row.dtype)));
  }
}

TEST(NumpyTypes, RefusedCodes) {
  // 2- and 4-bit integers, string, undefined, unknown.
  for (uint32_t code : {0x02u, 0x04u, 0x104u, 0x302u, 0x402u, 0x608u, 0x7fffffffu, 0x999u}) {
    SCOPED_TRACE(code);
    const auto dataType = static_cast<Zil_DataType_t>(code);
    // The messages print the code as a signed decimal; every code here is below 2^31, so
    // 0x7fffffff prints as 2147483647.
    const std::string decimal = std::to_string(static_cast<int32_t>(code));
    EXPECT_EQ(errorText<std::runtime_error>([&] { getNumpyType(dataType); }),
              "getNumpyType: Invalid tensor attribute datatype: " + decimal);
    EXPECT_EQ(errorText<std::invalid_argument>([&] { dataTypeToNumpyDtype(dataType); }),
              "Invalid Zil_DataType_t: " + decimal);
  }
}

TEST(NumpyTypes, DtypeToCodeByIdentity) {
  const std::vector<std::pair<const char*, Zil_DataType_t>> table = {
      {"np.dtype(np.int8)", ZIL_DATATYPE_INT_8},
      {"np.dtype(np.int16)", ZIL_DATATYPE_INT_16},
      {"np.dtype(np.int32)", ZIL_DATATYPE_INT_32},
      {"np.dtype(np.int64)", ZIL_DATATYPE_INT_64},
      {"np.dtype(np.uint8)", ZIL_DATATYPE_UINT_8},
      {"np.dtype(np.uint16)", ZIL_DATATYPE_UINT_16},
      {"np.dtype(np.uint32)", ZIL_DATATYPE_UINT_32},
      {"np.dtype(np.uint64)", ZIL_DATATYPE_UINT_64},
      {"np.dtype('float16')", ZIL_DATATYPE_FLOAT_16},
      {"np.dtype(np.float32)", ZIL_DATATYPE_FLOAT_32},
      {"np.dtype(np.float64)", ZIL_DATATYPE_FLOAT_64},
      {"np.dtype(np.bool_)", ZIL_DATATYPE_BOOL_8},
  };
  for (const auto& [expression, dataType] : table) {
    SCOPED_TRACE(expression);
    const auto dtype = eval(expression).cast<py::dtype>();
    // With the bfloat flag false, each dtype maps back to its plain code, and uint16 means
    // UINT_16.
    EXPECT_EQ(numpyDtypeToDataType(dtype, false), dataType);
  }
  const auto uint16 = eval("np.dtype(np.uint16)").cast<py::dtype>();
  // With the flag set, uint16 maps to BFLOAT_16 instead.
  EXPECT_EQ(numpyDtypeToDataType(uint16, true), ZIL_DATATYPE_BFLOAT_16);

  // Derived descriptors and types without a row are refused.
  for (const char* expression :
       {"np.dtype('>i4')", "np.dtype('<i4').newbyteorder('>')", "np.dtype('q')", "np.dtype('Q')",
        "np.dtype(np.complex64)", "np.dtype('U3')", "np.dtype(object)"}) {
    SCOPED_TRACE(expression);
    const auto dtype = eval(expression).cast<py::dtype>();
    EXPECT_EQ(errorText<std::invalid_argument>([&] { numpyDtypeToDataType(dtype, false); }),
              "Invalid NumPy data type");
  }
}

TEST(StaticTensorToNumpy, ShapesValuesAndCopies) {
  auto tensor = makeTensor<float>({2, 3}, {0, 1, 2, 3, 4, 5}, ZIL_DATATYPE_FLOAT_32);
  // owndata in the check below means the array holds its own buffer rather than pointing into the
  // tensor's data.
  py::array array = staticTensorToNumpy(tensor);
  py::dict scope;
  scope["a"] = array;
  scope["np"] = py::module_::import("numpy");
  EXPECT_TRUE(py::eval("a.dtype == np.float32 and a.shape == (2, 3) and a.flags.owndata and "
                       "a.tolist() == [[0, 1, 2], [3, 4, 5]]",
                       scope)
                  .cast<bool>());
  // Writing into the array leaves the tensor alone.
  py::exec("a[0, 0] = 42", scope);
  // Both the tensor's element and a fresh conversion still read 0, so the write reached neither.
  EXPECT_EQ(tensor->getElement<float>(0), 0.0f);
  EXPECT_EQ(staticTensorToNumpy(tensor)
                .attr("tolist")()
                .cast<py::list>()[0]
                .cast<py::list>()[0]
                .cast<float>(),
            0.0f);

  // Packed 4-bit data: the raw bytes, one-dimensional, whatever the dims say.
  auto packed = makeTensor<uint8_t>({2, 3}, {0x12, 0x34, 0x56}, ZIL_DATATYPE_UFIXED_POINT_4);
  scope["p"] = staticTensorToNumpy(packed);
  EXPECT_TRUE(
      py::eval("p.dtype == np.uint8 and p.tolist() == [0x12, 0x34, 0x56]", scope).cast<bool>());

  // FLOAT_16 as raw 16-bit patterns, BOOL_8 as bool.
  scope["h"] =
      staticTensorToNumpy(makeTensor<uint16_t>({2}, {0x3C00, 0xC000}, ZIL_DATATYPE_FLOAT_16));
  EXPECT_TRUE(
      py::eval("h.dtype == np.uint16 and h.tolist() == [0x3C00, 0xC000]", scope).cast<bool>());
  scope["b"] = staticTensorToNumpy(makeTensor<uint8_t>({2}, {1, 0}, ZIL_DATATYPE_BOOL_8));
  EXPECT_TRUE(py::eval("b.dtype == np.bool_ and b.tolist() == [True, False]", scope).cast<bool>());

  // An extent of 0 gives an empty array.
  scope["e"] = staticTensorToNumpy(makeTensor<float>({0, 3}, {}, ZIL_DATATYPE_FLOAT_32));
  // Zero elements need zero bytes, so the empty value list passes the size check.
  EXPECT_TRUE(py::eval("e.shape == (0, 3)", scope).cast<bool>());
}

TEST(StaticTensorToNumpy, Failures) {
  // Dims that claim more bytes than the data hold.
  auto shortData = makeTensor<float>({4}, {1, 2}, ZIL_DATATYPE_FLOAT_32);
  // Four floats need 16 bytes, but the two given hold 8.
  EXPECT_EQ(errorText<std::runtime_error>([&] { staticTensorToNumpy(shortData); }),
            "staticTensorToNumpy: Tensor t holds 8 bytes of data but its dims need 16");
  // A rank-0 tensor needs one element.
  auto scalarWithoutData = makeTensor<float>({}, {}, ZIL_DATATYPE_FLOAT_32);
  // Empty dims mean one element, 4 bytes for float32, against 0 held.
  EXPECT_EQ(errorText<std::runtime_error>([&] { staticTensorToNumpy(scalarWithoutData); }),
            "staticTensorToNumpy: Tensor t holds 0 bytes of data but its dims need 4");

  auto float64 = makeTensor<double>({1}, {1.0}, ZIL_DATATYPE_FLOAT_64);
  // FLOAT_64 is refused by getNumpyType, whose message comes through unchanged.
  EXPECT_EQ(errorText<std::runtime_error>([&] { staticTensorToNumpy(float64); }),
            "getNumpyType: Invalid tensor attribute datatype: 612");

  auto dynamic = makeTensor<float>({2}, {1, 2}, ZIL_DATATYPE_FLOAT_32);
  // After setShape the tensor reports a dynamic shape; find is used because the message holds more
  // than this phrase.
  dynamic->setShape(IrTensorShape({2}, {0}));
  EXPECT_NE(errorText<std::invalid_argument>([&] {
              staticTensorToNumpy(dynamic);
            }).find("Cannot get strides for tensor named t with dynamic shape"),
            std::string::npos);
  // A null tensor gives invalid_argument, not the runtime_error of the size checks.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { staticTensorToNumpy(nullptr); }),
            "staticTensorToNumpy: Invalid tensor");
}

// Values of a tensor's data as a Python list of its elements.
py::list tensorValues(const std::shared_ptr<IrStaticTensor>& tensor) {
  // ravel flattens in row-major order, so values compare against the flat lists in the cases.
  return staticTensorToNumpy(tensor).attr("ravel")().attr("tolist")();
}

TEST(TensorFromArr, LayoutsAndDataTypes) {
  struct Case {
    const char* array;
    std::vector<uint32_t> dims;
    Zil_DataType_t dataType;
    const char* values;  // the tensor's elements in row-major order
  };
  // For the transposed case the 3x2 view reads [[0, 3], [1, 4], [2, 5]], so row-major order gives
  // [0, 3, 1, 4, 2, 5]; an empty values text skips the value check for FLOAT_64 and complex64,
  // which staticTensorToNumpy cannot convert.
  const std::vector<Case> cases = {
      {"np.arange(6, dtype=np.float32).reshape(2, 3)",
       {2, 3},
       ZIL_DATATYPE_FLOAT_32,
       "[0, 1, 2, 3, 4, 5]"},
      // A transposed view is taken in its logical order.
      {"np.arange(6, dtype=np.int32).reshape(2, 3).T",
       {3, 2},
       ZIL_DATATYPE_INT_32,
       "[0, 3, 1, 4, 2, 5]"},
      {"np.arange(8, dtype=np.uint16)[::2]", {4}, ZIL_DATATYPE_UINT_16, "[0, 2, 4, 6]"},
      // Big-endian data arrive in host order with the plain type.
      {"np.array([1, 256, -2], dtype='>i4')", {3}, ZIL_DATATYPE_INT_32, "[1, 256, -2]"},
      {"np.array([1.5], dtype=np.float64)", {1}, ZIL_DATATYPE_FLOAT_64, ""},
      {"np.array([True, False])", {2}, ZIL_DATATYPE_BOOL_8, "[True, False]"},
      {"np.array([1, 2], dtype=np.float16)", {2}, ZIL_DATATYPE_FLOAT_16, "[15360, 16384]"},
      {"np.zeros((0,), dtype=np.int8)", {0}, ZIL_DATATYPE_INT_8, "[]"},
      {"np.zeros((2,), dtype=np.complex64)", {2}, ZIL_DATATYPE_UNDEFINED, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.array);
    const py::array array = eval(c.array);
    // The dims come from the array's own shape and are passed back, so the size check inside
    // tensorFromArr sees matching dims in every case.
    const std::vector<uint32_t> dims = shapeFromArray(array);
    EXPECT_EQ(dims, c.dims);
    auto tensor = tensorFromArr("w", &array, dims);
    EXPECT_EQ(tensor->name(), "w");
    EXPECT_EQ(tensor->dims(), c.dims);
    EXPECT_EQ(tensor->dataType(), c.dataType);
    EXPECT_EQ(tensor->getTensorType(), IR_TENSOR_TYPE_STATIC);
    // The tensor owns a copy of the data, and its size is the logical nbytes even for views: [::2]
    // of eight uint16 values gives 8 bytes.
    EXPECT_FALSE(tensor->isBorrowed());
    EXPECT_EQ(tensor->getDataSize(), array.nbytes());
    if (*c.values != '\0') {
      EXPECT_TRUE(tensorValues(tensor).equal(eval(c.values)));
    }
  }
}

TEST(TensorFromArr, Refusals) {
  // With dims given explicitly a null array throws; with dims left out the call returns nullptr
  // instead.
  EXPECT_EQ(errorText<std::runtime_error>([] { tensorFromArr("w", nullptr, {}); }),
            "tensorFromArr: Error got nullptr for tensorw");
  EXPECT_EQ(tensorFromArr("w", nullptr), nullptr);

  const py::array scalar = eval("np.array(3, dtype=np.int32)");
  // A 0-d array has an empty shape and becomes a scalar tensor holding one element's bytes.
  EXPECT_TRUE(shapeFromArray(scalar).empty());
  // A 0-d array: a scalar tensor, as IrStaticTensor(name, [], array, data type) takes it.
  const auto scalarTensor = tensorFromArr("w", &scalar);
  EXPECT_TRUE(scalarTensor->dims().empty());
  const std::vector<uint8_t> three{3, 0, 0, 0};
  // The bytes are compared raw: {3, 0, 0, 0} is int32 3 with its low byte first.
  EXPECT_TRUE(std::ranges::equal(scalarTensor->dataView(), three));

  const py::array objects = eval("np.array([1, 'a'], dtype=object)");
  // An object array holds references to Python objects rather than values, and is refused.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { tensorFromArr("w", &objects); }),
            "tensorFromArr: Arrays of Python objects cannot be taken as tensor data");

  const py::array values = eval("np.zeros((2, 3), dtype=np.float32)");
  EXPECT_EQ(errorText<std::invalid_argument>([&] {
              // Dims {3, 3} of float32 describe 9 × 4 = 36 bytes against the array's 2 × 3 × 4 =
              // 24.
              tensorFromArr("w", &values, {3, 3});
            }),
            "tensorFromArr: Dims [3, 3] of tensor w describe 36 bytes but the array holds 24");
  EXPECT_EQ(
      errorText<std::invalid_argument>([&] {
        // 65536 × 65536 × 4 = 2^34 bytes exceeds 32 bits, and the message states the limit instead
        // of printing a wrapped product.
        tensorFromArr("w", &values, {65536, 65536});
      }),
      "tensorFromArr: Dims [65536, 65536] of tensor w describe more than 4294967295 bytes but "
      "the array holds 24");

  // Broadcast views describe more than 32 bits without holding the memory; nothing is copied.
  const py::array wide = eval("np.broadcast_to(np.zeros(1, np.uint8), (2**32,))");
  // 2^32 is one past the largest 32-bit extent, so shapeFromArray refuses before any byte size is
  // taken; tensorFromArr gives the same text, and intakeArray the same with its caller's prefix.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { shapeFromArray(wide); }),
            "shapeFromArray: Extent 4294967296 of axis 0 does not fit in 32 bits");
  EXPECT_EQ(errorText<std::invalid_argument>([&] { tensorFromArr("w", &wide); }),
            "shapeFromArray: Extent 4294967296 of axis 0 does not fit in 32 bits");
  EXPECT_EQ(errorText<std::invalid_argument>([&] { intakeArray(wide, "take"); }),
            "take: Extent 4294967296 of axis 0 does not fit in 32 bits");
  const py::array big = eval("np.broadcast_to(np.zeros(1, np.float32), (2**30 + 1,))");
  // Each extent fits in 32 bits, but (2^30 + 1) × 4 = 4294967300 bytes does not, so the byte total
  // is checked apart from the extents.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { tensorFromArr("w", &big); }),
            "tensorFromArr: Array data of 4294967300 bytes do not fit in 32 bits");
}

TEST(ArrayByteSize, OnlyWholeBlocks) {
  const py::array block = eval("np.arange(6, dtype=np.int16)");
  // A contiguous array gives its byte size, 6 × 2 = 12, and its own data pointer, so nothing is
  // copied.
  const auto [size, data] = arrayByteSize(block);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(data, block.data());
  const py::array view = eval("np.arange(6, dtype=np.int16)[::2]");
  // A strided view has no single contiguous block to point at and is refused.
  EXPECT_THROW(arrayByteSize(view), std::invalid_argument);
}

// The transform made from the dictionary, or its refusal line on standard output.
struct TransformCase {
  TransformType kind;
  const char* params;
  const char* line;             // "" when a transform is made
  std::vector<uint32_t> shape;  // Reshape / Transpose contents
  const char* castType;         // Cast contents
};

TEST(CreateTransform, FromDictionaries) {
  using enum TransformType;
  // Each kind reads only its own key and needs a particular Python type: a tuple shape, an integer
  // datatype or a string perm is refused, while the extra key 'other' is ignored.
  const std::vector<TransformCase> cases = {
      {TRANSFORM_CAST, "{'datatype': 'float16', 'other': 1}", "", {}, "float16"},
      {TRANSFORM_CAST, "{}", "Cast Transform does not contain datatype attribute", {}, ""},
      {TRANSFORM_CAST, "{'datatype': 5}", "Invalid datatype value in Cast Transform", {}, ""},
      {TRANSFORM_RESHAPE, "{'shape': [1, 2]}", "", {1, 2}, ""},
      {TRANSFORM_RESHAPE, "{'shape': (1, 2)}", "Invalid shape value in Reshape Transform", {}, ""},
      {TRANSFORM_RESHAPE, "{}", "Reshape Transform does not contain shape attribute", {}, ""},
      {TRANSFORM_TRANSPOSE, "{'perm': [1, 0]}", "", {1, 0}, ""},
      {TRANSFORM_TRANSPOSE, "{'perm': 'ab'}", "Invalid perm value in Transpose Transform", {}, ""},
      {TRANSFORM_TRANSPOSE, "{}", "Transpose Transform does not contain perm attribute", {}, ""},
      {TRANSFORM_UNKNOWN,
       "{}",
       "Encountered unsupported Transform type and cannot be tracked",
       {},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    const py::dict params = eval(c.params);
    // Refusals are printed rather than thrown, so standard output is captured around each call.
    testing::internal::CaptureStdout();
    std::shared_ptr<BaseTransform> transform;
    // An unexpected exception becomes a failure here so that GetCapturedStdout still runs and the
    // capture ends.
    try {
      transform = createTransform(c.kind, params);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    const std::string output = testing::internal::GetCapturedStdout();
    if (*c.line != '\0') {
      // A refused dictionary prints one line with the function's prefix and yields nullptr.
      EXPECT_EQ(output, std::string("createTransform: ") + c.line + "\n");
      EXPECT_EQ(transform, nullptr);
      continue;
    }
    EXPECT_EQ(output, "");
    if (auto* cast = dynamic_cast<CastTransform*>(transform.get())) {
      EXPECT_EQ(cast->toDtype, c.castType);
    } else if (auto* reshape = dynamic_cast<ReshapeTransform*>(transform.get())) {
      EXPECT_EQ(c.kind, TRANSFORM_RESHAPE);
      EXPECT_EQ(reshape->shape, c.shape);
    } else if (auto* transpose = dynamic_cast<TransposeTransform*>(transform.get())) {
      EXPECT_EQ(c.kind, TRANSFORM_TRANSPOSE);
      EXPECT_EQ(transpose->perm, c.shape);
    } else {
      ADD_FAILURE() << "no transform";
    }
  }
  // A list element that is not an unsigned 32-bit integer fails the conversion.
  const py::dict negative = eval("{'shape': [1, -1]}");
  // A negative element is not refused with a printed line: converting the list to unsigned
  // integers throws py::cast_error out of createTransform.
  EXPECT_THROW(createTransform(TransformType::TRANSFORM_RESHAPE, negative), py::cast_error);
}

}  // namespace
