#include "ir/ExternalDataInfo.hpp"

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace modeltools {

namespace {

constexpr uint64_t kFileFloatBytes = 4;
constexpr uint64_t kHalfBytes = 2;

}  // namespace

std::unique_ptr<uint8_t[]> readExternalData(const ExternalDataInfo& info) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Only regular files are read: a directory cannot be read and a FIFO would block the caller.
  if (!fs::is_regular_file(info.path, ec)) {
    throw std::runtime_error("Failed to open the file: " + info.path);
  }
  std::ifstream in(info.path, std::ios::in | std::ios::binary);
  if (!in) {
    throw std::runtime_error("Failed to open the file: " + info.path);
  }
  const uint64_t fileSize = fs::file_size(info.path, ec);
  if (ec) {
    throw std::runtime_error("Failed to read the file.");
  }
  if (info.offset > static_cast<uint64_t>(std::numeric_limits<std::streamoff>::max()) ||
      !in.seekg(static_cast<std::streamoff>(info.offset), std::ios::beg)) {
    throw std::runtime_error("Failed to seek to offset in the file.");
  }
  // The whole range must lie within the file; checked before the buffer is allocated.
  if (info.length > fileSize || info.offset > fileSize - info.length) {
    throw std::runtime_error("Failed to read the file.");
  }
  auto buffer = std::make_unique_for_overwrite<uint8_t[]>(info.length);
  if (!in.read(reinterpret_cast<char*>(buffer.get()), static_cast<std::streamsize>(info.length)) ||
      static_cast<uint64_t>(in.gcount()) != info.length) {
    throw std::runtime_error("Failed to read the file.");
  }
  return buffer;
}

uint64_t loadedExternalByteCount(const ExternalDataInfo& info, Zil_DataType_t tensorDataType) {
  if (tensorDataType == ZIL_DATATYPE_FLOAT_16) {
    return info.length / kFileFloatBytes * kHalfBytes;
  }
  return info.length;
}

std::unique_ptr<uint8_t[]> loadExternalData(const ExternalDataInfo& info,
                                            Zil_DataType_t tensorDataType) {
  auto fileBytes = readExternalData(info);
  if (tensorDataType != ZIL_DATATYPE_FLOAT_16) {
    return fileBytes;
  }
  const uint64_t count = info.length / kFileFloatBytes;
  auto halves = std::make_unique_for_overwrite<uint8_t[]>(count * kHalfBytes);
  for (uint64_t i = 0; i < count; ++i) {
    float value;
    std::memcpy(&value, fileBytes.get() + i * kFileFloatBytes, sizeof value);
    const uint16_t half = float32ToFloat16Bits(value);
    std::memcpy(halves.get() + i * kHalfBytes, &half, sizeof half);
  }
  return halves;
}

uint16_t float32ToFloat16Bits(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const auto sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
  const uint32_t magnitude = bits & 0x7fffffffu;

  if (magnitude > 0x7f800000u) {  // not a number
    return sign | 0x7e00u;
  }
  if (magnitude >= 0x477ff000u) {  // 65520 and above round to infinity
    return sign | 0x7c00u;
  }
  if (magnitude >= 0x38800000u) {  // normal half range, from 2^-14
    // Rebias the exponent (127 - 15 = 112) and round away the 13 low mantissa bits.
    uint32_t rebiased = magnitude - 0x38000000u;
    rebiased += 0x0fffu + ((rebiased >> 13) & 1u);
    return sign | static_cast<uint16_t>(rebiased >> 13);
  }
  if (magnitude < 0x33000000u) {  // below 2^-25: rounds to zero
    return sign;
  }
  // Subnormal half: the value in units of 2^-24, rounded to nearest even.
  const uint32_t exponent = magnitude >> 23;
  const uint32_t mantissa = (magnitude & 0x7fffffu) | 0x800000u;
  const uint32_t shift = 126u - exponent;
  uint32_t quotient = mantissa >> shift;
  const uint32_t remainder = mantissa & ((1u << shift) - 1u);
  const uint32_t halfway = 1u << (shift - 1u);
  if (remainder > halfway || (remainder == halfway && (quotient & 1u))) {
    ++quotient;
  }
  return sign | static_cast<uint16_t>(quotient);
}

}  // namespace modeltools
