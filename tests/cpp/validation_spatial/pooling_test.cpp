// The pooling validators, the patch validators ("Im2Col", "Col2Im") and "Correlation1D".
#include "validation_activation/Cases.hpp"

namespace validation_test {
namespace {

// Checks the 2-D and 3-D pooling validators, Im2Col/Col2Im and Correlation1D through expectCases,
// with status 0 for a pass and 3110 for a refusal plus the exact log. Builders make a passing
// config (pool2d, the pool3d lambda, patches and the correlation lambda), and each case changes
// one shape or param. The tests trace the output size each validator computes from filter, stride,
// padding and rounding mode. kOutput12 is the log of a case that reaches the output check, where
// out[0] has id 2.
const std::string kOutput12 =
    outputLine(0, 2) + "Validating tensor 1 and 2 have the same Datatype.\n";

// A 2-D pooling of an in[0] (id 1) into out[0] (id 2) with square filter, stride and no padding.
OpConfigBuilder pool2d(const std::string& opType, std::vector<uint32_t> in,
                       std::vector<uint32_t> out, uint32_t filter = 2, uint32_t stride = 2,
                       Zil_DataType_t outType = kF32) {
  // Params go in as filter_size 0, stride 1 and pad_amount 2, with a rounding_mode or
  // count_pad_for_edges after them as 3 and 4. The first pad_amount row pads height, so {1, 1, 0,
  // 0} adds 2 to the height only.
  return unary(opType, t(1, std::move(in)), t(2, std::move(out), outType))
      .tensorParamU32("filter_size", {2}, {filter, filter})
      .tensorParamU32("stride", {2}, {stride, stride})
      .tensorParamU32("pad_amount", {2, 2}, {0, 0, 0, 0});
}

TEST_F(ValidationTest, Pool2d) {
  const std::vector<uint32_t> in4{1, 4, 4, 3};
  const std::vector<uint32_t> in5{1, 5, 5, 3};
  expectCases({
      {"max: height and width 2, batch and channel free",
       [in4] {
         // Only height and width are compared: (4 - 2) / 2 + 1 = 2, so batch 7 and 9 channels
         // still pass.
         return pool2d("PoolMax2d", in4, {7, 2, 2, 9});
       },
       0, kOutput12},
      {"max: height 3",
       [in4] {
         return pool2d("PoolMax2d", in4, {1, 3, 2, 3});
       },
       3110, kOutput12 + "Output height 3 does not match expected output height 2.\n" + kFailed},
      {"max: width 3",
       [in4] {
         return pool2d("PoolMax2d", in4, {1, 2, 3, 3});
       },
       3110, kOutput12 + "Output width 3 does not match expected output width 2.\n" + kFailed},
      {"avg rounding up",
       [in5] {
         // A height of 5 gives (5 - 2) / 2 + 1 = 2.5, and rounding_mode 1 rounds it up to 3.
         return pool2d("PoolAvg2d", in5, {1, 3, 3, 3}).scalarU32("rounding_mode", 1);
       },
       0, kParams},
      {"avg rounding down",
       [in5] {
         // rounding_mode 0 rounds the same 2.5 down to 2, so 3 is refused.
         return pool2d("PoolAvg2d", in5, {1, 3, 3, 3}).scalarU32("rounding_mode", 0);
       },
       3110, kOutput12 + "Output height 3 does not match expected output height 2.\n" + kFailed},
      {"avg rounding by default",
       [in5] {
         // With no rounding_mode the size rounds down, to 2.
         return pool2d("PoolAvg2d", in5, {1, 2, 2, 3});
       },
       0, kParams},
      {"avg rounding mode 2",
       [in5] {
         return pool2d("PoolAvg2d", in5, {1, 2, 2, 3}).scalarU32("rounding_mode", 2);
       },
       3110, paramLine(3, "rounding_mode") + "Param[3] has incorrect Value 2.\n" + kFailed},
      {"l2 with a rounding mode",
       [in4] {
         // L2Pool2d takes only the three shape params, so adding a rounding_mode makes 4 and is
         // refused.
         return pool2d("L2Pool2d", in4, {1, 2, 2, 3}).scalarU32("rounding_mode", 0);
       },
       3110, kParams + "Wrong number of Parameters 4.\n" + kFailed},
      {"l2",
       [in4] {
         return pool2d("L2Pool2d", in4, {1, 2, 2, 3});
       },
       0, kOutput12},
      {"max with five params",
       [in4] {
         // Max pooling accepts a fourth param but refuses five.
         return pool2d("PoolMax2d", in4, {1, 2, 2, 3})
             .scalarU32("rounding_mode", 0)
             .scalarU32("x", 0);
       },
       3110, kParams + "Wrong number of Parameters 5.\n" + kFailed},
      {"a filter past the padded input rounds down to 1",
       [] {
         // An input of 2 with filter 3 and stride 1 does not fit, yet rounding down accepts an
         // output of 1.
         return pool2d("PoolMax2d", {1, 2, 2, 3}, {1, 1, 1, 3}, 3, 1);
       },
       0, kOutput12},
      {"a filter past the padded input rounding up",
       [] {
         // Rounding up with the same shapes reports the filter exceeding the padded input at
         // output index 1.
         return pool2d("PoolMax2d", {1, 2, 2, 3}, {1, 1, 1, 3}, 3, 1).scalarU32("rounding_mode", 1);
       },
       3110,
       kOutput12 + "Filter size at output index 1 exceeds padded output dimension.\n" + kFailed},
      {"avg into another data type",
       [in4] {
         // The output must keep the input's data type.
         return pool2d("PoolAvg2d", in4, {1, 2, 2, 3}, 2, 2, kF16);
       },
       3110, kOutput12 + "Tensor 1 and 2 have mismatching datatypes. 0x232 != 0x216.\n" + kFailed},
      {"stride 0",
       [in4] {
         return pool2d("PoolMax2d", in4, {1, 2, 2, 3}, 2, 0);
       },
       3110, paramLine(1, "stride") + "Param[1] has incorrect Value 0.\n" + kFailed},
      {"filter of 3 values",
       [in4] {
         // The config is built by hand so filter_size can hold 3 values, where 2 are required.
         return unary("PoolMax2d", t(1, in4), t(2, {1, 2, 2, 3}))
             .tensorParamU32("filter_size", {3}, {2, 2, 2})
             .tensorParamU32("stride", {2}, {2, 2})
             .tensorParamU32("pad_amount", {2, 2}, {0, 0, 0, 0});
       },
       3110,
       paramLine(0, "filter_size") +
           "Incorrect Filter Size dimension at index 0. Expected 2 but got 3.\n" + kFailed},
      {"stride of 1 value",
       [in4] {
         return unary("PoolMax2d", t(1, in4), t(2, {1, 2, 2, 3}))
             .tensorParamU32("filter_size", {2}, {2, 2})
             .tensorParamU32("stride", {1}, {2})
             .tensorParamU32("pad_amount", {2, 2}, {0, 0, 0, 0});
       },
       3110,
       paramLine(1, "stride") + "Incorrect Stride dimension at index 0. Expected 2 but got 1.\n" +
           kFailed},
      {"pad amount of 3 rows",
       [in4] {
         return unary("PoolMax2d", t(1, in4), t(2, {1, 2, 2, 3}))
             .tensorParamU32("filter_size", {2}, {2, 2})
             .tensorParamU32("stride", {2}, {2, 2})
             .tensorParamU32("pad_amount", {3, 2}, {0, 0, 0, 0, 0, 0});
       },
       3110,
       paramLine(2, "pad_amount") +
           "Incorrect Pad Amount dimension at index 0. Expected 2 but got 3.\n" + kFailed},
      {"padding counts in",
       [] {
         // Padding the height by 1 + 1 gives (4 + 2 - 2) / 2 + 1 = 3, and the unpadded width gives
         // 2, so {1, 3, 2, 3} passes.
         return unary("PoolMax2d", t(1, {1, 4, 4, 3}), t(2, {1, 3, 2, 3}))
             .tensorParamU32("filter_size", {2}, {2, 2})
             .tensorParamU32("stride", {2}, {2, 2})
             .tensorParamU32("pad_amount", {2, 2}, {1, 1, 0, 0});
       },
       0, kOutput12},
  });
}

TEST_F(ValidationTest, CountPadForEdges) {
  const std::vector<uint32_t> in{1, 4, 4, 3};
  const std::vector<uint32_t> out{1, 2, 2, 3};
  // count_pad_for_edges is param 4 and must be a boolean, so a UINT_32 fails on data type.
  const std::string wrongType =
      paramLine(4, "count_pad_for_edges") + "Param[4] has incorrect Datatype 0x132.\n" + kFailed;
  expectCases({
      {"a boolean",
       [=] { return pool2d("PoolAvg2d", in, out).scalarBool("count_pad_for_edges", true); }, 0,
       paramLine(4, "count_pad_for_edges")},
      {"a uint32", [=] { return pool2d("PoolAvg2d", in, out).scalarU32("count_pad_for_edges", 1); },
       3110, wrongType},
      {"a uint32 after the rounding mode",
       [=] {
         // Coming after a rounding_mode changes neither its index nor the type check.
         return pool2d("PoolAvg2d", in, out)
             .scalarU32("rounding_mode", 0)
             .scalarU32("count_pad_for_edges", 1);
       },
       3110, wrongType},
      {"not looked at by max pooling",
       [=] { return pool2d("PoolMax2d", in, out).scalarU32("count_pad_for_edges", 1); }, 0,
       kOutput12},
      {"a fifth param of another name is ignored",
       [=] { return pool2d("PoolAvg2d", in, out).scalarU32("rounding_mode", 0).scalarU32("x", 1); },
       0, kParams},
  });
}

TEST_F(ValidationTest, Pool3d) {
  const auto pool3d = [](const std::string& opType, std::vector<uint32_t> in,
                         std::vector<uint32_t> out, std::vector<uint32_t> filter) {
    // Stride 2 on each axis and a 3x2 pad_amount of zeros.
    return unary(opType, t(1, std::move(in)), t(2, std::move(out)))
        .tensorParamU32("filter_size", {3}, filter)
        .tensorParamU32("stride", {3}, {2, 2, 2})
        .tensorParamU32("pad_amount", {3, 2}, {0, 0, 0, 0, 0, 0});
  };
  expectCases({
      {"depth 9 rounded up",
       [pool3d] {
         // A depth of 9 gives (9 - 2) / 2 + 1 = 4.5, rounded up to 5, while a height and width of
         // 8 give 4.
         return pool3d("PoolAvg3d", {1, 9, 8, 8, 16}, {1, 5, 4, 4, 16}, {2, 2, 2})
             .scalarU32("rounding_mode", 1)
             .scalarBool("count_pad_for_edges", false);
       },
       0, paramLine(4, "count_pad_for_edges")},
      {"depth 9 rounded down",
       [pool3d] {
         // Without a rounding_mode the 4.5 rounds down to 4.
         return pool3d("PoolMax3d", {1, 9, 8, 8, 16}, {1, 4, 4, 4, 16}, {2, 2, 2});
       },
       0, kOutput12},
      {"count_pad_for_edges of uint32",
       [pool3d] {
         return pool3d("PoolAvg3d", {1, 8, 8, 8, 16}, {1, 4, 4, 4, 16}, {2, 2, 2})
             .scalarU32("count_pad_for_edges", 0);
       },
       3110,
       paramLine(4, "count_pad_for_edges") + "Param[4] has incorrect Datatype 0x132.\n" + kFailed},
      {"a filter past the padded depth",
       [pool3d] {
         // A depth of 2 cannot hold a filter of 3.
         return pool3d("PoolMax3d", {1, 2, 8, 8, 16}, {1, 1, 4, 4, 16}, {3, 2, 2});
       },
       3110,
       kOutput12 + "Filter size at output index 1 exceeds padded output dimension.\n" + kFailed},
      {"batch compared",
       [pool3d] {
         // Unlike the 2-D cases, the 3-D check compares batch.
         return pool3d("PoolMax3d", {2, 8, 8, 8, 16}, {1, 4, 4, 4, 16}, {2, 2, 2});
       },
       3110,
       kOutput12 + "Incorrect output dimension at index 0. Expected 2 but got 1.\n" + kFailed},
      {"max with five params",
       [pool3d] {
         return pool3d("PoolMax3d", {1, 8, 8, 8, 16}, {1, 4, 4, 4, 16}, {2, 2, 2})
             .scalarU32("rounding_mode", 0)
             .scalarBool("count_pad_for_edges", false);
       },
       3110, kParams + "Wrong number of Parameters 5.\n" + kFailed},
  });
}

// in[0] id 1 and out[0] id 2 with kernel 2x2 and stride 2x2 unless given.
OpConfigBuilder patches(const std::string& opType, std::vector<uint32_t> in,
                        std::vector<uint32_t> out, std::vector<uint32_t> kernel = {2, 2},
                        std::vector<uint32_t> stride = {2, 2},
                        std::vector<uint32_t> pads = {0, 0, 0, 0}) {
  // kernel_size and stride take their dims from the vectors' sizes, so wrong lengths reach the
  // validator, while pad_amount is always 2x2.
  return unary(opType, t(1, std::move(in)), t(2, std::move(out)))
      .tensorParamU32("kernel_size", {static_cast<uint32_t>(kernel.size())}, kernel)
      .tensorParamU32("stride", {static_cast<uint32_t>(stride.size())}, stride)
      .tensorParamU32("pad_amount", {2, 2}, pads);
}

TEST_F(ValidationTest, Im2ColAndCol2Im) {
  const std::vector<uint32_t> image{1, 4, 4, 3};
  expectCases({
      {"im2col [1, 12, 4]",
       [=] {
         // Kernel 2 and stride 2 on 4x4 give (4 - 2) / 2 + 1 = 2 per side, so 4 patches of 2 * 2 *
         // 3 = 12 values each.
         return patches("Im2Col", image, {1, 12, 4});
       },
       0, kOutput12},
      {"im2col patch count 9",
       [=] {
         return patches("Im2Col", image, {1, 12, 9});
       },
       3110,
       kOutput12 + "Output dimension at index 2 is incorrect. Expected 4 but got 9.\n" + kFailed},
      {"im2col patch size 8",
       [=] {
         return patches("Im2Col", image, {1, 8, 4});
       },
       3110,
       kOutput12 + "Output dimension at index 1 is incorrect. Expected 12 but got 8.\n" + kFailed},
      {"im2col batch 2",
       [=] {
         return patches("Im2Col", image, {2, 12, 4});
       },
       3110, kOutput12 + "Output batch size 2 does not match input batch size 1.\n" + kFailed},
      {"im2col dilated and padded: 16 patches",
       [=] {
         // Kernel 3 with dilation 2 spans 2 * (3 - 1) + 1 = 5, and pads of 2 + 2 make the image 8.
         // That gives (8 - 5) / 1 + 1 = 4 per side, so 16 patches of 3 * 3 * 3 = 27 values.
         return patches("Im2Col", image, {1, 27, 16}, {3, 3}, {1, 1}, {2, 2, 2, 2})
             .tensorParamU32("dilation", {2}, {2, 2});
       },
       0, kOutput12},
      {"im2col with a fourth param of another name",
       [=] {
         // A fourth param that is not dilation is ignored.
         return patches("Im2Col", image, {1, 12, 4}).scalarU32("x", 0);
       },
       0, kOutput12},
      {"im2col with five params",
       [=] {
         return patches("Im2Col", image, {1, 12, 4})
             .tensorParamU32("dilation", {2}, {1, 1})
             .scalarU32("x", 0);
       },
       3110, kParams + "Wrong number of Parameters 5.\n" + kFailed},
      {"im2col kernel past the padded image",
       [] {
         // Kernel 3 on an unpadded 2x2 image exceeds it.
         return patches("Im2Col", {1, 2, 2, 3}, {1, 27, 1}, {3, 3}, {1, 1});
       },
       3110,
       kOutput12 + "Dilated kernel size 3 exceeds padded image size 2 at image index 1.\n" +
           kFailed},
      {"im2col dilation 0",
       [=] {
         // dilation is param 3, and a 0 in it is refused by value.
         return patches("Im2Col", image, {1, 12, 4}).tensorParamU32("dilation", {2}, {1, 0});
       },
       3110, paramLine(3, "dilation") + "Param[3] has incorrect Value 0.\n" + kFailed},
      {"im2col dilation of 3 values",
       [=] {
         return patches("Im2Col", image, {1, 12, 4}).tensorParamU32("dilation", {3}, {1, 1, 1});
       },
       3110, paramLine(3, "dilation") + "Dilation expected dimension 2 but was 3.\n" + kFailed},
      {"im2col kernel of 1 value",
       [=] {
         return patches("Im2Col", image, {1, 12, 4}, {2});
       },
       3110,
       paramLine(0, "kernel_size") +
           "Incorrect Kernel Size dimension at index 0. Expected 2 but got 1.\n" + kFailed},
      {"im2col stride 0",
       [=] {
         return patches("Im2Col", image, {1, 12, 4}, {2, 2}, {2, 0});
       },
       3110, paramLine(1, "stride") + "Param[1] has incorrect Value 0.\n" + kFailed},
      {"col2im",
       [=] {
         // Col2Im swaps the shapes, so in[0] holds the {1, 12, 4} columns and the 12 and 4 are
         // checked on the input.
         return patches("Col2Im", {1, 12, 4}, image);
       },
       0, kOutput12},
      {"col2im patch count 5",
       [=] {
         return patches("Col2Im", {1, 12, 5}, image);
       },
       3110,
       kOutput12 + "Input dimension at index 2 is incorrect. Expected 4 but got 5.\n" + kFailed},
      {"col2im patch size 8",
       [=] {
         return patches("Col2Im", {1, 8, 4}, image);
       },
       3110,
       kOutput12 + "Input dimension at index 1 is incorrect. Expected 12 but got 8.\n" + kFailed},
      {"col2im of an image", [=] { return patches("Col2Im", image, image); }, 3110,
       kInput0 + "Input[0] has incorrect Rank 4.\n" + kFailed},
  });
}

TEST_F(ValidationTest, Correlation1D) {
  // in[0] is fixed at {1, 8, 8, 16}. displacement 4 gives an output depth of 2 * 4 + 1 = 9, and
  // shift is a signed scalar.
  const auto correlation = [](std::vector<uint32_t> second, std::vector<uint32_t> out) {
    return op("Correlation1D", {t(1, {1, 8, 8, 16}), t(2, std::move(second))},
              {t(3, std::move(out))})
        .scalarU32("displacement", 4)
        .scalarI32("shift", -2);
  };
  // out[0] has id 3 here, after both inputs.
  const std::string outputLines =
      outputLine(0, 3) + "Validating tensor 1 and 3 have the same Datatype.\n";
  expectCases({
      {"depth 9",
       [correlation] {
         return correlation({1, 8, 8, 16}, {1, 8, 8, 9});
       },
       0, outputLines},
      {"depth 8",
       [correlation] {
         return correlation({1, 8, 8, 16}, {1, 8, 8, 8});
       },
       3110, outputLines + "Incorrect output depth. Expected (2 * 4 + 1) but got 8.\n" + kFailed},
      {"width 7",
       [correlation] {
         return correlation({1, 8, 8, 16}, {1, 8, 7, 9});
       },
       3110,
       outputLines + "Incorrect output dimension at index 2. Expected 8 but got 7.\n" + kFailed},
      {"inputs of other shapes",
       [correlation] {
         // The two inputs must match in type and shape, and in[1] is checked before the output.
         return correlation({1, 8, 4, 16}, {1, 8, 8, 9});
       },
       3110,
       kInput1 + sameTypeAndShape(1, 2) +
           "Tensor 1 and 2 have mismatching dimension at index 2. 8 != 4.\n" + kFailed},
      {"shift of uint32",
       [] {
         // The config is built by hand so shift can be UINT_32, where INT_32 is required.
         return op("Correlation1D", {t(1, {1, 8, 8, 16}), t(2, {1, 8, 8, 16})},
                   {t(3, {1, 8, 8, 9})})
             .scalarU32("displacement", 4)
             .scalarU32("shift", 0);
       },
       3110, paramLine(1, "shift") + "Param[1] has incorrect Datatype 0x132.\n" + kFailed},
  });
}

}  // namespace
}  // namespace validation_test
