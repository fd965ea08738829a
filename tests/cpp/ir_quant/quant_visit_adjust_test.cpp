// forAllEncInfos and adjustOffset of the quantization records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "quant_test_util.hpp"

using namespace modeltools;
using quant_test::enc;
using quant_test::fillAll;

namespace {

// ---- forAllEncInfos ----

// The bit widths of the encodings visited, in order.
std::vector<uint32_t> visitedBitWidths(IrQuantizationInfo& q, bool includeUndefined) {
  std::vector<uint32_t> seen;
  // The visitor records bit widths in visit order, so the list shows both which records were
  // visited and in what sequence.
  q.forAllEncInfos([&seen](IrQuantizationEncodingInfo& e) { seen.push_back(e.bw); },
                   includeUndefined);
  return seen;
}

struct VisitCase {
  Zil_QuantizationEncoding_t type;
  bool includeUndefined;
  std::vector<uint32_t> expected;
};

// fillAll fills every record, so each expected list shows that only the record matching the kind
// is visited. The undefined kind visits encInfo only when the flag is set. Microscaling visits
// nothing, even with the flag set.
TEST(QuantVisit, VisitsTheActiveEncodings) {
  // fillAll: encInfo bw 8; axis 4, 5; block 4; lpbq 4; vector 6; array-of one element bw 8.
  const std::vector<VisitCase> cases = {
      {ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET, false, {8}},
      {ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET, false, {8}},
      {ZIL_QUANTIZATION_ENCODING_UNDEFINED, false, {}},
      {ZIL_QUANTIZATION_ENCODING_UNDEFINED, true, {8}},
      {ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET, false, {4, 5}},
      {ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED, false, {4, 5}},
      {ZIL_QUANTIZATION_ENCODING_BLOCK, false, {4}},
      {ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK, false, {4}},
      {ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION, false, {4}},
      {ZIL_QUANTIZATION_ENCODING_VECTOR, false, {6}},
      {ZIL_QUANTIZATION_ENCODING_MICROSCALING, true, {}},
  };
  for (const auto& c : cases) {
    // The trace names the kind and the flag, because all kinds share one loop.
    SCOPED_TRACE(testing::Message() << c.type << " " << c.includeUndefined);
    IrQuantizationInfo q;
    fillAll(q, c.type);
    EXPECT_EQ(visitedBitWidths(q, c.includeUndefined), c.expected);
  }
}

// The middle element is a default info of undefined kind. Its encoding (bw 9) appears only when
// the flag is true, which shows the flag is passed down to the elements. Visiting follows element
// order, and the per-axis element gives 2 and 3 first.
TEST(QuantVisit, ArrayOfVisitsElementsInOrderAndPassesTheFlagOn) {
  IrArrayOfEncodingInfo arr;
  IrAxisQuantizationEncodingInfo axis;
  axis.encInfos = {enc(2), enc(3)};
  arr.vectorElements = {IrQuantizationInfo(axis), IrQuantizationInfo{},
                        IrQuantizationInfo(enc(16))};
  // bw 9 marks the undefined element's scalar encoding so it can be told apart in the visit list.
  arr.vectorElements[1].encInfo.bw = 9;
  IrQuantizationInfo q(arr);
  EXPECT_EQ(visitedBitWidths(q, false), (std::vector<uint32_t>{2, 3, 16}));
  EXPECT_EQ(visitedBitWidths(q, true), (std::vector<uint32_t>{2, 3, 9, 16}));
}

TEST(QuantVisit, VisitorCanEditTheEncodings) {
  IrQuantizationInfo q(IrAxisQuantizationEncodingInfo{0, {enc(4), enc(8)}});
  // The visitor receives mutable references, so edits land in the stored encodings.
  q.forAllEncInfos([](IrQuantizationEncodingInfo& e) { e.is_fixed_point = false; }, false);
  EXPECT_FALSE(q.axisEncInfo.encInfos[0].is_fixed_point);
  EXPECT_FALSE(q.axisEncInfo.encInfos[1].is_fixed_point);
}

// Kinds with no records throw runtime_error. The kind name is appended with no space, and kinds 7
// and 42 have no name, so they show as UNKNOWN.
TEST(QuantVisit, KindsWithoutRecordsAndEmptyVisitor) {
  const std::vector<std::pair<uint32_t, std::string>> cases = {
      {7, "forAllEncInfos: Unsupported quantization typeUNKNOWN"},
      {9, "forAllEncInfos: Unsupported quantization typeZIL_QUANTIZATION_ENCODING_BW_BLOCK_MAPPED"},
      {10,
       "forAllEncInfos: Unsupported quantization "
       "typeZIL_QUANTIZATION_ENCODING_BW_BLOCKWISE_EXPANSION_MAPPED"},
      {42, "forAllEncInfos: Unsupported quantization typeUNKNOWN"},
  };
  for (const auto& [kind, message] : cases) {
    SCOPED_TRACE(kind);
    IrQuantizationInfo q;
    q.type = static_cast<Zil_QuantizationEncoding_t>(kind);
    try {
      // The flag is true so that a throw cannot come from undefined kinds being skipped.
      q.forAllEncInfos([](IrQuantizationEncodingInfo&) {}, true);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }

  // An empty std::function throws bad_function_call only when it is invoked. The scalar kind
  // invokes it, while microscaling has no encodings to visit and never does.
  IrQuantizationInfo scalar(enc(8));
  EXPECT_THROW(scalar.forAllEncInfos(nullptr, false), std::bad_function_call);
  IrQuantizationInfo micro(IrMicroscalingEncodingInfo{});
  EXPECT_NO_THROW(micro.forAllEncInfos(nullptr, true));
}

// ---- adjustOffset ----

const std::string kWarning28 =
    "adjustOffset: Tensor w may have wrong signed offset 28 of a signed symmetric schema. "
    "Correcting the offset!!!\n";

// stdoutText is the exact warning text expected from the call, or empty when none should be
// printed.
struct AdjustCase {
  uint32_t bw;
  double offset;
  int32_t schema;
  double expected;
  std::string stdoutText;
};

// Under schema 0, offset plus 2^(bw-1) must be 0: -128 + 128 passes, -100 gives 28 and 5 gives
// 133, each printed as a warning and reset to 0. Schema 4 adds 2^(bw-1) silently: 5 becomes 133,
// bw 1 adds 1 and bw 64 adds 2^63. Schemas 1 and -1 leave the offset as it is.
TEST(QuantAdjust, ScaleOffsetEncoding) {
  const std::vector<AdjustCase> cases = {
      {8, -128, 0, 0, ""},
      {8, -100, 0, 0, kWarning28},
      {8, 5, 0, 0,
       "adjustOffset: Tensor w may have wrong signed offset 133 of a signed symmetric schema. "
       "Correcting the offset!!!\n"},
      {8, -128, 4, 0, ""},
      {8, 5, 4, 133, ""},
      {1, 0, 4, 1, ""},
      {64, 0, 4, 9223372036854775808.0, ""},
      {8, -100, 1, -100, ""},
      {8, -100, -1, -100, ""},
      {0, 7, 1, 7, ""},  // other schemas never look at the bit width
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "bw " << c.bw << " offset " << c.offset << " schema " << c.schema);
    IrQuantizationEncodingInfo e = enc(c.bw, c.offset);
    // The warnings go to stdout, so output is captured around each single call.
    testing::internal::CaptureStdout();
    e.adjustOffset("w", c.schema);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.stdoutText);
    EXPECT_EQ(e.offset, c.expected);
  }
}

