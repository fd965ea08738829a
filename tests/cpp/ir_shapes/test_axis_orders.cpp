/*
 * Tests the constant permute tables, the text forms of AxisFormat and two families of axis orders.
 * The IR, TF and spatial-first orders hand dims and shapes back unchanged. The ONNX, Caffe and
 * spatial-last orders permute channel-first framework layouts into channel-last IR layouts and
 * back, choosing the order from the format, the weight flags and the rank. Layouts are written as
 * letters, so a permutation result reads as the name of the layout it reaches. Errors are checked
 * by their full message through EXPECT_INVALID_ARGUMENT.
 */
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ExpectThrow.hpp"
#include "ir/AxisFormat.hpp"
#include "ir/AxisOrders.hpp"

using namespace modeltools;

namespace {

using Dims = std::vector<uint32_t>;

// The permute tables are read by static initialisers of other files, so they must be usable
// at compile time.
static_assert(CHANNEL_FIRST_TO_LAST[3][3] == 1);
// Rows are indexed by rank minus one. Row 3 is NCHW to NHWC, whose last position takes axis 1, the
// C. Row 4 is NDHWC to NCDHW, whose position 1 takes axis 4, the C.
static_assert(CHANNEL_LAST_TO_FIRST[4][1] == 4);
// O sits at index 0 of OIDHW and ends up last in DHWIO.
static_assert(OIDHW_TO_DHWIO[4] == 0);

// Applies an order to a layout written as letters.
std::string applyOrder(PermuteOrder order, const std::string& layout) {
  // Position i of the result takes the letter at order[i]. With NCHW_TO_NHWC = [0,2,3,1], "NCHW"
  // reads N, H, W, C. at() throws if an axis falls outside the layout.
  std::string result;
  for (uint32_t axis : order) result += layout.at(axis);
  return result;
}

// The three orders that keep dims in framework order.
std::vector<std::shared_ptr<AxisOrder>> spatialFirstOrders() {
  return {std::make_shared<IrAxisOrder>(), std::make_shared<TfAxisOrder>(),
          std::make_shared<SpatialFirstAxisOrder>()};
}

// The three orders that move channels between framework and IR layouts.
std::vector<std::shared_ptr<AxisOrder>> spatialLastOrders() {
  return {std::make_shared<OnnxAxisOrder>(), std::make_shared<CaffeAxisOrder>(),
          std::make_shared<SpatialLastAxisOrder>()};
}

// Formats are compared as text so that failures print names, not numbers.
std::string formatText(AxisFormat format) { return axisFormatToString(format); }

}  // namespace

TEST(PermuteTables, OrdersMoveTheNamedAxes) {
  struct Case {
    PermuteOrder order;
    std::string from;
    std::string to;
  };
  const Case cases[] = {
      {NCDHW_TO_NDHWC, "NCDHW", "NDHWC"},
      {NDHWC_TO_NCDHW, "NDHWC", "NCDHW"},
      {NCHW_TO_NHWC, "NCHW", "NHWC"},
      {NHWC_TO_NCHW, "NHWC", "NCHW"},
      {NCF_TO_NFC, "NCF", "NFC"},
      {NFC_TO_NCF, "NFC", "NCF"},
      {TNF_TO_NTF, "TNF", "NTF"},
      {NTF_TO_TNF, "NTF", "TNF"},
      {IDENTITY_1D, "N", "N"},
      {IDENTITY_2D, "NF", "NF"},
      {IODHW_TO_DHWIO, "IODHW", "DHWIO"},
      {DHWIO_TO_IODHW, "DHWIO", "IODHW"},
      {OIDHW_TO_DHWIO, "OIDHW", "DHWIO"},
      {DHWIO_TO_OIDHW, "DHWIO", "OIDHW"},
      {IOHW_TO_HWIO, "IOHW", "HWIO"},
      {HWIO_TO_IOHW, "HWIO", "IOHW"},
      {OIHW_TO_HWIO, "OIHW", "HWIO"},
      {HWIO_TO_OIHW, "HWIO", "OIHW"},
      {IOF_TO_FIO, "IOF", "FIO"},
      {OIF_TO_FIO, "OIF", "FIO"},
  };
  for (const Case& c : cases) EXPECT_EQ(applyOrder(c.order, c.from), c.to) << c.from;

  const std::string first[] = {"N", "NC", "NCF", "NCHW", "NCDHW"};
  const std::string last[] = {"N", "NC", "NFC", "NHWC", "NDHWC"};
  // Row r covers layouts of rank r + 1. Ranks 1 and 2 have only identity rows, since no axis
  // moves.
  for (size_t r = 0; r < 5; ++r) {
    EXPECT_EQ(applyOrder(CHANNEL_FIRST_TO_LAST[r], first[r]), last[r]);
    EXPECT_EQ(applyOrder(CHANNEL_LAST_TO_FIRST[r], last[r]), first[r]);
  }
}

