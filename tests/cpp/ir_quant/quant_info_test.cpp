// Kind choice, assignment and equality of IrQuantizationInfo and its records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ir/IrSparseParams.hpp"
#include "ir/IrTensor.hpp"
#include "quant_test_util.hpp"

using namespace modeltools;
using quant_test::enc;
using quant_test::fillAll;
using quant_test::tensorHandle;

namespace {

// Each case builds its info through a function, so every info is made fresh inside the loop.
struct KindCase {
  std::string name;
  std::function<IrQuantizationInfo()> build;
  Zil_QuantizationEncoding_t expected;
};

// Wraps the list in an axis record and lets the record constructor choose the kind from it.
IrQuantizationInfo axisOf(std::vector<IrQuantizationEncodingInfo> encs) {
  IrAxisQuantizationEncodingInfo a;
  a.encInfos = std::move(encs);
  return IrQuantizationInfo(a);
}

// Every element gets bit width 4, so only the offsets decide between BLOCK and BW_FLOAT_BLOCK.
IrQuantizationInfo blockOf(std::vector<double> offsets) {
  IrBQEncodingInfo b;
  for (double o : offsets) b.encInfos.push_back(enc(4, o));
  return IrQuantizationInfo(b);
}

constexpr auto kAsymPlusOne = ZIL_QUANTIZATION_ENCODING_MAPPING_ASYMMETRIC_PLUS_ONE;

// The cases fix the kind rules. A scalar with bit width 8 or 0 is SCALE_OFFSET and one from 1 to 7
// is BW_SCALE_OFFSET. An axis record follows its first element: width 8 or an empty list gives
// AXIS, width 4 with the standard mapping gives BW_AXIS, and width 4 with any other mapping gives
// MAPPED. A block record stays BLOCK only while every offset is a whole number within int32, from
// -2^31 to 2^31-1; a fraction, 2^31, anything below -2^31, NaN or infinity makes it
// BW_FLOAT_BLOCK.
TEST(QuantKind, RecordConstructorsChooseTheKind) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<KindCase> cases = {
      {"scalar bw 8", [] { return IrQuantizationInfo(enc(8)); },
       ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET},
      {"scalar bw 7", [] { return IrQuantizationInfo(enc(7)); },
       ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET},
      {"scalar bw 1", [] { return IrQuantizationInfo(enc(1)); },
       ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET},
      {"scalar bw 0", [] { return IrQuantizationInfo(enc(0)); },
       ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET},
      {"axis empty", [] { return axisOf({}); }, ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET},
      {"axis bw 8", [] { return axisOf({enc(8), enc(4, 0, kAsymPlusOne)}); },
       ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET},
      {"axis bw 4 standard", [] { return axisOf({enc(4), enc(4, 0, kAsymPlusOne)}); },
       ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET},
      {"axis bw 4 mapped", [] { return axisOf({enc(4, 0, kAsymPlusOne), enc(8)}); },
       ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED},
      {"axis bw 4 undefined mapping",
       [] { return axisOf({enc(4, 0, ZIL_QUANTIZATION_ENCODING_MAPPING_UNDEFINED)}); },
       ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED},
      {"block empty", [] { return blockOf({}); }, ZIL_QUANTIZATION_ENCODING_BLOCK},
      {"block 0 and 128", [] { return blockOf({0, 128}); }, ZIL_QUANTIZATION_ENCODING_BLOCK},
      {"block int32 minimum", [] { return blockOf({-2147483648.0}); },
       ZIL_QUANTIZATION_ENCODING_BLOCK},
      {"block 0 and 0.5", [] { return blockOf({0, 0.5}); },
       ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK},
      {"block 2^31", [] { return blockOf({2147483648.0}); },
       ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK},
      {"block below int32", [] { return blockOf({-2147483649.0}); },
       ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK},
      {"block -2^31 - 0.5", [] { return blockOf({-2147483648.5}); },
       ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK},
      {"block NaN", [nan] { return blockOf({0, nan}); }, ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK},
      {"block infinity", [] { return blockOf({std::numeric_limits<double>::infinity()}); },
       ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK},
      {"lpbq", [] { return IrQuantizationInfo(IrLPBQEncodingInfo{}); },
       ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION},
      {"vector", [] { return IrQuantizationInfo(IrVectorEncodingInfo{}); },
       ZIL_QUANTIZATION_ENCODING_VECTOR},
      {"array-of", [] { return IrQuantizationInfo(IrArrayOfEncodingInfo{}); },
       ZIL_QUANTIZATION_ENCODING_ARRAY_OF},
      {"microscaling", [] { return IrQuantizationInfo(IrMicroscalingEncodingInfo{}); },
       ZIL_QUANTIZATION_ENCODING_MICROSCALING},
  };
  // Besides the kind, every record constructor sets the same header: not overridden, DEFINED, and
  // data type UNDEFINED.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IrQuantizationInfo q = c.build();
    EXPECT_EQ(q.type, c.expected);
    EXPECT_FALSE(q.overridden);
    EXPECT_EQ(q.zilDefinition, ZIL_DEFINITION_DEFINED);
    EXPECT_EQ(q.dataType, ZIL_DATATYPE_UNDEFINED);
  }
}

