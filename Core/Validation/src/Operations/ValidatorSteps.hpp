// The steps of the per-op validator protocol, so that a validator reads as straight-line calls in
// the order of its rules:
//
//   ValidatorSteps v(opConfig);
//   v.opType(zil_op_type::Cast);
//   v.section(ValidationSection::Input).count(1).mandatory(0).rankNonZero();
//   v.section(ValidationSection::Param).count(0);
//   v.section(ValidationSection::Output).count(1).mandatory(0);
//   v.sameShape(v.in(0), v.out(0));
//   return v.result();
//
// The first broken rule logs its level-1 message and makes the result 3110; every later step is
// then skipped, so a validator needs no early returns. A step's arguments are still evaluated,
// which is why every reader here is safe on anything absent: in()/out() give null past the
// count, dim() gives 0 past the rank, values() read only what the buffer holds.
//
// The current item is the tensor or parameter announced last (mandatory(), optional(),
// mandatoryParam(), optionalParam()); rank, data-type, scalar, tensor-param, value and data
// steps apply to it, and are skipped while it is an absent optional item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Operations/ValidationCommonUtil.hpp"

enum class ValidationSection { Input, Param, Output };

// The protocol's own message texts, for validators that log them outside a step.
namespace protocol_text {
inline constexpr char kReceivedNullMandatory[] = "Received NULL for mandatory %s at index %u.\n";
inline constexpr char kIncorrectRank[] = "%s[%u] has incorrect Rank %u.\n";
inline constexpr char kIncorrectDatatype[] = "%s[%u] has incorrect Datatype 0x%x.\n";
inline constexpr char kIncorrectValue[] = "%s[%u] has incorrect Value %d.\n";
inline constexpr char kIncorrectOutputDimension[] =
    "Incorrect output dimension at index %u. Expected %u but got %u.\n";
inline constexpr char kNoDynamicDimensions[] = "Tensor does not have any dynamic dimensions. \n";
inline constexpr char kHasDatatype[] = "%s[%u] has Datatype 0x%x.\n";
}  // namespace protocol_text

// The data types of index tensors: INT_32 or UINT_32.
inline constexpr std::initializer_list<Zil_DataType_t> kIndexDataTypes = {ZIL_DATATYPE_INT_32,
                                                                          ZIL_DATATYPE_UINT_32};

// A dimension of a recomputed output shape with its dynamic flag.
struct ExpectedDimension {
  uint32_t size;
  bool dynamic;
};

// A bounds-checked view of a tensor's raw elements. Elements are copied out, so the buffer
// need not be aligned; an index past the element count reads as 0.
template <class T>
class TensorValues {
 public:
  TensorValues() = default;
  TensorValues(const void* data, size_t count)
      : m_data(static_cast<const unsigned char*>(data)), m_count(count) {}

  size_t size() const { return m_count; }
  T operator[](size_t i) const {
    T value{};
    if (m_data != nullptr && i < m_count) std::memcpy(&value, m_data + i * sizeof(T), sizeof(T));
    return value;
  }
  std::vector<T> toVector() const {
    std::vector<T> values(m_count);
    for (size_t i = 0; i < m_count; ++i) values[i] = (*this)[i];
    return values;
  }

 private:
  const unsigned char* m_data = nullptr;
  size_t m_count = 0;
};

// The only reader of tensor and tensor-parameter data: as many elements of elementSize bytes
// as the dimensions give. Missing data logs "Received NULL for mandatory %s at index %u.\n"
// (current section and index) and a buffer shorter than the dimensions need logs its own
// message; both give 3110. On success `data` and `count` describe the elements. A tensor without
// elements (a dimension of 0) reads as no elements, without looking at its buffer.
ValidationStatus readTensorData(const Zil_Tensor_t* tensor, size_t elementSize, const void*& data,
                                size_t& count);

template <class T>
ValidationStatus readTensorValues(const Zil_Tensor_t* tensor, TensorValues<T>& values) {
  const void* data = nullptr;
  size_t count = 0;
  ValidationStatus status = readTensorData(tensor, sizeof(T), data, count);
  values = status == kValidationSuccess ? TensorValues<T>(data, count) : TensorValues<T>();
  return status;
}

class ValidatorSteps {
 public:
  explicit ValidatorSteps(const Zil_OpConfig_t* opConfig);

  // ---- Outcome ----------------------------------------------------------------------------------
  bool ok() const { return m_status == kValidationSuccess; }
  explicit operator bool() const { return ok(); }
  ValidationStatus result() const { return m_status; }

