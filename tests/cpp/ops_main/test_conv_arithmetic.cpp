/*
 * Checks ConvOp's static arithmetic for one spatial axis: the output length under each padding
 * strategy, the padding list each strategy yields, the split of a SAME padding, and the padding
 * needed to reach a given output length. The expected values trace the formula with an effective
 * kernel k = (filter - 1) * dilation + 1, rounded down or up depending on the strategy. Some
 * values sit above 2^24, where the single-precision results are kept. Zero strides are refused
 * with invalid_argument, and paddings past 32 bits with overflow_error.
 */
#include <gtest/gtest.h>

#include "ops/conv/ConvOp.hpp"
#include "ops_main/OpsMainSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_main_test;

namespace {

using S = IrPaddingStrategies;
constexpr S VALID = S::PADDING_SIZE_IMPLICIT_VALID;
constexpr S SAME_BEGIN = S::PADDING_SIZE_IMPLICIT_SAME_BEGIN;
constexpr S SAME_END = S::PADDING_SIZE_IMPLICIT_SAME_END;
constexpr S RIGHTHANDED = S::PADDING_SIZE_EXPLICIT_RIGHTHANDED;
constexpr S EXPLICIT = S::PADDING_SIZE_EXPLICIT;
constexpr S FLOOR = S::PADDING_SIZE_EXPLICIT_FLOOR;
constexpr S INVALID = S::PADDING_SIZE_INVALID;

// Below 2^24 single precision holds every integer; above it floats are spaced by 2, and above 2^25
// by 4.
constexpr uint32_t k2to24 = 1u << 24;

}  // namespace

TEST(ConvArithmetic, OutputLengthForEveryStrategy) {
  struct Case {
    uint32_t in, filter, begin, end, stride, dilation;
    S strategy;
    uint32_t expected;
  };
  // Worked values: VALID gives (224 - 3) / 2 = 110.5, rounded down to 110, plus 1 = 111. SAME
  // gives ceil(224 / 2) = 112. EXPLICIT gives (224 + 2 - 3) / 2 = 111.5, rounded up to 112, plus 1
  // = 113, while FLOOR rounds down to 112. With dilation 2, filter 3 spans 5, so (7 - 5) + 1 = 3.
  const std::vector<Case> cases{
      {224, 3, 0, 0, 2, 1, VALID, 111},
      {224, 3, 0, 0, 2, 1, SAME_BEGIN, 112},
      {224, 3, 0, 0, 2, 1, SAME_END, 112},
      {224, 3, 9, 9, 2, 1, SAME_END, 112},  // paddings play no part
      {224, 3, 1, 1, 2, 1, EXPLICIT, 113},
      {224, 3, 1, 1, 2, 1, RIGHTHANDED, 113},
      {224, 3, 1, 1, 2, 1, FLOOR, 112},
      {112, 7, 3, 3, 2, 1, EXPLICIT, 57},
      {112, 7, 3, 3, 2, 1, FLOOR, 56},
      {7, 3, 0, 0, 1, 2, VALID, 3},  // k = 5
      {10, 3, 1, 1, 1, 1, INVALID, 10},
      {10, 3, 1, 1, 1, 1, static_cast<S>(77), 10},  // unknown values behave as EXPLICIT
      {2, 3, 0, 0, 1, 1, VALID, 0},
      {1, 5, 0, 0, 1, 1, VALID, 0},  // the wrapped numerator rounds to 2^32
      {1, 5, 0, 0, 2, 1, VALID, 0x80000000u},
      // Single precision above 2^24: the float results are part of the contract.
      {k2to24 + 1, 1, 0, 0, 1, 1, SAME_BEGIN, k2to24},
      {k2to24 + 1, 1, 0, 0, 1, 1, VALID, k2to24},
      {k2to24 + 2, 1, 0, 0, 1, 1, EXPLICIT, k2to24},  // the + 1 is added in single precision
      {k2to24 - 1, 1, 0, 0, 1, 1, FLOOR, k2to24 - 1},
      {k2to24 + 5, 1, 0, 0, 1, 1, SAME_BEGIN, k2to24 + 4},
      {2 * k2to24 + 1, 1, 0, 0, 2, 1, SAME_END, k2to24},
  };
  // Above 2^24 the input rounds as a float: 2^24 + 1 becomes 2^24, 2^24 + 5 becomes 2^24 + 4 (the
  // tie goes to the even neighbour), and 2^25 + 1 becomes 2^25, which halved is 2^24. 2^24 - 1 is
  // still exact.
  for (const auto& c : cases) {
    EXPECT_EQ(ConvOp::calc_conv_output_dim(c.in, c.filter, c.begin, c.end, c.stride, c.dilation,
                                           c.strategy),
              c.expected)
        << c.in << " " << c.filter << " stride " << c.stride << " strategy "
        << static_cast<int>(c.strategy);
  }
}

