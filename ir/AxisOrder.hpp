// Conversion of extents and shapes between a framework's layout and the IR's spatial-first
// layout, and the permute orders that do it.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "ir/IrEnums.hpp"
#include "ir/IrTensorShape.hpp"

namespace modeltools {

// Permute orders: output axis i takes input axis order[i]. They are compile-time constants, so
// static initialisers of any translation unit may read them.
using PermuteOrder = std::span<const uint32_t>;

inline constexpr std::array<uint32_t, 5> NCDHW_TO_NDHWC{0, 2, 3, 4, 1};
inline constexpr std::array<uint32_t, 5> NDHWC_TO_NCDHW{0, 4, 1, 2, 3};
inline constexpr std::array<uint32_t, 4> NCHW_TO_NHWC{0, 2, 3, 1};
inline constexpr std::array<uint32_t, 4> NHWC_TO_NCHW{0, 3, 1, 2};
inline constexpr std::array<uint32_t, 3> NCF_TO_NFC{0, 2, 1};
inline constexpr std::array<uint32_t, 3> NFC_TO_NCF{0, 2, 1};
inline constexpr std::array<uint32_t, 3> TNF_TO_NTF{1, 0, 2};
inline constexpr std::array<uint32_t, 3> NTF_TO_TNF{1, 0, 2};
inline constexpr std::array<uint32_t, 1> IDENTITY_1D{0};
inline constexpr std::array<uint32_t, 2> IDENTITY_2D{0, 1};
inline constexpr std::array<uint32_t, 5> IODHW_TO_DHWIO{2, 3, 4, 0, 1};
inline constexpr std::array<uint32_t, 5> DHWIO_TO_IODHW{3, 4, 0, 1, 2};
inline constexpr std::array<uint32_t, 5> OIDHW_TO_DHWIO{2, 3, 4, 1, 0};
inline constexpr std::array<uint32_t, 5> DHWIO_TO_OIDHW{4, 3, 0, 1, 2};
inline constexpr std::array<uint32_t, 4> IOHW_TO_HWIO{2, 3, 0, 1};
inline constexpr std::array<uint32_t, 4> HWIO_TO_IOHW{2, 3, 0, 1};
inline constexpr std::array<uint32_t, 4> OIHW_TO_HWIO{2, 3, 1, 0};
inline constexpr std::array<uint32_t, 4> HWIO_TO_OIHW{3, 2, 0, 1};
inline constexpr std::array<uint32_t, 3> IOF_TO_FIO{2, 0, 1};
inline constexpr std::array<uint32_t, 3> OIF_TO_FIO{2, 1, 0};

// Indexed by rank - 1, for ranks 1 to 5.
inline constexpr std::array<PermuteOrder, 5> CHANNEL_LAST_TO_FIRST{
    IDENTITY_1D, IDENTITY_2D, NFC_TO_NCF, NHWC_TO_NCHW, NDHWC_TO_NCDHW};
inline constexpr std::array<PermuteOrder, 5> CHANNEL_FIRST_TO_LAST{
    IDENTITY_1D, IDENTITY_2D, NCF_TO_NFC, NCHW_TO_NHWC, NCDHW_TO_NDHWC};

// A new sequence whose entry i is dims[order[i]]; an element of order that is not below the
// length of dims is rejected with std::invalid_argument.
std::vector<uint32_t> permuteByOrder(const std::vector<uint32_t>& dims, PermuteOrder order);
inline std::vector<uint32_t> permuteByOrder(const std::vector<uint32_t>& dims,
                                            std::initializer_list<uint32_t> order) {
  return permuteByOrder(dims, PermuteOrder(order.begin(), order.size()));
}

// How a graph's source framework lays out tensors, and how to convert to and from the IR's
// layout. Every operation returns a new value; failures throw std::invalid_argument.
class AxisOrder {
 public:
  virtual ~AxisOrder();

  // Data extents of rank 3 to 5 in the IR's spatial-first order.
  virtual std::vector<uint32_t> extractSpatialDims(const std::vector<uint32_t>& dims) const = 0;
  // Rank-3 sequence extents in the IR's NTF order.
  virtual std::vector<uint32_t> extractTimeSeriesDims(const std::vector<uint32_t>& dims) const = 0;
  // Convolution weights of rank 3 to 5 in the IR's weight order (FIO, HWIO, DHWIO).
  virtual std::vector<uint32_t> extractConvWeightsDims(const std::vector<uint32_t>& dims) const = 0;
  // Rank-2 fully-connected weights in the IR's order.
  virtual std::vector<uint32_t> extractFcWeightsDims(const std::vector<uint32_t>& dims) const = 0;
  // Transposed-convolution weights of rank 3 to 5 in the IR's weight order.
  virtual std::vector<uint32_t> extractTransposeConvWeightsDims(
      const std::vector<uint32_t>& dims) const = 0;

  // The given extents in this order's layout of the same rank.
  virtual std::vector<uint32_t> formatNfcDims(uint32_t n, uint32_t f, uint32_t c) const = 0;
  virtual std::vector<uint32_t> formatNhwcDims(uint32_t n, uint32_t h, uint32_t w,
                                               uint32_t c) const = 0;
  virtual std::vector<uint32_t> formatNdhwcDims(uint32_t n, uint32_t d, uint32_t h, uint32_t w,
                                                uint32_t c) const = 0;
  virtual std::vector<uint32_t> formatNtfDims(uint32_t n, uint32_t t, uint32_t f) const = 0;

  // Layouts of data and weight tensors of a rank in this order.
  virtual AxisFormat getDefaultAxisFormat(uint32_t rank, bool timeSeries) const = 0;
  virtual AxisFormat getConvWeightsAxisFormat(uint32_t rank) const = 0;
  virtual AxisFormat getTransposeConvWeightsAxisFormat(uint32_t rank) const = 0;

  // Reorder extents or shapes between the IR's layout and this order's. The format and the
  // weight flags select the order; both flags together are rejected.
  virtual std::vector<uint32_t> permuteDimsFromIr(const std::vector<uint32_t>& dims,
                                                  AxisFormat format, bool convWeights,
                                                  bool deconvWeights) const = 0;
  virtual std::vector<uint32_t> permuteDimsToIr(const std::vector<uint32_t>& dims,
                                                AxisFormat format, bool convWeights,
                                                bool deconvWeights) const = 0;
  virtual IrTensorShape permuteShapeFromIr(const IrTensorShape& shape, AxisFormat format,
                                           bool convWeights, bool deconvWeights) const = 0;
  virtual IrTensorShape permuteShapeToIr(const IrTensorShape& shape, AxisFormat format,
                                         bool convWeights, bool deconvWeights) const = 0;
};

}  // namespace modeltools
