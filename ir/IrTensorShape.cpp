/*
 * Stores a tensor shape as its extents plus an optional out-of-line block that holds the dynamic
 * axes and the per-axis flags derived from them. The constructors fill dims_ and any given axes.
 * They then check the axes against the rank before rebuildDynamicFlags derives the bit and byte
 * flags, so flags are written only at checked indexes. Static shapes of rank up to
 * kSharedFlagRanks carry no block and borrow shared all-false flags. Larger static shapes carry a
 * block with flags only.
 */
#include "ir/IrTensorShape.hpp"

#include <algorithm>
#include <array>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace modeltools {

namespace {

// Static shapes up to this rank share their flags.
constexpr size_t kSharedFlagRanks = 8;

// Returns the all-false flags for rank, built once on the first call for ranks 0 through
// kSharedFlagRanks. rank must be at most kSharedFlagRanks, since only static shapes of such rank
// lack their own block.
const std::vector<bool>& sharedStaticFlags(size_t rank) {
  static const auto flags = [] {
    std::array<std::vector<bool>, kSharedFlagRanks + 1> all;
    for (size_t r = 0; r < all.size(); ++r) all[r].assign(r, false);
    return all;
  }();
  return flags[rank];
}

}  // namespace

IrTensorShape::IrTensorShape() : IrTensorShape(std::vector<uint32_t>{}) {}

IrTensorShape::IrTensorShape(std::vector<uint32_t> dims) : dims_(std::move(dims)) {
  rebuildDynamicFlags();
}

const std::vector<bool>& IrTensorShape::dynamicFlags() const {
  return dynamic_ ? dynamic_->flags : sharedStaticFlags(dims_.size());
}

const std::set<uint32_t>& IrTensorShape::dynamicAxes() const {
  static const std::set<uint32_t> none;
  return dynamic_ ? dynamic_->axes : none;
}

const std::vector<uint8_t>& IrTensorShape::dynamicFlagBytes() const {
  static const std::vector<uint8_t> none;
  return dynamic_ ? dynamic_->flagBytes : none;
}

IrTensorShape::IrTensorShape(std::vector<uint32_t> dims, std::set<uint32_t> dynamicAxes)
    : dims_(std::move(dims)) {
  if (!dynamicAxes.empty()) {
    auto dynamic = std::make_unique<Dynamic>();
    dynamic->axes = std::move(dynamicAxes);
    dynamic_ = std::move(dynamic);
  }
  // Must run before rebuildDynamicFlags, which writes flags[axis] for every axis; an axis at or
  // above the rank would index past the flag vectors.
  validate();
  rebuildDynamicFlags();
}

// The other shape was checked when it was made, and its flags follow its axes.
IrTensorShape::IrTensorShape(const IrTensorShape& other)
    : dims_(other.dims_),
      dynamic_(other.dynamic_ ? std::make_unique<Dynamic>(*other.dynamic_) : nullptr) {}

IrTensorShape& IrTensorShape::operator=(const IrTensorShape& other) {
  if (this != &other) *this = IrTensorShape(other);
  return *this;
}

void IrTensorShape::validate() const {
  for (uint32_t axis : dynamicAxes()) {
    if (axis >= rank()) {
      std::ostringstream msg;
      msg << "validate: IrTensorShape of rank " << rank() << " cannot have " << axis
          << " as dynamic dimension";
      throw std::invalid_argument(msg.str());
    }
  }
}

// Called on a shape under construction.
void IrTensorShape::rebuildDynamicFlags() {
  if (!isDynamic()) {
    // A larger static rank has no shared flags, so it keeps a block with empty axes and all-false
    // flags; isDynamic stays false because the axes are empty.
    if (dims_.size() <= kSharedFlagRanks) {
      dynamic_.reset();
    } else {
      auto dynamic = std::make_unique<Dynamic>();
      dynamic->flags.assign(dims_.size(), false);
      dynamic_ = std::move(dynamic);
    }
    return;
  }
  auto dynamic = std::make_unique<Dynamic>();
  // Axes are copied from the old block, which the fresh one replaces at the end; e.g. rank 3 with
  // axes {0} gives flags true,false,false and bytes 1,0,0.
  dynamic->axes = dynamic_->axes;
  dynamic->flags.assign(dims_.size(), false);
  dynamic->flagBytes.assign(dims_.size(), 0);
  for (uint32_t axis : dynamic->axes) {
    dynamic->flags[axis] = true;
    dynamic->flagBytes[axis] = 1;
  }
  dynamic_ = std::move(dynamic);
}

