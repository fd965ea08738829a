// Builders of runtime op-config records for validator tests. A builder owns every array and
// string its record points to; the record stays valid while the builder lives and is not
// changed.
//
//   OpConfigBuilder config("Cast");
//   config.input(TensorBuilder(11, {2, 3})).output(TensorBuilder(12, {2, 3}));
//   EXPECT_EQ(validateCastOpConfig(config.get()), 0u);
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "zil/ZilOpConfigRecords.hpp"

namespace validation_test {

// One tensor record: version 2, native, float32, flat, RAW memory unless told otherwise.
class TensorBuilder {
 public:
  TensorBuilder(uint32_t id, std::vector<uint32_t> dims,
                Zil_DataType_t dataType = ZIL_DATATYPE_FLOAT_32)
      : m_dims(std::move(dims)) {
    m_record.version = ZIL_TENSOR_VERSION_2;
    m_record.id = id;
    m_record.type = ZIL_TENSOR_TYPE_NATIVE;
    m_record.dataFormat = ZIL_TENSOR_DATA_FORMAT_FLAT_BUFFER;
    m_record.dataType = dataType;
    m_record.quantizeParams.encodingDefinition = ZIL_DEFINITION_UNDEFINED;
    m_record.quantizeParams.quantizationEncoding = ZIL_QUANTIZATION_ENCODING_UNDEFINED;
    // Rank starts as the dimension count; rank() can later make the two disagree.
    m_record.rank = static_cast<uint32_t>(m_dims.size());
    m_record.memType = ZIL_TENSORMEMTYPE_RAW;
    m_record.sparseParams.layout = ZIL_SPARSE_LAYOUT_UNDEFINED;
  }

  // Any uint32 is accepted and cast to the enum, including values no enumerator names.
  TensorBuilder& version(uint32_t version) {
    m_record.version = static_cast<Zil_TensorVersion_t>(version);
    return *this;
  }
  TensorBuilder& type(Zil_TensorType_t type) {
    m_record.type = type;
    return *this;
  }
  TensorBuilder& dataType(Zil_DataType_t dataType) {
    m_record.dataType = dataType;
    return *this;
  }
  TensorBuilder& memType(Zil_TensorMemType_t memType) {
    m_record.memType = memType;
    return *this;
  }
  // The rank field, independent of the dimensions given.
  TensorBuilder& rank(uint32_t rank) {
    m_record.rank = rank;
    return *this;
  }
  // Dimensions pointer null even when the rank is not 0 / not null even for rank 0.
  TensorBuilder& nullDimensions() {
    m_dimensionsMode = Pointer::Null;
    return *this;
  }
  TensorBuilder& forceDimensions() {
    m_dimensionsMode = Pointer::Forced;
    return *this;
  }
  // The flags become the isDynamicDimensions array without a length check against the rank. An
  // empty vector still gives a non-null pointer, to m_dummyFlag.
  TensorBuilder& dynamic(std::vector<uint8_t> flags) {
    m_flags = std::move(flags);
    m_hasFlags = true;
    return *this;
  }
  TensorBuilder& sparse(uint32_t specifiedElements, uint32_t sparseDimensions,
                        Zil_SparseLayoutType_t layout = ZIL_SPARSE_LAYOUT_HYBRID_COO) {
    m_record.dataFormat = ZIL_TENSOR_DATA_FORMAT_SPARSE;
    // Sets the layout, the specified-element count and the sparse-dimension count, in that order,
    // and switches the data format to sparse.
    m_record.sparseParams = {layout, specifiedElements, sparseDimensions};
    return *this;
  }
  // Element data; the buffer size is that of the values unless dataSize() overrides it.
  template <class T>
  TensorBuilder& data(const std::vector<T>& values) {
    // Copies the values as raw bytes; for example three uint32_t values give a 12-byte buffer. An
    // earlier dataSize() call still wins, because m_dataSizeSet is checked.
    m_data.resize(values.size() * sizeof(T));
    // memcpy is skipped for empty input, since an empty vector's data() need not be a usable
    // pointer.
    if (!values.empty()) std::memcpy(m_data.data(), values.data(), m_data.size());
    m_hasData = true;
    if (!m_dataSizeSet) m_dataSize = static_cast<uint32_t>(m_data.size());
    return *this;
  }
  // Overrides the reported size whether it is called before or after data(). It has no effect on
  // the record unless data() is also called.
  TensorBuilder& dataSize(uint32_t bytes) {
    m_dataSize = bytes;
    m_dataSizeSet = true;
    return *this;
  }

