// External constant data on temporary files: reading ranges, lazy loading of every data type,
// the FLOAT_16 conversion of the file's 32-bit floats, and data changes before loading.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "TensorTestUtil.hpp"
#include "ir/TransformManager.hpp"
#include "platform/DataTypeUtils.hpp"

namespace {

using namespace tensor_test;
using Bytes = std::vector<uint8_t>;

// Byte i holds start + i, wrapping past 255, so every byte shows the offset it was read from
// (start 0) or was expected at.
Bytes counting(size_t n, uint8_t start = 0) {
  Bytes bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(start + i);
  return bytes;
}

class ExternalDataTest : public TempDirTest {};

// ---- reading a range ----

TEST_F(ExternalDataTest, ReadsTheRange) {
  const std::string path = writeFile("data.bin", counting(32));
  // The record reads 8 bytes from offset 4 of a 0..31 file, so the expected bytes are 4, 5, ...,
  // 11.
  auto bytes = readExternalData({path, 4, 8, {8}, ZIL_DATATYPE_UINT_8});
  EXPECT_EQ(Bytes(bytes.get(), bytes.get() + 8), counting(8, 4));
  // The range may end exactly at the end of the file, and may be empty.
  auto tail = readExternalData({path, 24, 8, {8}, ZIL_DATATYPE_UINT_8});
  EXPECT_EQ(Bytes(tail.get(), tail.get() + 8), counting(8, 24));
  // Offset 32 equals the file size and the length is 0; the read still returns a non-null buffer.
  EXPECT_NE(readExternalData({path, 32, 0, {}, ZIL_DATATYPE_UINT_8}), nullptr);
}

TEST_F(ExternalDataTest, ReadFailures) {
  const std::string path = writeFile("data.bin", counting(16));
  const std::string missing = pathOf("missing.bin");
  struct Case {
    const char* what;
    ExternalDataInfo info;
    std::string text;
  };
  // The file holds 16 bytes. Short file: 8 + 12 = 20 > 16. Offset past the end: 20 + 4 > 16. Empty
  // range: offset 17 is beyond 16 even with length 0. Wrapping range: 8 + (2^64 - 5) wraps to 3 in
  // 64-bit arithmetic, which would look inside the file, yet it must still fail to read.
  const Case cases[] = {
      {"missing file",
       {missing, 0, 4, {1}, ZIL_DATATYPE_INT_32},
       "Failed to open the file: " + missing},
      {"directory",
       {dir_.string(), 0, 4, {1}, ZIL_DATATYPE_INT_32},
       "Failed to open the file: " + dir_.string()},
      {"short file", {path, 8, 12, {3}, ZIL_DATATYPE_INT_32}, "Failed to read the file."},
      {"offset past the end", {path, 20, 4, {1}, ZIL_DATATYPE_INT_32}, "Failed to read the file."},
      {"empty range past the end",
       {path, 17, 0, {}, ZIL_DATATYPE_INT_32},
       "Failed to read the file."},
      // Checked against the file size before anything is allocated.
      {"huge length",
       {path, 0, uint64_t{1} << 62, {1}, ZIL_DATATYPE_INT_32},
       "Failed to read the file."},
      {"wrapping range",
       {path, 8, std::numeric_limits<uint64_t>::max() - 4, {1}, ZIL_DATATYPE_INT_32},
       "Failed to read the file."},
      {"unreachable offset",
       {path, std::numeric_limits<uint64_t>::max(), 1, {1}, ZIL_DATATYPE_INT_32},
       "Failed to seek to offset in the file."},
  };
  // SCOPED_TRACE tags any failure with the case name, and each case must throw std::runtime_error
  // with exactly its text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectThrowText<std::runtime_error>([&] { readExternalData(c.info); }, c.text);
  }
}

// ---- lazy loading ----

