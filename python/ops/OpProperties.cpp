/*
 * Implements the getter and setter kinds declared in OpProperties.hpp, each reading or writing one
 * key of an op's attribute map with a fixed C++ type and converting to or from a Python value.
 * Every access goes through attrsOf, which fetches the map and, when the spec names one, first
 * looks up its readsFirst string attribute. Setters store through writeScalar or writeTensor,
 * which keep the usage of a key already present. Tensor getters that read word by word (list and
 * int32-array kinds) go through wordTensor. Index properties switch between int32 and uint32
 * storage by whether the op is canonicalised.
 */
#include "python/ops/OpProperties.hpp"

#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ir/IrAttributes.hpp"
#include "platform/DataTypeUtils.hpp"
#include "python/shared/ArrayIntake.hpp"
#include "python/shared/BindingConversions.hpp"
#include "python/shared/NumpyTypes.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

// "<Class>.<property>" for a getter, "<Class>.<property>.set" for a setter.
std::string accessorName(const Accessor& accessor, bool setter) {
  // For example, owner "TransposeOp" and key "perm" give "TransposeOp.perm", or
  // "TransposeOp.perm.set" for a setter.
  std::string name = std::string(accessor.owner) + "." + accessor.spec->name;
  return setter ? name + ".set" : name;
}

// The op's attribute map, after the string attribute the property spec reads first (if any).
IrAttributes& attrsOf(const ops::IrOp& op, const Accessor& accessor, bool setter) {
  // Bound by reference to the op's own shared_ptr, so no extra reference count is taken for the
  // lookup.
  const std::shared_ptr<IrAttributes>& attrs = op.getAttrs();
  if (!attrs) {
    throwError(accessorName(accessor, setter).c_str(), "Op ", op.getName(),
               " has no attribute map");
  }
  // The looked-up value is discarded; the lookup runs for getters and setters alike, and before
  // the property's own key is touched.
  if (accessor.spec->readsFirst != nullptr) {
    (void)attrs->getAttr<std::string>(accessor.spec->readsFirst);
  }
  return *attrs;
}

// The property kind alone fixes T, so the same key must be stored with the type the kind expects.
template <IrAttrValueType T>
T readScalar(const ops::IrOp& op, const Accessor& accessor) {
  return attrsOf(op, accessor, false).getAttr<T>(accessor.spec->name);
}

// A setter keeps the usage of the attribute it replaces (what the op's constructor or the caller
// gave it); only a new attribute takes the property's own usage.
IrAttrUsageType usageFor(const IrAttributes& attrs, const Accessor& accessor) {
  // For example, a key stored with LEGACY usage and rewritten by a spec whose usage is CORE stays
  // LEGACY.
  return attrs.has(accessor.spec->name) ? attrs.getAttribute(accessor.spec->name).getAttrUsage()
                                        : accessor.spec->usage;
}

template <IrAttrValueType T>
void writeScalar(ops::IrOp& op, const T& value, const Accessor& accessor) {
  IrAttributes& attrs = attrsOf(op, accessor, true);
  // usageFor is evaluated as an argument, before add runs, so it still sees the old attribute
  // under the same key.
  attrs.add<T>(accessor.spec->name, value, usageFor(attrs, accessor));
}

void writeTensor(ops::IrOp& op, const std::shared_ptr<IrStaticTensor>& tensor,
                 const Accessor& accessor) {
  IrAttributes& attrs = attrsOf(op, accessor, true);
  attrs.add(accessor.spec->name, tensor, usageFor(attrs, accessor));
}

const char* newTensorName(const Accessor& accessor) {
  // For example, a spec with name "perm" and no tensorName gives a tensor named "perm".
  return accessor.spec->tensorName != nullptr ? accessor.spec->tensorName : accessor.spec->name;
}

// The tensor of the key, checked to have 4-byte elements: the list and int32-array getters read
// its data word by word whatever its data type.
std::shared_ptr<IrStaticTensor> wordTensor(const ops::IrOp& op, const Accessor& accessor) {
  auto tensor = attrsOf(op, accessor, false).getStaticTensor(accessor.spec->name);
  // FLOAT_32, INT_32 and UINT_32 tensors pass; a 1- or 2-byte type is rejected here rather than
  // being read past its bytes.
  if (dataTypeStorageBytes(tensor->dataType()) != 4) {
    throwError<std::invalid_argument>(accessorName(accessor, false).c_str(), "Tensor ",
                                      tensor->name(), " of attribute ", accessor.spec->name,
                                      " has data type ", dataTypeToEnumName(tensor->dataType()),
                                      ", but 4-byte elements are needed");
  }
  return tensor;
}

