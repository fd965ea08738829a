// Compile-time checks of the widths that the runtime records and the Python layer rely on.
#include "ir/IrEnums.hpp"

#include "zil/ZilTypes.hpp"

namespace modeltools {

static_assert(sizeof(Zil_DataType_t) == 4);
static_assert(sizeof(Zil_QuantizationEncoding_t) == 4);
static_assert(sizeof(AxisFormat) == 4);
static_assert(sizeof(IrTensorType) == 4);
static_assert(sizeof(InputType) == 1);
static_assert(sizeof(IrAttrUsageType) == 1);
static_assert(sizeof(TransformType) == 1);
static_assert(sizeof(ops::IrPaddingStrategies) == 1);
static_assert(sizeof(ops::IrOpAffinity) == 4);
static_assert(sizeof(QuantEncodingVersion) == 4);

}  // namespace modeltools
