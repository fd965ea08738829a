// What the op classes share beyond IrOp: guards on the number of linked tensors, readers of the
// 32-bit integer attribute tensors ("perm", "stride", "pad_amount", ...), and the factory of the
// owned UINT_32 / INT_32 tensors that ops write back into their attribute maps.
//
// The constructors and the factory of an op class come from OpClass (ops/OpClass.hpp).
// Failure texts follow the library's form: the method's name, ": " and the detail
// (modeltools::throwError in ir/IrAttribute.hpp builds them). Defaults are written with
// IrAttributes::addIfAbsent; registration is one OpRegistration object per type name
// (ops/OpRegistration.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ir/IrAttributes.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"
#include "ir/IrTensorShape.hpp"
#include "ops/IrOp.hpp"
#include "ops/conv/ExtentArithmetic.hpp"

namespace modeltools::ops {

// ---- Bounds-checked reads ----

// Entry index of a per-position table (the op's input shapes, a shape's extents, its tensors),
// refusing an index past the end with std::out_of_range "vector".
template <class T>
const T& entryAt(const std::vector<T>& table, std::size_t index) {
  if (index >= table.size()) throw std::out_of_range("vector");
  return table[index];
}

// ---- Tensor-count guards ----

// The op's inputs (outputs), refusing an op with fewer than count of them: std::invalid_argument
// "<method>: Op <name> of type <type> needs at least <count> input(s), but has <n>.".
IrOp::TensorList requireInputs(const IrOp& op, std::size_t count, const char* method);
IrOp::TensorList requireOutputs(const IrOp& op, std::size_t count, const char* method);

// The dims of each input, refusing an op with fewer than count inputs (as requireInputs).
std::vector<std::vector<uint32_t>> requireInputShapes(const IrOp& op, std::size_t count,
                                                      const char* method);

// True when some input's shape has a dynamic axis.
bool hasDynamicInput(const IrOp& op);

// The extents of each shape, in order.
std::vector<std::vector<uint32_t>> dimsOf(const std::vector<IrTensorShape>& shapes);

// One 0/1 flag per axis of the shape, 1 where the axis is dynamic (the form the axis orders
// reorder like extents).
std::vector<uint32_t> dynamicFlagsOf(const IrTensorShape& shape);

// ---- Wide extents and counts ----
//
// The products are those of ExtentArithmetic.hpp (cappedProduct, wideProduct, wideProductOfLast);
// the checks below word their refusals by op class and op name.

// value as extent `axis` of an output of op; std::overflow_error "<method>: <className> <op>,
// axis <axis>: Output extent <value> does not fit in 32 bits." when it is negative or above
// 2^32 - 1.
uint32_t checkedOutputExtent(WideExtent value, const char* method, const char* className,
                             const IrOp& op, uint64_t axis);

// value as a count of 64 bits (what "MAC count" or "Parameter count"); std::overflow_error
// "<method>: <className> <op> error: <what> does not fit in 64 bits." above 2^64 - 1.
uint64_t checkedCount(WideExtent value, const char* method, const char* className, const IrOp& op,
                      const char* what);

// The MAC count factor x the product of output 0's last n extents (n = kAllButFirst: every extent
// after the first), as checkedCount gives it for method "macs".
inline constexpr int32_t kAllButFirst = -1;
uint64_t outputMacs(const IrOp& op, const char* className, uint32_t factor, int32_t n);

// ---- Attribute tensors of 32-bit integers ----

// The tensor of attribute key, checked to hold 32-bit integers (ZIL_DATATYPE_INT_32 or
// ZIL_DATATYPE_UINT_32) and with its external data loaded. Failures: the attribute map's own
// errors for a missing or scalar attribute; std::invalid_argument "<method>: Attribute <key>
// must hold 32-bit integers, but its tensor <tensor> has data type <ZIL_DATATYPE_...>." for any
// other data type; the loader's std::runtime_error when the data cannot be read.
std::shared_ptr<IrStaticTensor> attrWordTensor(const IrAttributes& attrs, const std::string& key,
                                               const char* method);

// Entry index of the tensor read as T (int32_t or uint32_t); std::out_of_range "Index out of
// bounds for IrStaticTensor" when the index is not below the element count.
template <typename T>
T readWord(const IrStaticTensor& tensor, uint64_t index) {
  static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t>);
  return tensor.getElement<T>(index);
}

