// The shape of an IR tensor: its extents and the set of axes whose extent is not fixed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <set>
#include <span>
#include <vector>

namespace modeltools {

// A plain value type. Besides the set of dynamic axes it keeps one flag per axis twice, as bits
// for its own queries and as bytes for the runtime's tensor records; both are always rebuilt
// from the set and never set on their own. Most shapes have no dynamic axes: they keep their
// extents only, and the set and flags of the others live out of line (a copy of the shape
// copies them).
class IrTensorShape {
 public:
  // Rank 0, no dynamic axes.
  IrTensorShape();
  // The given extents; no dynamic axes.
  explicit IrTensorShape(std::vector<uint32_t> dims);
  // The given extents and dynamic axes; every dynamic axis must be below the rank
  // (std::invalid_argument otherwise).
  IrTensorShape(std::vector<uint32_t> dims, std::set<uint32_t> dynamicAxes);

  IrTensorShape(const IrTensorShape& other);
  IrTensorShape& operator=(const IrTensorShape& other);
  IrTensorShape(IrTensorShape&& other) noexcept = default;
  IrTensorShape& operator=(IrTensorShape&& other) noexcept = default;
  ~IrTensorShape() = default;

  const std::vector<uint32_t>& dims() const { return dims_; }
  uint32_t rank() const { return static_cast<uint32_t>(dims_.size()); }
  const std::set<uint32_t>& dynamicAxes() const;
  bool isDynamic() const { return dynamic_ != nullptr && !dynamic_->axes.empty(); }
  // One flag per axis, true for a dynamic axis.
  const std::vector<bool>& dynamicFlags() const;
  // Empty without dynamic axes; otherwise one byte per axis, 1 for a dynamic axis.
  const std::vector<uint8_t>& dynamicFlagBytes() const;

  // Whether axis i is dynamic; i must be below the rank (std::invalid_argument otherwise).
  bool isDynamicDim(uint32_t i) const;
  // Whether axis i of this shape and axis j of other have the same extent and the same dynamic
  // flag; both indexes are checked (std::invalid_argument when out of bounds).
  bool isEqualAt(uint32_t i, const IrTensorShape& other, uint32_t j) const;

  // A new shape whose axis i is axis order[i] of this one, dynamic flags included. The order
  // must hold each axis of this shape exactly once (std::invalid_argument otherwise).
  IrTensorShape permute(std::span<const uint32_t> order) const;
  IrTensorShape permute(std::initializer_list<uint32_t> order) const {
    return permute(std::span<const uint32_t>(order.begin(), order.size()));
  }

  // Equal extents and equal dynamic axes.
  bool operator==(const IrTensorShape& other) const;

 private:
  void validate() const;
  void rebuildDynamicFlags();

  // The dynamic axes and their flags. A static shape of small rank keeps none and lends the
  // shared empty set and the all-false flags of its rank; a static shape of larger rank keeps
  // only its all-false flags here.
  struct Dynamic {
    std::set<uint32_t> axes;
    std::vector<bool> flags;
    std::vector<uint8_t> flagBytes;
  };

  std::vector<uint32_t> dims_;
  std::unique_ptr<Dynamic> dynamic_;
};

// "IrTensorShape(dims = [1,4,5] , dy_axes=[0])".
std::ostream& operator<<(std::ostream& out, const IrTensorShape& shape);

// Writes "[" then the values separated by "," then "]".
void printDims(std::ostream& out, std::span<const uint32_t> values);

// True when some extent equals 1.
bool hasDimOfOne(std::span<const uint32_t> dims);

}  // namespace modeltools
