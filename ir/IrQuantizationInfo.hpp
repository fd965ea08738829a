// A tensor's quantization: the encoding kind, a few flags and one record per encoding family,
// of which only the one that the kind names (the active record) is meaningful.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "ir/IrQuantizationEncodings.hpp"
#include "zil/ZilTypes.hpp"

namespace modeltools {

class IrTensor;
struct IrQuantizationInfo;

// Equality of the index tensors of two array-of records: both empty or the same tensor object
// are equal, exactly one empty is unequal; two distinct tensors are compared by the tensor
// module's own equality. A pair met again while its own comparison is under way (index tensors
// whose encodings lead back to each other) counts as equal, so cycles end.
bool tensorsEqual(const std::shared_ptr<IrTensor>& a, const std::shared_ptr<IrTensor>& b);

// An array of nested quantization infos selected by an index tensor. Copying copies the
// elements and shares the index tensor.
struct IrArrayOfEncodingInfo {
  Zil_QuantizationEncoding_t quantizationEncoding = ZIL_QUANTIZATION_ENCODING_UNDEFINED;
  std::vector<IrQuantizationInfo> vectorElements;
  std::shared_ptr<IrTensor> indexTensor;

  IrArrayOfEncodingInfo();
  IrArrayOfEncodingInfo(const IrArrayOfEncodingInfo&);
  IrArrayOfEncodingInfo(IrArrayOfEncodingInfo&&) noexcept;
  IrArrayOfEncodingInfo& operator=(const IrArrayOfEncodingInfo&);
  IrArrayOfEncodingInfo& operator=(IrArrayOfEncodingInfo&&) noexcept;
  ~IrArrayOfEncodingInfo();

  // Adjusts every element in order, as IrQuantizationInfo::adjustOffset does.
  void adjustOffset(const std::string& tensorName, int32_t schema);

  bool operator==(const IrArrayOfEncodingInfo& other) const;
};

struct IrQuantizationInfo {
  Zil_QuantizationEncoding_t type = ZIL_QUANTIZATION_ENCODING_UNDEFINED;
  bool overridden = false;
  Zil_Definition_t zilDefinition = ZIL_DEFINITION_UNDEFINED;
  // Data type of the quantized values (array-of and microscaling encodings).
  Zil_DataType_t dataType = ZIL_DATATYPE_UNDEFINED;
  IrQuantizationEncodingInfo encInfo;
  IrAxisQuantizationEncodingInfo axisEncInfo;
  IrBQEncodingInfo bqEncInfo;
  IrLPBQEncodingInfo lpbqEncInfo;
  IrVectorEncodingInfo vectorEncInfo;
  IrArrayOfEncodingInfo arrayOfEncInfo;
  IrMicroscalingEncodingInfo microScalingEncInfo;

  IrQuantizationInfo() = default;
  // Each stores the record, chooses the kind from it and marks the encoding defined.
  explicit IrQuantizationInfo(const IrQuantizationEncodingInfo& e);
  explicit IrQuantizationInfo(const IrAxisQuantizationEncodingInfo& a);
  explicit IrQuantizationInfo(const IrBQEncodingInfo& b);
  explicit IrQuantizationInfo(const IrLPBQEncodingInfo& l);
  explicit IrQuantizationInfo(const IrVectorEncodingInfo& v);
  explicit IrQuantizationInfo(const IrArrayOfEncodingInfo& arr);
  explicit IrQuantizationInfo(const IrMicroscalingEncodingInfo& m);

  // Copying takes the kind, the flags and the active record; every other record of the target
  // returns to its default. A kind without an active record copies no record and resets none,
  // so a copy-constructed info of such a kind has default records.
  IrQuantizationInfo(const IrQuantizationInfo& other);
  IrQuantizationInfo(IrQuantizationInfo&& other) noexcept;
  IrQuantizationInfo& operator=(const IrQuantizationInfo& other);
  IrQuantizationInfo& operator=(IrQuantizationInfo&& other) noexcept;
  ~IrQuantizationInfo() = default;

  // Calls fn on every scale/offset encoding of the active record. An undefined kind visits
  // encInfo only when includeUndefined is set; microscaling visits nothing; array-of visits its
  // elements in order. Kinds without records throw std::runtime_error.
  void forAllEncInfos(std::function<void(IrQuantizationEncodingInfo&)> fn, bool includeUndefined);

  // Rewrites the offsets of the active record for the given schema (0: signed symmetric).
  // Throws std::invalid_argument for kinds without an offset rule.
  void adjustOffset(const std::string& tensorName, int32_t schema);

  // Equal kind, flags, data type and definition, then equal active records. Kinds without an
  // active record compare those header fields alone.
  bool operator==(const IrQuantizationInfo& other) const;

  // Every field of every record, the inactive ones included, holds its default value (floats
  // bit for bit, so that -0 and not-a-number count as written): nothing was ever written, or
  // what was written is gone again.
  bool isDefault() const;

 private:
  template <typename Src>
  void assignFrom(Src&& other);
};

std::ostream& operator<<(std::ostream& os, const IrArrayOfEncodingInfo& arr);
std::ostream& operator<<(std::ostream& os, const IrQuantizationInfo& info);

}  // namespace modeltools