TEST(PermuteTables, PermuteByOrderChecksEveryAxis) {
  // Result position i takes dims[order[i]]. An order shorter than the dims is allowed, so {2}
  // picks 30. Any axis beyond the dims is rejected, with both lists in the message.
  EXPECT_EQ(permuteByOrder({10, 20, 30}, NCF_TO_NFC), (Dims{10, 30, 20}));
  EXPECT_EQ(permuteByOrder({10, 20, 30}, {2}), (Dims{30}));
  EXPECT_EQ(permuteByOrder({}, PermuteOrder()), Dims{});
  EXPECT_INVALID_ARGUMENT(permuteByOrder({5, 6}, {0, 3}),
                          "permuteByOrder: illegal order [0,3] for dims [5,6]");
  EXPECT_INVALID_ARGUMENT(permuteByOrder({5, 6}, NCHW_TO_NHWC),
                          "permuteByOrder: illegal order [0,2,3,1] for dims [5,6]");
}

TEST(AxisFormatText, NamesRoundTrip) {
  // Values 0 to 23 each have a name that streams the same as axisFormatToString and parses back to
  // the same value.
  for (uint32_t v = 0; v < 24; ++v) {
    const auto format = static_cast<AxisFormat>(v);
    std::ostringstream out;
    out << format;
    EXPECT_EQ(out.str(), axisFormatToString(format));
    EXPECT_EQ(parseAxisFormat(axisFormatToString(format)), format) << v;
  }
  EXPECT_EQ(axisFormatToString(AxisFormat::NCDHW), "NCDHW");
  EXPECT_EQ(axisFormatToString(AxisFormat::NONTRIVIAL), "NONTRIVIAL");
  EXPECT_EQ(axisFormatToString(AxisFormat::DHWOI), "DHWOI");
  EXPECT_EQ(axisFormatToString(AxisFormat::OIF), "OIF");
  EXPECT_EQ(parseAxisFormat("NHWC"), AxisFormat::NHWC);
}

TEST(AxisFormatText, UnknownValuesAndTexts) {
  std::ostringstream out;
  // Streaming a value outside the named range prints nothing, while axisFormatToString gives
  // NOT_YET_DEFINED for the same value. Parsing needs an exact, case-sensitive name.
  out << static_cast<AxisFormat>(42) << "|" << static_cast<AxisFormat>(24) << "|"
      << AxisFormat::NOT_YET_DEFINED;
  EXPECT_EQ(out.str(), "||NOT_YET_DEFINED");
  EXPECT_EQ(axisFormatToString(static_cast<AxisFormat>(42)), "NOT_YET_DEFINED");
  EXPECT_EQ(axisFormatToString(AxisFormat::NOT_YET_DEFINED), "NOT_YET_DEFINED");
  for (const char* bad : {"nhwc", "NOT_YET_DEFINED", "", "NHWC ", "NHW", "NHWCX"}) {
    EXPECT_EQ(parseAxisFormat(bad), AxisFormat::NOT_YET_DEFINED) << bad;
  }
}

