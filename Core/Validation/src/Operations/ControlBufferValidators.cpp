// Validators of "If", which names the graphs of its two branches, and "Buffer", which gathers
// its input along one axis into a larger output.
#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

// Reported when the "then_graph" parameter is absent; the %s receives the parameter name.
constexpr char kMissingMandatoryParameter[] = "Missing mandatory parameter: %s";
constexpr char kBufferSizeNotDivisible[] =
    "buffer_size %u is not divisible by Shape(in[0])[buffer_dim] %u.\n";
constexpr char kStrideNotDivisible[] =
    "stride %u is not divisible by Shape(in[0])[buffer_dim] %u.\n";
constexpr char kBufferDimensionZero[] =
    "Shape(in[0])[buffer_dim] is 0, so buffer_size %u and the stride cannot be divided by it.\n";

constexpr char kThenGraph[] = "then_graph";

}  // namespace

ValidationStatus validateIfOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::If);
  v.section(ValidationSection::Input).count(1).mandatory(0).rank(0).dataType({ZIL_DATATYPE_BOOL_8});
  // One or two parameters: "then_graph" is required below and "else_graph" may follow, so a third
  // parameter fails the count.
  v.section(ValidationSection::Param).countBetween(1, 2);
  // The then-branch is looked for before it is numbered, so its absence names no index.
  v.check(opConfig != nullptr && getParamByName(kThenGraph, *opConfig) != nullptr,
          kMissingMandatoryParameter, kThenGraph);
  v.optionalParam(kThenGraph).scalar(ZIL_DATATYPE_STRING);
  v.optionalParam("else_graph").scalar(ZIL_DATATYPE_STRING);
  v.foundParams();
  // "If" must declare no outputs at all.
  v.section(ValidationSection::Output).count(0);
  return v.result();
}

ValidationStatus validateBufferOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Buffer);
  v.section(ValidationSection::Input).countBetween(1, 2).mandatory(0);
  // The optional in[1] must be a rank-0 BOOL_8 tensor, a single flag.
  v.optional(1).rank(0).dataType({ZIL_DATATYPE_BOOL_8});
  const Zil_Tensor_t* in0 = v.in(0);

  v.section(ValidationSection::Param).countBetween(2, 5);
  v.mandatoryParam("buffer_dim").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t bufferDim = v.u32();
  // buffer_dim must name an existing axis of in[0]; on failure the offending value is reported.
  v.value(bufferDim < ValidatorSteps::rankOf(in0), static_cast<int32_t>(bufferDim));
  // The extent is the size of the axis being gathered; buffer_size and stride must both be whole
  // multiples of it.
  const uint32_t extent = ValidatorSteps::dim(in0, bufferDim);
  v.mandatoryParam("buffer_size").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t bufferSize = v.u32();
  // Both divisibility rules divide by the extent; a zero extent is refused before either.
  v.check(extent != 0, kBufferDimensionZero, bufferSize);
  // The extent == 0 guard keeps the modulo from dividing by zero, since the check above already
  // reported that case.
  v.check(extent == 0 || bufferSize % extent == 0, kBufferSizeNotDivisible, bufferSize, extent);
  v.optionalParam("stride").scalar(ZIL_DATATYPE_UINT_32);
  const uint32_t stride = v.u32(1);
  // Stride lies between one extent and the whole buffer. Example: extent 4 and buffer_size 12
  // allow strides 4, 8 and 12, while 6 passes this range check and fails the divisibility check
  // below.
  v.value(stride <= bufferSize && stride >= extent, static_cast<int32_t>(stride));
  v.check(extent == 0 || stride % extent == 0, kStrideNotDivisible, stride, extent);
  v.optionalParam("mode").scalar(ZIL_DATATYPE_UINT_32);
  // mode takes only 0, 1 or 2.
  v.value(v.u32() <= 2, static_cast<int32_t>(v.u32()));
  // Only the type of buffer_padding is checked; its value is not constrained.
  v.optionalParam("buffer_padding").scalar(ZIL_DATATYPE_UINT_32);
  v.foundParams();

  v.section(ValidationSection::Output).count(1).mandatory(0);
  const Zil_Tensor_t* out0 = v.out(0);
  v.sameDataType(in0, out0).sameRank(in0, out0);
  // The output copies in[0] on every axis except buffer_dim, which becomes buffer_size. Example:
  // in[0] [1, 4, 8] with buffer_dim 1 and buffer_size 12 expects [1, 12, 8]. The loop stops at the
  // first failure.
  for (uint32_t i = 0; v.ok() && i < ValidatorSteps::rankOf(in0); ++i) {
    v.outputDimension(out0, i, i == bufferDim ? bufferSize : ValidatorSteps::dim(in0, i));
  }
  return v.result();
}
