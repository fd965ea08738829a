// PyGraphApi: quantization records from the converter's encoding dictionaries, one reader per
// encoding family.
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ir/IrAttribute.hpp"
#include "platform/EnumNames.hpp"
#include "python/converter/PyDictReading.hpp"
#include "python/converter/PyGraphApi.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

using FloatValues = PyGraphApi::FloatValues;
using DoubleValues = PyGraphApi::DoubleValues;
using BoolValues = py::array_t<bool, py::array::c_style | py::array::forcecast>;
using IntValues = py::array_t<int32_t, py::array::c_style | py::array::forcecast>;

// Array-of records nest through "vector_elements"; deeper nesting is refused.
constexpr int kMaxArrayOfNesting = 16;

// One value array of the dictionary: the given values, or [0] when the key is absent.
template <typename Values>
struct ValueArray {
  // The dictionary key, kept for the count error text.
  const char* key;
  bool present = false;
  Values values;

  // An absent key becomes a one-element array holding 0, so at() and count() work the same either
  // way. A present value is force-cast, so a scalar becomes a size-1 array and a list keeps its
  // elements.
  ValueArray(const py::dict& dict, const char* key) : key(key) {
    const py::handle given = lookup(dict, key);
    present = static_cast<bool>(given);
    values = present ? Values(py::reinterpret_borrow<py::object>(given)) : Values(1);
    if (!present) values.mutable_at(0) = 0;
  }
  size_t count() const { return static_cast<size_t>(values.size()); }
  // Element i of a present array, element 0 of an absent one.
  auto at(size_t i) const { return values.data()[present ? i : 0]; }
  // A present array must hold an element for each of the n encodings read from it.
  void requireCount(size_t n, const char* method) const {
    // Example: "scale" with 3 elements when n is 4 throws. An absent array always passes, since
    // at() repeats its single 0 for every index.
    if (present && count() < n) {
      throwError(method, "The \"", key, "\" array holds ", count(), " elements but ", n,
                 " are needed");
    }
  }
};

// The keys every family but array-of reads.
struct CommonKeys {
  // Bit width from the required "bw"; it selects the BW_ variants below 8 and the half range of
  // the symmetry checks.
  int32_t bw = 0;
  bool isSymmetric = false;
  bool isFixedPoint = true;
  ValueArray<FloatValues> min, max, scale;
  ValueArray<DoubleValues> offset;

  // "bw" raises KeyError when missing. "is_symmetric" defaults to false and "is_fixed_point" to
  // true.
  explicit CommonKeys(const py::dict& dict)
      : bw(required(dict, "bw").cast<int32_t>()),
        isSymmetric(readSymmetric(dict)),
        isFixedPoint(readFixedPoint(dict)),
        min(dict, "min"),
        max(dict, "max"),
        scale(dict, "scale"),
        offset(dict, "offset") {}

  // The number of encodings of the several-encoding families.
  size_t encodingCount() const { return std::max(min.count(), scale.count()); }
  // n encodings need n values in each present array; absent arrays supply 0 for every index.
  void requireCounts(size_t n, const char* method) const {
    min.requireCount(n, method);
    max.requireCount(n, method);
    scale.requireCount(n, method);
    offset.requireCount(n, method);
  }
  IrQuantizationEncodingInfo encoding(size_t i, double offsetValue, bool symmetric) const {
    // min, max and scale come from float32 arrays and the offset from float64, so the offset keeps
    // double precision until the record is built.
    IrQuantizationEncodingInfo e(static_cast<uint32_t>(bw), min.at(i), max.at(i), scale.at(i),
                                 offsetValue, symmetric, isFixedPoint);
    return e;
  }

 private:
  // A bool, Python's or NumPy's; anything else counts as false.
  static bool readSymmetric(const py::dict& dict) {
    const py::handle value = lookup(dict, "is_symmetric");
    // A non-bool "is_symmetric", such as a per-encoding array, reads as false here; perAxis reads
    // that array itself.
    return value && isBoolLike(value) && strictCast<bool>(value);
  }
  static bool readFixedPoint(const py::dict& dict) {
    const py::handle value = lookup(dict, "is_fixed_point");
    // Unlike "is_symmetric", a present non-bool "is_fixed_point" raises the cast error.
    return value ? strictCast<bool>(value) : true;
  }
};