// Only the record passed in is set; each other record keeps its default.
TEST(QuantKind, RecordConstructorStoresOnlyItsRecord) {
  IrBQEncodingInfo b;
  b.axis = 1;
  b.blockAxis = 2;
  b.blockSize = 16;
  b.encInfos = {enc(4, 3)};
  const IrQuantizationInfo q(b);
  EXPECT_EQ(q.bqEncInfo, b);
  EXPECT_EQ(q.encInfo, IrQuantizationEncodingInfo{});
  EXPECT_EQ(q.axisEncInfo, IrAxisQuantizationEncodingInfo{});
  EXPECT_EQ(q.lpbqEncInfo, IrLPBQEncodingInfo{});
}

TEST(QuantRecords, Defaults) {
  const IrQuantizationEncodingInfo e;
  EXPECT_EQ(e.bw, 0u);
  EXPECT_EQ(e.offset, 0.0);
  EXPECT_TRUE(e.is_fixed_point);
  EXPECT_FALSE(e.is_symmetric);
  EXPECT_EQ(e.mapping, ZIL_QUANTIZATION_ENCODING_MAPPING_STANDARD_SYMMETRIC);
  // The three-argument form must match the seven-argument form with its last four arguments 0, 0,
  // false and true.
  const IrQuantizationEncodingInfo three(8, -1.0f, 1.0f);
  EXPECT_EQ(three, IrQuantizationEncodingInfo(8, -1.0f, 1.0f, 0.0f, 0.0, false, true));

  const IrQuantizationInfo q;
  EXPECT_EQ(q.type, ZIL_QUANTIZATION_ENCODING_UNDEFINED);
  EXPECT_EQ(q.zilDefinition, ZIL_DEFINITION_UNDEFINED);
  EXPECT_EQ(q.dataType, ZIL_DATATYPE_UNDEFINED);
  EXPECT_EQ(q.arrayOfEncInfo.quantizationEncoding, ZIL_QUANTIZATION_ENCODING_UNDEFINED);
  EXPECT_EQ(q.arrayOfEncInfo.indexTensor, nullptr);
  EXPECT_EQ(q.microScalingEncInfo.valueEncoding, ZIL_FLOAT_ENCODING_UNDEFINED);
  EXPECT_EQ(q.microScalingEncInfo.scaleDataType, ZIL_DATATYPE_UNDEFINED);

  const IrSparseParamsInfo sparse;
  EXPECT_EQ(sparse.layout, ZIL_SPARSE_LAYOUT_UNDEFINED);
  // The default COO counts are 1, not 0.
  EXPECT_EQ(sparse.cooInfo.numSpecifiedElements, 1u);
  EXPECT_EQ(sparse.cooInfo.numSparseDimensions, 1u);
  const IrSparseParamsInfo coo(IrSparseHybridCooInfo(4, 2));
  EXPECT_EQ(coo.layout, ZIL_SPARSE_LAYOUT_HYBRID_COO);
  EXPECT_EQ(coo.cooInfo.numSpecifiedElements, 4u);
  EXPECT_EQ(coo.cooInfo.numSparseDimensions, 2u);
}

