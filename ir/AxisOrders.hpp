// The axis orders of the source frameworks: spatial-first ones, whose layout is the IR's, and
// spatial-last (channel-first) ones, which convert through the permute orders.
#pragma once

#include "ir/AxisOrder.hpp"

namespace modeltools {

// Frameworks that lay out tensors as the IR does (NHWC, NDHWC, NFC, NTF; HWIO, DHWIO, FIO
// weights): the reorderings only check the rank and return a copy.
class SpatialFirstAxisOrder : public AxisOrder {
 public:
  ~SpatialFirstAxisOrder() override = default;

  // Each extract method checks the rank and returns its input unchanged. Spatial dims and both
  // kinds of conv weights need rank 3 to 5, a time series exactly 3, and fully-connected weights
  // exactly 2.
  std::vector<uint32_t> extractSpatialDims(const std::vector<uint32_t>& dims) const override;
  std::vector<uint32_t> extractTimeSeriesDims(const std::vector<uint32_t>& dims) const override;
  std::vector<uint32_t> extractConvWeightsDims(const std::vector<uint32_t>& dims) const override;
  std::vector<uint32_t> extractFcWeightsDims(const std::vector<uint32_t>& dims) const override;
  std::vector<uint32_t> extractTransposeConvWeightsDims(
      const std::vector<uint32_t>& dims) const override;

  // The format methods return their arguments in the order named, which is already the IR's
  // layout.
  std::vector<uint32_t> formatNfcDims(uint32_t n, uint32_t f, uint32_t c) const override;
  std::vector<uint32_t> formatNhwcDims(uint32_t n, uint32_t h, uint32_t w,
                                       uint32_t c) const override;
  std::vector<uint32_t> formatNdhwcDims(uint32_t n, uint32_t d, uint32_t h, uint32_t w,
                                        uint32_t c) const override;
  std::vector<uint32_t> formatNtfDims(uint32_t n, uint32_t t, uint32_t f) const override;

  // Rank 1 gives ANY, rank 2 NF, rank 3 NFC or NTF, rank 4 NHWC, rank 5 NDHWC, and any other rank
  // NONTRIVIAL. Weights of ranks 3 to 5 are FIO, HWIO and DHWIO.
  AxisFormat getDefaultAxisFormat(uint32_t rank, bool timeSeries) const override;
  AxisFormat getConvWeightsAxisFormat(uint32_t rank) const override;
  AxisFormat getTransposeConvWeightsAxisFormat(uint32_t rank) const override;

  // The format is ignored. Inputs come back unchanged, and setting both weight flags at once
  // throws.
  std::vector<uint32_t> permuteDimsFromIr(const std::vector<uint32_t>& dims, AxisFormat format,
                                          bool convWeights, bool deconvWeights) const override;
  std::vector<uint32_t> permuteDimsToIr(const std::vector<uint32_t>& dims, AxisFormat format,
                                        bool convWeights, bool deconvWeights) const override;
  IrTensorShape permuteShapeFromIr(const IrTensorShape& shape, AxisFormat format, bool convWeights,
                                   bool deconvWeights) const override;
  IrTensorShape permuteShapeToIr(const IrTensorShape& shape, AxisFormat format, bool convWeights,
                                 bool deconvWeights) const override;
};

// Adds no behaviour; every method is the spatial-first one.
class TfAxisOrder : public SpatialFirstAxisOrder {
 public:
  ~TfAxisOrder() override = default;
};

// The graph's default axis order.
class IrAxisOrder : public SpatialFirstAxisOrder {
 public:
  // Since it is spatial-first, IR extents and shapes pass through its reorderings unchanged.
  ~IrAxisOrder() override = default;
};

// Channel-first frameworks (NCHW, NCDHW, NCF, TNF; OIHW / IOHW style weights).
class SpatialLastAxisOrder : public AxisOrder {
 public:
  ~SpatialLastAxisOrder() override = default;

  std::vector<uint32_t> extractSpatialDims(const std::vector<uint32_t>& dims) const override;
  std::vector<uint32_t> extractTimeSeriesDims(const std::vector<uint32_t>& dims) const override;
  std::vector<uint32_t> extractConvWeightsDims(const std::vector<uint32_t>& dims) const override;
  std::vector<uint32_t> extractFcWeightsDims(const std::vector<uint32_t>& dims) const override;
  std::vector<uint32_t> extractTransposeConvWeightsDims(
      const std::vector<uint32_t>& dims) const override;

  // The channel goes right after the batch, and NTF becomes {t, n, f}. For example,
  // formatNhwcDims(1, 224, 224, 3) returns {1, 3, 224, 224}.
  std::vector<uint32_t> formatNfcDims(uint32_t n, uint32_t f, uint32_t c) const override;
  std::vector<uint32_t> formatNhwcDims(uint32_t n, uint32_t h, uint32_t w,
                                       uint32_t c) const override;
  std::vector<uint32_t> formatNdhwcDims(uint32_t n, uint32_t d, uint32_t h, uint32_t w,
                                        uint32_t c) const override;
  std::vector<uint32_t> formatNtfDims(uint32_t n, uint32_t t, uint32_t f) const override;

  // Rank 3 gives NCF, or TNF for a time series; rank 4 gives NCHW and rank 5 NCDHW. Conv weights
  // are OIF, OIHW and OIDHW, and transpose-conv weights IOF, IOHW and IODHW.
  AxisFormat getDefaultAxisFormat(uint32_t rank, bool timeSeries) const override;
  AxisFormat getConvWeightsAxisFormat(uint32_t rank) const override;
  AxisFormat getTransposeConvWeightsAxisFormat(uint32_t rank) const override;

  // Rank-0 extents and shapes come back unchanged; ranks above 5 need a weight or time-series
  // format. The order's length must match the rank.
  std::vector<uint32_t> permuteDimsFromIr(const std::vector<uint32_t>& dims, AxisFormat format,
                                          bool convWeights, bool deconvWeights) const override;
  std::vector<uint32_t> permuteDimsToIr(const std::vector<uint32_t>& dims, AxisFormat format,
                                        bool convWeights, bool deconvWeights) const override;
  // Shapes get the same order choice as extents, but their length is not checked against the rank
  // here.
  IrTensorShape permuteShapeFromIr(const IrTensorShape& shape, AxisFormat format, bool convWeights,
                                   bool deconvWeights) const override;
  IrTensorShape permuteShapeToIr(const IrTensorShape& shape, AxisFormat format, bool convWeights,
                                 bool deconvWeights) const override;
};

// Inherits every spatial-last method unchanged.
class CaffeAxisOrder : public SpatialLastAxisOrder {
 public:
  ~CaffeAxisOrder() override = default;
};

// Inherits every spatial-last method unchanged.
class OnnxAxisOrder : public SpatialLastAxisOrder {
 public:
  ~OnnxAxisOrder() override = default;
};

}  // namespace modeltools