// Refuses an index past the attribute tensor's entries with std::out_of_range "<method>:
// Attribute <key> of op <op> holds <n> values, but value <index> was read." (" of op <op>" only
// when opName is not empty), so a converter learns which attribute was short.
void checkAttrWordIndex(const IrStaticTensor& tensor, const std::string& key, const char* method,
                        uint64_t index, std::string_view opName);

// "[d0, d1, ...]" ("[]" for no dims), as failure texts show dims.
std::string dimsText(const std::vector<uint32_t>& dims);

// Value (row, column) of a two-dimensional attribute tensor read as an unsigned 32-bit word;
// a tensor that is not two-dimensional, or a row or column past its dims, is refused with
// std::out_of_range "<method>: Attribute <key> of op <op> has dims [<d0>, <d1>, ...], but value
// [<row>, <column>] was read.".
uint32_t readAttrWord2d(const IrStaticTensor& tensor, const std::string& key, const char* method,
                        std::string_view opName, uint32_t row, uint32_t column);

// Entries 0 to count - 1 of attribute key, each read bounded as checkAttrWordIndex says; opName
// names the op in the failure text.
template <typename T>
std::vector<T> readAttrWords(const IrAttributes& attrs, const std::string& key, const char* method,
                             uint64_t count, std::string_view opName = {}) {
  const auto tensor = attrWordTensor(attrs, key, method);
  if (count > 0) checkAttrWordIndex(*tensor, key, method, count - 1, opName);
  std::vector<T> values;
  values.reserve(static_cast<std::size_t>(count));
  for (uint64_t i = 0; i < count; ++i) values.push_back(readWord<T>(*tensor, i));
  return values;
}

// Every entry of attribute key (its element count).
template <typename T>
std::vector<T> readAllAttrWords(const IrAttributes& attrs, const std::string& key,
                                const char* method, std::string_view opName = {}) {
  return readAttrWords<T>(attrs, key, method, attrWordTensor(attrs, key, method)->elements(),
                          opName);
}

// Entry index of attribute key.
template <typename T>
T readAttrWord(const IrAttributes& attrs, const std::string& key, const char* method,
               uint64_t index, std::string_view opName = {}) {
  const auto tensor = attrWordTensor(attrs, key, method);
  checkAttrWordIndex(*tensor, key, method, index, opName);
  return readWord<T>(*tensor, index);
}

// The same readers on an op's own attribute map, naming the op in their failures.
template <typename T>
std::vector<T> readAttrWords(const IrOp& op, const std::string& key, const char* method,
                             uint64_t count) {
  return readAttrWords<T>(op.getAttrsOrEmpty(), key, method, count, op.getName());
}
template <typename T>
std::vector<T> readAllAttrWords(const IrOp& op, const std::string& key, const char* method) {
  return readAllAttrWords<T>(op.getAttrsOrEmpty(), key, method, op.getName());
}
template <typename T>
T readAttrWord(const IrOp& op, const std::string& key, const char* method, uint64_t index) {
  return readAttrWord<T>(op.getAttrsOrEmpty(), key, method, index, op.getName());
}

// ---- Owned attribute tensors ----

// A new static tensor (IR_TENSOR_TYPE_STATIC, axis formats NOT_YET_DEFINED) of the given dims
// holding a copy of the values. The number of values must be the product of the dims
// (std::invalid_argument "<method>: Tensor <name> of dims [..] needs <n> values, but <m> were
// given." otherwise).
std::shared_ptr<IrStaticTensor> makeUint32Tensor(const std::string& name,
                                                 const std::vector<uint32_t>& dims,
                                                 const std::vector<uint32_t>& values,
                                                 const char* method = "makeUint32Tensor");
std::shared_ptr<IrStaticTensor> makeInt32Tensor(const std::string& name,
                                                const std::vector<uint32_t>& dims,
                                                const std::vector<int32_t>& values,
                                                const char* method = "makeInt32Tensor");

// Replaces attribute key by a new UINT_32 tensor of the given dims and values that takes the
// name of the tensor it replaces (usage IR_ATTR_USAGE_CORE); the old tensor object is left as
// it was.
void replaceWithUint32Tensor(IrAttributes& attrs, const std::string& key,
                             const std::vector<uint32_t>& dims,
                             const std::vector<uint32_t>& values);

}  // namespace modeltools::ops
