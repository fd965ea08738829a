/*
 * Implements the IR tensor: a chain of delegating constructors ending in the private Init form,
 * out-of-line quantization storage in QuantInfoSlot, mapping of roles to the runtime's tensor
 * types, derivation of the permute order back to the source layout, 32-bit checked sizes and
 * strides, and the quantization setters. Constructors that take a quantization record set the
 * flags and data types first, then applyQuantInfo sends a defined record through setQInfo, so
 * setQInfo's checks also apply at construction. QuantInfoSlot packs a record pointer and a lent
 * bit into one word; get, write, own, lend and giveBack decide when a record is made, handed out
 * or dropped. elements, size, strides and byteStrides share checkedElements and stridesFor, which
 * reject dynamic shapes and results past 32 bits.
 */
#include "ir/IrTensor.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <ostream>
#include <sstream>
#include <utility>

#include "ir/AxisFormat.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensorUtils.hpp"
#include "platform/DataTypeUtils.hpp"

namespace modeltools {

namespace {

// Kept as uint64_t so it compares against 64-bit products without truncating them.
constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();

// Kinds whose encodings live in axisEncInfo.encInfos; setOverriddenFixedPoint and
// isOverriddenFloat use this to pick which records to touch.
bool hasActiveAxisRecord(Zil_QuantizationEncoding_t type) {
  return type == ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET ||
         type == ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET ||
         type == ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED;
}

// Kinds whose single encoding is encInfo; UNDEFINED counts here, so a tensor with no quantization
// kind still has encInfo.is_fixed_point written and read.
bool hasActiveScaleOffsetRecord(Zil_QuantizationEncoding_t type) {
  return type == ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET ||
         type == ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET ||
         type == ZIL_QUANTIZATION_ENCODING_UNDEFINED;
}

// For example, rank 3 gives {0, 1, 2} and rank 0 gives an empty order.
std::vector<uint32_t> identityOrder(uint32_t rank) {
  std::vector<uint32_t> order(rank);
  std::iota(order.begin(), order.end(), 0u);
  return order;
}

// One fallback entry: the source layout, the current layout and the order returned for that exact
// pair.
struct FormatPairOrder {
  AxisFormat src;
  AxisFormat current;
  std::vector<uint32_t> order;
};

// Pairs whose layouts do not share their letters.
const std::array<FormatPairOrder, 4>& fixedPermuteOrders() {
  // A function-local static, built once on first call; getPermuteOrderToSrc scans it in order and
  // takes the first entry matching both layouts.
  static const std::array<FormatPairOrder, 4> table = {{
      {AxisFormat::NCF, AxisFormat::NCHW, {0, 1, 2, 3}},
      {AxisFormat::NCF, AxisFormat::NHWC, {0, 3, 1, 2}},
      {AxisFormat::NCDHW, AxisFormat::NCHW, {0, 1, 2, 3}},
      {AxisFormat::NCDHW, AxisFormat::NHWC, {0, 3, 1, 2}},
  }};
  return table;
}

}  // namespace

bool isFixedPointDataType(Zil_DataType_t dataType) {
  switch (dataType) {
    case ZIL_DATATYPE_SFIXED_POINT_4:
    case ZIL_DATATYPE_SFIXED_POINT_8:
    case ZIL_DATATYPE_SFIXED_POINT_16:
    case ZIL_DATATYPE_SFIXED_POINT_32:
    case ZIL_DATATYPE_UFIXED_POINT_4:
    case ZIL_DATATYPE_UFIXED_POINT_8:
    case ZIL_DATATYPE_UFIXED_POINT_16:
    case ZIL_DATATYPE_UFIXED_POINT_32:
      return true;
    default:
      return false;
  }
}

bool isIntegralDataType(Zil_DataType_t dataType) {
  switch (dataType) {
    case ZIL_DATATYPE_INT_8:
    case ZIL_DATATYPE_INT_16:
    case ZIL_DATATYPE_INT_32:
    case ZIL_DATATYPE_INT_64:
    case ZIL_DATATYPE_UINT_8:
    case ZIL_DATATYPE_UINT_16:
    case ZIL_DATATYPE_UINT_32:
    case ZIL_DATATYPE_UINT_64:
    case ZIL_DATATYPE_BOOL_8:
      return true;
    default:
      return false;
  }
}

// ---- construction ----

IrTensor::IrTensor(Init, const std::string& name, IrTensorShape shape, Zil_DataType_t dataType,
                   Zil_DataType_t unquantizedDataType, bool quantizable, AxisFormat axisFormat,
                   AxisFormat srcAxisFormat, IrTensorType tensorType, bool updateable,
                   const std::vector<uint32_t>& permuteOrderToSrc)
    : id_(nextTensorId()),
      dataType_(dataType),
      name_(name),
      shape_(std::move(shape)),
      unquantizedDataType_(unquantizedDataType),
      axisFormat_(axisFormat),
      srcAxisFormat_(srcAxisFormat),
      tensorType_(tensorType),
      quantizable_(quantizable),
      updateable_(updateable),
      permuteOrderToSrc_(permuteOrderToSrc) {}

// The dims are wrapped in an IrTensorShape and the call ends in the constructor that takes a shape
// and no quantization.
IrTensor::IrTensor(const std::string& name, const std::vector<uint32_t>& dims,
                   Zil_DataType_t dataType, AxisFormat axisFormat, AxisFormat srcAxisFormat,
                   IrTensorType tensorType, const std::vector<uint32_t>& permuteOrderToSrc)
    : IrTensor(name, IrTensorShape(dims), dataType, axisFormat, srcAxisFormat, tensorType,
               permuteOrderToSrc) {}

IrTensor::IrTensor(const std::string& name, const std::vector<uint32_t>& dims,
                   Zil_DataType_t dataType, AxisFormat axisFormat, IrTensorType tensorType,
                   const std::vector<uint32_t>& permuteOrderToSrc)
    : IrTensor(name, IrTensorShape(dims), dataType, axisFormat, AxisFormat::NOT_YET_DEFINED,
               tensorType, permuteOrderToSrc) {}

// Base of the forms without quantization: unquantized type equals the data type, quantizable only
// for FLOAT_32, not updateable.
IrTensor::IrTensor(const std::string& name, IrTensorShape shape, Zil_DataType_t dataType,
                   AxisFormat axisFormat, AxisFormat srcAxisFormat, IrTensorType tensorType,
                   const std::vector<uint32_t>& permuteOrderToSrc)
    : IrTensor(Init{}, name, std::move(shape), dataType, dataType,
               dataType == ZIL_DATATYPE_FLOAT_32, axisFormat, srcAxisFormat, tensorType, false,
               permuteOrderToSrc) {}

// applyQuantInfo runs in the body, after Init has set quantizable_ and name_, because setQInfo
// reads both and may overwrite dataType_; if it throws, no tensor is constructed.
IrTensor::IrTensor(const std::string& name, const IrTensorShape& shape, Zil_DataType_t dataType,
                   Zil_DataType_t unquantizedDataType, bool quantizable,
                   const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                   AxisFormat srcAxisFormat, IrTensorType tensorType,
                   const std::vector<uint32_t>& permuteOrderToSrc)
    : IrTensor(Init{}, name, shape, dataType, unquantizedDataType, quantizable, axisFormat,
               srcAxisFormat, tensorType, false, permuteOrderToSrc) {
  applyQuantInfo(quantInfo);
}

// Quantizable follows dataType, not unquantizedDataType: UFIXED_POINT_8 with an unquantized
// FLOAT_32 still gives false.
IrTensor::IrTensor(const std::string& name, const std::vector<uint32_t>& dims,
                   Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType,
                   AxisFormat axisFormat, AxisFormat srcAxisFormat, IrTensorType tensorType,
                   const std::vector<uint32_t>& permuteOrderToSrc)
    : IrTensor(Init{}, name, IrTensorShape(dims), dataType, unquantizedDataType,
               dataType == ZIL_DATATYPE_FLOAT_32, axisFormat, srcAxisFormat, tensorType, false,
               permuteOrderToSrc) {}

// Forwards to the fullest form with the source axis format NOT_YET_DEFINED.
IrTensor::IrTensor(const std::string& name, const std::vector<uint32_t>& dims,
                   Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType, bool quantizable,
                   const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                   IrTensorType tensorType, bool updateable,
                   const std::vector<uint32_t>& permuteOrderToSrc)
    : IrTensor(name, dims, dataType, unquantizedDataType, quantizable, quantInfo, axisFormat,
               AxisFormat::NOT_YET_DEFINED, tensorType, updateable, permuteOrderToSrc) {}

// Like the form above, with updateable false.
IrTensor::IrTensor(const std::string& name, const std::vector<uint32_t>& dims,
                   Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType, bool quantizable,
                   const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                   IrTensorType tensorType, const std::vector<uint32_t>& permuteOrderToSrc)
    : IrTensor(name, dims, dataType, unquantizedDataType, quantizable, quantInfo, axisFormat,
               AxisFormat::NOT_YET_DEFINED, tensorType, false, permuteOrderToSrc) {}

// Forwards to the fullest form with updateable false.
IrTensor::IrTensor(const std::string& name, const std::vector<uint32_t>& dims,
                   Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType, bool quantizable,
                   const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                   AxisFormat srcAxisFormat, IrTensorType tensorType,
                   const std::vector<uint32_t>& permuteOrderToSrc)
    : IrTensor(name, dims, dataType, unquantizedDataType, quantizable, quantInfo, axisFormat,
               srcAxisFormat, tensorType, false, permuteOrderToSrc) {}

IrTensor::IrTensor(const std::string& name, const std::vector<uint32_t>& dims,
                   Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType, bool quantizable,
                   const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                   AxisFormat srcAxisFormat, IrTensorType tensorType, bool updateable,
                   const std::vector<uint32_t>& permuteOrderToSrc)
    : IrTensor(Init{}, name, IrTensorShape(dims), dataType, unquantizedDataType, quantizable,
               axisFormat, srcAxisFormat, tensorType, updateable, permuteOrderToSrc) {
  applyQuantInfo(quantInfo);
}

// The producer is set after delegation; consumers still start empty.
IrTensor::IrTensor(const std::string& name, const std::vector<uint32_t>& dims,
                   const OpPtr& producer, Zil_DataType_t dataType, AxisFormat axisFormat,
                   AxisFormat srcAxisFormat, IrTensorType tensorType,
                   const std::vector<uint32_t>& permuteOrderToSrc)
    : IrTensor(name, dims, dataType, axisFormat, srcAxisFormat, tensorType, permuteOrderToSrc) {
  producer_ = producer;
}

// The empty permute order is stored as none by OrderSlot::set, so getPermuteOrderToSrc derives the
// order from the two axis formats.
IrTensor::IrTensor(const std::string& name, IrTensorShape shape, const OpPtr& producer,
                   Zil_DataType_t dataType, AxisFormat axisFormat, AxisFormat srcAxisFormat,
                   IrTensorType tensorType)
    : IrTensor(name, std::move(shape), dataType, axisFormat, srcAxisFormat, tensorType, {}) {
  producer_ = producer;
}

IrTensor::IrTensor(const std::string& name, const std::vector<uint32_t>& dims,
                   Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType, bool quantizable,
                   const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                   AxisFormat srcAxisFormat, IrTensorType tensorType,
                   const IrSparseParamsInfo& sparseParams, bool updateable,
                   const std::vector<uint32_t>& permuteOrderToSrc)
    : IrTensor(name, dims, dataType, unquantizedDataType, quantizable, quantInfo, axisFormat,
               srcAxisFormat, tensorType, updateable, permuteOrderToSrc) {
  // Only a hybrid COO layout carries counts across, through the IrSparseParamsInfo built from
  // cooInfo.
  if (sparseParams.layout == ZIL_SPARSE_LAYOUT_HYBRID_COO) {
    sparseParams_ = IrSparseParamsInfo(sparseParams.cooInfo);
  } else if (sparseParams.layout != ZIL_SPARSE_LAYOUT_UNDEFINED) {
    // Only the layout is copied; the other fields of sparseParams_ keep their default-constructed
    // values.
    sparseParams_.layout = sparseParams.layout;
  }
}

// Forwards to the sparse form with updateable false.
IrTensor::IrTensor(const std::string& name, const std::vector<uint32_t>& dims,
                   Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType, bool quantizable,
                   const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                   AxisFormat srcAxisFormat, IrTensorType tensorType,
                   const IrSparseParamsInfo& sparseParams,
                   const std::vector<uint32_t>& permuteOrderToSrc)
    : IrTensor(name, dims, dataType, unquantizedDataType, quantizable, quantInfo, axisFormat,
               srcAxisFormat, tensorType, sparseParams, false, permuteOrderToSrc) {}

// Out of line, so QuantInfoSlot's destructor, which frees the record, runs here.
IrTensor::~IrTensor() = default;

// ---- the out-of-line quantization ----

IrTensor::QuantInfoSlot::QuantInfoSlot(const QuantInfoSlot& other) {
  // get() yields the shared default both when the source has no record and when it has a lent,
  // untouched one, so such copies hold no record.
  const IrQuantizationInfo& source = other.get();
  // A record made here is owned, never lent: the mark is not copied.
  if (&source != &defaultInfo()) reset(new IrQuantizationInfo(source), false);
}

IrTensor::QuantInfoSlot& IrTensor::QuantInfoSlot::operator=(const QuantInfoSlot& other) {
  if (this == &other) return *this;
  const IrQuantizationInfo& source = other.get();
  // An existing record is overwritten in place and keeps its lent mark, so references handed out
  // earlier stay valid.
  if (IrQuantizationInfo* info = record()) {
    *info = source;  // keeps the record, so that references to it stay valid
  } else if (&source != &defaultInfo()) {
    // Held in a unique_ptr until assigned, so an exception during the copy frees it instead of
    // leaking.
    auto copy = std::make_unique<IrQuantizationInfo>();
    *copy = source;
    reset(copy.release(), false);
  }
  return *this;
}

// Deletes the record whether lent or not; delete on null does nothing.
IrTensor::QuantInfoSlot::~QuantInfoSlot() { delete record(); }

void IrTensor::QuantInfoSlot::reset(IrQuantizationInfo* info, bool lent) {
  IrQuantizationInfo* previous = record();
  // Relies on bit 0 of the record address being clear so the lent mark can share the word; the
  // previous record is deleted only after the new word is stored.
  word_ = reinterpret_cast<std::uintptr_t>(info) | (lent ? kLent : 0);
  delete previous;
}

const IrQuantizationInfo& IrTensor::QuantInfoSlot::defaultInfo() {
  // Shared by every slot without a record; only const references to it are handed out.
  static const IrQuantizationInfo info;
  return info;
}

const IrQuantizationInfo& IrTensor::QuantInfoSlot::get() const {
  const IrQuantizationInfo* info = record();
  // A lent record still at its defaults reads as the shared default, so a reader sees the same
  // object as for a tensor that never had a record.
  if (info == nullptr || (lent() && info->isDefault())) return defaultInfo();
  return *info;
}

IrQuantizationInfo& IrTensor::QuantInfoSlot::write() {
  // A record made here is owned; an existing record keeps its mark, so a write through this path
  // does not stop giveBack.
  if (record() == nullptr) reset(new IrQuantizationInfo(), false);
  return *record();
}

IrQuantizationInfo& IrTensor::QuantInfoSlot::own() {
  IrQuantizationInfo& info = write();
  // Clearing the mark stops giveBack from ever dropping this record, since the caller may keep the
  // reference.
  word_ &= ~kLent;
  return info;
}

IrQuantizationInfo& IrTensor::QuantInfoSlot::lend(bool& made) {
  // made is true only when no record existed; an existing record is returned with its mark
  // unchanged.
  made = record() == nullptr;
  if (made) reset(new IrQuantizationInfo(), true);
  return *record();
}

void IrTensor::QuantInfoSlot::giveBack(const IrQuantizationInfo& info) {
  // Does nothing unless it is this slot's record, still lent and entirely default; then the slot
  // returns to holding none.
  if (record() == &info && lent() && info.isDefault()) reset(nullptr, false);
}

void IrTensor::applyQuantInfo(const IrQuantizationInfo& quantInfo) {
  // An UNDEFINED kind skips setQInfo, so a default record never triggers its rejections: a
  // non-quantizable INT_32 tensor built with one is accepted.
  if (quantInfo.type != ZIL_QUANTIZATION_ENCODING_UNDEFINED) setQInfo(dataType_, quantInfo);
}

// ---- plain fields and links ----

void IrTensor::setName(const std::string& name) {
  name_ = name;
  // The previous id is not kept, so renaming changes id().
  id_ = nextTensorId();
}

void IrTensor::setShape(const std::vector<uint32_t>& dims) { shape_ = IrTensorShape(dims); }

void IrTensor::addConsumer(const OpPtr& op) {
  if (!op) throw std::runtime_error("addConsumer: Invalid op");
  // The null check comes first so no empty pointer enters the set.
  consumers_.insert(op);
}

// Out of line and [[noreturn]], so the removeConsumer template in the header needs no stream code.
void IrTensor::throwNotAConsumer(const std::string& opName) const {
  std::ostringstream msg;
  msg << "removeConsumer: Op " << opName << " is not a consumer of tensor " << name_;
  throw std::invalid_argument(msg.str());
}

Zil_TensorType_t IrTensor::getZilTensorType() const {
  // Updateable roles without an updateable runtime counterpart give UNDEFINED; for example an
  // updateable null tensor (role 5).
  if (updateable_) {
    switch (tensorType_) {
      case IR_TENSOR_TYPE_APP_WRITE:
        return ZIL_TENSOR_TYPE_UPDATEABLE_APP_WRITE;
      case IR_TENSOR_TYPE_APP_READ:
        return ZIL_TENSOR_TYPE_UPDATEABLE_APP_READ;
      case IR_TENSOR_TYPE_APP_READWRITE:
        return ZIL_TENSOR_TYPE_UPDATEABLE_APP_READWRITE;
      case IR_TENSOR_TYPE_NATIVE:
        return ZIL_TENSOR_TYPE_UPDATEABLE_NATIVE;
      case IR_TENSOR_TYPE_STATIC:
        return ZIL_TENSOR_TYPE_UPDATEABLE_STATIC;
      default:
        return ZIL_TENSOR_TYPE_UNDEFINED;
    }
  }
  // The roles tested by isAppWriteTensor through isOptionalAppReadWriteTensor are cast to the
  // runtime type with their numeric values unchanged.
  switch (static_cast<uint32_t>(tensorType_)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
    case 11:
    case 12:
    case 13:
      return static_cast<Zil_TensorType_t>(tensorType_);
    // Both static roles map to the plain runtime static type.
    case IR_TENSOR_TYPE_STATIC:
    case IR_TENSOR_TYPE_CONTEXT_STATIC:
      return ZIL_TENSOR_TYPE_STATIC;
    default:
      return ZIL_TENSOR_TYPE_UNDEFINED;
  }
}

std::vector<uint32_t> IrTensor::getPermuteOrderToSrc() const {
  // An explicitly set order wins over anything derived from the axis formats.
  if (const std::vector<uint32_t>* given = permuteOrderToSrc_.get()) return *given;
  if (srcAxisFormat_ == AxisFormat::NOT_YET_DEFINED) return {};
  // Checked before equality and the ANY cases, so a NONTRIVIAL current layout gives the identity
  // for any defined source, ANY included.
  if (axisFormat_ == AxisFormat::NONTRIVIAL) return identityOrder(shape_.rank());
  if (axisFormat_ == AxisFormat::NOT_YET_DEFINED) return {};
  if (axisFormat_ == srcAxisFormat_) return identityOrder(shape_.rank());
  if (srcAxisFormat_ == AxisFormat::ANY || srcAxisFormat_ == AxisFormat::NONTRIVIAL ||
      axisFormat_ == AxisFormat::ANY) {
    return {};
  }

  // Layouts that name the same axes: each source axis is found by its letter.
  const std::string src = axisFormatToString(srcAxisFormat_);
  const std::string current = axisFormatToString(axisFormat_);
  // The current name may be longer; only its leading letters, as many as the source has, must be a
  // rearrangement of the source's.
  if (current.size() >= src.size()) {
    std::string srcLetters = src;
    std::string leadingLetters = current.substr(0, src.size());
    std::sort(srcLetters.begin(), srcLetters.end());
    std::sort(leadingLetters.begin(), leadingLetters.end());
    if (srcLetters == leadingLetters) {
      std::vector<uint32_t> order;
      for (uint32_t i = 0; i < shape_.rank(); ++i) {
        // A rank larger than the source letter count yields no order; a smaller rank yields an
        // order with only rank entries.
        if (i >= src.size()) return {};
        const size_t pos = current.find(src[i]);
        if (pos == std::string::npos) return {};
        order.push_back(static_cast<uint32_t>(pos));
      }
      return order;
    }
  }

  // Reached only when letter matching fails or does not apply.
  for (const auto& entry : fixedPermuteOrders()) {
    if (entry.src == srcAxisFormat_ && entry.current == axisFormat_) return entry.order;
  }
  return {};
}

// ---- sizes ----

uint64_t IrTensor::checkedElements(const char* operation) const {
  // Checked before anything else, so a dynamic shape throws even when an extent is 0.
  if (shape_.isDynamic()) {
    std::ostringstream msg;
    msg << operation << ": Cannot get number of elements for tensor named " << name_
        << " with dynamic shape " << shape_;
    throw std::invalid_argument(msg.str());
  }
  const auto& dims = shape_.dims();
  // Rank 0 yields 0, not the empty product 1.
  if (dims.empty()) return 0;
  // A zero extent returns 0 before multiplying: {0, 70000, 70000} gives 0 instead of overflowing.
  if (std::find(dims.begin(), dims.end(), 0u) != dims.end()) return 0;
  uint64_t product = 1;
  for (uint32_t extent : dims) {
    product *= extent;
    // Checked after every multiply, so the running product stays at most 2^32 - 1 and the next
    // multiply by a uint32_t cannot wrap 64 bits; {65536, 65536} reaches 2^32 and throws.
    if (product > kMax32) {
      std::ostringstream msg;
      msg << operation << ": Number of elements of tensor named " << name_ << " with shape "
          << shape_ << " does not fit in 32 bits";
      throw std::overflow_error(msg.str());
    }
  }
  return product;
}

// The cast cannot truncate, since checkedElements throws above kMax32.
uint32_t IrTensor::elements() const { return static_cast<uint32_t>(checkedElements("elements")); }

uint32_t IrTensor::size() const {
  // Reports with the name "elements", so dynamic-shape and element-count errors from size read as
  // elements errors.
  const uint64_t count = checkedElements("elements");
  // For example, 2^30 elements of a 4-byte type make 2^32 bytes and throw.
  const uint64_t bytes = count * static_cast<uint64_t>(dataTypeStorageBytes(dataType_));
  if (bytes > kMax32) {
    std::ostringstream msg;
    msg << "size: Byte size of tensor named " << name_ << " (" << count << " elements of "
        << dataTypeToEnumName(dataType_) << ") does not fit in 32 bits";
    throw std::overflow_error(msg.str());
  }
  return static_cast<uint32_t>(bytes);
}

std::vector<uint32_t> IrTensor::stridesFor(const char* operation, uint64_t elementBytes) const {
  if (shape_.isDynamic()) {
    std::ostringstream msg;
    msg << "strides: Cannot get strides for tensor named " << name_ << " with dynamic shape "
        << shape_;
    throw std::invalid_argument(msg.str());
  }
  const auto& dims = shape_.dims();
  std::vector<uint32_t> result(dims.size());
  uint64_t stride = 1;
  // Walks from the last axis backwards; for dims {2, 3, 4} with 4-byte elements the result is {48,
  // 16, 4}, and the first extent is multiplied in only after result[0] is stored, so it never
  // affects or fails the result.
  for (size_t i = dims.size(); i-- > 0;) {
    const uint64_t value = stride * elementBytes;
    // Checked before storing, so no truncated stride is returned.
    if (value > kMax32) {
      std::ostringstream msg;
      msg << operation << ": Strides of tensor named " << name_ << " with shape " << shape_
          << " do not fit in 32 bits";
      throw std::overflow_error(msg.str());
    }
    result[i] = static_cast<uint32_t>(value);
    // Past 32 bits the stride can only be used by an axis that also overflows, so clamping
    // keeps the product from wrapping 64 bits.
    stride = std::min<uint64_t>(stride * dims[i], kMax32 + 1);
  }
  return result;
}

// Element strides are byte strides with a one-byte element.
std::vector<uint32_t> IrTensor::strides() const { return stridesFor("strides", 1); }

std::vector<uint32_t> IrTensor::byteStrides() const {
  // A negative storage size is clamped to 0, which makes every stride 0.
  return stridesFor("byteStrides",
                    static_cast<uint64_t>(std::max<int64_t>(dataTypeStorageBytes(dataType_), 0)));
}

// ---- quantization ----

void IrTensor::setQInfo(Zil_DataType_t dataType, const IrQuantizationInfo& quantInfo) {
  // Only a quantizable tensor with a defined kind succeeds; every other case throws.
  const bool defined = quantInfo.type != ZIL_QUANTIZATION_ENCODING_UNDEFINED;
  if (quantizable_ && defined) {
    // The record is obtained before dataType_ changes, so a failed allocation leaves the tensor
    // unchanged.
    IrQuantizationInfo& own = quantInfo_.write();
    dataType_ = dataType;
    own = quantInfo;
    return;
  }
  // The specific message is only for a quantizable tensor given an undefined kind with a
  // fixed-point type; a non-quantizable tensor always gets the general message.
  if (quantizable_ && isFixedPointDataType(dataType)) {
    throw std::invalid_argument(
        "setQInfo: Must set valid quantization info w/quantized data types");
  }
  std::ostringstream msg;
  msg << "setQInfo: Can't set quantization data with data type: " << dataTypeToEnumName(dataType)
      << " for: " << name_ << " with quantizable flag " << (quantizable_ ? 1 : 0);
  throw std::invalid_argument(msg.str());
}

void IrTensor::setQuantizable(bool quantizable) {
  if (!quantizable) {
    quantizable_ = false;
    // Only the kind is cleared; the other fields of an existing record stay, and no record is made
    // when there is none.
    if (IrQuantizationInfo* info = quantInfo_.find())
      info->type = ZIL_QUANTIZATION_ENCODING_UNDEFINED;
    return;
  }
  // On this failure the flag keeps its previous value.
  if (dataType_ != ZIL_DATATYPE_FLOAT_32) {
    std::ostringstream msg;
    msg << "setQuantizable: Tensor: " << name_
        << " must be of type float to be quantizable, but it's: " << dataTypeToEnumName(dataType_);
    throw std::invalid_argument(msg.str());
  }
  quantizable_ = true;
}

bool IrTensor::isQuantized() const {
  // UFIXED_POINT_8 with a default record is not quantized; a defined kind on FLOAT_32 is not
  // either.
  return isFixedPointDataType(dataType_) &&
         quantInfo_.get().type != ZIL_QUANTIZATION_ENCODING_UNDEFINED;
}

void IrTensor::resetEncoding() {
  IrQuantizationInfo* own = quantInfo_.find();
  // The record itself is kept, so references from getEncoding stay valid; a lent record keeps its
  // mark and, now untouched again, can be given back.
  if (own == nullptr) return;  // the shared default already
  IrQuantizationInfo& info = *own;
  info = IrQuantizationInfo();
  info.encInfo = IrQuantizationEncodingInfo();
  info.axisEncInfo = IrAxisQuantizationEncodingInfo();
}

void IrTensor::setFloatQInfo(Zil_DataType_t dataType, const IrQuantizationInfo& quantInfo) {
  // Checked before the record or any field is touched.
  if (dataType != ZIL_DATATYPE_FLOAT_16 && dataType != ZIL_DATATYPE_FLOAT_32) {
    std::ostringstream msg;
    msg << "setFloatQInfo: Datatype provided to setFloatQInfo should be float but got "
        << dataTypeToEnumName(dataType);
    throw std::invalid_argument(msg.str());
  }
  // The record is obtained before the flag and type change, so a failed allocation leaves the
  // tensor unchanged.
  IrQuantizationInfo& info = quantInfo_.write();
  quantizable_ = false;
  dataType_ = dataType;
  info = quantInfo;
  // With the kind UNDEFINED the encInfo group applies, so isOverriddenFloat then reads
  // is_fixed_point false with overridden true and returns true; isQuantized becomes false.
  info.type = ZIL_QUANTIZATION_ENCODING_UNDEFINED;
  info.encInfo.is_fixed_point = false;
  info.overridden = true;
}

void IrTensor::setOverriddenFixedPoint(bool isFixedPoint) {
  // Makes a record when there is none; for kinds in neither group only overridden is set.
  IrQuantizationInfo& info = quantInfo_.write();
  if (hasActiveAxisRecord(info.type)) {
    // Every axis encoding gets the same flag.
    for (auto& enc : info.axisEncInfo.encInfos) enc.is_fixed_point = isFixedPoint;
  } else if (hasActiveScaleOffsetRecord(info.type)) {
    info.encInfo.is_fixed_point = isFixedPoint;
  }
  info.overridden = true;
}

bool IrTensor::isOverriddenFloat() const {
  const IrQuantizationInfo& info = quantInfo_.get();
  if (!info.overridden) return false;
  if (hasActiveAxisRecord(info.type)) {
    const auto& encs = info.axisEncInfo.encInfos;
    // Only the first axis encoding decides; an empty list reads as not float.
    return !encs.empty() && !encs.front().is_fixed_point;
  }
  if (hasActiveScaleOffsetRecord(info.type)) return !info.encInfo.is_fixed_point;
  return false;
}

// ---- comparison and text ----

bool operator==(const IrTensor& a, const IrTensor& b) {
  // Cheap field checks run first; data is compared only at the end.
  if (a.name() != b.name()) return false;
  if (a.dataType() != b.dataType() || a.unquantizedDataType() != b.unquantizedDataType()) {
    return false;
  }
  if (!(a.shape() == b.shape())) return false;
  if (a.isQuantizable() != b.isQuantizable() || a.isUpdateable() != b.isUpdateable()) return false;
  if (!(a.getEncoding() == b.getEncoding())) return false;
  const auto& sa = a.getSparseParams();
  const auto& sb = b.getSparseParams();
  if (sa.layout != sb.layout) return false;
  if (sa.layout == ZIL_SPARSE_LAYOUT_HYBRID_COO &&
      (sa.cooInfo.numSpecifiedElements != sb.cooInfo.numSpecifiedElements ||
       sa.cooInfo.numSparseDimensions != sb.cooInfo.numSparseDimensions)) {
    return false;
  }
  if (a.isStatic() != b.isStatic()) return false;
  // Two non-static tensors that pass every field check are equal without any data comparison.
  if (!a.isStatic()) return true;
  const auto* staticA = dynamic_cast<const IrStaticTensor*>(&a);
  const auto* staticB = dynamic_cast<const IrStaticTensor*>(&b);
  // A tensor reporting isStatic that is not an IrStaticTensor never compares equal.
  if (staticA == nullptr || staticB == nullptr) return false;
  // Sizes are compared first, so the element comparison runs only on data of equal size.
  if (staticA->getDataSize() != staticB->getDataSize()) return false;
  return std::ranges::equal(staticA->dataView(), staticB->dataView());
}

std::ostream& operator<<(std::ostream& out, const IrTensor& tensor) {
  out << "IrTensor: " << tensor.name() << ", dtype: " << dataTypeToEnumName(tensor.dataType())
      << ", unquantized dtype: " << dataTypeToEnumName(tensor.unquantizedDataType()) << std::endl;
  out << "Shape: " << tensor.shape() << std::endl;
  out << "  Is data Quantized: " << (tensor.isQuantized() ? "True" : "False") << std::endl;
  // tensor is const, so this reads the const form, which returns the shared default and never
  // makes a record.
  out << tensor.getEncoding();
  return out;
}

}  // namespace modeltools