TEST(SpatialFirstAxisOrder, PermutationsReturnTheirInput) {
  const Dims dims{2, 3, 4, 5};
  // The second argument marks axis 2 as dynamic, so the shape checks cover dynamic axes too.
  const IrTensorShape shape(dims, {2});
  const AxisFormat formats[] = {AxisFormat::NCHW, AxisFormat::NHWC, AxisFormat::TNF,
                                AxisFormat::NOT_YET_DEFINED, static_cast<AxisFormat>(99)};
  // Every spatial-first order returns its input for any format, including value 99, and for either
  // single weight flag.
  for (const auto& order : spatialFirstOrders()) {
    for (AxisFormat format : formats) {
      for (auto [conv, deconv] : {std::pair{false, false}, {true, false}, {false, true}}) {
        EXPECT_EQ(order->permuteDimsToIr(dims, format, conv, deconv), dims);
        EXPECT_EQ(order->permuteDimsFromIr(dims, format, conv, deconv), dims);
        EXPECT_EQ(order->permuteShapeToIr(shape, format, conv, deconv), shape);
        EXPECT_EQ(order->permuteShapeFromIr(shape, format, conv, deconv), shape);
      }
    }
    // Any rank passes through unchanged.
    EXPECT_EQ(
        order->permuteDimsToIr({1, 2, 3, 4, 5, 6, 7}, AxisFormat::NOT_YET_DEFINED, false, false),
        (Dims{1, 2, 3, 4, 5, 6, 7}));
  }
}

// Setting both weight flags is rejected by all six orders and all four methods, whatever the
// format. Each message starts with the method's own name.
TEST(AxisOrders, BothWeightFlagsAreRejected) {
  const std::string detail =
      ": These dimensions cannot represent both conv weights and deconv weights.";
  auto orders = spatialFirstOrders();
  for (const auto& order : spatialLastOrders()) orders.push_back(order);
  const Dims dims{1, 2, 3, 4};
  const IrTensorShape shape(dims);
  for (const auto& order : orders) {
    EXPECT_INVALID_ARGUMENT(order->permuteDimsToIr(dims, AxisFormat::NCHW, true, true),
                            "permuteDimsToIr" + detail);
    EXPECT_INVALID_ARGUMENT(order->permuteDimsFromIr(dims, AxisFormat::TNF, true, true),
                            "permuteDimsFromIr" + detail);
    EXPECT_INVALID_ARGUMENT(order->permuteShapeToIr(shape, AxisFormat::NOT_YET_DEFINED, true, true),
                            "permuteShapeToIr" + detail);
    EXPECT_INVALID_ARGUMENT(order->permuteShapeFromIr(shape, AxisFormat::NHWC, true, true),
                            "permuteShapeFromIr" + detail);
  }
}

