// IrStaticTensor in memory: the constructor forms, owned and borrowed data with a keep-alive
// owner, element reads, data replacement and the content hash.
#include <gtest/gtest.h>

#include <functional>

#include "DataReplacements.hpp"
#include "TensorTestUtil.hpp"
#include "ir/TransformManager.hpp"

namespace {

using namespace tensor_test;
using Dims = std::vector<uint32_t>;

constexpr AxisFormat kNyd = AxisFormat::NOT_YET_DEFINED;

std::shared_ptr<IrStaticTensor> ownedU32(const std::string& name, const Dims& dims,
                                         const std::vector<uint32_t>& values) {
  return std::make_shared<IrStaticTensor>(name, dims, static_cast<uint32_t>(values.size() * 4),
                                          values.data(), ZIL_DATATYPE_UINT_32);
}

std::shared_ptr<IrStaticTensor> borrowedBytes(const std::string& name, std::vector<uint8_t>& bytes,
                                              IrStaticTensor::KeepAlive keepAlive = {}) {
  return std::make_shared<IrStaticTensor>(name, Dims{static_cast<uint32_t>(bytes.size())},
                                          static_cast<uint32_t>(bytes.size()), bytes.data(),
                                          ZIL_DATATYPE_UINT_8, kNyd, kNyd, true,
                                          IR_TENSOR_TYPE_STATIC, Dims{}, std::move(keepAlive));
}

uint64_t fnv1(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) hash = (hash * 0x100000001b3ull) ^ b;
  return hash;
}

// ---- construction ----

TEST(StaticConstruct, BasicFormCopiesAndChecksDims) {
  const std::vector<uint32_t> values = {7, 9};
  auto t = ownedU32("w", {2}, values);
  EXPECT_TRUE(t->isStatic());
  EXPECT_FALSE(t->isBorrowed());
  EXPECT_TRUE(t->isDataLoaded());
  EXPECT_EQ(t->getTensorType(), IR_TENSOR_TYPE_STATIC);
  EXPECT_NE(t->ensureData(), reinterpret_cast<const uint8_t*>(values.data()));
  EXPECT_EQ(bytesOf(t->dataView()), bytesOf(values));

  EXPECT_INVALID_ARGUMENT(IrStaticTensor("s", Dims{}, 8, values.data(), ZIL_DATATYPE_UINT_32),
                          "IrStaticTensor: IrStaticTensor (s) must specify correct dims!");
  // Without data, or without bytes, empty dims are accepted; a null source gives zeros.
  IrStaticTensor zeros("z", Dims{}, 8, nullptr, ZIL_DATATYPE_UINT_32);
  EXPECT_EQ(bytesOf(zeros.dataView()), std::vector<uint8_t>(8, 0));
  IrStaticTensor empty("e", Dims{0}, 0, nullptr, ZIL_DATATYPE_UINT_32);
  EXPECT_TRUE(empty.dataView().empty());
  // The producer form checks the dims too and sets the updateable flag.
  EXPECT_INVALID_ARGUMENT(
      IrStaticTensor("p", Dims{}, 4, values.data(), nullptr, ZIL_DATATYPE_UINT_32, kNyd, kNyd,
                     false, IR_TENSOR_TYPE_STATIC, true, Dims{}),
      "IrStaticTensor: IrStaticTensor (p) must specify correct dims!");
  IrStaticTensor produced("p", Dims{1}, 4, values.data(), nullptr, ZIL_DATATYPE_UINT_32, kNyd, kNyd,
                          false, IR_TENSOR_TYPE_STATIC, true, Dims{});
  EXPECT_TRUE(produced.isUpdateable());
}

