import os
import subprocess
import sys

import conftest
import libPyGraphApi


def test_module_has_no_docstring():
    assert libPyGraphApi.__doc__ is None
    assert libPyGraphApi.__name__ == "libPyGraphApi"


def test_import_does_not_import_numpy():
    code = "import sys, libPyGraphApi; print('numpy' in sys.modules)"
    env = dict(os.environ, PYTHONPATH=str(conftest.MODULE_DIR))
    out = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                         check=True)
    assert out.stdout.strip() == "False"


def test_function_docstrings_start_with_signature():
    doc = libPyGraphApi.is_int_dtype.__doc__
    first, _, rest = doc.partition("\n")
    assert first.startswith("is_int_dtype(arg0: ")
    assert first.endswith(") -> bool")
    assert rest.strip() == "Whether a datatype is an unquantized integer type"


# The module-level registrations outside the op-class run, in registration order. Rows whose
# classes are not part of the module yet are skipped; the present ones keep this order.
FRAME_ORDER = [
    "PyGraphHelper",
    "AxisFormat",
    "AxisOrder", "SpatialLastAxisOrder", "SpatialFirstAxisOrder", "CaffeAxisOrder",
    "OnnxAxisOrder", "TfAxisOrder", "IrAxisOrder",
    "InputType",
    "InputTypeClass",
    "Zil_DataType_t",
    "get_dtype_bw", "is_float_dtype", "is_signed_quant_dtype", "is_unsigned_quant_dtype",
    "is_int_dtype",
    "IrTensorType", "Zil_ParamType_t", "Zil_SparseLayoutType_t", "IrAttrUsageType",
    "Zil_QuantizationEncoding_t", "Zil_QuantizationEncodingMapping_t",
    "Zil_BlockwiseExpansionBlockScaleStorageType_t", "Zil_FloatEncoding_t",
    "IrQuantizationEncodingInfo", "IrAxisQuantizationEncodingInfo", "IrBQEncodingInfo",
    "IrLPBQEncodingInfo", "IrVectorEncodingInfo", "IrArrayOfEncodingInfo",
    "IrMicroscalingEncodingInfo", "IrQuantizationInfo", "IrSparseHybridCooInfo",
    "IrSparseParamsInfo",
    "IrAttribute", "IrAttributes",
    "IrPaddingStrategies", "IrOpAffinity",
    "IrOp",
    "ArgOp",  # first of the op classes
    "UnpackOp",  # last of the op classes
    "IrTensorShape", "IrTensor", "IrStaticTensor",
    "PyIrStaticTensor", "ExternalDataInfo", "PyIrConstantTensor",
    "IrTraceInfo", "IrTraceNameMapping", "IrTraceTargetPair",
    "IrTraceTargetType", "IrGraphProperty", "IrGraphPropertyMask", "QuantEncodingVersion",
    "IrGraph",
    "PyGraphApi", "IrUtils",
    "TransformType",
    "convertTransformTypeToString", "getTransformTypeFromString",
    "BaseTransform", "TransformManager",
]


def test_registrations_keep_the_module_order():
    order = list(vars(libPyGraphApi))
    present = [name for name in FRAME_ORDER if name in order]
    assert [name for name in order if name in FRAME_ORDER] == present
    # The core of the frame is there already.
    for name in ("AxisFormat", "Zil_DataType_t", "IrOp", "IrGraph", "TransformManager"):
        assert name in present
    # Every op class sits between IrOp and IrTensorShape.
    op_classes = [name for name, value in vars(libPyGraphApi).items()
                  if isinstance(value, type) and issubclass(value, libPyGraphApi.IrOp)]
    assert all(order.index("IrOp") <= order.index(name) < order.index("IrTensorShape")
               for name in op_classes)