// The test expects a NaN offset to be reported and reset to 0 under schema 0, like any other wrong
// offset.
TEST(QuantAdjust, NanOffsetIsCorrected) {
  IrQuantizationEncodingInfo e = enc(8, std::nan(""));
  testing::internal::CaptureStdout();
  e.adjustOffset("w", 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("may have wrong signed offset"), std::string::npos);
  EXPECT_EQ(e.offset, 0.0);
}

// Bit widths 0, 65 and the largest uint32 are rejected under both schemas, while bw 0 passes under
// schema 1 in the table above.
TEST(QuantAdjust, BitWidthOutsideOneToSixtyFourIsRejected) {
  for (uint32_t bw : {0u, 65u, 4294967295u}) {
    for (int32_t schema : {0, 4}) {
      SCOPED_TRACE(testing::Message() << "bw " << bw << " schema " << schema);
      IrQuantizationEncodingInfo e = enc(bw, -3);
      try {
        e.adjustOffset("w", schema);
        ADD_FAILURE() << "no exception";
      } catch (const std::invalid_argument& ex) {
        EXPECT_EQ(std::string(ex.what()),
                  "adjustOffset: Tensor w has bit width " + std::to_string(bw) +
                      ", but the offset can only be adjusted for bit widths 1 to 64");
      }
      // The offset still holds -3, so the bit width is checked before anything is written.
      EXPECT_EQ(e.offset, -3.0);
    }
  }
}

