// A tensor of the IR graph: a named value with a shape, data types, layouts, a role in the
// graph, quantization, a sparse description, links to the op that produces it and the ops
// that consume it, and the record of the ops that list it as an output. Graphs, ops, the translator
// and the Python layer share tensors through std::shared_ptr; constant tensors derive from it
// (ir/IrStaticTensor.hpp).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ir/ConsumerSet.hpp"
#include "ir/IrEnums.hpp"
#include "ir/IrQuantizationInfo.hpp"
#include "ir/IrSparseParams.hpp"
#include "ir/IrTensorShape.hpp"
#include "ir/OutputListers.hpp"
#include "zil/ZilTypes.hpp"

namespace modeltools {

namespace ops {
class IrOp;
}

// The fixed-point types of 4 to 32 bits (the 2-bit ones do not count).
bool isFixedPointDataType(Zil_DataType_t dataType);
// INT_8 to INT_64, UINT_8 to UINT_64 and BOOL_8.
bool isIntegralDataType(Zil_DataType_t dataType);

class IrTensor {
  // Keeps outputListers_.
  friend class ops::IrOp;

 public:
  using OpPtr = std::shared_ptr<ops::IrOp>;
  // Consumers ordered by the address of the op object, without duplicates.
  using ConsumerSet = modeltools::ConsumerSet;

  // Every constructor takes a fresh id from the process-wide counter and starts without producer
  // or consumers. Unless a form takes them: the unquantized data type is the data type, the
  // tensor is quantizable exactly when the data type is ZIL_DATATYPE_FLOAT_32, the quantization
  // and sparse description are the defaults and the tensor is not updateable. Forms taking a
  // quantization store the given quantizable flag and unquantized data type, then apply the
  // quantization with setQInfo when its kind is defined (which may reject the combination).
  IrTensor(const std::string& name, const std::vector<uint32_t>& dims, Zil_DataType_t dataType,
           AxisFormat axisFormat, AxisFormat srcAxisFormat, IrTensorType tensorType,
           const std::vector<uint32_t>& permuteOrderToSrc);
  // Source axis format NOT_YET_DEFINED.
  IrTensor(const std::string& name, const std::vector<uint32_t>& dims, Zil_DataType_t dataType,
           AxisFormat axisFormat, IrTensorType tensorType,
           const std::vector<uint32_t>& permuteOrderToSrc);
  // The shape is copied with its dynamic axes.
  IrTensor(const std::string& name, IrTensorShape shape, Zil_DataType_t dataType,
           AxisFormat axisFormat, AxisFormat srcAxisFormat, IrTensorType tensorType,
           const std::vector<uint32_t>& permuteOrderToSrc);
  IrTensor(const std::string& name, const IrTensorShape& shape, Zil_DataType_t dataType,
           Zil_DataType_t unquantizedDataType, bool quantizable,
           const IrQuantizationInfo& quantInfo, AxisFormat axisFormat, AxisFormat srcAxisFormat,
           IrTensorType tensorType, const std::vector<uint32_t>& permuteOrderToSrc);
  // Quantizable still follows the data type.
  IrTensor(const std::string& name, const std::vector<uint32_t>& dims, Zil_DataType_t dataType,
           Zil_DataType_t unquantizedDataType, AxisFormat axisFormat, AxisFormat srcAxisFormat,
           IrTensorType tensorType, const std::vector<uint32_t>& permuteOrderToSrc);
  // Source axis format NOT_YET_DEFINED.
  IrTensor(const std::string& name, const std::vector<uint32_t>& dims, Zil_DataType_t dataType,
           Zil_DataType_t unquantizedDataType, bool quantizable,
           const IrQuantizationInfo& quantInfo, AxisFormat axisFormat, IrTensorType tensorType,
           bool updateable, const std::vector<uint32_t>& permuteOrderToSrc);
  IrTensor(const std::string& name, const std::vector<uint32_t>& dims, Zil_DataType_t dataType,
           Zil_DataType_t unquantizedDataType, bool quantizable,
           const IrQuantizationInfo& quantInfo, AxisFormat axisFormat, IrTensorType tensorType,
           const std::vector<uint32_t>& permuteOrderToSrc);
  IrTensor(const std::string& name, const std::vector<uint32_t>& dims, Zil_DataType_t dataType,
           Zil_DataType_t unquantizedDataType, bool quantizable,
           const IrQuantizationInfo& quantInfo, AxisFormat axisFormat, AxisFormat srcAxisFormat,
           IrTensorType tensorType, const std::vector<uint32_t>& permuteOrderToSrc);
  // The fullest form.
  IrTensor(const std::string& name, const std::vector<uint32_t>& dims, Zil_DataType_t dataType,
           Zil_DataType_t unquantizedDataType, bool quantizable,
           const IrQuantizationInfo& quantInfo, AxisFormat axisFormat, AxisFormat srcAxisFormat,
           IrTensorType tensorType, bool updateable,
           const std::vector<uint32_t>& permuteOrderToSrc);
  IrTensor(const std::string& name, const std::vector<uint32_t>& dims, const OpPtr& producer,
           Zil_DataType_t dataType, AxisFormat axisFormat, AxisFormat srcAxisFormat,
           IrTensorType tensorType, const std::vector<uint32_t>& permuteOrderToSrc);
  // The form ops use for their output tensors; no permute order.
  IrTensor(const std::string& name, IrTensorShape shape, const OpPtr& producer,
           Zil_DataType_t dataType, AxisFormat axisFormat, AxisFormat srcAxisFormat,
           IrTensorType tensorType);
  // With a sparse description: a hybrid COO layout keeps its counts, any other defined layout
  // gets counts 1 and 1, and an undefined layout stays the default description.
  IrTensor(const std::string& name, const std::vector<uint32_t>& dims, Zil_DataType_t dataType,
           Zil_DataType_t unquantizedDataType, bool quantizable,
           const IrQuantizationInfo& quantInfo, AxisFormat axisFormat, AxisFormat srcAxisFormat,
           IrTensorType tensorType, const IrSparseParamsInfo& sparseParams, bool updateable,
           const std::vector<uint32_t>& permuteOrderToSrc);
  IrTensor(const std::string& name, const std::vector<uint32_t>& dims, Zil_DataType_t dataType,
           Zil_DataType_t unquantizedDataType, bool quantizable,
           const IrQuantizationInfo& quantInfo, AxisFormat axisFormat, AxisFormat srcAxisFormat,
           IrTensorType tensorType, const IrSparseParamsInfo& sparseParams,
           const std::vector<uint32_t>& permuteOrderToSrc);