// Untouched: every field of every record at its default, floats bit for bit. One write to any
// field of any record, active or not, counts.
TEST(QuantRecords, IsDefaultSeesEveryField) {
  // Every write is made on a fresh default info, so each case checks a single field alone; -0 and
  // NaN count as written even though -0 compares numerically equal to 0.
  EXPECT_TRUE(IrQuantizationInfo().isDefault());
  using Write = std::function<void(IrQuantizationInfo&)>;
  const std::vector<std::pair<const char*, Write>> writes = {
      {"type", [](IrQuantizationInfo& q) { q.type = ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET; }},
      {"overridden", [](IrQuantizationInfo& q) { q.overridden = true; }},
      {"zilDefinition", [](IrQuantizationInfo& q) { q.zilDefinition = ZIL_DEFINITION_DEFINED; }},
      {"dataType", [](IrQuantizationInfo& q) { q.dataType = ZIL_DATATYPE_UINT_8; }},
      {"encInfo.bw", [](IrQuantizationInfo& q) { q.encInfo.bw = 1; }},
      {"encInfo.min -0", [](IrQuantizationInfo& q) { q.encInfo.min = -0.0f; }},
      {"encInfo.max NaN",
       [](IrQuantizationInfo& q) { q.encInfo.max = std::numeric_limits<float>::quiet_NaN(); }},
      {"encInfo.scale", [](IrQuantizationInfo& q) { q.encInfo.scale = 1.0f; }},
      {"encInfo.offset -0", [](IrQuantizationInfo& q) { q.encInfo.offset = -0.0; }},
      {"encInfo.is_symmetric", [](IrQuantizationInfo& q) { q.encInfo.is_symmetric = true; }},
      {"encInfo.is_fixed_point", [](IrQuantizationInfo& q) { q.encInfo.is_fixed_point = false; }},
      {"encInfo.mapping", [](IrQuantizationInfo& q) { q.encInfo.mapping = kAsymPlusOne; }},
      {"axisEncInfo.axis", [](IrQuantizationInfo& q) { q.axisEncInfo.axis = 1; }},
      {"axisEncInfo.encInfos", [](IrQuantizationInfo& q) { q.axisEncInfo.encInfos.resize(1); }},
      {"bqEncInfo.blockSize", [](IrQuantizationInfo& q) { q.bqEncInfo.blockSize = 1; }},
      {"lpbqEncInfo.blocksScale16",
       [](IrQuantizationInfo& q) { q.lpbqEncInfo.blocksScale16 = {1}; }},
      {"vectorEncInfo.indexBitwidth",
       [](IrQuantizationInfo& q) { q.vectorEncInfo.indexBitwidth = 1; }},
      {"arrayOfEncInfo.quantizationEncoding",
       [](IrQuantizationInfo& q) {
         q.arrayOfEncInfo.quantizationEncoding = ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET;
       }},
      {"arrayOfEncInfo.vectorElements",
       [](IrQuantizationInfo& q) { q.arrayOfEncInfo.vectorElements.resize(1); }},
      {"arrayOfEncInfo.indexTensor",
       [](IrQuantizationInfo& q) {
         q.arrayOfEncInfo.indexTensor = tensorHandle(std::make_shared<int>(0));
       }},
      {"microScalingEncInfo.blockScalesFloat",
       [](IrQuantizationInfo& q) { q.microScalingEncInfo.blockScalesFloat = {0.0f}; }},
  };
  for (const auto& [what, write] : writes) {
    IrQuantizationInfo q;
    write(q);
    EXPECT_FALSE(q.isDefault()) << what;
  }
  IrQuantizationInfo restored;
  // Assigning a default info must undo a full fill, inactive records included.
  fillAll(restored, ZIL_QUANTIZATION_ENCODING_ARRAY_OF);
  restored = IrQuantizationInfo();
  EXPECT_TRUE(restored.isDefault());
}

