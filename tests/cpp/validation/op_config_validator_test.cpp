// The op-config validator: well-formedness and common tensor rules, unknown op types, custom
// validators and the validation logger.
#include <string>
#include <vector>

#include "ValidationFixture.hpp"
#include "platform/log/LoggerRegistry.hpp"

namespace validation_test {
namespace {

// Exercises the op-config validator through table-driven cases, each pairing a builder lambda with
// an expected status and the expected validation message. Status 3110 comes with both
// well-formedness and op-specific failures, and 4005 means no built-in validator was found for the
// op type. The logger calls return 11002 or 11003. The helpers below build one-input, one-output
// configs, so most cases change a single tensor or param to trigger one rule. Later tests cover
// how the message accumulates, custom validators registered per op type, handle destruction, and
// how the logger filters by level while sharing the global ValidationContext.
const std::string kNotWellFormed = "Op config was not well formed.\n";

// Builds a config of the given op type with exactly one input and one output, the shape most cases
// need.
OpConfigBuilder opOf(const char* opType, TensorBuilder in, TensorBuilder out) {
  OpConfigBuilder config(opType);
  config.input(in).output(out);
  return config;
}

// Cast is used as the default op: it accepts dynamic tensors (see the dynamic-capable case below)
// and takes no params, so any param that passes well-formedness still fails with "Wrong number of
// Parameters".
OpConfigBuilder castOf(TensorBuilder in, TensorBuilder out) {
  return opOf("Cast", std::move(in), std::move(out));
}

// A rejection during the well-formedness pass ends with kNotWellFormed. Cases that get past it end
// instead with the op-specific validator's own lines, which is how each case shows which stage
// decided it.
TEST_F(ValidationTest, WellFormedness) {
  expectCases({
      {"version 2 with a name", [] { return castOf(t(1, {2}), t(2, {2})).version(2); }, 3110,
       "Op config missing name.\n" + kNotWellFormed},
      {"no name", [] { return castOf(t(1, {2}), t(2, {2})).name(std::nullopt); }, 3110,
       "Op config missing name.\n" + kNotWellFormed},
      {"no package name", [] { return castOf(t(1, {2}), t(2, {2})).packageName(std::nullopt); },
       3110, "Op config op missing package name.\n" + kNotWellFormed},
      {"no op type",
       [] {
         // Passing std::nullopt to the constructor leaves the op type unset, the only defect in
         // this record.
         OpConfigBuilder config(std::nullopt);
         return config.input(t(1, {2})).output(t(2, {2}));
       },
       3110, "Op config op missing opType.\n" + kNotWellFormed},
      {"null input array with a count", [] { return OpConfigBuilder("Cast").nullInputs(1); }, 3110,
       "Null input passed at index 0.\n" + kNotWellFormed},
      {"null output array with a count",
       [] { return OpConfigBuilder("Cast").input(t(1, {2})).nullOutputs(2); }, 3110,
       "Null output passed at index 0.\n" + kNotWellFormed},
      {"null dimensions",
       [] {
         // The tensor keeps rank 2 but loses its dimensions array. The common rule names the
         // tensor id, and a second line then names the input that failed.
         return castOf(t(5, {2, 3}).nullDimensions(), t(2, {2}));
       },
       3110,
       "Tensor of id 5 has NULL dimensions.\nInput tensor 5 failed common validation.\n" +
           kNotWellFormed},
      {"rank 0 with dimensions", [] { return castOf(t(5, {}).forceDimensions(), t(2, {2})); }, 3110,
       "Tensor of id 5 has rank 0 and must have NULL dimensions.\n"
       "Input tensor 5 failed common validation.\n" +
           kNotWellFormed},
      {"string output",
       [] { return castOf(t(1, {2}), TensorBuilder(6, {2}, ZIL_DATATYPE_STRING)); }, 3110,
       "Tensor of id 6 has invalid datatype ZIL_DATATYPE_STRING for a tensor.\n"
       "Output tensor 6 failed common validation.\n" +
           kNotWellFormed},
      {"null-type input skipped even with rank 3 and no dimensions",
       [] {
         // The second input has type NULL, so the common rules skip it even though rank 3 with
         // null dimensions would otherwise fail. Validation reaches Reshape's output check and
         // passes.
         return OpConfigBuilder("Reshape")
             .input(t(1, {2, 3}))
             .input(t(2, {1, 1, 1}).type(ZIL_TENSOR_TYPE_NULL).nullDimensions())
             .output(t(3, {3, 2}));
       },
       0, "Validating Output[0] of ID 3.\n"},
      {"sparse input on a sparse-capable type",
       [] {
         // Relu is sparse-capable, so the sparse input clears well-formedness. The dense output is
         // caught only by Relu's own all-dense-or-all-sparse rule.
         return opOf("Relu", t(1, {4, 4}).sparse(10, 2), t(2, {4, 4}));
       },
       3110,
       "Validating Output[0] of ID 2.\nInputs and outputs must be all dense or all sparse.\n"
       "Op specific validation failed.\n"},
      {"sparse input on another type",
       [] {
         // Sigmoid is not sparse-capable, so well-formedness rejects the input with a single line
         // and no "failed common validation" line.
         return opOf("Sigmoid", t(1, {4, 4}).sparse(10, 2), t(2, {4, 4}));
       },
       3110, "Tensor is incorrectly sparse\n" + kNotWellFormed},
      {"sparse output on another type",
       [] {
         // The same rule applies to outputs: Cast is not sparse-capable either.
         return castOf(t(1, {4, 4}), t(2, {4, 4}).sparse(10, 2));
       },
       3110, "Tensor is incorrectly sparse\n" + kNotWellFormed},
      {"dynamic flags all clear",
       [] {
         // Flags that are all zero count as no dynamic dimension, so a type without dynamic
         // support still passes.
         return opOf("ElementWiseSoftplus", t(1, {2, 3}).dynamic({0, 0}), t(2, {2, 3}));
       },
       0, "Validating Params.\n"},
      {"dynamic flag on another type",
       [] {
         // A single set flag is enough to fail on a type without dynamic support.
         return opOf("ElementWiseSoftplus", t(1, {2, 3}).dynamic({0, 1}), t(2, {2, 3}));
       },
       3110, "Tensor incorrectly has dynamic dimensions.\n" + kNotWellFormed},
      {"dynamic flag on a version-1 tensor",
       [] {
         // A version-1 tensor has its dynamic flags ignored, so even {1, 1} passes here.
         return opOf("ElementWiseSoftplus", t(1, {2, 3}).version(1).dynamic({1, 1}), t(2, {2, 3}));
       },
       0, "Validating Params.\n"},
      {"dynamic flag on a dynamic-capable type",
       [] {
         // Cast accepts dynamic dimensions, and its validator then compares the dynamic shape and
         // the rank of input against output.
         return castOf(t(1, {2, 3}).dynamic({0, 1}), t(2, {2, 3}).dynamic({0, 1}));
       },
       0,
       "Validating Output[0] of ID 2.\n"
       "Validating tensor 1 and 2 have the same Dynamic Shape.\n"
       "Validating tensor 1 and 2 have the same Rank.\n"},
      {"sparse tensor with as many sparse dimensions as its rank",
       [] {
         // Sparse dimensions may equal the rank (2 of 2). The output may differ from the input in
         // sparse dimensions (1) as long as both are sparse.
         return opOf("Relu", t(1, {4, 4}).sparse(10, 2), t(2, {4, 4}).sparse(10, 1));
       },
       0, "Validating Output[0] of ID 2.\n"},
      {"more sparse dimensions than the rank",
       [] {
         // Three sparse dimensions on a rank-2 tensor break the at-most-rank rule.
         return opOf("Relu", t(1, {4, 4}).sparse(10, 3), t(2, {4, 4}));
       },
       3110,
       "Number of sparse dimensions must be less than or equal to the tensor rank.\n"
       "Input tensor 1 failed common validation.\n" +
           kNotWellFormed},
      {"sparse layout undefined",
       [] { return opOf("Relu", t(1, {4}).sparse(10, 1, ZIL_SPARSE_LAYOUT_UNDEFINED), t(2, {4})); },
       3110,
       "Sparse tensors must have a hybrid COO layout.\nInput tensor 1 failed common validation.\n" +
           kNotWellFormed},
      {"sparse without specified elements",
       [] { return opOf("Relu", t(1, {4}).sparse(0, 1), t(2, {4})); }, 3110,
       "Sparse tensors cannot have zero maximum specified elements.\n"
       "Input tensor 1 failed common validation.\n" +
           kNotWellFormed},
      {"sparse without sparse dimensions",
       [] { return opOf("Relu", t(1, {4}).sparse(10, 0), t(2, {4})); }, 3110,
       "Number of sparse dimensions must be greater than zero.\n"
       "Input tensor 1 failed common validation.\n" +
           kNotWellFormed},
      {"sparse tensor of a later version reads as undefined layout",
       [] { return opOf("Relu", t(1, {4}).version(3).sparse(10, 1), t(2, {4})); }, 3110,
       "Sparse tensors must have a hybrid COO layout.\nInput tensor 1 failed common validation.\n" +
           kNotWellFormed},
      {"null param array with a count", [] { return castOf(t(1, {2}), t(2, {2})).nullParams(2); },
       3110, "Null param passed at index 0.\n" + kNotWellFormed},
      {"param without a name",
       [] {
         // The unnamed scalar follows "axis" at index 0, so the reported index is 1: params are
         // checked in order and counted from 0.
         return castOf(t(1, {2}), t(2, {2}))
             .scalarU32("axis", 0)
             .scalar(std::nullopt, ZIL_DATATYPE_UINT_32, {});
       },
       3110, "Param at index 1 missing name.\n" + kNotWellFormed},
      {"tensor param failing the common rules",
       [] {
         // Tensor params go through the same common rules as inputs and outputs, reported as
         // "Tensor param" with their id.
         return castOf(t(1, {2}), t(2, {2}))
             .tensorParam("shape", TensorBuilder(9, {3}).nullDimensions().data<float>({1, 2, 3}));
       },
       3110,
       "Tensor of id 9 has NULL dimensions.\nTensor param 9 failed common validation.\n" +
           kNotWellFormed},
      {"tensor param in a memory handle",
       [] {
         // A param held in a memory handle is reported as having a NULL buffer even though data
         // was set. The message names the param, not the tensor id.
         return castOf(t(1, {2}), t(2, {2}))
             .tensorParam(
                 "stride",
                 TensorBuilder(9, {2}).memType(ZIL_TENSORMEMTYPE_MEMHANDLE).data<float>({1, 2}));
       },
       3110, "NULL buffer provided to param stride.\n" + kNotWellFormed},
      {"tensor param without data",
       [] { return castOf(t(1, {2}), t(2, {2})).tensorParam("stride", TensorBuilder(9, {2})); },
       3110, "NULL buffer provided to param stride.\n" + kNotWellFormed},
      // A tensor param without elements needs no data (the Cast validator then refuses the
      // param it does not take, so the record passed the well-formedness check).
      {"tensor param of no element without data",
       [] {
         // Dimensions {0} give zero elements, so no buffer is required. The failure comes later
         // from Cast's param count.
         return castOf(t(1, {2}), t(2, {2})).tensorParam("axes", TensorBuilder(9, {0}));
       },
       3110,
       "Validating Params.\nWrong number of Parameters 1.\nOp specific validation failed.\n"},
      {"tensor param of dims [3, 0] in a memory handle",
       [] {
         // Dimensions {3, 0} multiply to 0 elements, so even a memory-handle param without data
         // passes well-formedness.
         return castOf(t(1, {2}), t(2, {2}))
             .tensorParam("axes", TensorBuilder(9, {3, 0}).memType(ZIL_TENSORMEMTYPE_MEMHANDLE));
       },
       3110,
       "Validating Params.\nWrong number of Parameters 1.\nOp specific validation failed.\n"},
      {"tensor param of rank 0 without data",
       [] { return castOf(t(1, {2}), t(2, {2})).tensorParam("axes", TensorBuilder(9, {})); },
       3110, "NULL buffer provided to param axes.\n" + kNotWellFormed},
      {"tensor params skip the sparse and dynamic rules",
       [] {
         // This tensor param is dynamic and sparse on a type supporting neither, yet
         // well-formedness accepts it. ElementWiseSoftplus then finds none of the one param it
         // looks for under the name "p".
         return opOf("ElementWiseSoftplus", t(1, {2}), t(2, {2}))
             .tensorParam("p",
                          TensorBuilder(9, {2}).dynamic({1, 1}).sparse(2, 1).data<float>({1, 2}));
       },
       3110,
       "Validating Params.\nFound incorrect number of found Parameters. Found 0 expected 1.\n"
       "Op specific validation failed.\n"},
      {"only the name of a scalar param is checked",
       [] { return castOf(t(1, {2}), t(2, {2})).scalar("s", ZIL_DATATYPE_STRING, {}); }, 3110,
       "Validating Params.\nWrong number of Parameters 1.\nOp specific validation failed.\n"},
  });
}

// The validator only appends to the context's message, so clearing it between runs is the caller's
// job.
TEST_F(ValidationTest, ValidateNeverClearsTheMessageItself) {
  // Seeds the message so the test can show that validation leaves earlier text in front.
  ValidationContext::instance().appendMessage("earlier\n");
  OpConfigBuilder malformed = castOf(t(1, {2}), t(2, {2})).version(2);
  EXPECT_EQ(validateOpConfig(m_handle, malformed.get()), 3110u);
  EXPECT_EQ(getValidationMessage(), "earlier\nOp config missing name.\n" + kNotWellFormed);

  // No validator: 4005 and nothing new, for an unknown type and for a key not built yet.
  std::vector<const char*> opTypes{"NoSuchOp", "cast"};
  // Picks the first table entry without a function: a known key whose built-in validator does not
  // exist yet. If there is none, only the two names are tried.
  for (const BuiltinValidatorEntry& entry : builtinValidatorTable()) {
    if (entry.function == nullptr) {
      opTypes.push_back(entry.opType);
      break;
    }
  }
  for (const char* opType : opTypes) {
    SCOPED_TRACE(opType);
    // Clears and reseeds on each pass, so each op type is judged only by what it adds.
    ValidationContext::instance().clearMessage();
    ValidationContext::instance().appendMessage("earlier\n");
    OpConfigBuilder config = opOf(opType, t(1, {2}), t(2, {2}));
    // With no built-in validator, the result is 4005 and nothing is added to the message ("cast"
    // fails because lookup distinguishes case).
    EXPECT_EQ(validateOpConfig(m_handle, config.get()), 4005u);
    EXPECT_EQ(getValidationMessage(m_handle), "earlier\n");
  }
}

// ---- Custom validators --------------------------------------------------------------------------

int g_customCalls = 0;
// Counts its calls in the global g_customCalls and returns 7, which validateOpConfig passes
// through as its result.
ValidationStatus returnsSeven(const Zil_OpConfig_t*) {
  ++g_customCalls;
  return 7;
}
// Returns 0 if it is ever called. The call counter shows whether a custom validator ran at all.
ValidationStatus returnsZero(const Zil_OpConfig_t*) {
  ++g_customCalls;
  return 0;
}

TEST_F(ValidationTest, CustomValidatorRunsAfterTheBuiltinAndDecides) {
  // The counter is a namespace-level global, so each test resets it before counting.
  g_customCalls = 0;
  EXPECT_EQ(registerCustomOpValidator(m_handle, returnsSeven, "Cast"), 0u);
  // A second registration for "Cast" still returns 0, but the first function is kept, as the
  // result of 7 below proves.
  EXPECT_EQ(registerCustomOpValidator(m_handle, returnsZero, "Cast"), 0u);  // first one stays
  // Registering a null function is refused with 4005 and, as the Reshape check shows, registers
  // nothing.
  EXPECT_EQ(registerCustomOpValidator(m_handle, nullptr, "Reshape"), 4005u);

  OpConfigBuilder good = castOf(t(1, {2, 3}), t(2, {2, 3}));
  // The built-in Cast validator passes, then the custom one runs once and its 7 becomes the
  // result.
  EXPECT_EQ(validateOpConfig(m_handle, good.get()), 7u);
  EXPECT_EQ(g_customCalls, 1);

  OpConfigBuilder bad = castOf(t(1, {2, 3}), t(2, {2, 4}));
  // The built-in validator fails on 3 != 4, so the custom validator is not called and the counter
  // stays at 1.
  EXPECT_EQ(validateOpConfig(m_handle, bad.get()), 3110u);
  EXPECT_EQ(g_customCalls, 1);

  // A null function registered nothing: Reshape passes on its built-in validator alone.
  OpConfigBuilder reshape = opOf("Reshape", t(1, {2, 3}), t(2, {6}));
  EXPECT_EQ(validateOpConfig(m_handle, reshape.get()), 0u);
}

TEST_F(ValidationTest, CustomValidatorWithoutBuiltinNeverRuns) {
  g_customCalls = 0;
  // An unknown type, and a key whose built-in validator is not built yet (while there is one).
  std::vector<const char*> opTypes{"MyOwnOp"};
  for (const BuiltinValidatorEntry& entry : builtinValidatorTable()) {
    // The size check stops after the first key without a built-in validator, so at most two op
    // types are tried.
    if (entry.function == nullptr && opTypes.size() == 1) opTypes.push_back(entry.opType);
  }
  for (const char* opType : opTypes) {
    // Registration succeeds even where no built-in validator exists.
    EXPECT_EQ(registerCustomOpValidator(m_handle, returnsZero, opType), 0u);
  }
  for (const char* opType : opTypes) {
    OpConfigBuilder config = opOf(opType, t(1, {2}), t(2, {2}));
    // Lookup of the built-in validator fails first, so the result is 4005 and the registered
    // function is never reached, as the zero count confirms.
    EXPECT_EQ(validateOpConfig(m_handle, config.get()), 4005u);
  }
  EXPECT_EQ(g_customCalls, 0);
}

// destroyOpConfigValidator takes the handle by reference and nulls it. A second call on the null
// handle does nothing.
TEST_F(ValidationTest, HandleLifecycle) {
  ASSERT_NE(m_handle, nullptr);
  EXPECT_NE(m_handle->findBuiltinValidator("Cast"), nullptr);
  // A null op type finds no validator instead of being looked up.
  EXPECT_EQ(m_handle->findBuiltinValidator(nullptr), nullptr);
  destroyOpConfigValidator(m_handle);
  EXPECT_EQ(m_handle, nullptr);
  destroyOpConfigValidator(m_handle);  // an empty handle is left alone
  EXPECT_EQ(m_handle, nullptr);
}

// ---- The validation logger ----------------------------------------------------------------------

TEST_F(ValidationTest, LoggerCreationAndLevels) {
  // Without a logger, both setting the level and freeing report 11002.
  EXPECT_EQ(setValidationLogLevel(m_handle, 3), 11002u);
  EXPECT_EQ(freeValidationLogger(m_handle), 11002u);
  // Levels 0, 6, negative values and INT32_MIN are refused with 11003. The calls that succeed in
  // this file use levels 1 to 5.
  for (int32_t level : {0, 6, -1, INT32_MIN}) {
    EXPECT_EQ(createValidationLogger(m_handle, LogCapture::callback, level), 11003u) << level;
  }
  // A failed creation leaves the handle's log handle at 0.
  EXPECT_EQ(m_handle->logHandle(), 0u);

  ASSERT_EQ(createValidationLogger(m_handle, LogCapture::callback, 2), 0u);
  const uint64_t first = m_handle->logHandle();
  EXPECT_TRUE(zil::log::isLoggerHandleValid(first));
  // Creating a second logger while one exists is refused with 11002, and the first handle stays
  // registered.
  EXPECT_EQ(createValidationLogger(m_handle, LogCapture::callback, 3), 11002u);
  EXPECT_EQ(setValidationLogLevel(m_handle, 0), 11003u);
  EXPECT_EQ(setValidationLogLevel(m_handle, 6), 11003u);
  EXPECT_EQ(setValidationLogLevel(m_handle, 4), 0u);
  // The new level is applied to the logger held in the registry, not only recorded on the
  // validator.
  EXPECT_EQ(zil::log::getLogger(first)->logLevel(), 4);

  EXPECT_EQ(freeValidationLogger(m_handle), 0u);
  // Freeing removes the logger from the registry, so the old handle is no longer valid.
  EXPECT_FALSE(zil::log::isLoggerHandleValid(first));
  EXPECT_EQ(freeValidationLogger(m_handle), 11002u);
  EXPECT_EQ(setValidationLogLevel(m_handle, 3), 11002u);
  // A null callback is accepted at creation.
  ASSERT_EQ(createValidationLogger(m_handle, nullptr, 1), 0u);
  EXPECT_TRUE(zil::log::isLoggerHandleValid(m_handle->logHandle()));
  EXPECT_EQ(freeValidationLogger(m_handle), 0u);
}

TEST_F(ValidationTest, LoggerReceivesMessagesUpToItsLevel) {
  LogCapture::lines().clear();
  // At level 2, only the error line and the failure summary reach the logger; the verbose
  // "Validating" lines do not.
  ASSERT_EQ(createValidationLogger(m_handle, LogCapture::callback, 2), 0u);
  OpConfigBuilder bad = castOf(t(11, {2, 3}), t(12, {2, 4}));
  EXPECT_EQ(validateOpConfig(m_handle, bad.get()), 3110u);
  EXPECT_EQ(
      LogCapture::texts(),
      (std::vector<std::string>{"Tensor 11 and 12 have mismatching dimension at index 1. 3 != 4.\n",
                                "Op specific validation failed.\n"}));
  // The first delivered line arrives at level 1, below the logger's level of 2.
  EXPECT_EQ(LogCapture::lines().front().level, 1u);
  // The message text holds the verbose lines as well.
  EXPECT_EQ(getValidationMessage(),
            "Validating Output[0] of ID 12.\n"
            "Validating tensor 11 and 12 have the same Shape.\n"
            "Validating tensor 11 and 12 have the same Rank.\n"
            "Tensor 11 and 12 have mismatching dimension at index 1. 3 != 4.\n"
            "Op specific validation failed.\n");

  // At DEBUG the logger also hears which op config is validated; the text does not.
  LogCapture::lines().clear();
  // Level 5 lets the debug lines through as well.
  ASSERT_EQ(setValidationLogLevel(m_handle, 5), 0u);
  OpConfigBuilder good = castOf(t(11, {2}), t(12, {2}));
  good.name("cast_1");
  EXPECT_EQ(validateOpConfig(m_handle, good.get()), 0u);
  ASSERT_FALSE(LogCapture::lines().empty());
  // The config's name is logged first at level 5, and that line never enters the message text, as
  // checked just below.
  EXPECT_EQ(LogCapture::lines().front().text, "Validating Op Config cast_1.\n");
  EXPECT_EQ(LogCapture::lines().front().level, 5u);
  EXPECT_EQ(LogCapture::lines().back().text, "Validating tensor 11 and 12 have the same Rank.\n");
  EXPECT_EQ(getValidationMessage().find("Validating Op Config"), std::string::npos);

  // A second validator without a logger takes the context's logger away again.
  LogCapture::lines().clear();
  // The ValidationContext is a single shared instance. Validating through a handle with no logger
  // clears its log handle, so m_handle's logger hears nothing.
  OpConfigValidatorHandle other;
  createOpConfigValidator(other);
  EXPECT_EQ(validateOpConfig(other, good.get()), 0u);
  EXPECT_TRUE(LogCapture::lines().empty());
  destroyOpConfigValidator(other);
  // The logger is freed through m_handle after the other handle has been destroyed.
  EXPECT_EQ(freeValidationLogger(m_handle), 0u);
}

}  // namespace
}  // namespace validation_test
