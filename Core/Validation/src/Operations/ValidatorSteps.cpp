/*
 * Runs an op config's validation as a chain of steps on one ValidatorSteps object. The chain
 * checks the op type, then the count and each item of every section (inputs, params, outputs),
 * then rules on the current item and on pairs of tensors. Each step returns the object and most
 * first test ok(), so after the first failure the rest of the chain does nothing, and the message
 * left in the shared ValidationContext is that failure's. The section name and item index live in
 * the context, which section() and the item steps advance. The current tensor or parameter, the
 * count of parameters found and the cached verbosity live in the object.
 */
#include "Operations/ValidatorSteps.hpp"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// dataSize is the client buffer's byte count; needed is the saturated product of the dimensions
// and the element size, so it can print as 18446744073709551615.
constexpr const char* kShortTensorData =
    "Tensor %u has %u bytes of data but its dimensions need %llu.\n";

struct SectionTexts {
  const char* name;
  const char* start;
  const char* wrongCount;
};

// Any value outside the three named sections falls through to the Output texts.
const SectionTexts& textsOf(ValidationSection section) {
  static const SectionTexts kInput{"Input", "Validating Inputs.\n", "Wrong number of Inputs %u.\n"};
  static const SectionTexts kParam{"Param", "Validating Params.\n",
                                   "Wrong number of Parameters %u.\n"};
  static const SectionTexts kOutput{"Output", "Validating Outputs.\n",
                                    "Wrong number of Outputs %u.\n"};
  switch (section) {
    case ValidationSection::Input:
      return kInput;
    case ValidationSection::Param:
      return kParam;
    case ValidationSection::Output:
    default:
      return kOutput;
  }
}

constexpr char kValidatingOpType[] = "Validating Op Type %s == %s.\n";
constexpr char kIncorrectOpType[] = "Incorrect Op Type %s. Expected %s.\n";
constexpr char kValidatingTensor[] = "Validating %s[%d] of ID %u.\n";
constexpr char kNullButMandatory[] = "%s[%d] of ID %u was NULL but is mandatory.\n";
constexpr char kValidatingParam[] = "Validating %s[%d]: %s.\n";
constexpr char kExpectedScalar[] = "Param %s expected to be scalar but is of type 0x%x.\n";
constexpr char kExpectedTensor[] = "Param %s expected to be tensor but is of type 0x%x.\n";
constexpr char kParamNullButMandatory[] = "Param %u is null but is mandatory.\n";
constexpr char kFoundParams[] =
    "Found incorrect number of found Parameters. Found %u expected %u.\n";
constexpr char kValidatingSameDatatype[] = "Validating tensor %u and %u have the same Datatype.\n";
constexpr char kMismatchingDatatypes[] =
    "Tensor %u and %u have mismatching datatypes. 0x%x != 0x%x.\n";
constexpr char kValidatingSameRank[] = "Validating tensor %u and %u have the same Rank.\n";
constexpr char kMismatchingRank[] = "Tensor %u and %u have mismatching rank. %u != %u";
constexpr char kValidatingSameShape[] = "Validating tensor %u and %u have the same Shape.\n";
constexpr char kValidatingSameDynamicShape[] =
    "Validating tensor %u and %u have the same Dynamic Shape.\n";
constexpr char kMismatchingDimension[] =
    "Tensor %u and %u have mismatching dimension at index %u. %d != %d.\n";
constexpr char kMismatchingDynamicDimension[] =
    "Tensor %u and %u have mismatching dynamic dimension at index %u. %d != %d.\n";
constexpr char kNoDynamicShapeSupport[] =
    "Tensor does not have support for dynamic shape. Requires tensor version 2 or greater.\n";
constexpr char kNoDynamicDimensionsTight[] = "Tensor does not have any dynamic dimensions\n";
constexpr char kExpectedDynamic[] =
    "Tensor expected to have a dynamic dimension at index %d but dimension is static.\n";
constexpr char kExpectedStatic[] =
    "Tensor is expected to have a static dimension at index %d but dimension is dynamic";

// Lets a null name or op type go to a "%s" without being dereferenced.
const char* printable(const char* text) { return text != nullptr ? text : "(null)"; }

// A linear scan, so an empty list accepts no type at all.
bool contains(std::initializer_list<Zil_DataType_t> types, Zil_DataType_t type) {
  for (Zil_DataType_t candidate : types) {
    if (candidate == type) return true;
  }
  return false;
}

