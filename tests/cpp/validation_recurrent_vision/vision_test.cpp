// The colour-conversion and image-sampling validators, run through the validate entry. Inputs
// have the ids 1, 2, 3 and out[0] the id 4 (PerOpCases.hpp).
#include <string>
#include <vector>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ColorConversionValidators.hpp"
#include "validation/PerOpCases.hpp"
#include "validation/ValidationFixture.hpp"

namespace validation_test {
namespace {

using Dims = std::vector<std::vector<uint32_t>>;

// Builds op configs for the colour-conversion and image-sampling ops and runs them through
// expectCases. Each case pairs a name and a builder lambda with the expected status, 0 when the
// config passes and 3110 when it is refused, and with the exact log the validator writes. The
// helper per op fills in a passing config, and each failing case changes one input, output or
// param, so its log ends with the one check that change breaks. kParams is the log line written
// when the param count is checked.
const std::string kParams = "Validating Params.\n";

// An op config of the inputs (ids 1, 2, ...) and one output (id 4).
OpConfigBuilder op(const std::string& opType, const std::vector<TensorBuilder>& inputs,
                   const TensorBuilder& output) {
  // Inputs are added in the order given, so the first builder becomes in[0], and the output is
  // added after all of them.
  OpConfigBuilder config(opType);
  for (const TensorBuilder& input : inputs) config.input(input);
  config.output(output);
  return config;
}

// A UINT_32 tensor param (or of another data type) holding the values, dims [values].
OpConfigBuilder words(OpConfigBuilder config, const std::string& name,
                      const std::vector<uint32_t>& values,
                      Zil_DataType_t dataType = ZIL_DATATYPE_UINT_32) {
  // The param tensor has id 0 and a single dimension equal to the value count, so {7, 9} gives
  // dims [2], which is 8 bytes of UINT_32 data. config is taken by value, so calls can nest as
  // words(words(config, ...), ...).
  config.tensorParam(name, TensorBuilder(0, {static_cast<uint32_t>(values.size())}, dataType)
                               .type(ZIL_TENSOR_TYPE_STATIC)
                               .data(values));
  return config;
}

// ---- Colour conversion ----

OpConfigBuilder argb(std::vector<uint32_t> in, std::vector<uint32_t> out) {
  // The passing cases use an input whose last dimension is 4 and an output whose last dimension is
  // 3, with the other dimensions the same.
  return op("ArgbToRgb", {t(1, std::move(in))}, t(4, std::move(out)));
}

OpConfigBuilder yuv(const std::string& opType, std::vector<uint32_t> in, std::vector<uint32_t> out,
                    int32_t order = 0) {
  // output_order is always added as a signed 32-bit scalar, 0 by default, because the validator
  // refuses an unsigned one (see output_order unsigned).
  OpConfigBuilder config = op(opType, {t(1, std::move(in))}, t(4, std::move(out)));
  config.scalarI32("output_order", order);
  return config;
}

TEST_F(ValidationTest, ArgbToRgb) {
  expectCases({
      {"passes",
       [] {
         // input_order is param 0 and reverse_output is param 1, as the later logs number them.
         return argb({1, 2, 3, 4}, {1, 2, 3, 3})
             .scalarU32("input_order", 1)
             .scalarBool("reverse_output", true);
       },
       0, kOutput + "Validating tensor 1 and 4 have the same Datatype.\n"},
      {"three input channels",
       [] {
         // An input whose last dimension is 3 fails at the input check, before any output line is
         // logged.
         return argb({1, 2, 3, 3}, {1, 2, 3, 3}).scalarBool("reverse_output", true);
       },
       3110, kInput0 + "Expected last input dimensions to be 4 but was 3.\n" + kFailed},
      {"four output channels",
       [] {
         return argb({1, 2, 3, 4}, {1, 2, 3, 4}).scalarBool("reverse_output", false);
       },
       3110,
       kOutput + "Validating tensor 1 and 4 have the same Datatype.\n" +
           "Incorrect output dimension at index 3. Expected 3 but got 4.\n" + kFailed},
      {"another width",
       [] {
         return argb({1, 2, 3, 4}, {1, 2, 5, 3}).scalarBool("reverse_output", false);
       },
       3110,
       kOutput + "Validating tensor 1 and 4 have the same Datatype.\n" +
           "Incorrect output dimension at index 2. Expected 3 but got 5.\n" + kFailed},
      {"input_order 2",
       [] {
         // The other cases accept input_order 0 and 1, while 2 is refused by value.
         return argb({1, 2, 3, 4}, {1, 2, 3, 3})
             .scalarU32("input_order", 2)
             .scalarBool("reverse_output", true);
       },
       3110, paramLine(0, "input_order") + "Param[0] has incorrect Value 2.\n" + kFailed},
      {"no reverse_output",
       [] {
         // With only input_order present, the validator reports param 1 as a missing mandatory
         // param rather than a wrong count.
         return argb({1, 2, 3, 4}, {1, 2, 3, 3}).scalarU32("input_order", 0);
       },
       3110, "Received NULL for mandatory Param at index 1.\n" + kFailed},
      {"no params",
       [] {
         // With no params, the count check fails first, so the log starts with kParams and has no
         // param line.
         return argb({1, 2, 3, 4}, {1, 2, 3, 3});
       },
       3110, kParams + "Wrong number of Parameters 0.\n" + kFailed},
      {"another output data type",
       [] {
         OpConfigBuilder config("ArgbToRgb");
         // The config is assembled by hand so the output alone can be given UINT_8.
         config.input(t(1, {1, 2, 3, 4})).output(t(4, {1, 2, 3, 3}, ZIL_DATATYPE_UINT_8));
         return config.scalarBool("reverse_output", true);
       },
       3110,
       kOutput + "Validating tensor 1 and 4 have the same Datatype.\n" +
           "Tensor 1 and 4 have mismatching datatypes. 0x232 != 0x108.\n" + kFailed},
  });
}

TEST_F(ValidationTest, YuvToRgb) {
  // Both YUV op types run through the same cases, and SCOPED_TRACE tags each failure with the op
  // type that produced it.
  for (const char* type : {"Nv12ToRgb", "Nv21ToRgb"}) {
    SCOPED_TRACE(type);
    // The [=] capture gives each lambda its own copy of this std::string.
    const std::string opType = type;
    expectCases({
        {"passes",
         [=] {
           return yuv(opType, {2, 6}, {2, 2, 2, 3});
         },
         0, kOutput},
        {"too many output elements",
         [=] {
           // Dims 2*2*3*3 give 36 elements, but for this input the validator expects 24, the
           // product 2*2*2*3 of the passing output.
           return yuv(opType, {2, 6}, {2, 2, 3, 3});
         },
         3110,
         kOutput + "Incorrect total number of output dims. Expected 24 but got 36.\n" + kFailed},
        {"another batch",
         [=] {
           return yuv(opType, {2, 6}, {1, 2, 2, 3});
         },
         3110,
         kOutput + "Output batch dimension 1 does not match expected batch dimension 2" + kFailed},
        {"four channels",
         [=] {
           // The last output dimension must be 3.
           return yuv(opType, {2, 6}, {2, 2, 2, 4});
         },
         3110, kOutput + "Output has invalid dimension at index 3. Expected 3 but got 4" + kFailed},
        {"output_order -1",
         [=] {
           return yuv(opType, {2, 6}, {2, 2, 2, 3}, -1);
         },
         3110, paramLine(0, "output_order") + "Param[0] has incorrect Value -1.\n" + kFailed},
        {"output_order unsigned",
         [=] {
           // The config is built without yuv so output_order can be UINT_32 instead of INT_32, and
           // it is refused on data type.
           OpConfigBuilder config = op(opType, {t(1, {2, 6})}, t(4, {2, 2, 2, 3}));
           return config.scalarU32("output_order", 0);
         },
         3110, paramLine(0, "output_order") + "Param[0] has incorrect Datatype 0x132.\n" + kFailed},
        {"rank-3 input",
         [=] {
           // The input must be rank 2, so even a trailing dimension of 1 is refused.
           return yuv(opType, {2, 6, 1}, {2, 2, 2, 3});
         },
         3110, kInput0 + "Input[0] has incorrect Rank 3.\n" + kFailed},
    });
  }
}

TEST_F(ValidationTest, YuvOpTypesAreChecked) {
  // Passing validateNv12ToRgbOpConfig as the validator runs it on an Nv21ToRgb config, so the
  // op-type check itself fails. The expected log ends at that message, with no kFailed line.
  expectCases({{"Nv21ToRgb given to the Nv12ToRgb validator",
                [] {
                  return yuv("Nv21ToRgb", {2, 6}, {2, 2, 2, 3});
                },
                3110,
                "Validating Op Type Nv21ToRgb == Nv12ToRgb.\n"
                "Incorrect Op Type Nv21ToRgb. Expected Nv12ToRgb.\n"}},
              validateNv12ToRgbOpConfig);
}

// ---- Image sampling ----

OpConfigBuilder crop(std::vector<uint32_t> out, std::vector<uint32_t> boxes = {5, 4},
                     std::vector<uint32_t> indices = {5}) {
  // The image {1, 100, 80, 3} is fixed, the boxes default to 5 boxes of 4 values, and the box
  // indices default to 5 INT_32 values. A passing output is therefore {5, 7, 9, 3}: the box count,
  // the resize_dims 7 and 9, then the image's 3 channels.
  OpConfigBuilder config = op("CropAndResize",
                              {t(1, {1, 100, 80, 3}), t(2, std::move(boxes)),
                               t(3, std::move(indices), ZIL_DATATYPE_INT_32)},
                              t(4, std::move(out)));
  return words(config, "resize_dims", {7, 9});
}

TEST_F(ValidationTest, CropAndResize) {
  // Cases that reach the output check log the output line and then the same-datatype line for
  // in[0] and out[0].
  const std::string output = kOutput + "Validating tensor 1 and 4 have the same Datatype.\n";
  expectCases({
      {"passes",
       [] {
         // interpolation_mode 1 is accepted as param 1, after resize_dims.
         return crop({5, 7, 9, 3}).scalarU32("interpolation_mode", 1);
       },
       0, output},
      {"another number of box indices",
       [] {
         // Four box indices against five boxes fails when in[2] is checked.
         return crop({5, 7, 9, 3}, {5, 4}, {4});
       },
       3110, kInput2 + "Num boxes is not the same between in[1] and in[2]. 5 != 4.\n" + kFailed},
      {"boxes of five values",
       [] {
         // Each box must hold 4 values, so the check reports index 1 of in[1].
         return crop({5, 7, 9, 3}, {5, 5});
       },
       3110,
       kInput1 + "Incorrect input[1] dimension at index 1. Expected 4 but got 5.\n" + kFailed},
      {"float box indices",
       [] {
         // The config is built without crop, so the box indices are not given INT_32 and in[2] is
         // refused on data type.
         return words(op("CropAndResize", {t(1, {1, 100, 80, 3}), t(2, {5, 4}), t(3, {5})},
                         t(4, {5, 7, 9, 3})),
                      "resize_dims", {7, 9});
       },
       3110, kInput2 + "Input[2] has incorrect Datatype 0x232.\n" + kFailed},
      {"another output width",
       [] {
         // Width 8 against the resize_dims width of 9 fails at out[0] index 2.
         return crop({5, 7, 8, 3});
       },
       3110, output + "Incorrect out[0] dimension at index 2. Expected 9 but got 8.\n" + kFailed},
      {"extrapolation_value of FLOAT_16",
       [] {
         // The value is zero-initialised, and only its FLOAT_16 data type is under test.
         Zil_ScalarValue_t value{};
         return crop({5, 7, 9, 3}).scalar("extrapolation_value", ZIL_DATATYPE_FLOAT_16, value);
       },
       3110,
       paramLine(1, "extrapolation_value") + "Param[1] has incorrect Datatype 0x216.\n" + kFailed},
      {"interpolation_mode 2",
       [] {
         return crop({5, 7, 9, 3}).scalarU32("interpolation_mode", 2);
       },
       3110, paramLine(1, "interpolation_mode") + "Param[1] has incorrect Value 2.\n" + kFailed},
      {"resize_dims of three values",
       [] {
         // Three resize_dims values fail the check that it holds exactly 2.
         return words(op("CropAndResize",
                         {t(1, {1, 100, 80, 3}), t(2, {5, 4}), t(3, {5}, ZIL_DATATYPE_INT_32)},
                         t(4, {5, 7, 9, 3})),
                      "resize_dims", {7, 9, 1});
       },
       3110,
       paramLine(0, "resize_dims") +
           "Incorrect resize_dims dimension at index 0. Expected 2 but got 3.\n" + kFailed},
      {"resize_dims without data",
       [] {
         // dataSize(4) gives fewer bytes than dims [2] of UINT_32 need, 2 * 4 = 8, so the param is
         // refused on its size.
         return op("CropAndResize",
                   {t(1, {1, 100, 80, 3}), t(2, {5, 4}), t(3, {5}, ZIL_DATATYPE_INT_32)},
                   t(4, {5, 7, 9, 3}))
             .tensorParam("resize_dims", TensorBuilder(0, {2}, ZIL_DATATYPE_UINT_32)
                                             .type(ZIL_TENSOR_TYPE_STATIC)
                                             .data(std::vector<uint32_t>{7})
                                             .dataSize(4));
       },
       3110,
       paramLine(0, "resize_dims") + "Tensor 0 has 4 bytes of data but its dimensions need 8.\n" +
           kFailed},
      {"an unknown param",
       [] {
         // mode is not a param the validator looks for, so it finds 1 param where 2 are present
         // and the count check fails.
         return crop({5, 7, 9, 3}).scalarU32("mode", 0);
       },
       3110,
       paramLine(0, "resize_dims") +
           "Found incorrect number of found Parameters. Found 1 expected 2.\n" + kFailed},
  });
}

OpConfigBuilder glimpse(std::vector<uint32_t> offsets, std::vector<uint32_t> out,
                        std::vector<uint32_t> size = {8, 6}) {
  // The image {2, 32, 32, 3} is fixed and the offsets must share its batch of 2. The output is
  // {batch, size[0], size[1], channels}, so size {8, 6} gives {2, 8, 6, 3}.
  OpConfigBuilder config =
      op("ExtractGlimpse", {t(1, {2, 32, 32, 3}), t(2, std::move(offsets))}, t(4, std::move(out)));
  // size must be INT_32; the size of UINT_32 case shows the unsigned type refused.
  return words(config, "size", size, ZIL_DATATYPE_INT_32);
}

TEST_F(ValidationTest, ExtractGlimpse) {
  const std::string output = kOutput + "Validating tensor 1 and 4 have the same Datatype.\n";
  expectCases({
      {"passes",
       [] {
         // centered, normalized and noise are optional params after size, and noise 2 is accepted.
         return glimpse({2, 2}, {2, 8, 6, 3})
             .scalarBool("centered", true)
             .scalarBool("normalized", false)
             .scalarI32("noise", 2);
       },
       0, output},
      {"offsets of another batch",
       [] {
         // Offsets for 3 batches against an image batch of 2 fail at in[1].
         return glimpse({3, 2}, {2, 8, 6, 3});
       },
       3110, kInput1 + "Batch mismatch between in[0] and in[1]. 2 != 3.\n" + kFailed},
      {"another glimpse height",
       [] {
         // A height of 6 against size[0] of 8 fails at out[0] index 1.
         return glimpse({2, 2}, {2, 6, 6, 3});
       },
       3110, kOutput + "Incorrect out[0] dimension at index 1. Expected 8 but got 6.\n" + kFailed},
      {"noise 3",
       [] {
         return glimpse({2, 2}, {2, 8, 6, 3}).scalarI32("noise", 3);
       },
       3110, paramLine(1, "noise") + "Param[1] has incorrect Value 3.\n" + kFailed},
      {"size of UINT_32",
       [] {
         OpConfigBuilder config =
             op("ExtractGlimpse", {t(1, {2, 32, 32, 3}), t(2, {2, 2})}, t(4, {2, 8, 6, 3}));
         return words(config, "size", {8, 6});
       },
       3110, paramLine(0, "size") + "Param[0] has incorrect Datatype 0x132.\n" + kFailed},
      // Only one value to read: refused, never read past.
      {"size of one value",
       [] {
         return glimpse({2, 2}, {2, 8, 6, 3}, {8});
       },
       3110, paramLine(0, "size") + "Size param must hold 2 values but holds 1.\n" + kFailed},
      {"another output data type",
       [] {
         OpConfigBuilder config = op("ExtractGlimpse", {t(1, {2, 32, 32, 3}), t(2, {2, 2})},
                                     t(4, {2, 8, 6, 3}, ZIL_DATATYPE_UINT_8));
         // size keeps INT_32, so the only fault left is the UINT_8 output.
         return words(config, "size", {8, 6}, ZIL_DATATYPE_INT_32);
       },
       3110, output + "Tensor 1 and 4 have mismatching datatypes. 0x232 != 0x108.\n" + kFailed},
  });
}

OpConfigBuilder patches(std::vector<uint32_t> out, std::vector<uint32_t> stride,
                        std::vector<uint32_t> rate, uint32_t padding) {
  // The 10x10x3 image with a 3x3 size gives 3*3*3 = 27 values per patch, which is the output's
  // last dimension.
  OpConfigBuilder config = op("ExtractPatches", {t(1, {1, 10, 10, 3})}, t(4, std::move(out)));
  // The params are added in the order size, stride, rate, then padding, which the logs number 0 to
  // 3.
  config = words(words(words(config, "size", {3, 3}), "stride", stride), "rate", rate);
  return config.scalarU32("padding", padding);
}

TEST_F(ValidationTest, ExtractPatches) {
  // This validator logs the datatype check with the output id first.
  const std::string output = kOutput + "Validating tensor 4 and 1 have the same Datatype.\n";
  expectCases({
      {"valid windows",
       [] {
         // With padding 0 and stride 2, (10 - 3) / 2 + 1 = 4 patches per side, the fraction
         // dropped.
         return patches({1, 4, 4, 27}, {2, 2}, {1, 1}, 0);
       },
       0, output},
      {"same size",
       [] {
         // With padding 1 there are 5 per side, the image size 10 divided by stride 2.
         return patches({1, 5, 5, 27}, {2, 2}, {1, 1}, 1);
       },
       0, output},
      {"dilated window larger than the image gives 0 patches",
       [] {
         // Rate 5 widens the 3-wide window to 5 * (3 - 1) + 1 = 11, more than 10, so 0 patches is
         // expected and accepted.
         return patches({1, 0, 0, 27}, {2, 2}, {5, 5}, 0);
       },
       0, output},
      {"another patch count",
       [] {
         return patches({1, 5, 5, 27}, {2, 2}, {1, 1}, 0);
       },
       3110, output + "Incorrect out[0] dimension at index 1. Expected 4 but got 5.\n" + kFailed},
      {"three params",
       [] {
         // Without padding, a count of 3 params is refused.
         OpConfigBuilder config = op("ExtractPatches", {t(1, {1, 10, 10, 3})}, t(4, {1, 8, 8, 27}));
         return words(words(words(config, "size", {3, 3}), "stride", {1, 1}), "rate", {1, 1});
       },
       3110, kParams + "Wrong number of Parameters 3.\n" + kFailed},
      {"stride of three values",
       [] {
         return patches({1, 8, 8, 27}, {1, 1, 1}, {1, 1}, 0);
       },
       3110,
       paramLine(1, "stride") +
           "Stride param has incorrect dimension at index 0. Expected 2 but got 3.\n" + kFailed},
      {"zero stride, refused before dividing",
       [] {
         return patches({1, 8, 8, 27}, {1, 0}, {1, 1}, 0);
       },
       3110, paramLine(1, "stride") + "Param[1] has incorrect Value 0.\n" + kFailed},
      {"padding 2",
       [] {
         // The passing cases use padding 0 and 1, and 2 is refused by value.
         return patches({1, 8, 8, 27}, {1, 1}, {1, 1}, 2);
       },
       3110, paramLine(3, "padding") + "Param[3] has incorrect Value 2.\n" + kFailed},
  });
}

OpConfigBuilder gridSample(std::vector<uint32_t> image, std::vector<uint32_t> grid,
                           TensorBuilder out) {
  // The output builder is passed whole, so a case can change its data type as well as its shape.
  return op("GridSample", {t(1, std::move(image)), t(2, std::move(grid))}, out);
}

TEST_F(ValidationTest, GridSample) {
  expectCases({
      {"4-D",
       [] {
         // The output takes its batch and spatial dims from the grid {1, 8, 8, 2} and its channel
         // count of 4 from the image.
         return gridSample({1, 16, 16, 4}, {1, 8, 8, 2}, t(4, {1, 8, 8, 4}));
       },
       0, kOutput},
      {"5-D",
       [] {
         // In 5-D the grid ends in 3 coordinates. The output {1, 2, 8, 8, 2} takes its depth of 2
         // from the grid and its 2 channels from the image.
         return gridSample({1, 4, 16, 16, 2}, {1, 2, 8, 8, 3}, t(4, {1, 2, 8, 8, 2}))
             .scalarBool("align_corners", true)
             .scalarU32("mode", 1)
             .scalarU32("padding_mode", 2);
       },
       0, kOutput},
      {"a non-float output passes with a warning",
       [] {
         // A UINT_8 output still gives status 0, and its data type is only logged.
         return gridSample({1, 16, 16, 4}, {1, 8, 8, 2}, t(4, {1, 8, 8, 4}, ZIL_DATATYPE_UINT_8));
       },
       0, kOutput + "Output[0] has Datatype 0x108.\n"},
      {"grid of three coordinates",
       [] {
         return gridSample({1, 16, 16, 4}, {1, 8, 8, 3}, t(4, {1, 8, 8, 4}));
       },
       3110,
       kInput1 + "Incorrect Input[1] dimension at index 3. Expected 2 but got 3.\n" + kFailed},
      {"5-D grid of two coordinates",
       [] {
         // The grid's coordinate count follows the rank: 2 for 4-D, 3 for 5-D.
         return gridSample({1, 4, 16, 16, 2}, {1, 2, 8, 8, 2}, t(4, {1, 2, 8, 8, 2}));
       },
       3110,
       kInput1 + "Incorrect Input[1] dimension at index 4. Expected 3 but got 2.\n" + kFailed},
      {"grid of another batch",
       [] {
         // The grid batch must equal the image batch of 1.
         return gridSample({1, 16, 16, 4}, {2, 8, 8, 2}, t(4, {1, 8, 8, 4}));
       },
       3110,
       kInput1 + "Incorrect Input[1] dimension at index 0. Expected 1 but got 2.\n" + kFailed},
      {"grid of another rank",
       [] {
         return gridSample({1, 16, 16, 4}, {1, 8, 2}, t(4, {1, 8, 8, 4}));
       },
       3110, kInput1 + "Input[1] has incorrect Rank 3.\n" + kFailed},
      {"rank-3 image",
       [] {
         // A rank-3 image is refused on in[0] before the grid is checked.
         return gridSample({16, 16, 4}, {1, 8, 2}, t(4, {1, 8, 4}));
       },
       3110, kInput0 + "Input[0] has incorrect Rank 3.\n" + kFailed},
      {"padding_mode 3",
       [] {
         // padding_mode is param 0 here because it is the only param, and 3 is refused by value.
         return gridSample({1, 16, 16, 4}, {1, 8, 8, 2}, t(4, {1, 8, 8, 4}))
             .scalarU32("padding_mode", 3);
       },
       3110, paramLine(0, "padding_mode") + "Param[0] has incorrect Value 3.\n" + kFailed},
      {"another output channel count",
       [] {
         return gridSample({1, 16, 16, 4}, {1, 8, 8, 2}, t(4, {1, 8, 8, 2}));
       },
       3110,
       kOutput + "Incorrect Output[0] dimension at index 3. Expected 4 but got 2.\n" + kFailed},
      {"5-D output of another depth",
       [] {
         // Output depth 4 equals the image depth, but it is compared with the grid depth of 2.
         return gridSample({1, 4, 16, 16, 2}, {1, 2, 8, 8, 3}, t(4, {1, 4, 8, 8, 2}));
       },
       3110,
       kOutput + "Incorrect Output[0] dimension at index 1. Expected 2 but got 4.\n" + kFailed},
  });
}

OpConfigBuilder projection(TensorBuilder transforms, std::vector<uint32_t> out) {
  // The image {1, 8, 8, 3} is fixed, the output must match its shape, and the transforms tensor is
  // in[1].
  return op("ImageProjectionTransform", {t(1, {1, 8, 8, 3}), transforms}, t(4, std::move(out)));
}

TEST_F(ValidationTest, ImageProjectionTransform) {
  expectCases({
      {"passes",
       [] {
         return projection(t(2, {1, 8}), {1, 8, 8, 3}).scalarU32("interpolation_mode", 1);
       },
       0,
       kOutput + "Validating tensor 1 and 4 have the same Shape.\n"
                 "Validating tensor 1 and 4 have the same Rank.\n"},
      {"transforms of FLOAT_16",
       [] {
         // Only the transforms data type changes, to FLOAT_16, which is refused.
         return projection(t(2, {1, 8}, ZIL_DATATYPE_FLOAT_16), {1, 8, 8, 3});
       },
       3110, kInput1 + "Input[1] has incorrect Datatype 0x216.\n" + kFailed},
      {"output of another shape",
       [] {
         return projection(t(2, {1, 8}), {1, 8, 4, 3});
       },
       3110,
       kOutput +
           "Validating tensor 1 and 4 have the same Shape.\n"
           "Validating tensor 1 and 4 have the same Rank.\n"
           "Tensor 1 and 4 have mismatching dimension at index 2. 8 != 4.\n" +
           kFailed},
      {"interpolation_mode 2",
       [] {
         return projection(t(2, {1, 8}), {1, 8, 8, 3}).scalarU32("interpolation_mode", 2);
       },
       3110, paramLine(0, "interpolation_mode") + "Param[0] has incorrect Value 2.\n" + kFailed},
  });
}

}  // namespace
}  // namespace validation_test