// ---- Assignment ----

// Per record of an info: whether it equals the same record of `ref`, in field order.
std::vector<bool> recordsEqual(const IrQuantizationInfo& q, const IrQuantizationInfo& ref) {
  return {q.encInfo == ref.encInfo,
          q.axisEncInfo == ref.axisEncInfo,
          q.bqEncInfo == ref.bqEncInfo,
          q.lpbqEncInfo == ref.lpbqEncInfo,
          q.vectorEncInfo == ref.vectorEncInfo,
          q.arrayOfEncInfo == ref.arrayOfEncInfo,
          q.microScalingEncInfo == ref.microScalingEncInfo};
}

struct ActiveCase {
  Zil_QuantizationEncoding_t type;
  size_t record;  // index in recordsEqual order
};

// Maps each named kind to the record it uses; UNDEFINED and both scalar kinds use encInfo.
const std::vector<ActiveCase> kActiveCases = {
    {ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET, 0},
    {ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET, 0},
    {ZIL_QUANTIZATION_ENCODING_UNDEFINED, 0},
    {ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET, 1},
    {ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET, 1},
    {ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED, 1},
    {ZIL_QUANTIZATION_ENCODING_BLOCK, 2},
    {ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK, 2},
    {ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION, 3},
    {ZIL_QUANTIZATION_ENCODING_VECTOR, 4},
    {ZIL_QUANTIZATION_ENCODING_ARRAY_OF, 5},
    {ZIL_QUANTIZATION_ENCODING_MICROSCALING, 6},
};

// Copy assignment, copy construction and move construction must each copy the header and the
// active record, and leave every other record at its default.
TEST(QuantAssign, CopiesHeaderAndActiveRecordAndResetsTheOthers) {
  const IrQuantizationInfo defaults;
  for (const auto& c : kActiveCases) {
    SCOPED_TRACE(c.type);
    IrQuantizationInfo src;
    fillAll(src, c.type);
    IrQuantizationInfo assigned;
    // The target starts filled as a scalar with bw 3, so stale data in encInfo must be cleared
    // whenever the source's kind uses another record.
    fillAll(assigned, ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET);
    assigned.encInfo.bw = 3;
    assigned = src;
    const IrQuantizationInfo constructed(src);
    IrQuantizationInfo moveSource;
    fillAll(moveSource, c.type);
    const IrQuantizationInfo moved(std::move(moveSource));

    for (const IrQuantizationInfo* copy :
         std::initializer_list<const IrQuantizationInfo*>{&assigned, &constructed, &moved}) {
      EXPECT_EQ(copy->type, c.type);
      // These header values are the ones fillAll sets, and every copy must carry them.
      EXPECT_TRUE(copy->overridden);
      EXPECT_EQ(copy->zilDefinition, ZIL_DEFINITION_DEFINED);
      EXPECT_EQ(copy->dataType, ZIL_DATATYPE_UFIXED_POINT_8);
      const auto same = recordsEqual(*copy, src);
      const auto atDefault = recordsEqual(*copy, defaults);
      for (size_t r = 0; r < same.size(); ++r) {
        SCOPED_TRACE(r);
        if (r == c.record) {
          EXPECT_TRUE(same[r]);
          EXPECT_FALSE(atDefault[r]);
        } else {
          EXPECT_TRUE(atDefault[r]);
        }
      }
      // The whole info still equals src although src's inactive records are filled, because
      // equality compares only the active record.
      EXPECT_EQ(*copy, src);
    }
  }
}

