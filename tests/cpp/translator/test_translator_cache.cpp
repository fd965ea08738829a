// The caches: hits only for the same living object under the same name and the same constant
// data, records that outlive renames, replacements of objects and of data, invalidation and
// clearing in either order. Run under the sanitizer build, every read below of an earlier record
// would show a dangling pointer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numeric>

#include "TranslatorTestSupport.hpp"
#include "ir/IrQuantizationInfo.hpp"
#include "ir_tensors/DataReplacements.hpp"

namespace {

using namespace translator_test;

std::shared_ptr<IrAttributes> withGroup(uint32_t group) {
  auto attrs = std::make_shared<IrAttributes>();
  attrs->add<uint32_t>("group", group);
  attrs->add("mode", "text value");
  return attrs;
}

// A tensor whose record owns a separately allocated quantization array.
std::shared_ptr<IrTensor> quantizedTensor(const std::string& name, std::vector<uint32_t> dims) {
  auto t = tensor(name, std::move(dims), ZIL_DATATYPE_UFIXED_POINT_8);
  modeltools::IrQuantizationInfo info;
  info.type = ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET;
  info.axisEncInfo.encInfos.resize(2);
  info.axisEncInfo.encInfos[1].offset = 5;
  t->getEncoding() = info;
  return t;
}

TEST(TranslatorCache, SameObjectTwiceGivesTheSameRecord) {
  auto input = words("w", {1, 2});
  auto output = tensor("out", {2});
  auto op = makeOp("op", "Conv2d", withGroup(1), {input}, {output});
  IrZilTranslator translator;
  const Zil_OpConfig_t* first = translator.getZilOp(op, true, "");
  EXPECT_EQ(translator.getZilOp(op, false, ""), first);
  EXPECT_EQ(translator.getZilOp(*op, false, ""), first);
  EXPECT_EQ(first->inputs[0].clientBuf.data, nullptr);  // kept from the first translation
  EXPECT_EQ(translator.getZilTensor(input), translator.getZilTensor(input));
  EXPECT_EQ(translator.opCacheSize(), 1u);
  EXPECT_EQ(translator.tensorCacheSize(), 2u);
}

TEST(TranslatorCache, OneUseTranslationKeepsNothingAndSharesWhatIsCached) {
  auto input = quantizedTensor("in", {2});
  auto output = tensor("out", {2});
  auto op = makeOp("op", "Conv2d", withGroup(1), {input}, {output});
  IrZilTranslator translator;
  const Zil_Tensor_t* cachedInput = translator.getZilTensor(input);
  auto once = translator.getZilOpOnce(*op, false, "");
  EXPECT_EQ(translator.opCacheSize(), 0u);
  EXPECT_EQ(translator.tensorCacheSize(), 1u);
  EXPECT_EQ(once->inputs, cachedInput);
  EXPECT_STREQ(once->outputs[0].name, "out");
  // The handle keeps every record it points at, the shared one included.
  translator.clearTensorCache();
  EXPECT_EQ(once->inputs[0].quantizeParams.bwAxisScaleOffsetEncoding.offsets[1], 5);
  EXPECT_STREQ(once->params[1].scalarParam.value.stringValue, "text value");
  // Once cached, the op's own config is what a one-use call gets.
  const Zil_OpConfig_t* cached = translator.getZilOp(op, false, "");
  EXPECT_NE(cached, once.get());
  EXPECT_EQ(translator.getZilOpOnce(*op, true, "").get(), cached);
}

TEST(TranslatorCache, RenamedOpIsTranslatedAfreshAndTheOldRecordStaysReadable) {
  auto input = tensor("in", {2});
  auto op = makeOp("a", "Conv2d", withGroup(1), {input});
  IrZilTranslator translator;
  const Zil_OpConfig_t* before = translator.getZilOp(op, false, "");
  op->setName("a_renamed_to_a_much_longer_name_than_fits_in_place");
  const Zil_OpConfig_t* after = translator.getZilOp(op, false, "");
  EXPECT_NE(after, before);
  EXPECT_STREQ(after->name, "a_renamed_to_a_much_longer_name_than_fits_in_place");
  EXPECT_STREQ(before->name, "a");
  EXPECT_STREQ(before->params[1].scalarParam.value.stringValue, "text value");
  // Renamed back, the same object finds its first entry again.
  op->setName("a");
  EXPECT_EQ(translator.getZilOp(op, false, ""), before);
}

TEST(TranslatorCache, ReplacedOrDeadOpUnderTheSameNameIsNeverServedTheOldRecord) {
  IrZilTranslator translator;
  auto first = makeOp("x", "Conv2d", withGroup(1));
  std::weak_ptr<IrOp> watch = first;
  const Zil_OpConfig_t* old = translator.getZilOp(first, false, "");
  first.reset();
  EXPECT_TRUE(watch.expired());  // the op cache keeps no op alive
  // A new object of the same size may reuse the address; it is still a different op.
  for (uint32_t group = 2; group < 6; ++group) {
    auto replacement = makeOp("x", "Conv2d", withGroup(group));
    const Zil_OpConfig_t* fresh = translator.getZilOp(replacement, false, "");
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->params[0].scalarParam.value.uint32Value, group);
    old = fresh;
  }
  // An op object not owned by a shared pointer has no identity to keep: never a hit.
  IrOp local("local", "Conv2d", withGroup(9));
  const Zil_OpConfig_t* once = translator.getZilOp(local, false, "");
  const Zil_OpConfig_t* twice = translator.getZilOp(local, false, "");
  EXPECT_NE(once, twice);
  EXPECT_STREQ(once->name, "local");  // still readable until the op cache is cleared
}

