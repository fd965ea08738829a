/*
 * A single process-wide ValidationContext keeps, under one mutex, the log handle, a quiet flag,
 * the accumulated message text, and the name and index of the item being validated. startSection
 * and startItem clear the message and move the index as validation walks the sections and their
 * items. logValidationMessage sends each message to the logger for the stored handle when its
 * level is high enough, and it appends the text to the context's message unless the context is
 * quiet. The remaining functions are stateless helpers for op configs, tensors and strings.
 */
#include "Operations/ValidationCommonUtil.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "platform/log/LoggerRegistry.hpp"

namespace {

// Every log call reports this fixed file and line, whatever validator raised the message.
constexpr const char* kSourceFile = "Core/Validation/src/Operations/ValidationCommonUtil";
constexpr int kSourceLine = 110;

template <class T>
std::string joinValues(const std::vector<T>& values) {
  std::ostringstream out;
  // This precision limits floats to 3 significant digits, so 1.23456 prints as 1.23. Integers
  // print in full.
  out.precision(3);
  out << "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out << ", ";
    out << values[i];
  }
  out << "]";
  return out.str();
}

}  // namespace

ValidationContext& ValidationContext::instance() {
  // The static is built once, on first use. Every caller shares the same context.
  static ValidationContext context;
  return context;
}

uint64_t ValidationContext::getLogHandle() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_logHandle;
}

void ValidationContext::setLogHandle(uint64_t handle) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_logHandle = handle;
}

void ValidationContext::appendMessage(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_message += text;
}

void ValidationContext::setQuiet(bool quiet) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_quiet = quiet;
}

// When not quiet, every level counts as heard. When quiet, a level is heard only if a logger
// exists for the stored handle and its level is at least `level`. The logger lookup runs outside
// the lock.
bool ValidationContext::isHeard(int32_t level) {
  uint64_t handle = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_quiet) return true;
    handle = m_logHandle;
  }
  const std::shared_ptr<zil::log::Logger> logger = zil::log::getLogger(handle);
  return logger && logger->logLevel() >= level;
}

void ValidationContext::appendFormatted(const char* format, va_list args) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_quiet) return;
  // Formatted straight onto the end of the message, whose storage is kept across clears: one
  // pass when the text fits the spare room, a second only when it does not.
  constexpr size_t kRoom = 256;
  const size_t start = m_message.size();
  m_message.resize(start + kRoom);
  va_list copy;
  va_copy(copy, args);
  // The terminating NUL may take the place of the string's own terminator.
  const int length = std::vsnprintf(m_message.data() + start, kRoom + 1, format, copy);
  va_end(copy);
  // On a formatting error, the reserved room is removed again and nothing is appended.
  if (length < 0) {
    m_message.resize(start);
    return;
  }
  const auto size = static_cast<size_t>(length);
  m_message.resize(start + size);
  // When the text is longer than the room, for example 300 characters, the first pass wrote only
  // 256 of them. The string now has room for all 300, so a second pass writes the full text.
  if (size > kRoom) {
    // The first copy has been consumed, so the second pass needs a fresh copy of `args`.
    va_copy(copy, args);
    std::vsnprintf(m_message.data() + start, size + 1, format, copy);
    va_end(copy);
  }
}

const std::string& ValidationContext::message() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_message;
}

void ValidationContext::clearMessage() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_message.clear();
}

const char* const& ValidationContext::sectionName() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_sectionName;
}

void ValidationContext::setSectionName(const char* name) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_sectionName = name;
}

const int32_t& ValidationContext::index() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_index;
}

void ValidationContext::incrementIndex() {
  std::lock_guard<std::mutex> lock(m_lock);
  ++m_index;
}

void ValidationContext::resetIndex() {
  std::lock_guard<std::mutex> lock(m_lock);
  // An index of -1 means the next startItem makes the first item index 0.
  m_index = -1;
}

void ValidationContext::setIndex(int32_t value) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_index = value;
}

void ValidationContext::startSection(const char* name) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_sectionName = name;
  m_index = -1;
  // Each section starts with an empty message.
  m_message.clear();
}

// Each item gets the next index and starts with an empty message.
void ValidationContext::startItem() {
  std::lock_guard<std::mutex> lock(m_lock);
  ++m_index;
  m_message.clear();
}

void logValidationMessage(int32_t level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  logValidationMessageV(level, format, args);
  va_end(args);
}

