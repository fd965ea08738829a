/*
 * Provides the class-level InputType helpers: a fixed set of three supported types, a membership
 * test against that set, and exact text parsing that throws for any other text.
 */
#include "python/module/InputTypeClass.hpp"

#include <stdexcept>

#include "ir/IrAttribute.hpp"

namespace modeltools {

std::set<InputType> InputTypeClass::getSupportedTypes() {
  return {InputType::IR_INPUT_TYPE_IMAGE, InputType::IR_INPUT_TYPE_DEFAULT,
          InputType::IR_INPUT_TYPE_OPAQUE};
}

// Builds a new set on each call, so the test always matches whatever getSupportedTypes returns.
bool InputTypeClass::isValidType(InputType type) { return getSupportedTypes().contains(type); }

InputType InputTypeClass::getInputTypeFromString(const std::string& text) {
  if (text == "image") return InputType::IR_INPUT_TYPE_IMAGE;
  if (text == "default") return InputType::IR_INPUT_TYPE_DEFAULT;
  if (text == "opaque") return InputType::IR_INPUT_TYPE_OPAQUE;
  throwError<std::invalid_argument>("getInputTypeFromString",
                                    "Unsupported Input Type provided. Got ", text);
}

}  // namespace modeltools