double powerOfTwo(int64_t exponent) {
  // Clamping the exponent to ±2000 keeps the int conversion in range; ldexp then gives 0 or
  // infinity at the extremes. Example: bw 8 gives powerOfTwo(7) = 128.
  return std::ldexp(1.0, static_cast<int>(std::clamp<int64_t>(exponent, -2000, 2000)));
}

template <typename T>
T requiredAs(const py::dict& dict, const char* key) {
  return required(dict, key).cast<T>();
}

// Checks presence only; the value is converted later, where it may still raise a cast error.
void requireKey(const py::dict& dict, const char* key, const char* method, const char* text) {
  if (!lookup(dict, key)) throwError(method, text);
}

IrQuantizationInfo withHeader(IrQuantizationInfo info, Zil_QuantizationEncoding_t type,
                              bool overridden) {
  info.type = type;
  info.overridden = overridden;
  return info;
}

IrQuantizationInfo perTensor(const CommonKeys& keys, bool overridden) {
  keys.requireCounts(1, "fillQuantInfoForPerTensor");
  const IrQuantizationInfo info(keys.encoding(0, keys.offset.at(0), keys.isSymmetric));
  // bw 4 gives BW_SCALE_OFFSET, and bw 8 or more gives SCALE_OFFSET, whichever of the two enc_type
  // requested.
  return withHeader(info,
                    keys.bw < 8 ? ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET
                                : ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET,
                    overridden);
}

IrQuantizationInfo perAxis(const py::dict& dict, const CommonKeys& keys, bool overridden) {
  constexpr const char* kMethod = "fillQuantInfoForPerAxis";
  const ValueArray<DoubleValues> zeroPointShift(dict, "zero_point_shift");
  requireKey(dict, "axis", kMethod,
             "The axis info are needed in per_channel fakequant, but missed it!");
  // Without "mapping", the standard symmetric mapping is used, which also keeps bw below 8 on the
  // unmapped type.
  const auto mapping = lookup(dict, "mapping")
                           ? requiredAs<Zil_QuantizationEncodingMapping_t>(dict, "mapping")
                           : ZIL_QUANTIZATION_ENCODING_MAPPING_STANDARD_SYMMETRIC;
  // Example: 4 scales with "min" absent (count 1) gives n = 4.
  const size_t n = keys.encodingCount();
  keys.requireCounts(n, kMethod);
  // "zero_point_shift" is applied only under the exclude-zero mapping; otherwise it is ignored
  // even when present.
  const bool shifted = mapping == ZIL_QUANTIZATION_ENCODING_MAPPING_LINEAR_SYMMETRIC_EXCLUDE_ZERO &&
                       zeroPointShift.present;
  if (shifted) zeroPointShift.requireCount(n, kMethod);

  // Per-encoding symmetric flags when "is_symmetric" is an array.
  const py::handle symmetricValue = lookup(dict, "is_symmetric");
  BoolValues flags;
  bool perEncodingFlags = false;
  // A Python or NumPy bool keeps the shared flag. Anything else is read as an array, which must
  // hold 1 or n elements unless it is 0-d.
  if (symmetricValue && !isBoolLike(symmetricValue)) {
    flags = BoolValues(py::reinterpret_borrow<py::object>(symmetricValue));
    const auto count = static_cast<size_t>(flags.size());
    if (flags.ndim() >= 1 && count != 1 && count != n) {
      throwError(kMethod,
                 "Invalid is_symmetric. The number of is_symmetric elements should be 1 or match "
                 "the number of encodings!");
    }
    perEncodingFlags = true;
  }
  const auto symmetricAt = [&](size_t i) {
    if (!perEncodingFlags) return keys.isSymmetric;
    // A 0-d or single-element array gives its one flag to every encoding.
    return flags.data()[flags.ndim() == 0 || flags.size() == 1 ? 0 : i];
  };

  const double half = powerOfTwo(static_cast<int64_t>(keys.bw) - 1);
  IrAxisQuantizationEncodingInfo record;
  for (size_t i = 0; i < n; ++i) {
    double offset = keys.offset.at(i);
    if (shifted) offset += zeroPointShift.at(i);
    const bool symmetric = symmetricAt(i);
    // Example with bw 8 (half = 128): a symmetric encoding passes with offset 0, -128 or -127, or
    // with any offset under the exclude-zero mapping; offset 5 throws. Asymmetric encodings are
    // not checked.
    if (symmetric && offset != 0 && offset != -half &&
        mapping != ZIL_QUANTIZATION_ENCODING_MAPPING_LINEAR_SYMMETRIC_EXCLUDE_ZERO &&
        offset != 1 - half) {
      throwError(kMethod,
                 "Axis quantization is required to be symmmetric. Ensure all encodings are "
                 "symmetrically quantized w/offsets of 0 or 2^bw-1 or 2^(bw-1)-1");
    }
    IrQuantizationEncodingInfo e = keys.encoding(i, offset, symmetric);
    e.mapping = mapping;
    record.encInfos.push_back(e);
  }
  // Presence was checked above, so only a value of the wrong kind can fail here.
  record.axis = requiredAs<int32_t>(dict, "axis");
  Zil_QuantizationEncoding_t type = ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET;
  // With bw 8 or more the type is AXIS_SCALE_OFFSET whatever the mapping.
  if (keys.bw < 8) {
    type = mapping != ZIL_QUANTIZATION_ENCODING_MAPPING_STANDARD_SYMMETRIC
               ? ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED
               : ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET;
  }
  return withHeader(IrQuantizationInfo(record), type, overridden);
}

