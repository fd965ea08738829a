// The front door of the validation library: checks that an op config is well formed and that
// its tensors obey the common tensor rules, runs the built-in validator of its op type and then a
// custom validator registered for that type. Messages go to the validation message context
// (ValidationCommonUtil.hpp), from which getValidationMessage reads them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidationStatus.hpp"
#include "platform/log/Logger.hpp"
#include "zil/ZilOpConfigRecords.hpp"

class OpConfigValidator {
 public:
  // Ordered by byte-wise comparison of the op type names.
  using ValidatorMap = std::map<std::string, ValidatorFunction>;

  OpConfigValidator();
  // Does not free the logger.
  ~OpConfigValidator() = default;
  OpConfigValidator(const OpConfigValidator&) = delete;
  OpConfigValidator& operator=(const OpConfigValidator&) = delete;

  // 0; 3110 for a malformed op config or a failed built-in validator; 4005 when the op type has
  // no built-in validator; otherwise the result of the custom validator of the op type.
  ValidationStatus validate(const Zil_OpConfig_t* opConfig);
  // 0, or 3110 after the message of the first broken rule.
  ValidationStatus checkWellFormed(const Zil_OpConfig_t* opConfig);
  // The built-in validator of the op type, or null (also for a null name).
  ValidatorFunction findBuiltinValidator(const char* opType) const;
  // 4005 for a null function; otherwise 0, and the first registration for a name stays.
  ValidationStatus registerCustomValidator(ValidatorFunction function, const std::string& opType);

  ValidationStatus createLogger(zil::log::LogCallback callback, int32_t level);
  ValidationStatus setLogLevel(int32_t level);
  ValidationStatus freeLogger();
  uint64_t logHandle() const { return m_logHandle; }

 private:
  std::unique_ptr<ValidatorMap> m_builtinValidators;
  ValidatorMap m_customValidators;
  uint64_t m_logHandle = 0;
};

// A new map of every built-in validator that is built, keyed by op type name.
std::unique_ptr<OpConfigValidator::ValidatorMap> buildBuiltinValidatorMap();

// The common tensor rules: 0, or 3110 after the message of the first broken rule.
ValidationStatus validateTensorCommon(const Zil_Tensor_t* tensor);

// ---- Entry points on the caller's owning handle -------------------------------------------------
using OpConfigValidatorHandle = std::unique_ptr<OpConfigValidator>;

void createOpConfigValidator(OpConfigValidatorHandle& handle);
ValidationStatus validateOpConfig(OpConfigValidatorHandle& handle, const Zil_OpConfig_t* opConfig);
// A copy of the message context's text (the handle is not used).
std::string getValidationMessage(OpConfigValidatorHandle& handle);
std::string getValidationMessage();
ValidationStatus registerCustomOpValidator(OpConfigValidatorHandle& handle,
                                           ValidatorFunction function, const std::string& opType);
ValidationStatus createValidationLogger(OpConfigValidatorHandle& handle,
                                        zil::log::LogCallback callback, int32_t level);
ValidationStatus setValidationLogLevel(OpConfigValidatorHandle& handle, int32_t level);
ValidationStatus freeValidationLogger(OpConfigValidatorHandle& handle);
// Leaves the handle empty; an empty handle is left alone.
void destroyOpConfigValidator(OpConfigValidatorHandle& handle);
