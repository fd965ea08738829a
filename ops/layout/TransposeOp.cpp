/*
 * Implements Transpose: building its "perm" attribute, canonicalising negative entries, inferring
 * shapes by permuting input 0's shape, validating the permutation, and taking the output axis
 * format from a fixed rule table. canonicalizeOp resolves negative entries against the input rank
 * and rewrites "perm" as UINT_32, after which readPerm reads the entries as unsigned words.
 * populateOutputAxisFormats runs checkOrderAndInput before it reads the permutation. firstInput
 * and permLength hold the input and length checks shared by the readers.
 */
#include "ops/layout/TransposeOp.hpp"

#include <array>
#include <optional>
#include <stdexcept>

#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration registration(TransposeOp::kType, &TransposeOp::create);

std::shared_ptr<IrAttributes> permAttributes(const std::string& name,
                                             const std::vector<uint32_t>& perm) {
  auto attrs = std::make_shared<IrAttributes>();
  // The tensor's single extent is perm.size(), which is what permLength later reads back as the
  // entry count.
  attrs->add(
      TransposeOp::kPerm,
      makeUint32Tensor(name + "_" + TransposeOp::kPerm, {static_cast<uint32_t>(perm.size())}, perm),
      IrAttrUsageType::IR_ATTR_USAGE_CORE);
  return attrs;
}

// Output axis formats by stored input format and permutation; the first matching row wins.
struct FormatRule {
  std::optional<AxisFormat> input;  // empty: any input format, which the output keeps
  std::vector<uint32_t> perm;
  AxisFormat output;
};

// The table is a function-local static, built on the first call and shared afterwards. The array
// size of 17 has to equal the number of rows listed.
const std::array<FormatRule, 17>& formatRules() {
  using F = AxisFormat;
  static const std::array<FormatRule, 17> rules{{
      {std::nullopt, {0, 1, 2, 3}, F::NOT_YET_DEFINED},
      {F::NDHWC, {0, 4, 1, 2, 3}, F::NCDHW},
      {F::NCDHW, {0, 2, 3, 4, 1}, F::NDHWC},
      {F::NHWC, {0, 3, 1, 2}, F::NCHW},
      {F::NCHW, {0, 2, 3, 1}, F::NHWC},
      {F::NFC, {0, 2, 1}, F::NCF},
      {F::NCF, {0, 2, 1}, F::NFC},
      {F::NTF, {1, 0, 2}, F::TNF},
      {F::TNF, {1, 0, 2}, F::NTF},
      {F::OIDHW, {2, 3, 4, 1, 0}, F::DHWIO},
      {F::IODHW, {2, 3, 4, 0, 1}, F::DHWIO},
      {F::DHWIO, {3, 4, 0, 1, 2}, F::IODHW},
      {F::DHWIO, {4, 3, 0, 1, 2}, F::OIDHW},
      {F::OIHW, {2, 3, 1, 0}, F::HWIO},
      {F::IOHW, {2, 3, 0, 1}, F::HWIO},
      {F::HWIO, {2, 3, 0, 1}, F::IOHW},
      {F::HWIO, {3, 2, 0, 1}, F::OIHW},
  }};
  return rules;
}

// The rules are scanned in order, and a row whose perm matches but whose input format differs
// falls through to later rows. For example, HWIO with [2,3,0,1] skips the IOHW row and reaches the
// HWIO row, giving IOHW.
AxisFormat outputFormatFor(AxisFormat input, const std::vector<uint32_t>& perm) {
  for (const auto& rule : formatRules()) {
    if (rule.perm != perm) continue;
    // A rule without an input format matches any input and returns that input format unchanged, so
    // [0,1,2,3] on NHWC gives NHWC.
    if (!rule.input) return input;
    if (*rule.input == input) return rule.output;
  }
  // Any pair without a row gives NONTRIVIAL; for example, NCF with [0,2,3,1] matches the NCHW
  // row's perm but not its format.
  return AxisFormat::NONTRIVIAL;
}

}  // namespace

TransposeOp::TransposeOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs)
    : IrOp(name, kType, attrs) {
  attrs->assertAttrExists(kPerm);
}

TransposeOp::TransposeOp(const std::string& name, const std::vector<uint32_t>& perm)
    : TransposeOp(name, permAttributes(name, perm)) {}

TransposeOp::TransposeOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                         const TensorList& inputs)
    : IrOp(name, kType, attrs) {
  setInputTensors(inputs);
}

TransposeOp::TransposeOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                         const TensorList& inputs, const TensorList& outputs)
    : TransposeOp(name, attrs, inputs) {
  setOutputTensors(outputs);
}

std::shared_ptr<IrOp> TransposeOp::create(const std::string& name,
                                          std::shared_ptr<IrAttributes> attrs,
                                          const TensorList& inputs, const TensorList& outputs) {
  // This is the factory held by the registry. It moves the attributes into the four-argument
  // constructor, which does not check that "perm" exists.
  return std::make_shared<TransposeOp>(name, std::move(attrs), inputs, outputs);
}