// Reads the flag byte only when isDynamicDimension has checked version 2, a flag array and index <
// rank; otherwise the dimension counts as static (0).
uint8_t dynamicFlag(const Zil_Tensor_t* tensor, uint32_t index) {
  return isDynamicDimension(tensor, index) ? tensor->isDynamicDimensions[index] : 0;
}

}  // namespace

ValidatorSteps::ValidatorSteps(const Zil_OpConfig_t* opConfig) : m_opConfig(opConfig) {}

// ---- Safe readers -------------------------------------------------------------------------------

uint32_t ValidatorSteps::numInputs() const {
  // A null config or any version other than 1 reads as zero items, so every section then looks
  // empty and count() reports the number found as 0.
  return m_opConfig != nullptr && m_opConfig->version == ZIL_OP_CONFIG_VERSION_1
             ? m_opConfig->numInputs
             : 0;
}

uint32_t ValidatorSteps::numParams() const {
  return m_opConfig != nullptr && m_opConfig->version == ZIL_OP_CONFIG_VERSION_1
             ? m_opConfig->numParams
             : 0;
}

uint32_t ValidatorSteps::numOutputs() const {
  return m_opConfig != nullptr && m_opConfig->version == ZIL_OP_CONFIG_VERSION_1
             ? m_opConfig->numOutputs
             : 0;
}

// Null for the same cases; opType() then prints "(null)" and fails.
const char* ValidatorSteps::opTypeName() const {
  return m_opConfig != nullptr && m_opConfig->version == ZIL_OP_CONFIG_VERSION_1
             ? m_opConfig->opType
             : nullptr;
}

// The position check comes first and numInputs() is 0 for a null config, so m_opConfig is
// dereferenced only when it is non-null.
const Zil_Tensor_t* ValidatorSteps::in(uint32_t position) const {
  return position < numInputs() && m_opConfig->inputs != nullptr ? &m_opConfig->inputs[position]
                                                                 : nullptr;
}

const Zil_Tensor_t* ValidatorSteps::out(uint32_t position) const {
  return position < numOutputs() && m_opConfig->outputs != nullptr ? &m_opConfig->outputs[position]
                                                                   : nullptr;
}

bool ValidatorSteps::isPresent(const Zil_Tensor_t* tensor) {
  return tensor != nullptr && tensor->type != ZIL_TENSOR_TYPE_NULL;
}

// Tensors older than version 2 have no data format field in use here, so they never count as
// sparse.
bool ValidatorSteps::isSparse(const Zil_Tensor_t* tensor) {
  return tensor != nullptr && tensor->version >= ZIL_TENSOR_VERSION_2 &&
         tensor->dataFormat == ZIL_TENSOR_DATA_FORMAT_SPARSE;
}

uint32_t ValidatorSteps::rankOf(const Zil_Tensor_t* tensor) {
  return tensor != nullptr ? tensor->rank : 0;
}

Zil_DataType_t ValidatorSteps::dataTypeOf(const Zil_Tensor_t* tensor) {
  return tensor != nullptr ? tensor->dataType : ZIL_DATATYPE_UNDEFINED;
}

// Null dimensions or an index at or past the rank read as 0, so callers need not guard either
// case.
uint32_t ValidatorSteps::dim(const Zil_Tensor_t* tensor, uint32_t index) {
  return tensor != nullptr && tensor->dimensions != nullptr && index < tensor->rank
             ? tensor->dimensions[index]
             : 0;
}

// One entry per rank, so a rank-0 tensor gives an empty vector.
std::vector<uint32_t> ValidatorSteps::dims(const Zil_Tensor_t* tensor) {
  std::vector<uint32_t> result(rankOf(tensor));
  for (uint32_t i = 0; i < result.size(); ++i) result[i] = dim(tensor, i);
  return result;
}

// A rank-0 tensor gives 1 (one element); a dimension of 0 gives 0; products past 64 bits hold at
// 2^64 - 1.
uint64_t ValidatorSteps::dimProduct(const Zil_Tensor_t* tensor) {
  uint64_t product = 1;
  for (uint32_t i = 0; i < rankOf(tensor); ++i)
    product = saturatingProduct(product, dim(tensor, i));
  return product;
}

