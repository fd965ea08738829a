/*
 * Registers Tile and Expand and infers their output dims from input 0 and one tensor attribute
 * each. Tile multiplies each input extent by the matching signed entry of "multiples", first
 * checking the entry count against the input rank, then checking each product against 32 bits.
 * Expand checks that each "shape" entry is at least 1, then passes the input dims and that target
 * to getBroadcastedShape. checkAttributes only demands that the attribute exists, so every value
 * check happens at inference.
 */
#include "ops/layout/TileOps.hpp"

#include <limits>
#include <stdexcept>

#include "ir/IrBroadcast.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

// These are namespace-scope objects, so they are built during static initialisation, and each
// binds a type name to its factory before any op is created.
const OpRegistration tileRegistration(TileOp::kType, &TileOp::create);
const OpRegistration expandRegistration(ExpandOp::kType, &ExpandOp::create);

}  // namespace

// ---- Tile ----

void TileOp::checkAttributes(IrAttributes& attrs) { attrs.assertAttrExists(kMultiples); }

std::vector<std::vector<uint32_t>> TileOp::inferOutputShapes(const AxisOrderPtr&,
                                                             uint32_t numOutputs) {
  const char* method = "inferOutputShapes";
  const std::vector<uint32_t> dims = requireInputShapes(*this, 1, method)[0];
  const auto multiples = attrWordTensor(*getAttrs(), kMultiples, method);
  // A dimensionless "multiples" counts as length 0, so it matches only a rank-0 input, which then
  // gets an empty dims list.
  const uint32_t length = multiples->dims().empty() ? 0 : multiples->dims()[0];
  if (length != dims.size()) {
    throwError<std::invalid_argument>(method, "TileOp (", getName(), ") multiples length ", length,
                                      " doesn't equal input rank ", dims.size());
  }
  if (numOutputs == 0) {
    throwError<std::invalid_argument>(method, "TileOp (", getName(),
                                      ") needs at least one output, but the output count is 0.");
  }
  // Only shapes[0] is filled below; any further output keeps a zero-filled list of the input's
  // rank.
  std::vector<std::vector<uint32_t>> shapes(numOutputs, std::vector<uint32_t>(dims.size(), 0));
  for (uint32_t i = 0; i < dims.size(); ++i) {
    const int32_t multiple = readWord<int32_t>(*multiples, i);
    if (multiple < 0) {
      throwError<std::invalid_argument>(method, "TileOp (", getName(), ") multiples value ",
                                        multiple, " at index ", i, " is negative.");
    }
    // The product is widened to 64 bits so it cannot wrap before the check. For example, 70000 x
    // 70000 = 4.9e9 exceeds 4294967295 and is refused. A multiple of 0 gives extent 0, which
    // passes.
    const uint64_t extent = static_cast<uint64_t>(dims[i]) * static_cast<uint64_t>(multiple);
    if (extent > std::numeric_limits<uint32_t>::max()) {
      throwError<std::overflow_error>(method, "TileOp (", getName(), ") output extent ", dims[i],
                                      " x ", multiple, " at axis ", i, " does not fit in 32 bits.");
    }
    shapes[0][i] = static_cast<uint32_t>(extent);
  }
  return shapes;
}

// ---- Expand ----

void ExpandOp::checkAttributes(IrAttributes& attrs) { attrs.assertAttrExists(kShape); }

std::vector<std::vector<uint32_t>> ExpandOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                               uint32_t) {
  const char* method = "inferOutputShapes";
  const std::vector<uint32_t> dims = requireInputShapes(*this, 1, method)[0];
  const auto values = readAllAttrWords<int32_t>(*this, kShape, method);
  std::vector<uint32_t> target;
  for (size_t i = 0; i < values.size(); ++i) {
    // Values below 1 are refused before the cast to uint32_t, so a negative entry never turns into
    // a huge extent.
    if (values[i] < 1) {
      throwError<std::invalid_argument>(
          method, "Unable to calculate ExpandOp output shape for op ", getName(),
          ". The value of output_shape parameter must be greater than 0. But got ", values[i],
          " at index ", i, ".");
    }
    target.push_back(static_cast<uint32_t>(values[i]));
  }
  // axisOrder is passed on to the broadcast, while numOutputs is ignored; exactly one dims list is
  // returned.
  return {getBroadcastedShape(dims, std::move(target), axisOrder, false)};
}

}  // namespace modeltools::ops