TEST_F(ExternalDataTest, EveryDataTypeLoadsItsBytesOnFirstUse) {
  // FLOAT_16 is not listed, because its loaded bytes differ from the file's, as the FLOAT_16 tests
  // below show.
  const Zil_DataType_t types[] = {
      ZIL_DATATYPE_INT_2,           ZIL_DATATYPE_INT_4,           ZIL_DATATYPE_INT_8,
      ZIL_DATATYPE_INT_16,          ZIL_DATATYPE_INT_32,          ZIL_DATATYPE_INT_64,
      ZIL_DATATYPE_UINT_2,          ZIL_DATATYPE_UINT_4,          ZIL_DATATYPE_UINT_8,
      ZIL_DATATYPE_UINT_16,         ZIL_DATATYPE_UINT_32,         ZIL_DATATYPE_UINT_64,
      ZIL_DATATYPE_FLOAT_4,         ZIL_DATATYPE_FLOAT_8,         ZIL_DATATYPE_BFLOAT_16,
      ZIL_DATATYPE_FLOAT_32,        ZIL_DATATYPE_FLOAT_64,        ZIL_DATATYPE_SFIXED_POINT_2,
      ZIL_DATATYPE_SFIXED_POINT_4,  ZIL_DATATYPE_SFIXED_POINT_8,  ZIL_DATATYPE_SFIXED_POINT_16,
      ZIL_DATATYPE_SFIXED_POINT_32, ZIL_DATATYPE_UFIXED_POINT_2,  ZIL_DATATYPE_UFIXED_POINT_4,
      ZIL_DATATYPE_UFIXED_POINT_8,  ZIL_DATATYPE_UFIXED_POINT_16, ZIL_DATATYPE_UFIXED_POINT_32,
      ZIL_DATATYPE_BOOL_8,
  };
  const Bytes file = counting(128);
  const std::string path = writeFile("all.bin", file);
  for (Zil_DataType_t type : types) {
    SCOPED_TRACE(dataTypeToEnumName(type));
    // The record covers three elements' storage, e.g. 12 bytes for UINT_32, starting at file
    // offset 5.
    const auto length = static_cast<uint32_t>(3 * dataTypeStorageBytes(type));
    // The last argument is the tensor's data size, set equal to the record length so the size
    // check passes.
    auto t = externalTensor("x", {path, 5, length, {3}, type}, type, length);
    EXPECT_FALSE(t->isDataLoaded());
    // The first loaded byte is file byte 5 for every type, since the data start at offset 5 of the
    // counting file.
    EXPECT_EQ(t->getElement<uint8_t>(0), 5);  // element reads load first
    EXPECT_TRUE(t->isDataLoaded());
    EXPECT_EQ(bytesOf(t->dataView()), Bytes(file.begin() + 5, file.begin() + 5 + length));
  }
}

// The file is created only after the first failed load, so success proves the read happens at use,
// not at construction.
TEST_F(ExternalDataTest, NothingIsReadBeforeFirstUseAndOnlyOnce) {
  const std::string path = pathOf("late.bin");
  const uint32_t values[] = {11, 22};
  auto t = externalTensor("w", {path, 0, 8, {2}, ZIL_DATATYPE_UINT_32}, ZIL_DATATYPE_UINT_32, 8);
  EXPECT_FALSE(t->isDataLoaded());  // the file does not even exist yet
  EXPECT_EQ(t->currentData(), nullptr);

  // Loading a record whose file does not exist throws the open error.
  expectThrowText<std::runtime_error>([&] { t->ensureData(); }, "Failed to open the file: " + path);
  EXPECT_FALSE(t->isDataLoaded());  // a failed read leaves the tensor unloaded; retry works

  writeFile("late.bin", bytesOf(std::vector<uint32_t>(std::begin(values), std::end(values))));
  // lendData loads the data, and its pointer must match what ensureData returns afterwards, with a
  // non-null owner keeping the buffer alive.
  const IrStaticTensor::Loan loan = t->lendData();  // loads, then shares the loaded buffer
  const uint8_t* first = t->ensureData();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(loan.data, first);
  EXPECT_NE(loan.owner, nullptr);
  EXPECT_TRUE(t->isDataLoaded());
  // With the file gone, the unchanged pointer from ensureData proves the loaded buffer is reused
  // rather than reread.
  std::filesystem::remove(path);  // a second read would now fail
  EXPECT_EQ(t->ensureData(), first);
  // Element 1 is the second uint32 written, 22.
  EXPECT_EQ(t->getElement(1), 22u);
}

TEST_F(ExternalDataTest, LoadedSizeMustMatchTheDataSize) {
  const std::string missing = pathOf("never-read.bin");
  // Checked before the file is opened: the error is about the size, not the missing file.
  auto wrong =
      externalTensor("x", {missing, 0, 12, {3}, ZIL_DATATYPE_UINT_32}, ZIL_DATATYPE_UINT_32, 8);
  expectThrowText<std::runtime_error>(
      [&] { wrong->ensureData(); },
      "ensureData: External data of tensor x hold 12 bytes once loaded, but the tensor's data "
      "size is 8");
  // The size mismatch leaves the tensor unloaded, as a failed read does.
  EXPECT_FALSE(wrong->isDataLoaded());
  // FLOAT_16: 8 file bytes hold two floats, which load as 4 bytes.
  auto half =
      externalTensor("h", {missing, 0, 8, {2}, ZIL_DATATYPE_FLOAT_32}, ZIL_DATATYPE_FLOAT_16, 8);
  // With FLOAT_16 the loaded size is half the record length: 8 file bytes are two floats, which
  // load as 4 bytes, and 4 is not the data size 8.
  expectThrowText<std::runtime_error>(
      [&] { half->ensureData(); },
      "ensureData: External data of tensor h hold 4 bytes once loaded, but the tensor's data "
      "size is 8");
}