// All zeros unless at least one of the first rank flags is set, so a tensor without a flag array
// yields rank zeros.
std::vector<uint32_t> ValidatorSteps::dynamicFlags(const Zil_Tensor_t* tensor) {
  std::vector<uint32_t> flags(rankOf(tensor), 0);
  if (hasDynamicDimensions(tensor)) {
    for (uint32_t i = 0; i < flags.size(); ++i) flags[i] = tensor->isDynamicDimensions[i];
  }
  return flags;
}

// Pads at the front to the wanted length, keeping the trailing dimensions aligned: [3, 4] with
// length 4 and fill 1 gives [1, 1, 3, 4]. A longer vector is returned unchanged.
std::vector<uint32_t> ValidatorSteps::alignBack(std::vector<uint32_t> values, size_t length,
                                                uint32_t fill) {
  if (values.size() < length) values.insert(values.begin(), length - values.size(), fill);
  return values;
}

std::vector<uint32_t> ValidatorSteps::alignedDims(const Zil_Tensor_t* tensor, uint32_t rank) {
  return alignBack(dims(tensor), rank, 1);
}

const char* ValidatorSteps::sectionName() {
  return printable(ValidationContext::instance().sectionName());
}

// Before the first item of a section the context index is -1, which this cast turns into
// 4294967295.
uint32_t ValidatorSteps::index() {
  return static_cast<uint32_t>(ValidationContext::instance().index());
}

// A parameter section holds no tensors by position, so mandatory() in it always fails and
// optional() always treats the item as absent.
const Zil_Tensor_t* ValidatorSteps::sectionTensor(uint32_t position) const {
  switch (m_section) {
    case ValidationSection::Input:
      return in(position);
    case ValidationSection::Output:
      return out(position);
    case ValidationSection::Param:
    default:
      return nullptr;
  }
}

// ---- Internals ----------------------------------------------------------------------------------

void ValidatorSteps::fold(ValidationStatus status) {
  // Keeps the first failing status: a later failure never overwrites an earlier one.
  if (status != kValidationSuccess && ok()) m_status = status;
}

// Unlike check() and fail(), this marks the failure even when one is already recorded; the message
// is still logged.
void ValidatorSteps::errorV(const char* format, va_list args) {
  logValidationMessageV(kValidationLevelError, format, args);
  m_status = kValidationInvalidOpConfig;
}

void ValidatorSteps::error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  errorV(format, args);
  va_end(args);
}

// Reports the missing tensor against the current section and index, the same text that a missing
// mandatory item gives.
bool ValidatorSteps::given(const Zil_Tensor_t* tensor) {
  if (tensor != nullptr) return true;
  error(protocol_text::kReceivedNullMandatory, sectionName(), index());
  return false;
}

void ValidatorSteps::nextItem() { ValidationContext::instance().startItem(); }

// m_present false makes u32(), i32(), boolean() and f32() return their fallbacks; clearing both
// pointers keeps a later step from acting on the previous item.
ValidatorSteps& ValidatorSteps::absentItem() {
  m_tensor = nullptr;
  m_param = nullptr;
  m_present = false;
  return *this;
}

const Zil_Param_t* ValidatorSteps::findParam(const char* name) const {
  return m_opConfig != nullptr ? getParamByName(name, *m_opConfig) : nullptr;
}

// Asks the context once per object (-1 means not yet asked) and caches the answer, so progress
// lines are neither formatted nor logged when the logger would drop them.
bool ValidatorSteps::progressHeard() {
  if (m_progressHeard < 0) {
    m_progressHeard = ValidationContext::instance().isHeard(kValidationLevelVerbose) ? 1 : 0;
  }
  return m_progressHeard == 1;
}

void ValidatorSteps::progress(const char* format, ...) {
  if (!progressHeard()) return;
  va_list args;
  va_start(args, format);
  logValidationMessageV(kValidationLevelVerbose, format, args);
  va_end(args);
}

void ValidatorSteps::announceTensor(const Zil_Tensor_t* tensor) {
  m_tensor = tensor;
  m_param = nullptr;
  m_present = true;
  if (progressHeard()) {
    // index is cast to int for the "%d" in the text, so the -1 before an item would print as -1.
    progress(kValidatingTensor, sectionName(), static_cast<int>(index()), tensor->id);
  }
}