TEST(TranslatorCache, RenamedOrReplacedTensorsGetFreshRecords) {
  IrZilTranslator translator;
  auto t = quantizedTensor("t", {2, 3});
  const Zil_Tensor_t* before = translator.getZilTensor(t);
  t->setName("u");
  t->setShape(std::vector<uint32_t>{4, 5, 6});
  const Zil_Tensor_t* renamed = translator.getZilTensor(t);
  EXPECT_NE(renamed, before);
  EXPECT_STREQ(renamed->name, "u");
  EXPECT_EQ(dimsOf(*renamed), (std::vector<uint32_t>{4, 5, 6}));
  // The earlier record still reads its own copies.
  EXPECT_STREQ(before->name, "t");
  EXPECT_EQ(dimsOf(*before), (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(before->quantizeParams.bwAxisScaleOffsetEncoding.offsets[1], 5);

  auto replacement = quantizedTensor("u", {7});
  const Zil_Tensor_t* replaced = translator.getZilTensor(replacement);
  EXPECT_NE(replaced, renamed);
  EXPECT_EQ(dimsOf(*replaced), (std::vector<uint32_t>{7}));
  EXPECT_EQ(renamed->rank, 3u);

  // A constant tensor replaced under the same name brings its own data.
  auto oldConstant = words("c", {1, 2});
  auto newConstant = words("c", {3, 4, 5});
  const Zil_Tensor_t* oldRecord = translator.getZilStaticTensor(oldConstant, false);
  const Zil_Tensor_t* newRecord = translator.getZilStaticTensor(newConstant, false);
  EXPECT_NE(newRecord, oldRecord);
  EXPECT_EQ(newRecord->clientBuf.dataSize, 12u);
  EXPECT_EQ(static_cast<const uint32_t*>(newRecord->clientBuf.data)[2], 5u);
  oldConstant.reset();  // the retired entry keeps the old tensor and its data alive
  EXPECT_EQ(static_cast<const uint32_t*>(oldRecord->clientBuf.data)[1], 2u);
}

TEST(TranslatorCache, InvalidationRebuildsTheTensorAndTheOpsThatCopiedIt) {
  auto shared = tensor("shared", {2, 2});
  auto consumer = makeOp("consumer", "Conv2d", withGroup(1), {shared});
  auto elsewhere = tensor("elsewhere", {1});
  auto other = makeOp("other", "Conv2d", withGroup(1), {elsewhere});
  IrZilTranslator translator;
  translator.getZilOp(consumer, false, "");
  const Zil_OpConfig_t* untouched = translator.getZilOp(other, false, "");

  shared->setShape(std::vector<uint32_t>{8});
  EXPECT_EQ(translator.getZilOp(consumer, false, "")->inputs[0].rank, 2u);  // entries never update
  translator.invalidateTensor("shared");
  EXPECT_EQ(dimsOf(translator.getZilOp(consumer, false, "")->inputs[0]),
            (std::vector<uint32_t>{8}));
  EXPECT_EQ(dimsOf(*translator.getZilTensor(shared)), (std::vector<uint32_t>{8}));
  EXPECT_EQ(translator.getZilOp(other, false, ""), untouched);

  consumer->getOrCreateAttrs().add<uint32_t>("group", 4);
  translator.invalidateOp("consumer");
  translator.invalidateOp("never translated");
  EXPECT_EQ(translator.getZilOp(consumer, false, "")->params[0].scalarParam.value.uint32Value, 4u);
  translator.invalidateTensor("never translated");
  EXPECT_EQ(translator.opCacheSize(), 2u);
}

TEST(TranslatorCache, OpRecordsOutliveTheTensorCacheWhateverIsClearedFirst) {
  IrZilTranslator translator;
  auto input = quantizedTensor("in", {3, 2});
  std::weak_ptr<IrTensor> watch = input;
  auto op = makeOp("op", "Conv2d", withGroup(1), {input});
  const Zil_OpConfig_t* config = translator.getZilOp(op, false, "");
  translator.clearTensorCache();
  translator.invalidateTensor("in");
  EXPECT_EQ(translator.tensorCacheSize(), 0u);
  // The op record keeps the tensor records it copied: name, dims and quantization arrays.
  EXPECT_STREQ(config->inputs[0].name, "in");
  EXPECT_EQ(dimsOf(config->inputs[0]), (std::vector<uint32_t>{3, 2}));
  EXPECT_EQ(config->inputs[0].quantizeParams.bwAxisScaleOffsetEncoding.offsets[1], 5);
  op.reset();
  input.reset();
  EXPECT_FALSE(watch.expired());  // held by the op record
  translator.clearOpCache();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(translator.opCacheSize(), 0u);
}

TEST(TranslatorCache, ClearingDropsEntriesAndNextLookupsTranslateAgain) {
  IrZilTranslator translator;
  auto input = tensor("in", {2});
  auto op = makeOp("op", "Conv2d", withGroup(1), {input});
  translator.getZilOp(op, false, "");
  translator.clearOpCache();
  translator.clearTensorCache();
  EXPECT_EQ(translator.opCacheSize(), 0u);
  EXPECT_EQ(translator.tensorCacheSize(), 0u);
  const Zil_OpConfig_t* again = translator.getZilOp(op, false, "");
  EXPECT_STREQ(again->inputs[0].name, "in");
  EXPECT_EQ(translator.tensorCacheSize(), 1u);
  // A moved translator keeps serving its records.
  IrZilTranslator moved(std::move(translator));
  EXPECT_EQ(moved.getZilOp(op, false, ""), again);
}

TEST(TranslatorCache, OneInputOrOutputIsTheTensorsOwnRecordSeveralAreCopies) {
  IrZilTranslator translator;
  auto input = quantizedTensor("in", {3, 2});
  auto middle = tensor("mid", {3, 2});
  auto weights = words("w", {1, 2});
  auto last = tensor("last", {2, 9, 4, 5, 7});  // more dimensions than a record keeps in place
  auto first = makeOp("first", "Conv2d", withGroup(1), {input}, {middle});
  auto second = makeOp("second", "Conv2d", withGroup(2), {middle, weights}, {last});
  const Zil_OpConfig_t* one = translator.getZilOp(first, false, "");
  const Zil_OpConfig_t* two = translator.getZilOp(second, false, "");
  EXPECT_EQ(one->inputs, translator.getZilTensor(input));
  EXPECT_EQ(one->outputs, translator.getZilTensor(middle));
  EXPECT_EQ(two->outputs, translator.getZilTensor(last));
  ASSERT_EQ(two->numInputs, 2u);
  EXPECT_NE(&two->inputs[0], translator.getZilTensor(middle));
  EXPECT_EQ(std::memcmp(&two->inputs[0], translator.getZilTensor(middle), sizeof(Zil_Tensor_t)), 0);
  // Parameter names are one text for all op configs; string values are each config's own.
  EXPECT_EQ(param(one, "group")->name, param(two, "group")->name);
  EXPECT_STREQ(param(two, "mode")->scalarParam.value.stringValue, "text value");
  // With the tensor cache cleared, the records the op configs point at stay readable.
  translator.clearTensorCache();
  EXPECT_NE(translator.getZilTensor(middle), one->outputs);
  EXPECT_EQ(translator.getZilOp(first, false, ""), one);
  EXPECT_STREQ(one->outputs[0].name, "mid");
  EXPECT_EQ(one->inputs[0].quantizeParams.bwAxisScaleOffsetEncoding.offsets[1], 5);
  EXPECT_EQ(dimsOf(two->outputs[0]), (std::vector<uint32_t>{2, 9, 4, 5, 7}));
}

// ---- constants' data ----

// A constant of eight words (32 bytes: a heap buffer of its own), counting from first.
std::shared_ptr<IrStaticTensor> eightWords(const std::string& name, uint32_t first) {
  std::vector<uint32_t> values(8);
  std::iota(values.begin(), values.end(), first);
  return words(name, values);
}

std::vector<uint32_t> wordsOf(const Zil_Tensor_t& record) {
  const auto* data = static_cast<const uint32_t*>(record.clientBuf.data);
  return {data, data + record.clientBuf.dataSize / sizeof(uint32_t)};
}

std::vector<uint32_t> wordsOf(const IrStaticTensor& constant) {
  const auto data = constant.dataView();
  std::vector<uint32_t> values(data.size() / sizeof(uint32_t));
  std::memcpy(values.data(), data.data(), values.size() * sizeof(uint32_t));
  return values;
}

// An op that reads the constant as its tensor parameter "pad_amount" or as its second input.
struct ConstantUser {
  bool asParameter;
  const char* role;

  // The op links its tensors weakly: the caller keeps input alive.
  std::shared_ptr<IrOp> makeOp(const std::shared_ptr<IrStaticTensor>& constant,
                               const std::shared_ptr<IrTensor>& input) const {
    auto attrs = withGroup(1);
    if (asParameter) attrs->add("pad_amount", constant);
    IrOp::TensorList inputs = {input};
    if (!asParameter) inputs.push_back(constant);
    return translator_test::makeOp("op", "Conv2d", attrs, inputs);
  }

  const Zil_Tensor_t& record(const Zil_OpConfig_t* config) const {
    return asParameter ? param(config, "pad_amount")->tensorParam : config->inputs[1];
  }
};

constexpr ConstantUser kUsers[] = {{true, "tensor parameter"}, {false, "constant input"}};

// The road: a record asked for, the constant's data replaced, the tensor invalidated as
// the caller used to have to; the next record shows the new data.
TEST(TranslatorCacheData, ReplacedDataThenInvalidatedTensorGivesAFreshRecord) {
  for (const ConstantUser& user : kUsers) {
    auto constant = eightWords("pads", 1);
    auto input = tensor("in", {2});
    auto op = user.makeOp(constant, input);
    IrZilTranslator translator;
    const Zil_OpConfig_t* first = translator.getZilOp(op, false, "");
    const std::vector<uint32_t> replacement = {40, 41, 42, 43, 44, 45, 46, 47};
    constant->copyData(replacement.data(), 32);
    translator.invalidateTensor("pads");
    const Zil_OpConfig_t* fresh = translator.getZilOp(op, false, "");
    EXPECT_NE(fresh, first) << user.role;
    EXPECT_EQ(user.record(fresh).clientBuf.data, constant->currentData()) << user.role;
    EXPECT_EQ(wordsOf(user.record(fresh)), replacement) << user.role;
    EXPECT_EQ(translator.getZilOp(op, false, ""), fresh) << user.role;
  }
}

// Every way of replacing the data: the next lookup translates afresh (without any invalidation)
// and the record returned before keeps the bytes it was lent; data rewritten in their own buffer
// keep the record, which shows them.
TEST(TranslatorCacheData, RecordsFollowTheDataWhateverReplacesThem) {
  const std::vector<uint32_t> next = {40, 41, 42, 43, 44, 45, 46, 47};
  for (const ConstantUser& user : kUsers) {
    for (const tensor_test::DataReplacement& replacement : tensor_test::dataReplacements()) {
      const std::string what = std::string(user.role) + ", " + replacement.what;
      auto constant = eightWords("pads", 1);
      const std::vector<uint32_t> before = wordsOf(*constant);
      auto input = tensor("in", {2});
      auto op = user.makeOp(constant, input);
      IrZilTranslator translator;
      const Zil_OpConfig_t* first = translator.getZilOp(op, false, "");
      replacement.apply(*constant, next);
      const Zil_OpConfig_t* fresh = translator.getZilOp(op, false, "");
      const Zil_Tensor_t& record = user.record(fresh);
      EXPECT_EQ(record.clientBuf.data, constant->currentData()) << what;
      EXPECT_EQ(record.clientBuf.dataSize, constant->getDataSize()) << what;
      EXPECT_EQ(wordsOf(record), wordsOf(*constant)) << what;
      EXPECT_EQ(fresh == first, replacement.inSameBuffer) << what;
      EXPECT_EQ(wordsOf(user.record(first)), replacement.inSameBuffer ? next : before) << what;
      if (!user.asParameter) {
        const Zil_Tensor_t* own = translator.getZilStaticTensor(constant, false);
        EXPECT_EQ(own->clientBuf.data, constant->currentData()) << what;
      }
      // The constant and the op gone, the records still read their data.
      constant.reset();
      op.reset();
      EXPECT_EQ(wordsOf(user.record(first)), replacement.inSameBuffer ? next : before) << what;
    }
  }
}

TEST(TranslatorCacheData, ReplacedBorrowedDataLiveUntilTheRecordsLentThemGo) {
  auto owner = std::make_shared<std::vector<uint32_t>>(8, 7u);
  std::weak_ptr<std::vector<uint32_t>> watch = owner;
  auto constant = std::make_shared<IrStaticTensor>(
      "pads", std::vector<uint32_t>{8}, 32, owner->data(), ZIL_DATATYPE_UINT_32,
      modeltools::AxisFormat::NOT_YET_DEFINED, modeltools::AxisFormat::NOT_YET_DEFINED, true,
      modeltools::IR_TENSOR_TYPE_STATIC, std::vector<uint32_t>{}, owner);
  owner.reset();
  auto input = tensor("in", {2});
  auto op = kUsers[0].makeOp(constant, input);
  IrZilTranslator translator;
  const Zil_OpConfig_t* first = translator.getZilOp(op, false, "");
  constant->copyData(nullptr, 32);  // the tensor lets go of the borrowed buffer
  EXPECT_FALSE(watch.expired());
  EXPECT_NE(translator.getZilOp(op, false, ""), first);
  EXPECT_EQ(wordsOf(kUsers[0].record(first)), std::vector<uint32_t>(8, 7u));
  translator.clearOpCache();
  EXPECT_TRUE(watch.expired());
}

// A data change anywhere makes the next lookups look at their constants once: ops whose
// constants are unchanged keep their records.
TEST(TranslatorCacheData, OtherOpsKeepTheirRecordsWhenAConstantChanges) {
  for (const ConstantUser& user : kUsers) {
    auto changed = eightWords("changed", 1);
    auto kept = eightWords("kept", 1);
    auto input = tensor("in", {2});
    auto first = user.makeOp(changed, input);
    auto second = user.makeOp(kept, input);
    second->setName("second");
    IrZilTranslator translator;
    const Zil_OpConfig_t* firstConfig = translator.getZilOp(first, false, "");
    const Zil_OpConfig_t* secondConfig = translator.getZilOp(second, false, "");
    changed->updateData(kept->currentData(), 32, false);  // in its own buffer: still current
    EXPECT_EQ(translator.getZilOp(first, false, ""), firstConfig) << user.role;
    changed->copyData(nullptr, 32);
    EXPECT_EQ(translator.getZilOp(second, false, ""), secondConfig) << user.role;
    EXPECT_NE(translator.getZilOp(first, false, ""), firstConfig) << user.role;
    EXPECT_EQ(translator.getZilOp(second, false, ""), secondConfig) << user.role;
  }
}

// Constant inputs are followed wherever they stand among many inputs.
TEST(TranslatorCacheData, ConstantsAmongManyInputsAreFollowed) {
  IrOp::TensorList inputs;
  for (uint32_t i = 0; i < 40; ++i) inputs.push_back(tensor("in" + std::to_string(i), {2}));
  for (const uint32_t position : {0u, 31u, 32u, 39u}) {
    auto constant = eightWords("c", 1);
    IrOp::TensorList linked = inputs;
    linked[position] = constant;
    auto op = makeOp("concat", "Concat", withGroup(1), linked);
    IrZilTranslator translator;
    const Zil_OpConfig_t* first = translator.getZilOp(op, false, "");
    EXPECT_EQ(translator.getZilOp(op, false, ""), first) << position;
    constant->copyData(nullptr, 32);
    const Zil_OpConfig_t* fresh = translator.getZilOp(op, false, "");
    EXPECT_NE(fresh, first) << position;
    EXPECT_EQ(fresh->inputs[position].clientBuf.data, constant->currentData()) << position;
    EXPECT_EQ(wordsOf(first->inputs[position])[7], 8u) << position;
  }
}

// A record for one use points at the data without sharing them: validating keeps no owner.
TEST(TranslatorCacheData, OnlyCachedRecordsShareTheData) {
  auto constant = eightWords("pads", 1);
  auto input = tensor("in", {2});
  auto op = kUsers[0].makeOp(constant, input);
  IrZilTranslator translator;
  auto once = translator.getZilOpOnce(*op, false, "");
  EXPECT_EQ(kUsers[0].record(once.get()).clientBuf.data, constant->currentData());
  EXPECT_EQ(constant->getKeepAlive(), nullptr);
  translator.getZilOp(op, false, "");
  EXPECT_NE(constant->getKeepAlive(), nullptr);
}

// A tensor parameter's record has no tensor entry; invalidating its tensor still reaches the op
// configs that hold it, and only those.
TEST(TranslatorCacheData, InvalidatingATensorParameterRebuildsTheOpsHoldingIt) {
  auto pads = eightWords("pads", 1);
  auto input = tensor("in", {2});
  auto holder = kUsers[0].makeOp(pads, input);
  auto other = makeOp("other", "Conv2d", withGroup(2), {input});
  IrZilTranslator translator;
  const Zil_OpConfig_t* held = translator.getZilOp(holder, false, "");
  const Zil_OpConfig_t* untouched = translator.getZilOp(other, false, "");
  pads->setShape(std::vector<uint32_t>{2, 4});
  EXPECT_EQ(translator.getZilOp(holder, false, ""), held);  // entries never update by themselves
  translator.invalidateTensor("pads");
  translator.invalidateTensor("x_is_not_a_parameter");
  const Zil_OpConfig_t* fresh = translator.getZilOp(holder, false, "");
  EXPECT_NE(fresh, held);
  EXPECT_EQ(dimsOf(kUsers[0].record(fresh)), (std::vector<uint32_t>{2, 4}));
  EXPECT_EQ(translator.getZilOp(holder, false, ""), fresh);  // translated after: a hit
  EXPECT_EQ(translator.getZilOp(other, false, ""), untouched);
  EXPECT_EQ(translator.opCacheSize(), 2u);
}

}  // namespace

// ---- Attribute tensors rewritten into the record ----
// The 1-D convolutions' "stride", "dilation" and "output_padding" become scalars of the record and
// "pad_amount" a tensor of its own: the attribute tensors are neither parameters nor inputs, yet
// a cached record follows their data however they change, and invalidateTensor reaches it.

namespace {

struct RewrittenAttribute {
  const char* type;
  const char* key;
  std::vector<uint32_t> before;  // [before, after] pads for "pad_amount", else one value
  std::vector<uint32_t> after;
};

const RewrittenAttribute kRewritten[] = {
    {"Conv1d", "stride", {1}, {2}},
    {"Conv1d", "dilation", {1}, {3}},
    {"Conv1d", "pad_amount", {0, 1}, {4, 5}},
    {"DepthWise_Conv1d", "stride", {1}, {2}},
    {"DepthWise_Conv1d", "dilation", {1}, {3}},
    {"DepthWise_Conv1d", "pad_amount", {0, 1}, {4, 5}},
    {"TransposeConv1d", "stride", {2}, {3}},
    {"TransposeConv1d", "output_padding", {0}, {1}},
};

// Ways to give an attribute tensor new values, with or without invalidating it by name.
struct AttributeChange {
  const char* what;
  std::function<void(IrStaticTensor&, const std::vector<uint32_t>&)> apply;
  bool invalidate;
};

const AttributeChange kAttributeChanges[] = {
    {"updateData in place",
     [](IrStaticTensor& t, const std::vector<uint32_t>& v) {
       t.updateData(v.data(), t.getDataSize(), false);
     },
     false},
    {"updateData, handed over",
     [](IrStaticTensor& t, const std::vector<uint32_t>& v) {
       t.updateData(tensor_test::bufferOf(v).release(), t.getDataSize(), true);
     },
     false},
    {"copyData",
     [](IrStaticTensor& t, const std::vector<uint32_t>& v) {
       t.copyData(v.data(), static_cast<uint32_t>(v.size() * sizeof(uint32_t)));
     },
     false},
    {"setData",
     [](IrStaticTensor& t, const std::vector<uint32_t>& v) { t.setData(tensor_test::bufferOf(v)); },
     false},
    {"copyData, then invalidateTensor",
     [](IrStaticTensor& t, const std::vector<uint32_t>& v) {
       t.copyData(v.data(), static_cast<uint32_t>(v.size() * sizeof(uint32_t)));
     },
     true},
};

// An op of the type with every attribute its rewrite reads at the values of one case.
std::shared_ptr<IrOp> rewrittenOp(const RewrittenAttribute& c) {
  const auto valueOf = [&](const std::string& key, std::vector<uint32_t> otherwise) {
    return key == c.key ? c.before : otherwise;
  };
  const std::vector<uint32_t> pads = valueOf("pad_amount", {0, 1});
  auto attrs = std::make_shared<IrAttributes>();
  attrs->add("pad_amount",
             std::make_shared<IrStaticTensor>("pad_amount", std::vector<uint32_t>{1, 2}, 8,
                                              pads.data(), ZIL_DATATYPE_UINT_32));
  const uint32_t stride = c.type == std::string("TransposeConv1d") ? 2 : 1;
  attrs->add("stride", words("stride", valueOf("stride", {stride})));
  attrs->add("dilation", words("dilation", valueOf("dilation", {1})));
  attrs->add("output_padding", words("output_padding", valueOf("output_padding", {0})));
  return makeOp("op", c.type, attrs);
}

// What the record shows for the attribute: the scalar, or the words of its pads tensor.
std::vector<uint32_t> recordValue(const Zil_OpConfig_t* config, const std::string& key) {
  const Zil_Param_t* found = param(config, key);
  if (found == nullptr) return {};
  if (found->paramType == ZIL_PARAMTYPE_SCALAR) return {found->scalarParam.value.uint32Value};
  const Zil_Tensor_t& record = found->tensorParam;
  std::vector<uint32_t> values(record.clientBuf.dataSize / sizeof(uint32_t));
  std::memcpy(values.data(), record.clientBuf.data, values.size() * sizeof(uint32_t));
  return values;
}

}  // namespace

TEST(TranslatorCacheRewrites, RecordsFollowTheAttributeTensorsTheyRead) {
  for (const RewrittenAttribute& c : kRewritten) {
    for (const AttributeChange& change : kAttributeChanges) {
      const std::string what = std::string(c.type) + " " + c.key + ", " + change.what;
      auto op = rewrittenOp(c);
      IrZilTranslator translator;
      const Zil_OpConfig_t* first = translator.getZilOp(op, false, "");
      ASSERT_EQ(recordValue(first, c.key), c.before) << what;
      EXPECT_EQ(translator.getZilOp(op, false, ""), first) << what;  // unchanged: a hit
      change.apply(*op->getAttrs()->getStaticTensor(c.key), c.after);
      if (change.invalidate) translator.invalidateTensor(c.key);
      const Zil_OpConfig_t* fresh = translator.getZilOp(op, false, "");
      EXPECT_NE(fresh, first) << what;
      EXPECT_EQ(recordValue(fresh, c.key), c.after) << what;
      EXPECT_EQ(translator.getZilOp(op, false, ""), fresh) << what;
      // A translator that never saw the op agrees. The record returned before is still readable
      // unless it was invalidated (which ends the records returned for it).
      IrZilTranslator other;
      EXPECT_EQ(recordValue(other.getZilOp(op, false, ""), c.key), c.after) << what;
      if (!change.invalidate) EXPECT_EQ(recordValue(first, c.key), c.before) << what;
      // A check of the op for one use sees the new values too.
      EXPECT_EQ(recordValue(translator.getZilOpOnce(*op, false, "").get(), c.key), c.after) << what;
    }
  }
}

TEST(TranslatorCacheRewrites, InvalidatingAnAttributeTensorReachesTheRecord) {
  for (const RewrittenAttribute& c : kRewritten) {
    auto op = rewrittenOp(c);
    IrZilTranslator translator;
    const Zil_OpConfig_t* first = translator.getZilOp(op, false, "");
    translator.invalidateTensor("unrelated");
    EXPECT_EQ(translator.getZilOp(op, false, ""), first) << c.type << " " << c.key;
    translator.invalidateTensor(c.key);
    const Zil_OpConfig_t* fresh = translator.getZilOp(op, false, "");
    EXPECT_NE(fresh, first) << c.type << " " << c.key;
    EXPECT_EQ(recordValue(fresh, c.key), c.before) << c.type << " " << c.key;
    EXPECT_EQ(translator.getZilOp(op, false, ""), fresh) << c.type << " " << c.key;
  }
}
