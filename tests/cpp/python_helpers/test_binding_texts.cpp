/*
 * These tests check the helpers that turn data-type, tensor-type and op-affinity enum values into
 * short texts, and the helpers that read a tensor's type. Each case is a table of raw integer
 * values cast to the enum, so values with no enumerator can be tested too. Those values must land
 * on the fallback text of each helper: "Invalid", "UNDEFINED" or "INVALID". The last test checks
 * that null tensors yield the undefined tensor type. It also checks that the runtime tensor-type
 * lookup takes the tensor's updateable flag into account.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ir/IrTensor.hpp"
#include "python/shared/BindingTexts.hpp"

using namespace modeltools;
using namespace modeltools::irgraph_wrapper_api;

namespace {

// The rows after the inline comment are codes that dataTypeToString must not name; every one of
// them must give "Invalid" rather than a nearby name or an empty string.
TEST(BindingTexts, DataTypeShortTexts) {
  const std::vector<std::pair<uint32_t, std::string>> table = {
      {0x008, "Int_8"},
      {0x016, "Int_16"},
      {0x032, "Int_32"},
      {0x064, "Int_64"},
      {0x108, "Uint_8"},
      {0x116, "Uint_16"},
      {0x132, "Uint_32"},
      {0x164, "Uint_64"},
      {0x204, "Float_4"},
      {0x208, "Float_8"},
      {0x216, "Float_16"},
      {0x226, "BFloat_16"},
      {0x232, "Float_32"},
      {0x302, "sFxp_2"},
      {0x304, "sFxp_4"},
      {0x308, "sFxp_8"},
      {0x316, "sFxp_16"},
      {0x332, "sFxp_32"},
      {0x402, "uFxp_2"},
      {0x404, "uFxp_4"},
      {0x408, "uFxp_8"},
      {0x416, "uFxp_16"},
      {0x432, "uFxp_32"},
      {0x508, "Bool_8"},
      {0x7fffffff, "Undefined"},
      // No short text: string, sub-byte integers, 64-bit float, unknown codes.
      {0x608, "Invalid"},
      {0x004, "Invalid"},
      {0x102, "Invalid"},
      {0x264, "Invalid"},
      {0x999, "Invalid"},
  };
  for (const auto& [code, text] : table) {
    // SCOPED_TRACE adds the raw code to any failure message, so a failing row can be found in the
    // table without extra output.
    SCOPED_TRACE(code);
    EXPECT_EQ(dataTypeToString(static_cast<Zil_DataType_t>(code)), text);
  }
}

// One raw value goes through two different enums. Both give the same names for 0–5, 11–13 and
// 0x7fffffff. The IR type has no texts for 6–10, where the runtime type has its UPDATEABLE_ names.
// Only the IR type names 0x70000000, as CONTEXT_STATIC. Value 14 is unnamed in both.
TEST(BindingTexts, TensorTypeTexts) {
  // value, IR tensor-type text, runtime tensor-type text
  const std::vector<std::tuple<uint32_t, std::string, std::string>> table = {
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
      {14, "Invalid", "Invalid"},
      {0x70000000, "CONTEXT_STATIC", "Invalid"},
      {0x7fffffff, "UNDEFINED", "UNDEFINED"},
  };
  for (const auto& [value, irText, zilText] : table) {
    SCOPED_TRACE(value);
    // The two EXPECTs are independent, so one row can report a failure for either helper or for
    // both.
    EXPECT_EQ(tensorTypeToString(static_cast<IrTensorType>(value)), irText);
    EXPECT_EQ(zilTensorTypeToString(static_cast<Zil_TensorType_t>(value)), zilText);
  }
}

// Two fallbacks are checked here: -2 gives "INVALID", while the gaps 4 and 6 give "UNDEFINED". An
// unused value must therefore not be folded into the invalid text.
TEST(BindingTexts, OpAffinityTexts) {
  const std::vector<std::pair<int32_t, std::string>> table = {
      {0, "CPU_FLOAT32"},   {1, "GPU_FLOAT32_16_HYBRID"},
      {2, "DSP_FIXED8_TF"}, {3, "GPU_FLOAT16"},
      {5, "VOQ_FIXED8_TF"}, {-1, "UNSET"},
      {-2, "INVALID"},      {4, "UNDEFINED"},
      {6, "UNDEFINED"},
  };
  for (const auto& [value, text] : table) {
    SCOPED_TRACE(value);
    EXPECT_EQ(opAffinityToString(static_cast<ops::IrOpAffinity>(value)), text);
  }
  // The enumerator is spelled without the "8" but must print the same text as raw value 5 above.
  EXPECT_EQ(opAffinityToString(ops::IrOpAffinity::VOQ_FIXED_TF), "VOQ_FIXED8_TF");
}

// tensorTypeOf has overloads for a shared_ptr, a raw pointer and a reference. Both the empty
// shared_ptr and nullptr must give the undefined type instead of being dereferenced.
TEST(BindingTexts, TensorTypeOfEmptyAndPresentTensors) {
  const std::shared_ptr<IrTensor> none;
  EXPECT_EQ(tensorTypeOf(none), IR_TENSOR_TYPE_UNDEFINED);
  EXPECT_EQ(tensorTypeOf(static_cast<const IrTensor*>(nullptr)), IR_TENSOR_TYPE_UNDEFINED);
  EXPECT_EQ(zilTensorTypeOf(none), ZIL_TENSOR_TYPE_UNDEFINED);

  auto tensor = std::make_shared<IrTensor>("t", std::vector<uint32_t>{2}, ZIL_DATATYPE_FLOAT_32,
                                           AxisFormat::NF, AxisFormat::NF, IR_TENSOR_TYPE_APP_WRITE,
                                           std::vector<uint32_t>{});
  EXPECT_EQ(tensorTypeOf(*tensor), IR_TENSOR_TYPE_APP_WRITE);
  EXPECT_EQ(tensorTypeOf(tensor), IR_TENSOR_TYPE_APP_WRITE);
  EXPECT_EQ(zilTensorTypeOf(tensor), ZIL_TENSOR_TYPE_APP_WRITE);
  // Setting the updateable flag alone turns the runtime type from APP_WRITE into
  // UPDATEABLE_APP_WRITE; this lookup reads that flag as well as the stored type.
  tensor->setUpdateable(true);
  EXPECT_EQ(zilTensorTypeOf(*tensor), ZIL_TENSOR_TYPE_UPDATEABLE_APP_WRITE);
}

}  // namespace
