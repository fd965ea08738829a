// Validators of the colour conversions "ArgbToRgb", "Nv12ToRgb" and "Nv21ToRgb".
#pragma once

#include "Operations/ValidationStatus.hpp"
#include "zil/ZilOpConfigRecords.hpp"

// The shared body of the two YUV conversions, from the Inputs section on (the op-type check is
// the caller's): a packed [N, L] frame per batch row to an [N, H, W, 3] image holding twice as
// many elements.
ValidationStatus validateYuvToRgbCommon(const Zil_OpConfig_t* opConfig);
