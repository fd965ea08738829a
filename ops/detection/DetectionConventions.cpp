/*
 * Implements the detection ops' shared failure, extent and layout helpers; every failure goes
 * through throwOpError, so each message names the method, the class and the op.
 */
#include "ops/detection/DetectionConventions.hpp"

#include <algorithm>
#include <sstream>

#include "ir/IrTensor.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

void requireCountIn(const IrOp& op, const char* className, const char* method, int64_t count,
                    std::initializer_list<int64_t> allowed, const char* what,
                    const char* qualifier) {
  // Returns as soon as count is listed, so the message is built only on failure.
  if (std::find(allowed.begin(), allowed.end(), count) != allowed.end()) return;
  std::stringstream choices;
  const char* separator = "";
  // Joins the allowed values with " or ": {3, 4} gives "3 or 4"; a single {2} gives "2".
  for (int64_t value : allowed) {
    choices << separator << value;
    separator = " or ";
  }
  throwOpError(op, className, method, "Expected ", className, " with ", qualifier, choices.str(),
               " ", what, ", got ", count, ".");
}

uint32_t extentAt(const IrOp& op, const char* className, const char* method,
                  const std::vector<uint32_t>& dims, const char* role, std::size_t index,
                  std::size_t axis) {
  // Axes are zero-based, so a rank-2 dims asked for axis 2 fails here instead of being read past
  // its end.
  if (axis >= dims.size()) {
    throwOpError<std::out_of_range>(op, className, method, role, " ", index, " has rank ",
                                    dims.size(), ", but its extent ", axis, " is needed.");
  }
  return dims[axis];
}

uint32_t inputExtent(const IrOp& op, const char* className, const char* method, std::size_t index,
                     std::size_t axis) {
  // Requiring index + 1 inputs makes inputs[index] exist before its dims are read.
  const auto inputs = requireInputs(op, index + 1, method);
  return extentAt(op, className, method, inputs[index]->dims(), "Input", index, axis);
}

void markInputsNontrivial(IrOp& op) {
  const auto count = static_cast<uint32_t>(op.getInputs().size());
  for (uint32_t i = 0; i < count; ++i) op.setInputAxisFormat(AxisFormat::NONTRIVIAL, i);
}

void markOutputsNontrivial(const IrOp& op, std::size_t limit) {
  const auto outputs = op.getOutputs();
  // Clamping lets the default SIZE_MAX cover every output, and lets a limit of 4 on a two-output
  // op touch only two.
  const std::size_t count = std::min(limit, outputs.size());
  for (std::size_t i = 0; i < count; ++i) outputs[i]->setAxisFormat(AxisFormat::NONTRIVIAL);
}

}  // namespace modeltools::ops
