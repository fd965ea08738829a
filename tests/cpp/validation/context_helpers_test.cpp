// The validation message context, logValidationMessage and the record helpers.
#include <cmath>
#include <limits>

#include "Operations/ValidatorSteps.hpp"
#include "ValidationFixture.hpp"
#include "platform/log/LoggerRegistry.hpp"

namespace validation_test {
namespace {

// Exercises the process-wide ValidationContext singleton and the free helpers that validators rely
// on: message formatting, vector printing, parameter lookup by name, element sizes and raw-data
// access, dynamic-dimension flags, saturating float conversion and the bounded tensor reader. The
// context holds state that outlives a single call (log handle, section name, index, accumulated
// text), so tests that set a log handle put it back to 0 before they end. logValidationMessage
// always appends to the context text and forwards to a registered logger only when the level
// passes that logger's threshold. readTensorValues reports refusals through that same text, using
// the section name and index set beforehand, while format lets formatString be called with literal
// arguments.
std::string format(const char* text, ...) {
  va_list args;
  va_start(args, text);
  std::string result = formatString(text, args);
  va_end(args);
  return result;
}

TEST_F(ValidationTest, MessagesReachTheTextAlwaysAndTheLoggerByLevel) {
  ValidationContext& context = ValidationContext::instance();
  // Handle 0 counts as no logger, so the message still lands in the context text but goes nowhere
  // else.
  context.setLogHandle(0);
  logValidationMessage(1, "no logger %d\n", 1);
  EXPECT_EQ(context.message(), "no logger 1\n");

  LogCapture::lines().clear();
  // Starts nonzero so the assertion below proves createLogger wrote a success value into it.
  uint64_t error = 1;
  // With 2 in the second position, levels 1 and 2 reach the callback and level 4 does not, as the
  // two expectations below show.
  const uint64_t handle = zil::log::createLogger(LogCapture::callback, 2, &error, false, 5);
  ASSERT_EQ(error, 0u);
  context.setLogHandle(handle);
  // Drops the text from the first half so the expected string holds only the three lines logged
  // next.
  context.clearMessage();
  logValidationMessage(4, "verbose %s\n", "line");
  logValidationMessage(2, "warning\n");
  logValidationMessage(1, "error %u\n", 7u);
  // The context keeps every line regardless of level; only the logger filters.
  EXPECT_EQ(context.message(), "verbose line\nwarning\nerror 7\n");
  EXPECT_EQ(LogCapture::texts(), (std::vector<std::string>{"warning\n", "error 7\n"}));

  // A handle that is no longer registered means no logger.
  zil::log::LoggerRegistry::instance().erase(handle);
  logValidationMessage(1, "after\n");
  // Still two lines: the erased handle is looked up, not found, and nothing is forwarded.
  EXPECT_EQ(LogCapture::lines().size(), 2u);
  // Erasing the logger does not touch the context, which keeps the stale handle.
  EXPECT_EQ(context.getLogHandle(), handle);
  // The context is a singleton, so later tests would otherwise inherit this handle.
  context.setLogHandle(0);
}

TEST_F(ValidationTest, SectionAndIndexProtocol) {
  ValidationContext& context = ValidationContext::instance();
  static const char kSection[] = "Input";
  context.setSectionName(kSection);
  EXPECT_EQ(context.sectionName(), kSection);  // the pointer is kept, not a copy
  // -1 makes an increment-before-use loop give its first item index 0.
  context.resetIndex();
  EXPECT_EQ(context.index(), -1);
  context.incrementIndex();
  EXPECT_EQ(context.index(), 0);
  context.setIndex(5);
  context.incrementIndex();
  EXPECT_EQ(context.index(), 6);
  context.appendMessage("a");
  context.appendMessage("b");
  EXPECT_EQ(context.message(), "ab");
  context.clearMessage();
  EXPECT_EQ(context.message(), "");
}

TEST(ValidationHelpers, FormatString) {
  EXPECT_EQ(format("%s[%u] has incorrect Rank %u.\n", "Input", 0u, 0u),
            "Input[0] has incorrect Rank 0.\n");
  // 3000 characters come back whole, so the result is not cut at a fixed buffer length.
  EXPECT_EQ(format("%s", std::string(3000, 'x').c_str()).size(), 3000u);
  // A wide character the C locale cannot encode makes formatting fail: the empty text.
  const wchar_t euro[] = {0x20AC, 0};
  EXPECT_EQ(format("abc%ls", euro), "");
}

TEST(ValidationHelpers, VectorToString) {
  EXPECT_EQ(vectorToString(std::vector<uint32_t>{}), "[]");
  EXPECT_EQ(vectorToString(std::vector<uint32_t>{1, 2, 3}), "[1, 2, 3]");
  EXPECT_EQ(vectorToString(std::vector<int32_t>{-1, 40000}), "[-1, 40000]");
  EXPECT_EQ(vectorToString(std::vector<float>{0.5f, 2.0f}), "[0.5, 2]");
  // Floats print with three significant digits, consistent with %.3g: 0.33333 gives 0.333, 1234.5
  // gives 1.23e+03 and 2.0 gives 2.
  EXPECT_EQ(vectorToString(std::vector<float>{1.5f, 0.33333f, 1234.5f}), "[1.5, 0.333, 1.23e+03]");
}

TEST(ValidationHelpers, GetParamByName) {
  OpConfigBuilder config("Op");
  // "axis" appears twice, at positions 0 and 2, so the lookup must return the first match.
  config.scalarU32("axis", 1).scalarU32("keep", 2).scalarU32("axis", 3);
  const Zil_OpConfig_t* record = config.get();
  const Zil_Param_t* axis = getParamByName("axis", *record);
  ASSERT_NE(axis, nullptr);
  EXPECT_EQ(axis, &record->params[0]);  // the first of two
  EXPECT_EQ(getParamByName("missing", *record), nullptr);

  // Each copy below changes one field of a valid record, so each nullptr comes from that field
  // alone: another version, zero params, or a null params array.
  Zil_OpConfig_t copy = *record;
  copy.version = 2;
  EXPECT_EQ(getParamByName("axis", copy), nullptr);
  copy = *record;
  copy.numParams = 0;
  EXPECT_EQ(getParamByName("axis", copy), nullptr);
  copy = *record;
  copy.params = nullptr;
  EXPECT_EQ(getParamByName("axis", copy), nullptr);
}

TEST(ValidationHelpers, TensorElementSizeAndRawData) {
  const std::pair<Zil_DataType_t, uint32_t> sizes[] = {{ZIL_DATATYPE_INT_8, 1},
                                                       {ZIL_DATATYPE_BOOL_8, 1},
                                                       {ZIL_DATATYPE_UFIXED_POINT_8, 1},
                                                       {ZIL_DATATYPE_BFLOAT_16, 2},
                                                       {ZIL_DATATYPE_FLOAT_16, 2},
                                                       {ZIL_DATATYPE_SFIXED_POINT_16, 2},
                                                       {ZIL_DATATYPE_UINT_32, 4},
                                                       {ZIL_DATATYPE_FLOAT_32, 4},
                                                       {ZIL_DATATYPE_INT_64, 8},
                                                       {ZIL_DATATYPE_FLOAT_64, 8},
                                                       {ZIL_DATATYPE_FLOAT_8, 0},
                                                       {ZIL_DATATYPE_FLOAT_4, 0},
                                                       {ZIL_DATATYPE_INT_4, 0},
                                                       {ZIL_DATATYPE_UINT_2, 0},
                                                       {ZIL_DATATYPE_STRING, 0},
                                                       {ZIL_DATATYPE_UNDEFINED, 0},
                                                       {static_cast<Zil_DataType_t>(0x999), 0}};
  // The first ten types report whole byte widths; the last seven, including the out-of-range enum
  // value, report 0.
  for (const auto& [dataType, bytes] : sizes) {
    const TensorBuilder builder(1, {1}, dataType);
    const Zil_Tensor_t tensor = builder.record();
    // Streaming the type in hex names the failing entry in the test output.
    EXPECT_EQ(getTensorElementSize(&tensor), bytes) << std::hex << dataType;
  }

  TensorBuilder raw(1, {2});
  raw.data<float>({1, 2});
  const Zil_Tensor_t rawRecord = raw.record();
  EXPECT_EQ(getTensorRawData(&rawRecord), rawRecord.clientBuf.data);
  // Switching the memory type keeps a non-null buffer pointer, so the null result shows the memory
  // type, not the pointer, decides whether raw data is returned.
  raw.memType(ZIL_TENSORMEMTYPE_MEMHANDLE);
  const Zil_Tensor_t handleRecord = raw.record();
  EXPECT_NE(handleRecord.clientBuf.data, nullptr);
  EXPECT_EQ(getTensorRawData(&handleRecord), nullptr);
}

TEST(ValidationHelpers, DynamicDimensionPredicates) {
  struct Case {
    const char* name;
    TensorBuilder tensor;
    bool any;
    bool second;
  };
  // Only version-2 tensors with a nonzero flag count as dynamic; any nonzero flag value does, and
  // versions 1 and 3 are ignored even with flags set.
  const Case cases[] = {
      {"version 2 with a flag", TensorBuilder(1, {2, 3}).dynamic({0, 1}), true, true},
      {"flags all clear", TensorBuilder(1, {2, 3}).dynamic({0, 0}), false, false},
      {"flag value other than 1", TensorBuilder(1, {2, 3}).dynamic({0, 7}), true, true},
      {"version 1", TensorBuilder(1, {2, 3}).version(1).dynamic({1, 1}), false, false},
      {"version 3", TensorBuilder(1, {2, 3}).version(3).dynamic({1, 1}), false, false},
      {"no flags", TensorBuilder(1, {2, 3}), false, false},
      {"rank 0", TensorBuilder(1, {}).dynamic({1}), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Zil_Tensor_t tensor = c.tensor.record();
    EXPECT_EQ(hasDynamicDimensions(&tensor), c.any);
    EXPECT_EQ(isDynamicDimension(&tensor, 1), c.second);
    // Index 2 is past rank 2; in the rank-0 case index 1 is already past the rank.
    EXPECT_FALSE(isDynamicDimension(&tensor, 2));  // past the rank
  }
}

TEST(ValidationHelpers, SaturatingFloatConversion) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  // NaN maps to 0, infinities and out-of-range values clamp to the int32 limits, and finite values
  // truncate toward zero, so -3.7 gives -3.
  EXPECT_EQ(floatToPrintableInt(nan), 0);
  EXPECT_EQ(floatToPrintableInt(kInf), INT32_MAX);
  EXPECT_EQ(floatToPrintableInt(-kInf), INT32_MIN);
  EXPECT_EQ(floatToPrintableInt(3e9f), INT32_MAX);
  EXPECT_EQ(floatToPrintableInt(-3e9f), INT32_MIN);
  EXPECT_EQ(floatToPrintableInt(-3.7f), -3);
  // 2147483520 is 2^31 - 128, the largest float below 2^31, so it converts exactly rather than
  // clamping.
  EXPECT_EQ(floatToPrintableInt(2147483520.0f), 2147483520);
  EXPECT_EQ(saturatingFloatToInt<uint32_t>(-1.5f), 0u);
  EXPECT_EQ(saturatingFloatToInt<uint32_t>(5e9f), UINT32_MAX);
  EXPECT_EQ(saturatingFloatToInt<uint32_t>(nan), 0u);
  // 4294967040 is 2^32 - 256, the largest float below 2^32, so the uint32 form also converts it
  // exactly.
  EXPECT_EQ(saturatingFloatToInt<uint32_t>(4294967040.0f), 4294967040u);
}

TEST_F(ValidationTest, BoundedReaderRefusesShortBuffers) {
  ValidationContext& context = ValidationContext::instance();
  // The section name and index set here appear in the "Received NULL" messages of the refused
  // cases.
  context.setSectionName("Param");
  context.setIndex(2);

  TensorValues<uint32_t> values;
  TensorBuilder fullBuilder(9, {3}, ZIL_DATATYPE_UINT_32);
  const Zil_Tensor_t full = fullBuilder.data<uint32_t>({4, 5, 6}).record();
  // 0 means the values were read; the refused cases below return 3110 instead.
  ASSERT_EQ(readTensorValues(&full, values), 0u);
  EXPECT_EQ(values.toVector(), (std::vector<uint32_t>{4, 5, 6}));
  EXPECT_EQ(values[3], 0u);  // past the end reads as 0
  EXPECT_EQ(context.message(), "");

  const struct {
    const char* name;
    TensorBuilder tensor;
    std::string message;
  } refused[] = {
      {"short buffer",
       TensorBuilder(9, {3}, ZIL_DATATYPE_UINT_32).data<uint32_t>({4, 5, 6}).dataSize(8),
       "Tensor 9 has 8 bytes of data but its dimensions need 12.\n"},
      {"no data", TensorBuilder(9, {3}, ZIL_DATATYPE_UINT_32),
       "Received NULL for mandatory Param at index 2.\n"},
      {"memory handle",
       TensorBuilder(9, {1}, ZIL_DATATYPE_UINT_32)
           .data<uint32_t>({4})
           .memType(ZIL_TENSORMEMTYPE_MEMHANDLE),
       "Received NULL for mandatory Param at index 2.\n"},
      {"element count past 64 bits saturates",
       TensorBuilder(9, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, ZIL_DATATYPE_UINT_32)
           .data<uint32_t>({1}),
       "Tensor 9 has 4 bytes of data but its dimensions need 18446744073709551615.\n"},
  };
  // The element count of three 0xFFFFFFFF dimensions overflows 64 bits, so the needed byte count
  // saturates at the uint64 maximum instead of wrapping to a small number that the 4 bytes might
  // satisfy.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    // Cleared per case so each expected message stands alone.
    context.clearMessage();
    const Zil_Tensor_t tensor = c.tensor.record();
    EXPECT_EQ(readTensorValues(&tensor, values), 3110u);
    // values held three elements from the successful read, so a refusal also empties a reader that
    // was filled before.
    EXPECT_EQ(values.size(), 0u);
    EXPECT_EQ(context.message(), c.message);
  }
}

TEST(ValidationHelpers, TensorValuesReadUnalignedData) {
  unsigned char bytes[9] = {0};
  const uint32_t value = 0x01020304;
  // Copies at offsets 1 and 5 give both elements an address that is not 4-byte aligned; comparing
  // against the memcpy'd value keeps the test independent of byte order.
  std::memcpy(bytes + 1, &value, sizeof(value));
  std::memcpy(bytes + 5, &value, sizeof(value));
  TensorValues<uint32_t> values(bytes + 1, 2);
  EXPECT_EQ(values[0], value);
  EXPECT_EQ(values[1], value);
}

}  // namespace
}  // namespace validation_test
