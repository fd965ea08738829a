/*
 * Implements the constant tensor's byte storage. A tensor's data are a borrowed pointer, a copy in
 * the tensor's own in-place array (up to kInPlaceBytes), an owned heap buffer, or an external
 * record that ensureData reads on first access. Every reader goes through ensureData, so the first
 * read loads the data. Every replacement goes through installOwned or installCopy, which build the
 * new data before Storage frees the old heap buffer; markDataChanged then bumps the process-wide
 * counter, marks the data loaded, clears the record's path and length, and drops the cached hash.
 * Links is allocated only on the first write of a record, manager or owner.
 */
#include "ir/IrStaticTensor.hpp"

#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "ir/TransformManager.hpp"
#include "platform/DataTypeUtils.hpp"
#include "platform/os/CStrings.hpp"

namespace modeltools {

namespace {

// The 64-bit FNV-1 parameters, used by staticTensorHash when it hashes the bytes in memory.
constexpr uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

// A buffer of size bytes holding a copy of source, zero-filled when source is null; none for 0.
std::unique_ptr<uint8_t[]> makeBuffer(const void* source, uint32_t size) {
  // A zero size gives no buffer, so the data pointer becomes null and dataView returns an empty
  // span.
  if (size == 0) return nullptr;
  // make_unique value-initialises, so a null source gives zeros; make_unique_for_overwrite skips
  // that fill because every byte is copied next.
  if (source == nullptr) return std::make_unique<uint8_t[]>(size);
  auto buffer = std::make_unique_for_overwrite<uint8_t[]>(size);
  zil::os::boundedMemcpy(buffer.get(), size, source, size);
  return buffer;
}

// Copies size bytes from source into target, or zero-fills them when source is null.
void copyOrZero(uint8_t* target, const void* source, uint32_t size) {
  // The in-place array is otherwise uninitialised, so a null source must still leave defined zero
  // bytes there.
  if (source == nullptr) {
    std::memset(target, 0, size);
  } else {
    zil::os::boundedMemcpy(target, size, source, size);
  }
}

// Short data-type names of the external record's key text: the displayed names, but for the
// few codes that the key has no name for.
const char* hashKeyDataTypeName(Zil_DataType_t dataType) {
  // Only these five codes map to "Invalid"; any change here changes the hash of every complete
  // external record of those types.
  switch (dataType) {
    case ZIL_DATATYPE_FLOAT_4:
    case ZIL_DATATYPE_FLOAT_8:
    case ZIL_DATATYPE_SFIXED_POINT_2:
    case ZIL_DATATYPE_UFIXED_POINT_2:
    case ZIL_DATATYPE_UFIXED_POINT_4:
      return "Invalid";
    default:
      return dataTypeDisplayName(dataType);
  }
}

uint32_t int32ValuesByteSize(const std::vector<int32_t>& values) {
  // Guards the multiplication below: with 4-byte values, more than 1073741823 values would
  // overflow a uint32_t byte count, so this throws before the narrowing cast.
  if (values.size() > std::numeric_limits<uint32_t>::max() / sizeof(int32_t)) {
    throw std::invalid_argument("IrStaticTensor: Too many values for a 32-bit data size");
  }
  return static_cast<uint32_t>(values.size() * sizeof(int32_t));
}

}  // namespace

// ---- construction ----

IrStaticTensor::IrStaticTensor(const std::string& name, const std::vector<uint32_t>& dims,
                               uint32_t dataSize, const void* data, Zil_DataType_t dataType,
                               AxisFormat axisFormat, AxisFormat srcAxisFormat, bool borrowData,
                               IrTensorType tensorType,
                               const std::vector<uint32_t>& permuteOrderToSrc, KeepAlive keepAlive)
    : IrTensor(name, dims, dataType, axisFormat, srcAxisFormat, tensorType, permuteOrderToSrc),
      storage_(dataSize) {
  // checkDims is true only in this basic form; the full forms accept data with empty dims.
  takeInitialData(data, borrowData, std::move(keepAlive), true);
}

IrStaticTensor::IrStaticTensor(const std::string& name, const std::vector<uint32_t>& dims,
                               uint32_t dataSize, const void* data, const OpPtr& producer,
                               Zil_DataType_t dataType, AxisFormat axisFormat,
                               AxisFormat srcAxisFormat, bool borrowData, IrTensorType tensorType,
                               bool updateable, const std::vector<uint32_t>& permuteOrderToSrc)
    : IrStaticTensor(name, dims, dataSize, data, dataType, axisFormat, srcAxisFormat, borrowData,
                     tensorType, permuteOrderToSrc) {
  // The producer and the updateable flag are set after the delegated constructor has stored the
  // data.
  setProducer(producer);
  setUpdateable(updateable);
}

IrStaticTensor::IrStaticTensor(const std::string& name, const std::vector<uint32_t>& dims,
                               uint32_t dataSize, const void* data, Zil_DataType_t dataType,
                               Zil_DataType_t unquantizedDataType, bool quantizable,
                               const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                               AxisFormat srcAxisFormat, bool borrowData, IrTensorType tensorType,
                               bool updateable, const std::vector<uint32_t>& permuteOrderToSrc,
                               const TransformManagerPtr& transformManager, KeepAlive keepAlive)
    : IrTensor(name, dims, dataType, unquantizedDataType, quantizable, quantInfo, axisFormat,
               srcAxisFormat, tensorType, updateable, permuteOrderToSrc),
      storage_(dataSize) {
  // A null manager leaves Links unallocated (see setTransformManager).
  setTransformManager(transformManager);
  takeInitialData(data, borrowData, std::move(keepAlive), false);
}

IrStaticTensor::IrStaticTensor(const std::string& name, const std::vector<uint32_t>& dims,
                               uint32_t dataSize, const void* data, Zil_DataType_t dataType,
                               Zil_DataType_t unquantizedDataType, bool quantizable,
                               const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                               bool borrowData, IrTensorType tensorType, bool updateable,
                               const std::vector<uint32_t>& permuteOrderToSrc,
                               const TransformManagerPtr& transformManager)
    : IrStaticTensor(name, dims, dataSize, data, dataType, unquantizedDataType, quantizable,
                     quantInfo, axisFormat, AxisFormat::NOT_YET_DEFINED, borrowData, tensorType,
                     updateable, permuteOrderToSrc, transformManager) {}

IrStaticTensor::IrStaticTensor(const std::string& name, const std::vector<uint32_t>& dims,
                               uint32_t dataSize, const void* data, Zil_DataType_t dataType,
                               Zil_DataType_t unquantizedDataType, bool quantizable,
                               const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                               AxisFormat srcAxisFormat, bool borrowData,
                               const std::vector<uint32_t>& permuteOrderToSrc,
                               const TransformManagerPtr& transformManager)
    : IrStaticTensor(name, dims, dataSize, data, dataType, unquantizedDataType, quantizable,
                     quantInfo, axisFormat, srcAxisFormat, borrowData, IR_TENSOR_TYPE_STATIC, false,
                     permuteOrderToSrc, transformManager) {}

IrStaticTensor::IrStaticTensor(const std::string& name, const std::vector<uint32_t>& dims,
                               uint32_t dataSize, const ExternalDataInfo& extDataInfo,
                               Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType,
                               bool quantizable, const IrQuantizationInfo& quantInfo,
                               AxisFormat axisFormat, AxisFormat srcAxisFormat, bool borrowData,
                               const std::vector<uint32_t>& permuteOrderToSrc,
                               const TransformManagerPtr& transformManager)
    : IrTensor(name, dims, dataType, unquantizedDataType, quantizable, quantInfo, axisFormat,
               srcAxisFormat, IR_TENSOR_TYPE_STATIC, false, permuteOrderToSrc),
      storage_(dataSize) {
  // The record is stored but not read. storage_.data stays null and loaded false, so currentData()
  // is null until the first ensureData.
  links().extDataInfo = extDataInfo;
  setTransformManager(transformManager);
  // The borrow flag is recorded, but the adoptHeap call in ensureData clears it, because loaded
  // bytes always go into an owned heap buffer.
  storage_.borrowed = borrowData;
  storage_.loaded = false;
}

IrStaticTensor::IrStaticTensor(const std::string& name, const std::vector<uint32_t>& dims,
                               uint32_t dataSize, const ExternalDataInfo& extDataInfo,
                               Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType,
                               bool quantizable, const IrQuantizationInfo& quantInfo,
                               AxisFormat axisFormat, AxisFormat srcAxisFormat, bool borrowData,
                               IrTensorType tensorType, bool updateable)
    : IrStaticTensor(name, dims, dataSize, extDataInfo, dataType, unquantizedDataType, quantizable,
                     quantInfo, axisFormat, srcAxisFormat, borrowData, {}, nullptr) {
  // The delegated form passes an empty permute order and a null manager; type and flag are then
  // overwritten.
  setTensorType(tensorType);
  setUpdateable(updateable);
}

IrStaticTensor::IrStaticTensor(const std::string& name, const std::vector<int32_t>& values,
                               AxisFormat axisFormat, AxisFormat srcAxisFormat,
                               IrTensorType tensorType,
                               const std::vector<uint32_t>& permuteOrderToSrc)
    : IrStaticTensor(name, {static_cast<uint32_t>(values.size())}, int32ValuesByteSize(values),
                     values.data(), ZIL_DATATYPE_UINT_32, axisFormat, srcAxisFormat, false,
                     tensorType, permuteOrderToSrc) {}

IrStaticTensor::~IrStaticTensor() = default;

const IrStaticTensor::TransformManagerPtr& IrStaticTensor::getTransformManager() const {
  // A static empty pointer lets the getter return a reference without allocating Links.
  static const TransformManagerPtr kNone;
  return links_ ? links_->transformManager : kNone;
}

void IrStaticTensor::setTransformManager(const TransformManagerPtr& manager) {
  // Setting null on a tensor without Links does nothing and allocates nothing; once Links exists,
  // null clears the manager.
  if (manager || links_) links().transformManager = manager;
}

const IrStaticTensor::KeepAlive& IrStaticTensor::getKeepAlive() const {
  static const KeepAlive kNone;
  return links_ ? links_->keepAlive : kNone;
}

IrStaticTensor::Links& IrStaticTensor::links() {
  if (!links_) links_ = std::make_unique<Links>();
  return *links_;
}

void IrStaticTensor::takeInitialData(const void* data, bool borrowData, KeepAlive keepAlive,
                                     bool checkDims) {
  // Rejects only given data with empty dims and a non-zero size; null data or a zero size with
  // empty dims passes.
  if (checkDims && data != nullptr && dims().empty() && storage_.dataSize != 0) {
    std::ostringstream msg;
    msg << "IrStaticTensor: IrStaticTensor (" << name() << ") must specify correct dims!";
    throw std::invalid_argument(msg.str());
  }
  storage_.borrowed = borrowData;
  if (borrowData) {
    storage_.data = static_cast<const uint8_t*>(data);
    // The owner goes into Links only when there is one or Links already exists, so a borrow
    // without an owner allocates nothing.
    if (keepAlive || links_) links().keepAlive = std::move(keepAlive);
  } else if (storage_.dataSize > 0 && storage_.dataSize <= kInPlaceBytes) {
    copyOrZero(storage_.inPlace, data, storage_.dataSize);
    storage_.data = storage_.inPlace;
    storage_.ownsInPlace = true;
  } else {
    storage_.adoptHeap(makeBuffer(data, storage_.dataSize));
  }
}

void IrStaticTensor::Storage::adoptHeap(std::unique_ptr<uint8_t[]> buffer) {
  // previous is read before the flags change, because heapBuffer() uses them to decide whether the
  // old pointer is the tensor's own. Freeing it last allows the new buffer to be built from the
  // old bytes.
  uint8_t* previous = heapBuffer();
  data = buffer.release();
  borrowed = false;
  ownsInPlace = false;
  shared = false;
  delete[] previous;
}

void IrStaticTensor::Storage::copyInPlace(const uint8_t* bytes, uint32_t size) {
  uint8_t* previous = heapBuffer();
  // bytes must not overlap inPlace for memcpy; installCopy passes a copy on the stack for this
  // reason.
  std::memcpy(inPlace, bytes, size);
  data = inPlace;
  borrowed = false;
  ownsInPlace = true;
  shared = false;
  delete[] previous;
}

// ---- reading ----

const uint8_t* IrStaticTensor::ensureData() const {
  // Only the external-record constructors start unloaded; on every other path this returns the
  // stored pointer, possibly null.
  if (storage_.loaded) return storage_.data;
  const uint64_t loadedBytes = loadedExternalByteCount(getExternalDataInfo(), dataType());
  // The size is checked before loadExternalData runs; on a mismatch nothing is allocated and
  // loaded stays false, so a later call tries again.
  if (loadedBytes != storage_.dataSize) {
    std::ostringstream msg;
    msg << "ensureData: External data of tensor " << name() << " hold " << loadedBytes
        << " bytes once loaded, but the tensor's data size is " << storage_.dataSize;
    throw std::runtime_error(msg.str());
  }
  // When loadExternalData throws, neither adoptHeap nor the flag updates run. hashed is cleared
  // because a hash taken before loading may have covered an empty buffer.
  storage_.adoptHeap(loadExternalData(getExternalDataInfo(), dataType()));
  storage_.loaded = true;
  storage_.hashed = false;
  return storage_.data;
}

std::span<const uint8_t> IrStaticTensor::dataView() const {
  const uint8_t* data = ensureData();
  // A null pointer gives an empty span even when dataSize is non-zero.
  if (data == nullptr) return {};
  return {data, storage_.dataSize};
}

const uint8_t* IrStaticTensor::elementAt(uint64_t flatIndex, uint64_t count, size_t width) const {
  // The count from dims is checked first, so such an index throws without loading. The buffer
  // bound divides rather than multiplies, to avoid overflow: with 10 bytes and width 4, only
  // indices 0 and 1 pass.
  if (flatIndex < count) {
    const auto bytes = dataView();
    if (flatIndex < bytes.size() / width) return bytes.data() + flatIndex * width;
  }
  throw std::out_of_range("Index out of bounds for IrStaticTensor");
}

uint32_t IrStaticTensor::getElement2d(uint32_t row, uint32_t column) const {
  const auto& d = dims();
  if (d.size() != 2 || row >= d[0] || column >= d[1]) {
    throw std::out_of_range("Index out of bounds for IrStaticTensor");
  }
  // Computed in 64 bits. Example: dims {3,4} and (2,1) give flat index 9 of 12.
  const uint64_t count = static_cast<uint64_t>(d[0]) * d[1];
  uint32_t value;
  std::memcpy(&value, elementAt(static_cast<uint64_t>(row) * d[1] + column, count, sizeof value),
              sizeof value);
  return value;
}

IrStaticTensor::Loan IrStaticTensor::lendData() {
  const uint8_t* data = ensureData();
  // In-place data live as long as the tensor, so they and a null pointer come with no owner.
  if (data == nullptr || storage_.ownsInPlace) return {data, nullptr};
  // Only the first loan of an owned heap buffer converts it; borrowed data use the caller's owner,
  // and shared data already have one.
  if (!storage_.borrowed && !storage_.shared) {
    // From now on the buffer belongs to the tensor and its borrowers together.
    Links& shared = links();
    // After the move, shared=true makes heapBuffer() return null, so Storage never deletes the
    // buffer. The buffer is freed when the tensor's owner and every loan are gone.
    std::unique_ptr<uint8_t[]> buffer(storage_.heapBuffer());
    // If the shared_ptr cannot be built, the unique_ptr still holds the buffer; releasing it
    // leaves the tensor as sole owner before rethrowing.
    try {
      shared.keepAlive = std::shared_ptr<uint8_t[]>(std::move(buffer));
    } catch (...) {
      (void)buffer.release();  // still the tensor's alone
      throw;
    }
    storage_.shared = true;
  }
  return {data, getKeepAlive()};
}

const ExternalDataInfo& IrStaticTensor::getExternalDataInfo() const {
  static const ExternalDataInfo none;
  // No Links, or Links without a record, gives the static default record.
  return links_ && links_->extDataInfo ? *links_->extDataInfo : none;
}

// ---- changing the data ----

namespace {

std::atomic<uint64_t>& dataChanges() {
  static std::atomic<uint64_t> count{0};
  return count;
}

}  // namespace

// Relaxed ordering keeps the count exact but does not order the data writes themselves.
uint64_t IrStaticTensor::dataChangeCount() { return dataChanges().load(std::memory_order_relaxed); }

void IrStaticTensor::markDataChanged() {
  dataChanges().fetch_add(1, std::memory_order_relaxed);
  // Marking the data loaded keeps ensureData from overwriting the new bytes with the file's.
  storage_.loaded = true;
  storage_.hashed = false;
  if (links_ && links_->extDataInfo) {
    links_->extDataInfo->path.clear();
    links_->extDataInfo->length = 0;
  }
}

void IrStaticTensor::installOwned(std::unique_ptr<uint8_t[]> buffer) {
  // The new buffer is complete before the old one (or the tensor's share of a borrowed or shared
  // one) goes.
  storage_.adoptHeap(std::move(buffer));
  // After adoptHeap, the tensor's hold on a borrowed owner or a shared buffer is dropped; a shared
  // buffer then lives only while loans hold it.
  if (links_) links_->keepAlive.reset();
  markDataChanged();
}

void IrStaticTensor::installCopy(const void* source, uint32_t size) {
  // Sizes 1 to 16 go in place. Zero gives a null buffer, and 20 bytes, for example, get a heap
  // buffer.
  if (size == 0 || size > kInPlaceBytes) {
    installOwned(makeBuffer(source, size));
    return;
  }
  // The copy is complete before the old buffer (or the tensor's share of a borrowed or shared
  // one) goes.
  uint8_t bytes[kInPlaceBytes];
  // The stack copy lets source lie in inPlace itself; copyInPlace then overwrites that array.
  copyOrZero(bytes, source, size);
  storage_.copyInPlace(bytes, size);
  if (links_) links_->keepAlive.reset();
  markDataChanged();
}

void IrStaticTensor::setData(uint8_t* newData) { setData(std::unique_ptr<uint8_t[]>(newData)); }

void IrStaticTensor::setData(std::unique_ptr<uint8_t[]> newData) {
  // If the tensor adopted its own current buffer, adoptHeap would free it while keeping it as
  // data. Releasing avoids that, and it also leaves a borrowed pointer with the caller.
  if (newData.get() == storage_.data) {
    (void)newData.release();  // already the tensor's buffer (or both empty)
    return;
  }
  installOwned(std::move(newData));
}

void IrStaticTensor::copyData(const void* source, uint32_t size) {
  installCopy(source, size);
  // installCopy does not read dataSize, so it is set afterwards; setData leaves it unchanged.
  storage_.dataSize = size;
}

void IrStaticTensor::updateData(const void* newData, uint32_t size, bool takeOwnership) {
  if (size != storage_.dataSize) {
    std::ostringstream msg;
    msg << "updateData: Data sizes do not match; existing data size: " << storage_.dataSize
        << " provided data size: " << size << "\n";
    throw std::invalid_argument(msg.str());
  }
  const auto* source = static_cast<const uint8_t*>(newData);
  if (takeOwnership) {
    // Handing over the current buffer changes nothing and does not mark a change.
    if (source == storage_.data) return;
    installOwned(std::unique_ptr<uint8_t[]>(const_cast<uint8_t*>(source)));
    return;
  }
  // A borrowed buffer is never written, and an unloaded or missing buffer cannot be: the bytes
  // go into a fresh buffer of the tensor's own.
  if (storage_.borrowed || storage_.data == nullptr) {
    installCopy(source, size);
    return;
  }
  // The current buffer as source changes nothing. Written in place, the bytes are seen by every
  // borrower of a shared buffer too.
  if (source == nullptr || source == storage_.data || size == 0) return;
  // In-place data are written through the array; a heap or shared buffer is written through the
  // pointer, so loans see the new bytes.
  uint8_t* target = storage_.ownsInPlace ? storage_.inPlace : const_cast<uint8_t*>(storage_.data);
  zil::os::boundedMemcpy(target, size, source, size);
  // The pointer and size are unchanged, so only the counter tells borrowers that the bytes
  // changed.
  markDataChanged();
}

// ---- hashing ----

uint64_t IrStaticTensor::staticTensorHash() const {
  const ExternalDataInfo& extDataInfo = getExternalDataInfo();
  // Example: name w, offset 128, length 64 and dims {4,4} give "w 128 64 4 4 " plus the type name.
  // std::hash's result depends on the standard library.
  if (extDataInfo.isComplete()) {
    std::ostringstream key;
    key << name() << " " << extDataInfo.offset << " " << extDataInfo.length << " ";
    for (uint64_t dim : extDataInfo.dims) key << dim << " ";
    key << hashKeyDataTypeName(extDataInfo.dataType);
    return std::hash<std::string>{}(key.str());
  }
  uint64_t hash = kFnvOffsetBasis;
  // Multiply then XOR is FNV-1. With no buffer (empty, or external data not yet loaded) the result
  // is the offset basis alone.
  if (storage_.data != nullptr) {
    for (uint32_t i = 0; i < storage_.dataSize; ++i) {
      hash *= kFnvPrime;
      hash ^= storage_.data[i];
    }
  }
  return hash;
}

uint64_t IrStaticTensor::hashData() const {
  // storage_ is mutable, so a const call can cache the hash; markDataChanged and ensureData clear
  // hashed.
  if (!storage_.hashed) {
    storage_.hash = staticTensorHash();
    storage_.hashed = true;
  }
  return storage_.hash;
}

// Forwards to the member for callers holding only a reference.
uint64_t staticTensorHash(const IrStaticTensor& tensor) { return tensor.staticTensorHash(); }

}  // namespace modeltools