// Offsets of every scale/offset encoding an info holds, record by record.
std::vector<double> offsets(const IrQuantizationInfo& q) {
  // The offsets are gathered in the order encInfo, axis list, block, LPBQ, vector, which is the
  // order DispatchCase lists them. The array-of and microscaling records are not included.
  std::vector<double> out{q.encInfo.offset};
  for (const auto* list : {&q.axisEncInfo.encInfos, &q.bqEncInfo.encInfos, &q.lpbqEncInfo.encInfos,
                           &q.vectorEncInfo.encInfos}) {
    for (const auto& e : *list) out.push_back(e.offset);
  }
  return out;
}

// An info of the kind whose every encoding has bw 8 and offset -120.
void fillForAdjust(IrQuantizationInfo& q, Zil_QuantizationEncoding_t type) {
  // fillAll sets the other fields first; then every encoding becomes bw 8 with offset -120. -120 +
  // 128 = 8, so schema 4 turns an adjusted offset into 8, and schema 0 warns with "offset 8" and
  // resets it to 0.
  fillAll(q, type);
  q.encInfo = enc(8, -120);
  q.axisEncInfo.encInfos = {enc(8, -120), enc(8, -120)};
  q.bqEncInfo.encInfos = {enc(8, -120)};
  q.lpbqEncInfo.encInfos = {enc(8, -120)};
  q.vectorEncInfo.encInfos = {enc(8, -120)};
}

struct DispatchCase {
  Zil_QuantizationEncoding_t type;
  int32_t schema;
  // offsets after the call: encInfo, axis x2, block, lpbq, vector
  std::vector<double> expected;
};

// The kind decides which record is adjusted: the scalar kinds adjust encInfo, the axis kinds
// adjust both axis encodings, BLOCK the block list, BLOCKWISE_EXPANSION the LPBQ list and VECTOR
// the vector list. Float block and microscaling change nothing.
TEST(QuantAdjust, DispatchByKind) {
  const double o = -120;
  const std::vector<DispatchCase> cases = {
      {ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET, 4, {8, o, o, o, o, o}},
      {ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET, 0, {0, o, o, o, o, o}},
      {ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET, 0, {o, 0, 0, o, o, o}},
      {ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET, 0, {o, 0, 0, o, o, o}},
      {ZIL_QUANTIZATION_ENCODING_BLOCK, 4, {o, o, o, 8, o, o}},
      {ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION, 0, {o, o, o, o, 0, o}},
      {ZIL_QUANTIZATION_ENCODING_VECTOR, 0, {o, o, o, o, o, 0}},
      {ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK, 0, {o, o, o, o, o, o}},
      {ZIL_QUANTIZATION_ENCODING_MICROSCALING, 0, {o, o, o, o, o, o}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.type << " schema " << c.schema);
    IrQuantizationInfo q;
    fillForAdjust(q, c.type);
    testing::internal::CaptureStdout();
    q.adjustOffset("w", c.schema);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(offsets(q), c.expected);
    // Each encoding corrected under schema 0 reports its shifted offset 8.
    size_t warnings = 0;
    // The search restarts at pos + 1, so each occurrence is counted once. Only schema 0 resets an
    // offset to 0, and each reset prints one warning, so the two counts must match for every kind.
    for (size_t pos = out.find("offset 8 of"); pos != std::string::npos;
         pos = out.find("offset 8 of", pos + 1)) {
      ++warnings;
    }
    size_t zeroed = 0;
    for (double v : offsets(q)) zeroed += v == 0 ? 1 : 0;
    EXPECT_EQ(warnings, zeroed);
  }
}