// Kind 7 has no named record. Assignment copies the header but leaves the target's records as they
// were, so the earlier scalar record survives, while copy construction starts every record from
// its default.
TEST(QuantAssign, KindWithoutRecordKeepsTargetRecordsAndCopiesDefaults) {
  IrQuantizationInfo src;
  fillAll(src, static_cast<Zil_QuantizationEncoding_t>(7));
  IrQuantizationInfo target(enc(8, -3));
  target = src;
  EXPECT_EQ(target.type, 7u);
  EXPECT_TRUE(target.overridden);
  EXPECT_EQ(target.dataType, ZIL_DATATYPE_UFIXED_POINT_8);
  EXPECT_EQ(target.encInfo, enc(8, -3));
  EXPECT_EQ(target.axisEncInfo, IrAxisQuantizationEncodingInfo{});

  const IrQuantizationInfo copy(src);
  EXPECT_EQ(copy.type, 7u);
  EXPECT_EQ(recordsEqual(copy, IrQuantizationInfo{}), std::vector<bool>(7, true));
}

TEST(QuantAssign, ResettingArrayOfReleasesElementsAndIndexTensor) {
  auto owner = std::make_shared<int>(0);
  IrQuantizationInfo target;
  target.type = ZIL_QUANTIZATION_ENCODING_ARRAY_OF;
  target.arrayOfEncInfo.vectorElements = {IrQuantizationInfo(enc(8)), IrQuantizationInfo(enc(4))};
  target.arrayOfEncInfo.indexTensor = tensorHandle(owner);
  // tensorHandle shares owner's count, so each holder of the index tensor adds one: owner plus
  // target gives 2.
  ASSERT_EQ(owner.use_count(), 2);

  target = IrQuantizationInfo(IrVectorEncodingInfo{});
  EXPECT_EQ(target.type, ZIL_QUANTIZATION_ENCODING_VECTOR);
  EXPECT_TRUE(target.arrayOfEncInfo.vectorElements.empty());
  EXPECT_EQ(target.arrayOfEncInfo.indexTensor, nullptr);
  // Switching the kind away from ARRAY_OF empties the element list and drops the index tensor,
  // bringing the count back to 1.
  EXPECT_EQ(owner.use_count(), 1);
}

TEST(QuantAssign, CopyOfArrayOfSharesIndexTensor) {
  auto owner = std::make_shared<int>(0);
  IrArrayOfEncodingInfo arr;
  arr.indexTensor = tensorHandle(owner);
  arr.vectorElements = {IrQuantizationInfo(enc(8))};
  const IrQuantizationInfo q(arr);
  const IrQuantizationInfo copy(q);
  EXPECT_EQ(copy.arrayOfEncInfo.indexTensor, arr.indexTensor);
  // Four holders: owner, arr, q and copy, so copies share the index tensor rather than duplicating
  // what it points to.
  EXPECT_EQ(owner.use_count(), 4);
  EXPECT_EQ(copy.arrayOfEncInfo.vectorElements, arr.vectorElements);
}

TEST(QuantAssign, SelfAndNestedSources) {
  IrQuantizationInfo q;
  fillAll(q, ZIL_QUANTIZATION_ENCODING_BLOCK);
  const IrQuantizationInfo before(q);
  const auto& self = q;
  // Self-assignment must change nothing, inactive records included.
  q = self;
  EXPECT_EQ(q, before);
  EXPECT_EQ(q.lpbqEncInfo.blocksScale8.size(), 2u);  // inactive records untouched as well

  // Assigning an info one of its own array-of elements: the element dies with the reset
  // array-of record, so the assignment must have taken it first.
  IrQuantizationInfo outer;
  fillAll(outer, ZIL_QUANTIZATION_ENCODING_ARRAY_OF);
  outer.arrayOfEncInfo.vectorElements = {IrQuantizationInfo(enc(4, -8))};
  outer.arrayOfEncInfo.vectorElements[0].overridden = true;
  // The element was built from enc(4, -8), which gives BW_SCALE_OFFSET, and its overridden flag is
  // copied along with it.
  outer = outer.arrayOfEncInfo.vectorElements[0];
  EXPECT_EQ(outer.type, ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET);
  EXPECT_EQ(outer.encInfo, enc(4, -8));
  EXPECT_TRUE(outer.overridden);
  EXPECT_TRUE(outer.arrayOfEncInfo.vectorElements.empty());

  fillAll(outer, ZIL_QUANTIZATION_ENCODING_ARRAY_OF);
  // Moving from an element works in the same way; the BLOCK record kind and SCALE_OFFSET expected
  // here show the element fillAll puts in is a scalar of width 8.
  outer = std::move(outer.arrayOfEncInfo.vectorElements[0]);
  EXPECT_EQ(outer.type, ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET);
  EXPECT_EQ(outer.encInfo, enc(8));
}

