// Validators of the recurrent op types "Gru" and "Lstm".
#pragma once

#include <cstdint>

// Whether an "Lstm" op config may have that many inputs (10 to 25).
bool isValidLstmInputCount(uint32_t count);
