// Registration of the quantization and sparse records (see DefineModule.cpp for the order).
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

// IrQuantizationEncodingInfo, IrAxisQuantizationEncodingInfo, IrBQEncodingInfo,
// IrLPBQEncodingInfo, IrVectorEncodingInfo, IrArrayOfEncodingInfo, IrMicroscalingEncodingInfo,
// IrQuantizationInfo, IrSparseHybridCooInfo, IrSparseParamsInfo.
void defineQuantRecords(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
