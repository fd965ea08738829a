// Every data-movement validator answers 0 or 3110 for records the well-formedness check would
// let through or would refuse: absent arrays behind counts, rank-0 and huge tensors, params of
// the wrong kind or without data. Under the sanitizers this shows that nothing is read past an
// array and nothing divides by zero.
#include "DataMovementCases.hpp"

namespace validation_test {
namespace {

// Ties an op type to its validator and to the param names listed for it, so each record carries
// exactly those names with wrong kinds or values.
struct Validator {
  const char* opType;
  ValidatorFunction function;
  std::vector<std::string> params;
};

// Every validator in this table is run over the same set of records, so adding an entry puts that
// validator under the whole sweep.
const std::vector<Validator> kValidators = {
    {"Convert", validateConvertOpConfig, {"dynamic_input_data", "dynamic_output_data"}},
    {"Shape", validateShapeOpConfig, {"start", "end"}},
    {"ConstantOfShape", validateConstantOfShapeOpConfig, {"value"}},
    {"If", validateIfOpConfig, {"then_graph", "else_graph"}},
    {"Buffer",
     validateBufferOpConfig,
     {"buffer_dim", "buffer_size", "stride", "mode", "buffer_padding"}},
    {"Transpose", validateTransposeOpConfig, {"perm"}},
    {"Tile", validateTileOpConfig, {"multiples"}},
    {"ExpandDims", validateExpandDimsOpConfig, {"axes", "axis"}},
    {"Squeeze", validateSqueezeOpConfig, {"axes"}},
    {"Argmax", validateArgmaxOpConfig, {"axis", "keep_dims"}},
    {"Argmin", validateArgminOpConfig, {"axis", "keep_dims"}},
    {"Concat", validateConcatOpConfig, {"axis"}},
    {"Pack", validatePackOpConfig, {"axis"}},
    {"Split", validateSplitOpConfig, {"axis", "split_index"}},
    {"UnPack", validateUnPackOpConfig, {"axis"}},
    {"StridedSlice",
     validateStridedSliceOpConfig,
     {"ranges", "new_axes_mask", "begin_mask", "end_mask", "shrink_axes"}},
    {"Gather", validateGatherOpConfig, {"axis"}},
    {"GatherElements", validateGatherElementsOpConfig, {"axis"}},
    {"GatherNd", validateGatherNdOpConfig, {"batch_dims"}},
    {"ScatterElements", validateScatterElementsOpConfig, {"axis", "reduction"}},
    {"ScatterNd", validateScatterNdOpConfig, {"reduction"}},
    {"BatchToSpace", validateBatchToSpaceOpConfig, {"block_size", "crops"}},
    {"SpaceToBatch", validateSpaceToBatchOpConfig, {"block_size", "pad_amount"}},
    {"DepthToSpace", validateDepthToSpaceOpConfig, {"block_size", "mode"}},
    {"SpaceToDepth", validateSpaceToDepthOpConfig, {"block_size", "mode"}},
    {"ChannelShuffle", validateChannelShuffleOpConfig, {"num_groups", "axis"}},
    {"Pad", validatePadOpConfig, {"scheme", "pad_amount", "pad_constant_value"}},
    {"OneHot", validateOneHotOpConfig, {"depth", "axis", "on_value", "off_value"}},
    {"NonZero", validateNonZeroOpConfig, {}},
    {"TopK", validateTopKOpConfig, {"k", "largest"}},
    {"CumulativeSum", validateCumulativeSumOpConfig, {"axis", "exclusive", "reverse"}},
    {"CreateSparse", validateCreateSparseOpConfig, {}},
    {"GetSparseIndices", validateGetSparseIndicesOpConfig, {}},
    {"GetSparseValues", validateGetSparseValuesOpConfig, {}},
    {"SparseToDense", validateSparseToDenseOpConfig, {}},
};

using Shape = std::vector<uint32_t>;

// The same tensor shape for every input and output; index-like data in every input.
OpConfigBuilder tensorsOf(const char* opType, const Shape& dims, uint32_t inputs,
                          uint32_t outputs) {
  OpConfigBuilder config(opType);
  uint32_t id = 1;
  // Only rank-2 shapes with at most 6 elements get data, one -7 per element: [2, 3] gets six
  // values and [0, 0] gets none. For [0xFFFFFFFF, 0xFFFFFFFF] the uint32 product wraps to 1, so
  // those inputs carry a single value against the huge shape.
  std::vector<int32_t> data(dims.size() == 2 && dims[0] * dims[1] <= 6 ? dims[0] * dims[1] : 0, -7);
  for (uint32_t i = 0; i < inputs; ++i) {
    // Inputs take IDs from 1 upward and outputs continue the same count, so IDs stay distinct
    // within a record.
    config.input(t(id++, dims, ZIL_DATATYPE_INT_32).type(ZIL_TENSOR_TYPE_STATIC).data(data));
  }
  for (uint32_t i = 0; i < outputs; ++i) {
    config.output(t(id++, dims, ZIL_DATATYPE_INT_32).sparse(1, 1));
  }
  return config;
}

TEST_F(ValidationTest, MalformedRecordsGetAVerdict) {
  const std::vector<Shape> shapes = {{},           {0},   {0, 0}, {0xFFFFFFFFu, 0xFFFFFFFFu},
                                     {1, 1, 1, 1}, {2, 3}};
  const std::vector<Zil_DataType_t> scalarTypes = {ZIL_DATATYPE_UINT_32, ZIL_DATATYPE_INT_32,
                                                   ZIL_DATATYPE_BOOL_8};
  const std::vector<std::vector<uint32_t>> valueSets = {
      {}, {0}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {1, 1, 1, 1, 1, 1}};
  // For each validator this builds 1 record with absent arrays plus 6 shapes × 3 input counts × 3
  // output counts × 21 param variants (9 scalar, 12 tensor), 1135 records in all.
  for (const Validator& validator : kValidators) {
    // Names the op type in any failure, so the failing validator can be told apart across loop
    // iterations.
    SCOPED_TRACE(validator.opType);
    std::vector<OpConfigBuilder> records;
    OpConfigBuilder absentArrays(validator.opType);
    // Gives counts of 3 inputs, 2 outputs and 2 params with no arrays behind them.
    absentArrays.nullInputs(3).nullOutputs(2).nullParams(2);
    records.push_back(absentArrays);
    for (const Shape& dims : shapes) {
      for (uint32_t inputs = 1; inputs <= 3; ++inputs) {
        for (uint32_t outputs = 0; outputs <= 2; ++outputs) {
          // The values 0, 1 and the largest uint32 cover zero, the smallest positive value and
          // overflow in any arithmetic on the param.
          for (uint32_t value : {0u, 1u, 0xFFFFFFFFu}) {
            for (Zil_DataType_t type : scalarTypes) {
              OpConfigBuilder record = tensorsOf(validator.opType, dims, inputs, outputs);
              Zil_ScalarValue_t scalar{};
              // The uint32 field is written whatever datatype the scalar declares.
              scalar.uint32Value = value;
              for (const std::string& name : validator.params) record.scalar(name, type, scalar);
              records.push_back(record);
            }
          }
          // Tensor params whose dimensions promise more values than the buffer holds, and ones
          // that match it.
          for (const std::vector<uint32_t>& values : valueSets) {
            // [2, 3] promises six values and matches only the six-value set, and [n] always
            // matches. [n / 2, 2] matches 0, 4 and 6 values, but for one value it becomes [0, 2]
            // with that value left over.
            for (const Shape& paramDims : {Shape{2, 3}, Shape{static_cast<uint32_t>(values.size())},
                                           Shape{static_cast<uint32_t>(values.size()) / 2, 2}}) {
              OpConfigBuilder record = tensorsOf(validator.opType, dims, inputs, outputs);
              for (const std::string& name : validator.params) {
                record.tensorParam(name, t(0, paramDims, ZIL_DATATYPE_UINT_32)
                                             .type(ZIL_TENSOR_TYPE_STATIC)
                                             .data(values));
              }
              records.push_back(record);
            }
          }
        }
      }
    }
    for (OpConfigBuilder& record : records) {
      const ValidationStatus status = validator.function(record.get());
      // Any verdict other than 0 or 3110 fails, and the streamed status shows which one came back.
      EXPECT_TRUE(status == 0u || status == 3110u) << status;
    }
  }
}

}  // namespace
}  // namespace validation_test
