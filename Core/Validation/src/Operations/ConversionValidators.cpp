// Validators of op types that convert element types without changing the shape.
#include "Operations/BuiltinValidators.hpp"
#include "Operations/ValidatorSteps.hpp"

ValidationStatus validateCastOpConfig(const Zil_OpConfig_t* opConfig) {
  ValidatorSteps v(opConfig);
  v.opType(zil_op_type::Cast);
  v.section(ValidationSection::Input).count(1).mandatory(0).rankNonZero();
  v.section(ValidationSection::Param).count(0);
  v.section(ValidationSection::Output).count(1).mandatory(0);
  v.sameShape(v.in(0), v.out(0));
  return v.result();
}
