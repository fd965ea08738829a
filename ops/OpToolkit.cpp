/*
 * Implements the shared op helpers: guards that copy an op's input or output list and refuse it
 * when too few tensors are linked, checks that narrow wide extents and counts or throw
 * std::overflow_error, readers and checks for attribute tensors of 32-bit integers, and builders
 * of owned UINT_32 or INT_32 static tensors. InputTypes' members are defined here too, and reading
 * an input's type goes through requireInputs, so a short input list is refused under the slot's
 * method name. Failures are raised through throwError with the method name first.
 */
#include "ops/OpToolkit.hpp"

#include <algorithm>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "ir/IrTensorUtils.hpp"
#include "ops/OpClass.hpp"
#include "platform/DataTypeUtils.hpp"

namespace modeltools::ops {

namespace {

// Returns quietly when have reaches count; otherwise the message adds a plural "s" unless count is
// 1, e.g. count 2, what "input", have 1 gives "needs at least 2 inputs, but has 1.".
void requireCount(const IrOp& op, std::size_t have, std::size_t count, const char* what,
                  const char* method) {
  if (have >= count) return;
  throwError<std::invalid_argument>(method, "Op ", op.getName(), " of type ", op.getType(),
                                    " needs at least ", count, " ", what, count == 1 ? "" : "s",
                                    ", but has ", have, ".");
}

uint64_t productOf(const std::vector<uint32_t>& dims) {
  // Empty dims give 0, not 1, so a tensor with no dims can only be built from zero values.
  if (dims.empty()) return 0;
  uint64_t product = 1;
  for (uint32_t extent : dims) product *= extent;
  return product;
}

// The byte size handed to the tensor is values.size() * sizeof(T), e.g. six int32_t values give 24
// bytes, and values.data() is the source of its data.
template <typename T>
std::shared_ptr<IrStaticTensor> makeWordTensor(const std::string& name,
                                               const std::vector<uint32_t>& dims,
                                               const std::vector<T>& values,
                                               Zil_DataType_t dataType, const char* method) {
  // The value count must equal the product of the dims, e.g. dims [2, 3] need exactly 6 values; 5
  // or 7 are refused with the dims shown.
  if (productOf(dims) != values.size()) {
    std::stringstream shown;
    printDims(shown, dims);
    throwError<std::invalid_argument>(method, "Tensor ", name, " of dims ", shown.str(), " needs ",
                                      productOf(dims), " values, but ", values.size(),
                                      " were given.");
  }
  return std::make_shared<IrStaticTensor>(
      name, dims, static_cast<uint32_t>(values.size() * sizeof(T)), values.data(), dataType,
      AxisFormat::NOT_YET_DEFINED, AxisFormat::NOT_YET_DEFINED, false, IR_TENSOR_TYPE_STATIC);
}

}  // namespace

uint32_t checkedOutputExtent(WideExtent value, const char* method, const char* className,
                             const IrOp& op, uint64_t axis) {
  // Accepts only 0 to kMaxExtent; a negative wide value such as -1 is refused rather than wrapping
  // to a large unsigned extent.
  if (value < 0 || value > kMaxExtent) {
    throwError<std::overflow_error>(method, className, " ", op.getName(), ", axis ", axis,
                                    ": Output extent ", wideText(value),
                                    " does not fit in 32 bits.");
  }
  return static_cast<uint32_t>(value);
}

uint64_t checkedCount(WideExtent value, const char* method, const char* className, const IrOp& op,
                      const char* what) {
  // The upper bound is the largest uint64_t taken as a WideExtent, so any value that fits is
  // returned unchanged.
  if (value < 0 || value > WideExtent{std::numeric_limits<uint64_t>::max()}) {
    throwError<std::overflow_error>(method, className, " ", op.getName(), " error: ", what,
                                    " does not fit in 64 bits.");
  }
  return static_cast<uint64_t>(value);
}

uint64_t outputMacs(const IrOp& op, const char* className, uint32_t factor, int32_t n) {
  const auto& dims = requireOutputs(op, 1, "macs")[0]->dims();
  // With kAllButFirst the last dims.size() - 1 extents are multiplied, e.g. output dims [1, 8, 8,
  // 16] give 8 * 8 * 16 = 1024, and factor 9 makes 9216 MACs; any other n is used as the count
  // itself.
  const int32_t last = n == kAllButFirst ? static_cast<int32_t>(dims.size()) - 1 : n;
  return checkedCount(cappedProduct(factor, wideProductOfLast(dims, last)), "macs", className, op,
                      "MAC count");
}

IrOp::TensorList requireInputs(const IrOp& op, std::size_t count, const char* method) {
  // The list is returned by value after the check, so a caller may index it from 0 to count - 1.
  IrOp::TensorList inputs = op.getInputs();
  requireCount(op, inputs.size(), count, "input", method);
  return inputs;
}

IrOp::TensorList requireOutputs(const IrOp& op, std::size_t count, const char* method) {
  IrOp::TensorList outputs = op.getOutputs();
  requireCount(op, outputs.size(), count, "output", method);
  return outputs;
}

Zil_DataType_t InputTypes::operator[](std::size_t index) const {
  // Asking for index + 1 inputs makes the index valid, e.g. index 2 requires at least 3 inputs.
  const auto input = requireInputs(op_, index + 1, method())[index];
  return slot_ == Slot::Inferred ? input->dataType() : input->unquantizedDataType();
}

Zil_DataType_t InputTypes::narrowed(std::size_t index) const {
  const Zil_DataType_t dataType = (*this)[index];
  // Only the Inferred slot narrows INT_64; the Default slot keeps the unquantized type as it is.
  return slot_ == Slot::Inferred ? narrowInt64DataType(dataType) : dataType;
}

const char* InputTypes::method() const {
  return slot_ == Slot::Inferred ? "inferOutputDatatypes" : "getDefaultOutputDtypes";
}

std::vector<std::vector<uint32_t>> requireInputShapes(const IrOp& op, std::size_t count,
                                                      const char* method) {
  std::vector<std::vector<uint32_t>> shapes;
  // The dims of every linked input are copied, not only the first count.
  for (const auto& input : requireInputs(op, count, method)) shapes.push_back(input->dims());
  return shapes;
}

bool hasDynamicInput(const IrOp& op) {
  // Stops at the first dynamic input; an op with no inputs gives false.
  for (const auto& input : op.getInputs()) {
    if (input->shape().isDynamic()) return true;
  }
  return false;
}

std::vector<std::vector<uint32_t>> dimsOf(const std::vector<IrTensorShape>& shapes) {
  std::vector<std::vector<uint32_t>> dims;
  dims.reserve(shapes.size());
  for (const auto& shape : shapes) dims.push_back(shape.dims());
  return dims;
}

std::vector<uint32_t> dynamicFlagsOf(const IrTensorShape& shape) {
  const auto& flags = shape.dynamicFlags();
  return std::vector<uint32_t>(flags.begin(), flags.end());
}

std::shared_ptr<IrStaticTensor> attrWordTensor(const IrAttributes& attrs, const std::string& key,
                                               const char* method) {
  std::shared_ptr<IrStaticTensor> tensor = attrs.getStaticTensor(key);
  const Zil_DataType_t dataType = tensor->dataType();
  // The data type is checked before ensureData, so data is loaded only for INT_32 or UINT_32
  // tensors.
  if (dataType != ZIL_DATATYPE_INT_32 && dataType != ZIL_DATATYPE_UINT_32) {
    throwError<std::invalid_argument>(method, "Attribute ", key,
                                      " must hold 32-bit integers, but its tensor ", tensor->name(),
                                      " has data type ", dataTypeToEnumName(dataType), ".");
  }
  tensor->ensureData();
  return tensor;
}

void checkAttrWordIndex(const IrStaticTensor& tensor, const std::string& key, const char* method,
                        uint64_t index, std::string_view opName) {
  const uint64_t count = tensor.elements();
  // Any index below the element count passes; a tensor with no elements refuses every index.
  if (index < count) return;
  // Without an op name the message leaves out " of op <name>".
  if (opName.empty()) {
    throwError<std::out_of_range>(method, "Attribute ", key, " holds ", count,
                                  " values, but value ", index, " was read.");
  }
  throwError<std::out_of_range>(method, "Attribute ", key, " of op ", opName, " holds ", count,
                                " values, but value ", index, " was read.");
}

std::string dimsText(const std::vector<uint32_t>& dims) {
  std::string text = "[";
  for (std::size_t i = 0; i < dims.size(); ++i) {
    // Entries are joined by ", ", e.g. {2, 3} gives "[2, 3]".
    text += (i == 0 ? "" : ", ") + std::to_string(dims[i]);
  }
  return text + "]";
}

uint32_t readAttrWord2d(const IrStaticTensor& tensor, const std::string& key, const char* method,
                        std::string_view opName, uint32_t row, uint32_t column) {
  const std::vector<uint32_t>& dims = tensor.dims();
  // The tensor must have exactly two dims and each coordinate is checked against its own extent,
  // e.g. dims [4, 2] refuse (1, 2) but accept (3, 1).
  if (dims.size() == 2 && row < dims[0] && column < dims[1]) {
    return tensor.getElement2d(row, column);
  }
  throwError<std::out_of_range>(method, "Attribute ", key, " of op ", opName, " has dims ",
                                dimsText(dims), ", but value [", row, ", ", column, "] was read.");
}

std::shared_ptr<IrStaticTensor> makeUint32Tensor(const std::string& name,
                                                 const std::vector<uint32_t>& dims,
                                                 const std::vector<uint32_t>& values,
                                                 const char* method) {
  return makeWordTensor(name, dims, values, ZIL_DATATYPE_UINT_32, method);
}

std::shared_ptr<IrStaticTensor> makeInt32Tensor(const std::string& name,
                                                const std::vector<uint32_t>& dims,
                                                const std::vector<int32_t>& values,
                                                const char* method) {
  return makeWordTensor(name, dims, values, ZIL_DATATYPE_INT_32, method);
}

void replaceWithUint32Tensor(IrAttributes& attrs, const std::string& key,
                             const std::vector<uint32_t>& dims,
                             const std::vector<uint32_t>& values) {
  // The new tensor takes the name of the tensor it replaces; the default method name
  // "makeUint32Tensor" is the one a value-count failure reports.
  attrs.add(key, makeUint32Tensor(attrs.getStaticTensorName(key), dims, values),
            IrAttrUsageType::IR_ATTR_USAGE_CORE);
}

}  // namespace modeltools::ops