// plainForm takes a permute order and a transform manager and must report STATIC and not
// updateable. typedForm takes a tensor type and an updateable flag and must have no manager and no
// permute order.
TEST_F(ExternalDataTest, ExternalFormsKeepTheRecordAndTheirRole) {
  const std::string path = writeFile("forms.bin", counting(16));
  const ExternalDataInfo info{path, 8, 4, {4}, ZIL_DATATYPE_UINT_8};
  auto manager = std::make_shared<TransformManager>();
  const IrQuantizationInfo none;
  IrStaticTensor plainForm("p", {4}, 4, info, ZIL_DATATYPE_UINT_8, ZIL_DATATYPE_UINT_8, false, none,
                           AxisFormat::ANY, AxisFormat::NF, false, std::vector<uint32_t>{2},
                           manager);
  IrStaticTensor typedForm("t", {4}, 4, info, ZIL_DATATYPE_UINT_8, ZIL_DATATYPE_UINT_8, false, none,
                           AxisFormat::ANY, AxisFormat::NF, false, IR_TENSOR_TYPE_APP_READ, true);
  EXPECT_EQ(plainForm.getTensorType(), IR_TENSOR_TYPE_STATIC);
  EXPECT_FALSE(plainForm.isUpdateable());
  EXPECT_EQ(plainForm.getTransformManager(), manager);
  EXPECT_EQ(plainForm.getPermuteOrderToSrc(), (std::vector<uint32_t>{2}));
  EXPECT_EQ(typedForm.getTensorType(), IR_TENSOR_TYPE_APP_READ);
  EXPECT_TRUE(typedForm.isUpdateable());
  EXPECT_EQ(typedForm.getTransformManager(), nullptr);
  EXPECT_TRUE(typedForm.getPermuteOrderToSrc().empty());
  // Both forms keep the record unchanged and load bytes 8..11 only on the first dataView call.
  for (IrStaticTensor* t : {&plainForm, &typedForm}) {
    SCOPED_TRACE(t->name());
    EXPECT_EQ(t->getExternalDataInfo(), info);
    EXPECT_EQ(t->srcAxisFormat(), AxisFormat::NF);
    EXPECT_FALSE(t->isDataLoaded());
    EXPECT_EQ(bytesOf(t->dataView()), counting(4, 8));
    EXPECT_TRUE(t->isDataLoaded());
  }

  // An element read of data that cannot be loaded passes the file error on.
  auto missing = externalTensor("m", {pathOf("none.bin"), 0, 4, {1}, ZIL_DATATYPE_UINT_32},
                                ZIL_DATATYPE_UINT_32, 4);
  // The failed element read leaves the tensor unloaded, as ensureData does.
  expectThrowText<std::runtime_error>([&] { missing->getElement(0); },
                                      "Failed to open the file: " + pathOf("none.bin"));
  EXPECT_FALSE(missing->isDataLoaded());
}

// ---- FLOAT_16 ----

