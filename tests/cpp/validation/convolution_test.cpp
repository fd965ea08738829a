// The convolution validators ("Conv1d", "Conv2d", "Conv3d", "DepthWiseConv1d",
// "DepthWiseConv2d"), run through the validate entry, and the output-size arithmetic.
#include <string>

#include "Operations/ConvolutionValidators.hpp"
#include "PerOpCases.hpp"
#include "ValidationFixture.hpp"

namespace validation_test {
namespace {

// Drives the convolution validators through expectCases; each case builds an op record with
// OpConfigBuilder and names the expected return code and the exact validation text, and two tests
// pin the output-size arithmetic that convolution and pooling use. The builders below assign
// tensor ids (input 1, filter 2, output 4, optional bias 3) and add stride and pad_amount first.
// Param[n] in a message counts the present params in the validator's own order, stride,
// pad_amount, group, dilation, no matter which order the builder adds them. Each expected text
// begins with the progress lines of the stage that failed, which shows how far validation got.
// kF16 gives an output whose datatype differs from the input's.
constexpr Zil_DataType_t kF16 = ZIL_DATATYPE_FLOAT_16;

// This prefix appears when a failure is raised right after pad_amount is the last param checked,
// which is why the channel-in / groups messages carry it when no group is given.
const std::string kPad = "Validating Param[1]: pad_amount.\n";
// The bias is input 2, so its failures begin with that input's progress text.
const std::string kBias = kInput2;

// in[0] id 1, filter id 2, output id 4; a bias (id 3) is added with input().
OpConfigBuilder conv(const char* opType, TensorBuilder in, TensorBuilder filter,
                     TensorBuilder out) {
  return twoInputOp(opType, in, filter, out);
}

// Stride and padding given as 2-d tensors.
OpConfigBuilder conv2d(const char* opType, TensorBuilder in, TensorBuilder filter,
                       TensorBuilder out, std::vector<uint32_t> stride = {1, 1},
                       std::vector<uint32_t> pad = {0, 0, 0, 0}) {
  OpConfigBuilder config = conv(opType, in, filter, out);
  // Padding rows follow the spatial axes in order, each holding [before, after]: {1, 0, 0, 0} pads
  // the height by 1 before only.
  config.tensorParamU32("stride", {2}, stride).tensorParamU32("pad_amount", {2, 2}, pad);
  return config;
}

// Stride a scalar, padding [before, after].
OpConfigBuilder conv1d(const char* opType, TensorBuilder in, TensorBuilder filter,
                       TensorBuilder out, uint32_t stride = 1, std::vector<uint32_t> pad = {0, 0}) {
  OpConfigBuilder config = conv(opType, in, filter, out);
  config.scalarU32("stride", stride).tensorParamU32("pad_amount", {2}, pad);
  return config;
}

// Padding 1 before and after the height only.
OpConfigBuilder conv3d(TensorBuilder in, TensorBuilder filter, TensorBuilder out) {
  OpConfigBuilder config = conv("Conv3d", in, filter, out);
  // Row 1 is the height: depth 4 - 2 + 1 = 3, height 5 + 2 - 3 + 1 = 5, width 6 - 3 + 1 = 4, hence
  // outputs of {1, 3, 5, 4, 4} below.
  config.tensorParamU32("stride", {3}, {1, 1, 1})
      .tensorParamU32("pad_amount", {3, 2}, {0, 0, 1, 1, 0, 0});
  return config;
}

TEST(ValidationHelpers, ConvolutionOutputSize) {
  // Arguments are (input, filter, total padding, stride, dilation); the size is (input + padding -
  // effective filter) / stride + 1 with effective filter dilation * (filter - 1) + 1.
  EXPECT_EQ(convolutionOutputSize(5, 3, 0, 1, 1), 3u);
  EXPECT_EQ(convolutionOutputSize(5, 3, 2, 2, 1), 3u);   // (5 + 2 - 3) / 2 + 1
  EXPECT_EQ(convolutionOutputSize(5, 3, 0, 1, 2), 1u);   // effective filter 5
  // (10 - 3) / 4 + 1 = 1 + 1 = 2.
  EXPECT_EQ(convolutionOutputSize(10, 3, 0, 4, 1), 2u);  // rounds down
  EXPECT_EQ(convolutionOutputSize(2, 3, 0, 1, 1), 0u);   // filter longer than the padded input
  // Dilation 2 makes the filter effectively 5, longer than the input of 4.
  EXPECT_EQ(convolutionOutputSize(4, 3, 0, 1, 2), 0u);
  EXPECT_EQ(convolutionOutputSize(5, 3, 0, 0, 1), 0u);  // no stride, no division
}

// (input, filter, total padding, stride, rounding up).
TEST(ValidationHelpers, PoolingOutputSizeDropsAWindowStartingPastTheInput) {
  // Without rounding up: (5 - 2) / 2 + 1 = 2; rounding up gives ceil(3 / 2) + 1 = 3.
  EXPECT_EQ(poolingOutputSize(5, 2, 0, 2, false), 2u);
  EXPECT_EQ(poolingOutputSize(5, 2, 0, 2, true), 3u);  // the last window starts at 4, inside
  // ceil(3 / 2) + 1 = 3 windows, the last at 2 * 2 = 4, past an input of 4: two remain.
  EXPECT_EQ(poolingOutputSize(4, 1, 0, 2, true), 2u);
  EXPECT_EQ(poolingOutputSize(4, 1, 0, 2, false), 2u);
  // Both paddings come off the start of the last window: 2 * 2 - 2 = 2 < 5 keeps three.
  EXPECT_EQ(poolingOutputSize(5, 3, 2, 2, true), 3u);
  // ceil(5 / 2) + 1 = 4 windows, the last at 2 * 3 - 1 = 5, past an input of 5: three remain.
  EXPECT_EQ(poolingOutputSize(5, 1, 1, 2, true), 3u);
  EXPECT_EQ(poolingOutputSize(6, 2, 1, 3, true), 3u);  // the last at 3 * 2 - 1 = 5 < 6
  EXPECT_EQ(poolingOutputSize(4, 2, 0, 4, true), 1u);  // ceil(2 / 4) + 1 = 2, 4 >= 4: one
}

// Input and output are {batch, height, width, channels}; filter dimension 3 sets the output
// channels and dimension 2 must equal channel in / group.
TEST_F(ValidationTest, Conv2dShapesAndParams) {
  const char* c = "Conv2d";
  const auto in = [] { return t(1, {1, 5, 5, 3}); };
  const auto filter = [] { return t(2, {3, 3, 3, 8}); };
  expectCases({
      {"3 x 3 without padding",
       [=] {
         // (5 - 3) / 1 + 1 = 3 on both spatial axes.
         return conv2d(c, in(), filter(), t(4, {1, 3, 3, 8}));
       },
       0, kOutput},
      {"stride 2, padding 1",
       [=] {
         // (5 + 2 - 3) / 2 + 1 = 3.
         return conv2d(c, in(), filter(), t(4, {1, 3, 3, 8}), {2, 2}, {1, 1, 1, 1});
       },
       0, kOutput},
      {"dilation 2",
       [=] {
         // Dilation 2 makes the 3-wide filter effectively 5, so (5 - 5) / 1 + 1 = 1.
         return conv2d(c, in(), filter(), t(4, {1, 1, 1, 8}))
             .tensorParamU32("dilation", {2}, {2, 2});
       },
       0, kOutput},
      {"padding applies per axis",
       [=] {
         // Height (5 + 1 - 3) / 1 + 1 = 4, width unpadded stays 3.
         return conv2d(c, in(), filter(), t(4, {1, 4, 3, 8}), {1, 1}, {1, 0, 0, 0});
       },
       0, kOutput},
      {"output width differs",
       [=] {
         return conv2d(c, in(), filter(), t(4, {1, 3, 4, 8}));
       },
       3110, kOutput + "Incorrect output dimension at index 2. Expected 3 but got 4.\n" + kFailed},
      {"output channels differ",
       [=] {
         return conv2d(c, in(), filter(), t(4, {1, 3, 3, 3}));
       },
       3110, kOutput + "Incorrect output dimension at index 3. Expected 8 but got 3.\n" + kFailed},
      {"filter larger than the padded input",
       [=] {
         // A 2 x 2 input gives size 0 on the height, reported as output index 1.
         return conv2d(c, t(1, {1, 2, 2, 3}), filter(), t(4, {1, 1, 1, 8}));
       },
       3110,
       kOutput + "Invalid filter length at output index 1, filter is larger than padded output.\n" +
           kFailed},
      {"input of rank 3",
       [=] {
         // The input rank is checked before any output dimension, so no output progress line
         // appears.
         return conv2d(c, t(1, {5, 5, 3}), filter(), t(4, {1, 3, 3, 8}));
       },
       3110, "Validating Input[0] of ID 1.\nInput[0] has incorrect Rank 3.\n" + kFailed},
      {"bias",
       [=] {
         return conv2d(c, in(), filter(), t(4, {1, 3, 3, 8})).input(t(3, {8}));
       },
       0, kOutput},
      {"bias of another size",
       [=] {
         return conv2d(c, in(), filter(), t(4, {1, 3, 3, 8})).input(t(3, {7}));
       },
       3110, kBias + "Channel out is different between in[2] and in[1]. 7 != 8.\n" + kFailed},
      {"bias of rank 2",
       [=] {
         return conv2d(c, in(), filter(), t(4, {1, 3, 3, 8})).input(t(3, {1, 8}));
       },
       3110, kBias + "Input[2] has incorrect Rank 2.\n" + kFailed},
      {"zero stride",
       [=] {
         // One zero element is enough; the whole stride tensor is reported as Param[0].
         return conv2d(c, in(), filter(), t(4, {1, 3, 3, 8}), {1, 0});
       },
       3110, "Validating Param[0]: stride.\nParam[0] has incorrect Value 0.\n" + kFailed},
      {"stride of three values",
       [=] {
         return conv(c, in(), filter(), t(4, {1, 3, 3, 8}))
             .tensorParamU32("stride", {3}, {1, 1, 1})
             .tensorParamU32("pad_amount", {2, 2}, {0, 0, 0, 0});
       },
       3110, "Validating Param[0]: stride.\nStride expected dimension 2 but was 3.\n" + kFailed},
      {"stride of another data type",
       [=] {
         return conv(c, in(), filter(), t(4, {1, 3, 3, 8}))
             .tensorParam("stride", TensorBuilder(0, {2}, ZIL_DATATYPE_INT_32)
                                        .type(ZIL_TENSOR_TYPE_STATIC)
                                        .data(std::vector<int32_t>{1, 1}))
             .tensorParamU32("pad_amount", {2, 2}, {0, 0, 0, 0});
       },
       3110, "Validating Param[0]: stride.\nParam[0] has incorrect Datatype 0x32.\n" + kFailed},
      {"no stride",
       [=] {
         // Without stride the mandatory check fails at index 0 before any value is examined.
         return conv(c, in(), filter(), t(4, {1, 3, 3, 8}))
             .tensorParamU32("pad_amount", {2, 2}, {0, 0, 0, 0})
             .scalarU32("group", 1);
       },
       3110, "Received NULL for mandatory Param at index 0.\n" + kFailed},
      {"padding of three columns",
       [=] {
         return conv(c, in(), filter(), t(4, {1, 3, 3, 8}))
             .tensorParamU32("stride", {2}, {1, 1})
             .tensorParamU32("pad_amount", {2, 3}, {0, 0, 0, 0, 0, 0});
       },
       3110, kPad + "Incorrect Pad Amount dimension at index 1. Expected 2 but got 3.\n" + kFailed},
      {"padding of rank 1",
       [=] {
         return conv(c, in(), filter(), t(4, {1, 3, 3, 8}))
             .tensorParamU32("stride", {2}, {1, 1})
             .tensorParamU32("pad_amount", {4}, {0, 0, 0, 0});
       },
       3110, kPad + "Param[1] has incorrect Rank 1.\n" + kFailed},
      {"zero dilation",
       [=] {
         return conv2d(c, in(), filter(), t(4, {1, 3, 3, 8}))
             .tensorParamU32("dilation", {2}, {1, 0});
       },
       3110, "Validating Param[2]: dilation.\nParam[2] has incorrect Value 0.\n" + kFailed},
      {"dilation of one value",
       [=] {
         return conv2d(c, in(), filter(), t(4, {1, 3, 3, 8})).tensorParamU32("dilation", {1}, {1});
       },
       3110,
       "Validating Param[2]: dilation.\nDilation expected dimension 2 but was 1.\n" + kFailed},
      {"zero group",
       [=] {
         return conv2d(c, in(), filter(), t(4, {1, 3, 3, 8})).scalarU32("group", 0);
       },
       3110, "Validating Param[2]: group.\nParam[2] has incorrect Value 0.\n" + kFailed},
      {"dilation numbered after group",
       [=] {
         // Dilation is added before group here, yet it is reported as Param[3]: numbering follows
         // the validator's order, with group ahead of dilation.
         return conv2d(c, in(), filter(), t(4, {1, 3, 3, 8}))
             .tensorParamU32("dilation", {2}, {1, 0})
             .scalarU32("group", 1);
       },
       3110, "Validating Param[3]: dilation.\nParam[3] has incorrect Value 0.\n" + kFailed},
      {"six params",
       [=] {
         // Six params exceed what the op accepts, so the count check fails before any name is
         // examined.
         return conv2d(c, in(), filter(), t(4, {1, 3, 3, 8}))
             .scalarU32("group", 1)
             .tensorParamU32("dilation", {2}, {1, 1})
             .scalarBool("reuse_sparse_indices", false)
             .scalarU32("extra", 1);
       },
       3110, "Validating Params.\nWrong number of Parameters 6.\n" + kFailed},
      {"a param the op type does not know",
       [=] {
         // "groups" is not a known name: four params given, three recognised, and the failure is
         // raised after the group line.
         return conv2d(c, in(), filter(), t(4, {1, 3, 3, 8}))
             .scalarU32("group", 1)
             .scalarU32("groups", 1);
       },
       3110,
       "Validating Param[2]: group.\n"
       "Found incorrect number of found Parameters. Found 3 expected 4.\n" +
           kFailed},
  });
}

TEST_F(ValidationTest, Conv2dGroups) {
  const char* c = "Conv2d";
  // The output channels always copy filter dimension 3, so only the group rules can make a case
  // fail.
  const auto grouped = [c](std::vector<uint32_t> inDims, std::vector<uint32_t> filterDims,
                           uint32_t group) {
    std::vector<uint32_t> outDims{1, 3, 3, filterDims[3]};
    return conv2d(c, t(1, std::move(inDims)), t(2, std::move(filterDims)), t(4, outDims))
        .scalarU32("group", group);
  };
  const std::string groupLine = "Validating Param[2]: group.\n";
  expectCases({
      {"channel in 4 in 2 groups",
       [=] {
         // 4 / 2 = 2 matches filter dimension 2, and 8 output channels split evenly into 2 groups.
         return grouped({1, 5, 5, 4}, {3, 3, 2, 8}, 2);
       },
       0, kOutput},
      {"channel in 3 in 2 groups",
       [=] {
         return grouped({1, 5, 5, 3}, {3, 3, 1, 8}, 2);
       },
       3110, groupLine + "Channel in 3 is not divisible by groups 2.\n" + kFailed},
      {"filter channels not channel in / group",
       [=] {
         return grouped({1, 5, 5, 4}, {3, 3, 4, 8}, 2);
       },
       3110,
       groupLine + "Filters in[1] dimension 4 at index 2 not equal to channel_in 4 / groups 2.\n" +
           kFailed},
      {"channel out 7 in 2 groups",
       [=] {
         return grouped({1, 5, 5, 4}, {3, 3, 2, 7}, 2);
       },
       3110, groupLine + "Channel out 7 is not divisible by groups 2.\n" + kFailed},
      {"no group: the filter holds every input channel",
       [=] {
         // Without group the divisor is 1, so the filter needs all 4 input channels; the failure
         // follows the pad_amount line.
         return conv2d(c, t(1, {1, 5, 5, 4}), t(2, {3, 3, 2, 8}), t(4, {1, 3, 3, 8}));
       },
       3110,
       kPad + "Filters in[1] dimension 2 at index 2 not equal to channel_in 4 / groups 1.\n" +
           kFailed},
  });
}

TEST_F(ValidationTest, Conv2dSparseAndDynamic) {
  const char* c = "Conv2d";
  const auto in = [] { return t(1, {1, 5, 5, 3}); };
  const auto filter = [] { return t(2, {3, 3, 3, 8}); };
  const auto reuse = [=](TensorBuilder input, std::vector<uint32_t> k, TensorBuilder out) {
    return conv2d(c, input, t(2, std::move(k)), out).scalarBool("reuse_sparse_indices", true);
  };
  expectCases({
      {"reuse: sparse in and out keep the spatial sizes, whatever the filter",
       [=] {
         // With reuse the output keeps the input's 5 x 5 even though a 7 x 7 filter would
         // otherwise give no output at all.
         return reuse(sparse(1, {1, 5, 5, 3}), {7, 7, 3, 8}, sparse(4, {1, 5, 5, 8}));
       },
       0, kOutput},
      {"reuse with a dense input",
       [=] {
         return reuse(in(), {3, 3, 3, 8}, sparse(4, {1, 5, 5, 8}));
       },
       3110, kOutput + "Tensor is incorrectly not sparse\n" + kFailed},
      {"reuse with a version-1 input",
       [=] {
         // A version-1 tensor cannot be sparse; that message ends without a newline.
         return reuse(in().version(1), {3, 3, 3, 8}, sparse(4, {1, 5, 5, 8}));
       },
       3110, kOutput + "Sparse requires tensor version 2 or greater" + kFailed},
      {"reuse with a dense output",
       [=] {
         return reuse(sparse(1, {1, 5, 5, 3}), {3, 3, 3, 8}, t(4, {1, 5, 5, 8}));
       },
       3110, kOutput + "Tensor is incorrectly not sparse\n" + kFailed},
      {"sparse input without reuse needs a sparse output",
       [=] {
         // Without reuse a sparse input requires a sparse output, and the output size is still
         // computed normally.
         return conv2d(c, sparse(1, {1, 5, 5, 3}), filter(), t(4, {1, 3, 3, 8}));
       },
       3110, kOutput + "Tensor is incorrectly not sparse\n" + kFailed},
      {"sparse input and output without reuse",
       [=] {
         return conv2d(c, sparse(1, {1, 5, 5, 3}), filter(), sparse(4, {1, 3, 3, 8}));
       },
       0, kOutput},
      {"dense input, sparse output",
       [=] {
         return conv2d(c, in(), filter(), sparse(4, {1, 3, 3, 8}));
       },
       3110, kOutput + "Tensor is incorrectly sparse\n" + kFailed},
      {"dynamic batch, static output batch",
       [=] {
         // A dynamic input batch requires the output batch to be flagged dynamic too.
         return conv2d(c, in().dynamic({1, 0, 0, 0}), filter(),
                       t(4, {1, 3, 3, 8}).dynamic({0, 0, 0, 0}));
       },
       3110,
       kOutput +
           "Tensor expected to have a dynamic dimension at index 0 but dimension is static.\n" +
           kFailed},
      {"dynamic batch, dynamic output batch of any size",
       [=] {
         // Once the batch is dynamic its size is not compared: 9 passes against an input of 1.
         return conv2d(c, in().dynamic({1, 0, 0, 0}), filter(),
                       t(4, {9, 3, 3, 8}).dynamic({1, 0, 0, 0}));
       },
       0, kOutput},
      {"dynamic filter height, version-1 output",
       [=] {
         // A dynamic filter dimension requires a version-2 output that can carry dynamic flags.
         return conv2d(c, in(), filter().dynamic({1, 0, 0, 0}), t(4, {1, 3, 3, 8}).version(1));
       },
       3110,
       kOutput +
           "Tensor does not have support for dynamic shape. Requires tensor version 2 or "
           "greater.\n" +
           kFailed},
      {"dynamic output where the sources are static: size not compared",
       [=] {
         // The dynamic height of 9 is accepted here; DepthWiseConv2d refuses the same shape in the
         // last test.
         return conv2d(c, in(), filter(), t(4, {1, 9, 3, 8}).dynamic({0, 1, 0, 0}));
       },
       0, kOutput},
      {"dynamic input channels need dynamic filter channels",
       [=] {
         // The mismatch is reported while checking the filter, whose channel-in dimension lacks
         // the dynamic flag.
         return conv2d(c, in().dynamic({0, 0, 0, 1}), filter(), t(4, {1, 3, 3, 8}));
       },
       3110, kInput1 + "Tensor does not have any dynamic dimensions\n" + kFailed},
      {"dynamic filter channels need dynamic input channels",
       [=] {
         return conv2d(c, in(), filter().dynamic({0, 0, 1, 0}), t(4, {1, 3, 3, 8}));
       },
       3110,
       kInput1 +
           "Tensor is expected to have a static dimension at index 2 but dimension is dynamic" +
           kFailed},
      {"dynamic channels skip the group rule on channel in",
       [=] {
         // With both channel dimensions dynamic, filter channels of 5 are not checked against 4 /
         // 1.
         return conv2d(c, in().dynamic({0, 0, 0, 1}), t(2, {3, 3, 5, 8}).dynamic({0, 0, 1, 0}),
                       t(4, {1, 3, 3, 8}));
       },
       0, kOutput},
      {"dynamic output channels need a dynamic bias",
       [=] {
         // A flags list of {0} is all static, so the bias fails once the filter's output channels
         // are dynamic.
         return conv2d(c, in(), filter().dynamic({0, 0, 0, 1}), t(4, {1, 3, 3, 8}))
             .input(t(3, {8}).dynamic({0}));
       },
       3110,
       kBias + "Tensor expected to have a dynamic dimension at index 0 but dimension is static.\n" +
           kFailed},
      {"dynamic output channels: output dynamic there",
       [=] {
         // With output channels dynamic, neither the output's 2 nor the bias's 5 is compared with
         // the filter's 8.
         return conv2d(c, in(), filter().dynamic({0, 0, 0, 1}),
                       t(4, {1, 3, 3, 2}).dynamic({0, 0, 0, 1}))
             .input(t(3, {5}).dynamic({1}));
       },
       0, kOutput},
  });
}

TEST_F(ValidationTest, Conv1dAndConv3d) {
  const auto c1 = [](TensorBuilder filter, TensorBuilder out) {
    // Width (10 + 2 - 3) / 2 + 1 = 5; the filter is {width, channel in, channel out}.
    return conv1d("Conv1d", t(1, {1, 10, 4}), filter, out, 2, {1, 1});
  };
  const auto in3 = [] { return t(1, {1, 4, 5, 6, 2}); };
  const auto filter3 = [] { return t(2, {2, 3, 3, 2, 4}); };
  const std::string sameType3 = kOutput + "Validating tensor 1 and 4 have the same Datatype.\n";
  expectCases({
      {"conv1d, stride 2, padding 1",
       [=] {
         return c1(t(2, {3, 4, 6}), t(4, {1, 5, 6}));
       },
       0, kOutput},
      {"conv1d, stride given as a tensor",
       [=] {
         // Conv1d takes stride only as a scalar; a one-element tensor is refused.
         return conv("Conv1d", t(1, {1, 10, 4}), t(2, {3, 4, 6}), t(4, {1, 5, 6}))
             .tensorParamU32("stride", {1}, {2})
             .tensorParamU32("pad_amount", {2}, {1, 1});
       },
       3110,
       "Validating Param[0]: stride.\nParam stride expected to be scalar but is of type 0x1.\n" +
           kFailed},
      {"conv1d, bias [1] for 8 output channels",
       [=] {
         // A single-value bias is refused here, whereas Conv3d accepts one below.
         return c1(t(2, {3, 4, 8}), t(4, {1, 5, 8})).input(t(3, {1}));
       },
       3110, kBias + "Channel out is different between in[2] and in[1]. 1 != 8.\n" + kFailed},
      {"conv1d, filter channels not channel in",
       [=] {
         return c1(t(2, {3, 3, 6}), t(4, {1, 5, 6}));
       },
       3110,
       kPad + "Filters in[1] dimension 3 at index 1 not equal to channel_in 4 / groups 1.\n" +
           kFailed},
      {"conv1d, padding of three values",
       [=] {
         return conv("Conv1d", t(1, {1, 10, 4}), t(2, {3, 4, 6}), t(4, {1, 5, 6}))
             .scalarU32("stride", 2)
             .tensorParamU32("pad_amount", {3}, {1, 1, 0});
       },
       3110, kPad + "Incorrect Pad Amount dimension at index 0. Expected 2 but got 3.\n" + kFailed},
      {"conv1d, dilation 2 and group 2",
       [=] {
         // Dilation 2 makes the filter effectively 5: (10 + 2 - 5) / 2 + 1 = 4; filter channels 4
         // / 2 = 2.
         return c1(t(2, {3, 2, 6}), t(4, {1, 4, 6})).scalarU32("dilation", 2).scalarU32("group", 2);
       },
       0, kOutput},
      {"conv1d, the sparse flag is not a param of it",
       [=] {
         return c1(t(2, {3, 4, 6}), t(4, {1, 5, 6})).scalarBool("reuse_sparse_indices", false);
       },
       3110, kPad + "Found incorrect number of found Parameters. Found 2 expected 3.\n" + kFailed},
      {"conv1d, a batch past the signed range is not a valid size",
       [=] {
         // A batch of 0x80000000 is past the int32 range, and the refusal is reported as a
         // filter-length failure at output index 0.
         return conv1d("Conv1d", t(1, {0x80000000u, 10, 4}), t(2, {3, 4, 6}),
                       t(4, {0x80000000u, 8, 6}));
       },
       3110,
       kOutput + "Invalid filter length at output index 0, filter is larger than padded output.\n" +
           kFailed},
      {"conv3d",
       [=] {
         // Conv3d success text already includes the datatype line between the output line and the
         // shape checks.
         return conv3d(in3(), filter3(), t(4, {1, 3, 5, 4, 4}));
       },
       0, sameType3},
      {"conv3d, bias [1]",
       [=] {
         return conv3d(in3(), filter3(), t(4, {1, 3, 5, 4, 4})).input(t(3, {1}));
       },
       0, sameType3},
      {"conv3d, bias [3]",
       [=] {
         return conv3d(in3(), filter3(), t(4, {1, 3, 5, 4, 4})).input(t(3, {3}));
       },
       3110, kBias + "Channel out is different between in[2] and in[1]. 3 != 4.\n" + kFailed},
      {"conv3d, padding of two rows",
       [=] {
         return conv("Conv3d", in3(), filter3(), t(4, {1, 3, 5, 4, 4}))
             .tensorParamU32("stride", {3}, {1, 1, 1})
             .tensorParamU32("pad_amount", {2, 2}, {0, 0, 1, 1});
       },
       3110, kPad + "Incorrect Pad Amount dimension at index 0. Expected 3 but got 2.\n" + kFailed},
      {"conv3d, stride of two values",
       [=] {
         return conv("Conv3d", in3(), filter3(), t(4, {1, 3, 5, 4, 4}))
             .tensorParamU32("stride", {2}, {1, 1})
             .tensorParamU32("pad_amount", {3, 2}, {0, 0, 1, 1, 0, 0});
       },
       3110, "Validating Param[0]: stride.\nStride expected dimension 3 but was 2.\n" + kFailed},
      {"conv3d, dilation of two values",
       [=] {
         return conv3d(in3(), filter3(), t(4, {1, 3, 5, 4, 4}))
             .tensorParamU32("dilation", {2}, {1, 1});
       },
       3110,
       "Validating Param[2]: dilation.\nDilation expected dimension 3 but was 2.\n" + kFailed},
      {"conv3d, filter channels with group 2",
       [=] {
         // With group 2 the filter's channel-in dimension must be 2 / 2 = 1, but it is 2.
         return conv3d(in3(), filter3(), t(4, {1, 3, 5, 4, 4})).scalarU32("group", 2);
       },
       3110,
       "Validating Param[2]: group.\n"
       "Filters in[1] dimension 2 at index 3 not equal to channel_in 2 / groups 2.\n" +
           kFailed},
      {"conv3d, output of another data type",
       [=] {
         return conv3d(in3(), filter3(), t(4, {1, 3, 5, 4, 4}, kF16));
       },
       3110, sameType3 + "Tensor 1 and 4 have mismatching datatypes. 0x232 != 0x216.\n" + kFailed},
      {"conv3d, output depth differs",
       [=] {
         return conv3d(in3(), filter3(), t(4, {1, 4, 5, 4, 4}));
       },
       3110,
       sameType3 + "Incorrect output dimension at index 1. Expected 3 but got 4.\n" + kFailed},
      // Its flag is spelt "reuse_sparse_indicies"; reuse does not keep the spatial sizes.
      {"conv3d, reuse with sparse tensors",
       [=] {
         return conv3d(sparse(1, {1, 4, 5, 6, 2}), filter3(), sparse(4, {1, 3, 5, 4, 4}))
             .scalarBool("reuse_sparse_indicies", true);
       },
       0, sameType3},
      {"conv3d, reuse: the dimensions are compared before the sparse rule",
       [=] {
         // The output sizes are compared even with reuse set, and fail before the sparse check is
         // reached.
         return conv3d(in3(), filter3(), t(4, {1, 4, 5, 6, 4}))
             .scalarBool("reuse_sparse_indicies", true);
       },
       3110,
       sameType3 + "Incorrect output dimension at index 1. Expected 3 but got 4.\n" + kFailed},
      {"conv3d, reuse with a dense input",
       [=] {
         return conv3d(in3(), filter3(), t(4, {1, 3, 5, 4, 4}))
             .scalarBool("reuse_sparse_indicies", true);
       },
       3110, sameType3 + "Tensor is incorrectly not sparse\n" + kFailed},
      {"conv3d, the two-dimensional spelling of the flag is unknown",
       [=] {
         // Conv3d recognises only its own spelling, so this name counts as unknown.
         return conv3d(in3(), filter3(), t(4, {1, 3, 5, 4, 4}))
             .scalarBool("reuse_sparse_indices", true);
       },
       3110, kPad + "Found incorrect number of found Parameters. Found 2 expected 3.\n" + kFailed},
  });
}

TEST_F(ValidationTest, DepthWiseConvolutions) {
  const char* d1 = "DepthWiseConv1d";
  const char* d2 = "DepthWiseConv2d";
  // The filter is {width, 1, channel out}; dimension 1 must be 1 and channel out a multiple of
  // channel in.
  const auto dw1 = [d1](std::vector<uint32_t> inDims, std::vector<uint32_t> filterDims,
                        std::vector<uint32_t> outDims) {
    return conv1d(d1, t(1, std::move(inDims)), t(2, std::move(filterDims)),
                  t(4, std::move(outDims)));
  };
  const auto in2 = [] { return t(1, {1, 5, 5, 3}); };
  const auto filter2 = [] { return t(2, {3, 3, 1, 6}); };
  // The 1-d validator compares datatypes from the output's side and the 2-d one from the input's,
  // so the two prefixes differ in tensor order.
  const std::string sameType41 = kOutput + "Validating tensor 4 and 1 have the same Datatype.\n";
  const std::string sameType14 = kOutput + "Validating tensor 1 and 4 have the same Datatype.\n";
  expectCases({
      {"1d",
       [=] {
         // Width 10 - 3 + 1 = 8; channel out 4 is a multiple of channel in 2.
         return dw1({1, 10, 2}, {3, 1, 4}, {1, 8, 4});
       },
       0, sameType41},
      {"1d, filter dimension 1 not 1",
       [=] {
         return dw1({1, 10, 2}, {3, 2, 4}, {1, 8, 4});
       },
       3110,
       kInput1 + "Incorrect input[1] dimension at index 1. Expected 1 but got 2.\n" + kFailed},
      {"1d, channel out not a multiple",
       [=] {
         return dw1({1, 10, 2}, {3, 1, 5}, {1, 8, 5});
       },
       3110, kInput1 + "Channel_out is not a multiple of channel_in. 5 % 2 != 0.\n" + kFailed},
      {"1d, channel in 0",
       [=] {
         // Channel in 0 is refused outright before any multiple check divides by it.
         return dw1({1, 10, 0}, {3, 1, 4}, {1, 8, 4});
       },
       3110, kInput1 + "Channel in (in[0] dimension 2) must not be 0.\n" + kFailed},
      {"1d, bias of another size",
       [=] {
         return dw1({1, 10, 2}, {3, 1, 4}, {1, 8, 4}).input(t(3, {3}));
       },
       3110, kBias + "Channel_out is different between in[2] and in[1]. 3 != 4.\n" + kFailed},
      {"1d, group is not a param of it",
       [=] {
         // DepthWiseConv1d does not accept a group param, unlike Conv1d.
         return dw1({1, 10, 2}, {3, 1, 4}, {1, 8, 4}).scalarU32("group", 1);
       },
       3110, kPad + "Found incorrect number of found Parameters. Found 2 expected 3.\n" + kFailed},
      {"1d, output of another data type",
       [=] {
         return conv1d(d1, t(1, {1, 10, 2}), t(2, {3, 1, 4}), t(4, {1, 8, 4}, kF16));
       },
       3110, sameType41 + "Tensor 4 and 1 have mismatching datatypes. 0x216 != 0x232.\n" + kFailed},
      {"1d, output width differs",
       [=] {
         return dw1({1, 10, 2}, {3, 1, 4}, {1, 9, 4});
       },
       3110,
       sameType41 + "Incorrect output dimension at index 1. Expected 8 but got 9.\n" + kFailed},
      {"2d",
       [=] {
         // Filter {3, 3, 1, 6}: channel out 6 is 2 x 3 input channels; spatial (5 - 3) + 1 = 3.
         return conv2d(d2, in2(), filter2(), t(4, {1, 3, 3, 6}));
       },
       0, sameType14},
      {"2d, filter channels not 1",
       [=] {
         return conv2d(d2, in2(), t(2, {3, 3, 2, 8}), t(4, {1, 3, 3, 8}));
       },
       3110, kInput1 + "Filter dimensions are not 1 at index 2. Got 2.\n" + kFailed},
      {"2d, channel out not a multiple",
       [=] {
         return conv2d(d2, in2(), t(2, {3, 3, 1, 8}), t(4, {1, 3, 3, 8}));
       },
       3110, kInput1 + "Channel out is not a multiple of channel in. 8 % 3 != 0.\n" + kFailed},
      {"2d, channel in 0",
       [=] {
         return conv2d(d2, t(1, {1, 5, 5, 0}), filter2(), t(4, {1, 3, 3, 6}));
       },
       3110, kInput1 + "Channel in (in[0] dimension 3) must not be 0.\n" + kFailed},
      {"2d, dynamic filter channels",
       [=] {
         return conv2d(d2, in2(), filter2().dynamic({0, 0, 1, 0}), t(4, {1, 3, 3, 6}));
       },
       3110,
       kInput1 +
           "Tensor is expected to have a static dimension at index 2 but dimension is dynamic" +
           kFailed},
      {"2d, dynamic channel in: no multiple rule",
       [=] {
         // With channel in dynamic, 6 % 4 is not checked.
         return conv2d(d2, t(1, {1, 5, 5, 4}).dynamic({0, 0, 0, 1}), filter2(), t(4, {1, 3, 3, 6}));
       },
       0, sameType14},
      {"2d, dynamic batch needs a dynamic output batch",
       [=] {
         // The failure is raised while checking the static output.
         return conv2d(d2, in2().dynamic({1, 0, 0, 0}), filter2(), t(4, {1, 3, 3, 6}));
       },
       3110, sameType14 + "Tensor does not have any dynamic dimensions\n" + kFailed},
      {"2d, dynamic batch, dynamic output batch",
       [=] {
         return conv2d(d2, in2().dynamic({1, 0, 0, 0}), filter2(),
                       t(4, {7, 3, 3, 6}).dynamic({1, 0, 0, 0}));
       },
       0, sameType14},
      {"2d, static sources need a static output",
       [=] {
         // Unlike Conv2d, a dynamic output dimension is refused when the sources are static there.
         return conv2d(d2, in2(), filter2(), t(4, {1, 3, 3, 6}).dynamic({0, 1, 0, 0}));
       },
       3110,
       sameType14 +
           "Tensor is expected to have a static dimension at index 1 but dimension is dynamic" +
           kFailed},
      {"2d, dilation 2",
       [=] {
         // Dilation 2 makes the filter effectively 5, so (5 - 5) / 1 + 1 = 1.
         return conv2d(d2, in2(), filter2(), t(4, {1, 1, 1, 6}))
             .tensorParamU32("dilation", {2}, {2, 2});
       },
       0, sameType14},
  });
}

}  // namespace
}  // namespace validation_test