// The first dims[0] words of the tensor, each checked against its element count (and, through
// getElement, against its bytes), appended as made by convert.
// (py::int_, py::float_ and py::list fail with "Could not allocate <kind> object!".)
template <typename Word, typename Convert>
py::list firstExtentWords(const ops::IrOp& op, const Accessor& accessor, Convert convert) {
  const auto tensor = wordTensor(op, accessor);
  // A scalar tensor has no dims[0], so it is refused instead of being read as one element.
  if (tensor->dims().empty()) {
    throwError<std::invalid_argument>(accessorName(accessor, false).c_str(), "Tensor ",
                                      tensor->name(), " of attribute ", accessor.spec->name,
                                      " has no dims, so it has no first extent to read");
  }
  py::list list;
  // Only the first extent counts: dims {3, 2} gives 3 words, not 6.
  const uint32_t count = tensor->dims()[0];
  for (uint32_t i = 0; i < count; ++i) {
    // dims {5} over a tensor of 3 elements appends 3 words and then throws at i = 3, so the
    // partial list is never returned.
    if (i >= tensor->elements()) throw std::out_of_range("Index out of bounds for IrStaticTensor");
    // getElement<Word> reinterprets the element's 4 bytes as Word, whatever the tensor's data
    // type.
    list.append(convert(tensor->getElement<Word>(i)));
  }
  return list;
}

}  // namespace

// ---- Getters ----

GetStr::Result GetStr::read(const ops::IrOp& op, const Accessor& accessor) {
  return py::str(readScalar<std::string>(op, accessor));
}

GetBool::Result GetBool::read(const ops::IrOp& op, const Accessor& accessor) {
  return readScalar<bool>(op, accessor);
}

GetInt32::Result GetInt32::read(const ops::IrOp& op, const Accessor& accessor) {
  return readScalar<int32_t>(op, accessor);
}

GetUint32::Result GetUint32::read(const ops::IrOp& op, const Accessor& accessor) {
  const PropertySpec& spec = *accessor.spec;
  // attrsOf runs here and again inside readScalar, so a spec's readsFirst lookup happens twice
  // when the key is present.
  if (spec.hasAbsentValue && !attrsOf(op, accessor, false).has(spec.name)) {
    // absentValue is a double in the spec; 0.0 becomes 0.
    return static_cast<uint32_t>(spec.absentValue);
  }
  return readScalar<uint32_t>(op, accessor);
}

GetFloat::Result GetFloat::read(const ops::IrOp& op, const Accessor& accessor) {
  const PropertySpec& spec = *accessor.spec;
  if (spec.hasAbsentValue && !attrsOf(op, accessor, false).has(spec.name)) {
    return static_cast<float>(spec.absentValue);
  }
  return readScalar<float>(op, accessor);
}

GetIndex::Result GetIndex::read(const ops::IrOp& op, const Accessor& accessor) {
  // The same key holds uint32 after canonicalisation and int32 before; returning py::int_ covers
  // both ranges.
  if (op.isCanonicalized()) return py::int_(readScalar<uint32_t>(op, accessor));
  return py::int_(readScalar<int32_t>(op, accessor));
}

GetEnum::Result GetEnum::read(const ops::IrOp& op, const Accessor& accessor) {
  return static_cast<ops::IrPaddingStrategies>(readScalar<uint8_t>(op, accessor));
}

GetUint8AsBool::Result GetUint8AsBool::read(const ops::IrOp& op, const Accessor& accessor) {
  // Any non-zero byte reads as true, for example 2.
  return readScalar<uint8_t>(op, accessor) != 0;
}

GetBoolAsInt::Result GetBoolAsInt::read(const ops::IrOp& op, const Accessor& accessor) {
  return py::int_(readScalar<bool>(op, accessor) ? 1 : 0);
}

GetArray::Result GetArray::read(const ops::IrOp& op, const Accessor& accessor) {
  return staticTensorToNumpy(attrsOf(op, accessor, false).getStaticTensor(accessor.spec->name));
}

GetInt32Array::Result GetInt32Array::read(const ops::IrOp& op, const Accessor& accessor) {
  const auto tensor = wordTensor(op, accessor);
  // A scalar tensor (no dims) reads as a 0-d array of one element.
  const uint64_t count = tensor->dims().empty() ? 1 : tensor->elements();
  const std::span<const uint8_t> data = tensor->dataView();
  // For dims {2, 3}, count is 6 and 24 bytes are needed; the product is taken in uint64_t so it
  // cannot wrap.
  if (data.size() < count * 4) {
    throwError(accessorName(accessor, false).c_str(), "Tensor ", tensor->name(), " holds ",
               data.size(), " bytes of data but its dims need ", count * 4);
  }
  // Empty dims give an empty shape, that is a 0-d array, matching the count of 1 above.
  std::vector<py::ssize_t> shape(tensor->dims().begin(), tensor->dims().end());
  py::array_t<int32_t> array(shape);
  // A zero dim makes count 0 and the copy is skipped; otherwise the raw bits are copied, so a
  // UINT_32 word 0xFFFFFFFF reads as -1.
  if (count != 0) std::memcpy(array.mutable_data(), data.data(), count * 4);
  return array;
}