  // The record, pointing into this builder (keep the builder alive while the record is used).
  Zil_Tensor_t record() const {
    Zil_Tensor_t tensor = m_record;
    // In Auto mode an empty dimension list gives a null pointer, so a rank-0 tensor has no
    // dimensions array unless forceDimensions() is called.
    const bool withDims = m_dimensionsMode == Pointer::Forced ||
                          (m_dimensionsMode == Pointer::Auto && !m_dims.empty());
    tensor.dimensions = withDims ? const_cast<uint32_t*>(dimsStorage()) : nullptr;
    tensor.isDynamicDimensions = m_hasFlags ? const_cast<uint8_t*>(flagsStorage()) : nullptr;
    // Without data(), clientBuf keeps the zero value it got from m_record's value-initialisation.
    if (m_hasData) {
      tensor.clientBuf.data = const_cast<unsigned char*>(m_data.data());
      tensor.clientBuf.dataSize = m_dataSize;
    }
    return tensor;
  }

 private:
  enum class Pointer { Auto, Null, Forced };
  // When the vector is empty these return the address of a one-element member, so a forced pointer
  // is never null and still points at valid storage.
  const uint32_t* dimsStorage() const { return m_dims.empty() ? &m_dummyDim : m_dims.data(); }
  const uint8_t* flagsStorage() const { return m_flags.empty() ? &m_dummyFlag : m_flags.data(); }

  // Value-initialised, so every field the constructor does not set starts as zero.
  Zil_Tensor_t m_record{};
  std::vector<uint32_t> m_dims;
  uint32_t m_dummyDim = 0;
  Pointer m_dimensionsMode = Pointer::Auto;
  std::vector<uint8_t> m_flags;
  uint8_t m_dummyFlag = 0;
  bool m_hasFlags = false;
  std::vector<unsigned char> m_data;
  bool m_hasData = false;
  uint32_t m_dataSize = 0;
  bool m_dataSizeSet = false;
};

// Shorthand for table rows.
inline TensorBuilder t(uint32_t id, std::vector<uint32_t> dims,
                       Zil_DataType_t dataType = ZIL_DATATYPE_FLOAT_32) {
  return TensorBuilder(id, std::move(dims), dataType);
}

// One op config: version 1, named "op", package "pkg". Tensors and parameters keep their order.
class OpConfigBuilder {
 public:
  // A nullopt op type becomes a null opType pointer in the record; the same holds for name() and
  // packageName().
  explicit OpConfigBuilder(std::optional<std::string> opType) : m_opType(std::move(opType)) {}

  OpConfigBuilder& version(uint32_t version) {
    m_version = version;
    return *this;
  }
  OpConfigBuilder& name(std::optional<std::string> name) {
    m_name = std::move(name);
    return *this;
  }
  OpConfigBuilder& packageName(std::optional<std::string> packageName) {
    m_packageName = std::move(packageName);
    return *this;
  }
  // Stores a copy of the builder, so later changes to the caller's builder do not reach this
  // config. A deque keeps existing elements at their addresses on push_back, so pointers into
  // earlier tensors, such as to m_dummyDim, stay valid.
  OpConfigBuilder& input(const TensorBuilder& tensor) {
    m_inputs.push_back(tensor);
    return *this;
  }
  OpConfigBuilder& output(const TensorBuilder& tensor) {
    m_outputs.push_back(tensor);
    return *this;
  }
  // Counts that disagree with the arrays: the array pointer is null.
  OpConfigBuilder& nullInputs(uint32_t count) {
    m_nullInputs = count;
    return *this;
  }
  OpConfigBuilder& nullOutputs(uint32_t count) {
    m_nullOutputs = count;
    return *this;
  }
  OpConfigBuilder& nullParams(uint32_t count) {
    m_nullParams = count;
    return *this;
  }

