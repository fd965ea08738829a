/*
 * Registers the module's Python enumerations and its data-type query functions through one helper.
 * The helper takes a name, an ordered member list and an export choice. The MEMBER and SCOPED
 * macros turn each C++ enumerator into a name and value pair spelled like the enumerator itself,
 * so renaming an enumerator in C++ also renames its Python member. Each define function covers one
 * step of the module's registration order. The enumerations therefore exist before any later
 * binding whose signatures or defaults use them.
 */
#include "python/module/PyEnums.hpp"

#include <initializer_list>
#include <utility>

#include "graph/IrGraphPropertyMask.hpp"
#include "ir/IrEnums.hpp"
#include "zil/ZilTypes.hpp"
#include "platform/DataTypeUtils.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

// Yes also places every member in the module namespace, so code can use module.NCHW as well as
// AxisFormat.NCHW. No leaves members reachable only through their enumeration.
enum class Export { Yes, No };

// Ordered name and value pairs. The list order is the order in which members are added, which is
// the order Python iterates them in. It does not change their values.
template <typename E>
using Members = std::initializer_list<std::pair<const char*, E>>;

// Registers an enumeration with its members in the given order. Scoped enumerations compare
// only with their own members, unscoped ones with plain integers too (the binding layer
// decides by convertibility to the underlying type).
template <typename E>
void defineEnum(py::module_& module, const char* name, Members<E> members, Export exported,
                const char* doc = nullptr) {
  // Only the four enumerations in defineGraphEnums pass a docstring. Every other call takes the
  // constructor without one.
  py::enum_<E> type = doc != nullptr ? py::enum_<E>(module, name, doc) : py::enum_<E>(module, name);
  // The Python name comes from the pair, not from the C++ enumerator. The macros make the two
  // spellings the same.
  for (const auto& [memberName, value] : members) type.value(memberName, value);
  // export_values assigns each member as a module attribute by name. A later exported member with
  // the same name would rebind that attribute.
  if (exported == Export::Yes) type.export_values();
}