void TransposeOp::canonicalizeOp(uint32_t numOutputs) {
  // The base canonicalisation runs first. The rank is then read from input 0, so an op without
  // inputs is refused at that point.
  IrOp::canonicalizeOp(numOutputs);
  const auto rank = static_cast<int32_t>(firstInput("canonicalizeOp")->shape().rank());
  std::vector<uint32_t> canonical;
  // As many signed words are read as permLength reports. With rank 4, an entry of -1 becomes 3, so
  // [0,-1,1,2] becomes [0,3,1,2].
  for (int32_t value :
       readAttrWords<int32_t>(*this, kPerm, "canonicalizeOp", permLength("canonicalizeOp"))) {
    canonical.push_back(static_cast<uint32_t>(value < 0 ? value + rank : value));
  }
  // The attribute is replaced under the same name, so later readPerm calls read unsigned words.
  replaceWithUint32Tensor(*getAttrs(), kPerm, {static_cast<uint32_t>(canonical.size())}, canonical);
}

std::shared_ptr<IrTensor> TransposeOp::firstInput(const char* method) const {
  const auto inputs = getInputs();
  if (inputs.empty()) {
    throwError<std::invalid_argument>(
        method, "TransposeOp ", getName(),
        " error: TransposeOp expect 1 input, but the size of inputs is ", inputs.size());
  }
  return inputs[0];
}

uint32_t TransposeOp::permLength(const char* method) const {
  const auto tensor = attrWordTensor(*getAttrs(), kPerm, method);
  // Only a rank-0 tensor is refused here; any higher rank passes with its first extent used as the
  // length, and checkOrderAndInput is what demands rank exactly 1.
  if (tensor->shape().rank() == 0) {
    throwError<std::invalid_argument>(method, "TransposeOp ", getName(),
                                      " error: order rank expect 1, but actually 0.");
  }
  return tensor->dims()[0];
}

std::vector<uint32_t> TransposeOp::readPerm(const char* method) const {
  return readAttrWords<uint32_t>(*this, kPerm, method, permLength(method));
}

std::vector<IrTensorShape> TransposeOp::inferOutputTensorShapes(const AxisOrderPtr&, uint32_t) {
  const auto input = firstInput("inferOutputTensorShapes");
  // With input [1,3,224,224] and perm [0,2,3,1], the result is [1,224,224,3].
  return {input->shape().permute(readPerm("inferOutputTensorShapes"))};
}

std::vector<std::vector<uint32_t>> TransposeOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                                  uint32_t numOutputs) {
  // Plain dims cannot mark dynamic axes, so dynamic inputs are directed to inferOutputTensorShapes
  // instead.
  if (hasDynamicInput(*this)) {
    throwError<std::invalid_argument>("inferOutputShapes", "TransposeOp ", getName(),
                                      " inputs have dynamic shapes. Use inferOutputTensorShapes "
                                      "instead.");
  }
  // The qualified call bypasses virtual dispatch, so TransposeOp's own version runs even if a
  // subclass overrides it.
  const auto shapes = TransposeOp::inferOutputTensorShapes(axisOrder, numOutputs);
  if (shapes.empty()) {
    throwError<std::invalid_argument>("inferOutputShapes", "TransposeOp ", getName(),
                                      " inferOutputTensorShapes did not return any shapes.");
  }
  return {shapes[0].dims()};
}

void TransposeOp::checkOrderAndInput() {
  const char* method = "checkOrderAndInput";
  const auto inputs = getInputs();
  // Unlike firstInput, this check requires exactly one input, so a second input is refused here.
  if (inputs.size() != 1) {
    throwError<std::invalid_argument>(
        method, "TransposeOp ", getName(),
        " error: TransposeOp expect 1 input, but the size of inputs is ", inputs.size());
  }
  const auto tensor = attrWordTensor(*getAttrs(), kPerm, method);
  const uint32_t orderRank = tensor->shape().rank();
  if (orderRank != 1) {
    throwError<std::invalid_argument>(method, "TransposeOp ", getName(),
                                      " error: order rank expect 1, but actually ", orderRank, ".");
  }
  const uint32_t n = tensor->dims()[0];
  const uint32_t rank = inputs[0]->shape().rank();
  if (n != rank) {
    throwError<std::invalid_argument>(method, "TransposeOp ", getName(), " error: order dim ", n,
                                      " is not equal input rank ", rank, ".");
  }
  // seen marks each axis as it is met. [0,2,2,1] fails at the second 2, and [0,1,4] with n = 3
  // fails on 4 before seen is indexed with it.
  std::vector<bool> seen(n, false);
  for (uint32_t axis : readAttrWords<uint32_t>(*this, kPerm, method, n)) {
    if (axis >= n || seen[axis]) {
      throwError<std::invalid_argument>(method, "TransposeOp ", getName(),
                                        " error: illegal order.");
    }
    seen[axis] = true;
  }
}

void TransposeOp::populateOutputAxisFormats(const AxisOrderPtr&,
                                            const std::map<std::string, InputEncoding>&, bool) {
  // Validation runs first so the format lookup below always works on a one-to-one permutation of
  // the input's axes.
  checkOrderAndInput();
  const auto outputs = getOutputs();
  if (outputs.size() != 1) {
    throwError<std::invalid_argument>(
        "populateOutputAxisFormats", "TransposeOp ", getName(),
        " error: TransposeOp expect 1 output, but the size of output is ", outputs.size());
  }
  const std::vector<uint32_t> perm = readPerm("populateOutputAxisFormats");
  const auto inputFormat = static_cast<AxisFormat>(getStoredInputAxisFormats().at(0));
  outputs[0]->setAxisFormat(outputFormatFor(inputFormat, perm));
}

}  // namespace modeltools::ops
