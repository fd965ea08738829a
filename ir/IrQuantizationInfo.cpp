/*
 * Implements the quantization info, which tags one of several encoding records with a ZIL encoding
 * kind, and the array-of record, which nests further infos around an optional index tensor. A
 * private map from kind to the record that kind makes meaningful drives copying, comparison and
 * visiting, so records the kind does not name are reset on copy and ignored by equality.
 * Constructors that take a single record pick the kind from the record's contents, while
 * adjustOffset and printing dispatch on the exact kind. Equality of array-of records can reach
 * tensors whose encodings lead back to the same pair, which tensorsEqual cuts short per thread.
 */
#include "ir/IrQuantizationInfo.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "ir/IrTensor.hpp"
#include "platform/EnumNames.hpp"

namespace modeltools {

namespace {

// The record of an IrQuantizationInfo that its kind makes meaningful.
enum class ActiveRecord { Scalar, Axis, Block, Lpbq, Vector, Microscaling, ArrayOf, None };

// Several kinds share one record. The scalar, BW and undefined kinds all use encInfo, so an
// undefined info still copies and compares its scalar encoding. Kinds not listed map to None.
ActiveRecord activeRecordOf(Zil_QuantizationEncoding_t type) {
  switch (type) {
    case ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET:
    case ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET:
    case ZIL_QUANTIZATION_ENCODING_UNDEFINED:
      return ActiveRecord::Scalar;
    case ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET:
    case ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET:
    case ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED:
      return ActiveRecord::Axis;
    case ZIL_QUANTIZATION_ENCODING_BLOCK:
    case ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK:
      return ActiveRecord::Block;
    case ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION:
      return ActiveRecord::Lpbq;
    case ZIL_QUANTIZATION_ENCODING_VECTOR:
      return ActiveRecord::Vector;
    case ZIL_QUANTIZATION_ENCODING_MICROSCALING:
      return ActiveRecord::Microscaling;
    case ZIL_QUANTIZATION_ENCODING_ARRAY_OF:
      return ActiveRecord::ArrayOf;
    default:
      return ActiveRecord::None;
  }
}

// Bit widths 1..7 select the BW_ kinds; 0 and 8 or more do not.
bool isLowBitWidth(uint32_t bw) { return bw >= 1 && bw <= 7; }

// True when the offset survives a round trip through a signed 32-bit integer (truncating toward
// zero). NaN and values outside the 32-bit range are not integral.
bool isInt32Integral(double offset) {
  // The bounds sit one past each end of the int32 range, so -2147483648.5 still reaches the cast,
  // truncates to -2147483648 and compares unequal. NaN fails both comparisons.
  if (!(offset > -2147483649.0 && offset < 2147483648.0)) return false;
  return static_cast<double>(static_cast<int32_t>(offset)) == offset;
}

// Only the first encoding decides. With bw 4 and the standard symmetric mapping the kind is
// BW_AXIS_SCALE_OFFSET; with bw 4 and another mapping it is the MAPPED kind; with bw 8 or an empty
// list it is plain AXIS_SCALE_OFFSET.
Zil_QuantizationEncoding_t kindOf(const IrAxisQuantizationEncodingInfo& a) {
  if (a.encInfos.empty() || !isLowBitWidth(a.encInfos.front().bw)) {
    return ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET;
  }
  return a.encInfos.front().mapping == ZIL_QUANTIZATION_ENCODING_MAPPING_STANDARD_SYMMETRIC
             ? ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET
             : ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED;
}

// A single offset that is not an int32 integer, such as 0.5, makes the whole record a float block.
// An empty list stays BLOCK.
Zil_QuantizationEncoding_t kindOf(const IrBQEncodingInfo& b) {
  for (const auto& e : b.encInfos) {
    if (!isInt32Integral(e.offset)) return ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK;
  }
  return ZIL_QUANTIZATION_ENCODING_BLOCK;
}

// Copies (or moves) `src` into `dst` when active, otherwise returns `dst` to its default.
template <typename T, typename U>
void takeOrReset(T& dst, U&& src, bool active) {
  if (active) {
    // With an rvalue src this moves. assignFrom forwards distinct members of the same object, so
    // each member is moved at most once.
    dst = std::forward<U>(src);
  } else {
    dst = T{};
  }
}

}  // namespace

bool tensorsEqual(const std::shared_ptr<IrTensor>& a, const std::shared_ptr<IrTensor>& b) {
  if (a == b) return true;  // both empty, or one object
  if (!a || !b) return false;
  // An index tensor's own encoding may lead back to a pair whose comparison is already under
  // way further up this thread's stack. That pair counts as equal here: the comparison in
  // progress still meets every real difference, and a cycle cannot recurse without end.
  thread_local std::vector<std::pair<const IrTensor*, const IrTensor*>> comparing;
  const IrTensor* first = a.get();
  const IrTensor* second = b.get();
  // Ordering the pointers makes comparing (a, b) and (b, a) hit the same entry.
  if (std::less<>{}(second, first)) std::swap(first, second);
  const std::pair<const IrTensor*, const IrTensor*> pair{first, second};
  if (std::find(comparing.begin(), comparing.end(), pair) != comparing.end()) return true;
  comparing.push_back(pair);
  // The guard pops the entry on every exit, including when the comparison throws, so this thread's
  // list stays balanced.
  struct PopOnExit {
    ~PopOnExit() { comparing.pop_back(); }
  } popOnExit;
  return *a == *b;
}

// ---- IrArrayOfEncodingInfo ----

IrArrayOfEncodingInfo::IrArrayOfEncodingInfo() = default;
IrArrayOfEncodingInfo::IrArrayOfEncodingInfo(const IrArrayOfEncodingInfo&) = default;
IrArrayOfEncodingInfo::IrArrayOfEncodingInfo(IrArrayOfEncodingInfo&&) noexcept = default;
IrArrayOfEncodingInfo& IrArrayOfEncodingInfo::operator=(const IrArrayOfEncodingInfo&) = default;
IrArrayOfEncodingInfo& IrArrayOfEncodingInfo::operator=(IrArrayOfEncodingInfo&&) noexcept = default;
IrArrayOfEncodingInfo::~IrArrayOfEncodingInfo() = default;

// Each element is an IrQuantizationInfo adjusted with the same name and schema. An element of an
// unsupported kind throws after the earlier elements were already changed.
void IrArrayOfEncodingInfo::adjustOffset(const std::string& tensorName, int32_t schema) {
  for (auto& element : vectorElements) element.adjustOffset(tensorName, schema);
}

// Cheap checks run first: the size test skips the tensor comparison and the element-wise compare
// when the lengths differ. Elements compare through IrQuantizationInfo equality, which can recurse
// back into this operator.
bool IrArrayOfEncodingInfo::operator==(const IrArrayOfEncodingInfo& other) const {
  return quantizationEncoding == other.quantizationEncoding &&
         vectorElements.size() == other.vectorElements.size() &&
         tensorsEqual(indexTensor, other.indexTensor) && vectorElements == other.vectorElements;
}

// Each element is written in the full IrQuantizationInfo format after an index prefix.
std::ostream& operator<<(std::ostream& os, const IrArrayOfEncodingInfo& arr) {
  os << "quantizationEncoding: " << quantizationEncodingToEnumName(arr.quantizationEncoding)
     << " numElements: " << arr.vectorElements.size() << '\n';
  for (size_t i = 0; i < arr.vectorElements.size(); ++i) {
    os << "  [" << i << "]: " << arr.vectorElements[i];
  }
  return os;
}

// ---- IrQuantizationInfo ----

IrQuantizationInfo::IrQuantizationInfo(const IrQuantizationEncodingInfo& e)
    : type(isLowBitWidth(e.bw) ? ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET
                               : ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET),
      zilDefinition(ZIL_DEFINITION_DEFINED),
      encInfo(e) {}

// As with the scalar constructor, which chooses BW_SCALE_OFFSET for bit widths 1..7, the kind is
// derived from the record; see kindOf.
IrQuantizationInfo::IrQuantizationInfo(const IrAxisQuantizationEncodingInfo& a)
    : type(kindOf(a)), zilDefinition(ZIL_DEFINITION_DEFINED), axisEncInfo(a) {}

// A block record with any non-integral offset gets BW_FLOAT_BLOCK.
IrQuantizationInfo::IrQuantizationInfo(const IrBQEncodingInfo& b)
    : type(kindOf(b)), zilDefinition(ZIL_DEFINITION_DEFINED), bqEncInfo(b) {}

IrQuantizationInfo::IrQuantizationInfo(const IrLPBQEncodingInfo& l)
    : type(ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION),
      zilDefinition(ZIL_DEFINITION_DEFINED),
      lpbqEncInfo(l) {}

IrQuantizationInfo::IrQuantizationInfo(const IrVectorEncodingInfo& v)
    : type(ZIL_QUANTIZATION_ENCODING_VECTOR),
      zilDefinition(ZIL_DEFINITION_DEFINED),
      vectorEncInfo(v) {}

IrQuantizationInfo::IrQuantizationInfo(const IrArrayOfEncodingInfo& arr)
    : type(ZIL_QUANTIZATION_ENCODING_ARRAY_OF),
      zilDefinition(ZIL_DEFINITION_DEFINED),
      arrayOfEncInfo(arr) {}

IrQuantizationInfo::IrQuantizationInfo(const IrMicroscalingEncodingInfo& m)
    : type(ZIL_QUANTIZATION_ENCODING_MICROSCALING),
      zilDefinition(ZIL_DEFINITION_DEFINED),
      microScalingEncInfo(m) {}

// `other` must not live inside *this (the assignment operators go through a temporary).
template <typename Src>
void IrQuantizationInfo::assignFrom(Src&& other) {
  // type is copied first because it chooses which record is taken. Every other record is reset to
  // its default, so data in an inactive record never survives a copy.
  type = other.type;
  const ActiveRecord active = activeRecordOf(type);
  // For an unknown kind no record is touched: a newly constructed info keeps its defaults, and an
  // assigned one keeps its previous records.
  if (active != ActiveRecord::None) {
    takeOrReset(encInfo, std::forward<Src>(other).encInfo, active == ActiveRecord::Scalar);
    takeOrReset(axisEncInfo, std::forward<Src>(other).axisEncInfo, active == ActiveRecord::Axis);
    takeOrReset(bqEncInfo, std::forward<Src>(other).bqEncInfo, active == ActiveRecord::Block);
    takeOrReset(lpbqEncInfo, std::forward<Src>(other).lpbqEncInfo, active == ActiveRecord::Lpbq);
    takeOrReset(vectorEncInfo, std::forward<Src>(other).vectorEncInfo,
                active == ActiveRecord::Vector);
    takeOrReset(arrayOfEncInfo, std::forward<Src>(other).arrayOfEncInfo,
                active == ActiveRecord::ArrayOf);
    takeOrReset(microScalingEncInfo, std::forward<Src>(other).microScalingEncInfo,
                active == ActiveRecord::Microscaling);
  }
  // The remaining metadata is copied for every kind, after the records.
  overridden = other.overridden;
  zilDefinition = other.zilDefinition;
  dataType = other.dataType;
}

IrQuantizationInfo::IrQuantizationInfo(const IrQuantizationInfo& other) { assignFrom(other); }

IrQuantizationInfo::IrQuantizationInfo(IrQuantizationInfo&& other) noexcept {
  assignFrom(std::move(other));
}

// Both assignments first take `other` into a fresh value: `other` may be one of this info's own
// array-of elements, which resetting the records would destroy.
IrQuantizationInfo& IrQuantizationInfo::operator=(const IrQuantizationInfo& other) {
  if (this != &other) assignFrom(IrQuantizationInfo(other));
  return *this;
}

IrQuantizationInfo& IrQuantizationInfo::operator=(IrQuantizationInfo&& other) noexcept {
  if (this != &other) assignFrom(IrQuantizationInfo(std::move(other)));
  return *this;
}

// The metadata must match before any record is compared. For an unknown kind, two infos with equal
// metadata count as equal whatever their records hold.
bool IrQuantizationInfo::operator==(const IrQuantizationInfo& other) const {
  if (type != other.type || overridden != other.overridden || dataType != other.dataType ||
      zilDefinition != other.zilDefinition) {
    return false;
  }
  switch (activeRecordOf(type)) {
    case ActiveRecord::Scalar:
      return encInfo == other.encInfo;
    case ActiveRecord::Axis:
      return axisEncInfo == other.axisEncInfo;
    case ActiveRecord::Block:
      return bqEncInfo == other.bqEncInfo;
    case ActiveRecord::Lpbq:
      return lpbqEncInfo == other.lpbqEncInfo;
    case ActiveRecord::Vector:
      return vectorEncInfo == other.vectorEncInfo;
    case ActiveRecord::Microscaling:
      return microScalingEncInfo == other.microScalingEncInfo;
    case ActiveRecord::ArrayOf:
      return arrayOfEncInfo == other.arrayOfEncInfo;
    case ActiveRecord::None:
      break;
  }
  return true;
}

namespace {

template <typename Float>
bool isPositiveZero(Float value) {
  using Bits = std::conditional_t<sizeof(Float) == 4, uint32_t, uint64_t>;
  // Comparing bits rather than values makes -0.0 and NaN count as non-default, whereas 0.0 == -0.0
  // would accept a negative zero.
  return std::bit_cast<Bits>(value) == 0;
}

}  // namespace

// Every record is checked, not only the active one, so leftover data in an inactive record also
// makes the info non-default. The array-of record is checked field by field, with a null index
// tensor required, rather than through its equality operator.
bool IrQuantizationInfo::isDefault() const {
  const IrQuantizationEncodingInfo& e = encInfo;
  const IrQuantizationEncodingInfo defaultEnc;
  const bool defaultEncInfo =
      e.bw == defaultEnc.bw && isPositiveZero(e.min) && isPositiveZero(e.max) &&
      isPositiveZero(e.scale) && isPositiveZero(e.offset) &&
      e.is_symmetric == defaultEnc.is_symmetric && e.is_fixed_point == defaultEnc.is_fixed_point &&
      e.mapping == defaultEnc.mapping;
  // The lists of the other records are empty by default, so their numeric equality is exact.
  return type == ZIL_QUANTIZATION_ENCODING_UNDEFINED && !overridden &&
         zilDefinition == ZIL_DEFINITION_UNDEFINED && dataType == ZIL_DATATYPE_UNDEFINED &&
         defaultEncInfo && axisEncInfo == IrAxisQuantizationEncodingInfo() &&
         bqEncInfo == IrBQEncodingInfo() && lpbqEncInfo == IrLPBQEncodingInfo() &&
         vectorEncInfo == IrVectorEncodingInfo() &&
         arrayOfEncInfo.quantizationEncoding == ZIL_QUANTIZATION_ENCODING_UNDEFINED &&
         arrayOfEncInfo.vectorElements.empty() && !arrayOfEncInfo.indexTensor &&
         microScalingEncInfo == IrMicroscalingEncodingInfo();
}

void IrQuantizationInfo::forAllEncInfos(std::function<void(IrQuantizationEncodingInfo&)> fn,
                                        bool includeUndefined) {
  auto visitAll = [&fn](std::vector<IrQuantizationEncodingInfo>& encInfos) {
    for (auto& e : encInfos) fn(e);
  };
  switch (activeRecordOf(type)) {
    case ActiveRecord::Scalar:
      // An undefined scalar info is visited only when includeUndefined is set; the other scalar
      // kinds are visited in every case.
      if (type != ZIL_QUANTIZATION_ENCODING_UNDEFINED || includeUndefined) fn(encInfo);
      return;
    case ActiveRecord::Axis:
      return visitAll(axisEncInfo.encInfos);
    case ActiveRecord::Block:
      return visitAll(bqEncInfo.encInfos);
    case ActiveRecord::Lpbq:
      return visitAll(lpbqEncInfo.encInfos);
    case ActiveRecord::Vector:
      return visitAll(vectorEncInfo.encInfos);
    case ActiveRecord::Microscaling:
      // Microscaling holds no scale/offset encodings, so nothing is visited.
      return;
    case ActiveRecord::ArrayOf:
      // Each element is visited recursively with the same callback and flag, which also reaches
      // nested array-of elements.
      for (auto& element : arrayOfEncInfo.vectorElements) {
        element.forAllEncInfos(fn, includeUndefined);
      }
      return;
    case ActiveRecord::None:
      break;
  }
  // Only a kind outside the known records reaches this point.
  std::ostringstream msg;
  msg << "forAllEncInfos: Unsupported quantization type" << quantizationEncodingToEnumName(type);
  throw std::runtime_error(msg.str());
}

void IrQuantizationInfo::adjustOffset(const std::string& tensorName, int32_t schema) {
  // Dispatch is on the exact kind, so BW_AXIS_SCALE_OFFSET_MAPPED and UNDEFINED are not listed and
  // throw below.
  switch (type) {
    case ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET:
    case ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET:
      return encInfo.adjustOffset(tensorName, schema);
    case ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET:
    case ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET:
      return axisEncInfo.adjustOffset(tensorName, schema);
    case ZIL_QUANTIZATION_ENCODING_BLOCK:
      // Block encodings are adjusted one by one with the caller's schema, without the signed
      // symmetric requirement that the axis, LPBQ and vector records impose.
      for (auto& e : bqEncInfo.encInfos) e.adjustOffset(tensorName, schema);
      return;
    case ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION:
      return lpbqEncInfo.adjustOffset(tensorName, schema);
    case ZIL_QUANTIZATION_ENCODING_VECTOR:
      return vectorEncInfo.adjustOffset(tensorName, schema);
    // These kinds are left unchanged, without error.
    case ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK:
    case ZIL_QUANTIZATION_ENCODING_MICROSCALING:
      return;
    case ZIL_QUANTIZATION_ENCODING_ARRAY_OF:
      return arrayOfEncInfo.adjustOffset(tensorName, schema);
    default:
      break;
  }
  std::ostringstream msg;
  msg << "adjustOffset: Invalid qInfo type to call this function: " << static_cast<int32_t>(type);
  throw std::invalid_argument(msg.str());
}

std::ostream& operator<<(std::ostream& os, const IrQuantizationInfo& info) {
  // The kind is printed as its number, not its name.
  os << "  Quantization type: " << static_cast<uint32_t>(info.type) << std::endl;
  switch (info.type) {
    case ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET:
    case ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET:
      return os << "  Params: " << std::endl << "  " << info.encInfo;
    case ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET:
    case ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET:
    case ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED:
      os << "  Params: " << std::endl << "  ";
      printEncodingList(os, info.axisEncInfo.encInfos, "  ");
      return os;
    case ZIL_QUANTIZATION_ENCODING_BLOCK:
    case ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK:
      return os << info.bqEncInfo;
    case ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION:
      return os << info.lpbqEncInfo;
    case ZIL_QUANTIZATION_ENCODING_VECTOR:
      return os << info.vectorEncInfo;
    case ZIL_QUANTIZATION_ENCODING_MICROSCALING:
      return os << info.microScalingEncInfo;
    case ZIL_QUANTIZATION_ENCODING_ARRAY_OF:
      return os << info.arrayOfEncInfo;
    // Unknown kinds write a fixed message instead of throwing.
    default:
      return os << "unknown quantization encoding" << '\n';
  }
}

}  // namespace modeltools