  IrTensor(const IrTensor&) = default;
  IrTensor& operator=(const IrTensor&) = default;
  virtual ~IrTensor();

  virtual bool isStatic() const { return false; }

  uint32_t id() const { return id_; }
  void setId(uint32_t id) { id_ = id; }
  const std::string& name() const { return name_; }
  // Also takes a fresh id from the counter.
  void setName(const std::string& name);

  const std::vector<uint32_t>& dims() const { return shape_.dims(); }
  const IrTensorShape& shape() const { return shape_; }
  // The given extents without dynamic axes.
  void setShape(const std::vector<uint32_t>& dims);
  void setShape(const IrTensorShape& shape) { shape_ = shape; }

  Zil_DataType_t dataType() const { return dataType_; }
  void setDataType(Zil_DataType_t dataType) { dataType_ = dataType; }
  Zil_DataType_t unquantizedDataType() const { return unquantizedDataType_; }
  AxisFormat axisFormat() const { return axisFormat_; }
  void setAxisFormat(AxisFormat axisFormat) { axisFormat_ = axisFormat; }
  AxisFormat srcAxisFormat() const { return srcAxisFormat_; }
  // An IrTensorType value, or one of the runtime's optional roles 11, 12 and 13.
  IrTensorType getTensorType() const { return tensorType_; }
  void setTensorType(IrTensorType tensorType) { tensorType_ = tensorType; }
  bool isQuantizable() const { return quantizable_; }
  bool isUpdateable() const { return updateable_; }
  void setUpdateable(bool updateable) { updateable_ = updateable; }
  // The quantization is kept out of line: most tensors have none and read one shared default
  // record. The writable form gives the tensor its own record on first use, which it keeps for
  // life: the reference stays valid as long as the tensor. The read-only form of a tensor without
  // its own record (or with one only lent and untouched, below) refers to the shared default
  // (always valid, but it does not follow later writes through the writable form).
  IrQuantizationInfo& getEncoding() { return quantInfo_.own(); }
  const IrQuantizationInfo& getEncoding() const { return quantInfo_.get(); }
  // For a view that may give the record back (the Python layer's encoding views), so that reading
  // costs no memory for good: the tensor's own record, made now when it has none (made tells). A
  // record made here is only lent: giveBackEncoding(record) drops it again while it is untouched
  // (every field of every record at its default value, floats bit for bit) and no reference to it
  // was handed out through the writable getEncoding() meanwhile. Anything else keeps it.
  IrQuantizationInfo& lendEncoding(bool& made) { return quantInfo_.lend(made); }
  void giveBackEncoding(const IrQuantizationInfo& record) { quantInfo_.giveBack(record); }
  IrSparseParamsInfo& getSparseParams() { return sparseParams_; }
  const IrSparseParamsInfo& getSparseParams() const { return sparseParams_; }

