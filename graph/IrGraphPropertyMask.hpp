// Bits of a graph's property mask; bit n is 1 << IrGraphProperty n.
#pragma once

#include <cstdint>

namespace modeltools {

enum IrGraphPropertyMask : uint32_t {
  IR_GRAPH_PROPERTY_MASK_UPDATABLE = 1,                     // the graph has updateable tensors
  IR_GRAPH_PROPERTY_MASK_ADAPTER_ONLY_QUANT_UPDATABLE = 2,  // only adapter encodings update
  IR_GRAPH_PROPERTY_MASK_NO_QUANT_UPDATABLE = 4,            // no encoding is updateable
  IR_GRAPH_PROPERTY_MASK_FLOAT_ONLY_QUANT_UPDATABLE = 8     // only float branches update
};

}  // namespace modeltools