// Counts every announced parameter toward m_paramsFound, which foundParams() later compares with
// the config's parameter count.
void ValidatorSteps::announceParam(const Zil_Param_t* param) {
  m_tensor = nullptr;
  m_param = param;
  m_present = true;
  ++m_paramsFound;
  if (progressHeard()) {
    progress(kValidatingParam, sectionName(), static_cast<int>(index()), printable(param->name));
  }
}

// ---- 1. Op type ---------------------------------------------------------------------------------

ValidatorSteps& ValidatorSteps::opType(const char* expected) {
  if (!ok()) return *this;
  // Clears the text of any earlier validation, so the message starts with this op's lines.
  ValidationContext::instance().clearMessage();
  const char* actual = opTypeName();
  progress(kValidatingOpType, printable(actual), expected);
  // A null or different op type fails; the expected name must not be null, since it goes to strcmp
  // unguarded.
  if (actual == nullptr || std::strcmp(actual, expected) != 0) {
    error(kIncorrectOpType, printable(actual), expected);
  }
  return *this;
}

// ---- 2. Sections and 3. counts ------------------------------------------------------------------

ValidatorSteps& ValidatorSteps::section(ValidationSection section) {
  // m_present is set true here, so steps run between section() and the first item act on no
  // tensor, and tensor steps then fail through given().
  if (!ok()) return *this;
  m_section = section;
  m_tensor = nullptr;
  m_param = nullptr;
  m_present = true;
  // Under one lock, sets the section name, resets the index to -1 and clears the message, so the
  // first item becomes index 0.
  ValidationContext::instance().startSection(textsOf(section).name);
  progress("%s", textsOf(section).start);
  return *this;
}

uint32_t ValidatorSteps::sectionCount() const {
  switch (m_section) {
    case ValidationSection::Input:
      return numInputs();
    case ValidationSection::Param:
      return numParams();
    case ValidationSection::Output:
    default:
      return numOutputs();
  }
}

ValidatorSteps& ValidatorSteps::count(uint32_t expected) {
  return countBetween(expected, expected);
}

// With found 3, countBetween(2, 4) passes and countBetween(4, 5) fails with "Wrong number of ...
// 3."
ValidatorSteps& ValidatorSteps::countBetween(uint32_t low, uint32_t high) {
  const uint32_t found = sectionCount();
  return check(found >= low && found <= high, textsOf(m_section).wrongCount, found);
}

// The loop checks every allowed value; an empty list never matches, so it always fails.
ValidatorSteps& ValidatorSteps::countIn(std::initializer_list<uint32_t> allowed) {
  const uint32_t found = sectionCount();
  bool listed = false;
  for (uint32_t candidate : allowed) listed = listed || candidate == found;
  return check(listed, textsOf(m_section).wrongCount, found);
}

// ---- 4./5. Tensors ------------------------------------------------------------------------------

ValidatorSteps& ValidatorSteps::mandatory(uint32_t position) {
  if (!ok()) return *this;
  // The index advances before the lookup, so a missing mandatory item is still reported under its
  // own index.
  nextItem();
  const Zil_Tensor_t* tensor = sectionTensor(position);
  if (tensor == nullptr) {
    error(protocol_text::kReceivedNullMandatory, sectionName(), index());
    return *this;
  }
  // Announced before the NULL-type check, so the error below names the tensor's id and the current
  // item stays that tensor.
  announceTensor(tensor);
  if (tensor->type == ZIL_TENSOR_TYPE_NULL) {
    error(kNullButMandatory, sectionName(), static_cast<int>(index()), tensor->id);
  }
  return *this;
}

// An absent optional item does not advance the index. After mandatory(0), an absent optional(1)
// and mandatory(2), the third item is numbered 1, not 2.
ValidatorSteps& ValidatorSteps::optional(uint32_t position) {
  if (!ok()) return *this;
  const Zil_Tensor_t* tensor = sectionTensor(position);
  if (!isPresent(tensor)) return absentItem();
  nextItem();
  announceTensor(tensor);
  return *this;
}

// ---- 6./7. Rank and data type -------------------------------------------------------------------

ValidatorSteps& ValidatorSteps::rankBetween(uint32_t low, uint32_t high) {
  if (!runs() || !given(m_tensor)) return *this;
  const uint32_t found = m_tensor->rank;
  if (found < low || found > high) {
    error(protocol_text::kIncorrectRank, sectionName(), index(), found);
  }
  return *this;
}

