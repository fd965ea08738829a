// Validators of the random ops "RandomNormalLike" and "RandomUniformLike", of "RotaryEmbedding",
// "Stft" and "HadamardTransform".
#include <algorithm>
#include <cstdint>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

namespace {

using Section = ValidationSection;

// Checks op configurations for two random generators, a rotary position embedding, a short-time
// Fourier transform and a Hadamard transform. Each validator walks one ValidatorSteps context
// through its Input, Param and Output sections. Many steps act on the tensor or param announced
// last, so helpers such as randomInputs, randomOutput and positionBound must run right after the
// item they inspect is selected. Values gathered early, such as dimensions, param values and the
// position bound, feed later shape checks. Loops stop once the context reports a failure, and the
// context's result is returned as the status.
constexpr char kSeedDimension[] = "Invalid random seed in[1] dimension. Expected 1 but got %u.";
constexpr char kShapeInputRequired[] = "Dynamically shaped output requires presence of in[0]";
constexpr char kShapeInputLength[] = "out[0] rank %u must match number of elements in in[0] %u.\n";
constexpr char kPositionIdsShape[] =
    "Position IDs dimensions [%u, %u] do not match expected [%u, %u]";
// The position bound is printed through a 64-bit conversion: it is one past the largest id and
// may not fit in 32 bits.
constexpr char kPositionIdOutOfRange[] = "position_ids[%d] = %d is out of valid range [0, %lld)";
constexpr char kRotaryDimTooSmall[] = "rotary_embedding_dim must be greater than 1, got %u";
constexpr char kRotaryDimTooLarge[] =
    "rotary_embedding_dim (%u) must not be larger than head_size (%u)";
constexpr char kCacheFirstDimension[] =
    "Invalid first dimension of shape for in[1] with position_ids. Expected [%lld], got [%u]";
constexpr char kCacheSecondDimension[] =
    "Invalid second dimension of shape for in[1] with position_ids. Expected [%u], got [%u]";
constexpr char kCacheShape[] =
    "Invalid shape for in[1] without position_ids. Expected [%u, %u, %u], got [%u, %u, %u]";
constexpr char kSignalChannels[] = "Invalid in[0] dimension at idx 2. Expected 1 but got %u.\n";
constexpr char kWindowLength[] =
    "Invalid dimension in[1] window_size is not equal to frame_length. %u != %u.\n";

// The value-check message for the item current in the context, whatever it is.
void valueRule(ValidatorSteps& v, bool valid, int32_t shown) {
  // The message is the shared incorrect-value text, so it names whichever section and index the
  // context holds at the call; callers place it right after the param it should blame.
  v.check(valid, protocol_text::kIncorrectValue, ValidatorSteps::sectionName(),
          ValidatorSteps::index(), shown);
}

// Inputs: the optional shape in[0] and the optional seed in[1], a float32 tensor [1].
void randomInputs(ValidatorSteps& v) {
  v.section(Section::Input).countBetween(0, 2);
  // in[0] is only announced here; its rank and data type are checked by randomOutput, and only
  // when the output has dynamic dimensions.
  v.optional(0);
  if (v.optional(1).rank(1).dataType({ZIL_DATATYPE_FLOAT_32}).present()) {
    // This is the seed's one dimension, read from the tensor just announced; a seed shaped [3]
    // passes the rank check above but fails here.
    const uint32_t length = tensorDim(v.tensor(), 0);
    v.check(length == 1, kSeedDimension, length);
  }
}

// The output: a nonzero rank; a dynamic output takes its rank from the UINT_32 shape list in[0].
ValidationStatus randomOutput(ValidatorSteps& v) {
  v.section(Section::Output).count(1).mandatory(0).rankNonZero();
  const Zil_Tensor_t* output = v.out(0);
  // A static output, or an earlier failure, ends the check here, so in that case in[0] is never
  // inspected and may have any rank or type.
  if (!v || !hasDynamicDimensions(output)) return v.result();
  const Zil_Tensor_t* shape = v.in(0);
  v.check(ValidatorSteps::isPresent(shape), kShapeInputRequired);
  // The section and index are still Output[0]'s.
  v.check(ValidatorSteps::rankOf(shape) == 1, protocol_text::kIncorrectRank,
          ValidatorSteps::sectionName(), ValidatorSteps::index(), ValidatorSteps::rankOf(shape));
  const Zil_DataType_t type = ValidatorSteps::dataTypeOf(shape);
  v.check(type == ZIL_DATATYPE_UINT_32, protocol_text::kIncorrectDatatype,
          ValidatorSteps::sectionName(), ValidatorSteps::index(), static_cast<unsigned>(type));
  // The shape list holds one value per output dimension: an output of rank 3 needs in[0] shaped
  // [3].
  v.check(output->rank == tensorDim(shape, 0), kShapeInputLength, output->rank,
          tensorDim(shape, 0));
  return v.result();
}

// The position ids [B, S]: none negative. Returns the bound (largest id + 1), or -1 when the ids
// carry no data to read.
int64_t positionBound(ValidatorSteps& v, const Zil_Tensor_t* positions) {
  // -1 tells the caller to skip the cache-length check, either because an earlier step failed or
  // because the ids have no raw data.
  if (!v || getTensorRawData(positions) == nullptr) return -1;
  // This reads the values of the item announced last, so it must be called while the position ids
  // are current.
  const TensorValues<int32_t> ids = v.values<int32_t>();
  if (!v || ids.size() == 0) return -1;
  int64_t largest = ids[0];
  // The maximum is kept in 64 bits, so adding 1 below cannot wrap even when an id equals
  // INT32_MAX.
  for (size_t i = 1; i < ids.size(); ++i) largest = std::max<int64_t>(largest, ids[i]);
  const long long bound = largest + 1;
  // Only the first negative id is reported, since the loop stops once a check fails. Example: ids
  // {3, -1, 5} give a bound of 6 and fail at index 1.
  for (size_t i = 0; v && i < ids.size(); ++i) {
    v.check(ids[i] >= 0, kPositionIdOutOfRange, static_cast<int>(i), ids[i], bound);
  }
  // The bound is returned even when a negative id failed the check above.
  return bound;
}

}  // namespace

