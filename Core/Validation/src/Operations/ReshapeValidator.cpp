// The validator of "Reshape": the element count is kept, or a dynamically shaped output takes
// its shape from the optional second input.
#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

constexpr char kDynamicOutputNeedsShape[] =
    "Dynamically shaped output requires presence of in[1]\n";
constexpr char kOutputRankNotShapeLength[] =
    "out[0] rank %u must match number of elements in in[1] %u.\n";
constexpr char kElementCountMismatch[] =
    "Number of input elements %u does not match number of output elements %u.\n";

// The shape input is named by its place among the inputs, whatever section is current.
constexpr char kShapeSection[] = "Input";
// This is the index of the shape input, quoted in the rank and data type messages below.
constexpr uint32_t kShapeIndex = 1;

}  // namespace

// A dynamically shaped output takes its rank from in[1], which must be a rank-1 INT_32 tensor
// whose single extent equals that rank. A static output must instead hold as many elements as the
// input.
ValidationStatus validateReshapeOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Reshape);
  v.section(ValidationSection::Input).countBetween(1, 2).mandatory(0);
  v.optional(1);
  v.section(ValidationSection::Param).count(0);
  v.section(ValidationSection::Output).count(1).mandatory(0);

  const Zil_Tensor_t* in0 = v.in(0);
  const Zil_Tensor_t* shape = v.in(1);
  const Zil_Tensor_t* out0 = v.out(0);
  // A dynamic input may only feed a dynamic output, because a static output's element count could
  // not be compared with it.
  v.check(!hasDynamicDimensions(in0) || hasDynamicDimensions(out0),
          protocol_text::kNoDynamicDimensions);
  if (hasDynamicDimensions(out0)) {
    v.check(ValidatorSteps::isPresent(shape), kDynamicOutputNeedsShape);
    const uint32_t shapeRank = ValidatorSteps::rankOf(shape);
    v.check(shapeRank == 1, protocol_text::kIncorrectRank, kShapeSection, kShapeIndex, shapeRank);
    v.check(shape != nullptr && shape->dataType == ZIL_DATATYPE_INT_32,
            protocol_text::kIncorrectDatatype, kShapeSection, kShapeIndex,
            shape != nullptr ? static_cast<unsigned>(shape->dataType) : 0u);
    v.check(out0->rank == ValidatorSteps::dim(shape, 0), kOutputRankNotShapeLength, out0->rank,
            ValidatorSteps::dim(shape, 0));
  } else {
    // The counts are compared as 64-bit products of extents. For example, [2, 3, 4] and [6, 4]
    // both give 24 and pass.
    const uint64_t inputElements = ValidatorSteps::dimProduct(in0);
    const uint64_t outputElements = ValidatorSteps::dimProduct(out0);
    v.check(inputElements == outputElements, kElementCountMismatch, shownDimension(inputElements),
            shownDimension(outputElements));
  }
  return v.result();
}