// True for whole numbers within the int32 range: 3.0 passes, 0.5 and 3e10 do not.
bool isIntegral(double value) {
  return value == std::trunc(value) && value >= std::numeric_limits<int32_t>::min() &&
         value <= std::numeric_limits<int32_t>::max();
}

IrQuantizationInfo block(const py::dict& dict, const CommonKeys& keys) {
  constexpr const char* kMethod = "fillQuantInfoForBQ";
  requireKey(dict, "axis", kMethod, "The axis info are needed in BQ, but missed it!");
  requireKey(dict, "block_axis", kMethod, "The block axis info are needed in BQ, but missed it!");
  const size_t n = keys.encodingCount();
  keys.requireCounts(n, kMethod);
  IrBQEncodingInfo record;
  bool integral = true;
  for (size_t i = 0; i < n; ++i) {
    record.encInfos.push_back(keys.encoding(i, keys.offset.at(i), keys.isSymmetric));
    // One offset that is not integral, such as 0.5, makes the record BW_FLOAT_BLOCK; with no
    // encodings it stays BLOCK.
    integral = integral && isIntegral(keys.offset.at(i));
  }
  record.axis = requiredAs<int32_t>(dict, "axis");
  record.blockAxis = requiredAs<int32_t>(dict, "block_axis");
  record.blockSize = requiredAs<uint32_t>(dict, "block_size");
  return withHeader(
      IrQuantizationInfo(record),
      integral ? ZIL_QUANTIZATION_ENCODING_BLOCK : ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK, true);
}

// The offset truncated to a signed 32-bit integer (saturating; NaN gives nullopt).
std::optional<double> truncatedOffset(double offset) {
  // Example: -7.9 gives -7, and 1e12 saturates to 2147483647.
  if (std::isnan(offset)) return std::nullopt;
  return std::clamp(std::trunc(offset), static_cast<double>(std::numeric_limits<int32_t>::min()),
                    static_cast<double>(std::numeric_limits<int32_t>::max()));
}

IrQuantizationInfo blockwiseExpansion(const py::dict& dict, const CommonKeys& keys) {
  constexpr const char* kMethod = "fillQuantInfoForLPBQ";
  constexpr const char* kSymmetricText =
      "LPBQ quantization is required to be symmmetric. Ensure all encodings are symmetrically "
      "quantized w/offsets of 0 or 2^bw-1";
  const auto compressedBw = requiredAs<int32_t>(dict, "compressed_bw");
  requireKey(dict, "axis", kMethod, "The axis info are needed in LPBQ, but missed it!");
  requireKey(dict, "block_axis", kMethod, "The block axis info are needed in LPBQ, but missed it!");
  const size_t n = keys.encodingCount();
  // Symmetry is demanded only when there is at least one encoding.
  if (n > 0 && !keys.isSymmetric) throwError(kMethod, kSymmetricText);
  keys.requireCounts(n, kMethod);
  const double half = powerOfTwo(static_cast<int64_t>(keys.bw) - 1);
  const double compressedHalf = powerOfTwo(static_cast<int64_t>(compressedBw) - 1);
  IrLPBQEncodingInfo record;
  for (size_t i = 0; i < n; ++i) {
    const auto offset = truncatedOffset(keys.offset.at(i));
    // Example with bw 8 and compressed_bw 4: offsets 0, -128 or -8 pass after truncation, so
    // -127.5 becomes -127 and fails. The stored offset is 0 in every case.
    if (!offset || (*offset != 0 && *offset != -half && *offset != -compressedHalf)) {
      throwError(kMethod, kSymmetricText);
    }
    record.encInfos.push_back(keys.encoding(i, 0.0, keys.isSymmetric));
  }
  const IntValues scales(required(dict, "per_block_int_scale"));
  for (py::ssize_t i = 0; i < scales.size(); ++i) {
    // "per_block_int_scale" is required for every bw, but its values are kept only for bw 8 or 16,
    // narrowed by unsigned conversion.
    if (keys.bw == 8) record.blocksScale8.push_back(static_cast<uint8_t>(scales.data()[i]));
    if (keys.bw == 16) record.blocksScale16.push_back(static_cast<uint16_t>(scales.data()[i]));
  }
  record.axis = requiredAs<int32_t>(dict, "axis");
  record.blockAxis = requiredAs<int32_t>(dict, "block_axis");
  record.blockSize = requiredAs<uint32_t>(dict, "block_size");
  // Example: 10 block scales over 4 encodings gives ceil(2.5) = 3 blocks per axis; no encodings
  // gives 0.
  record.numBlocksPerAxis =
      n == 0 ? 0
             : static_cast<uint32_t>(
                   std::ceil(static_cast<float>(scales.size()) / static_cast<float>(n)));
  record.blockScaleBitwidth = static_cast<uint8_t>(compressedBw);
  IrQuantizationInfo info =
      withHeader(IrQuantizationInfo(record), ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION, true);
  // Among these families, only this one marks the record as defined.
  info.zilDefinition = ZIL_DEFINITION_DEFINED;
  return info;
}