// Under schema 4, each element is adjusted by its own bit width: -128 + 2^7 = 0, and 2 + 2^3 = 10.
TEST(QuantAdjust, ArrayOfAdjustsEachElement) {
  IrArrayOfEncodingInfo arr;
  arr.vectorElements = {IrQuantizationInfo(enc(8, -128)), IrQuantizationInfo(enc(4, 2))};
  IrQuantizationInfo q(arr);
  q.adjustOffset("w", 4);
  EXPECT_EQ(q.arrayOfEncInfo.vectorElements[0].encInfo.offset, 0.0);
  EXPECT_EQ(q.arrayOfEncInfo.vectorElements[1].encInfo.offset, 10.0);

  // A failing element stops the walk; the elements before it stay adjusted.
  arr.vectorElements = {IrQuantizationInfo(enc(8, -128)), IrQuantizationInfo{},
                        IrQuantizationInfo(enc(8, -128))};
  // The middle element has the default, undefined kind, which adjustOffset rejects. The call is
  // made on the record itself, not through an info.
  EXPECT_THROW(arr.adjustOffset("w", 4), std::invalid_argument);
  EXPECT_EQ(arr.vectorElements[0].encInfo.offset, 0.0);
  EXPECT_EQ(arr.vectorElements[2].encInfo.offset, -128.0);
}

// Unlike EXPECT_THROW, this helper also checks the whole message text.
void expectInvalidArgument(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

// The per-axis-style kinds accept only schema 0, and the rejected schema number is appended to the
// message. The offsets stay unchanged, so the check comes before any edit.
TEST(QuantAdjust, Failures) {
  const std::string perAxis =
      "adjustOffset: Tensor w has per axis encodings, but the schema is not SIGNED SYMMETRIC. "
      "Current schema is: ";
  for (auto type :
       {ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET, ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION,
        ZIL_QUANTIZATION_ENCODING_VECTOR}) {
    SCOPED_TRACE(type);
    IrQuantizationInfo q;
    fillForAdjust(q, type);
    const auto before = offsets(q);
    expectInvalidArgument([&q] { q.adjustOffset("w", 1); }, perAxis + "1");
    expectInvalidArgument([&q] { q.adjustOffset("w", 4); }, perAxis + "4");
    EXPECT_EQ(offsets(q), before);
  }
  // The schema is checked before the (empty) list.
  expectInvalidArgument([] { IrAxisQuantizationEncodingInfo{}.adjustOffset("w", -2); },
                        perAxis + "-2");
  // The LPBQ and vector records on their own give the same per-axis message for a wrong schema.
  expectInvalidArgument([] { IrLPBQEncodingInfo{}.adjustOffset("w", 3); }, perAxis + "3");
  expectInvalidArgument([] { IrVectorEncodingInfo{}.adjustOffset("w", 3); }, perAxis + "3");

  // These kinds are rejected even though every record is filled. The message carries the kind in
  // decimal, so 0x7fffffff appears as 2147483647.
  for (uint32_t kind : {7u, 8u, 9u, 10u, 0x7fffffffu}) {
    SCOPED_TRACE(kind);
    IrQuantizationInfo q;
    fillForAdjust(q, static_cast<Zil_QuantizationEncoding_t>(kind));
    expectInvalidArgument(
        [&q] { q.adjustOffset("w", 0); },
        "adjustOffset: Invalid qInfo type to call this function: " + std::to_string(kind));
  }
}

}  // namespace