// Checks a RandomNormalLike config: the shared random inputs, an optional float "mean" whose value
// is not examined, an optional float "scale" that must be positive, then the shared output rules.
ValidationStatus validateRandomNormalLikeOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::RandomNormalLike);
  randomInputs(v);
  v.section(Section::Param).countBetween(0, 2);
  v.optionalParam("mean").scalar(ZIL_DATATYPE_FLOAT_32);
  // A scale of 0 or below is refused; a missing scale is not checked.
  if (v.optionalParam("scale").present()) {
    const float scale = v.scalar(ZIL_DATATYPE_FLOAT_32).f32();
    v.floatValue(scale, scale > 0.0f);
  }
  v.foundParams();
  return randomOutput(v);
}

ValidationStatus validateRandomUniformLikeOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::RandomUniformLike);
  randomInputs(v);
  v.section(Section::Param).countBetween(0, 2);
  // Absent bounds default to 0 and 1, so a config with neither param passes the ordering check.
  const float low = v.optionalParam("low").scalar(ZIL_DATATYPE_FLOAT_32).f32(0.0f);
  const float high = v.optionalParam("high").scalar(ZIL_DATATYPE_FLOAT_32).f32(1.0f);
  // low may equal high; low 2 with high 1 fails. The message shows low but names "high", the item
  // announced last.
  valueRule(v, low <= high, floatToPrintableInt(low));
  v.foundParams();
  return randomOutput(v);
}

ValidationStatus validateRotaryEmbeddingOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::RotaryEmbedding);
  v.section(Section::Input).countBetween(3, 4);
  // in[0] is read as a rank-4 tensor whose dimensions 0, 2 and 3 give batch, sequence and head
  // size; dimension 1 is not used below.
  v.mandatory(0).rank(4);
  const Zil_Tensor_t* input = v.in(0);
  // The cache ranks allowed here are narrowed after the params: 2 with position ids, 3 without.
  v.mandatory(1).rankBetween(2, 3).sameDataType(input, v.in(1));
  const Zil_Tensor_t* cache = v.in(1);
  // in[2] must match in[1] in static shape and data type, so every cache rule below that is
  // checked on in[1] holds for in[2] too.
  v.mandatory(2).sameStaticShape(cache, v.in(2)).sameDataType(v.in(2), input);
  const uint32_t batch = tensorDim(input, 0);
  const uint32_t sequence = tensorDim(input, 2);
  const uint32_t headSize = tensorDim(input, 3);
  // An optional rank-2 INT_32 in[3] switches the cache layout; without it, bound stays -1.
  const bool withPositions = v.optional(3).rank(2).dataType({ZIL_DATATYPE_INT_32}).present();
  int64_t bound = -1;
  if (withPositions) {
    const Zil_Tensor_t* positions = v.tensor();
    const uint32_t rows = tensorDim(positions, 0);
    const uint32_t columns = tensorDim(positions, 1);
    // Position ids hold one id per batch entry and sequence step, so their shape is [batch,
    // sequence].
    v.check(rows == batch && columns == sequence, kPositionIdsShape, rows, columns, batch,
            sequence);
    bound = positionBound(v, positions);
  }

  v.section(Section::Param).countBetween(0, 2);
  v.optionalParam("interleaved").scalar(ZIL_DATATYPE_BOOL_8);
  uint32_t rotaryDim = headSize;
  if (v.optionalParam("rotary_embedding_dim").present()) {
    rotaryDim = v.scalar(ZIL_DATATYPE_UINT_32).u32();
    // Values from 2 to headSize pass; a head size of 64 accepts 2 through 64.
    v.check(rotaryDim >= 2, kRotaryDimTooSmall, rotaryDim);
    v.check(rotaryDim <= headSize, kRotaryDimTooLarge, rotaryDim, headSize);
  }
  v.foundParams();

  // The caches, named by the Params section the context is in.
  const uint32_t half = rotaryDim / 2;
  const uint32_t cacheRank = ValidatorSteps::rankOf(cache);
  v.check(cacheRank == (withPositions ? 2u : 3u), protocol_text::kIncorrectRank,
          ValidatorSteps::sectionName(), ValidatorSteps::index(), cacheRank);
  if (withPositions) {
    if (bound >= 0) {
      // With readable ids, the cache has one row per possible id: a largest id of 7 needs 8 rows.
      // A negative bound leaves the row count unchecked.
      v.check(tensorDim(cache, 0) == static_cast<uint64_t>(bound), kCacheFirstDimension,
              static_cast<long long>(bound), tensorDim(cache, 0));
    }
    v.check(tensorDim(cache, 1) == half, kCacheSecondDimension, half, tensorDim(cache, 1));
  } else {
    // Without position ids, the cache is indexed per batch and step: head size 64 and no rotary
    // param give [batch, sequence, 32].
    v.check(tensorDim(cache, 0) == batch && tensorDim(cache, 1) == sequence &&
                tensorDim(cache, 2) == half,
            kCacheShape, batch, sequence, half, tensorDim(cache, 0), tensorDim(cache, 1),
            tensorDim(cache, 2));
  }

  v.section(Section::Output).count(1).mandatory(0).rank(4);
  v.sameStaticShape(input, v.out(0)).sameDataType(input, v.out(0));
  return v.result();
}

