// The "FullyConnected" and "MatMul" validators, run through the validate entry, and the batch
// broadcasting of MatMul.
#include <string>

#include "Operations/MatMulValidators.hpp"
#include "PerOpCases.hpp"
#include "ValidationFixture.hpp"

namespace validation_test {
namespace {

// The bias is the third input, so its progress line is the same one used for Input[2].
const std::string kBias = kInput2;

// The activation becomes Input[0] and the weights Input[1]; a bias can be chained on as Input[2].
OpConfigBuilder fc(TensorBuilder in, TensorBuilder weights, TensorBuilder out) {
  return twoInputOp("FullyConnected", in, weights, out);
}

// in0 and in1 are the two matrices; a bias can be chained on with input().
OpConfigBuilder matMul(TensorBuilder in0, TensorBuilder in1, TensorBuilder out) {
  return twoInputOp("MatMul", in0, in1, out);
}

TEST_F(ValidationTest, FullyConnectedShapes) {
  // [2, 3, 4] holds 24 elements, which FullyConnected reshapes to [batch, n] using the weights'
  // dimension 1 as n.
  const auto in = [] { return t(1, {2, 3, 4}); };
  // Adds keep_dims = true, which keeps the input's leading dimensions in the output rather than
  // flattening them.
  const auto keep = [](TensorBuilder input, TensorBuilder weights, TensorBuilder out) {
    return fc(input, weights, out).scalarBool("keep_dims", true);
  };
  expectCases({
      {"[2, 3, 4] flattened to [2, 12]",
       [=] {
         // The weights [10, 12] give n = 12 and units = 10; 24 / 12 = 2 batches, so the output is
         // [2, 10].
         return fc(in(), t(2, {10, 12}), t(4, {2, 10}));
       },
       0, kOutput},
      {"not a multiple of n",
       [=] {
         // 24 is not a multiple of n = 5, so no reshape is possible.
         return fc(in(), t(2, {10, 5}), t(4, {2, 10}));
       },
       3110,
       kInput1 +
           "In[0] was not reshapable to [batch, n]. Expected total activation dims 24 to be a "
           "multiple of n 5.\n" +
           kFailed},
      {"n of 0 is rejected before dividing",
       [=] {
         // Reported under Input[1]: the zero n is caught on the weights before the activation
         // total is divided by it.
         return fc(in(), t(2, {10, 0}), t(4, {2, 10}));
       },
       3110, kInput1 + "Weights in[1] dimension 1 (n) must not be 0.\n" + kFailed},
      {"rank-1 input",
       [] {
         // A rank-1 input is compared with n directly (12 = 12), and the output holds just the
         // units.
         return fc(t(1, {12}), t(2, {10, 12}), t(4, {10}));
       },
       0, kOutput},
      {"rank-1 input, output [1, 10]",
       [] {
         // A rank-1 input also accepts an output with a leading batch of 1.
         return fc(t(1, {12}), t(2, {10, 12}), t(4, {1, 10}));
       },
       0, kOutput},
      {"rank-1 input of another n",
       [] {
         // For rank 1 the length itself must equal n: 11 against 12.
         return fc(t(1, {11}), t(2, {10, 12}), t(4, {10}));
       },
       3110, kInput1 + "Mistmatch in n between in[0] and in[1]. 11 != 12.\n" + kFailed},
      {"rank-1 input, n 0",
       [] {
         // Unlike the rank-3 case, a rank-1 input with n = 0 passes, because 0 = 0 and no division
         // happens.
         return fc(t(1, {0}), t(2, {10, 0}), t(4, {10}));
       },
       0, kOutput},
      {"rank-0 input",
       [] {
         // Rank 0 is rejected while Input[0] is validated, before the weights.
         return fc(t(1, {}), t(2, {10, 12}), t(4, {10}));
       },
       3110, kInput0 + "Input[0] has incorrect Rank 0.\n" + kFailed},
      {"output of rank 3",
       [=] {
         // Without keep_dims the output must have rank 2.
         return fc(in(), t(2, {10, 12}), t(4, {2, 1, 10}));
       },
       3110, kOutput + "Output[0] has incorrect Rank 3.\n" + kFailed},
      {"output batch differs",
       [=] {
         // The batch from the reshape is 24 / 12 = 2, and the output gives 3.
         return fc(in(), t(2, {10, 12}), t(4, {3, 10}));
       },
       3110, kOutput + "Mismatch in batch between inputs and outputs. 2 != 3.\n" + kFailed},
      // The text ends with a newline and a blank, so the entry's line follows the blank.
      {"output units differ",
       [=] {
         // Output dimension 1 must equal the weights' dimension 0, the 10 units.
         return fc(in(), t(2, {10, 12}), t(4, {2, 9}));
       },
       3110,
       kOutput + "Out[0] dimension at index 1 was not equal to outer weights dim. 9 != 10.\n " +
           kFailed},
      {"bias",
       [=] {
         // The bias length must equal the units, 10.
         return fc(in(), t(2, {10, 12}), t(4, {2, 10})).input(t(3, {10}));
       },
       0, kOutput},
      {"bias of another size",
       [=] {
         return fc(in(), t(2, {10, 12}), t(4, {2, 10})).input(t(3, {9}));
       },
       3110,
       kBias + "Mismatch in dimension of biases in[2] 9 and weights outer dimension in[1] 10.\n" +
           kFailed},
      {"keep_dims",
       [=] {
         // Under keep_dims, n = 4 equals the last input dimension, so the output keeps [2, 3] and
         // appends 10 units.
         return keep(in(), t(2, {10, 4}), t(4, {2, 3, 10}));
       },
       0, kOutput},
      {"keep_dims, units differ",
       [=] {
         // Under keep_dims the units sit at the last output index, 2.
         return keep(in(), t(2, {10, 4}), t(4, {2, 3, 9}));
       },
       3110,
       kOutput + "Out[0] dimension at index 2 was not equal to outer weights dim. 9 != 10.\n " +
           kFailed},
      {"keep_dims, leading dimension differs",
       [=] {
         // Each kept leading dimension is compared with the input's: 3 against 5 at index 1.
         return keep(in(), t(2, {10, 4}), t(4, {2, 5, 10}));
       },
       3110,
       kOutput + "Batch dimensions at index 1 unequal between in[0] and out[0]: 3 != 5.\n" +
           kFailed},
      {"keep_dims, output of rank 2",
       [=] {
         // Under keep_dims the output rank must equal the input rank of 3.
         return keep(in(), t(2, {10, 4}), t(4, {6, 10}));
       },
       3110, kOutput + "Output[0] has incorrect Rank 2.\n" + kFailed},
      // Only the first conversion of this text is filled ("$u" is literal).
      {"keep_dims, n not the last input dimension",
       [=] {
         // n = 2 divides 24 into 12 batches, but the kept output dimensions 2 × 3 give 6.
         return keep(in(), t(2, {10, 2}), t(4, {2, 3, 10}));
       },
       3110,
       kOutput +
           "Total # of batches unequal between in[0] before after being reshaped to [batch, n]: "
           "# of batches provided 6 != # of batches after reshape $u\n." +
           kFailed},
      {"keep_dims of another data type",
       [=] {
         // keep_dims must be a bool scalar; a uint32 is rejected while that param is validated.
         return fc(in(), t(2, {10, 12}), t(4, {2, 10})).scalarU32("keep_dims", 1);
       },
       3110, "Validating Param[0]: keep_dims.\nParam[0] has incorrect Datatype 0x132.\n" + kFailed},
      {"an unknown param",
       [=] {
         // Params are matched by name. An unrecognized name is found 0 times, against the 1 param
         // given.
         return fc(in(), t(2, {10, 12}), t(4, {2, 10})).scalarBool("keepdims", true);
       },
       3110,
       "Validating Params.\nFound incorrect number of found Parameters. Found 0 expected 1.\n" +
           kFailed},
      {"two params",
       [=] {
         // At most one param is allowed; two are rejected on the count even when the names are the
         // same.
         return fc(in(), t(2, {10, 12}), t(4, {2, 10}))
             .scalarBool("keep_dims", true)
             .scalarBool("keep_dims", true);
       },
       3110, "Validating Params.\nWrong number of Parameters 2.\n" + kFailed},
  });
}

TEST_F(ValidationTest, FullyConnectedDynamicShapes) {
  // The weights [10, 12] have no dynamic dimension. Cases that need dynamic weights build their
  // own.
  const auto weights = [] { return t(2, {10, 12}).dynamic({0, 0}); };
  const std::string expectedDynamic0 =
      "Tensor expected to have a dynamic dimension at index 0 but dimension is static.\n";
  expectCases({
      {"rank-1 dynamic input needs a dynamic n",
       [=] { return fc(t(1, {12}).dynamic({1}), weights(), t(4, {10})); }, 3110,
       kInput1 +
           "Tensor expected to have a dynamic dimension at index 1 but dimension is static.\n" +
           kFailed},
      {"rank-1 dynamic input, dynamic n",
       [] {
         // Dynamic input and dynamic n agree, so the case passes.
         return fc(t(1, {12}).dynamic({1}), t(2, {10, 12}).dynamic({0, 1}), t(4, {10}));
       },
       0, kOutput},
      {"a static input needs a static n",
       [] {
         // The converse case: a static input rejects a dynamic n.
         return fc(t(1, {12}), t(2, {10, 12}).dynamic({0, 1}), t(4, {10}));
       },
       3110,
       kInput1 +
           "Tensor is expected to have a static dimension at index 1 but dimension is dynamic" +
           kFailed},
      {"dynamic batch, static output batch",
       [=] {
         // A dynamic batch dimension in the input requires the output batch to be flagged dynamic.
         return fc(t(1, {2, 12}).dynamic({1, 0}), weights(), t(4, {2, 10}).dynamic({0, 0}));
       },
       3110, kOutput + expectedDynamic0 + kFailed},
      {"dynamic batch, dynamic output batch",
       [=] {
         // With both batch dimensions dynamic the case passes.
         return fc(t(1, {2, 12}).dynamic({1, 0}), weights(), t(4, {2, 10}).dynamic({1, 0}));
       },
       0, kOutput},
      {"dynamic batch: the sizes are still compared",
       [=] {
         // Dynamic flags do not skip the size check here: the batch is still compared, 2 against
         // 5.
         return fc(t(1, {2, 12}).dynamic({1, 0}), weights(), t(4, {5, 10}).dynamic({1, 0}));
       },
       3110, kOutput + "Mismatch in batch between inputs and outputs. 2 != 5.\n" + kFailed},
      {"dynamic last dimension equal to n keeps the batch static",
       [=] {
         // The dynamic last dimension equals n (12), so the reshape leaves the batch static and a
         // dynamic output batch is rejected.
         return fc(t(1, {2, 12}).dynamic({0, 1}), weights(), t(4, {2, 10}).dynamic({1, 0}));
       },
       3110,
       kOutput +
           "Tensor is expected to have a static dimension at index 0 but dimension is dynamic" +
           kFailed},
      {"dynamic last dimension not n makes the batch dynamic",
       [=] {
         // The last dimension 6 differs from n = 2, so the reshape mixes it into the batch (24 / 2
         // = 12). That makes the batch dynamic, and the output batch must be flagged.
         return fc(t(1, {4, 6}).dynamic({0, 1}), t(2, {10, 2}).dynamic({0, 0}),
                   t(4, {12, 10}).dynamic({0, 0}));
       },
       3110, kOutput + expectedDynamic0 + kFailed},
      {"keep_dims follows the dynamic leading dimensions",
       [=] {
         // Under keep_dims each dynamic leading input dimension must also be dynamic in the
         // output; here that is index 1.
         return fc(t(1, {2, 3, 12}).dynamic({0, 1, 0}), weights(),
                   t(4, {2, 3, 10}).dynamic({0, 0, 0}))
             .scalarBool("keep_dims", true);
       },
       3110,
       kOutput +
           "Tensor expected to have a dynamic dimension at index 1 but dimension is static.\n" +
           kFailed},
      {"dynamic units need a dynamic bias",
       [] {
         // Dynamic units (weights dimension 0) require the bias dimension to be dynamic as well.
         return fc(t(1, {2, 12}), t(2, {10, 12}).dynamic({1, 0}), t(4, {2, 10}))
             .input(t(3, {10}).dynamic({0}));
       },
       3110, kBias + expectedDynamic0 + kFailed},
      {"dynamic units need dynamic output units",
       [] {
         // Dynamic units also require output dimension 1, the units, to be dynamic.
         return fc(t(1, {2, 12}), t(2, {10, 12}).dynamic({1, 0}), t(4, {2, 10}).dynamic({0, 0}));
       },
       3110,
       kOutput +
           "Tensor expected to have a dynamic dimension at index 1 but dimension is static.\n" +
           kFailed},
  });
}

TEST_F(ValidationTest, MatMulShapes) {
  expectCases({
      {"batches [2, 1] and [3] broadcast to [2, 3]",
       [] {
         // The matrices [4, 5] × [5, 6] give [4, 6], and the batches [2, 1] and [3] broadcast to
         // [2, 3], so the output is [2, 3, 4, 6].
         return matMul(t(1, {2, 1, 4, 5}), t(2, {3, 5, 6}), t(4, {2, 3, 4, 6}));
       },
       0, kOutput},
      {"batches that do not broadcast",
       [] {
         // Batches [2, 3] and [4] right-align at index 1, where 3 and 4 cannot broadcast. This is
         // reported under Input[1].
         return matMul(t(1, {2, 3, 4, 5}), t(2, {4, 5, 6}), t(4, {2, 3, 4, 6}));
       },
       3110,
       kInput1 + "Batch dimension at index 1 cannot be broadcast between in[0] (3) and in[1] (4)." +
           kFailed},
      {"rank-2 in[0] takes in[1]'s batch",
       [] {
         // A rank-2 in[0] has no batch, so the expected batch is in[1]'s [2].
         return matMul(t(1, {4, 5}), t(2, {2, 5, 6}), t(4, {2, 4, 6}));
       },
       0, kOutput},
      {"rank-2 in[0], output batch differs",
       [] {
         // The expected batch 2 comes from in[1], and the output gives 3.
         return matMul(t(1, {4, 5}), t(2, {2, 5, 6}), t(4, {3, 4, 6}));
       },
       3110,
       kOutput + "Output batch dimension at index 0 do not match the expected batch dimensions 2." +
           kFailed},
      {"rank-2 in[1], output batch differs",
       [] {
         // The same check applies when in[1] is the rank-2 side.
         return matMul(t(1, {2, 4, 5}), t(2, {5, 6}), t(4, {3, 4, 6}));
       },
       3110,
       kOutput + "Output batch dimension at index 0 do not match the expected batch dimensions 2." +
           kFailed},
      {"transpose_in1",
       [] {
         // transpose_in1 reads [6, 5] as [5, 6], so the inner dimensions match.
         return matMul(t(1, {4, 5}), t(2, {6, 5}), t(4, {4, 6})).scalarBool("transpose_in1", true);
       },
       0, kOutput},
      {"transpose_in0",
       [] {
         // transpose_in0 reads [5, 4] as [4, 5].
         return matMul(t(1, {5, 4}), t(2, {5, 6}), t(4, {4, 6})).scalarBool("transpose_in0", true);
       },
       0, kOutput},
      {"inner dimensions differ",
       [] {
         // Without a transpose flag, the inner dimension 5 of in[0] meets 6. This is reported
         // during the params step.
         return matMul(t(1, {4, 5}), t(2, {6, 5}), t(4, {4, 6}));
       },
       3110,
       "Validating Params.\nInner dimension does not match between in[0] and in[1]. 5 != 6.\n" +
           kFailed},
      {"output rank above the inputs'",
       [] {
         // The output rank must equal the larger input rank, 2, even when the extra leading output
         // dimension is 1.
         return matMul(t(1, {4, 5}), t(2, {5, 6}), t(4, {1, 4, 6}));
       },
       3110,
       kOutput + "Out[0] rank does not match the rank of the largest input. 3 != 2." + kFailed},
      {"output rank below the inputs'",
       [] {
         return matMul(t(1, {2, 4, 5}), t(2, {5, 6}), t(4, {4, 6}));
       },
       3110,
       kOutput + "Out[0] rank does not match the rank of the largest input. 2 != 3." + kFailed},
      {"outer dimension",
       [] {
         // The output rows must equal in[0]'s rows, 4.
         return matMul(t(1, {4, 5}), t(2, {5, 6}), t(4, {5, 6}));
       },
       3110, kOutput + "Out[0] outer dimension not as expected. 5 != 4.\n" + kFailed},
      {"inner dimension of the output",
       [] {
         // The output columns must equal in[1]'s columns, 6.
         return matMul(t(1, {4, 5}), t(2, {5, 6}), t(4, {4, 7}));
       },
       3110, kOutput + "Out[0] inner dimension not as expected. 7 != 6.\n" + kFailed},
      {"bias",
       [] {
         // The bias length must equal the output columns, 6.
         return matMul(t(1, {4, 5}), t(2, {5, 6}), t(4, {4, 6})).input(t(3, {6}));
       },
       0, kOutput},
      {"bias of another size",
       [] {
         // 7 against 6; this message ends without a newline, so kFailed follows it directly.
         return matMul(t(1, {4, 5}), t(2, {5, 6}), t(4, {4, 6})).input(t(3, {7}));
       },
       3110, kOutput + "Incorrect input[2] dimension at idx 0. Expected 6 but got 7" + kFailed},
      {"rank-1 input",
       [] {
         // in[0] must have rank 2 or more; rank 1 is rejected at Input[0].
         return matMul(t(1, {5}), t(2, {5, 6}), t(4, {6}));
       },
       3110, kInput0 + "Input[0] has incorrect Rank 1.\n" + kFailed},
      {"three params",
       [] {
         // Three params are over the limit the validator allows.
         return matMul(t(1, {4, 5}), t(2, {5, 6}), t(4, {4, 6}))
             .scalarBool("transpose_in0", false)
             .scalarBool("transpose_in1", false)
             .scalarBool("transpose_out", false);
       },
       3110, "Validating Params.\nWrong number of Parameters 3.\n" + kFailed},
      {"transpose flag of another data type",
       [] {
         // The transpose flags must be bool scalars; a uint32 is rejected.
         return matMul(t(1, {4, 5}), t(2, {5, 6}), t(4, {4, 6})).scalarU32("transpose_in0", 0);
       },
       3110,
       "Validating Param[0]: transpose_in0.\nParam[0] has incorrect Datatype 0x132.\n" + kFailed},
  });
}

TEST_F(ValidationTest, MatMulDynamicShapes) {
  const std::string expectedDynamic0 =
      "Tensor expected to have a dynamic dimension at index 0 but dimension is static.\n";
  expectCases({
      {"dynamic batch, static output batch",
       [] {
         // A dynamic batch dimension in in[0] requires the output batch to be flagged dynamic.
         return matMul(t(1, {3, 4, 5}).dynamic({1, 0, 0}), t(2, {5, 6}),
                       t(4, {3, 4, 6}).dynamic({0, 0, 0}));
       },
       3110, kOutput + expectedDynamic0 + kFailed},
      {"dynamic batch, dynamic output batch of any size",
       [] {
         // Once the output batch is dynamic, its size (9 against 3) is not compared.
         return matMul(t(1, {3, 4, 5}).dynamic({1, 0, 0}), t(2, {5, 6}),
                       t(4, {9, 4, 6}).dynamic({1, 0, 0}));
       },
       0, kOutput},
      {"dynamic batch of the padded in[1]",
       [] {
         // The rank-2 in[0] is padded against in[1]'s batch, and in[1]'s dynamic batch carries
         // over to the output, whose size 7 is accepted.
         return matMul(t(1, {4, 5}), t(2, {2, 5, 6}).dynamic({1, 0, 0}),
                       t(4, {7, 4, 6}).dynamic({1, 0, 0}));
       },
       0, kOutput},
      {"dynamic batches are not checked for broadcasting",
       [] {
         // A dynamic 3 against a static 2 would fail to broadcast if both were static; dynamic
         // batches skip the check.
         return matMul(t(1, {3, 4, 5}).dynamic({1, 0, 0}), t(2, {2, 5, 6}),
                       t(4, {3, 4, 6}).dynamic({1, 0, 0}));
       },
       0, kOutput},
      {"dynamic output batch from static inputs: size not compared",
       [] {
         // Static inputs still accept a dynamic output batch, and its size 9 is not compared.
         return matMul(t(1, {3, 4, 5}), t(2, {5, 6}), t(4, {9, 4, 6}).dynamic({1, 0, 0}));
       },
       0, kOutput},
      {"dynamic inner dimension: sizes not compared",
       [] {
         // A dynamic inner dimension on in[0] skips the inner comparison (5 against 7).
         return matMul(t(1, {4, 5}).dynamic({0, 1}), t(2, {7, 6}), t(4, {4, 6}));
       },
       0, kOutput},
      {"dynamic rows need dynamic output rows",
       [] {
         // Dynamic rows in in[0] require dynamic output rows, and an output with no dynamic
         // dimensions is rejected.
         return matMul(t(1, {4, 5}).dynamic({1, 0}), t(2, {5, 6}), t(4, {4, 6}));
       },
       3110, kOutput + "Tensor does not have any dynamic dimensions\n" + kFailed},
      {"dynamic rows, dynamic output rows of any size",
       [] {
         // Once the output rows are dynamic, their size (9 against 4) is not compared.
         return matMul(t(1, {4, 5}).dynamic({1, 0}), t(2, {5, 6}), t(4, {9, 6}).dynamic({1, 0}));
       },
       0, kOutput},
      {"dynamic columns, version-1 output",
       [] {
         // Dynamic columns in in[1] need a dynamic-capable output, and a version-1 output is
         // rejected.
         return matMul(t(1, {4, 5}), t(2, {5, 6}).dynamic({0, 1}), t(4, {4, 6}).version(1));
       },
       3110,
       kOutput +
           "Tensor does not have support for dynamic shape. Requires tensor version 2 or "
           "greater.\n" +
           kFailed},
      {"dynamic columns: the bias is not compared",
       [] {
         // Dynamic columns skip the bias size check (7 against 6).
         return matMul(t(1, {4, 5}), t(2, {5, 6}).dynamic({0, 1}), t(4, {4, 6}).dynamic({0, 1}))
             .input(t(3, {7}));
       },
       0, kOutput},
      {"dynamic bias is not compared",
       [] {
         // A dynamic bias dimension is also not compared with the columns.
         return matMul(t(1, {4, 5}), t(2, {5, 6}), t(4, {4, 6})).input(t(3, {7}).dynamic({1}));
       },
       0, kOutput},
  });
}

TEST(ValidationHelpers, MatMulBatchBroadcasting) {
  // result starts with 9 to show that batchMaxDims appends after existing entries rather than
  // replacing them.
  std::vector<uint32_t> result{9};
  const std::vector<uint32_t> a{2, 1, 5};
  const std::vector<uint32_t> b{1, 3, 4};
  // The first range is a's [begin, end), and b is read from its start for the same length.
  // Position by position, max(2, 1) = 2, max(1, 3) = 3 and max(5, 4) = 5 are appended.
  batchMaxDims(a.data(), a.data() + a.size(), b.data(), result);
  EXPECT_EQ(result, (std::vector<uint32_t>{9, 2, 3, 5}));  // appended

  // in0 has rank 2 and so no batch; in1 has the batch [7, 2] with dimension 1 flagged dynamic.
  TensorBuilder in0 = t(1, {4, 5});
  TensorBuilder in1 = t(2, {7, 2, 5, 6}).dynamic({0, 1, 0, 0});
  const Zil_Tensor_t r0 = in0.record();
  const Zil_Tensor_t r1 = in1.record();
  // The batch-less side is padded to in1's batch length with 1s and zero flags. The expected batch
  // is then max(1, 7) = 7 and max(1, 2) = 2.
  const MatMulBatch batch = matMulBatch(&r0, &r1);
  EXPECT_EQ(batch.dims0, (std::vector<uint32_t>{1, 1}));
  EXPECT_EQ(batch.dims1, (std::vector<uint32_t>{7, 2}));
  EXPECT_EQ(batch.flags0, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(batch.flags1, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(batch.expected, (std::vector<uint32_t>{7, 2}));

  // Two rank-2 tensors have no batch dimensions, so the expected batch is empty.
  const MatMulBatch none = matMulBatch(&r0, &r0);
  EXPECT_TRUE(none.expected.empty());
}

}  // namespace
}  // namespace validation_test