ValidatorSteps& ValidatorSteps::rank(uint32_t expected) { return rankBetween(expected, expected); }

// Any rank from 1 up to the largest uint32 passes; only rank 0 fails.
ValidatorSteps& ValidatorSteps::rankNonZero() { return rankBetween(1, UINT32_MAX); }

ValidatorSteps& ValidatorSteps::dataType(std::initializer_list<Zil_DataType_t> accepted) {
  if (!runs() || !given(m_tensor)) return *this;
  if (!contains(accepted, m_tensor->dataType)) {
    error(protocol_text::kIncorrectDatatype, sectionName(), index(),
          static_cast<unsigned>(m_tensor->dataType));
  }
  return *this;
}

// Logs a warning for an unusual type but leaves the status alone, so the chain goes on.
ValidatorSteps& ValidatorSteps::dataTypeWarning(std::initializer_list<Zil_DataType_t> usual) {
  if (!runs() || !given(m_tensor)) return *this;
  if (!contains(usual, m_tensor->dataType)) {
    logValidationMessage(kValidationLevelWarning, protocol_text::kHasDatatype, sectionName(),
                         index(), static_cast<unsigned>(m_tensor->dataType));
  }
  return *this;
}

// ---- 8. Parameters ------------------------------------------------------------------------------

ValidatorSteps& ValidatorSteps::mandatoryParam(const char* name) {
  if (!ok()) return *this;
  // As with tensors, a missing mandatory parameter takes an index; absentItem() runs before the
  // error so that later value reads fall back.
  nextItem();
  const Zil_Param_t* param = findParam(name);
  if (param == nullptr) {
    absentItem();
    error(protocol_text::kReceivedNullMandatory, sectionName(), index());
    return *this;
  }
  announceParam(param);
  return *this;
}

ValidatorSteps& ValidatorSteps::optionalParam(const char* name) {
  if (!ok()) return *this;
  const Zil_Param_t* param = findParam(name);
  if (param == nullptr) return absentItem();
  nextItem();
  announceParam(param);
  return *this;
}

// Counts the parameter toward foundParams() like the others, but does not advance the index and
// logs no progress line.
ValidatorSteps& ValidatorSteps::unannouncedParam(const char* name) {
  if (!ok()) return *this;
  const Zil_Param_t* param = findParam(name);
  if (param == nullptr) return absentItem();
  m_tensor = nullptr;
  m_param = param;
  m_present = true;
  ++m_paramsFound;
  return *this;
}

ValidatorSteps& ValidatorSteps::scalar() {
  if (!runs() || m_param == nullptr) return *this;
  if (m_param->paramType != ZIL_PARAMTYPE_SCALAR) {
    error(kExpectedScalar, printable(m_param->name), static_cast<unsigned>(m_param->paramType));
  }
  return *this;
}

// The scalar's declared data type must equal the one accepted type exactly; it is compared only
// after scalar() has checked the parameter type.
ValidatorSteps& ValidatorSteps::scalar(Zil_DataType_t accepted) {
  scalar();
  if (!runs() || m_param == nullptr) return *this;
  if (m_param->scalarParam.dataType != accepted) {
    error(protocol_text::kIncorrectDatatype, sectionName(), index(),
          static_cast<unsigned>(m_param->scalarParam.dataType));
  }
  return *this;
}

ValidatorSteps& ValidatorSteps::tensorParam() {
  if (!runs() || m_param == nullptr) return *this;
  if (m_param->paramType != ZIL_PARAMTYPE_TENSOR) {
    error(kExpectedTensor, printable(m_param->name), static_cast<unsigned>(m_param->paramType));
    return *this;
  }
  // From here tensor steps such as rank() and dataType() apply to the parameter's tensor, since
  // they read m_tensor.
  m_tensor = &m_param->tensorParam;
  // The translator marks a tensor of dims [0] as null; as a parameter it is an empty list (of
  // split indices, axes, ...), which is given, only without elements.
  if (m_tensor->type == ZIL_TENSOR_TYPE_NULL && !hasNoElements(m_tensor)) {
    error(kParamNullButMandatory, index());
  }
  return *this;
}