TEST(AxisOrders, ExtractAndFormat) {
  const SpatialFirstAxisOrder first;
  const SpatialLastAxisOrder last;
  struct Case {
    const char* what;
    Dims dims;
    // A pointer to a const member function lets one table drive all five extractors.
    Dims (AxisOrder::*extract)(const Dims&) const;
    Dims spatialLast;
  };
  const Case cases[] = {
      {"spatial 3", {1, 2, 3}, &AxisOrder::extractSpatialDims, {1, 3, 2}},
      {"spatial 4", {1, 2, 3, 4}, &AxisOrder::extractSpatialDims, {1, 3, 4, 2}},
      {"spatial 5", {1, 2, 3, 4, 5}, &AxisOrder::extractSpatialDims, {1, 3, 4, 5, 2}},
      {"series", {1, 2, 3}, &AxisOrder::extractTimeSeriesDims, {2, 1, 3}},
      {"conv 3", {1, 2, 3}, &AxisOrder::extractConvWeightsDims, {3, 2, 1}},
      {"conv 4", {1, 2, 3, 4}, &AxisOrder::extractConvWeightsDims, {3, 4, 2, 1}},
      {"conv 5", {1, 2, 3, 4, 5}, &AxisOrder::extractConvWeightsDims, {3, 4, 5, 2, 1}},
      {"fc", {1, 2}, &AxisOrder::extractFcWeightsDims, {2, 1}},
      {"deconv 3", {1, 2, 3}, &AxisOrder::extractTransposeConvWeightsDims, {3, 1, 2}},
      {"deconv 4", {1, 2, 3, 4}, &AxisOrder::extractTransposeConvWeightsDims, {3, 4, 1, 2}},
      {"deconv 5", {1, 2, 3, 4, 5}, &AxisOrder::extractTransposeConvWeightsDims, {3, 4, 5, 1, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((first.*c.extract)(c.dims), c.dims) << c.what;
    EXPECT_EQ((last.*c.extract)(c.dims), c.spatialLast) << c.what;
  }

  // The format helpers take arguments in channel-last order. The spatial-last order returns them
  // channel first, so NHWC (1,2,3,4) becomes {1,4,2,3}.
  EXPECT_EQ(first.formatNfcDims(1, 2, 3), (Dims{1, 2, 3}));
  EXPECT_EQ(first.formatNhwcDims(1, 2, 3, 4), (Dims{1, 2, 3, 4}));
  EXPECT_EQ(first.formatNdhwcDims(1, 2, 3, 4, 5), (Dims{1, 2, 3, 4, 5}));
  EXPECT_EQ(first.formatNtfDims(1, 2, 3), (Dims{1, 2, 3}));
  EXPECT_EQ(last.formatNfcDims(1, 2, 3), (Dims{1, 3, 2}));
  EXPECT_EQ(last.formatNhwcDims(1, 2, 3, 4), (Dims{1, 4, 2, 3}));
  EXPECT_EQ(last.formatNdhwcDims(1, 2, 3, 4, 5), (Dims{1, 5, 2, 3, 4}));
  EXPECT_EQ(last.formatNtfDims(1, 2, 3), (Dims{2, 1, 3}));
}

TEST(AxisOrders, ExtractRejectsOtherRanks) {
  const SpatialFirstAxisOrder first;
  const OnnxAxisOrder last;
  for (const AxisOrder* order :
       {static_cast<const AxisOrder*>(&first), static_cast<const AxisOrder*>(&last)}) {
    // Both families give the same rank errors here. Only extractSpatialDims words its message
    // differently between them.
    EXPECT_INVALID_ARGUMENT(
        order->extractTimeSeriesDims({1, 2, 3, 4}),
        "extractTimeSeriesDims: Invalid dimension rank 4 for extracting time series dims");
    EXPECT_INVALID_ARGUMENT(
        order->extractConvWeightsDims({1, 2}),
        "extractConvWeightsDims: Invalid dimension rank 2 for extracting conv weights");
    EXPECT_INVALID_ARGUMENT(order->extractFcWeightsDims({1, 2, 3}),
                            "extractFcWeightsDims: Shape needs to be of length 2, passed 3");
    EXPECT_INVALID_ARGUMENT(order->extractTransposeConvWeightsDims({1, 2, 3, 4, 5, 6}),
                            "extractTransposeConvWeightsDims: Invalid dimension rank 6 for "
                            "extracting transpose conv weights");
  }
  EXPECT_INVALID_ARGUMENT(
      first.extractSpatialDims({}),
      "extractSpatialDims: Invalid dimension rank 0 for extracting spatial dims");
  EXPECT_INVALID_ARGUMENT(last.extractSpatialDims({1, 2, 3, 4, 5, 6}),
                          "extractSpatialDims: Invalid dimension rank 6 for extracting tensor.");
}

TEST(AxisOrders, AxisFormatsByRank) {
  using F = AxisFormat;
  struct Case {
    uint32_t rank;
    F firstData, firstSeries, firstConv, firstDeconv;
    F lastData, lastSeries, lastConv, lastDeconv;
  };
  // Rank 0 and rank 6 are NONTRIVIAL, rank 1 is ANY and rank 2 is NF. The time-series flag changes
  // only rank 3 (NTF or TNF). Weight formats exist only for ranks 3 to 5.
  const Case cases[] = {
      {0, F::NONTRIVIAL, F::NONTRIVIAL, F::NONTRIVIAL, F::NONTRIVIAL, F::NONTRIVIAL, F::NONTRIVIAL,
       F::NONTRIVIAL, F::NONTRIVIAL},
      {1, F::ANY, F::ANY, F::NONTRIVIAL, F::NONTRIVIAL, F::ANY, F::ANY, F::NONTRIVIAL,
       F::NONTRIVIAL},
      {2, F::NF, F::NF, F::NONTRIVIAL, F::NONTRIVIAL, F::NF, F::NF, F::NONTRIVIAL, F::NONTRIVIAL},
      {3, F::NFC, F::NTF, F::FIO, F::FIO, F::NCF, F::TNF, F::OIF, F::IOF},
      {4, F::NHWC, F::NHWC, F::HWIO, F::HWIO, F::NCHW, F::NCHW, F::OIHW, F::IOHW},
      {5, F::NDHWC, F::NDHWC, F::DHWIO, F::DHWIO, F::NCDHW, F::NCDHW, F::OIDHW, F::IODHW},
      {6, F::NONTRIVIAL, F::NONTRIVIAL, F::NONTRIVIAL, F::NONTRIVIAL, F::NONTRIVIAL, F::NONTRIVIAL,
       F::NONTRIVIAL, F::NONTRIVIAL},
  };
  const TfAxisOrder first;
  const CaffeAxisOrder last;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    EXPECT_EQ(formatText(first.getDefaultAxisFormat(c.rank, false)), formatText(c.firstData));
    EXPECT_EQ(formatText(first.getDefaultAxisFormat(c.rank, true)), formatText(c.firstSeries));
    EXPECT_EQ(formatText(first.getConvWeightsAxisFormat(c.rank)), formatText(c.firstConv));
    EXPECT_EQ(formatText(first.getTransposeConvWeightsAxisFormat(c.rank)),
              formatText(c.firstDeconv));
    EXPECT_EQ(formatText(last.getDefaultAxisFormat(c.rank, false)), formatText(c.lastData));
    EXPECT_EQ(formatText(last.getDefaultAxisFormat(c.rank, true)), formatText(c.lastSeries));
    EXPECT_EQ(formatText(last.getConvWeightsAxisFormat(c.rank)), formatText(c.lastConv));
    EXPECT_EQ(formatText(last.getTransposeConvWeightsAxisFormat(c.rank)), formatText(c.lastDeconv));
  }
}

// Spatial-last permutations of layouts written as letters: the input extents are the letters'
// positions, so the result names the layout reached.
TEST(SpatialLastAxisOrder, PermutationsPerFormatAndRank) {
  using F = AxisFormat;
  struct Case {
    F format;
    bool conv, deconv;
    std::string framework;  // layout on the framework side
    std::string ir;         // layout in the IR
    bool roundTrips;        // whether from-IR undoes to-IR
  };
  const Case cases[] = {
      // Data, rank table (format without a row of its own).
      {F::NOT_YET_DEFINED, false, false, "N", "N", true},
      {F::NF, false, false, "NF", "NF", true},
      {F::NCF, false, false, "NCF", "NFC", true},
      {F::NCHW, false, false, "NCHW", "NHWC", true},
      {F::NHWC, false, false, "NCHW", "NHWC", true},
      {F::NCDHW, false, false, "NCDHW", "NDHWC", true},
      {static_cast<F>(77), false, false, "NCDHW", "NDHWC", true},
      // Weight flags without a weight row fall back to the rank table.
      {F::NOT_YET_DEFINED, true, false, "NCHW", "NHWC", true},
      {F::OIHW, true, false, "NCHW", "NHWC", true},
      // Time series: the row wins over the weight flags.
      {F::TNF, false, false, "TNF", "NTF", true},
      {F::NTF, false, true, "TNF", "NTF", true},
      {F::TNF, true, false, "TNF", "NTF", true},
      // Convolution weights.
      {F::NCDHW, true, false, "OIDHW", "DHWIO", true},
      {F::NDHWC, true, false, "OIDHW", "DHWIO", true},
      {F::NCHW, true, false, "OIHW", "HWIO", true},
      {F::NHWC, true, false, "OIHW", "HWIO", true},
      {F::NCF, true, false, "OIF", "FIO", false},
      {F::NFC, true, false, "OIF", "FIO", false},
      // Transposed-convolution weights.
      {F::NCDHW, false, true, "IODHW", "DHWIO", true},
      {F::NDHWC, false, true, "IODHW", "DHWIO", true},
      {F::NCHW, false, true, "IOHW", "HWIO", true},
      {F::NHWC, false, true, "IOHW", "HWIO", true},
      {F::NCF, false, true, "IOF", "FIO", false},
      {F::NFC, false, true, "IOF", "FIO", false},
  };
  // The letters of a layout as distinct extents, and back.
  const auto toDims = [](const std::string& layout, const std::string& letters) {
    Dims dims;
    // Each letter becomes its position in the framework layout plus 10, so "NCHW" is
    // {10,11,12,13}. An IR result of {10,12,13,11} then reads back as "NHWC".
    for (char c : layout) dims.push_back(static_cast<uint32_t>(letters.find(c)) + 10);
    return dims;
  };
  const auto toLayout = [](const Dims& dims, const std::string& letters) {
    std::string layout;
    // at() throws if a result holds an extent that no letter produced.
    for (uint32_t d : dims) layout += letters.at(d - 10);
    return layout;
  };
  for (const auto& order : spatialLastOrders()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(formatText(c.format) + " " + c.framework + (c.conv ? " conv" : "") +
                   (c.deconv ? " deconv" : ""));
      // The framework layout is its own alphabet, so the extents are distinct and every letter is
      // found.
      const std::string& letters = c.framework;
      const Dims framework = toDims(c.framework, letters);
      const Dims ir = order->permuteDimsToIr(framework, c.format, c.conv, c.deconv);
      EXPECT_EQ(toLayout(ir, letters), c.ir);
      const Dims back = order->permuteDimsFromIr(ir, c.format, c.conv, c.deconv);
      if (c.roundTrips) {
        EXPECT_EQ(back, framework);
      } else {
        // 3-D weights come back from the IR through the rank table (NFC to NCF).
        EXPECT_EQ(back, permuteByOrder(ir, NFC_TO_NCF));
      }

      // The shape forms apply the same orders and carry the dynamic axis with its extent.
      const uint32_t dynamicAxis = static_cast<uint32_t>(framework.size() - 1);
      const IrTensorShape shape(framework, {dynamicAxis});
      const IrTensorShape irShape = order->permuteShapeToIr(shape, c.format, c.conv, c.deconv);
      EXPECT_EQ(irShape.dims(), ir);
      ASSERT_EQ(irShape.dynamicAxes().size(), 1u);
      EXPECT_EQ(irShape.dims()[*irShape.dynamicAxes().begin()], framework[dynamicAxis]);
      const IrTensorShape backShape =
          order->permuteShapeFromIr(irShape, c.format, c.conv, c.deconv);
      EXPECT_EQ(backShape.dims(), back);
      ASSERT_EQ(backShape.dynamicAxes().size(), 1u);
      EXPECT_EQ(backShape.dims()[*backShape.dynamicAxes().begin()], framework[dynamicAxis]);
    }
  }
}

