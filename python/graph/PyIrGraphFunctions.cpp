#include "python/graph/PyIrGraphFunctions.hpp"

#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <utility>

#include "ir/IrStaticTensor.hpp"
#include "platform/DataTypeUtils.hpp"
#include "python/ir/PyTensorFunctions.hpp"
#include "python/shared/ArrayIntake.hpp"
#include "python/shared/BindingConversions.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

// The number of bytes at the end of [begin, end) that start a UTF-8 sequence which the range
// does not complete; they wait for the rest of the sequence.
size_t incompleteUtf8Tail(const char* begin, const char* end) {
  const auto size = static_cast<size_t>(end - begin);
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(*(end - back));
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

StdoutToPython::Buffer::Buffer() {
  setp(data_.data(), data_.data() + data_.size() - 1);  // one place left for overflow's char
}

StdoutToPython::Buffer::~Buffer() {
  // Detached buffers hold no text and no Python object.
  if (out_) detach();
}

void StdoutToPython::Buffer::attach(py::object out, std::streambuf* fallback) {
  out_ = std::move(out);
  fallback_ = fallback;
  resolved_ = false;
}

void StdoutToPython::Buffer::detach() {
  send(true);
  // Released with the interpreter lock, which every caller holds.
  write_ = py::object();
  flush_ = py::object();
  out_ = py::object();
  resolved_ = false;
}

int StdoutToPython::Buffer::overflow(int c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  send(false);
  return traits_type::not_eof(c);
}

int StdoutToPython::Buffer::sync() {
  send(false);
  return 0;
}

void StdoutToPython::Buffer::resolve() {
  resolved_ = true;
  write_ = py::getattr(out_, "write", py::none());
  flush_ = py::getattr(out_, "flush", py::none());
}

void StdoutToPython::Buffer::send(bool all) noexcept {
  char* const begin = pbase();
  char* const end = pptr();
  const size_t keep = all ? 0 : incompleteUtf8Tail(begin, end);
  const auto size = static_cast<size_t>(end - begin) - keep;
  if (size > 0) {
    py::gil_scoped_acquire gil;
    try {
      if (!resolved_) resolve();
    } catch (py::error_already_set& error) {
      error.discard_as_unraisable(out_);
    } catch (...) {
    }
    if (write_.is_none()) {
      fallback_->sputn(begin, static_cast<std::streamsize>(size));
    } else {
      try {
        PyObject* text = PyUnicode_DecodeUTF8(begin, static_cast<py::ssize_t>(size), "replace");
        if (text == nullptr) throw py::error_already_set();
        write_(py::reinterpret_steal<py::str>(text));
        if (!flush_.is_none()) flush_();
      } catch (py::error_already_set& error) {
        // Python's way for an error that cannot be raised where it happens.
        error.discard_as_unraisable(write_);
      } catch (...) {
        // The text is lost; the writing C++ code goes on.
      }
    }
  }
  std::memmove(begin, end - keep, keep);
  setp(begin, data_.data() + data_.size() - 1);
  pbump(static_cast<int>(keep));
}

thread_local bool StdoutToPython::threadBufferInUse_ = false;

StdoutToPython::Buffer& StdoutToPython::threadBuffer() {
  static thread_local Buffer buffer;
  return buffer;
}

namespace {

// sys.stdout as it is now (a new reference), or null. The sys module's dictionary and the key
// are kept from the first call, so each call is one look-up, without making a key.
PyObject* currentStdout() {
  static PyObject* const sys = PyImport_ImportModule("sys");
  static PyObject* const names = sys != nullptr ? PyModule_GetDict(sys) : nullptr;
  static PyObject* const key = PyUnicode_InternFromString("stdout");
  if (names == nullptr || key == nullptr) {
    PyErr_Clear();
    return nullptr;
  }
  PyObject* out = PyDict_GetItemWithError(names, key);
  if (out == nullptr) {
    PyErr_Clear();
    return nullptr;
  }
  Py_INCREF(out);
  return out;
}

}  // namespace

StdoutToPython::StdoutToPython() {
  const auto out = py::reinterpret_steal<py::object>(currentStdout());
  if (!out || out.is_none()) return;
  if (threadBufferInUse_) {
    active_ = &own_.emplace();
  } else {
    threadBufferInUse_ = true;
    active_ = &threadBuffer();
  }
  active_->attach(out, std::cout.rdbuf());
  previous_ = std::cout.rdbuf(active_);
}

StdoutToPython::~StdoutToPython() {
  if (active_ == nullptr) return;
  std::cout.rdbuf(previous_);
  active_->detach();  // sends what is left
  if (!own_) threadBufferInUse_ = false;
}

void addStaticTensor(IrGraph& graph, const std::string& name, const py::array& data,
                     Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType, bool copyData,
                     bool quantizable, const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                     AxisFormat srcAxisFormat) {
  const ArrayIntake intake = intakeArray(data, "addStaticTensor");
  if (dataType == ZIL_DATATYPE_UNDEFINED) dataType = intake.dataType;
  // Only the caller's own bytes are lent; when the intake had to make a copy, the tensor copies.
  const bool borrow = !copyData && intake.array.is(data);
  auto tensor = std::make_shared<IrStaticTensor>(
      name, intake.dims, intake.byteSize, intake.data(), dataType, unquantizedDataType, quantizable,
      quantInfo, axisFormat, srcAxisFormat, borrow, IR_TENSOR_TYPE_STATIC, false,
      std::vector<uint32_t>{}, nullptr,
      borrow ? keepAliveOf(intake.array) : IrStaticTensor::KeepAlive{});
  graph.addTensor(tensor);
}

namespace {

// The value under key, or None when the key is absent.
py::object valueOf(const py::dict& dict, const char* key) {
  return dict.contains(key) ? py::object(dict[key]) : py::object(py::none());
}

std::shared_ptr<QuantParam> quantParamOf(const py::dict& dict) {
  if (!dict.contains("Type") || !dict.contains("Scale") || !dict.contains("Offset")) {
    throw std::runtime_error("QuantParam must contain 'Type', 'Scale', and 'Offset' fields");
  }
  auto param = std::make_shared<QuantParam>();
  param->type = py::cast<std::string>(dict["Type"]);
  param->scale = py::cast<double>(dict["Scale"]);
  param->offset = py::cast<int32_t>(dict["Offset"]);
  return param;
}

UserCustomIOEntry customIOEntry(py::handle item) {
  if (!py::isinstance<py::dict>(item)) {
    throw std::runtime_error("CustomIO entry must be a dictionary");
  }
  const auto dict = py::reinterpret_borrow<py::dict>(item);
  UserCustomIOEntry entry;
  const py::object ioName = valueOf(dict, "IOName");
  if (ioName.is_none()) throw std::runtime_error("CustomIO entry must contain 'IOName' field");
  entry.ioName = py::cast<std::string>(ioName);

  const py::object dataType = valueOf(dict, "Datatype");
  if (!dataType.is_none())
    entry.dataType = std::make_shared<std::string>(py::cast<std::string>(dataType));

  const py::object quantParam = valueOf(dict, "QuantParam");
  if (!quantParam.is_none()) {
    if (!py::isinstance<py::dict>(quantParam)) {
      throw std::runtime_error("QuantParam must be a dictionary");
    }
    if (!entry.dataType) entry.dataType = std::make_shared<std::string>("uint8");
    entry.quantParam = quantParamOf(py::reinterpret_borrow<py::dict>(quantParam));
  }

  const py::object optional = valueOf(dict, "Optional");
  entry.optional = !optional.is_none() && py::cast<bool>(optional);
  return entry;
}

}  // namespace

std::vector<UserCustomIOEntry> customIOEntries(const py::list& entries) {
  // A snapshot of the items: the conversions below may run Python code that changes the list.
  const py::tuple items(entries);
  std::vector<UserCustomIOEntry> result;
  result.reserve(items.size());
  for (py::handle item : items) result.push_back(customIOEntry(item));
  return result;
}

void setUserCustomIO(IrGraph& graph, const py::list& entries) {
  graph.setUserCustomIOEntries(customIOEntries(entries));
}

bool trackTransform(TransformManager& manager, TransformType kind, const py::dict& params) {
  std::shared_ptr<BaseTransform> transform = createTransform(kind, params);
  if (!transform) return false;
  manager.addTransform(transform);
  return true;
}

}  // namespace modeltools::irgraph_wrapper_api
