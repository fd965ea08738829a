// Wiring of the built-in validators, generated from the key list: the table, the map, the
// op-type check of every built validator, "no validator" for every key not built yet, and the
// sparse-capable and dynamic-shape-capable sets.
#include <set>

#include "Operations/BuiltinValidators.hpp"
#include "ValidationFixture.hpp"

namespace validation_test {
namespace {

// One row per key of the key list. The function is null for a key whose validator is not built.
struct KeyRow {
  const char* key;
  ValidatorFunction function;
  bool sparse;
  bool dynamic;
};

// The built flag must be the literal 0 or 1, because it is token-pasted into one of these two
// macro names.
#define ZIL_TEST_FUNCTION_0(key) nullptr
#define ZIL_TEST_FUNCTION_1(key) &validate##key##OpConfig
// Each ZIL_VALIDATOR_KEY entry of the included list becomes one row, in list order. "!= 0" turns
// the flags into bool.
const KeyRow kKeys[] = {
#define ZIL_VALIDATOR_KEY(key, built, sparse, dynamic) \
  {#key, ZIL_TEST_FUNCTION_##built(key), sparse != 0, dynamic != 0},
#include "Operations/BuiltinValidators.def"
};

TEST(BuiltinValidatorWiring, TableFollowsTheKeyList) {
  const auto& table = builtinValidatorTable();
  // This is an assert, so the loop below cannot index past kKeys when the counts differ.
  ASSERT_EQ(std::size(kKeys), kBuiltinValidatorCount);
  std::set<std::string> names;
  for (size_t i = 0; i < kBuiltinValidatorCount; ++i) {
    SCOPED_TRACE(kKeys[i].key);
    EXPECT_STREQ(table[i].opType, kKeys[i].key);
    EXPECT_EQ(table[i].function, kKeys[i].function);
    names.insert(kKeys[i].key);
  }
  // A set of the same size as the table proves that no key appears twice.
  EXPECT_EQ(names.size(), kBuiltinValidatorCount);
  // Pinning the first and last names catches a list that is truncated or shifted at either end.
  EXPECT_STREQ(table.front().opType, "ArgbToRgb");
  EXPECT_STREQ(table.back().opType, "UnPack");
}

TEST(BuiltinValidatorWiring, MapHoldsExactlyTheBuiltValidators) {
  const std::unique_ptr<OpConfigValidator::ValidatorMap> map = buildBuiltinValidatorMap();
  OpConfigValidator validator;
  size_t built = 0;
  for (const KeyRow& row : kKeys) {
    SCOPED_TRACE(row.key);
    // Lookup must give null for unbuilt keys and the exact function for built ones, matching the
    // map entries.
    EXPECT_EQ(validator.findBuiltinValidator(row.key), row.function);
    EXPECT_EQ(map->count(row.key), row.function != nullptr ? 1u : 0u);
    if (row.function != nullptr) ++built;
  }
  EXPECT_EQ(map->size(), built);
  // At least two built validators keep this test from passing with nothing checked.
  EXPECT_GE(built, 2u);
}

TEST_F(ValidationTest, EveryBuiltValidatorChecksItsOwnOpType) {
  for (const KeyRow& row : kKeys) {
    if (row.function == nullptr) continue;
    SCOPED_TRACE(row.key);
    // Argmax is given Argmin, so the op type chosen is never the row's own key.
    const std::string other = std::string(row.key) == "Argmax" ? "Argmin" : "Argmax";
    OpConfigBuilder config(other);
    config.input(TensorBuilder(1, {2})).output(TensorBuilder(2, {2}));
    // Clearing first leaves only this validator's lines in the message.
    ValidationContext::instance().clearMessage();
    // The op-type step fails first, so the tensor shapes given do not matter to the expected
    // message.
    EXPECT_EQ(row.function(config.get()), 3110u);
    EXPECT_EQ(getValidationMessage(), "Validating Op Type " + other + " == " + row.key +
                                          ".\nIncorrect Op Type " + other + ". Expected " +
                                          row.key + ".\n");
  }
}

TEST_F(ValidationTest, KeysNotBuiltAnswerNoValidator) {
  for (const KeyRow& row : kKeys) {
    if (row.function != nullptr) continue;
    SCOPED_TRACE(row.key);
    OpConfigBuilder config(row.key);
    config.input(TensorBuilder(1, {2})).output(TensorBuilder(2, {2}));
    ValidationContext::instance().clearMessage();
    // A seeded line shows that the no-validator path appends nothing.
    ValidationContext::instance().appendMessage("unchanged\n");
    EXPECT_EQ(validateOpConfig(m_handle, config.get()), 4005u);
    EXPECT_EQ(getValidationMessage(), "unchanged\n");
  }
}

TEST(BuiltinValidatorWiring, SparseAndDynamicCapableSets) {
  const std::set<std::string> sparse{
      "Conv3d", "CreateSparse",     "ElementWiseAdd",  "Relu",         "Batchnorm",
      "Conv2d", "GetSparseIndices", "GetSparseValues", "SparseToDense"};
  const std::set<std::string> dynamic{"Reshape",
                                      "MatMul",
                                      "Transpose",
                                      "Concat",
                                      "Softmax",
                                      "Sigmoid",
                                      "ElementWiseNeuron",
                                      "Cast",
                                      "Convert",
                                      "ElementWiseSquareRoot",
                                      "ReduceMean",
                                      "ElementWiseUnary",
                                      "Conv2d",
                                      "StridedSlice",
                                      "Gather",
                                      "ExpandDims",
                                      "Squeeze",
                                      "RmsNorm",
                                      "ReduceSum",
                                      "ElementWiseBinary",
                                      "ElementWiseAdd",
                                      "FullyConnected",
                                      "ElementWiseDivide",
                                      "ElementWiseMultiply",
                                      "ElementWisePower",
                                      "ElementWiseSubtract",
                                      "DepthWiseConv2d",
                                      "RandomNormalLike",
                                      "RandomUniformLike"};
  // Size checks catch a name written twice in the literal lists, which a set would silently merge.
  ASSERT_EQ(sparse.size(), 9u);
  ASSERT_EQ(dynamic.size(), 29u);
  for (const KeyRow& row : kKeys) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(row.sparse, sparse.count(row.key) == 1);
    EXPECT_EQ(row.dynamic, dynamic.count(row.key) == 1);
    EXPECT_EQ(isSparseCapableOpType(row.key), row.sparse);
    EXPECT_EQ(isDynamicShapeCapableOpType(row.key), row.dynamic);
  }
  // Lookup matches whole names exactly: other case, trailing space, empty and unknown names are
  // all rejected.
  for (const char* name : {"relu", "Relu ", "", "NoSuchOp"}) {
    EXPECT_FALSE(isSparseCapableOpType(name)) << name;
    EXPECT_FALSE(isDynamicShapeCapableOpType(name)) << name;
  }
  EXPECT_FALSE(isSparseCapableOpType(nullptr));
  EXPECT_FALSE(isDynamicShapeCapableOpType(nullptr));
}

}  // namespace
}  // namespace validation_test
