// Constant data kept in an external file: where it lies, and how it is read.
//
// File format: the range [offset, offset + length) holds the elements back to back in the
// machine's native byte order, without header or padding. For a tensor of data type
// ZIL_DATATYPE_FLOAT_16 the range holds 32-bit IEEE floats (four bytes per element), converted to
// half precision when the tensor loads them; for every other data type it holds the elements in
// the tensor's own type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zil/ZilTypes.hpp"

namespace modeltools {

struct ExternalDataInfo {
  std::string path;
  uint64_t offset = 0;
  uint64_t length = 0;
  std::vector<uint64_t> dims;
  Zil_DataType_t dataType = static_cast<Zil_DataType_t>(0);

  // Complete records (a path, a non-zero length and dims) identify their data by themselves.
  bool isComplete() const { return !path.empty() && length != 0 && !dims.empty(); }

  bool operator==(const ExternalDataInfo& other) const = default;
};

// Reads the record's byte range into a new buffer of `length` bytes that the caller owns.
// Throws std::runtime_error "Failed to open the file: <path>" when the path names no readable
// regular file, "Failed to seek to offset in the file." when the offset cannot be reached, and
// "Failed to read the file." when the range does not lie within the file or the read fails. The
// file's size is checked before anything is allocated.
std::unique_ptr<uint8_t[]> readExternalData(const ExternalDataInfo& info);

// Number of bytes a tensor of data type tensorDataType holds once the record's range is loaded:
// length / 4 * 2 for ZIL_DATATYPE_FLOAT_16 (trailing bytes past a whole float are ignored),
// otherwise length.
uint64_t loadedExternalByteCount(const ExternalDataInfo& info, Zil_DataType_t tensorDataType);

// Reads the range as readExternalData does and, for ZIL_DATATYPE_FLOAT_16 tensors, converts the
// file's 32-bit floats to half precision. The result holds loadedExternalByteCount bytes.
std::unique_ptr<uint8_t[]> loadExternalData(const ExternalDataInfo& info,
                                            Zil_DataType_t tensorDataType);

// IEEE 754 binary32 to binary16 bits: round to nearest, ties to even; magnitudes of 65520 and
// above become infinity; results below the normal range become subnormals or signed zero; every
// NaN becomes 0x7E00 with the input's sign.
uint16_t float32ToFloat16Bits(float value);

}  // namespace modeltools