GetUintList::Result GetUintList::read(const ops::IrOp& op, const Accessor& accessor) {
  return firstExtentWords<uint32_t>(op, accessor, [](uint32_t word) { return py::int_(word); });
}

GetFloatList::Result GetFloatList::read(const ops::IrOp& op, const Accessor& accessor) {
  // Widening float to double is exact, so the Python float equals the stored word.
  return firstExtentWords<float>(op, accessor,
                                 [](float word) { return py::float_(static_cast<double>(word)); });
}

// ---- Setters ----

void SetStr::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  writeScalar<std::string>(op, value, accessor);
}

void SetBool::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  writeScalar<bool>(op, value, accessor);
}

void SetInt32::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  writeScalar<int32_t>(op, value, accessor);
}

void SetUint32::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  writeScalar<uint32_t>(op, value, accessor);
}

void SetIndex::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  const bool canonical = op.isCanonicalized();
  // Canonical range is 0 to 4294967295; otherwise -2147483648 to 2147483647. The int64_t Value
  // holds both.
  const int64_t low = canonical ? 0 : std::numeric_limits<int32_t>::min();
  const int64_t high =
      canonical ? std::numeric_limits<uint32_t>::max() : std::numeric_limits<int32_t>::max();
  // For example, -1 on a canonicalised op or 3000000000 on one not yet canonicalised is refused
  // before anything is written.
  if (value < low || value > high) {
    std::ostringstream text;
    text << accessorName(accessor, true) << ": Value " << value << " does not fit the "
         << (canonical ? "UINT_32 index of a canonicalised op"
                       : "INT_32 index of an op not yet canonicalised");
    // pybind11 maps py::type_error to a Python TypeError.
    throw py::type_error(text.str());
  }
  // The range check above makes both narrowing casts exact.
  if (canonical) {
    writeScalar<uint32_t>(op, static_cast<uint32_t>(value), accessor);
  } else {
    writeScalar<int32_t>(op, static_cast<int32_t>(value), accessor);
  }
}

void SetUint8::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  writeScalar<uint8_t>(op, value, accessor);
}

void SetUint8AsBool::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  // Any non-zero value, for example 7, is stored as true.
  writeScalar<bool>(op, value != 0, accessor);
}

void SetFloat::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  writeScalar<float>(op, value, accessor);
}

void SetEnum::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  // The enum member's underlying number is stored as one byte.
  writeScalar<uint8_t>(op, static_cast<uint8_t>(value), accessor);
}

void SetUint32Array::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  // The tensor is named by the key itself, not by the spec's tensorName.
  writeTensor(op, tensorFromArr(accessor.spec->name, &value), accessor);
}

void SetInt32Array::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  writeTensor(op, tensorFromArr(accessor.spec->name, &value), accessor);
}

void SetInt32ArrayAsUint32::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  // Failure texts from intakeArray carry the setter's "<Class>.<property>.set" prefix.
  const ArrayIntake intake = intakeArray(value, accessorName(accessor, true).c_str());
  // The int32 bytes are labelled UINT_32 without change, so -1 reads back as 4294967295.
  writeTensor(op,
              copiedStaticTensor(newTensorName(accessor), intake.dims, intake.byteSize,
                                 intake.data(), ZIL_DATATYPE_UINT_32),
              accessor);
}

namespace {

template <typename Word>
std::shared_ptr<IrStaticTensor> listTensor(const std::vector<Word>& values, Zil_DataType_t dataType,
                                           const Accessor& accessor) {
  // Computed in 64 bits so the size cannot wrap before the 32-bit limit is checked.
  const uint64_t byteSize = uint64_t{values.size()} * sizeof(Word);
  if (byteSize > UINT32_MAX) {
    throwError<std::invalid_argument>(accessorName(accessor, true).c_str(), "A list of ",
                                      values.size(), " values does not fit in a tensor");
  }
  // The tensor is one-dimensional: 3 floats give dims {3} and 12 bytes; an empty list gives dims
  // {0} and 0 bytes.
  return std::make_shared<IrStaticTensor>(
      newTensorName(accessor), std::vector<uint32_t>{static_cast<uint32_t>(values.size())},
      static_cast<uint32_t>(byteSize), values.data(), dataType);
}

}  // namespace

void SetUint32List::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  // Pairs with GetUintList, which reads the words back as unsigned ints.
  writeTensor(op, listTensor(value, ZIL_DATATYPE_UINT_32, accessor), accessor);
}

void SetFloatList::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  // Pairs with GetFloatList, which reads the words back as floats.
  writeTensor(op, listTensor(value, ZIL_DATATYPE_FLOAT_32, accessor), accessor);
}

void SetTensor::write(ops::IrOp& op, const Value& value, const Accessor& accessor) {
  // The tensor is stored as the shared_ptr given, so later changes to that object from Python show
  // through the attribute.
  writeTensor(op, value, accessor);
}

}  // namespace modeltools::irgraph_wrapper_api