// Reads the uint32 member of the scalar's value; the fallback comes back for an absent item, a
// missing parameter or a tensor parameter.
uint32_t ValidatorSteps::u32(uint32_t fallback) const {
  return m_present && m_param != nullptr && m_param->paramType == ZIL_PARAMTYPE_SCALAR
             ? m_param->scalarParam.value.uint32Value
             : fallback;
}

int32_t ValidatorSteps::i32(int32_t fallback) const {
  return m_present && m_param != nullptr && m_param->paramType == ZIL_PARAMTYPE_SCALAR
             ? m_param->scalarParam.value.int32Value
             : fallback;
}

bool ValidatorSteps::boolean(bool fallback) const {
  return m_present && m_param != nullptr && m_param->paramType == ZIL_PARAMTYPE_SCALAR
             ? m_param->scalarParam.value.bool8Value != 0
             : fallback;
}

float ValidatorSteps::f32(float fallback) const {
  return m_present && m_param != nullptr && m_param->paramType == ZIL_PARAMTYPE_SCALAR
             ? m_param->scalarParam.value.floatValue
             : fallback;
}

// shown is the number that the message prints through "%d"; valid alone decides the outcome.
ValidatorSteps& ValidatorSteps::value(bool valid, int32_t shown) {
  if (!runs()) return *this;
  if (!valid) error(protocol_text::kIncorrectValue, sectionName(), index(), shown);
  return *this;
}

// NaN always fails. The printed value truncates and saturates: 3.7 shows as 3 and -1e10 shows as
// -2147483648.
ValidatorSteps& ValidatorSteps::floatValue(float checked, bool valid) {
  return value(valid && !std::isnan(checked), floatToPrintableInt(checked));
}

// ---- 9. Found params ----------------------------------------------------------------------------

ValidatorSteps& ValidatorSteps::foundParams(uint32_t unannounced) {
  // unannounced counts parameters the caller read outside the steps. With 3 parameters in the
  // config, 2 found by steps and 1 passed here, 3 == 3 passes.
  return foundParamsTotal(m_paramsFound + unannounced);
}

ValidatorSteps& ValidatorSteps::foundParamsTotal(uint32_t found) {
  return check(found == numParams(), kFoundParams, found, numParams());
}

// ---- 10./11. Pairs of tensors -------------------------------------------------------------------

ValidatorSteps& ValidatorSteps::sameDataType(const Zil_Tensor_t* a, const Zil_Tensor_t* b) {
  // Both tensors must be non-null; a null one fails through given() and is reported against the
  // current section and index.
  if (!ok() || !given(a) || !given(b)) return *this;
  progress(kValidatingSameDatatype, a->id, b->id);
  if (a->dataType != b->dataType) {
    error(kMismatchingDatatypes, a->id, b->id, static_cast<unsigned>(a->dataType),
          static_cast<unsigned>(b->dataType));
  }
  return *this;
}

ValidatorSteps& ValidatorSteps::sameRank(const Zil_Tensor_t* a, const Zil_Tensor_t* b) {
  if (!ok() || !given(a) || !given(b)) return *this;
  progress(kValidatingSameRank, a->id, b->id);
  if (a->rank != b->rank) error(kMismatchingRank, a->id, b->id, a->rank, b->rank);
  return *this;
}

// The loop runs up to a's rank, which callers have made equal to b's through sameRank(), and it
// stops at the first mismatch because it tests ok(). If the dynamic flags differ, that is an
// error; if both are set, the sizes are not compared; if neither is set, the sizes must be equal.
void ValidatorSteps::compareDimensions(const Zil_Tensor_t* a, const Zil_Tensor_t* b,
                                       bool withFlags) {
  // Flags are consulted only when asked for and when at least one tensor has a dynamic dimension;
  // otherwise every dimension compares by size.
  const bool dynamicShape = withFlags && (hasDynamicDimensions(a) || hasDynamicDimensions(b));
  for (uint32_t i = 0; ok() && i < a->rank; ++i) {
    const uint8_t flagA = dynamicShape ? dynamicFlag(a, i) : 0;
    const uint8_t flagB = dynamicShape ? dynamicFlag(b, i) : 0;
    if ((flagA != 0) != (flagB != 0)) {
      error(kMismatchingDynamicDimension, a->id, b->id, i, static_cast<int>(flagA),
            static_cast<int>(flagB));
    } else if (flagA == 0 && dim(a, i) != dim(b, i)) {
      error(kMismatchingDimension, a->id, b->id, i, static_cast<int>(dim(a, i)),
            static_cast<int>(dim(b, i)));
    }
  }
}

