// A constant tensor: an IrTensor with its data. The data are a byte buffer that the tensor owns
// (a copy it made or a buffer handed to it), or borrows from the caller, or that still waits in
// an external file (ExternalDataInfo) and is read on first access.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "ir/ExternalDataInfo.hpp"
#include "ir/IrTensor.hpp"

namespace modeltools {

class TransformManager;

class IrStaticTensor : public IrTensor {
 public:
  using TransformManagerPtr = std::shared_ptr<TransformManager>;
  // Keeps the owner of borrowed memory alive for as long as the tensor borrows it (for example
  // a NumPy array whose buffer the tensor reads), or the tensor's own buffer once it is shared
  // with borrowers (lendData). Type-erased: any shared object will do.
  using KeepAlive = std::shared_ptr<void>;

  // The basic form. Unless borrowData, the tensor copies dataSize bytes from data into a buffer
  // of its own (zero-filled when data is null); a borrowed pointer is kept as it is and never
  // freed, and keepAlive is held until the tensor stops borrowing. std::invalid_argument
  // "IrStaticTensor: IrStaticTensor (<name>) must specify correct dims!" when data is given with
  // empty dims and a non-zero size.
  IrStaticTensor(const std::string& name, const std::vector<uint32_t>& dims, uint32_t dataSize,
                 const void* data, Zil_DataType_t dataType,
                 AxisFormat axisFormat = AxisFormat::NOT_YET_DEFINED,
                 AxisFormat srcAxisFormat = AxisFormat::NOT_YET_DEFINED, bool borrowData = false,
                 IrTensorType tensorType = IR_TENSOR_TYPE_STATIC,
                 const std::vector<uint32_t>& permuteOrderToSrc = {}, KeepAlive keepAlive = {});
  // The basic form, then the producer and the updateable flag.
  IrStaticTensor(const std::string& name, const std::vector<uint32_t>& dims, uint32_t dataSize,
                 const void* data, const OpPtr& producer, Zil_DataType_t dataType,
                 AxisFormat axisFormat, AxisFormat srcAxisFormat, bool borrowData,
                 IrTensorType tensorType, bool updateable,
                 const std::vector<uint32_t>& permuteOrderToSrc);
  // The full form (no dims check); the quantization applies when its kind is defined.
  IrStaticTensor(const std::string& name, const std::vector<uint32_t>& dims, uint32_t dataSize,
                 const void* data, Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType,
                 bool quantizable, const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                 AxisFormat srcAxisFormat, bool borrowData, IrTensorType tensorType,
                 bool updateable, const std::vector<uint32_t>& permuteOrderToSrc,
                 const TransformManagerPtr& transformManager, KeepAlive keepAlive = {});
  // The full form with source axis format NOT_YET_DEFINED.
  IrStaticTensor(const std::string& name, const std::vector<uint32_t>& dims, uint32_t dataSize,
                 const void* data, Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType,
                 bool quantizable, const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                 bool borrowData, IrTensorType tensorType, bool updateable,
                 const std::vector<uint32_t>& permuteOrderToSrc,
                 const TransformManagerPtr& transformManager);
  // The full form as a static, not updateable tensor.
  IrStaticTensor(const std::string& name, const std::vector<uint32_t>& dims, uint32_t dataSize,
                 const void* data, Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType,
                 bool quantizable, const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                 AxisFormat srcAxisFormat, bool borrowData,
                 const std::vector<uint32_t>& permuteOrderToSrc,
                 const TransformManagerPtr& transformManager);
  // External data, read on first access; a static, not updateable tensor. dataSize is the size
  // the data have once loaded.
  IrStaticTensor(const std::string& name, const std::vector<uint32_t>& dims, uint32_t dataSize,
                 const ExternalDataInfo& extDataInfo, Zil_DataType_t dataType,
                 Zil_DataType_t unquantizedDataType, bool quantizable,
                 const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                 AxisFormat srcAxisFormat, bool borrowData,
                 const std::vector<uint32_t>& permuteOrderToSrc,
                 const TransformManagerPtr& transformManager);
  // External data with a tensor type and updateable flag; no permute order, no transforms.
  IrStaticTensor(const std::string& name, const std::vector<uint32_t>& dims, uint32_t dataSize,
                 const ExternalDataInfo& extDataInfo, Zil_DataType_t dataType,
                 Zil_DataType_t unquantizedDataType, bool quantizable,
                 const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                 AxisFormat srcAxisFormat, bool borrowData, IrTensorType tensorType,
                 bool updateable);
  // A ZIL_DATATYPE_UINT_32 tensor of dims {n} holding the bit patterns of the n values.
  IrStaticTensor(const std::string& name, const std::vector<int32_t>& values, AxisFormat axisFormat,
                 AxisFormat srcAxisFormat, IrTensorType tensorType,
                 const std::vector<uint32_t>& permuteOrderToSrc);