TEST(StaticConstruct, FullFormsTakeQuantizationAndTransforms) {
  const float values[] = {1.5f};
  auto manager = std::make_shared<TransformManager>();
  const IrQuantizationInfo q8(IrQuantizationEncodingInfo(8, -1, 1));
  // No dims check in the full forms.
  IrStaticTensor full("f", Dims{}, 4, values, ZIL_DATATYPE_UFIXED_POINT_8, ZIL_DATATYPE_FLOAT_32,
                      true, q8, AxisFormat::ANY, AxisFormat::NF, false, IR_TENSOR_TYPE_APP_READ,
                      true, Dims{0}, manager);
  EXPECT_EQ(full.getEncoding(), q8);
  EXPECT_EQ(full.unquantizedDataType(), ZIL_DATATYPE_FLOAT_32);
  EXPECT_EQ(full.srcAxisFormat(), AxisFormat::NF);
  EXPECT_EQ(full.getTensorType(), IR_TENSOR_TYPE_APP_READ);
  EXPECT_TRUE(full.isUpdateable());
  EXPECT_EQ(full.getTransformManager(), manager);
  EXPECT_EQ(bytesOf(full.dataView()), bytesOf(std::vector<float>{1.5f}));

  IrStaticTensor noSrc("n", Dims{1}, 4, values, ZIL_DATATYPE_FLOAT_32, ZIL_DATATYPE_FLOAT_32, true,
                       IrQuantizationInfo(), AxisFormat::NF, false, IR_TENSOR_TYPE_NATIVE, false,
                       Dims{}, nullptr);
  EXPECT_EQ(noSrc.srcAxisFormat(), kNyd);
  EXPECT_EQ(noSrc.getTransformManager(), nullptr);

  IrStaticTensor staticForm("s", Dims{1}, 4, values, ZIL_DATATYPE_FLOAT_32, ZIL_DATATYPE_FLOAT_32,
                            true, IrQuantizationInfo(), AxisFormat::NF, AxisFormat::NC, false,
                            Dims{}, manager);
  EXPECT_EQ(staticForm.getTensorType(), IR_TENSOR_TYPE_STATIC);
  EXPECT_FALSE(staticForm.isUpdateable());

  EXPECT_THROW(
      IrStaticTensor("r", Dims{1}, 4, values, ZIL_DATATYPE_UFIXED_POINT_8, ZIL_DATATYPE_FLOAT_32,
                     false, q8, AxisFormat::NF, kNyd, false, Dims{}, nullptr),
      std::invalid_argument);
}

TEST(StaticConstruct, FromInt32KeepsBitPatterns) {
  IrStaticTensor t("i", std::vector<int32_t>{-1, 2}, kNyd, kNyd, IR_TENSOR_TYPE_STATIC, Dims{});
  EXPECT_EQ(t.dims(), (Dims{2}));
  EXPECT_EQ(t.getDataSize(), 8u);
  EXPECT_EQ(t.dataType(), ZIL_DATATYPE_UINT_32);
  EXPECT_EQ(bytesOf(t.dataView()), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}));
  EXPECT_EQ(t.getElement<int32_t>(0), -1);
}

// ---- borrowed data ----

TEST(StaticBorrow, BorrowedBufferIsSharedNeverCopiedOrFreed) {
  std::vector<uint8_t> caller = {1, 2, 3, 4};
  auto t = borrowedBytes("b", caller);
  EXPECT_TRUE(t->isBorrowed());
  EXPECT_EQ(t->ensureData(), caller.data());
  caller[0] = 42;
  EXPECT_EQ(t->getElement<uint8_t>(0), 42);

  auto* handed = new uint8_t[4]{5, 6, 7, 8};
  t->setData(handed);
  EXPECT_FALSE(t->isBorrowed());
  EXPECT_EQ(t->ensureData(), handed);
  EXPECT_EQ(caller, (std::vector<uint8_t>{42, 2, 3, 4}));  // the caller's buffer stays intact
}

