// The resize, random, rotary-embedding and signal-transform validators.
#include <cstdint>
#include <limits>
#include <numeric>

#include "validation_activation/Cases.hpp"

namespace validation_test {
namespace {

const std::string kResizeOutput =
    outputLine(0, 2) + "Validating tensor 2 and 1 have the same Datatype.\n";

// Builds a Resize config that reads input id 1 and writes output id 2 with the given dims. Callers
// chain params onto the returned builder, and the order of those params sets the Param[n] index
// shown in errors.
OpConfigBuilder resize(std::vector<uint32_t> in, std::vector<uint32_t> out) {
  return unary("Resize", t(1, std::move(in)), t(2, std::move(out)));
}

TEST_F(ValidationTest, Resize) {
  const std::vector<uint32_t> in{1, 8, 8, 3};
  // Adds interpolation_mode to a fixed [1, 8, 8, 3] to [1, 16, 4, 3] resize. The mode cases then
  // differ only in that value and in the params chained after it.
  const auto modes = [in](uint32_t interpolation) {
    return resize(in, {1, 16, 4, 3}).scalarU32("interpolation_mode", interpolation);
  };
  // Each case gives a name, a builder lambda, the expected result code and the expected text.
  // Cases expecting 0 pass; cases expecting 3110 end their text with kFailed.
  expectCases({
      {"any spatial size",
       [in] {
         // Height goes from 8 to 16 and width from 8 to 4. The spatial dims may grow and shrink
         // independently, as long as the first and last dims carry over.
         return resize(in, {1, 16, 4, 3});
       },
       0, kResizeOutput},
      {"rank 3: the last dimension is the channel",
       [] {
         // A rank-3 pair keeps the first and last dims (2 and 7) and changes only the middle one,
         // from 9 to 5.
         return resize({2, 9, 7}, {2, 5, 7});
       },
       0, kResizeOutput},
      {"nearest mode with linear interpolation",
       [modes] { return modes(1).scalarU32("nearest_mode", 0); }, 3110,
       paramLine(1, "nearest_mode") +
           "Param nearest_mode was provided when interpolation_mode is not set to Nearest" +
           kFailed},
      {"nearest mode with nearest interpolation",
       [modes] { return modes(0).scalarU32("nearest_mode", 3); }, 0, kResizeOutput},
      {"nearest mode alone",
       [in] {
         // nearest_mode without interpolation_mode passes. With mode 1 it is rejected and with
         // mode 0 it is accepted, so an absent mode does not trigger the nearest_mode check.
         return resize(in, {1, 16, 4, 3}).scalarU32("nearest_mode", 1);
       },
       0, kResizeOutput},
      {"cubic coefficient alone",
       [in] {
         // cubic_coeff works the same way: it is accepted alone and next to mode 2, and rejected
         // next to mode 0.
         return resize(in, {1, 16, 4, 3}).scalarF32("cubic_coeff", -0.75f);
       },
       0, kResizeOutput},
      {"cubic coefficient with cubic interpolation",
       [modes] { return modes(2).scalarF32("cubic_coeff", -0.75f); }, 0, kResizeOutput},
      {"cubic coefficient with nearest interpolation",
       [modes] { return modes(0).scalarF32("cubic_coeff", -0.75f); }, 3110,
       paramLine(1, "cubic_coeff") +
           "Param cubic_coeff was provided when interpolation_mode is not set to Cubic" + kFailed},
      {"transformation mode 4 after exclude_outside",
       [in] {
         // exclude_outside comes first, so transformation_mode is param 1 and its error names
         // Param[1]. The next case shows the same value as Param[0], because the index follows the
         // order params were added.
         return resize(in, {1, 16, 4, 3})
             .scalarBool("exclude_outside", true)
             .scalarU32("transformation_mode", 4);
       },
       3110, paramLine(1, "transformation_mode") + "Param[1] has incorrect Value 4.\n" + kFailed},
      {"transformation mode 4 alone",
       [in] {
         // transformation_mode 4 is rejected whatever precedes it, and interpolation_mode 3 is
         // rejected in the case after.
         return resize(in, {1, 16, 4, 3}).scalarU32("transformation_mode", 4);
       },
       3110, paramLine(0, "transformation_mode") + "Param[0] has incorrect Value 4.\n" + kFailed},
      {"interpolation mode 3", [modes] { return modes(3); }, 3110,
       paramLine(0, "interpolation_mode") + "Param[0] has incorrect Value 3.\n" + kFailed},
      {"an unknown param",
       [in] {
         // Resize does not know the name "mode". The expected text reports 0 found out of 1
         // expected under the params prefix, with no param line.
         return resize(in, {1, 16, 4, 3}).scalarU32("mode", 0);
       },
       3110,
       kParams + "Found incorrect number of found Parameters. Found 0 expected 1.\n" + kFailed},
      {"six params",
       [modes] {
         // Five chained params plus interpolation_mode make six. The expected text holds only the
         // count error, with no per-param line.
         return modes(0)
             .scalarBool("exclude_outside", true)
             .scalarU32("transformation_mode", 0)
             .scalarU32("nearest_mode", 0)
             .scalarF32("cubic_coeff", 0)
             .scalarU32("x", 0);
       },
       3110, kParams + "Wrong number of Parameters 6.\n" + kFailed},
      {"channel 4",
       [in] {
         // Width 16 alone is allowed here. The channel change from 3 to 4 fails, and its message
         // follows the datatype line.
         return resize(in, {1, 16, 16, 4});
       },
       3110,
       kResizeOutput + "Incorrect output channel dimension at index 3. Expected 3 but got 4" +
           kFailed},
      {"batch 2",
       [in] {
         // The batch must carry over from 1. Its message, like the channel one, comes after the
         // datatype line.
         return resize(in, {2, 16, 16, 3});
       },
       3110,
       kResizeOutput + "Incorrect batch output dimension at index 0. Expected 1 but got 2" +
           kFailed},
      {"output of rank 3",
       [in] {
         // An output of rank 3 against the rank-4 input fails on rank. The expected text stops
         // before the datatype line.
         return resize(in, {1, 16, 3});
       },
       3110, outputLine(0, 2) + "Output[0] has incorrect Rank 3.\n" + kFailed},
      {"input of rank 0", [] { return resize({}, {}); }, 3110,
       kInput0 + "Input[0] has incorrect Rank 0.\n" + kFailed},
  });
}

TEST_F(ValidationTest, ResizeBilinearAndNearestNeighbor) {
  // Builds the older ResizeBilinear or ResizeNearestNeighbor ops from [1, 8, 8, 3] to [1, 3, 5,
  // 3]. Their passing text compares tensor 1 with 2, the reverse of Resize's order.
  const auto older = [](const std::string& opType) {
    return unary(opType, t(1, {1, 8, 8, 3}), t(2, {1, 3, 5, 3}));
  };
  const std::string outputLines =
      outputLine(0, 2) + "Validating tensor 1 and 2 have the same Datatype.\n";
  expectCases({
      {"bilinear with antialias",
       [older] { return older("ResizeBilinear").scalarBool("antialias", true); }, 0, outputLines},
      {"bilinear aligning corners at half-pixel centers",
       [older] {
         // align_corners and half_pixel_centers both true are rejected together. The error is
         // placed on the second of the two, Param[1].
         return older("ResizeBilinear")
             .scalarBool("align_corners", true)
             .scalarBool("half_pixel_centers", true);
       },
       3110, paramLine(1, "half_pixel_centers") + "Param[1] has incorrect Value 1.\n" + kFailed},
      {"nearest neighbor with three params",
       [older] {
         // Nearest neighbour fails with three params on the count alone. Bilinear, in the first
         // case, accepted antialias.
         return older("ResizeNearestNeighbor")
             .scalarBool("align_corners", true)
             .scalarBool("half_pixel_centers", false)
             .scalarBool("antialias", false);
       },
       3110, kParams + "Wrong number of Parameters 3.\n" + kFailed},
      {"nearest neighbor with antialias",
       [older] {
         // antialias is not found among nearest neighbour's params. Only align_corners counts, so
         // 1 is found out of the 2 expected.
         return older("ResizeNearestNeighbor")
             .scalarBool("align_corners", true)
             .scalarBool("antialias", false);
       },
       3110,
       paramLine(0, "align_corners") +
           "Found incorrect number of found Parameters. Found 1 expected 2.\n" + kFailed},
  });
}

// A random op: the optional shape in[0] (id 1) and seed in[1] (id 2), out[0] id 4.
OpConfigBuilder random(const std::string& opType, std::vector<TensorBuilder> inputs,
                       TensorBuilder out) {
  // The output is the single entry in the output list. inputs may be empty, since both shape and
  // seed are optional.
  return op(opType, std::move(inputs), {std::move(out)});
}

TEST_F(ValidationTest, RandomOps) {
  // Random ops write out[0] with id 4, so passing cases expect only this output line.
  const std::string output = outputLine(0, 4);
  // A [5, 2, 3] output with the dynamic flags {1, 0, 0}. The dynamic cases need in[0] to be a u32
  // shape vector whose length equals this rank.
  const TensorBuilder dynamicOut = t(4, {5, 2, 3}).dynamic({1, 0, 0});
  const auto shape = [](std::vector<uint32_t> dims) {
    // The shape tensor has id 1, type u32, and one dimension equal to the number of values, which
    // it also holds as data. For example, shape({5, 2, 3}) is a [3] tensor holding 5, 2, 3.
    return t(1, {static_cast<uint32_t>(dims.size())}, kU32).data(dims);
  };
  const auto normal = [](float scale) {
    // Isolates the scale check on a static [2, 3] output. Scale 0, -2.5 and NaN are all rejected,
    // and the expected text prints -2.5 as -2 and NaN as 0.
    return random("RandomNormalLike", {}, t(4, {2, 3})).scalarF32("scale", scale);
  };
  expectCases({
      {"normal, static output",
       [] {
         // A static output with no inputs passes. in[0] is demanded only once the output is
         // dynamic, as a later case shows.
         return random("RandomNormalLike", {}, t(4, {2, 3}));
       },
       0, output},
      {"normal, rank 0", [] { return random("RandomNormalLike", {}, t(4, {})); }, 3110,
       output + "Output[0] has incorrect Rank 0.\n" + kFailed},
      {"normal, mean and scale",
       [] {
         // A negative mean with a positive scale passes on a rank-1 output.
         return random("RandomNormalLike", {}, t(4, {2}))
             .scalarF32("mean", -1)
             .scalarF32("scale", 2);
       },
       0, output},
      {"normal, scale 0", [normal] { return normal(0.0f); }, 3110,
       paramLine(0, "scale") + "Param[0] has incorrect Value 0.\n" + kFailed},
      {"normal, scale -2.5", [normal] { return normal(-2.5f); }, 3110,
       paramLine(0, "scale") + "Param[0] has incorrect Value -2.\n" + kFailed},
      {"normal, scale NaN", [normal] { return normal(kNaN); }, 3110,
       paramLine(0, "scale") + "Param[0] has incorrect Value 0.\n" + kFailed},
      {"uniform, low 2",
       [] { return random("RandomUniformLike", {}, t(4, {2})).scalarF32("low", 2); }, 3110,
       paramLine(0, "low") + "Param[0] has incorrect Value 2.\n" + kFailed},
      {"uniform, low and high 2",
       [] {
         // low 2 alone fails, but low 2 with high 2 passes, so equal bounds are accepted.
         return random("RandomUniformLike", {}, t(4, {2})).scalarF32("low", 2).scalarF32("high", 2);
       },
       0, output},
      {"uniform, high NaN",
       [] { return random("RandomUniformLike", {}, t(4, {2})).scalarF32("high", kNaN); }, 3110,
       paramLine(0, "high") + "Param[0] has incorrect Value 0.\n" + kFailed},
      {"uniform, an unknown param",
       [] { return random("RandomUniformLike", {}, t(4, {2})).scalarF32("mean", 0); }, 3110,
       kParams + "Found incorrect number of found Parameters. Found 0 expected 1.\n" + kFailed},
      {"dynamic output of rank 3 from a shape of 3",
       [=] {
         // Three shape values match the rank-3 dynamic output, and RandomUniformLike takes the
         // same input layout as the normal op.
         return random("RandomUniformLike", {shape({5, 2, 3})}, dynamicOut);
       },
       0, output},
      {"dynamic output of rank 3 from a shape of 2",
       [=] {
         // Two shape values against an output of rank 3 fail the rank-match check.
         return random("RandomNormalLike", {shape({5, 2})}, dynamicOut);
       },
       3110, output + "out[0] rank 3 must match number of elements in in[0] 2.\n" + kFailed},
      {"dynamic output without inputs", [=] { return random("RandomNormalLike", {}, dynamicOut); },
       3110, output + "Dynamically shaped output requires presence of in[0]" + kFailed},
      {"dynamic output from an int32 shape",
       [=] { return random("RandomNormalLike", {t(1, {3}, kI32)}, dynamicOut); }, 3110,
       output + "Output[0] has incorrect Datatype 0x32.\n" + kFailed},
      {"dynamic output from a shape of rank 2",
       [=] {
         // A [1, 3] shape tensor is rejected for rank 2 even though it holds 3 elements.
         return random("RandomNormalLike", {t(1, {1, 3}, kU32)}, dynamicOut);
       },
       3110, output + "Output[0] has incorrect Rank 2.\n" + kFailed},
      {"a seed of 2 values",
       [=] {
         // The seed in[1] must have exactly one element, so a [2] seed fails on its dimension.
         return random("RandomNormalLike", {shape({2, 3}), t(2, {2})}, t(4, {2, 3}));
       },
       3110, kInput1 + "Invalid random seed in[1] dimension. Expected 1 but got 2." + kFailed},
      {"a seed of int32",
       [=] {
         // An int32 seed of the right size is still rejected on its datatype.
         return random("RandomNormalLike", {shape({2, 3}), t(2, {1}, kI32)}, t(4, {2, 3}));
       },
       3110, kInput1 + "Input[1] has incorrect Datatype 0x32.\n" + kFailed},
      {"an absent seed",
       [=] {
         // A seed of type ZIL_TENSOR_TYPE_NULL counts as absent, so its [2] dims are not checked
         // and the case passes.
         return random("RandomNormalLike", {shape({2, 3}), t(2, {2}).type(ZIL_TENSOR_TYPE_NULL)},
                       t(4, {2, 3}));
       },
       0, output},
  });
}

// in[0] [1, 8, 16, 64] id 1, the caches ids 2 and 3, the optional position ids id 4, out id 5.
OpConfigBuilder rotary(std::vector<uint32_t> cache, std::optional<TensorBuilder> positions = {},
                       Zil_DataType_t cacheType = kF32) {
  // Both caches get the same dims and type. in[0] is [1, 8, 16, 64]: its last dim 64 is the
  // head_size named in the errors, and its dim 16 sets the expected position-id count.
  std::vector<TensorBuilder> inputs{t(1, {1, 8, 16, 64}), t(2, cache, cacheType),
                                    t(3, cache, cacheType)};
  // Position ids are appended as in[3] only when given. Without them the caches are checked as [1,
  // 16, rotary_embedding_dim / 2].
  if (positions) inputs.push_back(*positions);
  return op("RotaryEmbedding", std::move(inputs), {t(5, {1, 8, 16, 64})});
}

TensorBuilder positionIds(std::vector<int32_t> ids) {
  // Shapes the ids as a [1, n] int32 tensor with id 4 and the ids as its data.
  return t(4, {1, static_cast<uint32_t>(ids.size())}, kI32).data(ids);
}

std::vector<int32_t> zeroToFifteen() {
  // Builds 16 ids, 0 through 15, one per position of in[0]'s dim 16. The matching first cache
  // dimension is max id + 1, which is 16.
  std::vector<int32_t> ids(16);
  std::iota(ids.begin(), ids.end(), 0);
  return ids;
}

TEST_F(ValidationTest, RotaryEmbedding) {
  // Passing text: the output line for id 5, then the shape and datatype checks between in[0] and
  // the output.
  const std::string passed = outputLine(0, 5) + sameShapeLines(1, 5) +
                             "Validating tensor 1 and 5 have the same Datatype.\n";
  // Errors about the position ids follow the input line for in[3], which has id 4.
  const std::string inputIds = inputLine(3, 4);
  std::vector<int32_t> withNegative = zeroToFifteen();
  // Puts one id below zero, at index 3.
  withNegative[3] = -1;
  std::vector<int32_t> withLargest = zeroToFifteen();
  // Puts INT32_MAX at index 7. Max id + 1 is 2147483648, which does not fit in int32, yet the
  // expected error shows that full value as the required first cache dim.
  withLargest[7] = std::numeric_limits<int32_t>::max();
  expectCases({
      {"caches [1, 16, 32]",
       [] {
         // With no rotary_embedding_dim, the last cache dim 32 equals head_size 64 / 2.
         return rotary({1, 16, 32});
       },
       0, passed},
      {"rotary dim 32, caches [1, 16, 16]",
       [] {
         // Setting rotary_embedding_dim to 32 halves to a last cache dim of 16.
         return rotary({1, 16, 16}).scalarU32("rotary_embedding_dim", 32);
       },
       0, passed},
      {"rotary dim 32, caches [1, 16, 32]",
       [] {
         // With rotary_embedding_dim 32, caches 32 wide fail because [1, 16, 16] is expected.
         return rotary({1, 16, 32}).scalarU32("rotary_embedding_dim", 32);
       },
       3110,
       paramLine(0, "rotary_embedding_dim") +
           "Invalid shape for in[1] without position_ids. Expected [1, 16, 16], got [1, 16, 32]" +
           kFailed},
      {"rotary dim 1",
       [] {
         // rotary_embedding_dim must be above 1 and at most head_size 64. This case fails the
         // first bound, and the 65 case fails the second.
         return rotary({1, 16, 32}).scalarU32("rotary_embedding_dim", 1);
       },
       3110,
       paramLine(0, "rotary_embedding_dim") + "rotary_embedding_dim must be greater than 1, got 1" +
           kFailed},
      {"rotary dim 65",
       [] {
         return rotary({1, 16, 32}).scalarU32("rotary_embedding_dim", 65);
       },
       3110,
       paramLine(0, "rotary_embedding_dim") +
           "rotary_embedding_dim (65) must not be larger than head_size (64)" + kFailed},
      {"position ids 0 to 15, caches [16, 32]",
       [] {
         // With position ids the caches are rank 2, [max id + 1, 32]. Ids 0 to 15 therefore need
         // 16 rows.
         return rotary({16, 32}, positionIds(zeroToFifteen()));
       },
       0, passed},
      {"position id -1",
       [withNegative] {
         // The range [0, 16) is bounded by the 16 cache rows, so -1 fails.
         return rotary({16, 32}, positionIds(withNegative));
       },
       3110, inputIds + "position_ids[3] = -1 is out of valid range [0, 16)" + kFailed},
      {"caches [15, 32]",
       [] {
         // Ids up to 15 need 16 rows, so 15 rows fail.
         return rotary({15, 32}, positionIds(zeroToFifteen()));
       },
       3110,
       kParams +
           "Invalid first dimension of shape for in[1] with position_ids. Expected [16], got [15]" +
           kFailed},
      {"caches [16, 16]",
       [] {
         // With position ids the second cache dim must still be head_size / 2, which is 32.
         return rotary({16, 16}, positionIds(zeroToFifteen()));
       },
       3110,
       kParams +
           "Invalid second dimension of shape for in[1] with position_ids. Expected [32], got "
           "[16]" +
           kFailed},
      {"the largest int32 id: a bound past 32 bits",
       [withLargest] {
         return rotary({16, 32}, positionIds(withLargest));
       },
       3110,
       kParams +
           "Invalid first dimension of shape for in[1] with position_ids. Expected [2147483648], "
           "got [16]" +
           kFailed},
      {"caches of rank 3 with position ids",
       [] {
         // Rank-3 caches are rejected when position ids are present. The error follows the line of
         // the single param, interleaved.
         return rotary({1, 16, 32}, positionIds(zeroToFifteen())).scalarBool("interleaved", true);
       },
       3110, paramLine(0, "interleaved") + "Param[0] has incorrect Rank 3.\n" + kFailed},
      {"position ids without data: any first cache dimension",
       [] {
         // Without data no maximum id can be read, so a first cache dim of 7 passes.
         return rotary({7, 32}, t(4, {1, 16}, kI32));
       },
       0, passed},
      {"position ids shorter than their dimensions",
       [] {
         // Two int32 values give 8 bytes, but [1, 16] int32 needs 16 * 4 = 64 bytes.
         return rotary({16, 32}, t(4, {1, 16}, kI32).data<int32_t>({0, 1}).dataSize(8));
       },
       3110, inputIds + "Tensor 4 has 8 bytes of data but its dimensions need 64.\n" + kFailed},
      {"position ids [1, 8]",
       [] {
         // The caches [8, 32] fit these eight ids. What fails is the ids' own [1, 8] shape against
         // the [1, 16] taken from in[0].
         return rotary({8, 32}, positionIds({0, 1, 2, 3, 4, 5, 6, 7}));
       },
       3110, inputIds + "Position IDs dimensions [1, 8] do not match expected [1, 16]" + kFailed},
      {"caches of float16",
       [] {
         // f16 caches against the f32 in[0] fail the datatype check between tensors 1 and 2.
         return rotary({1, 16, 32}, std::nullopt, kF16);
       },
       3110,
       kInput1 + "Validating tensor 1 and 2 have the same Datatype.\n" +
           "Tensor 1 and 2 have mismatching datatypes. 0x232 != 0x216.\n" + kFailed},
      {"caches of two shapes",
       [] {
         // Built directly, not through rotary, so the two caches can differ: 32 against 31 at
         // index 2.
         return op("RotaryEmbedding", {t(1, {1, 8, 16, 64}), t(2, {1, 16, 32}), t(3, {1, 16, 31})},
                   {t(5, {1, 8, 16, 64})});
       },
       3110,
       kInput2 + sameShapeLines(2, 3) +
           "Tensor 2 and 3 have mismatching dimension at index 2. 32 != 31.\n" + kFailed},
  });
}

TEST_F(ValidationTest, StftAndHadamardTransform) {
  // in[0] [2, 400, 1] id 1, the optional window id 2, out[0] id 3.
  const auto stft = [](std::vector<uint32_t> out, std::vector<uint32_t> window = {}) {
    // A mono signal: batch 2, 400 samples, last dim 1.
    std::vector<TensorBuilder> inputs{t(1, {2, 400, 1})};
    // The window is appended as in[1] with id 2 only when its dims are given.
    if (!window.empty()) inputs.push_back(t(2, std::move(window)));
    // Every case built through this lambda uses frame_step 160.
    return op("Stft", std::move(inputs), {t(3, std::move(out))}).scalarU32("frame_step", 160);
  };
  // Passing text: the output line for id 3, then its datatype check against in[0].
  const std::string output =
      outputLine(0, 3) + "Validating tensor 3 and 1 have the same Datatype.\n";
  expectCases({
      {"frame length 256",
       [stft] {
         // With 400 samples, frame_length 256 and step 160 there is (400 - 256) / 160 + 1 = 1
         // frame. The one-sided bin count is 256 / 2 + 1 = 129.
         return stft({2, 1, 129, 2}).scalarU32("frame_length", 256);
       },
       0, output},
      {"two-sided",
       [stft] {
         // With onesided false all 256 bins are kept.
         return stft({2, 1, 256, 2}).scalarU32("frame_length", 256).scalarBool("onesided", false);
       },
       0, output},
      {"frame length of the window",
       [stft] {
         // With no frame_length, the [256] window supplies it, giving 129 bins.
         return stft({2, 1, 129, 2}, {256});
       },
       0, output},
      {"frame length of the signal",
       [stft] {
         // With neither a frame_length nor a window, the frame length is the full 400 samples.
         // That gives 400 / 2 + 1 = 201 bins and one frame.
         return stft({2, 1, 201, 2});
       },
       0, output},
      {"frame length 512",
       [stft] {
         // A frame_length of 512 exceeds the 400 samples and is rejected as a value.
         return stft({2, 1, 257, 2}).scalarU32("frame_length", 512);
       },
       3110, paramLine(1, "frame_length") + "Param[1] has incorrect Value 512.\n" + kFailed},
      {"window 200 of frame length 256",
       [stft] {
         // The window length must equal frame_length, so 200 against 256 fails.
         return stft({2, 1, 129, 2}, {200}).scalarU32("frame_length", 256);
       },
       3110,
       paramLine(1, "frame_length") +
           "Invalid dimension in[1] window_size is not equal to frame_length. 200 != 256.\n" +
           kFailed},
      {"two frames expected",
       [stft] {
         // Only one frame fits, so an output asking for 2 fails at index 1.
         return stft({2, 2, 129, 2}).scalarU32("frame_length", 256);
       },
       3110, output + "Incorrect output dimension at index 1. Expected 1 but got 2.\n" + kFailed},
      {"frame step 0",
       [] {
         // Built directly so frame_step can be set to 0.
         return op("Stft", {t(1, {2, 400, 1})}, {t(3, {2, 1, 201, 2})}).scalarU32("frame_step", 0);
       },
       3110, paramLine(0, "frame_step") + "Param[0] has incorrect Value 0.\n" + kFailed},
      {"a stereo signal",
       [] {
         // The last dim of in[0] must be 1. With frame_step 1 and frame length 400 there is still
         // one frame, so only the input check fails.
         return op("Stft", {t(1, {2, 400, 2})}, {t(3, {2, 1, 201, 2})}).scalarU32("frame_step", 1);
       },
       3110, kInput0 + "Invalid in[0] dimension at idx 2. Expected 1 but got 2.\n" + kFailed},
  });
  // A second case list covers HadamardTransform, where rank-0 tensors pass.
  expectCases({
      {"hadamard of rank 0", [] { return unary("HadamardTransform", t(1, {}), t(2, {})); }, 0,
       outputLine(0, 2) + sameTypeAndShape(1, 2)},
      {"hadamard scale of float16",
       [] {
         // A zero-initialised scalar. Only its f16 datatype matters to the check.
         Zil_ScalarValue_t value{};
         return unary("HadamardTransform", t(1, {4}), t(2, {4})).scalar("scale", kF16, value);
       },
       3110, paramLine(0, "scale") + "Param[0] has incorrect Datatype 0x216.\n" + kFailed},
  });
}

}  // namespace
}  // namespace validation_test