TEST(SpatialLastAxisOrder, DocumentedExamples) {
  const OnnxAxisOrder onnx;
  // An NCHW image {1,3,224,224} becomes NHWC {1,224,224,3} and comes back.
  EXPECT_EQ(onnx.permuteDimsToIr({1, 3, 224, 224}, AxisFormat::NCHW, false, false),
            (Dims{1, 224, 224, 3}));
  EXPECT_EQ(onnx.permuteDimsFromIr({1, 224, 224, 3}, AxisFormat::NCHW, false, false),
            (Dims{1, 3, 224, 224}));
  const CaffeAxisOrder caffe;
  // The same dims read as conv weights (OIHW to HWIO) give {7,7,3,64}. Read as transposed weights
  // (IOHW to HWIO) they give {7,7,64,3}.
  EXPECT_EQ(caffe.permuteDimsToIr({64, 3, 7, 7}, AxisFormat::NCHW, true, false),
            (Dims{7, 7, 3, 64}));
  EXPECT_EQ(caffe.permuteDimsToIr({64, 3, 7, 7}, AxisFormat::NCHW, false, true),
            (Dims{7, 7, 64, 3}));
  // The TNF format wins over the conv flag, so only the first two axes swap.
  EXPECT_EQ(caffe.permuteDimsToIr({5, 2, 8}, AxisFormat::TNF, true, false), (Dims{2, 5, 8}));
}

