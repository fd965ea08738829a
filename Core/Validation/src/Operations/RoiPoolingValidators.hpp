// The shared body of the region-of-interest pooling validators ("RoiAlign", "RoiPooling").
#pragma once

#include "Operations/ValidationStatus.hpp"
#include "zil/ZilOpConfigRecords.hpp"

// Inputs (features [N, H, W, F], regions [R, 4], their batch indices [R]), the common param
// "img_size_ratio" with the op type's param count, and the pooled output [R, h, w, F]. No op-type
// check and no found-params check: the callers make them.
ValidationStatus validateRoiCommon(const Zil_OpConfig_t* opConfig);