  IrStaticTensor(const IrStaticTensor&) = delete;
  IrStaticTensor& operator=(const IrStaticTensor&) = delete;
  ~IrStaticTensor() override;

  bool isStatic() const override { return true; }

  // The data, read from the external file on the first call (FLOAT_16 tensors convert the
  // file's 32-bit floats); later calls return the same buffer. Throws std::runtime_error when
  // the file cannot be read or its range does not hold dataSize bytes once loaded; the tensor
  // then stays unloaded. Null when the tensor has no buffer.
  const uint8_t* ensureData() const;
  // The data as a bounded view: getDataSize() bytes, or none when there is no buffer. Loads
  // external data first.
  std::span<const uint8_t> dataView() const;

  // Element flatIndex of the data read as a T (bit pattern, whatever the data type). Loads
  // external data first. std::out_of_range "Index out of bounds for IrStaticTensor" when the
  // index is at or past elements() or the element does not lie within the buffer.
  template <typename T = uint32_t>
  T getElement(uint64_t flatIndex) const {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, elementAt(flatIndex, elements(), sizeof(T)), sizeof(T));
    return value;
  }
  // Element (row, column) of a rank-2 tensor as an unsigned 32-bit value; the same failure when
  // the rank is not 2, row >= dims[0], column >= dims[1] or the element lies past the buffer.
  uint32_t getElement2d(uint32_t row, uint32_t column) const;

  // Hands newData (allocated with new uint8_t[]) to the tensor, which owns it from now on; a
  // borrowed buffer stays the caller's. The data size is not changed. Nothing happens when
  // newData is the current buffer.
  void setData(uint8_t* newData);
  void setData(std::unique_ptr<uint8_t[]> newData);
  // Replaces the data by an owned copy of size bytes from source (zero-filled when source is
  // null) and sets the data size. Safe when source lies in the current buffer.
  void copyData(const void* source, uint32_t size);
  // Replaces the data by data of the same size (std::invalid_argument "updateData: Data sizes do
  // not match; existing data size: <n> provided data size: <m>\n" otherwise). takeOwnership:
  // newData (allocated with new uint8_t[]) becomes the owned buffer. Otherwise the bytes are
  // copied into the tensor's own buffer, made fresh when the data were borrowed or there was
  // none. Nothing is copied from a null newData.
  void updateData(const void* newData, uint32_t size, bool takeOwnership);
  // Every data change marks the data loaded, drops the external record's path and length (the
  // file no longer describes the data) and clears the cached hash. A buffer that the tensor lent
  // (lendData) lives on with its borrowers.

