// The pooling ops: a 1-D, a 2-D and a 3-D pool, each covering max, average and L2 pooling through
// the supplemental string attribute "pool_type". PoolOp holds the size arithmetic of a pooling
// window along one spatial axis and the data axis-format override.
//
// Arithmetic: extents, filters, paddings and strides are unsigned 32-bit values; lengths and
// paddings are computed from them exactly in integers and refused where they leave 32 bits. A
// stride of 0 is refused with std::invalid_argument.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ir/IrEnums.hpp"
#include "ops/IrOp.hpp"
#include "ops/OpClass.hpp"
#include "ops/conv/ExtentArithmetic.hpp"

namespace modeltools::ops {

class PoolOp : public IrOp {
 public:
  static constexpr const char* kPoolType = "pool_type";
  static constexpr const char* kFilterSize = "filter_size";
  static constexpr const char* kStride = "stride";
  static constexpr const char* kPadAmount = "pad_amount";
  static constexpr const char* kPaddingSizeStrategy = "padding_size_strategy";
  static constexpr const char* kRoundingMode = "rounding_mode";
  static constexpr const char* kCountPadForEdges = "count_pad_for_edges";
  static constexpr const char* kP = "p";
  static constexpr const char* kPoolMax2d = "PoolMax2d";
  static constexpr const char* kPoolAvg2d = "PoolAvg2d";
  static constexpr const char* kL2Pool2d = "L2Pool2d";
  static constexpr const char* kPoolMax3d = "PoolMax3d";
  static constexpr const char* kPoolAvg3d = "PoolAvg3d";

  // Checks nothing.
  PoolOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
         const std::string& type);

  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override = 0;
  // Input 0 gets the order's default format for its rank.
  void overrideDataAxisFormats(const AxisOrderPtr& axisOrder) override;

  // Pooled length of one axis (P = begin + end, X = input - filter + P): VALID ceil((X + 1) /
  // stride); the implicit same strategies ceil(input / stride), whatever the paddings and the
  // filter; EXPLICIT_RIGHTHANDED and EXPLICIT_FLOOR floor(X / stride) + 1; every other value
  // ceil(X / stride) + 1. When the last window would start beyond the border (stride * (out - 1)
  // - P >= input) a line goes to standard output and the length is one less. Computed exactly in
  // integers, so the length never exceeds X + 1; refused: a stride of 0, a filter wider than the
  // padded input under every strategy but the implicit same ones (std::invalid_argument) and a
  // length past 32 bits (std::overflow_error).
  static uint32_t calcOutputDim(uint32_t input, uint32_t filter, uint32_t padBegin, uint32_t padEnd,
                                uint32_t stride, IrPaddingStrategies strategy);
  // Whether calcOutputDim rounds the window count up under strategy: EXPLICIT (the default) and
  // every value that names no other rule. The runtime's pooling types read this as "rounding_mode".
  static bool roundsUp(IrPaddingStrategies strategy);
  // [begin, end]: for the implicit same strategies the split of the total padding filter +
  // stride * (output - 1) - input ([0, 0] when that is negative: the given pair plays no part);
  // the given pair otherwise. A half past 32 bits is refused with std::overflow_error.
  static std::vector<uint32_t> calc_pool_padding_size(uint32_t input, uint32_t output,
                                                      uint32_t stride, uint32_t filter,
                                                      IrPaddingStrategies strategy,
                                                      uint32_t padBegin, uint32_t padEnd);
  // The larger and the smaller half of the implicit same padding, the larger first when
  // largerFirst; [0, 0] when no padding is needed (the stride overshoots the window).
  static std::vector<uint32_t> calc_same_padding_size(uint32_t input, uint32_t filter,
                                                      uint32_t dilation, uint32_t stride,
                                                      bool largerFirst);

 protected:
  // The order in which OpClass builds its base.
  PoolOp(const std::string& name, const std::string& type,
         const std::shared_ptr<IrAttributes>& attrs);

  // The constructor's checks and defaults: "pool_type" present and supplemental; with
  // poolTypeRules "p" 2 for "L2Pool2d" and "count_pad_for_edges" required for "PoolAvg2d";
  // "filter_size", "stride", "pad_amount" required; "rounding_mode" 0 with roundingUsage, then
  // "padding_size_strategy" EXPLICIT (supplemental), EXPLICIT_FLOOR for "L2Pool2d".
  static void checkAndDefaultAttrs(IrAttributes& attrs, const char* messageName, bool poolTypeRules,
                                   IrAttrUsageType roundingUsage);
  // The output dims for S spatial axes (numOutputs copies); rewrites "pad_amount" as the
  // explicit UINT_32 paddings that give them (for "L2Pool2d", which takes no rounding mode,
  // rounding down). scalarWindow: "filter_size" and "stride" are UINT_32 scalars.
  std::vector<std::vector<uint32_t>> inferPoolShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs, uint32_t spatialAxes,
                                                     bool scalarWindow, const char* messageName);
  // calcOutputDim, whose refusals name the method and begin with context (the op and the axis).
  static uint32_t pooledLength(uint32_t input, uint32_t filter, uint32_t padBegin, uint32_t padEnd,
                               uint32_t stride, IrPaddingStrategies strategy, const char* method,
                               const ExtentOwner& context);
  // The first windowAxes "filter_size" values times the last three output extents, exact; a
  // count past 64 bits is refused with std::overflow_error "macs: <messageName> <name>: MAC
  // count does not fit in 64 bits.".
  uint64_t countMacs(const char* messageName, uint32_t windowAxes) const;
};

class Pool1dOp : public OpClass<Pool1dOp, PoolOp> {
 public:
  static constexpr const char* kType = "Pool1d";

  using OpClass::OpClass;
  static void checkAttributes(IrAttributes& attrs);
  // The last three output extents, whatever the pool type.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class Pool2dOp : public OpClass<Pool2dOp, PoolOp> {
 public:
  static constexpr const char* kType = "Pool";

  using OpClass::OpClass;
  static void checkAttributes(IrAttributes& attrs);
  // "PoolAvg2d": the window times the last three output extents; "L2Pool2d": the last three
  // output extents; any other pool type 0.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

class Pool3dOp : public OpClass<Pool3dOp, PoolOp> {
 public:
  static constexpr const char* kType = "Pool3d";

  using OpClass::OpClass;
  static void checkAttributes(IrAttributes& attrs);
  // "PoolAvg3d": the first two window extents times the last three output extents; any other
  // pool type 0.
  uint64_t macs(const AxisOrderPtr& axisOrder) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
};

}  // namespace modeltools::ops