  // ---- Safe readers -----------------------------------------------------------------------------
  // Counts and arrays read as 0 and absent unless the op config is version 1.
  uint32_t numInputs() const;
  uint32_t numParams() const;
  uint32_t numOutputs() const;
  const char* opTypeName() const;  // null when absent
  // The tensor at a position, null when past the count or the array is absent.
  const Zil_Tensor_t* in(uint32_t position) const;
  const Zil_Tensor_t* out(uint32_t position) const;
  // Present: not null and not of type ZIL_TENSOR_TYPE_NULL.
  static bool isPresent(const Zil_Tensor_t* tensor);
  // Sparse: version 2 or later with the sparse data format.
  static bool isSparse(const Zil_Tensor_t* tensor);
  static uint32_t rankOf(const Zil_Tensor_t* tensor);
  // ZIL_DATATYPE_UNDEFINED for an absent tensor.
  static Zil_DataType_t dataTypeOf(const Zil_Tensor_t* tensor);
  // Dimension `index`, 0 when the tensor, its dimensions or the index is absent.
  static uint32_t dim(const Zil_Tensor_t* tensor, uint32_t index);
  static std::vector<uint32_t> dims(const Zil_Tensor_t* tensor);
  // Product of the dimensions in 64 bits (saturatingProduct); 1 for rank 0.
  static uint64_t dimProduct(const Zil_Tensor_t* tensor);
  // One flag per dimension (1 where dynamic); all 0 unless the tensor has dynamic dimensions.
  static std::vector<uint32_t> dynamicFlags(const Zil_Tensor_t* tensor);
  // `values` aligned at the back to `length` entries by prefixing `fill` (unchanged when it is
  // already as long): the alignment of shapes (fill 1) and of dynamic flags (fill 0) in
  // broadcasting.
  static std::vector<uint32_t> alignBack(std::vector<uint32_t> values, size_t length,
                                         uint32_t fill);
  // The dimensions aligned at the back to `rank` entries with leading 1s.
  static std::vector<uint32_t> alignedDims(const Zil_Tensor_t* tensor, uint32_t rank);
  // The context's current section name and index, as messages print them.
  static const char* sectionName();
  static uint32_t index();

  // ---- 1. Op-type check -------------------------------------------------------------------------
  // Clears the message, logs the verbose op-type line and compares the names.
  ValidatorSteps& opType(const char* expected);

  // ---- 2. Section start and 3. count checks -----------------------------------------------------
  ValidatorSteps& section(ValidationSection section);
  ValidatorSteps& count(uint32_t expected);
  ValidatorSteps& countBetween(uint32_t low, uint32_t high);
  ValidatorSteps& countIn(std::initializer_list<uint32_t> allowed);
  uint32_t sectionCount() const;

  // ---- 4. Mandatory and 5. optional tensors of the current section ------------------------------
  ValidatorSteps& mandatory(uint32_t position);
  // Announces the tensor only when it is present (below the count and not of type NULL).
  ValidatorSteps& optional(uint32_t position);
  // Whether the current item exists (false after an absent optional item).
  bool present() const { return m_present; }
  const Zil_Tensor_t* tensor() const { return m_tensor; }

  // ---- 6. Rank and 7. data type of the current tensor -------------------------------------------
  ValidatorSteps& rank(uint32_t expected);
  ValidatorSteps& rankNonZero();
  ValidatorSteps& rankBetween(uint32_t low, uint32_t high);
  ValidatorSteps& dataType(std::initializer_list<Zil_DataType_t> accepted);
  // A level-2 warning (never a failure) when the type is not among the usual ones.
  ValidatorSteps& dataTypeWarning(std::initializer_list<Zil_DataType_t> usual);

  // ---- 8. Parameters ----------------------------------------------------------------------------
  ValidatorSteps& mandatoryParam(const char* name);
  ValidatorSteps& optionalParam(const char* name);
  // An optional param checked under the current index: when present it is counted as found and
  // becomes the current item, without a new index, a cleared message or its verbose line.
  ValidatorSteps& unannouncedParam(const char* name);
  const Zil_Param_t* param() const { return m_param; }
  // The scalar-param check: a scalar of the given data type (any data type without one).
  ValidatorSteps& scalar(Zil_DataType_t accepted);
  ValidatorSteps& scalar();
  // The tensor-param check; afterwards the current tensor is the parameter's tensor.
  ValidatorSteps& tensorParam();
  // Scalar values of the current parameter, or the fallback when it is absent or not a scalar.
  uint32_t u32(uint32_t fallback = 0) const;
  int32_t i32(int32_t fallback = 0) const;
  bool boolean(bool fallback = false) const;
  float f32(float fallback = 0.0f) const;
  // The current tensor's elements through the bounded reader; empty once a step has failed.
  template <class T>
  TensorValues<T> values() {
    TensorValues<T> result;
    if (runs()) fold(readTensorValues(m_tensor, result));
    return result;
  }
  // The elements of a tensor read later than its own item (its messages name the current item).
  template <class T>
  TensorValues<T> valuesOf(const Zil_Tensor_t* tensor) {
    TensorValues<T> result;
    if (ok() && given(tensor)) fold(readTensorValues(tensor, result));
    return result;
  }
  // The value check of the current item: fails with the item's name and `shown` unless `valid`.
  ValidatorSteps& value(bool valid, int32_t shown);
  // The same for a float rule; NaN always fails and prints through floatToPrintableInt.
  ValidatorSteps& floatValue(float checked, bool valid);