ValidationStatus validateStftOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Stft);
  v.section(Section::Input).countBetween(1, 2);
  // The signal is [batch, samples, 1], a single channel.
  v.mandatory(0).rank(3);
  const Zil_Tensor_t* signal = v.in(0);
  v.check(tensorDim(signal, 2) == 1, kSignalChannels, tensorDim(signal, 2));
  const bool withWindow = v.optional(1).rank(1).present();
  // A window, when given, is rank 1 with the signal's data type; its length is tied to the frame
  // length below.
  if (withWindow) v.sameDataType(v.in(1), signal);
  const uint32_t samples = tensorDim(signal, 1);

  v.section(Section::Param).countBetween(1, 3);
  const uint32_t step = v.mandatoryParam("frame_step").scalar(ZIL_DATATYPE_UINT_32).u32();
  // frame_step must be nonzero because it divides the frame count below.
  v.value(step != 0, 0);
  // The default frame length is the window's length when there is a window, else the whole signal;
  // an explicit frame_length overrides either.
  uint32_t frameLength = withWindow ? tensorDim(v.in(1), 0) : samples;
  if (v.optionalParam("frame_length").present()) {
    frameLength = v.scalar(ZIL_DATATYPE_UINT_32).u32();
  }
  if (withWindow) {
    const uint32_t window = tensorDim(v.in(1), 0);
    // This fails only when frame_length is given and differs from the window: a window of 8 with
    // frame_length 16 is refused.
    v.check(window == frameLength, kWindowLength, window, frameLength);
  }
  // A frame cannot be longer than the signal. The message names frame_length, the item announced
  // last, whether or not it was given.
  valueRule(v, frameLength <= samples, static_cast<int32_t>(frameLength));
  // An absent onesided means a one-sided spectrum.
  const bool onesided = v.optionalParam("onesided").scalar(ZIL_DATATYPE_BOOL_8).boolean(true);
  v.foundParams();

  v.section(Section::Output).count(1).mandatory(0).rank(4);
  const Zil_Tensor_t* output = v.out(0);
  v.sameDataType(output, signal);
  // A frame starts every step samples while a whole frame still fits: 16 samples, frame length 8
  // and step 4 give (16 - 8) / 4 + 1 = 3 frames. A step of 0, already refused, yields 0 rather
  // than dividing.
  const uint32_t frames = step != 0 ? (samples - frameLength) / step + 1 : 0;
  // A one-sided spectrum keeps frameLength / 2 + 1 bins: a frame length of 8 gives 5 bins, against
  // 8 when two-sided.
  const uint32_t bins = onesided ? frameLength / 2 + 1 : frameLength;
  const uint32_t expected[] = {tensorDim(signal, 0), frames, bins, 2};
  // The four dimensions are compared in order, and the loop stops at the first mismatch.
  for (uint32_t i = 0; v && i < 4; ++i) v.outputDimension(output, i, expected[i]);
  return v.result();
}

ValidationStatus validateHadamardTransformOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::HadamardTransform);
  // The input may have any rank. The output must equal it in data type and static shape, so the
  // transform size is not checked here.
  v.section(Section::Input).count(1).mandatory(0);
  v.section(Section::Param).countBetween(0, 1);
  v.optionalParam("scale").scalar(ZIL_DATATYPE_FLOAT_32);
  v.foundParams();
  v.section(Section::Output).count(1).mandatory(0);
  v.sameDataType(v.in(0), v.out(0)).sameStaticShape(v.in(0), v.out(0));
  return v.result();
}