TEST_F(ExternalDataTest, Float16ConvertsFileFloatsWithRoundingToNearestEven) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Rounding ties go to the even result. 65520 lies halfway between 65504 (0x7BFF, odd) and 65536,
  // so it overflows to infinity, while 65519 stays 0x7BFF. 2^-25 is halfway between 0 and 2^-24,
  // so it rounds to 0, while 1.5 * 2^-25 rounds up to 0x0001. 2049 lies between 2048 and 2050 and
  // goes to 2048 (0x6800); 2051 goes to 2052 (0x6802). NaNs come out as 0x7E00 with their sign
  // kept.
  const std::vector<std::pair<float, uint16_t>> cases = {
      {1.0f, 0x3C00},
      {-2.0f, 0xC000},
      {65504.0f, 0x7BFF},
      {65520.0f, 0x7C00},
      {-65520.0f, 0xFC00},
      {65519.0f, 0x7BFF},
      {1e-8f, 0x0000},
      {-1e-8f, 0x8000},
      {0.1f, 0x2E66},
      {nan, 0x7E00},
      {-nan, 0xFE00},
      {inf, 0x7C00},
      {-inf, 0xFC00},
      {-0.0f, 0x8000},
      {std::ldexp(1.0f, -24), 0x0001},
      {std::ldexp(1.0f, -25), 0x0000},
      {std::ldexp(1.5f, -25), 0x0001},
      {std::ldexp(1.0f, -14), 0x0400},
      {2049.0f, 0x6800},
      {2051.0f, 0x6802},
  };
  std::vector<float> floats;
  std::vector<uint16_t> expected;
  // The pairs are split into parallel vectors: the floats are written to the file, and the half
  // bits are the expected loaded data.
  for (const auto& [value, half] : cases) {
    floats.push_back(value);
    expected.push_back(half);
  }
  const std::string path = writeFile("halves.bin", bytesOf(floats));
  const auto n = static_cast<uint32_t>(floats.size());
  // The record reads 4n bytes as FLOAT_32 into a tensor sized 2n; with the 20 cases that is 80
  // file bytes loading as 40.
  auto t = externalTensor("h", {path, 0, 4 * n, {n}, ZIL_DATATYPE_FLOAT_32}, ZIL_DATATYPE_FLOAT_16,
                          2 * n);
  EXPECT_EQ(halvesOf(t->dataView()), expected);
  EXPECT_EQ(t->getDataSize(), 2 * n);  // loading keeps the recorded size

  // The conversion function called directly gives the same bits as loading.
  EXPECT_EQ(float32ToFloat16Bits(1.0f), 0x3C00);
}

TEST_F(ExternalDataTest, Float16IgnoresTrailingBytes) {
  Bytes file = bytesOf(std::vector<float>{1.0f});
  file.insert(file.end(), {0xAA, 0xBB});
  const std::string path = writeFile("six.bin", file);
  // 6 file bytes hold one whole float, which loads as 2 bytes. The trailing 0xAA 0xBB form no
  // float and are dropped.
  auto t = externalTensor("h", {path, 0, 6, {1}, ZIL_DATATYPE_FLOAT_32}, ZIL_DATATYPE_FLOAT_16, 2);
  EXPECT_EQ(halvesOf(t->dataView()), (std::vector<uint16_t>{0x3C00}));
}

// ---- data changes before loading ----

TEST_F(ExternalDataTest, DataSuppliedBeforeLoadingIsKept) {
  // The file does not exist: any attempt to read it would fail.
  const ExternalDataInfo info{pathOf("gone.bin"), 0, 8, {2}, ZIL_DATATYPE_UINT_32};
  const std::vector<uint32_t> values = {3, 4};
  using Supply = std::function<void(IrStaticTensor&)>;
  // There are four ways to supply data before loading. The "take" form and setData hand over a
  // new[] buffer that the tensor keeps.
  const std::pair<const char*, Supply> supplies[] = {
      {"updateData copy", [&](IrStaticTensor& t) { t.updateData(values.data(), 8, false); }},
      {"updateData take",
       [&](IrStaticTensor& t) { t.updateData(new uint8_t[8]{3, 0, 0, 0, 4, 0, 0, 0}, 8, true); }},
      {"setData", [&](IrStaticTensor& t) { t.setData(new uint8_t[8]{3, 0, 0, 0, 4, 0, 0, 0}); }},
      {"copyData", [&](IrStaticTensor& t) { t.copyData(values.data(), 8); }},
  };
  for (const auto& [what, supply] : supplies) {
    SCOPED_TRACE(what);
    auto t = externalTensor("w", info, ZIL_DATATYPE_UINT_32, 8);
    // Supplying data marks the tensor loaded, so ensureData never touches the missing file.
    supply(*t);
    EXPECT_TRUE(t->isDataLoaded());
    ASSERT_NE(t->ensureData(), nullptr);
    EXPECT_EQ(bytesOf(t->dataView()), bytesOf(values));
    // Once the data come from memory, the record stops being complete, so it no longer drives the
    // hash.
    EXPECT_FALSE(t->getExternalDataInfo().isComplete());  // the file no longer describes the data
  }
}

// ---- hashing and equality ----

