// Short texts and small conversions of the binding code that need no Python types: data types,
// tensor roles and op affinities as text, and the role of a possibly empty tensor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ir/IrEnums.hpp"
#include "ir/IrTensor.hpp"
#include "zil/ZilTypes.hpp"
#include "platform/DataTypeUtils.hpp"

namespace modeltools::irgraph_wrapper_api {

// "Int_8", "Uint_16", "Float_32", "sFxp_8", "uFxp_16", "Bool_8", ... as the tensor's data-type
// text; "Undefined" for ZIL_DATATYPE_UNDEFINED, "Invalid" for codes without a short text
// (STRING, the 2- and 4-bit integers, FLOAT_64 and unknown codes).
inline std::string dataTypeToString(Zil_DataType_t dataType) {
  return dataTypeDisplayName(dataType);
}

// Tensor-type texts: the IR's roles and the runtime's tensor types share most values.
struct TensorTypeText {
  uint32_t value;
  const char* irText;   // tensorTypeToString
  const char* zilText;  // zilTensorTypeToString
};

inline constexpr TensorTypeText kTensorTypeTexts[] = {
    {0, "APP_WRITE", "APP_WRITE"},
    {1, "APP_READ", "APP_READ"},
    {2, "APP_READWRITE", "APP_READWRITE"},
    {3, "NATIVE", "NATIVE"},
    {4, "STATIC", "STATIC"},
    {5, "NULL", "NULL"},
    {6, "Invalid", "UPDATEABLE_STATIC"},
    {7, "Invalid", "UPDATEABLE_NATIVE"},
    {8, "Invalid", "UPDATEABLE_APP_WRITE"},
    {9, "Invalid", "UPDATEABLE_APP_READ"},
    {10, "Invalid", "UPDATEABLE_APP_READWRITE"},
    {11, "OPTIONAL_APP_WRITE", "OPTIONAL_APP_WRITE"},
    {12, "OPTIONAL_APP_READ", "OPTIONAL_APP_READ"},
    {13, "OPTIONAL_APP_READWRITE", "OPTIONAL_APP_READWRITE"},
    {0x70000000, "CONTEXT_STATIC", "Invalid"},
    {0x7fffffff, "UNDEFINED", "UNDEFINED"},
};

inline const TensorTypeText* findTensorTypeText(uint32_t value) {
  for (const TensorTypeText& row : kTensorTypeTexts) {
    if (row.value == value) return &row;
  }
  return nullptr;
}

// The tensor roles of the IR; "Invalid" for values without a name.
inline std::string tensorTypeToString(IrTensorType tensorType) {
  const TensorTypeText* row = findTensorTypeText(static_cast<uint32_t>(tensorType));
  return row != nullptr ? row->irText : "Invalid";
}

// The runtime's tensor types; "Invalid" for values without a name.
inline std::string zilTensorTypeToString(Zil_TensorType_t tensorType) {
  const TensorTypeText* row = findTensorTypeText(static_cast<uint32_t>(tensorType));
  return row != nullptr ? row->zilText : "Invalid";
}

// The affinity's name; VOQ_FIXED8_TF for 5 (which VOQ_FIXED_TF shares), "UNDEFINED" for values
// without a name (4 included).
inline std::string opAffinityToString(ops::IrOpAffinity affinity) {
  switch (static_cast<int32_t>(affinity)) {
    case 0:
      return "CPU_FLOAT32";
    case 1:
      return "GPU_FLOAT32_16_HYBRID";
    case 2:
      return "DSP_FIXED8_TF";
    case 3:
      return "GPU_FLOAT16";
    case 5:
      return "VOQ_FIXED8_TF";
    case -1:
      return "UNSET";
    case -2:
      return "INVALID";
    default:
      return "UNDEFINED";
  }
}

// The role of a tensor; IR_TENSOR_TYPE_UNDEFINED for an empty pointer.
inline IrTensorType tensorTypeOf(const IrTensor& tensor) { return tensor.getTensorType(); }
inline IrTensorType tensorTypeOf(const IrTensor* tensor) {
  return tensor != nullptr ? tensor->getTensorType() : IR_TENSOR_TYPE_UNDEFINED;
}
inline IrTensorType tensorTypeOf(const std::shared_ptr<IrTensor>& tensor) {
  return tensorTypeOf(tensor.get());
}

// The runtime tensor type the tensor reports to the translator; ZIL_TENSOR_TYPE_UNDEFINED for
// an empty pointer.
inline Zil_TensorType_t zilTensorTypeOf(const IrTensor& tensor) {
  return tensor.getZilTensorType();
}
inline Zil_TensorType_t zilTensorTypeOf(const IrTensor* tensor) {
  return tensor != nullptr ? tensor->getZilTensorType() : ZIL_TENSOR_TYPE_UNDEFINED;
}
inline Zil_TensorType_t zilTensorTypeOf(const std::shared_ptr<IrTensor>& tensor) {
  return zilTensorTypeOf(tensor.get());
}

}  // namespace modeltools::irgraph_wrapper_api
