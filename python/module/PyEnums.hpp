// Registration of the Python enumerations and of the module functions over data types. Each
// function registers one run of the module's registration order (see DefineModule.cpp).
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

// AxisFormat.
void defineAxisFormatEnum(pybind11::module_& module);
// InputType (members not exported to the module).
void defineInputTypeEnum(pybind11::module_& module);
// Zil_DataType_t.
void defineDataTypeEnum(pybind11::module_& module);
// get_dtype_bw, is_float_dtype, is_signed_quant_dtype, is_unsigned_quant_dtype, is_int_dtype.
void defineDataTypeFunctions(pybind11::module_& module);
// IrTensorType, Zil_ParamType_t, Zil_SparseLayoutType_t, IrAttrUsageType,
// Zil_QuantizationEncoding_t, Zil_QuantizationEncodingMapping_t,
// Zil_BlockwiseExpansionBlockScaleStorageType_t, Zil_FloatEncoding_t.
void defineRuntimeEnums(pybind11::module_& module);
// IrPaddingStrategies, IrOpAffinity.
void defineOpEnums(pybind11::module_& module);
// IrTraceTargetType (members not exported), IrGraphProperty, IrGraphPropertyMask,
// QuantEncodingVersion.
void defineGraphEnums(pybind11::module_& module);
// TransformType.
void defineTransformTypeEnum(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
