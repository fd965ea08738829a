/*
 * Computes Reshape output extents from input 0's extents and the signed "shape" entries, and picks
 * the output axis format. calculateShape and the static inferOutputShapes share reshapeDims and
 * differ only in the method name, prefix and separator carried by ReshapeMessages. reshapeDims
 * resolves 0 and -1 entries, then compares element counts; it refuses counts past 32 bits and
 * folds an exact multiple into the first extent. populateOutputAxisFormats reruns the inference
 * and maps the stored input format and the batch extent onto NF or a feature-map format from a
 * fixed table.
 */
#include "ops/layout/ReshapeOp.hpp"

#include <algorithm>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ir/IrTensorShape.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration registration(ReshapeOp::kType, &ReshapeOp::create);

// How the two calculators word their failures: prefix, then (after a blank, or directly for the
// zero-entry failure of the static overload) the detail.
struct ReshapeMessages {
  const char* method;
  std::string prefix;
  // Goes between prefix and detail only for the failure of a 0 entry past the input rank: a blank
  // for calculateShape, nothing for the static overload.
  const char* zeroEntrySeparator;

  template <typename... Parts>
  [[noreturn]] void fail(const char* separator, const Parts&... parts) const {
    throwError<std::invalid_argument>(method, prefix, separator, parts...);
  }
};

std::string dimsText(const std::vector<uint32_t>& dims) {
  std::ostringstream text;
  printDims(text, dims);
  return text.str();
}

// Element counts are 32-bit values. A count that does not fit would wrap into a silent wrong
// shape, so it is refused instead.
uint32_t countOf(const std::vector<uint32_t>& dims, const ReshapeMessages& messages) {
  // A zero extent makes the count 0 at once, so the overflow check never sees products of the
  // extents next to a zero.
  if (std::find(dims.begin(), dims.end(), 0u) != dims.end()) return 0;
  uint64_t count = 1;
  for (uint32_t extent : dims) {
    // Each partial count is at most the 32-bit maximum before this multiply and each extent is
    // 32-bit, so the 64-bit product cannot wrap before the check.
    count *= extent;
    if (count > std::numeric_limits<uint32_t>::max()) {
      throwError<std::overflow_error>(messages.method, messages.prefix, " ",
                                      "the element count of ", dimsText(dims),
                                      " does not fit in 32 bits.");
    }
  }
  return static_cast<uint32_t>(count);
}

std::vector<uint32_t> reshapeDims(const std::vector<uint32_t>& in,
                                  const std::vector<int32_t>& shape,
                                  const ReshapeMessages& messages) {
  uint32_t remaining = countOf(in, messages);
  std::vector<uint32_t> result;
  // If several entries are -1, only the last is filled in; the others stay 0, which makes the
  // output count 0.
  int64_t inferred = -1;
  for (size_t j = 0; j < shape.size(); ++j) {
    const int32_t entry = shape[j];
    if (entry == 0) {
      if (j >= in.size()) {
        messages.fail(messages.zeroEntrySeparator,
                      "0 value in shape param must be at index less than size Input shape");
      }
      if (in[j] == 0) {
        messages.fail(" ", "0 value in shape param at index ", j, " copies an input extent of 0.");
      }
      result.push_back(in[j]);
      // remaining starts as the input count and is divided by each copied or fixed extent; integer
      // division drops any remainder, which the count comparison below catches.
      remaining /= in[j];
    } else if (entry == -1) {
      result.push_back(0);
      inferred = static_cast<int64_t>(j);
    } else if (entry < -1) {
      messages.fail(" ", "Shape param value ", entry, " at index ", j,
                    " is invalid; only -1 may be negative.");
    } else {
      result.push_back(static_cast<uint32_t>(entry));
      remaining /= static_cast<uint32_t>(entry);
    }
  }
  // Example: input [4, 6] with shape [-1, 3] leaves remaining at 24 / 3 = 8, giving [8, 3].
  if (inferred >= 0) result[static_cast<size_t>(inferred)] = remaining;

  const uint32_t inputCount = countOf(in, messages);
  const uint32_t outputCount = countOf(result, messages);
  if (inputCount == outputCount) return result;
  if (result.empty()) {
    messages.fail(" ", "shape params are empty, but the input has ", inputCount, " elements.");
  }
  if (outputCount == 0) {
    messages.fail(" ", "shape params give an output of 0 elements for an input of ", inputCount,
                  " elements.");
  }
  // A count past the signed 32-bit range would turn negative in the division below and scale
  // the first extent into a wrapped value: such counts are simply a mismatch.
  constexpr uint32_t kMaxSigned = std::numeric_limits<int32_t>::max();
  // Counts past the signed 32-bit range are refused as a mismatch rather than divided.
  if (inputCount > kMaxSigned || outputCount > kMaxSigned) {
    messages.fail(" ", "shape params dont ",
                  "result in same cumulative total sum for input and output. ", inputCount,
                  " != ", outputCount);
  }
  // Signed 32-bit division, carried out in 64 bits so that no quotient overflows.
  const int64_t b = static_cast<int32_t>(inputCount);
  const int64_t c = static_cast<int32_t>(outputCount);
  if (b % c != 0) {
    messages.fail(" ", "shape params dont ",
                  "result in same cumulative total sum for input and output. ",
                  static_cast<int32_t>(b), " != ", static_cast<int32_t>(c));
  }
  // An exact multiple is folded into the first extent: input [4, 6] with shape [2, 3] gives counts
  // 24 and 6, a quotient of 4 and the result [8, 3]. An input count of 0 against a nonzero output
  // count gives a quotient of 0 and a first extent of 0.
  result[0] *= static_cast<uint32_t>(b / c);
  return result;
}

