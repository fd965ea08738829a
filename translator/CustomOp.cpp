/*
 * Implements the custom op. The constructors check its two required attributes, and shape
 * inference first drains the converter-attached "output_dim<i>" tensors, otherwise deferring to
 * the op package loader. postProcessOp strips the package path and applies per-input
 * quantizability flags. The attribute map is shared with the caller, so every removal here is seen
 * by all holders of that map.
 */
#include "translator/CustomOp.hpp"

#include <stdexcept>

#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"
#include "translator/OpPackageLoader.hpp"

namespace modeltools::ops {

namespace {

constexpr const char* kLibraryAttr = "converter_op_package_lib";
constexpr const char* kQuantizabilityAttr = "inputs_quantizability";

// The package library path; empty when the op names none.
std::string libraryPathOf(const IrAttributes& attrs) {
  // An absent attribute yields an empty path, so requireLibraryPath refuses a missing path and an
  // empty one alike.
  return attrs.has(kLibraryAttr) ? attrs.getAttr<std::string>(kLibraryAttr) : std::string();
}

std::string requireLibraryPath(const IrAttributes& attrs, const char* method) {
  std::string path = libraryPathOf(attrs);
  // The message names the calling method passed in, so each inference reports its own name.
  if (path.empty()) throwError(method, "Please provide the op package library");
  return path;
}

}  // namespace

CustomOp::CustomOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs)
    : IrOp(name, "custom", attrs) {
  attrs->assertAttrExists("custom_type");
  attrs->assertAttrExists("package_name");
}

// The delegation chain runs the attribute checks before any inputs or outputs are set.
CustomOp::CustomOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                   const TensorList& inputs)
    : CustomOp(name, attrs) {
  setInputTensors(inputs);
}

CustomOp::CustomOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                   const TensorList& inputs, const TensorList& outputs)
    : CustomOp(name, attrs, inputs) {
  setOutputTensors(outputs);
}

CustomOp::~CustomOp() = default;

std::vector<std::vector<uint32_t>> CustomOp::inferOutputShapes(const AxisOrderPtr&,
                                                               uint32_t numOutputs) {
  IrAttributes& attrs = getOrCreateAttrs();
  std::vector<std::vector<uint32_t>> shapes;
  for (uint32_t i = 0; i < numOutputs; ++i) {
    const std::string key = "output_dim" + std::to_string(i);
    const std::shared_ptr<IrStaticTensor> tensor = attrs.getStaticTensor(key);
    // Each key is removed as soon as it is read, so only the first inference sees these shapes.
    // After that, resizeOp finds no "output_dim0".
    attrs.remove(key);
    const uint32_t count = tensor->elements();
    std::vector<uint32_t> shape;
    shape.reserve(count);
    bool allZero = true;
    for (uint32_t j = 0; j < count; ++j) {
      shape.push_back(tensor->getElement<uint32_t>(j));
      allZero = allZero && shape.back() == 0;
    }
    // An all-zero or empty shape is dropped, so the result can be shorter than numOutputs. For
    // example, [0, 0] is skipped and [1, 0] is kept.
    if (!allZero) shapes.push_back(std::move(shape));
  }
  // Any kept shape wins. The package is consulted only when every tensor was all-zero or
  // numOutputs is 0.
  if (!shapes.empty()) return shapes;
  return inferOutputShapesFromConverterOpPackage(
      *this, requireLibraryPath(attrs, "inferOutputShapes"), numOutputs);
}

std::vector<Zil_DataType_t> CustomOp::inferOutputDatatypes(uint32_t numOutputs) {
  return inferOutputDataTypesFromConverterOpPackage(
      *this, requireLibraryPath(getAttrsOrEmpty(), "inferOutputDatatypes"), numOutputs);
}

void CustomOp::resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) {
  const IrAttributes& attrs = getAttrsOrEmpty();
  if (!attrs.has("output_dim0") && !attrs.has(kLibraryAttr)) return;
  IrOp::resizeOp(axisOrder, numOutputs);
}

void CustomOp::postProcessOp() {
  IrAttributes& attrs = getOrCreateAttrs();
  // Removed before the quantizability check, so the path goes even when no flags are present.
  if (attrs.has(kLibraryAttr)) attrs.remove(kLibraryAttr);
  if (!attrs.has(kQuantizabilityAttr)) return;

  const std::shared_ptr<IrStaticTensor>& tensor =
      attrs.getAttribute(kQuantizabilityAttr).getStaticTensor();
  if (!tensor) {
    throwError<std::invalid_argument>("postProcessOp",
                                      "inputs_quantizability attribute is not a valid tensor");
  }
  const uint32_t count = tensor->elements();
  std::vector<bool> flags;
  flags.reserve(count);
  // Each byte becomes one flag. For example, bytes {1, 0, 2} mark inputs 0 and 2 as quantizable.
  for (uint32_t i = 0; i < count; ++i) flags.push_back(tensor->getElement<uint8_t>(i) != 0);
  const TensorList inputs = getInputs();
  // Checked before any input is touched, so a size mismatch throws without changing any input.
  if (inputs.size() != flags.size()) {
    throwError<std::invalid_argument>("postProcessOp",
                                      "Mismatch between inputs and quantizability list size.");
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) inputs[i]->setQuantizable(flags[i]);
  // Removed only after every input has taken its flag. A throw above leaves the attribute in
  // place.
  attrs.remove(kQuantizabilityAttr);
}

}  // namespace modeltools::ops