TEST(ConvArithmetic, PaddingSizes) {
  using V = std::vector<uint32_t>;
  // SAME ignores the given paddings: filter 3 at stride 1 needs a total of 2, split 1 and 1.
  EXPECT_EQ(ConvOp::calc_conv_padding_size(224, 3, 1, 1, SAME_BEGIN, {5, 6}), (V{1, 1}));
  EXPECT_EQ(ConvOp::calc_conv_padding_size(224, 3, 1, 2, SAME_END, {}), (V{112, 112}));
  EXPECT_EQ(ConvOp::calc_conv_padding_size(10, 4, 1, 1, SAME_BEGIN, {}), (V{1, 1}));
  // VALID yields zeros, and EXPLICIT returns the given list as it is, even with three values.
  EXPECT_EQ(ConvOp::calc_conv_padding_size(10, 4, 1, 1, VALID, {5, 6}), (V{0, 0}));
  EXPECT_EQ(ConvOp::calc_conv_padding_size(10, 4, 1, 1, EXPLICIT, {5, 6, 7}), (V{5, 6, 7}));

  struct SameCase {
    uint32_t in, filter, dilation, stride;
    V extraAtBegin, extraAtEnd;
  };
  // The split total is (ceil(in / stride) - 1) * stride + k - in; for example 224 with filter 3 at
  // stride 2 gives 111 * 2 + 3 - 224 = 1. The flag puts an odd remainder at the begin when true
  // and at the end otherwise. A negative total (6, filter 1, stride 4 gives -1) pads nothing.
  for (const auto& c : std::vector<SameCase>{{224, 3, 1, 1, {1, 1}, {1, 1}},
                                             {224, 3, 1, 2, {1, 0}, {0, 1}},
                                             {224, 4, 1, 2, {1, 1}, {1, 1}},
                                             {224, 4, 1, 1, {2, 1}, {1, 2}},
                                             {6, 1, 1, 4, {0, 0}, {0, 0}}}) {  // no padding needed
    EXPECT_EQ(ConvOp::calc_same_padding_size(c.in, c.filter, c.dilation, c.stride, true),
              c.extraAtBegin);
    EXPECT_EQ(ConvOp::calc_same_padding_size(c.in, c.filter, c.dilation, c.stride, false),
              c.extraAtEnd);
  }

  struct ForOutputCase {
    uint32_t in, filter, out, stride, dilation;
    S strategy;
    V expected;
  };
  // For a given output length the total is (out - 1) * stride + k - in. The explicit strategies
  // keep the begin padding of 9 and set the end so the last position is reached: 122 * 2 + 3 - 224
  // - 9 = 14. The end stays 9 when that value comes out lower, as it does for out 224 (-7).
  const std::vector<ForOutputCase> forOutput{
      {224, 3, 224, 1, 1, SAME_BEGIN, {1, 1}}, {224, 4, 224, 1, 1, SAME_BEGIN, {2, 1}},
      {224, 4, 224, 1, 1, SAME_END, {1, 2}},   {224, 3, 112, 2, 1, SAME_BEGIN, {1, 0}},
      {224, 3, 112, 2, 1, SAME_END, {0, 1}},   {224, 3, 222, 1, 1, VALID, {0, 0}},
      {224, 3, 224, 1, 1, EXPLICIT, {9, 9}},   {224, 3, 224, 1, 1, FLOOR, {9, 9}},
      {6, 1, 2, 4, 1, SAME_BEGIN, {0, 0}},     // total -1: no padding, the given ones play no part
      {224, 3, 123, 2, 1, EXPLICIT, {9, 14}},  // the end reaches the last position
      {224, 3, 224, 1, 1, VALID, {0, 2}},      // more positions than VALID gives: the end reaches
  };
  for (const auto& c : forOutput) {
    // The last two arguments are the given begin and end paddings, both 9.
    EXPECT_EQ(ConvOp::calcPaddingForOutputDim(c.in, c.filter, c.out, c.stride, c.dilation,
                                              c.strategy, 9, 9),
              c.expected);
  }
}

