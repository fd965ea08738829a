/*
 * Implements the two axis-order families. Spatial-first orders only validate ranks and weight
 * flags and hand their inputs back. Spatial-last orders reorder extents through fixed permute
 * tables. Layout queries read a per-family FamilyFormats table. The four spatial-last permute
 * methods all go through selectOrder, which tries the time-series formats first, then the weight
 * rows, then the rank table; permuteDims then checks the order's length against the rank. Every
 * failure is raised by fail as std::invalid_argument, prefixed with the method name.
 */
#include "ir/AxisOrders.hpp"

#include <sstream>
#include <stdexcept>

namespace modeltools {

namespace {

// Streams the method name and then each part in turn into one message, then throws; it never
// returns.
template <typename... Parts>
[[noreturn]] void fail(const char* method, const Parts&... parts) {
  std::ostringstream msg;
  msg << method << ": ";
  (msg << ... << parts);
  throw std::invalid_argument(msg.str());
}

// These message suffixes are shared by both families, so their rank errors read alike.
constexpr const char* kForSeries = " for extracting time series dims";
constexpr const char* kForConvWeights = " for extracting conv weights";
constexpr const char* kForDeconvWeights = " for extracting transpose conv weights";

// Accepts exactly ranks 3, 4 and 5.
bool isRank3To5(const std::vector<uint32_t>& dims) { return dims.size() >= 3 && dims.size() <= 5; }

void requireRank3To5(const char* method, const std::vector<uint32_t>& dims, const char* what) {
  if (!isRank3To5(dims)) fail(method, "Invalid dimension rank ", dims.size(), what);
}

// A time series must be exactly rank 3.
void requireSeriesRank(const std::vector<uint32_t>& dims) {
  if (dims.size() != 3)
    fail("extractTimeSeriesDims", "Invalid dimension rank ", dims.size(), kForSeries);
}

// Fully-connected weights must be exactly rank 2.
void requireFcRank(const std::vector<uint32_t>& dims) {
  if (dims.size() != 2)
    fail("extractFcWeightsDims", "Shape needs to be of length 2, passed ", dims.size());
}

// Both families call this, so a call with both flags set throws even where the flags would
// otherwise be ignored.
void rejectBothWeightFlags(const char* method, bool convWeights, bool deconvWeights) {
  if (convWeights && deconvWeights) {
    fail(method, "These dimensions cannot represent both conv weights and deconv weights.");
  }
}

// The layouts a family gives data and weights; weight entries are indexed by rank - 3.
struct FamilyFormats {
  AxisFormat rank3Data;
  // Used for rank 3 only when timeSeries is set; otherwise rank3Data is used.
  AxisFormat rank3Series;
  AxisFormat rank4Data;
  AxisFormat rank5Data;
  std::array<AxisFormat, 3> convWeights;
  std::array<AxisFormat, 3> deconvWeights;
};

// Conv and transpose-conv weights share one layout per rank here. Only the spatial-last family
// tells them apart, as OI- versus IO-first.
constexpr FamilyFormats kSpatialFirstFormats{
    AxisFormat::NFC,
    AxisFormat::NTF,
    AxisFormat::NHWC,
    AxisFormat::NDHWC,
    {AxisFormat::FIO, AxisFormat::HWIO, AxisFormat::DHWIO},
    {AxisFormat::FIO, AxisFormat::HWIO, AxisFormat::DHWIO}};

constexpr FamilyFormats kSpatialLastFormats{AxisFormat::NCF,
                                            AxisFormat::TNF,
                                            AxisFormat::NCHW,
                                            AxisFormat::NCDHW,
                                            {AxisFormat::OIF, AxisFormat::OIHW, AxisFormat::OIDHW},
                                            {AxisFormat::IOF, AxisFormat::IOHW, AxisFormat::IODHW}};

// Ranks 1 and 2 give the same layouts in both families, and rank 0 or any rank above 5 gives
// NONTRIVIAL. For example, rank 4 gives NHWC or NCHW. timeSeries is read only for rank 3.
AxisFormat defaultFormat(const FamilyFormats& formats, uint32_t rank, bool timeSeries) {
  switch (rank) {
    case 1:
      return AxisFormat::ANY;
    case 2:
      return AxisFormat::NF;
    case 3:
      return timeSeries ? formats.rank3Series : formats.rank3Data;
    case 4:
      return formats.rank4Data;
    case 5:
      return formats.rank5Data;
    default:
      return AxisFormat::NONTRIVIAL;
  }
}

// The range check comes first, so the unsigned rank - 3 only ever yields 0 to 2. For example, rank
// 4 reads entry 1 (HWIO or OIHW). Ranks below 3 would wrap, and they return NONTRIVIAL instead.
AxisFormat weightsFormat(const std::array<AxisFormat, 3>& byRank, uint32_t rank) {
  return rank >= 3 && rank <= 5 ? byRank[rank - 3] : AxisFormat::NONTRIVIAL;
}

// Spatial-last orders, indexed by rank - 3.
constexpr std::array<PermuteOrder, 3> kConvWeightsToIr{OIF_TO_FIO, OIHW_TO_HWIO, OIDHW_TO_DHWIO};
// Indexed by rank like kConvWeightsToIr, but for IO-first transpose-conv weights.
constexpr std::array<PermuteOrder, 3> kDeconvWeightsToIr{IOF_TO_FIO, IOHW_TO_HWIO, IODHW_TO_DHWIO};
// Swaps the two axes, for example {10, 20} becomes {20, 10}.
constexpr std::array<uint32_t, 2> kFcWeightsToIr{1, 0};

// The weight orders of one group of data formats; an empty order sends the weights to the rank
// table.
struct WeightOrders {
  // A format selects this row if it equals either of these two data layouts.
  AxisFormat channelFirst;
  AxisFormat channelLast;
  // From-IR weight orders; the rank-3 row leaves them empty.
  PermuteOrder convFromIr;
  PermuteOrder deconvFromIr;
  PermuteOrder convToIr;
  PermuteOrder deconvToIr;
};

// Rows cover rank 5, 4 and 3 data layouts. Trace for the rank-3 row: NCF with convWeights and
// FromIr gets the empty convFromIr, so selectOrder falls through to CHANNEL_LAST_TO_FIRST[2],
// which is {0, 2, 1}.
constexpr std::array<WeightOrders, 3> kWeightOrders{{
    {AxisFormat::NCDHW, AxisFormat::NDHWC, DHWIO_TO_OIDHW, DHWIO_TO_IODHW, OIDHW_TO_DHWIO,
     IODHW_TO_DHWIO},
    {AxisFormat::NCHW, AxisFormat::NHWC, HWIO_TO_OIHW, HWIO_TO_IOHW, OIHW_TO_HWIO, IOHW_TO_HWIO},
    {AxisFormat::NCF, AxisFormat::NFC, {}, {}, OIF_TO_FIO, IOF_TO_FIO},
}};

enum class Direction { FromIr, ToIr };

// Returned for rank 0 so that an empty input maps to an empty output without indexing the rank
// table.
constexpr std::array<uint32_t, 0> kNoAxes{};

// The order a spatial-last permutation applies to extents of the given rank.
PermuteOrder selectOrder(const char* method, Direction direction, size_t rank, AxisFormat format,
                         bool convWeights, bool deconvWeights) {
  // Runs before any format check, so both flags set always throws, whatever the format.
  rejectBothWeightFlags(method, convWeights, deconvWeights);
  const bool toIr = direction == Direction::ToIr;
  // Time-series layouts swap the first two axes in both directions and ignore the weight flags.
  // The order has length 3 whatever the rank.
  if (format == AxisFormat::TNF || format == AxisFormat::NTF) {
    return toIr ? PermuteOrder(TNF_TO_NTF) : PermuteOrder(NTF_TO_TNF);
  }
  // A row's order is used only when a weight flag is set and the format matches the row. With no
  // flag, order stays empty and the scan continues.
  for (const WeightOrders& row : kWeightOrders) {
    if (format != row.channelFirst && format != row.channelLast) continue;
    PermuteOrder order;
    if (convWeights) order = toIr ? row.convToIr : row.convFromIr;
    // At most one flag is set by this point, so this assignment never overwrites a conv order.
    if (deconvWeights) order = toIr ? row.deconvToIr : row.deconvFromIr;
    // For example, NCHW with convWeights and ToIr picks OIHW_TO_HWIO {2, 3, 1, 0}, so {64, 3, 7,
    // 7} becomes {7, 7, 3, 64}.
    if (!order.empty()) return order;
  }
  // Returning early for rank 0 keeps rank - 1 from wrapping below.
  if (rank == 0) return kNoAxes;
  // Ranks 6 and up have no default order and are reported here.
  if (rank > CHANNEL_FIRST_TO_LAST.size()) {
    fail(method, "Cannot assume permute order of dimensions with rank ", rank);
  }
  // Going to the IR moves the channel last. Any format outside the time-series and weight rows,
  // including NHWC with no flag, gets this rank order; for example, rank 5 ToIr is {0, 2, 3, 4,
  // 1}.
  return toIr ? CHANNEL_FIRST_TO_LAST[rank - 1] : CHANNEL_LAST_TO_FIRST[rank - 1];
}

std::vector<uint32_t> permuteDims(const char* method, Direction direction,
                                  const std::vector<uint32_t>& dims, AxisFormat format,
                                  bool convWeights, bool deconvWeights) {
  const PermuteOrder order =
      selectOrder(method, direction, dims.size(), format, convWeights, deconvWeights);
  // Time-series and weight orders have fixed lengths that can differ from the rank. For example,
  // TNF with rank-4 dims gives a length-3 order and throws here.
  if (order.size() != dims.size()) {
    std::ostringstream detail;
    detail << "permute order ";
    printDims(detail, order);
    detail << " does not have the same rank as dims ";
    printDims(detail, dims);
    fail(method, detail.str());
  }
  // Every table order is a permutation of 0 to length - 1, and the lengths now match, so
  // permuteByOrder's index check cannot trigger.
  return permuteByOrder(dims, order);
}

// Uses the same order selection as permuteDims but skips the length check; the order is passed to
// the shape's own permute.
IrTensorShape permuteShape(const char* method, Direction direction, const IrTensorShape& shape,
                           AxisFormat format, bool convWeights, bool deconvWeights) {
  return shape.permute(
      selectOrder(method, direction, shape.rank(), format, convWeights, deconvWeights));
}

}  // namespace

// ---- spatial-first ----

std::vector<uint32_t> SpatialFirstAxisOrder::extractSpatialDims(
    const std::vector<uint32_t>& dims) const {
  // Spatial-first dims are already in IR order, so after the rank check a copy of the input is
  // returned.
  requireRank3To5("extractSpatialDims", dims, " for extracting spatial dims");
  return dims;
}

std::vector<uint32_t> SpatialFirstAxisOrder::extractTimeSeriesDims(
    const std::vector<uint32_t>& dims) const {
  // Only the rank is checked; NTF is already the IR's series order.
  requireSeriesRank(dims);
  return dims;
}

std::vector<uint32_t> SpatialFirstAxisOrder::extractConvWeightsDims(
    const std::vector<uint32_t>& dims) const {
  // IR weight order is FIO, HWIO or DHWIO, which is this family's own layout.
  requireRank3To5("extractConvWeightsDims", dims, kForConvWeights);
  return dims;
}

std::vector<uint32_t> SpatialFirstAxisOrder::extractFcWeightsDims(
    const std::vector<uint32_t>& dims) const {
  requireFcRank(dims);
  return dims;
}

std::vector<uint32_t> SpatialFirstAxisOrder::extractTransposeConvWeightsDims(
    const std::vector<uint32_t>& dims) const {
  requireRank3To5("extractTransposeConvWeightsDims", dims, kForDeconvWeights);
  return dims;
}

// The arguments are already in the IR's order and are returned as named.
std::vector<uint32_t> SpatialFirstAxisOrder::formatNfcDims(uint32_t n, uint32_t f,
                                                           uint32_t c) const {
  return {n, f, c};
}

std::vector<uint32_t> SpatialFirstAxisOrder::formatNhwcDims(uint32_t n, uint32_t h, uint32_t w,
                                                            uint32_t c) const {
  return {n, h, w, c};
}

std::vector<uint32_t> SpatialFirstAxisOrder::formatNdhwcDims(uint32_t n, uint32_t d, uint32_t h,
                                                             uint32_t w, uint32_t c) const {
  return {n, d, h, w, c};
}

std::vector<uint32_t> SpatialFirstAxisOrder::formatNtfDims(uint32_t n, uint32_t t,
                                                           uint32_t f) const {
  return {n, t, f};
}

AxisFormat SpatialFirstAxisOrder::getDefaultAxisFormat(uint32_t rank, bool timeSeries) const {
  // For example, rank 3 gives NFC, or NTF when timeSeries is set.
  return defaultFormat(kSpatialFirstFormats, rank, timeSeries);
}

AxisFormat SpatialFirstAxisOrder::getConvWeightsAxisFormat(uint32_t rank) const {
  return weightsFormat(kSpatialFirstFormats.convWeights, rank);
}

AxisFormat SpatialFirstAxisOrder::getTransposeConvWeightsAxisFormat(uint32_t rank) const {
  return weightsFormat(kSpatialFirstFormats.deconvWeights, rank);
}

std::vector<uint32_t> SpatialFirstAxisOrder::permuteDimsFromIr(const std::vector<uint32_t>& dims,
                                                               AxisFormat, bool convWeights,
                                                               bool deconvWeights) const {
  // The format is not read in this family; the flags are checked only to reject both set at once.
  rejectBothWeightFlags("permuteDimsFromIr", convWeights, deconvWeights);
  return dims;
}

std::vector<uint32_t> SpatialFirstAxisOrder::permuteDimsToIr(const std::vector<uint32_t>& dims,
                                                             AxisFormat, bool convWeights,
                                                             bool deconvWeights) const {
  // Same check as permuteDimsFromIr; the extents come back unchanged.
  rejectBothWeightFlags("permuteDimsToIr", convWeights, deconvWeights);
  return dims;
}

IrTensorShape SpatialFirstAxisOrder::permuteShapeFromIr(const IrTensorShape& shape, AxisFormat,
                                                        bool convWeights,
                                                        bool deconvWeights) const {
  // The shape is returned unchanged after the flag check.
  rejectBothWeightFlags("permuteShapeFromIr", convWeights, deconvWeights);
  return shape;
}

IrTensorShape SpatialFirstAxisOrder::permuteShapeToIr(const IrTensorShape& shape, AxisFormat,
                                                      bool convWeights, bool deconvWeights) const {
  rejectBothWeightFlags("permuteShapeToIr", convWeights, deconvWeights);
  return shape;
}

// ---- spatial-last ----

std::vector<uint32_t> SpatialLastAxisOrder::extractSpatialDims(
    const std::vector<uint32_t>& dims) const {
  // The rank selects CHANNEL_FIRST_TO_LAST[rank - 1]. For example, NCDHW {2, 8, 16, 32, 32}
  // becomes {2, 16, 32, 32, 8}.
  requireRank3To5("extractSpatialDims", dims, " for extracting tensor.");
  return permuteByOrder(dims, CHANNEL_FIRST_TO_LAST[dims.size() - 1]);
}

std::vector<uint32_t> SpatialLastAxisOrder::extractTimeSeriesDims(
    const std::vector<uint32_t>& dims) const {
  requireSeriesRank(dims);
  // Swaps time and batch, for example TNF {50, 4, 128} becomes NTF {4, 50, 128}.
  return permuteByOrder(dims, TNF_TO_NTF);
}

std::vector<uint32_t> SpatialLastAxisOrder::extractConvWeightsDims(
    const std::vector<uint32_t>& dims) const {
  requireRank3To5("extractConvWeightsDims", dims, kForConvWeights);
  // The rank picks the order. For example, rank-3 OIF {16, 8, 3} through {2, 1, 0} becomes FIO {3,
  // 8, 16}.
  return permuteByOrder(dims, kConvWeightsToIr[dims.size() - 3]);
}

std::vector<uint32_t> SpatialLastAxisOrder::extractFcWeightsDims(
    const std::vector<uint32_t>& dims) const {
  requireFcRank(dims);
  // The two axes are swapped.
  return permuteByOrder(dims, kFcWeightsToIr);
}

std::vector<uint32_t> SpatialLastAxisOrder::extractTransposeConvWeightsDims(
    const std::vector<uint32_t>& dims) const {
  requireRank3To5("extractTransposeConvWeightsDims", dims, kForDeconvWeights);
  // For example, rank-4 IOHW {8, 16, 3, 3} through IOHW_TO_HWIO becomes {3, 3, 8, 16}.
  return permuteByOrder(dims, kDeconvWeightsToIr[dims.size() - 3]);
}

std::vector<uint32_t> SpatialLastAxisOrder::formatNfcDims(uint32_t n, uint32_t f,
                                                          uint32_t c) const {
  // The channel goes right after the batch, ahead of the feature axis.
  return {n, c, f};
}

std::vector<uint32_t> SpatialLastAxisOrder::formatNhwcDims(uint32_t n, uint32_t h, uint32_t w,
                                                           uint32_t c) const {
  // Produces NCHW from the named extents.
  return {n, c, h, w};
}

std::vector<uint32_t> SpatialLastAxisOrder::formatNdhwcDims(uint32_t n, uint32_t d, uint32_t h,
                                                            uint32_t w, uint32_t c) const {
  return {n, c, d, h, w};
}

std::vector<uint32_t> SpatialLastAxisOrder::formatNtfDims(uint32_t n, uint32_t t,
                                                          uint32_t f) const {
  // Time goes first, giving TNF.
  return {t, n, f};
}

AxisFormat SpatialLastAxisOrder::getDefaultAxisFormat(uint32_t rank, bool timeSeries) const {
  // Rank 3 gives NCF, or TNF for a time series.
  return defaultFormat(kSpatialLastFormats, rank, timeSeries);
}

AxisFormat SpatialLastAxisOrder::getConvWeightsAxisFormat(uint32_t rank) const {
  // Ranks 3 to 5 give OIF, OIHW and OIDHW.
  return weightsFormat(kSpatialLastFormats.convWeights, rank);
}

AxisFormat SpatialLastAxisOrder::getTransposeConvWeightsAxisFormat(uint32_t rank) const {
  // Ranks 3 to 5 give IOF, IOHW and IODHW.
  return weightsFormat(kSpatialLastFormats.deconvWeights, rank);
}

std::vector<uint32_t> SpatialLastAxisOrder::permuteDimsFromIr(const std::vector<uint32_t>& dims,
                                                              AxisFormat format, bool convWeights,
                                                              bool deconvWeights) const {
  // FromIr selects the channel-last-to-first rank order or a from-IR weight order.
  return permuteDims("permuteDimsFromIr", Direction::FromIr, dims, format, convWeights,
                     deconvWeights);
}

std::vector<uint32_t> SpatialLastAxisOrder::permuteDimsToIr(const std::vector<uint32_t>& dims,
                                                            AxisFormat format, bool convWeights,
                                                            bool deconvWeights) const {
  // ToIr selects the channel-first-to-last rank order or a to-IR weight order.
  return permuteDims("permuteDimsToIr", Direction::ToIr, dims, format, convWeights, deconvWeights);
}

IrTensorShape SpatialLastAxisOrder::permuteShapeFromIr(const IrTensorShape& shape,
                                                       AxisFormat format, bool convWeights,
                                                       bool deconvWeights) const {
  // The shape counterpart of permuteDimsFromIr, without the length check.
  return permuteShape("permuteShapeFromIr", Direction::FromIr, shape, format, convWeights,
                      deconvWeights);
}

IrTensorShape SpatialLastAxisOrder::permuteShapeToIr(const IrTensorShape& shape, AxisFormat format,
                                                     bool convWeights, bool deconvWeights) const {
  // The shape counterpart of permuteDimsToIr, without the length check.
  return permuteShape("permuteShapeToIr", Direction::ToIr, shape, format, convWeights,
                      deconvWeights);
}

}  // namespace modeltools