IrQuantizationInfo vector(const py::dict& dict, const CommonKeys& keys, bool overridden) {
  constexpr const char* kMethod = "fillQuantInfoForVQ";
  constexpr const char* kSymmetricText =
      "Vector quantization is required to be symmmetric. Ensure all encodings are symmetrically "
      "quantized w/offsets of 0 or 2^bw-1";
  requireKey(dict, "axis", kMethod,
             "The axis info are needed in Vector quantization, but missed it!");
  const size_t n = keys.encodingCount();
  if (n > 0 && !keys.isSymmetric) throwError(kMethod, kSymmetricText);
  keys.requireCounts(n, kMethod);
  const double half = powerOfTwo(static_cast<int64_t>(keys.bw) - 1);
  IrVectorEncodingInfo record;
  for (size_t i = 0; i < n; ++i) {
    const double offset = keys.offset.at(i);
    // Only offsets 0 and -2^(bw-1) pass; bw 8 allows 0 and -128, and the stored offset is 0 either
    // way.
    if (offset != 0 && offset != -half) throwError(kMethod, kSymmetricText);
    record.encInfos.push_back(keys.encoding(i, 0.0, keys.isSymmetric));
  }
  record.axis = requiredAs<int32_t>(dict, "axis");
  record.rowsPerBlock = static_cast<uint32_t>(requiredAs<int32_t>(dict, "rows_per_block"));
  record.columnsPerBlock = static_cast<uint32_t>(requiredAs<int32_t>(dict, "cols_per_block"));
  // These three are read as int32 and keep only their low 8 bits.
  record.vectorDimension = static_cast<uint8_t>(requiredAs<int32_t>(dict, "vector_dim"));
  record.vectorStride = static_cast<uint8_t>(requiredAs<int32_t>(dict, "vector_stride"));
  record.indexBitwidth = static_cast<uint8_t>(requiredAs<int32_t>(dict, "index_bw"));
  return withHeader(IrQuantizationInfo(record), ZIL_QUANTIZATION_ENCODING_VECTOR, overridden);
}

IrQuantizationInfo microscaling(const py::dict& dict, bool overridden) {
  IrMicroscalingEncodingInfo record;
  record.valueEncoding = requiredAs<Zil_FloatEncoding_t>(dict, "value_encoding");
  record.blockRank = requiredAs<uint32_t>(dict, "block_rank");
  record.blockDimensions = requiredAs<std::vector<uint32_t>>(dict, "block_dimensions");
  record.blockCount = requiredAs<uint32_t>(dict, "block_count");
  record.scaleDataType = requiredAs<Zil_DataType_t>(dict, "scale_data_type");
  // Either scale list may be absent, and then stays as the record's default.
  if (lookup(dict, "block_scales_8")) {
    record.blockScales8 = requiredAs<std::vector<uint8_t>>(dict, "block_scales_8");
  }
  if (lookup(dict, "block_scales_float")) {
    record.blockScalesFloat = requiredAs<std::vector<float>>(dict, "block_scales_float");
  }
  return withHeader(IrQuantizationInfo(record), ZIL_QUANTIZATION_ENCODING_MICROSCALING, overridden);
}

}  // namespace