  void setPermuteOrderToSrc(const std::vector<uint32_t>& order) { permuteOrderToSrc_.set(order); }
  // The order that permutes the tensor's axes back to the source layout (new axis i = old axis
  // order[i]): the explicit order when one is set, else derived from the two axis formats;
  // empty when none can be derived.
  std::vector<uint32_t> getPermuteOrderToSrc() const;

  const OpPtr& getProducer() const { return producer_; }
  void setProducer(const OpPtr& op) { producer_ = op; }
  void resetProducer() { producer_.reset(); }
  const ConsumerSet& getConsumers() const { return consumers_; }
  // The ops that list the tensor among their outputs. Only the ops write it (ops/IrOp.hpp), on
  // every change of their output links and at their end; copies and assignments of tensors leave
  // it out. Unlike the producer field, it cannot be set by hand.
  const OutputListers& getOutputListers() const { return outputListers_; }
  // Nothing when op is already a consumer; std::runtime_error "addConsumer: Invalid op" for an
  // empty pointer.
  void addConsumer(const OpPtr& op);
  // std::invalid_argument "removeConsumer: Op <op> is not a consumer of tensor <tensor>" when op
  // is not a consumer; std::runtime_error "removeConsumer: Invalid op" for an empty pointer.
  // (A template so that this header needs only a declaration of the op class.)
  template <class Op>
  void removeConsumer(const std::shared_ptr<Op>& op) {
    if (!op) throw std::runtime_error("removeConsumer: Invalid op");
    if (consumers_.erase(op) == 0) throwNotAConsumer(op->getName());
  }

  bool isAppWriteTensor() const { return tensorType_ == 0; }
  bool isAppReadTensor() const { return tensorType_ == 1; }
  bool isAppReadWriteTensor() const { return tensorType_ == 2; }
  bool isNativeTensor() const { return tensorType_ == 3; }
  bool isNullTensor() const { return tensorType_ == 5; }
  bool isUndefinedTensor() const { return tensorType_ == 0x7fffffff; }
  bool isOptionalAppWriteTensor() const { return tensorType_ == 11; }
  bool isOptionalAppReadTensor() const { return tensorType_ == 12; }
  bool isOptionalAppReadWriteTensor() const { return tensorType_ == 13; }
  // The runtime's tensor type for the role and the updateable flag.
  Zil_TensorType_t getZilTensorType() const;

  // Sizes. Each refuses a shape with dynamic axes (std::invalid_argument) and raises
  // std::overflow_error when a result does not fit in 32 bits. A rank-0 tensor has 0 elements
  // and no strides.
  uint32_t elements() const;
  // Row-major element strides.
  std::vector<uint32_t> strides() const;
  // strides() times the whole-byte element size (sub-byte types count one byte).
  std::vector<uint32_t> byteStrides() const;
  // elements() times the whole-byte element size.
  uint32_t size() const;

  // Sets the data type and the quantization together; std::invalid_argument when they do not
  // fit the tensor's quantizable flag. The tensor is unchanged on failure.
  void setQInfo(Zil_DataType_t dataType, const IrQuantizationInfo& quantInfo);
  // false clears the flag and the quantization kind; true requires ZIL_DATATYPE_FLOAT_32.
  void setQuantizable(bool quantizable);
  // A fixed-point type of 4 to 32 bits with a defined quantization kind.
  bool isQuantized() const;
  // Back to a default quantization.
  void resetEncoding();
  // Marks a float tensor whose quantization was overridden to stay float; the data type must be
  // ZIL_DATATYPE_FLOAT_16 or ZIL_DATATYPE_FLOAT_32 (checked before anything changes).
  void setFloatQInfo(Zil_DataType_t dataType, const IrQuantizationInfo& quantInfo);
  // Writes is_fixed_point of the active scale/offset encodings and marks the quantization
  // overridden.
  void setOverriddenFixedPoint(bool isFixedPoint);
  bool isOverriddenFloat() const;