TEST(SpatialLastAxisOrder, RankZeroIsUnchanged) {
  const OnnxAxisOrder onnx;
  // Rank 0 passes through whatever the format.
  EXPECT_EQ(onnx.permuteDimsToIr({}, AxisFormat::NOT_YET_DEFINED, false, false), Dims{});
  EXPECT_EQ(onnx.permuteDimsFromIr({}, AxisFormat::NCHW, false, false), Dims{});
  EXPECT_EQ(onnx.permuteShapeToIr(IrTensorShape(), AxisFormat::NOT_YET_DEFINED, false, false),
            IrTensorShape());
}

TEST(SpatialLastAxisOrder, RejectsRanksWithoutAnOrder) {
  const OnnxAxisOrder onnx;
  const Dims rank6{1, 2, 3, 4, 5, 6};
  // Rank 6 has no row in the rank table, so the order cannot be chosen at all.
  EXPECT_INVALID_ARGUMENT(onnx.permuteDimsToIr(rank6, AxisFormat::NOT_YET_DEFINED, false, false),
                          "permuteDimsToIr: Cannot assume permute order of dimensions with rank 6");
  EXPECT_INVALID_ARGUMENT(
      onnx.permuteShapeFromIr(IrTensorShape(rank6), AxisFormat::NCHW, false, false),
      "permuteShapeFromIr: Cannot assume permute order of dimensions with rank 6");

  // A fixed order that does not fit the rank is rejected for dims as for shapes.
  EXPECT_INVALID_ARGUMENT(
      onnx.permuteDimsToIr({1, 2, 3, 4}, AxisFormat::TNF, false, false),
      "permuteDimsToIr: permute order [1,0,2] does not have the same rank as dims [1,2,3,4]");
  // NHWC with the conv flag selects the from-IR conv order [3,2,0,1], which does not fit three
  // dims.
  EXPECT_INVALID_ARGUMENT(
      onnx.permuteDimsFromIr({7, 7, 3}, AxisFormat::NHWC, true, false),
      "permuteDimsFromIr: permute order [3,2,0,1] does not have the same rank as dims [7,7,3]");
  EXPECT_INVALID_ARGUMENT(
      onnx.permuteDimsToIr(rank6, AxisFormat::NCDHW, false, true),
      "permuteDimsToIr: permute order [2,3,4,0,1] does not have the same rank as dims "
      "[1,2,3,4,5,6]");
  // For shapes, the mismatch comes from IrTensorShape's permute and carries its own message.
  EXPECT_INVALID_ARGUMENT(
      onnx.permuteShapeToIr(IrTensorShape({1, 2, 3}), AxisFormat::NCHW, true, false),
      "permute: IrTensorShape permute error: permute order [2,3,1,0] does not "
      "have the same rank as TensorShape [1,2,3]");
}
