// The comparisons of leading dimensions that the non-maximum-suppression validators share.
#pragma once

#include <cstdint>

#include "Operations/ValidationStatus.hpp"
#include "zil/ZilOpConfigRecords.hpp"

// The tensor's dims[0] against `first` and, when `both`, its dims[1] against `second`; the first
// difference logs "Incorrect <name> dimension at idx <i>. Expected <e> but got <f>.\n" and gives
// 3110.
ValidationStatus checkLeadingDimensions(uint32_t first, uint32_t second, const Zil_Tensor_t* tensor,
                                        const char* name, bool both);

// The tensor's dims[0] against in[0]'s batch and, when `withBoxes`, its dims[1] against in[0]'s
// box count; the first difference logs its mismatch message and gives 3110.
ValidationStatus checkBatchAndBoxCount(uint32_t batch, uint32_t boxes, const Zil_Tensor_t* tensor,
                                       bool withBoxes);
