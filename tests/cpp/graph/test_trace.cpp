// Trace records: the union of pair lists, the record primitives and the indexed record list.
#include "GraphTestSupport.hpp"
#include "graph/TraceRecordList.hpp"

namespace graph_test {
namespace {

using modeltools::IrTraceNameMapping;
using modeltools::IrTracePairs;
using modeltools::IrTraceTargetType;
using modeltools::OP;
using modeltools::TENSOR;
using modeltools::TraceRecordList;

// The tensor pair a and the op pair aOp share a name but differ in kind, so the union and the
// record lists treat them as two distinct pairs.
const modeltools::IrTraceTargetPair a{"a", TENSOR}, b{"b", TENSOR}, c{"c", TENSOR}, aOp{"a", OP};

// The union copies first as it is, duplicates included, then appends each pair of second not yet
// in the result; in {} with {c, c, b} the second c meets the c just appended, giving {c, b}.
TEST(TraceUnion, KeepsFirstThenAddsUnseenPairsOfSecond) {
  struct Case {
    IrTracePairs first, second, expected;
  };
  const std::vector<Case> cases = {
      {{a, b}, {b, c}, {a, b, c}}, {{a, a}, {a}, {a, a}},  // duplicates inside first stay
      {{}, {c, c, b}, {c, b}},                             // a pair appended from second counts too
      {{a}, {aOp}, {a, aOp}},  // same name, other kind: a different pair
      {{a, b}, {}, {a, b}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(modeltools::unionTracePairs(test.first, test.second), test.expected);
  }
}

// Joining an existing name keeps its record in place between "before" and "after", and an empty
// pair list adds no record, so three tensor records remain.
TEST(TraceRecords, AddTracePairsCreatesThenJoinsInPlace) {
  IrGraph graph("g");
  graph.addTracePairs(TENSOR, "before", {c});
  graph.addTracePairs(TENSOR, "t", {a, b});
  graph.addTracePairs(TENSOR, "after", {c});
  graph.addTracePairs(TENSOR, "t", {b, c});
  graph.addTracePairs(TENSOR, "none", {});
  const auto& records = graph.getTraceInfo().tensorTraceInfo;
  ASSERT_EQ(records.size(), 3u);
  // From {a, b} plus {b, c}: the new pairs come first as {b, c}, then the old pair a, which they
  // lack.
  EXPECT_EQ(records[1], IrTraceNameMapping("t", {b, c, a}));
  EXPECT_EQ(records[0].name, "before");
  EXPECT_EQ(records[2].name, "after");
  EXPECT_TRUE(graph.getTraceInfo().opTraceInfo.empty());
}

TEST(TraceRecords, KindSelectsTheList) {
  IrGraph graph("g");
  graph.addTracePairs(OP, "x", {aOp});
  graph.addTracePairs(static_cast<IrTraceTargetType>(7), "x", {a});  // any other kind: tensors
  EXPECT_EQ(graph.getTracePairs(OP, "x"), IrTracePairs{aOp});
  EXPECT_EQ(graph.getTracePairs(TENSOR, "x"), IrTracePairs{a});
  // Removal acts on the op list only, so the tensor record named "x" stays.
  graph.removeTraceRecord(OP, "x");
  EXPECT_TRUE(graph.getTracePairs(OP, "x").empty());
  EXPECT_EQ(graph.getTraceInfo().tensorTraceInfo.size(), 1u);
}

TEST(TraceRecords, ReplaceAndRemoveLeaveOthersInPlace) {
  IrGraph graph("g");
  for (const char* name : {"p", "q", "r"}) graph.addTracePairs(OP, name, {aOp});
  graph.replaceTracePairs(OP, "q", {b, c});
  graph.replaceTracePairs(OP, "missing", {b});  // creates nothing
  graph.replaceTracePairs(OP, "p", {});         // empty pairs change nothing
  graph.removeTraceRecord(OP, "missing");
  std::vector<IrTraceNameMapping> expected = {{"p", {aOp}}, {"q", {b, c}}, {"r", {aOp}}};
  EXPECT_EQ(graph.getTraceInfo().opTraceInfo, expected);
  EXPECT_TRUE(graph.getTracePairs(OP, "missing").empty());
  // Removing the middle record closes the gap without reordering p and r.
  graph.removeTraceRecord(OP, "q");
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(graph.getTraceInfo().opTraceInfo, expected);
}

// Names may repeat in the list; lookup, replace and remove act on the earliest record, and once it
// is removed the later "n" holding {c} becomes the one found.
TEST(TraceRecordList, ActsOnTheFirstRecordOfARepeatedName) {
  TraceRecordList list;
  list.append("n", {a});
  list.append("m", {b});
  list.append("n", {c});
  ASSERT_NE(list.findFirst("n"), nullptr);
  EXPECT_EQ(list.findFirst("n")->tracePair, IrTracePairs{a});
  EXPECT_TRUE(list.replaceFirst("n", {b}));
  EXPECT_EQ(list.toVector()[0], IrTraceNameMapping("n", {b}));
  EXPECT_TRUE(list.removeFirst("n"));
  EXPECT_EQ(list.findFirst("n")->tracePair, IrTracePairs{c});
  EXPECT_TRUE(list.removeFirst("n"));
  EXPECT_FALSE(list.removeFirst("n"));
  EXPECT_EQ(list.findFirst("n"), nullptr);
  EXPECT_EQ(list.toVector(), std::vector<IrTraceNameMapping>{IrTraceNameMapping("m", {b})});

  // Copies are independent and keep their own index.
  TraceRecordList copy = list;
  copy.append("m", {c});
  // The copy now holds "m" twice, and removing the first leaves its {c}, while the original,
  // sharing no index with it, still finds {b}.
  copy.removeFirst("m");
  EXPECT_EQ(copy.findFirst("m")->tracePair, IrTracePairs{c});
  EXPECT_EQ(list.findFirst("m")->tracePair, IrTracePairs{b});
}

}  // namespace
}  // namespace graph_test