// `args` is used twice, once by the logger and once by appendFormatted, so the logger gets its own
// copy. Logging does not depend on the quiet flag.
void logValidationMessageV(int32_t level, const char* format, va_list args) {
  ValidationContext& context = ValidationContext::instance();
  std::shared_ptr<zil::log::Logger> logger = zil::log::getLogger(context.getLogHandle());
  if (logger && logger->logLevel() >= level) {
    va_list copy;
    va_copy(copy, args);
    logger->logv(static_cast<uint32_t>(level), kSourceFile, kSourceLine, format, copy);
    va_end(copy);
  }
  context.appendFormatted(format, args);
}

// The first pass measures the text without writing it. The second pass formats into a buffer one
// longer, for the NUL. An encoding error in either pass gives an empty string.
std::string formatString(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) return std::string();
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  va_list copy;
  va_copy(copy, args);
  const int written = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
  va_end(copy);
  if (written < 0) return std::string();
  return std::string(buffer.data(), static_cast<size_t>(length));
}

// A null name, a config of another version, or an empty or null param list gives null. With
// duplicate names the first match wins, and params with a null name are skipped.
const Zil_Param_t* getParamByName(const char* name, Zil_OpConfig_t opConfig) {
  if (name == nullptr || opConfig.version != ZIL_OP_CONFIG_VERSION_1 || opConfig.numParams == 0 ||
      opConfig.params == nullptr) {
    return nullptr;
  }
  for (uint32_t i = 0; i < opConfig.numParams; ++i) {
    const Zil_Param_t& param = opConfig.params[i];
    if (param.name != nullptr && std::strcmp(param.name, name) == 0) return &param;
  }
  return nullptr;
}

// A null tensor or null dimensions count as not empty, and so does rank 0. Any zero dimension
// makes the tensor empty.
bool hasNoElements(const Zil_Tensor_t* tensor) {
  if (tensor == nullptr || tensor->dimensions == nullptr) return false;
  for (uint32_t i = 0; i < tensor->rank; ++i) {
    if (tensor->dimensions[i] == 0) return true;
  }
  return false;
}

// Only tensors of memory type RAW expose their client buffer. Any other memory type gives null.
const void* getTensorRawData(const Zil_Tensor_t* tensor) {
  if (tensor == nullptr || tensor->memType != ZIL_TENSORMEMTYPE_RAW) return nullptr;
  return tensor->clientBuf.data;
}

// Returns the size of one element in bytes. Types not listed give 0.
uint32_t getTensorElementSize(const Zil_Tensor_t* tensor) {
  if (tensor == nullptr) return 0;
  switch (tensor->dataType) {
    case ZIL_DATATYPE_INT_8:
    case ZIL_DATATYPE_UINT_8:
    case ZIL_DATATYPE_SFIXED_POINT_8:
    case ZIL_DATATYPE_UFIXED_POINT_8:
    case ZIL_DATATYPE_BOOL_8:
      return 1;
    case ZIL_DATATYPE_INT_16:
    case ZIL_DATATYPE_UINT_16:
    case ZIL_DATATYPE_FLOAT_16:
    case ZIL_DATATYPE_BFLOAT_16:
    case ZIL_DATATYPE_SFIXED_POINT_16:
    case ZIL_DATATYPE_UFIXED_POINT_16:
      return 2;
    case ZIL_DATATYPE_INT_32:
    case ZIL_DATATYPE_UINT_32:
    case ZIL_DATATYPE_FLOAT_32:
    case ZIL_DATATYPE_SFIXED_POINT_32:
    case ZIL_DATATYPE_UFIXED_POINT_32:
      return 4;
    case ZIL_DATATYPE_INT_64:
    case ZIL_DATATYPE_UINT_64:
    case ZIL_DATATYPE_FLOAT_64:
      return 8;
    default:
      return 0;
  }
}

std::string vectorToString(const std::vector<uint32_t>& values) { return joinValues(values); }
std::string vectorToString(const std::vector<int32_t>& values) { return joinValues(values); }
std::string vectorToString(const std::vector<float>& values) { return joinValues(values); }

// Only version-2 tensors with a non-null flag array and nonzero rank can report dynamic
// dimensions.
bool hasDynamicDimensions(const Zil_Tensor_t* tensor) {
  if (tensor == nullptr || tensor->version != ZIL_TENSOR_VERSION_2 ||
      tensor->isDynamicDimensions == nullptr || tensor->rank == 0) {
    return false;
  }
  for (uint32_t i = 0; i < tensor->rank; ++i) {
    if (tensor->isDynamicDimensions[i] != 0) return true;
  }
  return false;
}

// An index at or beyond the rank gives false.
bool isDynamicDimension(const Zil_Tensor_t* tensor, uint32_t index) {
  return tensor != nullptr && tensor->version == ZIL_TENSOR_VERSION_2 &&
         tensor->isDynamicDimensions != nullptr && index < tensor->rank &&
         tensor->isDynamicDimensions[index] != 0;
}
