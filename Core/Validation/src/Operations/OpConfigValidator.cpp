/*
 * Validates an op config in three stages: validate points the shared ValidationContext at this
 * instance's log handle, checks that the config and its tensors and params are well formed, runs
 * the built-in validator for the op type, and only if that passes runs any custom validator
 * registered for the same type. Built-in validators are read once from builtinValidatorTable at
 * construction; custom ones are added later through registerCustomValidator. A logger is created,
 * retuned and freed through m_logHandle, and the free functions at the end forward each call to
 * the validator behind a handle.
 */
#include "Operations/OpConfigValidator.hpp"

#include <cstdarg>

#include "Operations/ValidationCommonUtil.hpp"
#include "platform/log/LoggerRegistry.hpp"

namespace {

constexpr char kValidatingOpConfig[] = "Validating Op Config %s.\n";
constexpr char kNotWellFormed[] = "Op config was not well formed.\n";
constexpr char kOpSpecificFailed[] = "Op specific validation failed.\n";

constexpr char kMissingName[] = "Op config missing name.\n";
constexpr char kMissingPackageName[] = "Op config %s missing package name.\n";
constexpr char kMissingOpType[] = "Op config %s missing opType.\n";
constexpr char kNullInput[] = "Null input passed at index %u.\n";
constexpr char kNullOutput[] = "Null output passed at index %u.\n";
constexpr char kInputFailedCommon[] = "Input tensor %u failed common validation.\n";
constexpr char kOutputFailedCommon[] = "Output tensor %u failed common validation.\n";
constexpr char kIncorrectlySparse[] = "Tensor is incorrectly sparse\n";
constexpr char kIncorrectlyDynamic[] = "Tensor incorrectly has dynamic dimensions.\n";
constexpr char kNullParam[] = "Null param passed at index %u.\n";
constexpr char kParamMissingName[] = "Param at index %u missing name.\n";
constexpr char kTensorParamFailedCommon[] = "Tensor param %u failed common validation.\n";
constexpr char kNullParamBuffer[] = "NULL buffer provided to param %s.\n";

constexpr char kNullDimensions[] = "Tensor of id %u has NULL dimensions.\n";
constexpr char kRankZeroDimensions[] =
    "Tensor of id %u has rank 0 and must have NULL dimensions.\n";
constexpr char kStringDatatype[] =
    "Tensor of id %u has invalid datatype ZIL_DATATYPE_STRING for a tensor.\n";
constexpr char kSparseLayout[] = "Sparse tensors must have a hybrid COO layout.\n";
constexpr char kSparseZeroElements[] =
    "Sparse tensors cannot have zero maximum specified elements.\n";
constexpr char kSparseDimensionsAboveRank[] =
    "Number of sparse dimensions must be less than or equal to the tensor rank.\n";
constexpr char kSparseZeroDimensions[] = "Number of sparse dimensions must be greater than zero.\n";

constexpr int32_t kLowestLogLevel = 1;
constexpr int32_t kHighestLogLevel = 5;

// Logs a level-1 message and gives 3110.
ValidationStatus invalid(const char* format, ...) __attribute__((format(printf, 1, 2)));
ValidationStatus invalid(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logValidationMessageV(kValidationLevelError, format, args);
  va_end(args);
  return kValidationInvalidOpConfig;
}

// Unsigned subtraction folds both bounds into one comparison: level 1 gives 0 and level 5 gives 4,
// both accepted; level 6 gives 5 and fails; level 0 or any negative wraps to a huge value and
// fails.
bool isLogLevelInRange(int32_t level) {
  return static_cast<uint32_t>(level) - static_cast<uint32_t>(kLowestLogLevel) <
         static_cast<uint32_t>(kHighestLogLevel);
}

// The rules for one input or output tensor of an op config.
ValidationStatus checkGraphTensor(const Zil_Tensor_t& tensor, const char* failedCommon,
                                  bool sparseCapable, bool dynamicCapable) {
  // Order matters: common rules first, then sparse format, then dynamic dimensions; the first
  // failure is the one logged.
  if (validateTensorCommon(&tensor) != kValidationSuccess) return invalid(failedCommon, tensor.id);
  if (!sparseCapable && tensor.dataFormat == ZIL_TENSOR_DATA_FORMAT_SPARSE) {
    return invalid(kIncorrectlySparse);
  }
  if (!dynamicCapable && hasDynamicDimensions(&tensor)) return invalid(kIncorrectlyDynamic);
  return kValidationSuccess;
}

ValidationStatus checkGraphTensors(const Zil_Tensor_t* tensors, uint32_t count,
                                   const char* nullArray, const char* failedCommon,
                                   bool sparseCapable, bool dynamicCapable) {
  // A missing array with a nonzero count is reported as index 0; an empty array may be null.
  if (count != 0 && tensors == nullptr) return invalid(nullArray, 0u);
  for (uint32_t i = 0; i < count; ++i) {
    // Tensors of type ZIL_TENSOR_TYPE_NULL are skipped without any check.
    if (tensors[i].type == ZIL_TENSOR_TYPE_NULL) continue;
    ValidationStatus status =
        checkGraphTensor(tensors[i], failedCommon, sparseCapable, dynamicCapable);
    if (status != kValidationSuccess) return status;
  }
  return kValidationSuccess;
}

}  // namespace

