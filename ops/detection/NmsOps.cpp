/*
 * Registers the three non-maximum-suppression ops with the op factory and gives each its attribute
 * checks, output shapes and output data types. checkAttributes asserts the required keys and fills
 * in defaults, and the shape code later reads those keys with getAttr without checking for them.
 * NonMaxSuppression's canonicalizeOp stores "max_boxes_selected" as UINT_32, and its
 * inferOutputShapes reads it back as uint32_t, so canonicalization has to run before shape
 * inference. Input and output counts and single extents are checked and read through the toolkit
 * helpers requireCountIn, extentAt and inputExtent.
 */
#include "ops/detection/NmsOps.hpp"

#include <algorithm>
#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

// Namespace-scope objects, so their constructors run during static initialisation and hand each
// op's type string and create function to OpRegistration.
const OpRegistration boxWithNmsLimitRegistration(BoxWithNmsLimitOp::kType,
                                                 &BoxWithNmsLimitOp::create);
const OpRegistration combinedNmsRegistration(CombinedNmsOp::kType, &CombinedNmsOp::create);
const OpRegistration nonMaxSuppressionRegistration(NonMaxSuppressionOp::kType,
                                                   &NonMaxSuppressionOp::create);

// The class name that BoxWithNmsLimitOp's methods pass to the toolkit helpers.
constexpr const char* kBoxNms = BoxWithNmsLimitOp::kClassName;

}  // namespace

// ---- BoxWithNmsLimitOp ----

void BoxWithNmsLimitOp::checkAttributes(IrAttributes& attrs) {
  // Each of these four keys must already be present; no default is supplied for them.
  for (const char* key : {"nms_kernel_method", "nms_score_threshold", "iou_threshold", "sigma"}) {
    attrs.assertAttrExists(key);
  }
  attrs.addIfAbsent<float>("score_threshold", 0.0f);
  // A value of -1 means no pre-NMS cut: inferOutputShapes then keeps every row of input 0.
  attrs.addIfAbsent<int32_t>(kPreNmsLimit, -1);
}

std::vector<std::vector<uint32_t>> BoxWithNmsLimitOp::inferOutputShapes(const AxisOrderPtr&,
                                                                        uint32_t numOutputs) {
  const char* method = "inferOutputShapes";
  const auto inputs = getInputs();
  requireCountIn(*this, kBoxNms, method, inputs.size(), {3, 4}, "inputs");
  requireCountIn(*this, kBoxNms, method, numOutputs, {4, 7}, "outputs");
  // The row count is dimension 0 of input 0 (the scores).
  const uint32_t rows = extentAt(*this, kBoxNms, method, inputs[0]->dims(), "Input", 0, 0);
  const int32_t limit = getAttrsOrEmpty().getAttr<int32_t>(kPreNmsLimit);
  // The sign check comes before the cast, so a negative limit never turns into a huge unsigned
  // value, and the limit can never exceed the rows. With 1000 rows: limit 300 gives 300, limit -1
  // gives 1000, and limit 5000 gives 1000.
  const uint32_t kept =
      limit >= 0 && static_cast<uint32_t>(limit) <= rows ? static_cast<uint32_t>(limit) : rows;
  std::vector<std::vector<uint32_t>> shapes{{kept, 4}, {kept}, {kept}, {kept}};
  // The three batch outputs need the fourth input (the batch splits); without it only the first
  // four shapes are known (add_op then refuses seven output names for four shapes).
  if (numOutputs == 7 && inputs.size() == 4) {
    // The batch-count output takes dimension 0 of input 3.
    shapes.push_back({extentAt(*this, kBoxNms, method, inputs[3]->dims(), "Input", 3, 0)});
    shapes.push_back({kept});
    // This output's length is dimension 1 of input 1 (the boxes).
    shapes.push_back({extentAt(*this, kBoxNms, method, inputs[1]->dims(), "Input", 1, 1)});
  }
  return shapes;
}

std::vector<Zil_DataType_t> BoxWithNmsLimitOp::outputDataTypes(const InputTypes& inputs,
                                                               uint32_t numOutputs) {
  // Every output starts as INT_32, and only the first two are overwritten. std::min keeps a
  // request for one output from indexing past the vector.
  std::vector<Zil_DataType_t> types(numOutputs, ZIL_DATATYPE_INT_32);
  for (uint32_t i = 0; i < std::min(numOutputs, 2u); ++i) types[i] = inputs[i];
  return types;
}

void BoxWithNmsLimitOp::overrideDataAxisFormats(const AxisOrderPtr&) {
  requireCountIn(*this, kBoxNms, "overrideDataAxisFormats", getInputs().size(), {3, 4}, "inputs");
  // The input count is checked first, and only then are all inputs marked nontrivial.
  markInputsNontrivial(*this);
}

void BoxWithNmsLimitOp::populateOutputAxisFormats(const AxisOrderPtr&,
                                                  const std::map<std::string, InputEncoding>&,
                                                  bool) {
  requireCountIn(*this, kBoxNms, "populateOutputAxisFormats", getOutputs().size(), {4, 7},
                 "outputs");
  // Accepts the same 4 or 7 outputs that inferOutputShapes allows, then marks them all nontrivial.
  markOutputsNontrivial(*this);
}

// ---- CombinedNmsOp ----

