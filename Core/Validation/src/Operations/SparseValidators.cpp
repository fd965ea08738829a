// Validators of the sparse-tensor op types "CreateSparse", "GetSparseIndices",
// "GetSparseValues" and "SparseToDense". A sparse tensor of rank c is described by an index list
// [m, n] (m specified elements, n sparse coordinates each) and a value list [m, s[n], ...,
// s[c - 1]].
#include <cstdint>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

// Checks the four sparse op types with a ValidatorSteps context. CreateSparse builds a sparse
// output from an index list and a value list, while the other three take one sparse input with no
// params through sparseInput. A tensor counts as sparse by its data format, and sparseTensor also
// requires its version to be at least 2. The shape rules tie the sparse tensor's rank c to the
// index width n and to the dense tail of the value list, and each op checks the parts of that
// relation it can see.
constexpr char kSparseVersion[] = "Sparse requires tensor version 2 or greater";
constexpr char kIncorrectlyNotSparse[] = "Tensor is incorrectly not sparse\n";
constexpr char kIncorrectlySparse[] = "Tensor is incorrectly sparse\n";
constexpr char kIndexWidthAboveRank[] =
    "shape(in[0])[1] = %u is not less than or equal to rank(out[0]) = %u.\n";
constexpr char kIndexWidthZero[] =
    "There must be at least one sparse dimension: shape(in[0])[1] = %u cannot be zero.\n";
constexpr char kValueCount[] = "shape(in[1])[0] = %u is not equal to m = %u.\n";
constexpr char kValueBlock[] = "shape(in[1])[%u] = %u is not equal to shape(out[0])[%u] = %u.\n";
constexpr char kNoSpecifiedElements[] = "shape(out[0])[0] = %u cannot be zero\n";
constexpr char kOutputWidthAboveRank[] =
    "shape(out[0])[1] = %u is not less than or equal to rank(in[0]) = %u.\n";
constexpr char kOutputWidthZero[] =
    "There must be at least one sparse dimension: shape(out[0])[1] = %u cannot be zero.\n";
constexpr char kValuesRankZero[] = "rank(out[0]) must be greater than zero.\n";
constexpr char kValuesRankAbove[] = "rank(out[0]) - 1 = %u must be less than rank(in[0]).\n";
constexpr char kValuesBlock[] = "shape(in[0])[%u] = %u is not equal to shape(out[0])[%u] = %u.\n";

// A null tensor counts as not sparse.
bool isSparse(const Zil_Tensor_t* tensor) {
  return tensor != nullptr && tensor->dataFormat == ZIL_TENSOR_DATA_FORMAT_SPARSE;
}

// The current tensor must be a sparse tensor of version 2 or more.
void sparseTensor(ValidatorSteps& v) {
  const Zil_Tensor_t* tensor = v.tensor();
  // A null tensor skips the version check and is left to fail the sparse check below.
  v.check(tensor == nullptr || tensor->version >= ZIL_TENSOR_VERSION_2, kSparseVersion);
  v.check(isSparse(tensor), kIncorrectlyNotSparse);
}

// One sparse input and no params; returns the input.
const Zil_Tensor_t* sparseInput(ValidatorSteps& v) {
  v.section(Section::Input).count(1).mandatory(0);
  sparseTensor(v);
  // None of the three single-input ops allows params.
  v.section(Section::Param).count(0);
  return v.in(0);
}

}  // namespace

// "CreateSparse" checks its sparse output before the two lists it is built from.
ValidationStatus validateCreateSparseOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::CreateSparse);
  v.section(Section::Param).count(0);
  v.section(Section::Output).count(1).mandatory(0);
  sparseTensor(v);
  const Zil_Tensor_t* out0 = v.out(0);
  // This is c, the rank of the sparse output.
  const uint32_t rank = ValidatorSteps::rankOf(out0);

  v.section(Section::Input).count(2).mandatory(0).rank(2).dataType(kIndexDataTypes);
  const Zil_Tensor_t* indices = v.in(0);
  const uint32_t count = tensorDim(indices, 0);
  const uint32_t width = tensorDim(indices, 1);
  // The index width n must lie in [1, c].
  v.check(width <= rank, kIndexWidthAboveRank, width, rank);
  v.check(width != 0, kIndexWidthZero, 0u);
  const Zil_Tensor_t* values = v.in(1);
  // The value list keeps m plus the c - n dense dimensions, so its rank is c - n + 1.
  v.mandatory(1).sameDataType(values, out0).rank(rank - width + 1);
  v.check(tensorDim(values, 0) == count, kValueCount, tensorDim(values, 0), count);
  // Example: output [10, 20, 3, 4] with indices [m, 2] needs values [m, 3, 4], so values dim 1
  // matches out dim 2 and values dim 2 matches out dim 3.
  for (uint32_t i = 0; v.ok() && i + width < rank; ++i) {
    v.check(tensorDim(values, i + 1) == tensorDim(out0, width + i), kValueBlock, i + 1,
            tensorDim(values, i + 1), width + i, tensorDim(out0, width + i));
  }
  return v.result();
}

ValidationStatus validateGetSparseIndicesOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::GetSparseIndices);
  const uint32_t rank = ValidatorSteps::rankOf(sparseInput(v));
  v.section(Section::Output).count(1).mandatory(0).dataType(kIndexDataTypes).rank(2);
  const Zil_Tensor_t* out0 = v.out(0);
  // The index list must hold at least one specified element.
  v.check(tensorDim(out0, 0) != 0, kNoSpecifiedElements, 0u);
  const uint32_t width = tensorDim(out0, 1);
  // As in CreateSparse, n must lie in [1, c].
  v.check(width <= rank, kOutputWidthAboveRank, width, rank);
  v.check(width != 0, kOutputWidthZero, 0u);
  return v.result();
}

ValidationStatus validateGetSparseValuesOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::GetSparseValues);
  const Zil_Tensor_t* in0 = sparseInput(v);
  const uint32_t rank = ValidatorSteps::rankOf(in0);
  v.section(Section::Output).count(1).mandatory(0);
  const Zil_Tensor_t* out0 = v.out(0);
  v.sameDataType(in0, out0);
  const uint32_t outRank = ValidatorSteps::rankOf(out0);
  // The value list needs at least its m dimension.
  v.check(outRank != 0, kValuesRankZero);
  v.check(outRank - 1 < rank, kValuesRankAbove, outRank - 1);
  // The dense block of each element: the last outRank - 1 dimensions of the sparse tensor.
  for (uint32_t i = 1; v.ok() && i < outRank; ++i) {
    // Example: a sparse input of rank 4 and an output of rank 3 compare out dims 1 and 2 with
    // input dims 2 and 3.
    const uint32_t source = rank - outRank + i;
    v.check(tensorDim(out0, i) == tensorDim(in0, source), kValuesBlock, source,
            tensorDim(in0, source), i, tensorDim(out0, i));
  }
  return v.result();
}

ValidationStatus validateSparseToDenseOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::SparseToDense);
  const Zil_Tensor_t* in0 = sparseInput(v);
  v.section(Section::Output).count(1).mandatory(0);
  const Zil_Tensor_t* out0 = v.out(0);
  v.sameDataType(in0, out0).sameShape(in0, out0);
  // The dense output has the input's shape but must not use the sparse format itself.
  v.check(!isSparse(out0), kIncorrectlySparse);
  return v.result();
}
