// Encoding records of tensor quantization: the scale/offset encoding and the per-axis, block,
// LPBQ block, vector and microscaling records built on it. All are plain values with public
// fields; callers fill them directly. IrQuantizationInfo (ir/IrQuantizationInfo.hpp) holds one
// of each and says which one is meaningful.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "zil/ZilTypes.hpp"

namespace modeltools {

// One scale/offset encoding.
struct IrQuantizationEncodingInfo {
  uint32_t bw = 0;
  float min = 0.0f;
  float max = 0.0f;
  float scale = 0.0f;
  double offset = 0.0;
  bool is_symmetric = false;
  bool is_fixed_point = true;
  Zil_QuantizationEncodingMapping_t mapping = ZIL_QUANTIZATION_ENCODING_MAPPING_STANDARD_SYMMETRIC;

  IrQuantizationEncodingInfo() = default;
  IrQuantizationEncodingInfo(uint32_t bw, float min, float max);
  IrQuantizationEncodingInfo(uint32_t bw, float min, float max, float scale, double offset,
                             bool isSymmetric, bool isFixedPoint);

  // Schema 0 (signed symmetric) and 4 shift the offset by 2^(bw-1); schema 0 then forces it to
  // 0, warning on stdout when the shifted offset was not already 0. Other schemas do nothing.
  // Throws std::invalid_argument for a bit width outside 1..64 under schema 0 or 4.
  void adjustOffset(const std::string& tensorName, int32_t schema);

  bool operator==(const IrQuantizationEncodingInfo&) const = default;
};

// One encoding per index of `axis`.
struct IrAxisQuantizationEncodingInfo {
  int32_t axis = 0;
  std::vector<IrQuantizationEncodingInfo> encInfos;

  // Only the signed symmetric schema (0) is accepted; every encoding is adjusted with it.
  void adjustOffset(const std::string& tensorName, int32_t schema);

  bool operator==(const IrAxisQuantizationEncodingInfo&) const = default;
};

// Block quantization.
struct IrBQEncodingInfo {
  int32_t axis = 0;
  int32_t blockAxis = 0;
  uint32_t blockSize = 0;
  std::vector<IrQuantizationEncodingInfo> encInfos;

  bool operator==(const IrBQEncodingInfo&) const = default;
};

// LPBQ block quantization with expanded block scales.
struct IrLPBQEncodingInfo {
  int32_t axis = 0;
  int32_t blockAxis = 0;
  std::vector<IrQuantizationEncodingInfo> encInfos;
  uint32_t numBlocksPerAxis = 0;
  uint32_t blockSize = 0;
  uint8_t blockScaleBitwidth = 0;
  std::vector<uint8_t> blocksScale8;
  std::vector<uint16_t> blocksScale16;

  // Only the signed symmetric schema (0) is accepted; every encoding is adjusted with it.
  void adjustOffset(const std::string& tensorName, int32_t schema);

  bool operator==(const IrLPBQEncodingInfo&) const = default;
};

// Vector quantization.
struct IrVectorEncodingInfo {
  int32_t axis = 0;
  std::vector<IrQuantizationEncodingInfo> encInfos;
  uint32_t rowsPerBlock = 0;
  uint32_t columnsPerBlock = 0;
  int8_t rowAxis = 0;
  int8_t columnAxis = 0;
  uint8_t vectorDimension = 0;
  uint8_t vectorStride = 0;
  uint8_t indexBitwidth = 0;

  // Only the signed symmetric schema (0) is accepted; every encoding is adjusted with it.
  void adjustOffset(const std::string& tensorName, int32_t schema);

  bool operator==(const IrVectorEncodingInfo&) const = default;
};

// Microscaling (MX) encoding with shared block scales.
struct IrMicroscalingEncodingInfo {
  Zil_FloatEncoding_t valueEncoding = ZIL_FLOAT_ENCODING_UNDEFINED;
  uint32_t blockRank = 0;
  std::vector<uint32_t> blockDimensions;
  uint32_t blockCount = 0;
  Zil_DataType_t scaleDataType = ZIL_DATATYPE_UNDEFINED;
  std::vector<uint8_t> blockScales8;
  std::vector<float> blockScalesFloat;

  bool operator==(const IrMicroscalingEncodingInfo&) const = default;
};

// Text forms. The per-axis record has none of its own (IrQuantizationInfo writes its list).
std::ostream& operator<<(std::ostream& os, const IrQuantizationEncodingInfo& e);
std::ostream& operator<<(std::ostream& os, const IrBQEncodingInfo& b);
std::ostream& operator<<(std::ostream& os, const IrLPBQEncodingInfo& l);
std::ostream& operator<<(std::ostream& os, const IrVectorEncodingInfo& v);
std::ostream& operator<<(std::ostream& os, const IrMicroscalingEncodingInfo& m);

// Writes one entry per encoding: indent, "[i]: " and the encoding's line.
void printEncodingList(std::ostream& os, const std::vector<IrQuantizationEncodingInfo>& encInfos,
                       const char* indent);

}  // namespace modeltools
