// Rows of the element-wise op classes.
#include "ops/elementwise/ElementWiseMuxOp.hpp"
#include "ops/elementwise/ElementwiseBinaryOp.hpp"
#include "ops/elementwise/ElementwiseTernaryOp.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace elementwise_classes {

using namespace ops;

// eltwise_type is getter-only. operation is a settable uint32 whose
// ZIL_OP_ELEMENT_WISE_BINARY_OPERATION_* codes in kOrder run from 0 to 19, with FMOD at 5 between
// FLOOR_DIV and GREATER.
constexpr auto kBinaryProperties =
    std::make_tuple(prop<GetStr>("eltwise_type"), prop<GetUint32, SetUint32>("operation"));

// ElementwiseTernaryOp exposes only a getter for eltwise_type.
constexpr auto kTernaryProperties = std::make_tuple(prop<GetStr>("eltwise_type"));

// ElementWiseMuxOp passes no method or property list.
constexpr OpClassRow kRows[] = {
    opClassRow<ElementWiseMuxOp, Bases<IrOp>, Inits<StandardInit>>(
        "ElementWiseMuxOp", "Class for representing an ElementWiseMuxOp"),
    opClassRow<ElementwiseBinaryOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kBinaryProperties>(
        "ElementwiseBinaryOp", "Class for representing a ElementwiseBinaryOp"),
    opClassRow<ElementwiseTernaryOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kTernaryProperties>(
        "ElementwiseTernaryOp", "Class for representing a ElementwiseTernaryOp"),
};

// Registers these three rows with the shared family list at static initialization.
const OpClassFamily family(kRows);

}  // namespace elementwise_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