TEST(ConvArithmetic, StrideZeroIsRefused) {
  // Every listed strategy refuses a zero stride with the same message.
  for (S strategy : {VALID, SAME_BEGIN, EXPLICIT, FLOOR}) {
    EXPECT_EQ(errorText<std::invalid_argument>(
                  [&] { ConvOp::calc_conv_output_dim(0, 1, 0, 0, 0, 1, strategy); }),
              "calc_conv_output_dim: Stride must be at least 1, but is 0.");
  }
  EXPECT_EQ(
      errorText<std::invalid_argument>([] { ConvOp::calc_same_padding_size(10, 3, 1, 0, true); }),
      "calc_same_padding_size: Stride must be at least 1, but is 0.");
}

TEST(ConvArithmetic, PaddingTotalsAreExact) {
  using V = std::vector<uint32_t>;
  constexpr uint32_t k2to31 = 1u << 31;
  // A total of 2^31 or more is a padding to split, not a negative total.
  EXPECT_EQ(ConvOp::calcPaddingForOutputDim(4, k2to31 + 1, 4, 1, 1, SAME_BEGIN, 9, 9),
            (V{k2to31 / 2, k2to31 / 2}));
  EXPECT_EQ(ConvOp::calcPaddingForOutputDim(4, k2to31 + 2, 4, 1, 1, SAME_END, 9, 9),
            (V{k2to31 / 2, k2to31 / 2 + 1}));
  // Past 32 bits per half: refused instead of wrapped.
  EXPECT_EQ(errorText<std::overflow_error>([] {
              // The total here lies far past 2^32, so only the start of the message is checked.
              ConvOp::calcPaddingForOutputDim(1, 0xffffffffu, 0xffffffffu, 0xffffffffu, 1,
                                              SAME_BEGIN, 0, 0);
            }).rfind("calcPaddingForOutputDim: The padding ", 0),
            0u);
  // Explicit strategies keep the given paddings, the end one reaching the last kernel position
  // exactly, or refused past 32 bits.
  EXPECT_EQ(ConvOp::calcPaddingForOutputDim(4, k2to31 + 1, 4, 1, 1, EXPLICIT, 9, 9),
            (V{9, k2to31 - 9}));
  EXPECT_EQ(errorText<std::overflow_error>([] {
              // The end padding is (2 - 1) * (2^32 - 1) + (2^32 - 1) - 1 - 0 = 2^33 - 3 =
              // 8589934589, which the message prints.
              ConvOp::calcPaddingForOutputDim(1, 0xffffffffu, 2, 0xffffffffu, 1, EXPLICIT, 0, 0);
            }),
            "calcPaddingForOutputDim: The padding 8589934589 does not fit in 32 bits.");
}