  // ---- 9. Found-params check --------------------------------------------------------------------
  // `unannounced` counts parameters found without being announced.
  ValidatorSteps& foundParams(uint32_t unannounced = 0);
  // The same with a count of the validator's own, for params counted but not announced.
  ValidatorSteps& foundParamsTotal(uint32_t found);
  uint32_t paramsFound() const { return m_paramsFound; }

  // ---- 10. Same data type, same rank and 11. same shape of two tensors --------------------------
  ValidatorSteps& sameDataType(const Zil_Tensor_t* a, const Zil_Tensor_t* b);
  ValidatorSteps& sameRank(const Zil_Tensor_t* a, const Zil_Tensor_t* b);
  ValidatorSteps& sameShape(const Zil_Tensor_t* a, const Zil_Tensor_t* b);
  // The static variant whatever the flags: ranks and every dimension compared.
  ValidatorSteps& sameStaticShape(const Zil_Tensor_t* a, const Zil_Tensor_t* b);

  // ---- 12. Output dimensions --------------------------------------------------------------------
  // When `sourceDynamic`, dimension `index` of `output` must be dynamic (dynamicDimension);
  // otherwise it must equal `expected`, else `message` (index, expected, found).
  ValidatorSteps& outputDimension(const Zil_Tensor_t* output, uint32_t index, uint32_t expected,
                                  bool sourceDynamic = false,
                                  const char* message = protocol_text::kIncorrectOutputDimension);
  // Dimension `index` of the tensor must be dynamic: version 2, flags kept, flag set.
  ValidatorSteps& dynamicDimension(const Zil_Tensor_t* tensor, uint32_t index);
  // Dimension `index` of the tensor must be static.
  ValidatorSteps& staticDimension(const Zil_Tensor_t* tensor, uint32_t index);
  // Dimension `index` must be dynamic when `dynamic`, else static.
  ValidatorSteps& dynamicLike(bool dynamic, const Zil_Tensor_t* tensor, uint32_t index);
  // Each dimension of `output`: where `expected` is dynamic it must be dynamic; elsewhere it must
  // be static and of the expected size, else `message` (index, expected, found).
  ValidatorSteps& expectedDimensions(const Zil_Tensor_t* output,
                                     const std::vector<ExpectedDimension>& expected,
                                     const char* message);
  // The tensor's dimensions must be `expected`, else `message` with both lists as printed by
  // vectorToString (found first).
  ValidatorSteps& dimensionsAre(const Zil_Tensor_t* tensor, const std::vector<uint32_t>& expected,
                                const char* message);

  // ---- Validator-specific rules -----------------------------------------------------------------
  // Level-1 failure with the validator's own message unless `condition` holds.
  ValidatorSteps& check(bool condition, const char* format, ...)
      __attribute__((format(printf, 3, 4)));
  ValidatorSteps& fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A failure without a message.
  ValidatorSteps& reject();
  ValidatorSteps& warn(const char* format, ...) __attribute__((format(printf, 2, 3)));
  ValidatorSteps& verbose(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  bool runs() const { return ok() && m_present; }
  void fold(ValidationStatus status);
  void errorV(const char* format, va_list args);
  void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Starts the next item of the section: index + 1 and a cleared message.
  void nextItem();
  // Makes the current item absent.
  ValidatorSteps& absentItem();
  const Zil_Param_t* findParam(const char* name) const;
  void announceTensor(const Zil_Tensor_t* tensor);
  void announceParam(const Zil_Param_t* param);
  const Zil_Tensor_t* sectionTensor(uint32_t position) const;
  // False, after a failure, when a tensor a step needs is absent.
  bool given(const Zil_Tensor_t* tensor);
  void compareDimensions(const Zil_Tensor_t* a, const Zil_Tensor_t* b, bool withFlags);
  // Logs a progress line (level 4). Whether such a line reaches anything (the message text, or a
  // logger at that level) is asked once per validator: when it reaches nothing, the line is
  // neither formatted nor offered.
  void progress(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool progressHeard();

  const Zil_OpConfig_t* m_opConfig;
  ValidationStatus m_status = kValidationSuccess;
  ValidationSection m_section = ValidationSection::Input;
  const Zil_Tensor_t* m_tensor = nullptr;
  const Zil_Param_t* m_param = nullptr;
  bool m_present = true;
  uint32_t m_paramsFound = 0;
  int8_t m_progressHeard = -1;  // -1 until asked
};

// A validator whose op type shares a body: the op-type check, then the body's verdict; after a
// passing body, the op type's own rule when there is one.
ValidationStatus thinValidator(const Zil_OpConfig_t* opConfig, const char* opType,
                               ValidationStatus (*body)(const Zil_OpConfig_t*),
                               ValidationStatus (*ownRule)(const Zil_OpConfig_t*) = nullptr);

// ValidatorSteps::dim for validators that read many dimensions.
inline uint32_t tensorDim(const Zil_Tensor_t* tensor, uint32_t index) {
  return ValidatorSteps::dim(tensor, index);
}
