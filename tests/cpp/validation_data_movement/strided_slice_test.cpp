// The "StridedSlice" validator: the output shape recomputed from the ranges and masks.
#include <array>
#include <climits>

#include "DataMovementCases.hpp"

namespace validation_test {
namespace {

using Row = std::array<int32_t, 3>;

// Flattens rows of begin, end and stride into a static int32 tensor with id 0 and dims {rows, 3};
// {{0, 10, 2}} gives dims {1, 3} and values 0, 10, 2.
TensorBuilder rangesOf(const std::vector<Row>& rows) {
  std::vector<int32_t> values;
  // Row order is kept, so row i fills values 3i to 3i + 2 and describes range row i.
  for (const Row& row : rows) values.insert(values.end(), row.begin(), row.end());
  return t(0, {static_cast<uint32_t>(rows.size()), 3}, ZIL_DATATYPE_INT_32)
      .type(ZIL_TENSOR_TYPE_STATIC)
      .data(values);
}

// ranges is the first param, and any masks are chained after it.
OpConfigBuilder sliceOf(TensorBuilder in, const std::vector<Row>& rows, TensorBuilder out) {
  return unaryOp("StridedSlice", std::move(in), std::move(out))
      .tensorParam("ranges", rangesOf(rows));
}

const std::string kOutputLines = kOutput + "Validating tensor 4 and 1 have the same Datatype.\n";

TEST_F(ValidationTest, StridedSliceShapes) {
  expectCases({
      {"every second of ten",
       [] {
         // From 0 to 10 in steps of 2: 0, 2, 4, 6, 8, so 5 elements.
         return sliceOf(t(1, {10}), {{0, 10, 2}}, t(4, {5}));
       },
       0, kOutputLines},
      {"backwards, end clamped to -1",
       [] {
         // End -11 lies below -10 and is clamped to -1, so from 9 down, exclusive of -1, there are
         // 10 elements.
         return sliceOf(t(1, {10}), {{9, -11, -1}}, t(4, {10}));
       },
       0, kOutputLines},
      {"negative begin and end",
       [] {
         // -3 becomes 7 and -1 becomes 9, so 9 - 7 = 2.
         return sliceOf(t(1, {10}), {{-3, -1, 1}}, t(4, {2}));
       },
       0, kOutputLines},
      {"masks override begin and end",
       [] {
         // Bit 0 of both masks replaces 5 and 5 with the full range 0 to 10, giving 10.
         return sliceOf(t(1, {10}), {{5, 5, 1}}, t(4, {10}))
             .scalarU32("begin_mask", 1)
             .scalarU32("end_mask", 1);
       },
       0, kOutputLines},
      {"shrunk first axis",
       [] {
         // Bit 0 of shrink_axes drops the first dim, and row 2 keeps all 5.
         return sliceOf(t(1, {4, 5}), {{2, 3, 1}, {0, 5, 1}}, t(4, {5}))
             .scalarU32("shrink_axes", 1);
       },
       0, kOutputLines},
      {"shrunk with a negative begin",
       [] {
         // Begin -1 becomes 3 within extent 4, and end 0 is not refused for the shrunk axis.
         return sliceOf(t(1, {4, 5}), {{-1, 0, 1}, {0, 5, 1}}, t(4, {5}))
             .scalarU32("shrink_axes", 1);
       },
       0, kOutputLines},
      {"new axis first",
       [] {
         // Bit 0 makes row 0 a new dim of 1 whatever its values; row 1 slices the input's one dim
         // to 4.
         return sliceOf(t(1, {4}), {{7, 7, 7}, {0, 4, 1}}, t(4, {1, 4}))
             .scalarU32("new_axes_mask", 1);
       },
       0, kOutputLines},
      // (end - begin) * stride would overflow 32 bits.
      {"largest stride",
       [] {
         // One step of INT_MAX from 0 lands past 10, so one element.
         return sliceOf(t(1, {10}), {{0, 10, INT_MAX}}, t(4, {1}));
       },
       0, kOutputLines},
      {"smallest stride",
       [] {
         // From 9 one step of INT_MIN goes below -1, so one element.
         return sliceOf(t(1, {10}), {{9, -11, INT_MIN}}, t(4, {1}));
       },
       0, kOutputLines},
  });
}

TEST_F(ValidationTest, StridedSliceRefusals) {
  expectCases({
      {"stride -1 forwards",
       [] {
         // A negative stride cannot go from 0 up to 10.
         return sliceOf(t(1, {10}), {{0, 10, -1}}, t(4, {10}));
       },
       3110,
       kOutputLines + "Begin 0, End 10, and Stride -1 values are invalid at index 0.\n" + kFailed},
      {"end before begin",
       [] {
         return sliceOf(t(1, {10}), {{2, 0, 1}}, t(4, {2}));
       },
       3110,
       kOutputLines + "Begin 2, End 0, and Stride 1 values are invalid at index 0.\n" + kFailed},
      {"empty slice",
       [] {
         // Equal begin and end are refused even with an output of {0}.
         return sliceOf(t(1, {10}), {{3, 3, 1}}, t(4, {0}));
       },
       3110,
       kOutputLines + "Begin 3, End 3, and Stride 1 values are invalid at index 0.\n" + kFailed},
      {"stride 0",
       [] {
         // Zero stride has its own message, not the range one.
         return sliceOf(t(1, {10}), {{1, 5, 0}}, t(4, {4}));
       },
       3110, kOutputLines + "Stride is zero at index 0.\n" + kFailed},
      {"second row invalid",
       [] {
         // Row 0 passes, so the index in the message is 1.
         return sliceOf(t(1, {4, 5}), {{0, 4, 1}, {4, 1, 1}}, t(4, {4, 1}));
       },
       3110,
       kOutputLines + "Begin 4, End 1, and Stride 1 values are invalid at index 1.\n" + kFailed},
      {"shrunk begin at the extent",
       [] {
         // A shrunk begin must be below the extent: 4 is not below 4.
         return sliceOf(t(1, {4, 5}), {{4, 5, 1}, {0, 5, 1}}, t(4, {5}))
             .scalarU32("shrink_axes", 1);
       },
       3110,
       kOutputLines + "Begin value 4 is out of the range of shrinked dimension 4 at index 0.\n" +
           kFailed},
      {"begin mask on an empty axis with a negative stride",
       [] {
         // With a negative stride the begin mask starts at extent - 1, which is -1 for an empty
         // axis, and that is refused.
         return sliceOf(t(1, {0}), {{0, 0, -1}}, t(4, {1})).scalarU32("begin_mask", 1);
       },
       3110, kOutputLines + "Incorrect begin range value -1 at index 0.\n" + kFailed},
      {"new_axes_mask with too many unset bits",
       [] {
         // 4 is binary 100, with two unset bits below its top bit, and at most 1 is allowed here.
         return sliceOf(t(1, {4}), {{0, 4, 1}, {0, 1, 1}}, t(4, {4, 1}))
             .scalarU32("new_axes_mask", 4);
       },
       3110,
       "Validating Param[0]: new_axes_mask.\n"
       "Invalid new_axes_mask. Expected <= 1 number of unset bits before the most significant "
       "bit but got 2.\n" +
           kFailed},
      {"ranges without a row for the new axis",
       [] {
         // One new axis on rank 1 needs 2 rows, and one is given.
         return sliceOf(t(1, {4}), {{0, 4, 1}}, t(4, {1, 4})).scalarU32("new_axes_mask", 1);
       },
       3110,
       "Validating Param[1]: ranges.\n"
       "Ranges has invalid dimension at index 0. Expected 2 but got 1.\n" +
           kFailed},
      {"ranges rows of two",
       [] {
         // Rows of two values are refused; 3 are needed.
         return unaryOp("StridedSlice", t(1, {4}), t(4, {4}))
             .tensorParam("ranges", t(0, {1, 2}, ZIL_DATATYPE_INT_32)
                                        .type(ZIL_TENSOR_TYPE_STATIC)
                                        .data(std::vector<int32_t>{0, 4}));
       },
       3110,
       "Validating Param[0]: ranges.\n"
       "Ranges has invalid dimension at index 1. Expected 3 but got 2.\n" +
           kFailed},
      {"ranges of unsigned integers",
       [] {
         // uint32 ranges are refused; int32 is needed.
         return unaryOp("StridedSlice", t(1, {4}), t(4, {4}))
             .tensorParamU32("ranges", {1, 3}, {0, 4, 1});
       },
       3110, "Validating Param[0]: ranges.\nParam[0] has incorrect Datatype 0x132.\n" + kFailed},
      {"ranges shorter than their dimensions",
       [] {
         // Dims {1, 3} of int32 need 3 * 4 = 12 bytes, so a data size of 8 fails after the output
         // lines.
         return unaryOp("StridedSlice", t(1, {4}), t(4, {4}))
             .tensorParam("ranges", rangesOf({{0, 4, 1}}).dataSize(8));
       },
       3110, kOutputLines + "Tensor 0 has 8 bytes of data but its dimensions need 12.\n" + kFailed},
      {"no params", [] { return unaryOp("StridedSlice", t(1, {4}), t(4, {4})); }, 3110,
       "Validating Params.\nWrong number of Parameters 0.\n" + kFailed},
      {"six params",
       [] {
         // ranges plus five masks makes six params, which is refused by count.
         return sliceOf(t(1, {4}), {{0, 4, 1}}, t(4, {4}))
             .scalarU32("new_axes_mask", 0)
             .scalarU32("begin_mask", 0)
             .scalarU32("end_mask", 0)
             .scalarU32("shrink_axes", 0)
             .scalarU32("ellipsis_mask", 0);
       },
       3110, "Validating Params.\nWrong number of Parameters 6.\n" + kFailed},
      {"unknown param",
       [] {
         // Two params are counted, but only ranges is recognised among them.
         return sliceOf(t(1, {4}), {{0, 4, 1}}, t(4, {4})).scalarU32("ellipsis_mask", 0);
       },
       3110,
       "Validating Param[0]: ranges.\n"
       "Found incorrect number of found Parameters. Found 1 expected 2.\n" +
           kFailed},
      {"output rank differs",
       [] {
         return sliceOf(t(1, {10}), {{0, 10, 2}}, t(4, {5, 1}));
       },
       3110, kOutputLines + "Output[0] has incorrect Rank 2.\n" + kFailed},
      {"output dimension differs",
       [] {
         return sliceOf(t(1, {10}), {{0, 10, 2}}, t(4, {4}));
       },
       3110,
       kOutputLines + "Out[0] has incorrect dimension at index 0. Expected 5 but got 4.\n" +
           kFailed},
      {"output of another type",
       [] {
         return sliceOf(t(1, {10}), {{0, 10, 2}}, t(4, {5}, ZIL_DATATYPE_INT_8));
       },
       3110, kOutputLines + "Tensor 4 and 1 have mismatching datatypes. 0x8 != 0x232.\n" + kFailed},
  });
}

TEST_F(ValidationTest, StridedSliceDynamicDimensions) {
  // dynamic takes one flag per dimension, as {1, 0} below marks only the first.
  const auto dynamicTen = [] { return t(1, {10}).dynamic({1}); };
  expectCases({
      {"end past the extent stays dynamic",
       [=] {
         // An end past 10 reaches the dynamic end, so the output stays dynamic with size 10.
         return sliceOf(dynamicTen(), {{0, 20, 1}}, t(4, {10}).dynamic({1}));
       },
       0, kOutputLines},
      {"negative end stays dynamic",
       [=] {
         // An end counted from the dynamic end keeps the output dynamic: 0 to 9 gives 9.
         return sliceOf(dynamicTen(), {{0, -1, 1}}, t(4, {9}).dynamic({1}));
       },
       0, kOutputLines},
      {"end mask stays dynamic",
       [=] {
         // The end mask reaches the dynamic end: 10 - 2 = 8.
         return sliceOf(dynamicTen(), {{2, 4, 1}}, t(4, {8}).dynamic({1})).scalarU32("end_mask", 1);
       },
       0, kOutputLines},
      {"inner slice is static",
       [=] {
         // Both ends fixed inside the extent give a static 2.
         return sliceOf(dynamicTen(), {{2, 4, 1}}, t(4, {2}));
       },
       0, kOutputLines},
      {"inner slice marked dynamic",
       [=] {
         return sliceOf(dynamicTen(), {{2, 4, 1}}, t(4, {2}).dynamic({1}));
       },
       3110,
       kOutputLines +
           "Tensor is expected to have a static dimension at index 0 but dimension is dynamic" +
           kFailed},
      {"dynamic slice with a static output",
       [=] {
         return sliceOf(dynamicTen(), {{0, -1, 1}}, t(4, {9}));
       },
       3110, kOutputLines + "Tensor does not have any dynamic dimensions\n" + kFailed},
      {"negative stride on a dynamic dimension",
       [=] {
         // The stride is printed as the unsigned 4294967295.
         return sliceOf(dynamicTen(), {{9, 0, -1}}, t(4, {9}).dynamic({1}));
       },
       3110,
       kOutputLines +
           "Negative strides at ranges[0][2] (4294967295) is not supported for dynamic "
           "dimensions.\n" +
           kFailed},
      // A shrunk dynamic row yields no dimension, so it marks none of the output.
      {"shrunk dynamic row leaves the next dimension static",
       [] {
         // Input {4, 10} has its first dim dynamic; row 1 takes [2, 4) of the static dim, giving
         // {2}.
         return sliceOf(t(1, {4, 10}).dynamic({1, 0}), {{0, 1, 1}, {2, 4, 1}}, t(4, {2}))
             .scalarU32("shrink_axes", 1);
       },
       0, kOutputLines},
      {"new axis before a dynamic row",
       [] {
         // A stride of 0 is not refused on the new-axis row; the new dim is static and row 1 stays
         // dynamic, giving flags {0, 1}.
         return sliceOf(t(1, {10}).dynamic({1}), {{0, 0, 0}, {0, 20, 1}},
                        t(4, {1, 10}).dynamic({0, 1}))
             .scalarU32("new_axes_mask", 1);
       },
       0, kOutputLines},
  });
}

}  // namespace
}  // namespace validation_test