std::unique_ptr<OpConfigValidator::ValidatorMap> buildBuiltinValidatorMap() {
  auto map = std::make_unique<OpConfigValidator::ValidatorMap>();
  for (const BuiltinValidatorEntry& entry : builtinValidatorTable()) {
    // Entries with a null function are left out, and a later entry for the same op type replaces
    // an earlier one.
    if (entry.function != nullptr) (*map)[entry.opType] = entry.function;
  }
  return map;
}

OpConfigValidator::OpConfigValidator() : m_builtinValidators(buildBuiltinValidatorMap()) {}

ValidationStatus OpConfigValidator::validate(const Zil_OpConfig_t* opConfig) {
  ValidationContext::instance().setLogHandle(m_logHandle);
  if (std::shared_ptr<zil::log::Logger> logger = zil::log::getLogger(m_logHandle);
      logger && logger->logLevel() >= kValidationLevelDebug) {
    // The name is read only from a version-1 config with a name, the same condition
    // checkWellFormed accepts.
    const char* name = opConfig != nullptr && opConfig->version == ZIL_OP_CONFIG_VERSION_1 &&
                               opConfig->name != nullptr
                           ? opConfig->name
                           : "(null)";
    logger->log(kValidationLevelDebug, "", 0, kValidatingOpConfig, name);
  }
  if (checkWellFormed(opConfig) != kValidationSuccess) return invalid(kNotWellFormed);
  ValidatorFunction builtin = findBuiltinValidator(opConfig->opType);
  // A type with no built-in validator is never handed to a custom validator.
  if (builtin == nullptr) return kValidationNoValidator;
  if (builtin(opConfig) != kValidationSuccess) return invalid(kOpSpecificFailed);
  auto custom = m_customValidators.find(opConfig->opType);
  if (custom == m_customValidators.end()) return kValidationSuccess;
  // The result of the custom validator is returned as is, without the op-specific failure message.
  return custom->second != nullptr ? custom->second(opConfig) : kValidationNoValidator;
}

ValidationStatus OpConfigValidator::checkWellFormed(const Zil_OpConfig_t* opConfig) {
  // Any version other than 1 is reported as a missing name, the same as a null config.
  if (opConfig == nullptr || opConfig->version != ZIL_OP_CONFIG_VERSION_1 ||
      opConfig->name == nullptr) {
    return invalid(kMissingName);
  }
  if (opConfig->packageName == nullptr) return invalid(kMissingPackageName, opConfig->name);
  if (opConfig->opType == nullptr) return invalid(kMissingOpType, opConfig->name);
  // Both capabilities depend only on the op type and apply to every input and output alike.
  const bool sparseCapable = isSparseCapableOpType(opConfig->opType);
  const bool dynamicCapable = isDynamicShapeCapableOpType(opConfig->opType);

  ValidationStatus status = checkGraphTensors(opConfig->inputs, opConfig->numInputs, kNullInput,
                                              kInputFailedCommon, sparseCapable, dynamicCapable);
  if (status != kValidationSuccess) return status;
  status = checkGraphTensors(opConfig->outputs, opConfig->numOutputs, kNullOutput,
                             kOutputFailedCommon, sparseCapable, dynamicCapable);
  if (status != kValidationSuccess) return status;

  if (opConfig->numParams != 0 && opConfig->params == nullptr) return invalid(kNullParam, 0u);
  for (uint32_t i = 0; i < opConfig->numParams; ++i) {
    const Zil_Param_t& param = opConfig->params[i];
    if (param.name == nullptr) return invalid(kParamMissingName, i);
    if (param.paramType != ZIL_PARAMTYPE_TENSOR) continue;
    // Only tensor params get tensor checks; other param types need just a name.
    if (validateTensorCommon(&param.tensorParam) != kValidationSuccess) {
      return invalid(kTensorParamFailedCommon, param.tensorParam.id);
    }
    // A parameter without elements (an empty list of indices or axes) needs no data.
    if (getTensorRawData(&param.tensorParam) == nullptr && !hasNoElements(&param.tensorParam)) {
      return invalid(kNullParamBuffer, param.name);
    }
  }
  return kValidationSuccess;
}

ValidatorFunction OpConfigValidator::findBuiltinValidator(const char* opType) const {
  if (opType == nullptr) return nullptr;
  auto it = m_builtinValidators->find(opType);
  return it == m_builtinValidators->end() ? nullptr : it->second;
}

ValidationStatus OpConfigValidator::registerCustomValidator(ValidatorFunction function,
                                                            const std::string& opType) {
  if (function == nullptr) return kValidationNoValidator;
  m_customValidators.emplace(opType, function);
  return kValidationSuccess;
}

