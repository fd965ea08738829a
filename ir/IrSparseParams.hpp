// A tensor's sparse-layout description.
#pragma once

#include <cstdint>

#include "zil/ZilTypes.hpp"

namespace modeltools {

// Parameters of the hybrid COO sparse layout.
struct IrSparseHybridCooInfo {
  uint32_t numSpecifiedElements = 1;
  uint32_t numSparseDimensions = 1;

  IrSparseHybridCooInfo() = default;
  IrSparseHybridCooInfo(uint32_t numSpecifiedElements, uint32_t numSparseDimensions)
      : numSpecifiedElements(numSpecifiedElements), numSparseDimensions(numSparseDimensions) {}
};

struct IrSparseParamsInfo {
  Zil_SparseLayoutType_t layout = ZIL_SPARSE_LAYOUT_UNDEFINED;
  IrSparseHybridCooInfo cooInfo;

  IrSparseParamsInfo() = default;
  // A hybrid COO layout with the given parameters.
  explicit IrSparseParamsInfo(const IrSparseHybridCooInfo& coo)
      : layout(ZIL_SPARSE_LAYOUT_HYBRID_COO), cooInfo(coo) {}
};

}  // namespace modeltools