  OpConfigBuilder& scalarU32(const std::string& name, uint32_t value) {
    // The union is zeroed first, so bytes beyond the member that is set are 0.
    Zil_ScalarValue_t v{};
    v.uint32Value = value;
    return scalar(name, ZIL_DATATYPE_UINT_32, v);
  }
  OpConfigBuilder& scalarI32(const std::string& name, int32_t value) {
    Zil_ScalarValue_t v{};
    v.int32Value = value;
    return scalar(name, ZIL_DATATYPE_INT_32, v);
  }
  OpConfigBuilder& scalarBool(const std::string& name, bool value) {
    Zil_ScalarValue_t v{};
    v.bool8Value = value ? 1 : 0;
    return scalar(name, ZIL_DATATYPE_BOOL_8, v);
  }
  OpConfigBuilder& scalarF32(const std::string& name, float value) {
    Zil_ScalarValue_t v{};
    v.floatValue = value;
    return scalar(name, ZIL_DATATYPE_FLOAT_32, v);
  }
  // The optional name lets a test give a parameter a null name pointer.
  OpConfigBuilder& scalar(const std::optional<std::string>& name, Zil_DataType_t dataType,
                          Zil_ScalarValue_t value) {
    Param param;
    param.name = name;
    param.record.paramType = ZIL_PARAMTYPE_SCALAR;
    param.record.scalarParam.dataType = dataType;
    param.record.scalarParam.value = value;
    m_params.push_back(std::move(param));
    return *this;
  }
  OpConfigBuilder& tensorParam(const std::optional<std::string>& name,
                               const TensorBuilder& tensor) {
    Param param;
    param.name = name;
    param.record.paramType = ZIL_PARAMTYPE_TENSOR;
    // The tensor is copied now; its record is produced only in get().
    param.tensor = tensor;
    m_params.push_back(std::move(param));
    return *this;
  }
  // A UINT_32 tensor parameter holding `values` with the given dimensions.
  OpConfigBuilder& tensorParamU32(const std::string& name, std::vector<uint32_t> dims,
                                  const std::vector<uint32_t>& values) {
    // Id 0 and STATIC type, with the data size equal to 4 bytes per value.
    return tensorParam(name, TensorBuilder(0, std::move(dims), ZIL_DATATYPE_UINT_32)
                                 .type(ZIL_TENSOR_TYPE_STATIC)
                                 .data(values));
  }

  // The record; rebuilt on every call, valid while the builder lives.
  const Zil_OpConfig_t* get() {
    // Every array is rebuilt from the builders on each call. A record from an earlier call must
    // not be used after the next one, because the arrays it points to are replaced.
    m_inputRecords = records(m_inputs);
    m_outputRecords = records(m_outputs);
    m_paramRecords.clear();
    for (Param& param : m_params) {
      Zil_Param_t record = param.record;
      // The name pointer refers to the string held in the deque element, which lives as long as
      // the builder.
      record.name = param.name ? param.name->c_str() : nullptr;
      // The tensor record is filled in only for parameters added with tensorParam.
      if (param.tensor) record.tensorParam = param.tensor->record();
      m_paramRecords.push_back(record);
    }
    // Reset first, so no field from an earlier call carries over.
    m_record = Zil_OpConfig_t{};
    m_record.version = m_version;
    m_record.name = m_name ? m_name->c_str() : nullptr;
    m_record.packageName = m_packageName ? m_packageName->c_str() : nullptr;
    m_record.opType = m_opType ? m_opType->c_str() : nullptr;
    fill(m_record.numInputs, m_record.inputs, m_inputRecords, m_nullInputs);
    fill(m_record.numOutputs, m_record.outputs, m_outputRecords, m_nullOutputs);
    fill(m_record.numParams, m_record.params, m_paramRecords, m_nullParams);
    return &m_record;
  }

 private:
  struct Param {
    std::optional<std::string> name;
    Zil_Param_t record{};
    std::optional<TensorBuilder> tensor;
  };

  static std::vector<Zil_Tensor_t> records(const std::deque<TensorBuilder>& tensors) {
    std::vector<Zil_Tensor_t> result;
    for (const TensorBuilder& tensor : tensors) result.push_back(tensor.record());
    return result;
  }

  // Given a null count, sets that count and a null array. Otherwise it uses the record count, with
  // a null array when there are none; for example, two records give count 2 and records.data().
  template <class T>
  static void fill(uint32_t& count, T*& array, std::vector<T>& records,
                   std::optional<uint32_t> nullCount) {
    if (nullCount) {
      count = *nullCount;
      array = nullptr;
    } else {
      count = static_cast<uint32_t>(records.size());
      array = records.empty() ? nullptr : records.data();
    }
  }

  std::optional<std::string> m_opType;
  std::optional<std::string> m_name = std::string("op");
  std::optional<std::string> m_packageName = std::string("pkg");
  uint32_t m_version = ZIL_OP_CONFIG_VERSION_1;
  std::deque<TensorBuilder> m_inputs;
  std::deque<TensorBuilder> m_outputs;
  std::deque<Param> m_params;
  std::optional<uint32_t> m_nullInputs;
  std::optional<uint32_t> m_nullOutputs;
  std::optional<uint32_t> m_nullParams;
  // These arrays are members because the returned record points into them.
  std::vector<Zil_Tensor_t> m_inputRecords;
  std::vector<Zil_Tensor_t> m_outputRecords;
  std::vector<Zil_Param_t> m_paramRecords;
  Zil_OpConfig_t m_record{};
};

}  // namespace validation_test