ValidationStatus OpConfigValidator::createLogger(zil::log::LogCallback callback, int32_t level) {
  // A second logger cannot be created while one is valid; freeLogger must come first.
  if (zil::log::isLoggerHandleValid(m_logHandle)) return kValidationLoggerHandle;
  if (!isLogLevelInRange(level)) return kValidationLogLevel;
  // Stays set when the logger cannot be allocated; creation then reports no error of its own.
  uint64_t error = kValidationLoggerHandle;
  const uint64_t handle = zil::log::createLogger(callback, level, &error, false, kHighestLogLevel);
  // Success with a zero handle is still taken as failure, and m_logHandle changes only on full
  // success.
  if (error == kValidationSuccess && handle == 0) error = kValidationLoggerHandle;
  if (error == kValidationSuccess) m_logHandle = handle;
  return error;
}

ValidationStatus OpConfigValidator::setLogLevel(int32_t level) {
  if (!zil::log::isLoggerHandleValid(m_logHandle)) return kValidationLoggerHandle;
  if (!isLogLevelInRange(level)) return kValidationLogLevel;
  std::shared_ptr<zil::log::Logger> logger = zil::log::getLogger(m_logHandle);
  if (!logger) return kValidationLoggerHandle;
  logger->setLogLevel(level);
  return kValidationSuccess;
}

ValidationStatus OpConfigValidator::freeLogger() {
  if (!zil::log::isLoggerHandleValid(m_logHandle)) return kValidationLoggerHandle;
  zil::log::LoggerRegistry::instance().erase(m_logHandle);
  // Validity is checked again after erasing, and a handle that is still valid is reported as not
  // freed.
  return zil::log::isLoggerHandleValid(m_logHandle) ? kValidationLoggerNotFreed
                                                    : kValidationSuccess;
}

ValidationStatus validateTensorCommon(const Zil_Tensor_t* tensor) {
  // tensor must not be null, as it is read without a check; rank and dimensions must agree, with
  // null dimensions exactly when rank is 0.
  if (tensor->rank != 0 && tensor->dimensions == nullptr) {
    return invalid(kNullDimensions, tensor->id);
  }
  if (tensor->rank == 0 && tensor->dimensions != nullptr) {
    return invalid(kRankZeroDimensions, tensor->id);
  }
  if (tensor->dataType == ZIL_DATATYPE_STRING) return invalid(kStringDatatype, tensor->id);
  // Sparse rules apply only to sparse tensors past version 1.
  if (tensor->version == ZIL_TENSOR_VERSION_1 ||
      tensor->dataFormat != ZIL_TENSOR_DATA_FORMAT_SPARSE) {
    return kValidationSuccess;
  }
  Zil_SparseParams_t sparse{ZIL_SPARSE_LAYOUT_UNDEFINED, 0, 0};
  // A sparse tensor of any version other than 1 or 2 keeps the undefined layout and fails the
  // layout check.
  if (tensor->version == ZIL_TENSOR_VERSION_2) sparse = tensor->sparseParams;
  if (sparse.layout != ZIL_SPARSE_LAYOUT_HYBRID_COO) return invalid(kSparseLayout);
  if (sparse.numSpecifiedElements == 0) return invalid(kSparseZeroElements);
  // Sparse dimensions must lie in [1, rank]; a count above rank is reported before a zero count.
  if (sparse.numSparseDimensions > tensor->rank) return invalid(kSparseDimensionsAboveRank);
  if (sparse.numSparseDimensions == 0) return invalid(kSparseZeroDimensions);
  return kValidationSuccess;
}

// ---- Entry points -------------------------------------------------------------------------------

void createOpConfigValidator(OpConfigValidatorHandle& handle) {
  // Every other entry point dereferences the handle, so this must run first.
  handle = std::make_unique<OpConfigValidator>();
}

ValidationStatus validateOpConfig(OpConfigValidatorHandle& handle, const Zil_OpConfig_t* opConfig) {
  return handle->validate(opConfig);
}

// The handle is ignored; the message comes from the shared ValidationContext.
std::string getValidationMessage(OpConfigValidatorHandle& /*handle*/) {
  return getValidationMessage();
}

std::string getValidationMessage() { return ValidationContext::instance().message(); }

ValidationStatus registerCustomOpValidator(OpConfigValidatorHandle& handle,
                                           ValidatorFunction function, const std::string& opType) {
  return handle->registerCustomValidator(function, opType);
}

ValidationStatus createValidationLogger(OpConfigValidatorHandle& handle,
                                        zil::log::LogCallback callback, int32_t level) {
  return handle->createLogger(callback, level);
}

ValidationStatus setValidationLogLevel(OpConfigValidatorHandle& handle, int32_t level) {
  return handle->setLogLevel(level);
}

ValidationStatus freeValidationLogger(OpConfigValidatorHandle& handle) {
  return handle->freeLogger();
}

void destroyOpConfigValidator(OpConfigValidatorHandle& handle) {
  // The validator is moved into a local and destroyed at the end of the scope, leaving the handle
  // empty.
  std::unique_ptr<OpConfigValidator> validator = std::move(handle);
  handle.reset();
}
