/*
 * Builds an IR graph for a converter front end: each method reads or changes the one shared graph
 * created in the constructor. Failed lookups raise errors prefixed with the calling method's name.
 * addConstant runs every check on the NumPy array before it touches the graph, then either copies
 * a scalar or lends the array's memory to a static tensor that keeps the array alive. The three
 * shape-inference methods build no op: they read one attribute from the dict, then ask the
 * matching op class or IrTensorShape for the output dims.
 */
#include "python/converter/PyGraphHelper.hpp"

#include <pybind11/stl.h>

#include <limits>
#include <span>
#include <stdexcept>

#include "ir/IrAttribute.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensorShape.hpp"
#include "ops/layout/ConcatOp.hpp"
#include "ops/layout/ReshapeOp.hpp"
#include "platform/DataTypeUtils.hpp"
#include "python/ir/PyTensorFunctions.hpp"
#include "python/shared/ArrayIntake.hpp"
#include "python/shared/BindingConversions.hpp"
#include "python/shared/NumpyTypes.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

constexpr const char* kAddConstant = "addConstant";

// Whether the dtype's elements are those of the data type: its own dtype, or the raw storage
// word the buffer map gives it (uint16 for FLOAT_16 and BFLOAT_16, ...).
bool holdsElementsOf(const py::dtype& dtype, Zil_DataType_t dataType) {
  // Only kind and item size are compared, not byte order, since addConstant has already required
  // native order; an int32 array matches any 4-byte signed-integer dtype.
  const auto same = [&dtype](const py::dtype& other) {
    return other.kind() == dtype.kind() && other.itemsize() == dtype.itemsize();
  };
  // A data type that has no NumPy dtype throws here; that only rules out this first match, so the
  // raw storage word is still tried.
  try {
    if (same(dataTypeToNumpyDtype(dataType))) return true;
  } catch (const std::invalid_argument&) {
  }
  try {
    if (same(py::dtype(getNumpyType(dataType)))) return true;
  } catch (const std::runtime_error&) {
  }
  return false;
}

// Formats dims for error text: {2, 3} gives "[2, 3]" and {} gives "[]".
std::string dimsText(const std::vector<uint32_t>& dims) {
  std::string text = "[";
  for (size_t i = 0; i < dims.size(); ++i) text += (i == 0 ? "" : ", ") + std::to_string(dims[i]);
  return text + "]";
}

// Each infer method calls this after reading its attribute, so a missing or badly typed attribute
// is reported before an empty input_dims.
void requireInputShape(const PyGraphHelper::Shapes& inputDims, const char* method) {
  if (inputDims.empty()) {
    throwError<std::invalid_argument>(method, "input_dims holds no input shape");
  }
}

}  // namespace

// The graph is held by shared_ptr, so callers that take it through getGraph can keep it after the
// helper is gone.
PyGraphHelper::PyGraphHelper(const std::string& name) : graph(std::make_shared<IrGraph>(name)) {}

// Shared lookup for getTensorShape and getTensorDtype; the method name becomes the prefix of the
// error text.
std::shared_ptr<IrTensor> PyGraphHelper::requireTensor(const char* method,
                                                       const std::string& name) const {
  auto tensor = graph->getTensor(name);
  if (!tensor) throwError(method, "Tensor ", name, " does not exist in the graph");
  return tensor;
}

std::vector<uint32_t> PyGraphHelper::getTensorShape(const std::string& name) const {
  return requireTensor("getTensorShape", name)->dims();
}

std::string PyGraphHelper::getTensorDtype(const std::string& name) const {
  return getNumpyType(requireTensor("getTensorDtype", name)->dataType());
}

py::array PyGraphHelper::getConstant(const std::string& name) const {
  // Only static tensors are found here, so the name of an input or op output also raises.
  const auto tensor = graph->getStaticTensor(name);
  if (!tensor) throwError("getConstant", "Tensor ", name, " is not a constant of the graph");
  return staticTensorToNumpy(tensor);
}

void PyGraphHelper::addGraphInput(const std::string& name, const std::vector<uint32_t>& dims,
                                  const std::string& dataType) {
  graph->addTensor(std::make_shared<IrTensor>(
      name, dims, dataTypeFromString(dataType), AxisFormat::NOT_YET_DEFINED,
      AxisFormat::NOT_YET_DEFINED, IR_TENSOR_TYPE_APP_WRITE, std::vector<uint32_t>{}));
}

// A name that fails part-way leaves the tensors before it already APP_READ.
void PyGraphHelper::setGraphOutput(const std::vector<std::string>& names) {
  for (const auto& name : names) {
    const auto tensor = graph->getTensor(name);
    if (!tensor) {
      throwError("setGraphOutput", "Tensor name: ", name,
                 " does not exist in graph. It can not be set as graph output.");
    }
    tensor->setTensorType(IR_TENSOR_TYPE_APP_READ);
  }
}

