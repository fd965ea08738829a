// Text names of tensor layouts.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "ir/IrEnums.hpp"

namespace modeltools {

// Writes the enumerator's name, "NOT_YET_DEFINED" for NOT_YET_DEFINED, and nothing for a value
// that names no layout.
std::ostream& operator<<(std::ostream& out, AxisFormat format);

// The enumerator's name; "NOT_YET_DEFINED" for NOT_YET_DEFINED and for every value that names no
// layout.
std::string axisFormatToString(AxisFormat format);

// The layout whose name is exactly text (case-sensitive), NOT_YET_DEFINED for any other text.
AxisFormat parseAxisFormat(std::string_view text);

}  // namespace modeltools
