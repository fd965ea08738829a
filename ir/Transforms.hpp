// Transforms applied to a constant tensor's data on its way into the IR, each able to write
// itself as JSON text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ir/IrEnums.hpp"

namespace modeltools {

// "Cast", "Reshape", "Transpose"; "UNKNOWN" for any other value.
std::string convertTransformTypeToString(TransformType type);
// The exact (whole, case-sensitive) texts above; TRANSFORM_UNKNOWN for anything else.
TransformType getTransformTypeFromString(const std::string& text);

class BaseTransform {
 public:
  virtual ~BaseTransform() = default;
  // The transform as a JSON object, one element per line, no trailing newline.
  virtual std::string serialize() const = 0;
};

// A cast to the data type named by `toDtype` (kept exactly as given).
class CastTransform : public BaseTransform {
 public:
  explicit CastTransform(std::string toDtype) : toDtype(std::move(toDtype)) {}
  std::string serialize() const override;

  std::string toDtype;
};

class ReshapeTransform : public BaseTransform {
 public:
  explicit ReshapeTransform(std::vector<uint32_t> shape) : shape(std::move(shape)) {}
  std::string serialize() const override;

  std::vector<uint32_t> shape;
};

// Output axis i takes input axis perm[i].
class TransposeTransform : public BaseTransform {
 public:
  explicit TransposeTransform(std::vector<uint32_t> perm) : perm(std::move(perm)) {}
  std::string serialize() const override;

  std::vector<uint32_t> perm;
};

}  // namespace modeltools