 private:
  struct Init {};
  IrTensor(Init, const std::string& name, IrTensorShape shape, Zil_DataType_t dataType,
           Zil_DataType_t unquantizedDataType, bool quantizable, AxisFormat axisFormat,
           AxisFormat srcAxisFormat, IrTensorType tensorType, bool updateable,
           const std::vector<uint32_t>& permuteOrderToSrc);
  void applyQuantInfo(const IrQuantizationInfo& quantInfo);
  [[noreturn]] void throwNotAConsumer(const std::string& opName) const;
  // Product of the extents after the axis, per axis; checks the shape first (prefix names the
  // operation in messages).
  std::vector<uint32_t> stridesFor(const char* operation, uint64_t elementBytes) const;
  uint64_t checkedElements(const char* operation) const;

  // An IrQuantizationInfo held out of line; none stands for the default record. A record made
  // by lend is marked lent (in the pointer's spare low bit) until a reference to it is handed out
  // by own. Copying copies the record (as IrQuantizationInfo's own copy and assignment do), never
  // the mark.
  class QuantInfoSlot {
   public:
    QuantInfoSlot() = default;
    QuantInfoSlot(const QuantInfoSlot& other);
    QuantInfoSlot& operator=(const QuantInfoSlot& other);
    ~QuantInfoSlot();

    // The record; the shared default when there is none, or one only lent and untouched.
    const IrQuantizationInfo& get() const;
    // The record for a reference that may be kept: made when there is none, kept for life.
    IrQuantizationInfo& own();
    // The record for a write that keeps no reference: made when there is none; a lent record
    // stays lent.
    IrQuantizationInfo& write();
    // The record, or null when there is none.
    IrQuantizationInfo* find() const { return record(); }
    IrQuantizationInfo& lend(bool& made);
    void giveBack(const IrQuantizationInfo& record);

   private:
    static constexpr std::uintptr_t kLent = 1;
    static const IrQuantizationInfo& defaultInfo();
    IrQuantizationInfo* record() const {
      return reinterpret_cast<IrQuantizationInfo*>(word_ & ~kLent);
    }
    bool lent() const { return (word_ & kLent) != 0; }
    // Stores a new record (none when null), freeing the previous one.
    void reset(IrQuantizationInfo* info, bool lent);

    std::uintptr_t word_ = 0;
  };

  // A permute order given to the tensor, out of line: most tensors have none. Copying copies it.
  class OrderSlot {
   public:
    OrderSlot() = default;
    explicit OrderSlot(const std::vector<uint32_t>& order) { set(order); }
    OrderSlot(const OrderSlot& other) { copyFrom(other); }
    OrderSlot& operator=(const OrderSlot& other) {
      if (this != &other) copyFrom(other);
      return *this;
    }
    OrderSlot(OrderSlot&&) noexcept = default;
    OrderSlot& operator=(OrderSlot&&) noexcept = default;

    void set(const std::vector<uint32_t>& order) {
      order_ = order.empty() ? nullptr : std::make_unique<std::vector<uint32_t>>(order);
    }
    // Null when none is given.
    const std::vector<uint32_t>* get() const { return order_.get(); }

   private:
    void copyFrom(const OrderSlot& other) {
      order_ = other.order_ ? std::make_unique<std::vector<uint32_t>>(*other.order_) : nullptr;
    }
    std::unique_ptr<std::vector<uint32_t>> order_;
  };

  // Ordered to leave no padding between the members.
  uint32_t id_;
  Zil_DataType_t dataType_;
  std::string name_;
  OpPtr producer_;
  ConsumerSet consumers_;
  OutputListers outputListers_;
  IrTensorShape shape_;
  Zil_DataType_t unquantizedDataType_;
  AxisFormat axisFormat_;
  AxisFormat srcAxisFormat_;
  IrTensorType tensorType_;
  IrSparseParamsInfo sparseParams_;
  bool quantizable_;
  bool updateable_;
  QuantInfoSlot quantInfo_;
  OrderSlot permuteOrderToSrc_;
};

// Equal names, data types, shapes, quantizable and updateable flags, quantization and sparse
// layout; static tensors also need equal data (loading external data). Ids, links, layouts,
// roles and permute orders take no part. A plain tensor never equals a static one.
bool operator==(const IrTensor& a, const IrTensor& b);

// Three lines (name and data types, shape, whether quantized), then the quantization.
std::ostream& operator<<(std::ostream& out, const IrTensor& tensor);

}  // namespace modeltools