// If either tensor has a dynamic dimension, both must have one. After that the ranks must match
// and each dimension must agree in flag and, where static, in size.
ValidatorSteps& ValidatorSteps::sameShape(const Zil_Tensor_t* a, const Zil_Tensor_t* b) {
  if (!ok() || !given(a) || !given(b)) return *this;
  if (!hasDynamicDimensions(a) && !hasDynamicDimensions(b)) {
    progress(kValidatingSameShape, a->id, b->id);
  } else {
    progress(kValidatingSameDynamicShape, a->id, b->id);
    // If this check fails, the next one does nothing, because check() returns early once the
    // status is failed.
    check(hasDynamicDimensions(a), protocol_text::kNoDynamicDimensions);
    check(hasDynamicDimensions(b), protocol_text::kNoDynamicDimensions);
  }
  sameRank(a, b);
  if (ok()) compareDimensions(a, b, true);
  return *this;
}

// Dynamic flags are ignored here, so every dimension, dynamic or not, must be equal in size.
ValidatorSteps& ValidatorSteps::sameStaticShape(const Zil_Tensor_t* a, const Zil_Tensor_t* b) {
  if (!ok() || !given(a) || !given(b)) return *this;
  progress(kValidatingSameShape, a->id, b->id);
  sameRank(a, b);
  if (ok()) compareDimensions(a, b, false);
  return *this;
}

// ---- 12. Output dimensions ----------------------------------------------------------------------

ValidatorSteps& ValidatorSteps::outputDimension(const Zil_Tensor_t* output, uint32_t index,
                                                uint32_t expected, bool sourceDynamic,
                                                const char* message) {
  // message receives, in order, the dimension index, the expected size and the found size.
  if (!ok() || !given(output)) return *this;
  if (sourceDynamic) return dynamicDimension(output, index);
  const uint32_t found = dim(output, index);
  return check(found == expected, message, index, expected, found);
}

// The failures are tested in order: a tensor older than version 2, then a version other than 2 or
// no flag array, then an unset flag. An index at or past the rank also ends in the last case.
ValidatorSteps& ValidatorSteps::dynamicDimension(const Zil_Tensor_t* tensor, uint32_t index) {
  if (!ok() || !given(tensor)) return *this;
  if (tensor->version < ZIL_TENSOR_VERSION_2) {
    error(kNoDynamicShapeSupport);
  } else if (tensor->version != ZIL_TENSOR_VERSION_2 || tensor->isDynamicDimensions == nullptr) {
    error(kNoDynamicDimensionsTight);
  } else if (!isDynamicDimension(tensor, index)) {
    error(kExpectedDynamic, static_cast<int>(index));
  }
  return *this;
}

ValidatorSteps& ValidatorSteps::staticDimension(const Zil_Tensor_t* tensor, uint32_t index) {
  if (!ok() || !given(tensor)) return *this;
  return check(!isDynamicDimension(tensor, index), kExpectedStatic, static_cast<int>(index));
}

ValidatorSteps& ValidatorSteps::dynamicLike(bool dynamic, const Zil_Tensor_t* tensor,
                                            uint32_t index) {
  return dynamic ? dynamicDimension(tensor, index) : staticDimension(tensor, index);
}

// Checks only the first expected.size() dimensions and stops at the first failure; the output's
// rank is not compared here.
ValidatorSteps& ValidatorSteps::expectedDimensions(const Zil_Tensor_t* output,
                                                   const std::vector<ExpectedDimension>& expected,
                                                   const char* message) {
  for (uint32_t i = 0; ok() && i < expected.size(); ++i) {
    if (expected[i].dynamic) {
      dynamicDimension(output, i);
    } else {
      staticDimension(output, i);
      outputDimension(output, i, expected[i].size, false, message);
    }
  }
  return *this;
}