TEST_F(ExternalDataTest, HashOfACompleteRecordUsesItsKeyWithoutReading) {
  const std::string path = pathOf("absent.bin");
  auto t =
      externalTensor("w", {path, 16, 24, {2, 3}, ZIL_DATATYPE_FLOAT_32}, ZIL_DATATYPE_FLOAT_32, 24);
  // Without reading the absent file, the hash is std::hash of the name, offset, length, each dim
  // and the record's type name, all joined by spaces.
  EXPECT_EQ(t->hashData(), std::hash<std::string>{}("w 16 24 2 3 Float_32"));
  EXPECT_FALSE(t->isDataLoaded());

  struct Case {
    Zil_DataType_t type;
    const char* name;
  };
  const Case names[] = {
      {ZIL_DATATYPE_INT_8, "Int_8"},
      {ZIL_DATATYPE_UINT_64, "Uint_64"},
      {ZIL_DATATYPE_FLOAT_16, "Float_16"},
      {ZIL_DATATYPE_BFLOAT_16, "BFloat_16"},
      {ZIL_DATATYPE_SFIXED_POINT_4, "sFxp_4"},
      {ZIL_DATATYPE_UFIXED_POINT_8, "uFxp_8"},
      {ZIL_DATATYPE_BOOL_8, "Bool_8"},
      {ZIL_DATATYPE_UNDEFINED, "Undefined"},
      {ZIL_DATATYPE_UFIXED_POINT_4, "Invalid"},
      {ZIL_DATATYPE_INT_4, "Invalid"},
      {ZIL_DATATYPE_FLOAT_64, "Invalid"},
  };
  for (const auto& c : names) {
    auto u = externalTensor("k", {path, 0, 4, {4}, c.type}, ZIL_DATATYPE_UINT_8, 4);
    // The key uses the record's type name (c.type), not the tensor's UINT_8. The last three types
    // listed are expected to give "Invalid".
    EXPECT_EQ(u->staticTensorHash(), std::hash<std::string>{}(std::string("k 0 4 4 ") + c.name))
        << c.name;
  }

  // An incomplete record (no dims) hashes the bytes held in memory: none before loading.
  auto incomplete =
      externalTensor("i", {path, 0, 4, {}, ZIL_DATATYPE_UINT_8}, ZIL_DATATYPE_UINT_8, 4);
  // This value is the FNV 64-bit starting value, the hash of zero bytes. With empty dims the
  // record is incomplete, and the unloaded tensor holds no bytes.
  EXPECT_EQ(incomplete->staticTensorHash(), 0xcbf29ce484222325ull);
  EXPECT_FALSE(incomplete->isDataLoaded());
}

TEST_F(ExternalDataTest, HashAfterLoadingAndAfterAnUpdate) {
  const std::string path = writeFile("w.bin", counting(8));
  auto t = externalTensor("w", {path, 0, 8, {8}, ZIL_DATATYPE_UINT_8}, ZIL_DATATYPE_UINT_8, 8);
  const uint64_t keyHash = t->hashData();
  t->ensureData();
  // Loading does not change the hash, because the record is still complete and still keys it.
  EXPECT_EQ(t->hashData(), keyHash);  // the record still describes the data

  const Bytes update(8, 1);
  t->updateData(update.data(), 8, false);
  IrStaticTensor same("w", {8}, 8, update.data(), ZIL_DATATYPE_UINT_8);
  // After an update the hash is the content hash of the new bytes, the same as an in-memory tensor
  // holding them.
  EXPECT_EQ(t->hashData(), same.staticTensorHash());
  EXPECT_NE(t->hashData(), keyHash);
}

TEST_F(ExternalDataTest, EqualityLoadsExternalData) {
  const Bytes bytes = counting(8);
  const std::string path = writeFile("eq.bin", bytes);
  auto lazy = externalTensor("w", {path, 0, 8, {8}, ZIL_DATATYPE_UINT_8}, ZIL_DATATYPE_UINT_8, 8);
  IrStaticTensor inMemory("w", {8}, 8, bytes.data(), ZIL_DATATYPE_UINT_8,
                          AxisFormat::NOT_YET_DEFINED, AxisFormat::NOT_YET_DEFINED, false,
                          IR_TENSOR_TYPE_STATIC, {});
  // Comparing with an in-memory tensor of equal bytes forces the lazy tensor to load.
  EXPECT_EQ(*lazy, inMemory);
  EXPECT_TRUE(lazy->isDataLoaded());

  const Bytes other = counting(8, 1);
  IrStaticTensor different("w", {8}, 8, other.data(), ZIL_DATATYPE_UINT_8);
  EXPECT_NE(*lazy, different);
  // shorter's data size is 4, so it differs even though its first four bytes match.
  IrStaticTensor shorter("w", {8}, 4, bytes.data(), ZIL_DATATYPE_UINT_8);
  EXPECT_NE(*lazy, shorter);
}

}  // namespace
