// The transposed-convolution validators.
#include "validation_activation/Cases.hpp"

namespace validation_test {
namespace {

// in[0] id 1, the filter id 2, the optional bias id 3, out[0] id 4.
OpConfigBuilder tconv(const std::string& opType, std::vector<uint32_t> in,
                      std::vector<uint32_t> filter, std::vector<uint32_t> out,
                      std::vector<uint32_t> bias = {}) {
  // The filter is in[1] with id 2. The bias becomes in[2] with id 3 only when its dims are
  // non-empty.
  std::vector<TensorBuilder> inputs{t(1, std::move(in)), t(2, std::move(filter))};
  if (!bias.empty()) inputs.push_back(t(3, std::move(bias)));
  return op(opType, std::move(inputs), {t(4, std::move(out))});
}

// Fixes the input at [1, 3, 3, 4]. The stride tensor's shape is its own length, so {2, 2, 2} makes
// a [3] tensor, while pad_amount is always shaped [2, 2].
OpConfigBuilder tconv2d(std::vector<uint32_t> filter, std::vector<uint32_t> out,
                        std::vector<uint32_t> pads = {0, 0, 0, 0},
                        std::vector<uint32_t> stride = {2, 2}) {
  return tconv("TransposeConv2d", {1, 3, 3, 4}, std::move(filter), std::move(out))
      .tensorParamU32("stride", {static_cast<uint32_t>(stride.size())}, stride)
      .tensorParamU32("pad_amount", {2, 2}, pads);
}

// The 2d and 3d ops check output against input as 1 and 4; the 1d op checks them in the order 4
// and 1.
const std::string kOutput2d =
    outputLine(0, 4) + "Validating tensor 1 and 4 have the same Datatype.\n";
const std::string kOutput1d =
    outputLine(0, 4) + "Validating tensor 4 and 1 have the same Datatype.\n";

TEST_F(ValidationTest, TransposeConv2d) {
  // In the filter, index 2 holds 4, matching channel_in, and the last dim 2 is the output channels
  // per group.
  const std::vector<uint32_t> filter{3, 3, 4, 2};
  expectCases({
      {"[1, 7, 7, 2] from stride 2",
       [filter] {
         // Height and width are (3 - 1) * 2 + (3 - 1) + 1 = 7.
         return tconv2d(filter, {1, 7, 7, 2});
       },
       0, kOutput2d},
      {"larger on unpadded axes",
       [filter] {
         // With no padding, an output of 8 above 7 passes.
         return tconv2d(filter, {1, 8, 8, 2});
       },
       0, kOutput2d},
      {"padded: exactly [1, 5, 5, 2]",
       [filter] {
         // Padding 1 on each side gives 7 - 2 = 5.
         return tconv2d(filter, {1, 5, 5, 2}, {1, 1, 1, 1});
       },
       0, kOutput2d},
      {"padded: [1, 6, 6, 2]",
       [filter] {
         // On padded axes the size must be exact, so 6 fails against 5.
         return tconv2d(filter, {1, 6, 6, 2}, {1, 1, 1, 1});
       },
       3110,
       kOutput2d + "Incorrect output dimension at index 1. Expected 5 but got 6.\n" + kFailed},
      {"height padded, width not",
       [filter] {
         // The height, padded by {1, 1}, must be exactly 5. The unpadded width may be 9.
         return tconv2d(filter, {1, 5, 9, 2}, {1, 1, 0, 0});
       },
       0, kOutput2d},
      {"channel out never larger",
       [filter] {
         // Output channel 3 does not match the filter's 2.
         return tconv2d(filter, {1, 7, 7, 3});
       },
       3110,
       kOutput2d + "Filters in[1] dimension 2 at index 2 not equal to channel_in 3 / groups 1.\n" +
           kFailed},
      {"pad larger than the full height",
       [filter] {
         // Pads of 9 + 9 = 18 exceed the full height of 7.
         return tconv2d(filter, {1, 1, 7, 2}, {9, 9, 0, 0});
       },
       3110, kOutput2d + "Pad size at output index 1 exceeds padded output dimension.\n" + kFailed},
      {"output padding 2 of stride 2",
       [filter] {
         // output_padding 2 with stride 2 is rejected as a value, while 1 passes that check in the
         // next case.
         return tconv2d(filter, {1, 9, 7, 2}).tensorParamU32("output_padding", {2}, {2, 0});
       },
       3110, paramLine(2, "output_padding") + "Param[2] has incorrect Value 2.\n" + kFailed},
      {"output padding 1 adds a row",
       [filter] {
         // The height is 7 - 2 + 1 = 6, so 8 fails. The width, unpadded, raises no error at 8.
         return tconv2d(filter, {1, 8, 8, 2}, {1, 1, 0, 0})
             .tensorParamU32("output_padding", {2}, {1, 1});
       },
       3110,
       kOutput2d + "Incorrect output dimension at index 1. Expected 6 but got 8.\n" + kFailed},
      {"output padding of 3 values",
       [filter] {
         // output_padding must have 2 values.
         return tconv2d(filter, {1, 7, 7, 2}).tensorParamU32("output_padding", {3}, {0, 0, 0});
       },
       3110,
       paramLine(2, "output_padding") + "Output padding expected dimension 2 but was 3.\n" +
           kFailed},
      {"group 2 with 6 channels out",
       [filter] {
         // 6 / 2 = 3 does not equal the filter's 2.
         return tconv2d(filter, {1, 7, 7, 6}).scalarU32("group", 2);
       },
       3110,
       kOutput2d + "Filters in[1] dimension 2 at index 2 not equal to channel_in 6 / groups 2.\n" +
           kFailed},
      {"group 2 with 4 channels out",
       [filter] {
         // 4 / 2 = 2 matches the filter's last dim.
         return tconv2d(filter, {1, 7, 7, 4}).scalarU32("group", 2);
       },
       0, kOutput2d},
      {"group 3 of 4 channels in",
       [filter] {
         // 4 is not divisible by 3.
         return tconv2d(filter, {1, 7, 7, 2}).scalarU32("group", 3);
       },
       3110, paramLine(2, "group") + "Channel in 4 is not divisible by groups 3.\n" + kFailed},
      {"group 0",
       [filter] {
         // Group 0 is rejected as a value.
         return tconv2d(filter, {1, 7, 7, 2}).scalarU32("group", 0);
       },
       3110, paramLine(2, "group") + "Param[2] has incorrect Value 0.\n" + kFailed},
      {"dilation is unknown",
       [filter] {
         // dilation is not counted for TransposeConv2d, so 2 params are found of the 3 expected.
         return tconv2d(filter, {1, 7, 7, 2}).tensorParamU32("dilation", {2}, {1, 1});
       },
       3110,
       paramLine(1, "pad_amount") +
           "Found incorrect number of found Parameters. Found 2 expected 3.\n" + kFailed},
      {"filter of other channels in",
       [] {
         // The filter's index 2 holds 5, against the input's 4 channels.
         return tconv2d({3, 3, 5, 2}, {1, 7, 7, 2});
       },
       3110, kInput1 + "Channel in is different between in[0] and in[1]. 4 != 5.\n" + kFailed},
      {"stride 0",
       [filter] {
         // A single zero in stride is enough to be rejected.
         return tconv2d(filter, {1, 7, 7, 2}, {0, 0, 0, 0}, {0, 2});
       },
       3110, paramLine(0, "stride") + "Param[0] has incorrect Value 0.\n" + kFailed},
      {"stride of 3 values",
       [filter] {
         return tconv2d(filter, {1, 7, 7, 2}, {0, 0, 0, 0}, {2, 2, 2});
       },
       3110, paramLine(0, "stride") + "Stride expected dimension 2 but was 3.\n" + kFailed},
      {"pad amount [2, 3]",
       [filter] {
         // Built directly so pad_amount can be shaped [2, 3]; it fails at index 1.
         return tconv("TransposeConv2d", {1, 3, 3, 4}, filter, {1, 7, 7, 2})
             .tensorParamU32("stride", {2}, {2, 2})
             .tensorParamU32("pad_amount", {2, 3}, {0, 0, 0, 0, 0, 0});
       },
       3110,
       paramLine(1, "pad_amount") +
           "Incorrect Pad Amount dimension at index 1. Expected 2 but got 3.\n" + kFailed},
      {"stride shorter than its dimensions",
       [filter] {
         // stride is declared [2] but carries only 4 bytes, under the 8 bytes that two u32 values
         // need. The message names tensor id 0.
         return tconv("TransposeConv2d", {1, 3, 3, 4}, filter, {1, 7, 7, 2})
             .tensorParam("stride", t(0, {2}, kU32).data<uint32_t>({2, 2}).dataSize(4))
             .tensorParamU32("pad_amount", {2, 2}, {0, 0, 0, 0});
       },
       3110,
       paramLine(0, "stride") + "Tensor 0 has 4 bytes of data but its dimensions need 8.\n" +
           kFailed},
  });
}

TEST_F(ValidationTest, TransposeConv1d) {
  // Width 5, filter 3, stride 2: (5 - 1) * 2 + 2 + 1 = 11.
  const auto tconv1d = [](std::vector<uint32_t> filter, std::vector<uint32_t> out,
                          std::vector<uint32_t> bias = {}, std::vector<uint32_t> pad = {0, 0}) {
    // Fixes the input at [1, 5, 4]. Here stride is a scalar, unlike the stride tensor of the 2d
    // op.
    return tconv("TransposeConv1d", {1, 5, 4}, std::move(filter), std::move(out), std::move(bias))
        .scalarU32("stride", 2)
        .tensorParamU32("pad_amount", {2}, pad);
  };
  expectCases({
      {"two inputs",
       [tconv1d] {
         // The filter [3, 4, 2] means 3 taps, channel_in 4 and channel_out 2.
         return tconv1d({3, 4, 2}, {1, 11, 2});
       },
       0, kOutput1d},
      {"bias of channel out",
       [tconv1d] {
         // A [4] bias matches channel_out 4, while a [3] bias fails next.
         return tconv1d({3, 4, 4}, {1, 11, 4}, {4});
       },
       0, kOutput1d},
      {"bias [3] of channel out 4",
       [tconv1d] {
         return tconv1d({3, 4, 4}, {1, 11, 4}, {3});
       },
       3110, kOutput1d + "in[2] dimension 3 at index 0 is not equal to channel_out 4" + kFailed},
      {"padded width",
       [tconv1d] {
         // Padding 1 on each side gives 11 - 2 = 9.
         return tconv1d({3, 4, 2}, {1, 9, 2}, {}, {1, 1});
       },
       0, kOutput1d},
      {"a width of 10",
       [tconv1d] {
         // The output is unpadded, and 10 is below 11, so it fails.
         return tconv1d({3, 4, 2}, {1, 10, 2});
       },
       3110,
       kOutput1d + "Incorrect output[0] dimension at index 1. Expected 11 but got 10.\n" + kFailed},
      {"padding past the full width",
       [tconv1d] {
         // Pads of 6 + 6 = 12 exceed the full width of 11.
         return tconv1d({3, 4, 2}, {1, 1, 2}, {}, {6, 6});
       },
       3110, kOutput1d + "Pad size at output index 1 exceeds padded output dimension.\n" + kFailed},
      {"output padding 2 of stride 2",
       [tconv1d] {
         return tconv1d({3, 4, 2}, {1, 13, 2}).scalarU32("output_padding", 2);
       },
       3110, paramLine(2, "output_padding") + "Param[2] has incorrect Value 2.\n" + kFailed},
      {"output padding 1",
       [tconv1d] {
         // output_padding 1 gives 11 + 1 = 12.
         return tconv1d({3, 4, 2}, {1, 12, 2}).scalarU32("output_padding", 1);
       },
       0, kOutput1d},
      {"group 2 of 3 channels out",
       [tconv1d] {
         // 3 output channels are not divisible by group 2.
         return tconv1d({3, 4, 2}, {1, 11, 3}).scalarU32("group", 2);
       },
       3110, kOutput1d + "Channel out 3 is not divisible by groups 2.\n" + kFailed},
      {"filter of other channels in",
       [tconv1d] {
         // The filter's channel_in of 5 differs from the input's 4.
         return tconv1d({3, 5, 2}, {1, 11, 2});
       },
       3110, kInput1 + "Channel_in is different between in[0] and in[1]. 4 != 5.\n" + kFailed},
      {"stride 0",
       [] {
         // Built directly to set stride to 0.
         return tconv("TransposeConv1d", {1, 5, 4}, {3, 4, 2}, {1, 11, 2})
             .scalarU32("stride", 0)
             .tensorParamU32("pad_amount", {2}, {0, 0});
       },
       3110, paramLine(0, "stride") + "Param[0] has incorrect Value 0.\n" + kFailed},
      {"pad amount of 3 values",
       [] {
         // pad_amount must be [2], so a [3] tensor fails at index 0.
         return tconv("TransposeConv1d", {1, 5, 4}, {3, 4, 2}, {1, 11, 2})
             .scalarU32("stride", 2)
             .tensorParamU32("pad_amount", {3}, {0, 0, 0});
       },
       3110,
       paramLine(1, "pad_amount") +
           "Incorrect Pad Amount dimension at index 0. Expected 2 but got 3.\n" + kFailed},
  });
}

TEST_F(ValidationTest, TransposeConv3d) {
  // Depth (2 - 1) * 1 + (2 - 1) * d + 1, height and width (3 - 1) * 2 + 2 + 1 = 7.
  const auto tconv3d = [](std::vector<uint32_t> in, std::vector<uint32_t> filter,
                          std::vector<uint32_t> out, std::vector<uint32_t> bias = {}) {
    // Uses stride [1, 2, 2] and zero pads shaped [3, 2], one row per spatial axis.
    return tconv("TransposeConv3d", std::move(in), std::move(filter), std::move(out),
                 std::move(bias))
        .tensorParamU32("stride", {3}, {1, 2, 2})
        .tensorParamU32("pad_amount", {3, 2}, {0, 0, 0, 0, 0, 0});
  };
  // The input [1, 2, 3, 3, 4] is depth 2, 3x3, channel_in 4.
  const std::vector<uint32_t> in{1, 2, 3, 3, 4};
  const std::vector<uint32_t> filter{2, 3, 3, 4, 2};
  expectCases({
      {"bias [1]",
       [=] {
         // A bias of length 1 or channel_out 2 passes, so [3] fails.
         return tconv3d(in, filter, {1, 3, 7, 7, 2}, {1});
       },
       0, kOutput2d},
      {"bias [2]",
       [=] {
         return tconv3d(in, filter, {1, 3, 7, 7, 2}, {2});
       },
       0, kOutput2d},
      {"bias [3]",
       [=] {
         return tconv3d(in, filter, {1, 3, 7, 7, 2}, {3});
       },
       3110,
       kOutput2d + "in[2] dimension 3 at index 0 is not equal to channel_out 2 or 1" + kFailed},
      {"dilated depth",
       [=] {
         // A depth dilation of 2 gives (2 - 1) * 1 + (2 - 1) * 2 + 1 = 4.
         return tconv3d(in, filter, {1, 4, 7, 7, 2}).tensorParamU32("dilation", {3}, {2, 1, 1});
       },
       0, kOutput2d},
      {"never larger",
       [=] {
         // A height of 8 above 7 is rejected even without padding, unlike the 2d case.
         return tconv3d(in, filter, {1, 3, 8, 7, 2});
       },
       3110,
       kOutput2d + "Incorrect output dimension at index 2. Expected 7 but got 8.\n" + kFailed},
      {"group 2 doubles channel out",
       [=] {
         // group 2 times the filter's 2 gives 4 output channels.
         return tconv3d(in, filter, {1, 3, 7, 7, 4}).scalarU32("group", 2);
       },
       0, kOutput2d},
      {"channel out past 32 bits",
       [=] {
         // 65536 * 65536 = 2^32, which is 0 in uint32. The output channel 0 equals that wrapped
         // product, yet the case expects rejection.
         return tconv3d({1, 2, 3, 3, 65536}, {2, 3, 3, 65536, 65536}, {1, 3, 7, 7, 0})
             .scalarU32("group", 65536);
       },
       3110,
       kOutput2d +
           "Filters in[1] dimension 65536 at index 3 not equal to channel_out 0 / groups 65536.\n" +
           kFailed},
      {"output padding 2 of stride 2",
       [=] {
         // output_padding 2 on the height axis, with stride 2, fails as a value.
         return tconv3d(in, filter, {1, 3, 9, 7, 2})
             .tensorParamU32("output_padding", {3}, {0, 2, 0});
       },
       3110, paramLine(2, "output_padding") + "Param[2] has incorrect Value 2.\n" + kFailed},
      {"dilation of 2 values",
       [=] {
         // The dilation needs 3 values, one per spatial axis.
         return tconv3d(in, filter, {1, 3, 7, 7, 2}).tensorParamU32("dilation", {2}, {1, 1});
       },
       3110, paramLine(2, "dilation") + "Dilation expected dimension 3 but was 2.\n" + kFailed},
      {"pad amount of 2 rows",
       [=] {
         // pad_amount [2, 2] fails at index 0, where 3 rows are expected.
         return tconv("TransposeConv3d", in, filter, {1, 3, 7, 7, 2})
             .tensorParamU32("stride", {3}, {1, 2, 2})
             .tensorParamU32("pad_amount", {2, 2}, {0, 0, 0, 0});
       },
       3110,
       paramLine(1, "pad_amount") +
           "Incorrect Pad Amount dimension at index 0. Expected 3 but got 2.\n" + kFailed},
  });
}

}  // namespace
}  // namespace validation_test
