// A small converter op package for the translator tests. Every function fills the output records
// of the op config it is given, as an op package does; none keeps state.
#include <cstdint>
#include <cstring>

#include "zil/ZilOpConfigRecords.hpp"

namespace {

void setShape(Zil_Tensor_t& output, uint32_t rank, const uint32_t* dims) {
  output.rank = rank;
  for (uint32_t i = 0; i < rank; ++i) output.dimensions[i] = dims[i];
}

}  // namespace

extern "C" {

// Output i: [first input's dim 0, 10 + i], or [10 + i] for a rank-0 first input.
__attribute__((visibility("default"))) uint64_t TestOpShapeInference(Zil_OpConfig_t* config) {
  if (config->version != 1 || config->numInputs == 0) return 2;
  const Zil_Tensor_t& input = config->inputs[0];
  for (uint32_t i = 0; i < config->numOutputs; ++i) {
    if (input.rank == 0) {
      const uint32_t dims[] = {10 + i};
      setShape(config->outputs[i], 1, dims);
    } else {
      const uint32_t dims[] = {input.dimensions[0], 10 + i};
      setShape(config->outputs[i], 2, dims);
    }
  }
  return 0;
}

// Output 0 UINT_8, every other INT_32.
__attribute__((visibility("default"))) uint64_t TestOpDataTypeInference(Zil_OpConfig_t* config) {
  for (uint32_t i = 0; i < config->numOutputs; ++i) {
    config->outputs[i].dataType = i == 0 ? ZIL_DATATYPE_UINT_8 : ZIL_DATATYPE_INT_32;
  }
  return 0;
}

// Shapes [7] and data type INT_16 for every output; there is no ShapeOnlyDataTypeInference.
__attribute__((visibility("default"))) uint64_t ShapeOnlyShapeInference(Zil_OpConfig_t* config) {
  for (uint32_t i = 0; i < config->numOutputs; ++i) {
    const uint32_t dims[] = {7};
    setShape(config->outputs[i], 1, dims);
    config->outputs[i].dataType = ZIL_DATATYPE_INT_16;
  }
  return 0;
}

__attribute__((visibility("default"))) uint64_t FailingShapeInference(Zil_OpConfig_t*) { return 3; }

__attribute__((visibility("default"))) uint64_t FailingDataTypeInference(Zil_OpConfig_t*) {
  return 4;
}

// Writes all 16 dimensions of every output, whatever the rank of the inputs.
__attribute__((visibility("default"))) uint64_t WideShapeInference(Zil_OpConfig_t* config) {
  for (uint32_t i = 0; i < config->numOutputs; ++i) {
    uint32_t dims[16];
    for (uint32_t d = 0; d < 16; ++d) dims[d] = d + 1;
    setShape(config->outputs[i], 16, dims);
  }
  return 0;
}

// Claims a rank larger than any buffer it was given (writes no dimension).
__attribute__((visibility("default"))) uint64_t HugeRankShapeInference(Zil_OpConfig_t* config) {
  for (uint32_t i = 0; i < config->numOutputs; ++i) config->outputs[i].rank = 1000;
  return 0;
}

// Output 0 takes the UINT_32 values of input 1's data; fails when the data were left out.
__attribute__((visibility("default"))) uint64_t ConstInputShapeInference(Zil_OpConfig_t* config) {
  if (config->numInputs < 2 || config->numOutputs < 1) return 5;
  const Zil_Tensor_t& constant = config->inputs[1];
  if (constant.clientBuf.data == nullptr) return 6;
  const uint32_t count = constant.clientBuf.dataSize / sizeof(uint32_t);
  uint32_t dims[16];
  std::memcpy(dims, constant.clientBuf.data, count * sizeof(uint32_t));
  setShape(config->outputs[0], count, dims);
  return 0;
}

__attribute__((visibility("default"))) uint64_t _UnderscoreShapeInference(Zil_OpConfig_t* config) {
  const uint32_t dims[] = {1};
  for (uint32_t i = 0; i < config->numOutputs; ++i) setShape(config->outputs[i], 1, dims);
  return 0;
}

}  // extern "C"
