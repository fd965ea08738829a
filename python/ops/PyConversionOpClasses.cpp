// Rows of the conversion op classes: Cast, Convert, Quantize, Dequantize and Identity.
#include "ops/elementwise/ConversionOps.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace conversion_classes {

using namespace ops;

// Both flags are read and written as bools.
constexpr auto kConvertProperties = std::make_tuple(prop<GetBool, SetBool>("dynamic_input_data"),
                                                    prop<GetBool, SetBool>("dynamic_output_data"));

// The encoding of Quantize and Dequantize, read-only.
constexpr auto kEncodingProperties = std::make_tuple(
    prop<GetUint32>("bw"), prop<GetFloat>("min"), prop<GetFloat>("max"), prop<GetFloat>("scale"),
    prop<GetInt32>("offset"), prop<GetBool>("is_symmetric"));

// QuantizeOp and DequantizeOp share one property tuple; CastOp and IdentityOp bind no properties.
constexpr OpClassRow kRows[] = {
    opClassRow<CastOp, Bases<IrOp>, Inits<StandardInit>>("CastOp",
                                                         "Class for representing a CastOp"),
    opClassRow<ConvertOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kConvertProperties>(
        "ConvertOp", "Class for representing a ConvertOp"),
    opClassRow<DequantizeOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kEncodingProperties>(
        "DequantizeOp", "Class for representing a DequantizeOp"),
    opClassRow<IdentityOp, Bases<IrOp>, Inits<StandardInit>>(
        "IdentityOp", "Class for representing an IdentityOp"),
    opClassRow<QuantizeOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kEncodingProperties>(
        "QuantizeOp", "Class for representing a QuantizeOp"),
};

// Built from kRows during static initialisation of this translation unit.
const OpClassFamily family(kRows);

}  // namespace conversion_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