TEST(StaticBorrow, KeepAliveHoldsTheOwnerUntilTheTensorStopsBorrowing) {
  auto owner = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{9, 8, 7});
  std::weak_ptr<std::vector<uint8_t>> watch = owner;
  auto t = borrowedBytes("k", *owner, owner);
  owner.reset();
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(bytesOf(t->dataView()), (std::vector<uint8_t>{9, 8, 7}));

  const uint8_t replacement[] = {1, 1, 1};
  t->updateData(replacement, 3, false);  // copies into an owned buffer first
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(bytesOf(t->dataView()), (std::vector<uint8_t>{1, 1, 1}));

  // Owned data ignore a keep-alive handle.
  auto unused = std::make_shared<int>(0);
  IrStaticTensor copied("c", Dims{1}, 1, replacement, ZIL_DATATYPE_UINT_8, kNyd, kNyd, false,
                        IR_TENSOR_TYPE_STATIC, Dims{}, unused);
  EXPECT_EQ(copied.getKeepAlive(), nullptr);
}

TEST(StaticBorrow, UpdateOfBorrowedDataLeavesTheCallerUntouched) {
  std::vector<uint8_t> caller = {1, 2};
  auto t = borrowedBytes("b", caller);
  const uint8_t update[] = {3, 4};
  t->updateData(update, 2, false);
  EXPECT_EQ(caller, (std::vector<uint8_t>{1, 2}));
  EXPECT_FALSE(t->isBorrowed());
  EXPECT_EQ(bytesOf(t->dataView()), (std::vector<uint8_t>{3, 4}));

  // A null source copies nothing into the fresh buffer, which starts zeroed.
  std::vector<uint8_t> other = {5, 6};
  auto u = borrowedBytes("u", other);
  u->updateData(nullptr, 2, false);
  EXPECT_EQ(bytesOf(u->dataView()), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(other, (std::vector<uint8_t>{5, 6}));
}

// ---- element reads ----

TEST(StaticElements, BoundedByElementCountAndBufferSize) {
  auto t = ownedU32("e", {3}, {10, 20, 30});
  EXPECT_EQ(t->getElement(2), 30u);
  const std::string outOfRange = "Index out of bounds for IrStaticTensor";
  expectThrowText<std::out_of_range>([&] { t->getElement(3); }, outOfRange);
  // A 64-bit element past the 12-byte buffer, although index 1 is below the element count.
  EXPECT_EQ(t->getElement<uint64_t>(0), 10u | (uint64_t{20} << 32));
  expectThrowText<std::out_of_range>([&] { t->getElement<uint64_t>(1); }, outOfRange);

  // Dims claiming more elements than the buffer holds.
  const uint32_t two[] = {1, 2};
  IrStaticTensor shortData("s", Dims{4}, 8, two, ZIL_DATATYPE_UINT_32);
  EXPECT_EQ(shortData.getElement(1), 2u);
  expectThrowText<std::out_of_range>([&] { shortData.getElement(2); }, outOfRange);

  // No buffer at all.
  IrStaticTensor none("n", Dims{2}, 8, nullptr, ZIL_DATATYPE_UINT_32, kNyd, kNyd, true);
  expectThrowText<std::out_of_range>([&] { none.getElement(0); }, outOfRange);
  IrStaticTensor scalar("r", Dims{}, 0, nullptr, ZIL_DATATYPE_UINT_32);
  expectThrowText<std::out_of_range>([&] { scalar.getElement(0); }, outOfRange);
}

TEST(StaticElements, TwoDimensional) {
  auto t = ownedU32("p", {2, 3}, {0, 1, 2, 10, 11, 12});
  EXPECT_EQ(t->getElement2d(0, 2), 2u);
  EXPECT_EQ(t->getElement2d(1, 0), 10u);
  EXPECT_EQ(t->getElement2d(1, 2), 12u);
  const std::string outOfRange = "Index out of bounds for IrStaticTensor";
  expectThrowText<std::out_of_range>([&] { t->getElement2d(2, 0); }, outOfRange);
  expectThrowText<std::out_of_range>([&] { t->getElement2d(0, 3); }, outOfRange);
  auto flat = ownedU32("f", {4}, {1, 2, 3, 4});
  expectThrowText<std::out_of_range>([&] { flat->getElement2d(0, 0); }, outOfRange);
  // Dims [2, 2] over a buffer of three values.
  const uint32_t three[] = {1, 2, 3};
  IrStaticTensor shortData("s", Dims{2, 2}, 12, three, ZIL_DATATYPE_UINT_32);
  EXPECT_EQ(shortData.getElement2d(1, 0), 3u);
  expectThrowText<std::out_of_range>([&] { shortData.getElement2d(1, 1); }, outOfRange);
}

// ---- replacing the data ----

TEST(StaticReplace, SetDataCopyDataUpdateData) {
  auto t = ownedU32("r", {2}, {1, 2});
  auto owned = std::make_unique<uint8_t[]>(8);
  owned[0] = 5;
  uint8_t* raw = owned.get();
  t->setData(std::move(owned));
  EXPECT_EQ(t->ensureData(), raw);
  EXPECT_EQ(t->getDataSize(), 8u);  // setData keeps the size

  const uint32_t three[] = {7, 8, 9};
  t->copyData(three, 12);
  EXPECT_EQ(t->getDataSize(), 12u);
  EXPECT_EQ(bytesOf(t->dataView()), bytesOf(std::vector<uint32_t>{7, 8, 9}));
  t->copyData(nullptr, 4);  // a null source gives a zeroed buffer
  EXPECT_EQ(bytesOf(t->dataView()), std::vector<uint8_t>(4, 0));

  const uint32_t one = 0xABCD;
  t->updateData(&one, 4, false);
  EXPECT_EQ(t->getElement(0), 0xABCDu);
  auto* handed = new uint8_t[4]{1, 0, 0, 0};
  t->updateData(handed, 4, true);
  EXPECT_EQ(t->ensureData(), handed);

  EXPECT_INVALID_ARGUMENT(
      t->updateData(three, 12, false),
      "updateData: Data sizes do not match; existing data size: 4 provided data size: 12\n");
  EXPECT_EQ(t->getElement(0), 1u);
}

TEST(StaticReplace, OwnBufferAsSourceIsSafe) {
  auto t = ownedU32("o", {4}, {1, 2, 3, 4});
  const uint8_t* own = t->ensureData();

  t->setData(const_cast<uint8_t*>(own));  // the current buffer: nothing happens
  EXPECT_EQ(t->ensureData(), own);
  t->updateData(own, 16, true);
  EXPECT_EQ(t->ensureData(), own);
  t->updateData(own, 16, false);
  EXPECT_EQ(bytesOf(t->dataView()), bytesOf(std::vector<uint32_t>{1, 2, 3, 4}));

  // Copying from inside the current buffer reads it before it is released.
  t->copyData(own + 4, 8);
  EXPECT_EQ(bytesOf(t->dataView()), bytesOf(std::vector<uint32_t>{2, 3}));
  const uint8_t* current = t->ensureData();
  t->copyData(current, 8);
  EXPECT_EQ(bytesOf(t->dataView()), bytesOf(std::vector<uint32_t>{2, 3}));
}

// Data of up to 16 bytes live inside the tensor, longer data in a heap buffer; every change
// moves between the two without losing bytes, also when the source lies in the current data.
TEST(StaticReplace, SmallDataInPlaceAndLargeOnTheHeap) {
  const auto inside = [](const IrStaticTensor& t) {
    const auto* at = reinterpret_cast<const uint8_t*>(t.ensureData());
    const auto* self = reinterpret_cast<const uint8_t*>(&t);
    return at >= self && at < self + sizeof(IrStaticTensor);
  };
  auto t = ownedU32("p", {4}, {1, 2, 3, 4});  // 16 bytes: in place
  EXPECT_TRUE(inside(*t));
  const uint8_t* own = t->ensureData();
  t->copyData(own + 4, 8);  // in place, from its own bytes
  EXPECT_TRUE(inside(*t));
  EXPECT_EQ(bytesOf(t->dataView()), bytesOf(std::vector<uint32_t>{2, 3}));
  const uint32_t nine[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  t->copyData(nine, 36);  // to the heap
  EXPECT_FALSE(inside(*t));
  t->copyData(t->ensureData() + 28, 8);  // back in place, from the heap buffer it replaces
  EXPECT_TRUE(inside(*t));
  EXPECT_EQ(bytesOf(t->dataView()), bytesOf(std::vector<uint32_t>{8, 9}));
  const uint8_t* before = t->ensureData();
  const uint64_t hashBefore = t->hashData();
  t->updateData(nine, 8, false);  // written where the data are
  EXPECT_EQ(t->ensureData(), before);
  EXPECT_EQ(bytesOf(t->dataView()), bytesOf(std::vector<uint32_t>{1, 2}));
  EXPECT_NE(t->hashData(), hashBefore);
  auto* handed = new uint8_t[8]{4, 0, 0, 0, 5, 0, 0, 0};
  t->setData(handed);  // a handed buffer is kept as it is
  EXPECT_EQ(t->ensureData(), handed);
  t->copyData(nullptr, 17);
  EXPECT_FALSE(inside(*t));
  EXPECT_EQ(bytesOf(t->dataView()), std::vector<uint8_t>(17, 0));

  std::vector<uint8_t> bytes{1, 2, 3};
  auto borrowed = borrowedBytes("b", bytes);
  borrowed->updateData(nine, 3, false);  // the caller's buffer stays untouched
  EXPECT_TRUE(inside(*borrowed));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(bytesOf(borrowed->dataView()), (std::vector<uint8_t>{1, 0, 0}));
}

// ---- lending the data ----

// A borrower of the tensor's own buffer keeps reading the bytes it was lent, whatever replaces
// them and also once the tensor is gone; a write into the same buffer is seen through the loan.
// Run under the sanitizer build, a freed buffer would show.
TEST(StaticLend, LoanOutlivesEveryReplacementOfAHeapBuffer) {
  const std::vector<uint32_t> original = {1, 2, 3, 4, 5, 6, 7, 8};  // 32 bytes: on the heap
  const std::vector<uint32_t> other = {9, 9, 9, 9, 9, 9, 9, 9};
  for (const DataReplacement& replacement : dataReplacements()) {
    auto t = ownedU32("w", {8}, original);
    const IrStaticTensor::Loan loan = t->lendData();
    ASSERT_NE(loan.owner, nullptr) << replacement.what;
    EXPECT_EQ(loan.data, t->currentData());
    EXPECT_EQ(t->lendData().owner, loan.owner);  // one buffer, one owner
    replacement.apply(*t, other);
    const std::vector<uint8_t> lent(loan.data, loan.data + 32);
    if (replacement.inSameBuffer) {
      EXPECT_EQ(t->currentData(), loan.data) << replacement.what;
      EXPECT_EQ(lent, bytesOf(other)) << replacement.what;
    } else {
      EXPECT_NE(t->currentData(), loan.data) << replacement.what;
      EXPECT_EQ(lent, bytesOf(original)) << replacement.what;
    }
    t.reset();
    EXPECT_EQ(std::vector<uint8_t>(loan.data, loan.data + 32), lent) << replacement.what;
  }
}

TEST(StaticLend, InPlaceBorrowedAndExternalData) {
  // Data kept in place live with the tensor: no owner, and rewriting them keeps the pointer.
  auto small = ownedU32("s", {2}, {1, 2});
  const IrStaticTensor::Loan inPlace = small->lendData();
  EXPECT_EQ(inPlace.owner, nullptr);
  EXPECT_EQ(small->getKeepAlive(), nullptr);
  const uint32_t next[] = {3, 4};
  small->copyData(next, 8);
  EXPECT_EQ(small->currentData(), inPlace.data);
  EXPECT_EQ(bytesOf(small->dataView()), bytesOf(std::vector<uint32_t>{3, 4}));

  // Borrowed data: the loan shares the owner the tensor keeps, which outlives the tensor's share.
  auto owner = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>(24, 7));
  std::weak_ptr<std::vector<uint8_t>> watch = owner;
  auto borrowed = borrowedBytes("b", *owner, owner);
  owner.reset();
  IrStaticTensor::Loan loan = borrowed->lendData();
  EXPECT_EQ(loan.owner, borrowed->getKeepAlive());
  borrowed->copyData(nullptr, 24);
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(loan.data[23], 7);
  loan = {};
  EXPECT_TRUE(watch.expired());
  // Memory a C++ caller vouches for has no owner.
  std::vector<uint8_t> caller(24, 1);
  EXPECT_EQ(borrowedBytes("c", caller)->lendData().owner, nullptr);

  // No data: nothing to lend.
  IrStaticTensor none("n", Dims{0}, 0, nullptr, ZIL_DATATYPE_UINT_8);
  EXPECT_EQ(none.lendData().data, nullptr);
}

// ---- hashing ----

TEST(StaticHash, FnvOverTheDataBytes) {
  const uint8_t a[] = {'a'};
  IrStaticTensor one("h", Dims{1}, 1, a, ZIL_DATATYPE_UINT_8);
  EXPECT_EQ(one.staticTensorHash(), 0xaf63bd4c8601b7beull);  // FNV-1, not FNV-1a
  EXPECT_EQ(staticTensorHash(one), one.staticTensorHash());

  IrStaticTensor empty("e", Dims{0}, 0, nullptr, ZIL_DATATYPE_UINT_8);
  EXPECT_EQ(empty.staticTensorHash(), 0xcbf29ce484222325ull);
  // A borrowed null buffer with a non-zero size is not read.
  IrStaticTensor nullBorrowed("n", Dims{4}, 4, nullptr, ZIL_DATATYPE_UINT_8, kNyd, kNyd, true);
  EXPECT_EQ(nullBorrowed.staticTensorHash(), 0xcbf29ce484222325ull);
}

TEST(StaticHash, CachedHashFollowsEveryDataChange) {
  auto t = ownedU32("c", {2}, {1, 2});
  const uint64_t first = t->hashData();
  EXPECT_EQ(first, fnv1(bytesOf(std::vector<uint32_t>{1, 2})));

  using Change = std::function<std::vector<uint8_t>(IrStaticTensor&)>;
  const std::pair<const char*, Change> changes[] = {
      {"copyData",
       [](IrStaticTensor& s) {
         const uint32_t v[] = {3, 4};
         s.copyData(v, 8);
         return bytesOf(std::vector<uint32_t>{3, 4});
       }},
      {"updateData copy",
       [](IrStaticTensor& s) {
         const uint32_t v[] = {5, 6};
         s.updateData(v, 8, false);
         return bytesOf(std::vector<uint32_t>{5, 6});
       }},
      {"updateData take",
       [](IrStaticTensor& s) {
         s.updateData(new uint8_t[8]{7, 0, 0, 0, 8, 0, 0, 0}, 8, true);
         return bytesOf(std::vector<uint32_t>{7, 8});
       }},
      {"setData",
       [](IrStaticTensor& s) {
         s.setData(new uint8_t[8]{9, 0, 0, 0, 9, 0, 0, 0});
         return bytesOf(std::vector<uint32_t>{9, 9});
       }},
  };
  for (const auto& [what, change] : changes) {
    const std::vector<uint8_t> bytes = change(*t);
    EXPECT_EQ(t->hashData(), fnv1(bytes)) << what;
  }
}

}  // namespace
