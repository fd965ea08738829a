// What the detection op classes (box transforms, NMS, detection output, proposals) share:
// the "<method>: <Class> <op> error: <detail>" failures, guarded reads of extents and input data
// types, and the NONTRIVIAL marking of inputs and outputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ir/IrAttribute.hpp"
#include "ops/OpClass.hpp"

namespace modeltools::ops {

// Throws E "<method>: <className> <op name> error: <detail...>".
template <class E = std::runtime_error, class... Parts>
[[noreturn]] void throwOpError(const IrOp& op, const char* className, const char* method,
                               const Parts&... detail) {
  throwError<E>(method, className, " ", op.getName(), " error: ", detail...);
}

// Refuses a count outside `allowed` with the detail "Expected <className> with <qualifier>
// <a or b ...> <what>, got <count>." (e.g. "Expected BoxWithNmsLimitOp with 3 or 4 inputs,
// got 5.").
void requireCountIn(const IrOp& op, const char* className, const char* method, int64_t count,
                    std::initializer_list<int64_t> allowed, const char* what,
                    const char* qualifier = "");

// Extent `axis` of dims, which belong to the op's `role` ("Input", "Output") at `index`;
// std::out_of_range "<method>: <className> <op> error: <role> <index> has rank <r>, but its
// extent <axis> is needed." when the rank is too low.
uint32_t extentAt(const IrOp& op, const char* className, const char* method,
                  const std::vector<uint32_t>& dims, const char* role, std::size_t index,
                  std::size_t axis);

// Extent `axis` of input `index` (the op must have that input; requireInputs' failure otherwise).
uint32_t inputExtent(const IrOp& op, const char* className, const char* method, std::size_t index,
                     std::size_t axis);

// Marks every input NONTRIVIAL (the op's stored format and the tensor's own).
void markInputsNontrivial(IrOp& op);
// Sets the axis format of the first `limit` outputs (all by default) to NONTRIVIAL.
void markOutputsNontrivial(const IrOp& op, std::size_t limit = SIZE_MAX);

// An op class (Base: an OpClass) whose axis-format operations check no count and
// mark NONTRIVIAL every output and, when kMarksInputs, every input.
template <class Base, bool kMarksInputs>
class NontrivialLayout : public Base {
 public:
  using Base::Base;

  void overrideDataAxisFormats(const IrOp::AxisOrderPtr&) override {
    if constexpr (kMarksInputs) markInputsNontrivial(*this);
  }
  void populateOutputAxisFormats(const IrOp::AxisOrderPtr&,
                                 const std::map<std::string, InputEncoding>&, bool) override {
    markOutputsNontrivial(*this);
  }
};

}  // namespace modeltools::ops