ValidatorSteps& ValidatorSteps::dimensionsAre(const Zil_Tensor_t* tensor,
                                              const std::vector<uint32_t>& expected,
                                              const char* message) {
  if (!ok() || !given(tensor)) return *this;
  const std::vector<uint32_t> found = dims(tensor);
  // Vector equality also compares lengths, so a rank difference fails too. Both vectors print as
  // "[a, b, c]" in the message.
  return check(found == expected, message, vectorToString(found).c_str(),
               vectorToString(expected).c_str());
}

// ---- Validator-specific rules -------------------------------------------------------------------

ValidatorSteps& ValidatorSteps::check(bool condition, const char* format, ...) {
  if (!ok() || condition) return *this;
  va_list args;
  va_start(args, format);
  errorV(format, args);
  va_end(args);
  return *this;
}

ValidatorSteps& ValidatorSteps::fail(const char* format, ...) {
  if (!ok()) return *this;
  va_list args;
  va_start(args, format);
  errorV(format, args);
  va_end(args);
  return *this;
}

// Marks the failure without a message, for a caller that has already logged its own text.
ValidatorSteps& ValidatorSteps::reject() {
  if (ok()) m_status = kValidationInvalidOpConfig;
  return *this;
}

ValidatorSteps& ValidatorSteps::warn(const char* format, ...) {
  if (!ok()) return *this;
  va_list args;
  va_start(args, format);
  logValidationMessageV(kValidationLevelWarning, format, args);
  va_end(args);
  return *this;
}

// Once an earlier step has failed, nothing is logged; while the logger ignores verbose lines, the
// text is never formatted.
ValidatorSteps& ValidatorSteps::verbose(const char* format, ...) {
  if (!ok()) return *this;
  va_list args;
  va_start(args, format);
  if (progressHeard()) logValidationMessageV(kValidationLevelVerbose, format, args);
  va_end(args);
  return *this;
}

// The op type is checked first; body then runs on the raw config, and ownRule runs only when body
// succeeded. A null ownRule returns body's verdict as it is.
ValidationStatus thinValidator(const Zil_OpConfig_t* opConfig, const char* opType,
                               ValidationStatus (*body)(const Zil_OpConfig_t*),
                               ValidationStatus (*ownRule)(const Zil_OpConfig_t*)) {
  ValidatorSteps v(opConfig);
  v.opType(opType);
  if (!v) return v.result();
  const ValidationStatus verdict = body(opConfig);
  return verdict != kValidationSuccess || ownRule == nullptr ? verdict : ownRule(opConfig);
}

ValidationStatus readTensorData(const Zil_Tensor_t* tensor, size_t elementSize, const void*& data,
                                size_t& count) {
  // The outputs are reset first, so every failure leaves a null pointer and a count of 0.
  data = nullptr;
  count = 0;
  const void* raw = getTensorRawData(tensor);
  // A tensor with a zero dimension succeeds without data, with a null pointer and a count of 0,
  // even when it has no raw buffer.
  if (hasNoElements(tensor)) return kValidationSuccess;
  if (raw == nullptr) {
    ValidationContext& context = ValidationContext::instance();
    // The error is reported against the context's current section and item, the same text that a
    // missing mandatory item gives.
    logValidationMessage(kValidationLevelError, protocol_text::kReceivedNullMandatory,
                         context.sectionName(), static_cast<uint32_t>(context.index()));
    return kValidationInvalidOpConfig;
  }
  // The element count saturates instead of wrapping, so a huge shape never looks small.
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t elements = 1;
  for (uint32_t i = 0; i < tensor->rank && tensor->dimensions != nullptr; ++i) {
    const uint64_t dim = tensor->dimensions[i];
    elements = (dim != 0 && elements > kMax / dim) ? kMax : elements * dim;
  }
  // For example, dims [4, 3] with 4-byte elements need 48 bytes, so a dataSize of 40 fails and a
  // dataSize of 48 passes.
  const uint64_t needed = (elementSize != 0 && elements > kMax / elementSize)
                              ? kMax
                              : elements * static_cast<uint64_t>(elementSize);
  if (needed > tensor->clientBuf.dataSize) {
    logValidationMessage(kValidationLevelError, kShortTensorData, tensor->id,
                         tensor->clientBuf.dataSize, static_cast<unsigned long long>(needed));
    return kValidationInvalidOpConfig;
  }
  data = raw;
  // elements counts the elements and not the bytes; for rank 0 it is 1.
  count = static_cast<size_t>(elements);
  return kValidationSuccess;
}