// ---- Equality ----

TEST(QuantEqual, DefaultsAndHeaderFields) {
  // Two default infos are equal, and each header field alone is enough to make a difference.
  EXPECT_EQ(IrQuantizationInfo{}, IrQuantizationInfo{});
  const std::vector<std::function<void(IrQuantizationInfo&)>> headerChanges = {
      [](auto& q) { q.type = ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET; },
      [](auto& q) { q.overridden = true; },
      [](auto& q) { q.zilDefinition = ZIL_DEFINITION_IMPL_GENERATED; },
      [](auto& q) { q.dataType = ZIL_DATATYPE_UFIXED_POINT_8; },
  };
  for (size_t i = 0; i < headerChanges.size(); ++i) {
    SCOPED_TRACE(i);
    IrQuantizationInfo a(enc(8));
    IrQuantizationInfo b(enc(8));
    headerChanges[i](b);
    EXPECT_NE(a, b);
  }
}

TEST(QuantEqual, ComparesTheActiveRecordOnly) {
  // One change per record; each must matter exactly for the kinds that use that record.
  const std::vector<std::function<void(IrQuantizationInfo&)>> recordChanges = {
      [](auto& q) { q.encInfo.is_symmetric = true; },
      [](auto& q) { q.axisEncInfo.encInfos[1].mapping = kAsymPlusOne; },
      [](auto& q) { q.bqEncInfo.blockAxis = 0; },
      [](auto& q) { q.lpbqEncInfo.blockAxis = 0; },
      [](auto& q) { q.vectorEncInfo.columnAxis = -1; },
      [](auto& q) { q.arrayOfEncInfo.vectorElements[0].encInfo.offset = 1; },
      [](auto& q) { q.microScalingEncInfo.blockScalesFloat = {0.5f}; },
  };
  // The changes rely on fillAll giving the axis record at least two entries and the array-of
  // record at least one element, since they index into both.
  for (const auto& c : kActiveCases) {
    for (size_t r = 0; r < recordChanges.size(); ++r) {
      SCOPED_TRACE(testing::Message() << "kind " << c.type << " record " << r);
      IrQuantizationInfo a;
      fillAll(a, c.type);
      IrQuantizationInfo b;
      fillAll(b, c.type);
      EXPECT_EQ(a, b);
      recordChanges[r](b);
      // Equal unless the changed record is the one the kind uses.
      EXPECT_EQ(a == b, r != c.record);
    }
  }
}

TEST(QuantEqual, KindsWithoutRecordAreReflexive) {
  // These kinds have no named record, so only the header is compared; the comparison must still be
  // reflexive and must still notice a changed header field.
  for (uint32_t kind : {7u, 9u, 10u, 99u}) {
    SCOPED_TRACE(kind);
    IrQuantizationInfo q;
    fillAll(q, static_cast<Zil_QuantizationEncoding_t>(kind));
    const auto& same = q;
    EXPECT_TRUE(q == same);
    const IrQuantizationInfo copy(q);
    EXPECT_EQ(q, copy);
    IrQuantizationInfo other = copy;
    other.overridden = false;
    EXPECT_NE(q, other);
  }
}