  // The data for a record that may outlive them in the tensor (the translator's cached records):
  // the data (loaded first; null when there is no buffer) and the owner that keeps those bytes
  // valid after the tensor's data are replaced. Data kept in place live as long as the tensor and
  // have no owner; borrowed data share the owner the tensor keeps for them (none for memory the
  // caller vouches for itself); the tensor's own buffer is shared from its first loan on.
  struct Loan {
    const uint8_t* data = nullptr;
    KeepAlive owner;
  };
  Loan lendData();
  // The data pointer as it stands, without loading (null while external data wait in their
  // file). A pointer lent earlier, with the size it was lent with, shows the tensor's data
  // exactly while both equal currentData() and getDataSize(): data replaced in a new buffer
  // change the pointer (a lent buffer lives on, so no new buffer takes its address), and data
  // rewritten in the same memory (an update of the same size, or data kept in place) are read
  // through the lent pointer.
  const uint8_t* currentData() const { return storage_.data; }
  // How many times the data of any constant tensor of the process changed so far. While it stays
  // the same, no constant's data pointer, size or bytes changed (loading external data does not
  // count: nothing could be lent them before), so a borrower need not look at each tensor.
  static uint64_t dataChangeCount();

  // 64-bit hash: a complete external record hashes its key text (name, offset, length, dims and
  // data type) without reading the file; otherwise FNV-1 over the data bytes held in memory
  // (external data are not loaded for this).
  uint64_t staticTensorHash() const;
  // staticTensorHash(), computed once and kept until the data change.
  uint64_t hashData() const;

  uint32_t getDataSize() const { return storage_.dataSize; }
  bool isBorrowed() const { return storage_.borrowed; }
  bool isDataLoaded() const { return storage_.loaded; }
  const ExternalDataInfo& getExternalDataInfo() const;
  const TransformManagerPtr& getTransformManager() const;
  void setTransformManager(const TransformManagerPtr& manager);
  const KeepAlive& getKeepAlive() const;

 private:
  // Data of up to this many bytes that the tensor owns live in the tensor itself.
  static constexpr uint32_t kInPlaceBytes = 16;

  // State that loading on first access fills in, also through const readers. The data are
  // borrowed, or live in place, or else (when there are any) are a heap buffer that the tensor
  // owns.
  struct Storage {
    explicit Storage(uint32_t size) : dataSize(size) {}
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    ~Storage() { delete[] heapBuffer(); }

    // The heap buffer the tensor alone owns; null when the data are borrowed, shared, in place
    // or absent.
    uint8_t* heapBuffer() const {
      return borrowed || ownsInPlace || shared ? nullptr : const_cast<uint8_t*>(data);
    }
    // The data become the buffer (which may be empty), then the previous heap buffer goes.
    void adoptHeap(std::unique_ptr<uint8_t[]> buffer);
    // The data become a copy of size bytes (at most kInPlaceBytes) in place, then the previous
    // heap buffer goes.
    void copyInPlace(const uint8_t* bytes, uint32_t size);

    const uint8_t* data = nullptr;
    uint64_t hash = 0;
    alignas(8) uint8_t inPlace[kInPlaceBytes];
    uint32_t dataSize = 0;
    bool borrowed : 1 = false;
    bool loaded : 1 = true;
    bool hashed : 1 = false;
    bool ownsInPlace : 1 = false;
    // The tensor's own heap buffer, shared with borrowers through the keep-alive owner.
    bool shared : 1 = false;
  };

  void takeInitialData(const void* data, bool borrowData, KeepAlive keepAlive, bool checkDims);
  void installOwned(std::unique_ptr<uint8_t[]> buffer);
  // Replaces the data by an owned copy of size bytes from source (zero-filled when source is
  // null), in place when they fit; source may lie in the current buffer.
  void installCopy(const void* source, uint32_t size);
  void markDataChanged();
  const uint8_t* elementAt(uint64_t flatIndex, uint64_t count, size_t width) const;

  // The external-data record, the transform manager and the owner of borrowed or shared data,
  // out of line: most constants hold their data in memory and have none of them. Made on the
  // first write of any; no external record stands for the default one.
  struct Links {
    std::optional<ExternalDataInfo> extDataInfo;
    TransformManagerPtr transformManager;
    KeepAlive keepAlive;
  };
  Links& links();
  std::unique_ptr<Links> links_;
  mutable Storage storage_;
};

// The hash of tensor.staticTensorHash().
uint64_t staticTensorHash(const IrStaticTensor& tensor);

}  // namespace modeltools
