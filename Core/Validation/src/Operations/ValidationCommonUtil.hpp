// Common ground of the validation library: the process-wide message context, the function
// through which every check reports, and small readers of the runtime's op-config records.
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "Operations/ValidationStatus.hpp"
#include "zil/ZilOpConfigRecords.hpp"

// Message levels (the logger's): 1 error, 2 warning, 4 verbose progress lines, 5 debug.
inline constexpr int32_t kValidationLevelError = 1;
inline constexpr int32_t kValidationLevelWarning = 2;
inline constexpr int32_t kValidationLevelVerbose = 4;
inline constexpr int32_t kValidationLevelDebug = 5;

// The one record of the validation in progress: the current section ("Input", "Param" or
// "Output") and item index within it, the logger that messages go to and the text of the
// messages logged since the last clearing. Each accessor holds the lock for its own duration
// only; references are read without it. Validations run one at a time.
class ValidationContext {
 public:
  static ValidationContext& instance();

  uint64_t getLogHandle();
  void setLogHandle(uint64_t handle);

  // Appends the printf-style text of format and args, formatted once; nothing while quiet.
  void appendFormatted(const char* format, va_list args);
  // While quiet, messages reach the logger only and the message text is left alone: for a caller
  // that needs only the verdict (and validates again, not quiet, to learn why it failed).
  void setQuiet(bool quiet);
  // Whether a message of the level leaves a trace: always unless quiet; while quiet, when the
  // context's logger takes that level.
  bool isHeard(int32_t level);
  void appendMessage(const std::string& text);
  const std::string& message();
  void clearMessage();

  // The pointer to the static text is stored, not a copy.
  const char* const& sectionName();
  void setSectionName(const char* name);

  const int32_t& index();
  void incrementIndex();
  // Sets the index to -1, so that the next item of a section is numbered 0.
  void resetIndex();
  void setIndex(int32_t value);

  // The steps that open a section (section name, index -1, cleared message) and an item (index
  // + 1, cleared message), each under one lock.
  void startSection(const char* name);
  void startItem();

 private:
  ValidationContext() = default;

  int32_t m_index = 0;
  const char* m_sectionName = nullptr;
  uint64_t m_logHandle = 0;
  std::string m_message;
  bool m_quiet = false;
  std::mutex m_lock;
};

// Offers the message to the context's logger when its level allows, and always appends the
// formatted text to the context's message.
void logValidationMessage(int32_t level, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void logValidationMessageV(int32_t level, const char* format, va_list args);

// The printf-formatted text; empty when formatting fails. Reads a copy of args.
std::string formatString(const char* format, va_list args);

// The first parameter named `name`, or null (also for a version other than 1, no parameters,
// or a null parameter array). Parameters without a name never match.
const Zil_Param_t* getParamByName(const char* name, Zil_OpConfig_t opConfig);

// The client buffer's data when the memory type is ZIL_TENSORMEMTYPE_RAW, else null.
const void* getTensorRawData(const Zil_Tensor_t* tensor);

// Whether the tensor holds no element: a dimension of 0 (a rank-0 tensor holds one). Such a
// tensor needs no data.
bool hasNoElements(const Zil_Tensor_t* tensor);

// Whole bytes per element of the tensor's data type; 0 for sub-byte, STRING, UNDEFINED and
// unknown codes.
uint32_t getTensorElementSize(const Zil_Tensor_t* tensor);

// "[a, b, c]"; floats print with at most 3 significant digits.
std::string vectorToString(const std::vector<uint32_t>& values);
std::string vectorToString(const std::vector<int32_t>& values);
std::string vectorToString(const std::vector<float>& values);

// A tensor has dynamic dimensions when it is version 2, keeps flags, has a non-zero rank and
// one of its first `rank` flags is set.
bool hasDynamicDimensions(const Zil_Tensor_t* tensor);
// Dimension `index` is dynamic when the tensor is version 2, keeps flags and flag `index` is
// set. An index at or past the rank is never dynamic.
bool isDynamicDimension(const Zil_Tensor_t* tensor, uint32_t index);

// The one float-to-integer conversion of the library: truncates toward zero and saturates to the
// range of Int; NaN gives 0 (never undefined behaviour). Float rules themselves must fail on NaN.
template <class Int>
Int saturatingFloatToInt(float value) {
  if (std::isnan(value)) return 0;
  const double wide = value;
  if (wide <= static_cast<double>(std::numeric_limits<Int>::min())) {
    return std::numeric_limits<Int>::min();
  }
  if (wide >= static_cast<double>(std::numeric_limits<Int>::max())) {
    return std::numeric_limits<Int>::max();
  }
  return static_cast<Int>(wide);
}

// The value a message prints for a float through "%d".
inline int32_t floatToPrintableInt(float value) { return saturatingFloatToInt<int32_t>(value); }

// Dimension arithmetic is taken whole in 64 bits, so that a sum or product past 32 bits never
// wraps into a value that a 32-bit dimension matches. Products hold at 2^64 - 1 above it.
inline uint64_t saturatingProduct(uint64_t a, uint64_t b) {
  if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) {
    return std::numeric_limits<uint64_t>::max();
  }
  return a * b;
}
// The value a message prints for such a dimension through "%u": past 32 bits (which no
// dimension matches) it shows as 4294967295.
inline uint32_t shownDimension(uint64_t value) {
  return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(value);
}