void PyGraphHelper::addConstant(const std::string& name, const std::vector<uint32_t>& dims,
                                const py::array& data, const std::string& dataTypeText) {
  const Zil_DataType_t dataType = dataTypeFromString(dataTypeText);
  // Object arrays hold pointers rather than element bytes, so their memory cannot be the tensor's
  // data.
  if (holdsObjects(data.dtype()) || !hasIntakeLayout(data)) {
    throwError<std::invalid_argument>(
        kAddConstant, "The array of constant ", name,
        " is not one C-contiguous, aligned block in native byte order");
  }
  // Types without a storage size (UNDEFINED, STRING) take no bytes from the array.
  const auto storageBytes =
      static_cast<uint64_t>(std::max<int64_t>(0, dataTypeStorageBytes(dataType)));
  // A data type of storage size 0 skips the dtype match, since no bytes are read from the array.
  if (storageBytes != 0 && !holdsElementsOf(data.dtype(), dataType)) {
    throwError<std::invalid_argument>(
        kAddConstant, "An array of dtype ", py::str(py::handle(data.dtype())).cast<std::string>(),
        " cannot hold the ", dataTypeText, " data of constant ", name);
  }
  const auto elements = static_cast<uint64_t>(data.size());
  // Empty dims skip the count check, so an array of any size is accepted with no dims.
  if (!dims.empty()) {
    uint64_t counted = 1;
    bool fits = true;
    // The product is built in 64 bits and stops at the first overflow; dims {2, 3} give 6 and
    // match a 6-element array but not a 5-element one.
    for (uint32_t extent : dims) fits = fits && !__builtin_mul_overflow(counted, extent, &counted);
    if (!fits || counted != elements) {
      throwError<std::invalid_argument>(kAddConstant, "Dims ", dimsText(dims), " of constant ",
                                        name, " do not count the array's ", elements, " elements");
    }
  }
  // One million 4-byte elements give 4,000,000 bytes; the limit is 4,294,967,295.
  const uint64_t byteCount = elements * storageBytes;
  if (byteCount > std::numeric_limits<uint32_t>::max()) {
    throwError<std::invalid_argument>(kAddConstant, "Constant ", name, " of ", byteCount,
                                      " bytes does not fit in 32 bits");
  }
  // Empty dims with more than one element do not take this path: they get a borrowing tensor with
  // no dims.
  if (dims.empty() && elements == 1) {
    // A scalar (a 0-d array) is copied, as IrStaticTensor(name, [], array, data type) takes it.
    graph->addTensor(
        copiedStaticTensor(name, dims, static_cast<uint32_t>(byteCount), data.data(), dataType));
    return;
  }
  // The tensor itself holds a buffer view of the array: the memory stays valid (and the array
  // cannot be resized) for as long as the tensor borrows it.
  PyObject* view = PyMemoryView_FromObject(data.ptr());
  // A null result means Python already has an error set; rethrowing passes that error on
  // unchanged.
  if (view == nullptr) throw py::error_already_set();
  // reinterpret_steal takes over the new reference, so the view is released only when keepAlive
  // is.
  auto keepAlive = keepAliveOf(py::reinterpret_steal<py::object>(view));
  graph->addTensor(std::make_shared<IrStaticTensor>(
      name, dims, static_cast<uint32_t>(byteCount), data.data(), dataType,
      AxisFormat::NOT_YET_DEFINED, AxisFormat::NOT_YET_DEFINED, true, IR_TENSOR_TYPE_STATIC,
      std::vector<uint32_t>{}, std::move(keepAlive)));
}

// The axis-order argument is not read by any of the three infer methods.
PyGraphHelper::Shapes PyGraphHelper::inferConcatOutputShapes(
    const Shapes& inputDims, const py::dict& attributes,
    const std::shared_ptr<AxisOrder>& /*axisOrder*/) const {
  constexpr const char* kMethod = "inferConcatOutputShapes";
  const auto axis = attributes["axis"].cast<uint32_t>();
  requireInputShape(inputDims, kMethod);
  std::vector<IrTensorShape> shapes;
  shapes.reserve(inputDims.size());
  for (const auto& dims : inputDims) shapes.emplace_back(dims);
  // Each input's dims become an IrTensorShape; only the first inferred output is returned, wrapped
  // as a one-entry list.
  return {ops::ConcatOp::inferOutputTensorShapes(shapes, axis).at(0).dims()};
}

PyGraphHelper::Shapes PyGraphHelper::inferReshapeOutputShapes(
    const Shapes& inputDims, const py::dict& attributes,
    const std::shared_ptr<AxisOrder>& /*axisOrder*/) const {
  // The shape is read as signed int32, so negative entries reach ReshapeOp.
  const auto shape = attributes["shape"].cast<std::vector<int32_t>>();
  requireInputShape(inputDims, "inferReshapeOutputShapes");
  return ops::ReshapeOp::inferOutputShapes(inputDims, shape);
}

PyGraphHelper::Shapes PyGraphHelper::inferTransposeOutputShapes(
    const Shapes& inputDims, const py::dict& attributes,
    const std::shared_ptr<AxisOrder>& /*axisOrder*/) const {
  const auto perm = attributes["perm"].cast<std::vector<uint32_t>>();
  requireInputShape(inputDims, "inferTransposeOutputShapes");
  // Only the first input shape is used; any further ones are ignored.
  return {IrTensorShape(inputDims.front()).permute(std::span<const uint32_t>(perm)).dims()};
}

}  // namespace modeltools::irgraph_wrapper_api
