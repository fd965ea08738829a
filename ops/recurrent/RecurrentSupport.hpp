// What the recurrent op classes share: their attribute defaults as tables (each absent key is
// added with its value and usage, in table order; a present key is left as it is, whatever its
// type) and the axis formats they give their inputs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "ir/IrAttributes.hpp"
#include "ir/IrEnums.hpp"
#include "ops/IrOp.hpp"

namespace modeltools::ops {

struct RecurrentDefault {
  const char* key;
  std::variant<uint32_t, int32_t, float, bool, std::string> value;
  IrAttrUsageType usage;
};

// The defaults of `before`, then the required key (IrAttributes::assertAttrExists), then the
// defaults of `after`. A missing required key leaves the first run written in the map.
inline void writeRecurrentDefaults(IrAttributes& attrs, std::span<const RecurrentDefault> before,
                                   const char* requiredKey,
                                   std::span<const RecurrentDefault> after) {
  const auto write = [&attrs](std::span<const RecurrentDefault> rows) {
    for (const RecurrentDefault& row : rows) {
      std::visit([&](const auto& value) { attrs.addIfAbsent(row.key, value, row.usage); },
                 row.value);
    }
  };
  write(before);
  attrs.assertAttrExists(requiredKey);
  write(after);
}

// Input 0 gets `first`, every later input NONTRIVIAL, in index order (recorded by the op and set
// on the tensors).
inline void setRecurrentInputFormats(IrOp& op, AxisFormat first) {
  op.setInputAxisFormat(first, 0);
  const auto count = static_cast<uint32_t>(op.getInputs().size());
  for (uint32_t i = 1; i < count; ++i) op.setInputAxisFormat(AxisFormat::NONTRIVIAL, i);
}

}  // namespace modeltools::ops
