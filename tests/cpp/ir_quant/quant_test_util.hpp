// Shared builders for the quantization record tests.
#pragma once

#include <memory>

#include "ir/IrQuantizationInfo.hpp"

namespace quant_test {

using namespace modeltools;

// An index tensor handle for array-of records. The records only share and compare the pointer,
// never look inside it, so a handle that aliases a plain owner is enough; the owner's use count
// shows whether a record still holds the handle.
inline std::shared_ptr<IrTensor> tensorHandle(const std::shared_ptr<int>& owner) {
  return std::shared_ptr<IrTensor>(owner, reinterpret_cast<IrTensor*>(owner.get()));
}

inline IrQuantizationEncodingInfo enc(uint32_t bw, double offset = 0.0,
                                      Zil_QuantizationEncodingMapping_t mapping =
                                          ZIL_QUANTIZATION_ENCODING_MAPPING_STANDARD_SYMMETRIC) {
  IrQuantizationEncodingInfo e(bw, -1.0f, 1.0f, 0.5f, offset, false, true);
  e.mapping = mapping;
  return e;
}

// Gives q the kind `type` and fills every record with something other than its defaults. (Filled
// in place: returning the info by value would put it through the copy rules.)
inline void fillAll(IrQuantizationInfo& q, Zil_QuantizationEncoding_t type) {
  q.type = type;
  q.overridden = true;
  q.zilDefinition = ZIL_DEFINITION_DEFINED;
  q.dataType = ZIL_DATATYPE_UFIXED_POINT_8;
  q.encInfo = enc(8, -128);
  q.axisEncInfo.axis = 1;
  q.axisEncInfo.encInfos = {enc(4), enc(5)};
  q.bqEncInfo.blockAxis = 2;
  q.bqEncInfo.blockSize = 32;
  q.bqEncInfo.encInfos = {enc(4, 3)};
  q.lpbqEncInfo.blockAxis = 1;
  q.lpbqEncInfo.encInfos = {enc(4)};
  q.lpbqEncInfo.blocksScale8 = {1, 2};
  q.vectorEncInfo.rowsPerBlock = 2;
  q.vectorEncInfo.encInfos = {enc(6)};
  q.arrayOfEncInfo.quantizationEncoding = ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET;
  q.arrayOfEncInfo.vectorElements = {IrQuantizationInfo(enc(8))};
  q.microScalingEncInfo.blockRank = 2;
  q.microScalingEncInfo.blockDimensions = {1, 32};
}

}  // namespace quant_test