IrQuantizationInfo PyGraphApi::fillQuantInfo(const py::dict& dict) {
  return fillQuantInfo(dict, 0);
}

IrQuantizationInfo PyGraphApi::fillQuantInfo(const py::dict& dict, int depth) {
  // A present "overridden" must be a real bool; anything else raises the cast error.
  const bool overridden =
      lookup(dict, "overridden") ? strictCast<bool>(lookup(dict, "overridden")) : false;
  // A dictionary without "enc_type" is read as per-tensor scale/offset.
  const auto encType = lookup(dict, "enc_type")
                           ? requiredAs<Zil_QuantizationEncoding_t>(dict, "enc_type")
                           : ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET;
  IrQuantizationInfo info;
  if (encType == ZIL_QUANTIZATION_ENCODING_ARRAY_OF) {
    info = fillQuantInfoForArrayOf(dict, overridden, depth);
  } else {
    // CommonKeys is built for every family except array-of, microscaling included, so "bw" is
    // required and the count checks below apply to all of them.
    const CommonKeys keys(dict);
    if (keys.min.count() != keys.max.count()) {
      throwError("fillQuantInfo",
                 "Invalid min or max. The number of min/max elements should be equal!");
    }
    if (keys.scale.count() != keys.offset.count()) {
      throwError("fillQuantInfo",
                 "Invalid scale or offset. The number of scale/offset elements should be equal!");
    }
    // Example: min 4 with scale 1 and offset 1 passes, since offset holds one element; min 4 with
    // scale 3 and offset 3 throws.
    if (keys.min.count() > 1 && keys.offset.count() > 1 && keys.min.count() != keys.scale.count()) {
      throwError("fillQuantInfo",
                 "Invalid scale/offset or min/max. The number of scale/offset and min/max "
                 "elements should be equal!");
    }
    switch (encType) {
      case ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET:
      case ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET:
        info = perTensor(keys, overridden);
        break;
      case ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET:
      case ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET:
      case ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED:
        info = perAxis(dict, keys, overridden);
        break;
      case ZIL_QUANTIZATION_ENCODING_BLOCK:
      case ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK:
        info = block(dict, keys);
        break;
      case ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION:
        info = blockwiseExpansion(dict, keys);
        break;
      case ZIL_QUANTIZATION_ENCODING_VECTOR:
        info = vector(dict, keys, overridden);
        break;
      case ZIL_QUANTIZATION_ENCODING_MICROSCALING:
        info = microscaling(dict, overridden);
        break;
      default:
        throwError("fillQuantInfo", "Unhandled quantization type ",
                   quantizationEncodingToEnumName(encType));
    }
  }
  // A present "dtype" is set on every family, array-of included.
  if (lookup(dict, "dtype")) info.dataType = requiredAs<Zil_DataType_t>(dict, "dtype");
  return info;
}

IrQuantizationInfo PyGraphApi::fillQuantInfoForArrayOf(const py::dict& dict, bool overridden,
                                                       int depth) {
  IrArrayOfEncodingInfo record;
  record.quantizationEncoding = ZIL_QUANTIZATION_ENCODING_ARRAY_OF;
  if (const py::handle elements = lookup(dict, "vector_elements")) {
    // The top call uses depth 0 and each nesting adds one, so an array-of record at depth 16 that
    // has elements is refused.
    if (depth >= kMaxArrayOfNesting) {
      throwError("fillQuantInfoForArrayOf", "vector_elements nested deeper than ",
                 kMaxArrayOfNesting, " levels");
    }
    for (auto element : elements) {
      // Each element goes through the full fillQuantInfo, so elements may belong to any family.
      record.vectorElements.push_back(fillQuantInfo(asDict(element), depth + 1));
    }
  }
  const py::handle indexTensor = lookup(dict, "index_tensor");
  if (indexTensor && !indexTensor.is_none()) {
    // The name is looked up in this builder's graph at reading time, so a tensor that joins the
    // graph later is not linked.
    record.indexTensor = graph->getTensor(indexTensor.cast<std::string>());
  }
  return withHeader(IrQuantizationInfo(record), ZIL_QUANTIZATION_ENCODING_ARRAY_OF, overridden);
}

}  // namespace modeltools::irgraph_wrapper_api
