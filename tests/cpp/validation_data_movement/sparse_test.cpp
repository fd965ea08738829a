// The "CreateSparse", "GetSparseIndices", "GetSparseValues" and "SparseToDense" validators.
#include "DataMovementCases.hpp"

namespace validation_test {
namespace {

// A sparse tensor of hybrid COO layout with one sparse dimension.
TensorBuilder sparseOf(uint32_t id, std::vector<uint32_t> dims) {
  // Every sparse tensor in these cases is built with the same sparse arguments, so only its dims
  // and id vary.
  return t(id, std::move(dims)).sparse(5, 1);
}

// Indices are int32 with id 1, values use t's default datatype with id 2, and the output defaults
// to a sparse {10, 8, 3} with id 4.
OpConfigBuilder createSparseOf(std::vector<uint32_t> indexDims, std::vector<uint32_t> valueDims,
                               TensorBuilder out = sparseOf(4, {10, 8, 3})) {
  return twoInputOp("CreateSparse", t(1, std::move(indexDims), ZIL_DATATYPE_INT_32),
                    t(2, std::move(valueDims)), std::move(out));
}

TEST_F(ValidationTest, CreateSparseValidator) {
  // A check of the values input leaves the kInput1 line and then its datatype comparison with the
  // output.
  const std::string valuesLines = kInput1 + "Validating tensor 2 and 4 have the same Datatype.\n";
  expectCases({
      {"two sparse dimensions",
       [] {
         // 5 indices of width 2 address the first two of 3 output dims, so each value is a block
         // of the last dim, 3.
         return createSparseOf({5, 2}, {5, 3});
       },
       0, valuesLines},
      {"every dimension sparse",
       [] {
         // Width 3 equals the output rank, so each value is a scalar and values are {5}.
         return createSparseOf({5, 3}, {5});
       },
       0, valuesLines},
      {"value block differs",
       [] {
         // The value block 4 must equal output dim 2, which is 3.
         return createSparseOf({5, 2}, {5, 4});
       },
       3110, valuesLines + "shape(in[1])[1] = 4 is not equal to shape(out[0])[2] = 3.\n" + kFailed},
      {"value count differs",
       [] {
         // The value count must equal m, the 5 index rows.
         return createSparseOf({5, 2}, {6, 3});
       },
       3110, valuesLines + "shape(in[1])[0] = 6 is not equal to m = 5.\n" + kFailed},
      {"values of another rank",
       [] {
         // Values need rank 1 + (3 - 2) = 2, not 3.
         return createSparseOf({5, 2}, {5, 3, 1});
       },
       3110, valuesLines + "Input[1] has incorrect Rank 3.\n" + kFailed},
      {"index width above the rank",
       [] {
         // Width 4 is above rank 3 and is reported under kInput0.
         return createSparseOf({5, 4}, {5});
       },
       3110,
       kInput0 + "shape(in[0])[1] = 4 is not less than or equal to rank(out[0]) = 3.\n" + kFailed},
      {"index width 0",
       [] {
         // Width 0 is refused even with values covering the full output shape.
         return createSparseOf({5, 0}, {5, 10, 8, 3});
       },
       3110,
       kInput0 +
           "There must be at least one sparse dimension: shape(in[0])[1] = 0 cannot be "
           "zero.\n" +
           kFailed},
      {"indices of floats",
       [] {
         // Indices of the default datatype are refused; int32 passes above.
         return twoInputOp("CreateSparse", t(1, {5, 2}), t(2, {5, 3}), sparseOf(4, {10, 8, 3}));
       },
       3110, kInput0 + "Input[0] has incorrect Datatype 0x232.\n" + kFailed},
      {"version-1 output before any input",
       [] {
         // The output is checked first: indices {5, 9} would be refused, yet only the version line
         // appears.
         return createSparseOf({5, 9}, {5}, sparseOf(4, {10, 8, 3}).version(1));
       },
       3110, kOutput + "Sparse requires tensor version 2 or greater" + kFailed},
      {"flat output before any input",
       [] {
         // A dense output is refused before the inputs too.
         return createSparseOf({5, 9}, {5}, t(4, {10, 8, 3}));
       },
       3110, kOutput + "Tensor is incorrectly not sparse\n" + kFailed},
      {"one param",
       [] {
         // A single param is refused by count.
         return createSparseOf({5, 2}, {5, 3}).scalarU32("m", 5);
       },
       3110, "Validating Params.\nWrong number of Parameters 1.\n" + kFailed},
  });
}

TEST_F(ValidationTest, GetSparseIndicesValidator) {
  // Indices come out as uint32 with dims {rows, width}.
  const auto op = [](std::vector<uint32_t> outDims, TensorBuilder in = sparseOf(1, {10, 8, 3})) {
    return unaryOp("GetSparseIndices", std::move(in),
                   t(4, std::move(outDims), ZIL_DATATYPE_UINT_32));
  };
  expectCases({
      {"[7, 2]",
       [=] {
         // Rows 7 and width 2, within rank 3, pass.
         return op({7, 2});
       },
       0, kOutput},
      {"no specified elements",
       [=] {
         return op({0, 2});
       },
       3110, kOutput + "shape(out[0])[0] = 0 cannot be zero\n" + kFailed},
      {"no sparse dimension",
       [=] {
         return op({7, 0});
       },
       3110,
       kOutput +
           "There must be at least one sparse dimension: shape(out[0])[1] = 0 cannot be "
           "zero.\n" +
           kFailed},
      {"width above the rank",
       [=] {
         // The width must be at most the input rank, 3.
         return op({7, 4});
       },
       3110,
       kOutput + "shape(out[0])[1] = 4 is not less than or equal to rank(in[0]) = 3.\n" + kFailed},
      {"output of rank 3",
       [=] {
         return op({7, 2, 1});
       },
       3110, kOutput + "Output[0] has incorrect Rank 3.\n" + kFailed},
      {"output of floats",
       [] {
         // Without uint32 the output is refused for its datatype.
         return unaryOp("GetSparseIndices", sparseOf(1, {10, 8, 3}), t(4, {7, 2}));
       },
       3110, kOutput + "Output[0] has incorrect Datatype 0x232.\n" + kFailed},
      {"flat input",
       [=] {
         // The output passes, so the dense input is reported under kInput0.
         return op({7, 2}, t(1, {10, 8, 3}));
       },
       3110, kInput0 + "Tensor is incorrectly not sparse\n" + kFailed},
  });
}

TEST_F(ValidationTest, GetSparseValuesValidator) {
  const auto op = [](std::vector<uint32_t> outDims) {
    return unaryOp("GetSparseValues", sparseOf(1, {10, 8, 3}), t(4, std::move(outDims)));
  };
  const std::string outputLines = kOutput + "Validating tensor 1 and 4 have the same Datatype.\n";
  expectCases({
      {"three sparse dimensions", [=] { return op({9}); }, 0, outputLines},
      {"two sparse dimensions",
       [=] {
         return op({9, 3});
       },
       0, outputLines},
      {"one sparse dimension",
       [=] {
         return op({9, 8, 3});
       },
       0, outputLines},
      {"block differs",
       [=] {
         // Trailing dims are aligned, so input index 2, which is 3, meets output index 1, which is
         // 4.
         return op({9, 4});
       },
       3110, outputLines + "shape(in[0])[2] = 3 is not equal to shape(out[0])[1] = 4.\n" + kFailed},
      {"rank 4",
       [=] {
         // 4 - 1 = 3 is not below the input rank 3.
         return op({9, 10, 8, 3});
       },
       3110, outputLines + "rank(out[0]) - 1 = 3 must be less than rank(in[0]).\n" + kFailed},
      {"rank 0", [=] { return op({}); }, 3110,
       outputLines + "rank(out[0]) must be greater than zero.\n" + kFailed},
  });
}

TEST_F(ValidationTest, SparseToDenseValidator) {
  const auto op = [](TensorBuilder out) {
    return unaryOp("SparseToDense", sparseOf(1, {10, 8, 3}), std::move(out));
  };
  // These three lines all come before the sparse check, as case 514 shows.
  const std::string outputLines = kOutput +
                                  "Validating tensor 1 and 4 have the same Datatype.\n"
                                  "Validating tensor 1 and 4 have the same Shape.\n"
                                  "Validating tensor 1 and 4 have the same Rank.\n";
  expectCases({
      {"dense output",
       [=] {
         return op(t(4, {10, 8, 3}));
       },
       0, outputLines},
      {"sparse output after the shape passed",
       [=] {
         // A sparse output is refused only after shape and rank pass.
         return op(sparseOf(4, {10, 8, 3}));
       },
       3110, outputLines + "Tensor is incorrectly sparse\n" + kFailed},
      {"shape differs",
       [=] {
         return op(t(4, {10, 8, 4}));
       },
       3110,
       outputLines + "Tensor 1 and 4 have mismatching dimension at index 2. 3 != 4.\n" + kFailed},
      {"version-1 input",
       [] {
         // A version-1 input is refused under kInput0.
         return unaryOp("SparseToDense", sparseOf(1, {10, 8, 3}).version(1), t(4, {10, 8, 3}));
       },
       3110, kInput0 + "Sparse requires tensor version 2 or greater" + kFailed},
  });
}

}  // namespace
}  // namespace validation_test
