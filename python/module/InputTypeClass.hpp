// Class-level helpers for the graph input types (InputType): the supported set, a membership
// test and parsing from text.
#pragma once

#include <set>
#include <string>

#include "ir/IrEnums.hpp"

namespace modeltools {

class InputTypeClass {
 public:
  // IR_INPUT_TYPE_IMAGE, IR_INPUT_TYPE_DEFAULT and IR_INPUT_TYPE_OPAQUE.
  static std::set<InputType> getSupportedTypes();
  static bool isValidType(InputType type);
  // "image", "default" or "opaque" (whole text, case-sensitive); std::invalid_argument
  // "getInputTypeFromString: Unsupported Input Type provided. Got <text>" otherwise.
  static InputType getInputTypeFromString(const std::string& text);
};

}  // namespace modeltools
