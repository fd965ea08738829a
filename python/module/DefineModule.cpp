#include "python/module/DefineModule.hpp"

#include <pybind11/options.h>

#include "python/converter/PyGraphApiClass.hpp"
#include "python/converter/PyGraphHelperClass.hpp"
#include "python/converter/PyTensorWrappers.hpp"
#include "python/graph/PyIrGraph.hpp"
#include "python/ir/PyAttributes.hpp"
#include "python/ir/PyAxisOrders.hpp"
#include "python/ir/PyIrUtilsClass.hpp"
#include "python/ir/PyQuantRecords.hpp"
#include "python/ir/PyTensors.hpp"
#include "python/ir/PyTraceRecords.hpp"
#include "python/ir/PyTransformFunctions.hpp"
#include "python/ir/PyTransforms.hpp"
#include "python/module/NoneSelfGuard.hpp"
#include "python/module/PyEnums.hpp"
#include "python/ops/PyIrOp.hpp"
#include "python/ops/PyOpClasses.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

// The registrations run in one fixed order: bases before derived classes, enumerations
// before the defaults that use them, and types before the signatures that name them.
//   1 PyGraphHelper (definePyGraphHelper)
//   2 AxisFormat
//   3 AxisOrder, SpatialLastAxisOrder, SpatialFirstAxisOrder, CaffeAxisOrder, OnnxAxisOrder,
//     TfAxisOrder, IrAxisOrder
//   4 InputType
//   5 InputTypeClass
//   6 Zil_DataType_t
//   7 get_dtype_bw, is_float_dtype, is_signed_quant_dtype, is_unsigned_quant_dtype,
//     is_int_dtype
//   8 IrTensorType, Zil_ParamType_t, Zil_SparseLayoutType_t, IrAttrUsageType,
//     Zil_QuantizationEncoding_t, Zil_QuantizationEncodingMapping_t,
//     Zil_BlockwiseExpansionBlockScaleStorageType_t, Zil_FloatEncoding_t
//   9 quantization and sparse records (IrQuantizationEncodingInfo .. IrSparseParamsInfo)
//  10 IrAttribute, IrAttributes
//  11 IrPaddingStrategies, IrOpAffinity
//  12 IrOp
//  13 the op classes, each preceded by its module constants
//  14 IrTensorShape, IrTensor, IrStaticTensor
//  15 PyIrStaticTensor, ExternalDataInfo, PyIrConstantTensor
//  16 IrTraceInfo, IrTraceNameMapping, IrTraceTargetPair
//  17 IrTraceTargetType, IrGraphProperty, IrGraphPropertyMask, QuantEncodingVersion
//  18 IrGraph
//  19 PyGraphApi, IrUtils
//  20 TransformType
//  21 convertTransformTypeToString, getTransformTypeFromString
//  22 BaseTransform, TransformManager
// Each registration function's call stands at its number below.
void defineModule(py::module_& module) {
  py::options options;           // the binding layer's options, restored however this function ends
  definePyGraphHelper(module);   // 1
  defineAxisFormatEnum(module);  // 2
  defineAxisOrders(module);      // 3
  defineInputTypeEnum(module);   // 4
  defineInputTypeClass(module);  // 5
  defineDataTypeEnum(module);    // 6
  defineDataTypeFunctions(module);       // 7
  defineRuntimeEnums(module);            // 8
  defineQuantRecords(module);            // 9
  defineAttributes(module);              // 10
  defineOpEnums(module);                 // 11
  defineIrOp(module);                    // 12
  defineOpClasses(module);               // 13
  defineTensorClasses(module);           // 14
  defineTensorWrappers(module);          // 15
  defineTraceRecords(module);            // 16
  defineGraphEnums(module);              // 17
  defineIrGraph(module);                 // 18
  definePyGraphApi(module);              // 19
  defineIrUtils(module);                 // 19
  defineTransformTypeEnum(module);       // 20
  defineTransformTypeFunctions(module);  // 21
  defineTransformClasses(module);        // 22
  rejectNoneSelf(module);
}

}  // namespace modeltools::irgraph_wrapper_api