void CombinedNmsOp::checkAttributes(IrAttributes& attrs) {
  // The two box limits and the IoU threshold have no defaults.
  for (const char* key : {kMaxBoxesPerClass, kMaxTotalBoxes, "iou_threshold"}) {
    attrs.assertAttrExists(key);
  }
  attrs.addIfAbsent<float>("score_threshold", 0.0f);
  attrs.addIfAbsent<bool>(kPadPerClass, false);
  attrs.addIfAbsent<bool>("clip_boxes", false);
}

std::vector<std::vector<uint32_t>> CombinedNmsOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  const char* method = "inferOutputShapes";
  // The batch is dimension 0 of input 0 (boxes [N, B, q, 4]), and the class count is dimension 2
  // of input 1 (scores [N, B, C]).
  const uint32_t batch = inputExtent(*this, kClassName, method, 0, 0);
  const uint32_t classes = inputExtent(*this, kClassName, method, 1, 2);
  const IrAttributes& attrs = getAttrsOrEmpty();
  const bool padPerClass = attrs.getAttr<bool>(kPadPerClass);
  const uint32_t total = attrs.getAttr<uint32_t>(kMaxTotalBoxes);
  const uint32_t perClass = attrs.getAttr<uint32_t>(kMaxBoxesPerClass);
  // Taken whole: a product past 32 bits is above any total, so the total holds.
  const WideExtent padded = WideExtent{perClass} * classes;
  // Padding wins only when its product fits under the total. With 10 boxes per class and 80
  // classes, the product is 800: a total of 1000 gives 800, a total of 100 gives 100, and the
  // total is always used when padding is off.
  const uint32_t detections =
      padPerClass && padded <= total ? static_cast<uint32_t>(padded) : total;
  // Boxes, scores, classes and a per-batch count, all sized by the same detection count.
  return {{batch, detections, 4}, {batch, detections}, {batch, detections}, {batch}};
}

std::vector<Zil_DataType_t> CombinedNmsOp::outputDataTypes(const InputTypes& inputs,
                                                           uint32_t numOutputs) {
  // The op has at most four outputs, so a larger request is refused before the fixed table below
  // is read.
  if (numOutputs > 4) {
    throwOpError(*this, kClassName, inputs.method(), "Expected ", kClassName,
                 " with at most 4 outputs, got ", numOutputs, ".");
  }
  // The UNDEFINED slots are placeholders only: the loop below replaces them with the input types.
  const Zil_DataType_t fixed[4] = {ZIL_DATATYPE_UNDEFINED, ZIL_DATATYPE_UNDEFINED,
                                   ZIL_DATATYPE_INT_32, ZIL_DATATYPE_UINT_32};
  // Copies only the first numOutputs entries, which the check above keeps at 4 or fewer.
  std::vector<Zil_DataType_t> types(fixed, fixed + numOutputs);
  for (uint32_t i = 0; i < std::min(numOutputs, 2u); ++i) types[i] = inputs[i];
  return types;
}

// ---- NonMaxSuppressionOp ----

void NonMaxSuppressionOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists("iou_threshold");
  attrs.addIfAbsent<float>("score_threshold", 0.0f);
  // 0 is the default, and it stays 0 after canonicalization, which gives zero output rows.
  attrs.addIfAbsent<int32_t>(kMaxBoxesSelected, 0);
}

void NonMaxSuppressionOp::canonicalizeOp(uint32_t numOutputs) {
  // The base class canonicalizes first, and then the limit is rewritten.
  IrOp::canonicalizeOp(numOutputs);
  IrAttributes& attrs = getOrCreateAttrs();
  const int32_t selected = attrs.getAttr<int32_t>(kMaxBoxesSelected);
  // A negative limit becomes dimension 2 of input 1 (S, the box count of scores [B, C, S]), so
  // every box may be selected. For example, -1 with scores [2, 80, 1000] becomes 1000.
  const uint32_t count = selected >= 0 ? static_cast<uint32_t>(selected)
                                       : inputExtent(*this, kClassName, "canonicalizeOp", 1, 2);
  // The limit is stored as uint32_t, which is the type inferOutputShapes reads it as.
  attrs.add<uint32_t>(kMaxBoxesSelected, count);
}

std::vector<std::vector<uint32_t>> NonMaxSuppressionOp::inferOutputShapes(const AxisOrderPtr&,
                                                                          uint32_t numOutputs) {
  const char* method = "inferOutputShapes";
  const uint32_t batches = inputExtent(*this, kClassName, method, 0, 0);
  const uint32_t classes = inputExtent(*this, kClassName, method, 1, 1);
  const uint32_t boxes = inputExtent(*this, kClassName, method, 1, 2);
  const uint32_t selected = getAttrsOrEmpty().getAttr<uint32_t>(kMaxBoxesSelected);
  // The product is formed in WideExtent so it cannot wrap before it is checked. For example, 80
  // classes × 2 batches × min(1000, 100) gives 16000 rows.
  const WideExtent rows = WideExtent{classes} * batches * std::min(boxes, selected);
  std::vector<std::vector<uint32_t>> shapes{
      {checkedOutputExtent(rows, method, kClassName, *this, 0), 3}};
  // The per-batch count output is added only when a second output is requested.
  if (numOutputs > 1) shapes.push_back({batches});
  return shapes;
}

std::vector<Zil_DataType_t> NonMaxSuppressionOp::outputDataTypes(const InputTypes&,
                                                                 uint32_t numOutputs) {
  // The selected indices are INT_32, and the optional count output is UINT_32.
  std::vector<Zil_DataType_t> types{ZIL_DATATYPE_INT_32};
  if (numOutputs > 1) types.push_back(ZIL_DATATYPE_UINT_32);
  return types;
}

}  // namespace modeltools::ops
