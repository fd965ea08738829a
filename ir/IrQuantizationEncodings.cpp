/*
 * Implements offset adjustment and text output for the quantization encoding records. The scalar
 * encoding's adjustOffset does the arithmetic; the per-axis, LPBQ and vector records share one
 * helper that first demands the signed symmetric schema and then runs the scalar adjustment over
 * their list in order. All output goes through one scalar line format, which printEncodingList
 * reuses for every record that holds a list, with block-scale tables appended for LPBQ.
 */
#include "ir/IrQuantizationEncodings.hpp"

#include <cmath>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "platform/EnumNames.hpp"

namespace modeltools {

namespace {

// Schema numbers that adjustOffset acts on; any other schema leaves a scalar encoding unchanged
// and makes the list records throw.
constexpr int32_t kSignedSymmetricSchema = 0;
constexpr int32_t kShiftOnlySchema = 4;

// Schema check of the records that carry one encoding per index of an axis, then every encoding
// adjusted in order under the signed symmetric schema.
void adjustAxisEncodings(const std::string& tensorName, int32_t schema,
                         std::vector<IrQuantizationEncodingInfo>& encInfos) {
  // The check comes before any element changes, so a rejected schema leaves the whole list
  // untouched.
  if (schema != kSignedSymmetricSchema) {
    std::ostringstream msg;
    msg << "adjustOffset: Tensor " << tensorName
        << " has per axis encodings, but the schema is not SIGNED SYMMETRIC. Current schema is: "
        << schema;
    throw std::invalid_argument(msg.str());
  }
  // An element whose bit width is outside 1..64 throws mid-loop, after the earlier elements have
  // already been shifted.
  for (auto& e : encInfos) e.adjustOffset(tensorName, kSignedSymmetricSchema);
}

template <typename T>
void printBlockScales(std::ostream& os, const char* title, const std::vector<T>& scales) {
  // An empty table writes nothing, not even its title.
  if (scales.empty()) return;
  os << title << '\n';
  for (size_t i = 0; i < scales.size(); ++i) {
    // The cast makes uint8_t scales print as digits rather than as a character; 16-bit scales are
    // widened the same way.
    os << "  [" << i << "]: " << static_cast<unsigned>(scales[i]) << '\n';
  }
}

}  // namespace

IrQuantizationEncodingInfo::IrQuantizationEncodingInfo(uint32_t bw, float min, float max)
    : bw(bw), min(min), max(max) {}

IrQuantizationEncodingInfo::IrQuantizationEncodingInfo(uint32_t bw, float min, float max,
                                                       float scale, double offset, bool isSymmetric,
                                                       bool isFixedPoint)
    : bw(bw),
      min(min),
      max(max),
      scale(scale),
      offset(offset),
      is_symmetric(isSymmetric),
      is_fixed_point(isFixedPoint) {}

void IrQuantizationEncodingInfo::adjustOffset(const std::string& tensorName, int32_t schema) {
  if (schema != kSignedSymmetricSchema && schema != kShiftOnlySchema) return;
  // Checked before the shift, so that ldexp below always gets an exponent in 0..63.
  if (bw < 1 || bw > 64) {
    std::ostringstream msg;
    msg << "adjustOffset: Tensor " << tensorName << " has bit width " << bw
        << ", but the offset can only be adjusted for bit widths 1 to 64";
    throw std::invalid_argument(msg.str());
  }
  // Adds 2^(bw-1). With bw 8, an offset of -128 becomes 0 and -127 becomes 1; under schema 4 the
  // shifted value is kept as is.
  offset = offset + std::ldexp(1.0, static_cast<int>(bw - 1));
  if (schema == kShiftOnlySchema) return;
  // Under schema 0, a shifted offset of 1 (from -127 at bw 8) is reported and replaced by 0, while
  // -128 reaches 0 silently.
  if (offset != 0.0) {
    std::cout << "adjustOffset: Tensor " << tensorName << " may have wrong signed offset " << offset
              << " of a signed symmetric schema. Correcting the offset!!!" << std::endl;
    offset = 0.0;
  }
}

void IrAxisQuantizationEncodingInfo::adjustOffset(const std::string& tensorName, int32_t schema) {
  adjustAxisEncodings(tensorName, schema, encInfos);
}

void IrLPBQEncodingInfo::adjustOffset(const std::string& tensorName, int32_t schema) {
  adjustAxisEncodings(tensorName, schema, encInfos);
}

void IrVectorEncodingInfo::adjustOffset(const std::string& tensorName, int32_t schema) {
  adjustAxisEncodings(tensorName, schema, encInfos);
}

// Ends with std::endl, so each encoding is one flushed line; printEncodingList depends on that to
// separate its entries.
std::ostream& operator<<(std::ostream& os, const IrQuantizationEncodingInfo& e) {
  os << "bw: " << e.bw << " min: " << e.min << " max: " << e.max << " scale: " << e.scale
     << " offset: " << e.offset << " mapping: " << quantizationEncodingMappingToEnumName(e.mapping)
     << std::endl;
  return os;
}

void printEncodingList(std::ostream& os, const std::vector<IrQuantizationEncodingInfo>& encInfos,
                       const char* indent) {
  // No separator is added between entries; each relies on the scalar operator's trailing newline.
  for (size_t i = 0; i < encInfos.size(); ++i) os << indent << "[" << i << "]: " << encInfos[i];
}

std::ostream& operator<<(std::ostream& os, const IrBQEncodingInfo& b) {
  os << "axis: " << b.axis << " blockAxis: " << b.blockAxis << " blockSize: " << b.blockSize
     << "encInfos:" << '\n';
  printEncodingList(os, b.encInfos, "  ");
  return os;
}

// The byte-wide fields are written as the byte itself (one character), not as digits.
std::ostream& operator<<(std::ostream& os, const IrLPBQEncodingInfo& l) {
  os << "axis: " << l.axis << " numBlocksPerAxis: " << l.numBlocksPerAxis
     << " blockSize: " << l.blockSize
     << " blockScaleBitwidth: " << static_cast<char>(l.blockScaleBitwidth) << "encInfos:" << '\n';
  printEncodingList(os, l.encInfos, "  ");
  printBlockScales(os, "blocksScale8:", l.blocksScale8);
  printBlockScales(os, "blocksScale16:", l.blocksScale16);
  return os;
}

std::ostream& operator<<(std::ostream& os, const IrVectorEncodingInfo& v) {
  os << "axis: " << v.axis << " rowsPerBlock: " << v.rowsPerBlock
     << " columnsPerBlock: " << v.columnsPerBlock << " rowAxis: " << static_cast<char>(v.rowAxis)
     << " columnAxis: " << static_cast<char>(v.columnAxis)
     << " vectorDimension: " << static_cast<char>(v.vectorDimension)
     << " vectorStride: " << static_cast<char>(v.vectorStride)
     << " indexBitwidth: " << static_cast<char>(v.indexBitwidth);
  printEncodingList(os, v.encInfos, "  ");
  return os;
}

std::ostream& operator<<(std::ostream& os, const IrMicroscalingEncodingInfo& m) {
  os << "valueEncoding: " << static_cast<int32_t>(m.valueEncoding) << " blockRank: " << m.blockRank
     << " blockCount: " << m.blockCount
     << " scaleDataType: " << static_cast<int32_t>(m.scaleDataType) << '\n';
  return os;
}

}  // namespace modeltools
