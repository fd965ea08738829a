/*
 * Maps tensor layout values to text names and back through one name table indexed by enumerator
 * value. Printing, string conversion and parsing all read that table, and NOT_YET_DEFINED is
 * handled outside it.
 */
#include "ir/AxisFormat.hpp"

#include <array>
#include <ostream>

namespace modeltools {

namespace {

// Indexed by the enumerator's value.
constexpr std::array<std::string_view, 24> kAxisFormatNames = {
    "NCDHW", "NDHWC", "NCHW", "NHWC",       "NCF",   "NFC",   "TNF",   "NTF",
    "NF",    "NC",    "ANY",  "NONTRIVIAL", "DHWIO", "DHWOI", "IODHW", "OIDHW",
    "HWIO",  "HWOI",  "IOHW", "OIHW",       "FIO",   "FOI",   "IOF",   "OIF"};

// Compile-time checks that the table's order matches the enumerator values at a middle entry and
// at the last entry.
static_assert(kAxisFormatNames[static_cast<uint32_t>(AxisFormat::NONTRIVIAL)] == "NONTRIVIAL");
static_assert(kAxisFormatNames[static_cast<uint32_t>(AxisFormat::OIF)] == "OIF");

constexpr std::string_view kNotYetDefinedName = "NOT_YET_DEFINED";

// The name of a layout value, empty for a value that names no layout.
std::string_view knownName(AxisFormat format) {
  const auto value = static_cast<uint32_t>(format);
  // Only values at or past the table's end reach the NOT_YET_DEFINED check below.
  if (value < kAxisFormatNames.size()) return kAxisFormatNames[value];
  if (format == AxisFormat::NOT_YET_DEFINED) return kNotYetDefinedName;
  return {};
}

}  // namespace

std::ostream& operator<<(std::ostream& out, AxisFormat format) { return out << knownName(format); }

std::string axisFormatToString(AxisFormat format) {
  const std::string_view name = knownName(format);
  // An unnamed value becomes "NOT_YET_DEFINED" here, whereas operator<< prints nothing for it.
  return std::string(name.empty() ? kNotYetDefinedName : name);
}

AxisFormat parseAxisFormat(std::string_view text) {
  for (size_t i = 0; i < kAxisFormatNames.size(); ++i) {
    // This is a linear scan of 24 names. By the table's ordering rule, the matching index is the
    // enumerator value.
    if (kAxisFormatNames[i] == text) return static_cast<AxisFormat>(i);
  }
  return AxisFormat::NOT_YET_DEFINED;
}

}  // namespace modeltools