// Floats compare by value: 0 equals -0 and NaN equals nothing, unlike the bitwise isDefault check.
TEST(QuantEqual, FloatsCompareNumerically) {
  IrQuantizationEncodingInfo a = enc(8);
  IrQuantizationEncodingInfo b = enc(8);
  a.offset = 0.0;
  b.offset = -0.0;
  EXPECT_EQ(a, b);
  a.scale = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(a, a);
}

TEST(QuantEqual, ArrayOfIndexTensors) {
  auto owner = std::make_shared<int>(0);
  IrArrayOfEncodingInfo a;
  a.vectorElements = {IrQuantizationInfo(enc(8))};
  IrArrayOfEncodingInfo b = a;
  // Both index tensors null counts as equal.
  EXPECT_EQ(a, b);  // both without index tensor

  a.indexTensor = tensorHandle(owner);
  // A null and a set index tensor are unequal in either order.
  EXPECT_NE(a, b);
  EXPECT_NE(b, a);
  b.indexTensor = a.indexTensor;
  EXPECT_EQ(a, b);

  // The element count and quantizationEncoding both take part in the comparison.
  b.vectorElements.push_back(IrQuantizationInfo(enc(8)));
  EXPECT_NE(a, b);
  b.vectorElements.pop_back();
  b.quantizationEncoding = ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET;
  EXPECT_NE(a, b);
}

// Index tensors whose own encodings lead back to each other (a cycle that Python can build): the
// comparison ends, and a pair met again counts as equal, so only real differences decide.
TEST(QuantEqual, IndexTensorCyclesEndTheComparison) {
  // Every tensor has the same name and shape, so only their encodings can tell them apart.
  const auto tensor = [](const std::string& name) {
    return std::make_shared<IrTensor>(name, std::vector<uint32_t>{2}, ZIL_DATATYPE_FLOAT_32,
                                      AxisFormat::NOT_YET_DEFINED, AxisFormat::NOT_YET_DEFINED,
                                      IR_TENSOR_TYPE_NATIVE, std::vector<uint32_t>{});
  };
  // Gives t an array-of encoding with one element of bit width bw, indexed by `index`.
  const auto link = [](IrTensor& t, const std::shared_ptr<IrTensor>& index, uint32_t bw) {
    t.getEncoding().type = ZIL_QUANTIZATION_ENCODING_ARRAY_OF;
    t.getEncoding().arrayOfEncInfo.vectorElements = {IrQuantizationInfo(enc(bw))};
    t.getEncoding().arrayOfEncInfo.indexTensor = index;
  };
  struct Case {
    std::string name;
    uint32_t bwB;     // element bit width of b (a has 8)
    bool threeCycle;  // a -> b -> c -> a instead of a <-> b
    bool expected;
  };
  const Case cases[] = {
      {"two-cycle, alike", 8, false, true},
      {"two-cycle, elements differ", 4, false, false},
      {"three-cycle, alike", 8, true, true},
      {"three-cycle, elements differ", 4, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = tensor("t");
    auto b = tensor("t");
    // For a two-cycle the third tensor is a itself, so b's index points back to a.
    auto third = c.threeCycle ? tensor("t") : a;
    link(*a, b, 8);
    link(*b, third, c.bwB);
    if (c.threeCycle) link(*third, a, 8);
    EXPECT_EQ(*a == *b, c.expected);
    EXPECT_EQ(*b == *a, c.expected);
    // The free function tensorsEqual must agree with operator== on shared pointers.
    EXPECT_EQ(tensorsEqual(a, b), c.expected);
    // Break the cycle so the tensors are released.
    a->getEncoding().arrayOfEncInfo.indexTensor.reset();
  }
}

TEST(QuantEqual, MicroscalingInequality) {
  IrMicroscalingEncodingInfo a;
  IrMicroscalingEncodingInfo b;
  // operator!= is checked on its own, default and after one field changes.
  EXPECT_FALSE(a != b);
  b.blockDimensions = {32};
  EXPECT_TRUE(a != b);
}

}  // namespace