// Stringizes an unscoped enumerator. For example, MEMBER(ZIL_PARAMTYPE_SCALAR) becomes
// {"ZIL_PARAMTYPE_SCALAR", ZIL_PARAMTYPE_SCALAR}.
#define MEMBER(value) \
  { #value, value }
// Keeps only the enumerator in the Python name. For example, SCOPED(AxisFormat, NCHW) becomes
// {"NCHW", AxisFormat::NCHW}, so the type name never appears in the member name.
#define SCOPED(scope, value) \
  { #value, scope::value }

}  // namespace

// Scoped, with members exported. The layout names become module attributes, and NOT_YET_DEFINED is
// the last member in iteration order.
void defineAxisFormatEnum(py::module_& module) {
  defineEnum<AxisFormat>(module, "AxisFormat",
                         {SCOPED(AxisFormat, NCDHW),
                          SCOPED(AxisFormat, NDHWC),
                          SCOPED(AxisFormat, NCHW),
                          SCOPED(AxisFormat, NHWC),
                          SCOPED(AxisFormat, NCF),
                          SCOPED(AxisFormat, NFC),
                          SCOPED(AxisFormat, TNF),
                          SCOPED(AxisFormat, NTF),
                          SCOPED(AxisFormat, NF),
                          SCOPED(AxisFormat, NC),
                          SCOPED(AxisFormat, ANY),
                          SCOPED(AxisFormat, NONTRIVIAL),
                          SCOPED(AxisFormat, DHWIO),
                          SCOPED(AxisFormat, DHWOI),
                          SCOPED(AxisFormat, IODHW),
                          SCOPED(AxisFormat, OIDHW),
                          SCOPED(AxisFormat, HWIO),
                          SCOPED(AxisFormat, HWOI),
                          SCOPED(AxisFormat, IOHW),
                          SCOPED(AxisFormat, OIHW),
                          SCOPED(AxisFormat, FIO),
                          SCOPED(AxisFormat, FOI),
                          SCOPED(AxisFormat, IOF),
                          SCOPED(AxisFormat, OIF),
                          SCOPED(AxisFormat, NOT_YET_DEFINED)},
                         Export::Yes);
}

// Lists the same three members that InputTypeClass::getSupportedTypes returns and
// getInputTypeFromString can produce. Every accepted input type therefore has a Python member.
void defineInputTypeEnum(py::module_& module) {
  defineEnum<InputType>(
      module, "InputType",
      {SCOPED(InputType, IR_INPUT_TYPE_IMAGE), SCOPED(InputType, IR_INPUT_TYPE_DEFAULT),
       SCOPED(InputType, IR_INPUT_TYPE_OPAQUE)},
      Export::No);
}

// Exported, so code can write module.ZIL_DATATYPE_FLOAT_32. UNDEFINED comes first here, while
// later lists such as Zil_FloatEncoding_t put it last; the order only sets iteration order.
void defineDataTypeEnum(py::module_& module) {
  // The 2- and 4-bit integer codes and FLOAT_64 have no Python name.
  defineEnum<Zil_DataType_t>(
      module, "Zil_DataType_t",
      {MEMBER(ZIL_DATATYPE_UNDEFINED),       MEMBER(ZIL_DATATYPE_INT_8),
       MEMBER(ZIL_DATATYPE_INT_16),          MEMBER(ZIL_DATATYPE_INT_32),
       MEMBER(ZIL_DATATYPE_INT_64),          MEMBER(ZIL_DATATYPE_UINT_8),
       MEMBER(ZIL_DATATYPE_UINT_16),         MEMBER(ZIL_DATATYPE_UINT_32),
       MEMBER(ZIL_DATATYPE_UINT_64),         MEMBER(ZIL_DATATYPE_FLOAT_4),
       MEMBER(ZIL_DATATYPE_FLOAT_8),         MEMBER(ZIL_DATATYPE_FLOAT_16),
       MEMBER(ZIL_DATATYPE_BFLOAT_16),       MEMBER(ZIL_DATATYPE_FLOAT_32),
       MEMBER(ZIL_DATATYPE_SFIXED_POINT_2),  MEMBER(ZIL_DATATYPE_SFIXED_POINT_4),
       MEMBER(ZIL_DATATYPE_SFIXED_POINT_8),  MEMBER(ZIL_DATATYPE_SFIXED_POINT_16),
       MEMBER(ZIL_DATATYPE_SFIXED_POINT_32), MEMBER(ZIL_DATATYPE_UFIXED_POINT_2),
       MEMBER(ZIL_DATATYPE_UFIXED_POINT_4),  MEMBER(ZIL_DATATYPE_UFIXED_POINT_8),
       MEMBER(ZIL_DATATYPE_UFIXED_POINT_16), MEMBER(ZIL_DATATYPE_UFIXED_POINT_32),
       MEMBER(ZIL_DATATYPE_BOOL_8),          MEMBER(ZIL_DATATYPE_STRING)},
      Export::Yes);
}

// Binds the C++ predicates and the bit-width query directly. Their Zil_DataType_t arguments
// convert through the enumeration registered in the previous step, which is why the data type
// enumeration must already exist.
void defineDataTypeFunctions(py::module_& module) {
  module.def("get_dtype_bw", &get_dtype_bw, "Gets bitwidth of a ZIL datatype");
  module.def("is_float_dtype", &is_float_dtype, "Whether a datatype is float type");
  module.def("is_signed_quant_dtype", &is_signed_quant_dtype,
             "Whether a datatype is signed quantized type");
  module.def("is_unsigned_quant_dtype", &is_unsigned_quant_dtype,
             "Whether a datatype is unsigned quantized type");
  module.def("is_int_dtype", &is_int_dtype, "Whether a datatype is an unquantized integer type");
}

// Eight exported enumerations. Their members all join the module namespace together, so a member
// name repeated across two of them would leave the module attribute bound to the later one.
void defineRuntimeEnums(py::module_& module) {
  defineEnum<IrTensorType>(
      module, "IrTensorType",
      {MEMBER(IR_TENSOR_TYPE_APP_WRITE), MEMBER(IR_TENSOR_TYPE_APP_READ),
       MEMBER(IR_TENSOR_TYPE_APP_READWRITE), MEMBER(IR_TENSOR_TYPE_NATIVE),
       MEMBER(IR_TENSOR_TYPE_STATIC), MEMBER(IR_TENSOR_TYPE_NULL),
       MEMBER(IR_TENSOR_TYPE_CONTEXT_STATIC), MEMBER(IR_TENSOR_TYPE_UNDEFINED)},
      Export::Yes);
  // Unscoped, like the other MEMBER lists, so each Python name is the full C++ enumerator, prefix
  // included.
  defineEnum<Zil_ParamType_t>(module, "Zil_ParamType_t",
                              {MEMBER(ZIL_PARAMTYPE_SCALAR), MEMBER(ZIL_PARAMTYPE_TENSOR)},
                              Export::Yes);
  defineEnum<Zil_SparseLayoutType_t>(
      module, "Zil_SparseLayoutType_t",
      {MEMBER(ZIL_SPARSE_LAYOUT_HYBRID_COO), MEMBER(ZIL_SPARSE_LAYOUT_UNDEFINED)}, Export::Yes);
  // Scoped, so SCOPED drops the type name. Because the enumerators already carry the
  // IR_ATTR_USAGE_ prefix, the Python names stay IR_ATTR_USAGE_CORE and so on.
  defineEnum<IrAttrUsageType>(
      module, "IrAttrUsageType",
      {SCOPED(IrAttrUsageType, IR_ATTR_USAGE_INVALID), SCOPED(IrAttrUsageType, IR_ATTR_USAGE_CORE),
       SCOPED(IrAttrUsageType, IR_ATTR_USAGE_SUPPLEMENTAL),
       SCOPED(IrAttrUsageType, IR_ATTR_USAGE_LEGACY)},
      Export::Yes);
  // BW_BLOCK_MAPPED and BW_BLOCKWISE_EXPANSION_MAPPED have no Python name.
  defineEnum<Zil_QuantizationEncoding_t>(
      module, "Zil_QuantizationEncoding_t",
      {MEMBER(ZIL_QUANTIZATION_ENCODING_UNDEFINED), MEMBER(ZIL_QUANTIZATION_ENCODING_SCALE_OFFSET),
       MEMBER(ZIL_QUANTIZATION_ENCODING_AXIS_SCALE_OFFSET),
       MEMBER(ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET),
       MEMBER(ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET),
       MEMBER(ZIL_QUANTIZATION_ENCODING_BW_AXIS_SCALE_OFFSET_MAPPED),
       MEMBER(ZIL_QUANTIZATION_ENCODING_BLOCK), MEMBER(ZIL_QUANTIZATION_ENCODING_BW_FLOAT_BLOCK),
       MEMBER(ZIL_QUANTIZATION_ENCODING_BLOCKWISE_EXPANSION),
       MEMBER(ZIL_QUANTIZATION_ENCODING_VECTOR), MEMBER(ZIL_QUANTIZATION_ENCODING_ARRAY_OF),
       MEMBER(ZIL_QUANTIZATION_ENCODING_MICROSCALING)},
      Export::Yes);
  // Four mapping members, with UNDEFINED first as in the encoding list above.
  defineEnum<Zil_QuantizationEncodingMapping_t>(
      module, "Zil_QuantizationEncodingMapping_t",
      {MEMBER(ZIL_QUANTIZATION_ENCODING_MAPPING_UNDEFINED),
       MEMBER(ZIL_QUANTIZATION_ENCODING_MAPPING_STANDARD_SYMMETRIC),
       MEMBER(ZIL_QUANTIZATION_ENCODING_MAPPING_ASYMMETRIC_PLUS_ONE),
       MEMBER(ZIL_QUANTIZATION_ENCODING_MAPPING_LINEAR_SYMMETRIC_EXCLUDE_ZERO)},
      Export::Yes);
  // The scale storage members, with UNDEFINED last.
  defineEnum<Zil_BlockwiseExpansionBlockScaleStorageType_t>(
      module, "Zil_BlockwiseExpansionBlockScaleStorageType_t",
      {MEMBER(ZIL_BLOCKWISE_EXPANSION_BITWIDTH_SCALE_STORAGE_8),
       MEMBER(ZIL_BLOCKWISE_EXPANSION_BITWIDTH_SCALE_STORAGE_16),
       MEMBER(ZIL_BLOCKWISE_EXPANSION_BITWIDTH_SCALE_STORAGE_UNDEFINED)},
      Export::Yes);
  // UNDEFINED is listed after the five microscaling encodings. The position affects only Python's
  // iteration order, not the members' values.
  defineEnum<Zil_FloatEncoding_t>(
      module, "Zil_FloatEncoding_t",
      {MEMBER(ZIL_FLOAT_ENCODING_MXFP8_E5M2), MEMBER(ZIL_FLOAT_ENCODING_MXFP8_E4M3),
       MEMBER(ZIL_FLOAT_ENCODING_MXFP6_E3M2), MEMBER(ZIL_FLOAT_ENCODING_MXFP6_E2M3),
       MEMBER(ZIL_FLOAT_ENCODING_MXFP4_E2M1), MEMBER(ZIL_FLOAT_ENCODING_UNDEFINED)},
      Export::Yes);
}

// Both op enumerations live in the ops namespace, hence the using declarations. Both are scoped,
// so Python sees names like IrPaddingStrategies.PADDING_SIZE_EXPLICIT, and the exported names
// become module attributes as well.
void defineOpEnums(py::module_& module) {
  using ops::IrOpAffinity;
  using ops::IrPaddingStrategies;
  // Seven padding strategies, with INVALID registered last.
  defineEnum<IrPaddingStrategies>(module, "IrPaddingStrategies",
                                  {SCOPED(IrPaddingStrategies, PADDING_SIZE_IMPLICIT_VALID),
                                   SCOPED(IrPaddingStrategies, PADDING_SIZE_IMPLICIT_SAME_BEGIN),
                                   SCOPED(IrPaddingStrategies, PADDING_SIZE_IMPLICIT_SAME_END),
                                   SCOPED(IrPaddingStrategies, PADDING_SIZE_EXPLICIT_RIGHTHANDED),
                                   SCOPED(IrPaddingStrategies, PADDING_SIZE_EXPLICIT),
                                   SCOPED(IrPaddingStrategies, PADDING_SIZE_EXPLICIT_FLOOR),
                                   SCOPED(IrPaddingStrategies, PADDING_SIZE_INVALID)},
                                  Export::Yes);
  // VOQ_FIXED8_TF and VOQ_FIXED_TF are two names of one value; the first names it.
  defineEnum<IrOpAffinity>(
      module, "IrOpAffinity",
      {SCOPED(IrOpAffinity, UNSET), SCOPED(IrOpAffinity, CPU_FLOAT32),
       SCOPED(IrOpAffinity, GPU_FLOAT32_16_HYBRID), SCOPED(IrOpAffinity, DSP_FIXED8_TF),
       SCOPED(IrOpAffinity, GPU_FLOAT16), SCOPED(IrOpAffinity, VOQ_FIXED8_TF),
       SCOPED(IrOpAffinity, VOQ_FIXED_TF), SCOPED(IrOpAffinity, INVALID)},
      Export::Yes);
}

// Every enumeration in this step carries a docstring. IrTraceTargetType stays unexported, so its
// short members are reached only as IrTraceTargetType.TENSOR and IrTraceTargetType.OP.
void defineGraphEnums(py::module_& module) {
  defineEnum<IrTraceTargetType>(module, "IrTraceTargetType", {MEMBER(TENSOR), MEMBER(OP)},
                                Export::No, "Enum class of IrTraceTargetType");
  // Four exported graph properties, each named with its full IR_GRAPH_PROPERTY_ prefix.
  defineEnum<IrGraphProperty>(
      module, "IrGraphProperty",
      {MEMBER(IR_GRAPH_PROPERTY_UPDATABLE), MEMBER(IR_GRAPH_PROPERTY_ADAPTER_ONLY_QUANT_UPDATABLE),
       MEMBER(IR_GRAPH_PROPERTY_NO_QUANT_UPDATABLE),
       MEMBER(IR_GRAPH_PROPERTY_FLOAT_ONLY_QUANT_UPDATABLE)},
      Export::Yes, "Enum class of IrGraphProperty");
  // Has one mask member for each IrGraphProperty member, with the extra MASK_ in its name. Being
  // exported, these names sit in the module beside the property names without clashing.
  defineEnum<IrGraphPropertyMask>(module, "IrGraphPropertyMask",
                                  {MEMBER(IR_GRAPH_PROPERTY_MASK_UPDATABLE),
                                   MEMBER(IR_GRAPH_PROPERTY_MASK_ADAPTER_ONLY_QUANT_UPDATABLE),
                                   MEMBER(IR_GRAPH_PROPERTY_MASK_NO_QUANT_UPDATABLE),
                                   MEMBER(IR_GRAPH_PROPERTY_MASK_FLOAT_ONLY_QUANT_UPDATABLE)},
                                  Export::Yes, "Enum class of IrGraphPropertyMask");
  // Scoped, so its exported members appear in the module simply as NONE, V1 and V2.
  defineEnum<QuantEncodingVersion>(
      module, "QuantEncodingVersion",
      {SCOPED(QuantEncodingVersion, NONE), SCOPED(QuantEncodingVersion, V1),
       SCOPED(QuantEncodingVersion, V2)},
      Export::Yes, "Enum class of QuantEncodingVersion");
}

// Registered after the graph and utility classes and before the transform type conversion
// functions and transform classes, so those bindings can name TransformType.
void defineTransformTypeEnum(py::module_& module) {
  defineEnum<TransformType>(
      module, "TransformType",
      {SCOPED(TransformType, TRANSFORM_CAST), SCOPED(TransformType, TRANSFORM_RESHAPE),
       SCOPED(TransformType, TRANSFORM_TRANSPOSE), SCOPED(TransformType, TRANSFORM_UNKNOWN)},
      Export::Yes);
}

#undef MEMBER
#undef SCOPED

}  // namespace modeltools::irgraph_wrapper_api