bool isFeatureMapFormat(AxisFormat format) {
  switch (format) {
    case AxisFormat::NCDHW:
    case AxisFormat::NDHWC:
    case AxisFormat::NCHW:
    case AxisFormat::NHWC:
    case AxisFormat::NCF:
    case AxisFormat::NFC:
      return true;
    default:
      return false;
  }
}

// The format an NC input's reshape gets: the first row whose rank and unit extents match.
AxisFormat formatFromNc(uint32_t outputRank, const std::vector<uint32_t>& out) {
  struct Row {
    uint32_t rank;
    std::vector<uint32_t> unitAxes;
    AxisFormat format;
  };
  // Rows are tried in order, so [N, C, 1, 1] becomes NCHW, [N, 1, 1, C] becomes NHWC, and [N, 1,
  // 1, 1] matches NCHW first.
  static const std::vector<Row> rows{
      {5, {2, 3, 4}, AxisFormat::NCDHW}, {5, {1, 2, 3}, AxisFormat::NDHWC},
      {4, {2, 3}, AxisFormat::NCHW},     {4, {1, 2}, AxisFormat::NHWC},
      {3, {2}, AxisFormat::NCF},         {3, {1}, AxisFormat::NFC},
  };
  for (const auto& row : rows) {
    if (row.rank != outputRank) continue;
    bool matches = true;
    // The bound check keeps the lookup inside the inferred dims, whose rank can differ from the
    // output tensor's rank that selects the row.
    for (uint32_t axis : row.unitAxes) matches = matches && axis < out.size() && out[axis] == 1;
    if (matches) return row.format;
  }
  return AxisFormat::NONTRIVIAL;
}

}  // namespace

void ReshapeOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kShape);
  // A "shape" attribute that exists but is not supplemental is refused here.
  if (!attrs.isSupplAttr(kShape)) {
    throwError<std::invalid_argument>("ReshapeOp", kShape,
                                      " attribute must be set as supplemental attr");
  }
}

std::vector<uint32_t> ReshapeOp::calculateShape(const std::string& opName,
                                                const std::vector<uint32_t>& inputDims,
                                                const std::vector<int32_t>& shape) {
  const ReshapeMessages messages{
      "calculateShape", "Unable to calculate ReshapeOp output shape for op " + opName + ".", " "};
  return reshapeDims(inputDims, shape, messages);
}

std::vector<std::vector<uint32_t>> ReshapeOp::inferOutputShapes(
    const std::vector<std::vector<uint32_t>>& inputShapes, const std::vector<int32_t>& shape) {
  const ReshapeMessages messages{"inferOutputShapes", "Unable to calculate ReshapeOp output shape.",
                                 ""};
  // Only the first input shape is used; an empty list is refused before it is indexed.
  if (inputShapes.empty()) messages.fail(" ", "No input shape given.");
  return {reshapeDims(inputShapes[0], shape, messages)};
}

std::vector<std::vector<uint32_t>> ReshapeOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  const auto inputDims = requireInputShapes(*this, 1, "inferOutputShapes").at(0);
  // The "shape" attribute is read as its full list of INT_32 words.
  const auto shape = readAllAttrWords<int32_t>(*this, kShape, "inferOutputShapes");
  return {calculateShape(getName(), inputDims, shape)};
}

void ReshapeOp::populateOutputAxisFormats(const AxisOrderPtr& axisOrder,
                                          const std::map<std::string, InputEncoding>&, bool) {
  const char* method = "populateOutputAxisFormats";
  const auto in = requireInputShapes(*this, 1, method).at(0);
  const auto output = requireOutputs(*this, 1, method).at(0);
  const auto out = ReshapeOp::inferOutputShapes(axisOrder, 1).at(0);
  const uint32_t outputRank = output->shape().rank();
  const auto inputFormat = static_cast<AxisFormat>(getStoredInputAxisFormats().at(0));
  // sameBatch needs both shapes non-empty with equal leading extents; without it the format stays
  // NONTRIVIAL.
  const bool sameBatch = !in.empty() && !out.empty() && in[0] == out[0];

  AxisFormat format = AxisFormat::NONTRIVIAL;
  // A feature-map input gets a format only when reshaped to rank 2 with the same batch, which
  // gives NF; an NC input with the same batch goes through the table.
  if (isFeatureMapFormat(inputFormat)) {
    if (outputRank == 2 && sameBatch) format = AxisFormat::NF;
  } else if (inputFormat == AxisFormat::NC && sameBatch) {
    format = formatFromNc(outputRank, out);
  }
  output->setAxisFormat(format);
}

}  // namespace modeltools::ops