namespace {

template <typename Range>
void printJoined(std::ostream& out, const Range& values) {
  out << "[";
  const char* sep = "";
  for (uint32_t v : values) {
    out << sep << v;
    sep = ",";
  }
  out << "]";
}

[[noreturn]] void throwIndexOutOfBounds(const char* method, uint32_t index, uint32_t rank) {
  std::ostringstream msg;
  msg << method << ": IrTensorShape::" << method << " error: out of bound index " << index
      << " for IrTensorShape of rank " << rank;
  throw std::invalid_argument(msg.str());
}

}  // namespace

bool IrTensorShape::isDynamicDim(uint32_t i) const {
  if (i >= rank()) throwIndexOutOfBounds("isDynamicDim", i, rank());
  return isDynamic() && dynamic_->flags[i];
}

bool IrTensorShape::isEqualAt(uint32_t i, const IrTensorShape& other, uint32_t j) const {
  if (i >= rank()) throwIndexOutOfBounds("isEqualAt", i, rank());
  if (j >= other.rank()) throwIndexOutOfBounds("isEqualAt", j, other.rank());
  return dims_[i] == other.dims_[j] && dynamicFlags()[i] == other.dynamicFlags()[j];
}

IrTensorShape IrTensorShape::permute(std::span<const uint32_t> order) const {
  if (order.size() != dims_.size()) {
    std::ostringstream msg;
    msg << "permute: IrTensorShape permute error: permute order ";
    printDims(msg, order);
    msg << " does not have the same rank as TensorShape ";
    printDims(msg, dims_);
    throw std::invalid_argument(msg.str());
  }
  std::vector<bool> seen(dims_.size(), false);
  for (uint32_t axis : order) {
    // Rejects out-of-range axes and repeats, e.g. [0,0,1] for rank 3, so order must be a
    // permutation.
    if (axis >= dims_.size() || seen[axis]) {
      std::ostringstream msg;
      msg << "permute: IrTensorShape permute error: illegal order ";
      printDims(msg, order);
      msg << " for shape " << *this;
      throw std::invalid_argument(msg.str());
    }
    seen[axis] = true;
  }
  std::vector<uint32_t> newDims(order.size());
  std::set<uint32_t> newAxes;
  for (uint32_t i = 0; i < order.size(); ++i) {
    newDims[i] = dims_[order[i]];
    // E.g. dims [1,4,5] with axis 0 dynamic and order [2,0,1] give dims [5,1,4] with axis 1
    // dynamic, since order[1] is 0.
    if (isDynamic() && dynamic_->flags[order[i]]) newAxes.insert(i);
  }
  return IrTensorShape(std::move(newDims), std::move(newAxes));
}

bool IrTensorShape::operator==(const IrTensorShape& other) const {
  // Compares axis sets, not flag vectors, so a static shape with a block equals one without it
  // when the extents match.
  return dims_ == other.dims_ && dynamicAxes() == other.dynamicAxes();
}

std::ostream& operator<<(std::ostream& out, const IrTensorShape& shape) {
  out << "IrTensorShape(dims = ";
  printDims(out, shape.dims());
  out << " , dy_axes=";
  printJoined(out, shape.dynamicAxes());
  return out << ")";
}

void printDims(std::ostream& out, std::span<const uint32_t> values) { printJoined(out, values); }

bool hasDimOfOne(std::span<const uint32_t> dims) {
  return std::find(dims.begin(), dims.end(), 1u) != dims.end();
}

}  // namespace modeltools
