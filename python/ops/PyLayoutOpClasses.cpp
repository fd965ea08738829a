// Rows of the layout and shape op classes.
#include "ops/layout/ConcatOp.hpp"
#include "ops/layout/ReshapeOp.hpp"
#include "ops/layout/TransposeOp.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace layout_classes {

using namespace ops;

// "axis" is written as the op reads it, so it can be set before add_op canonicalises it.
constexpr auto kConcatProperties = std::make_tuple(prop<GetIndex, SetIndex>("axis"));

constexpr auto kReshapeMethods =
    std::make_tuple(method("calculate_shape", &ReshapeOp::calculateShape));
constexpr auto kReshapeProperties = std::make_tuple(prop<GetInt32Array, SetTensor>("shape"));

constexpr auto kTransposeProperties = std::make_tuple(
    prop<GetUintList, SetUint32List>(PropertySpec{.name = "perm", .tensorName = "basic_order"}));

constexpr OpClassRow kRows[] = {
    opClassRow<ConcatOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kConcatProperties>(
        "ConcatOp", "Class for representing a ConcatOp"),
    opClassRow<ReshapeOp, Bases<IrOp>, Inits<StandardInit>, kReshapeMethods, kReshapeProperties>(
        "ReshapeOp", "Class for representing a ReshapeOp"),
    opClassRow<TransposeOp, Bases<IrOp>,
               Inits<StandardInit, InitFrom<const std::string&, const std::vector<uint32_t>&>>,
               kNoRows, kTransposeProperties>("TransposeOp",
                                              "Class for representing a TransposeOp"),
};

const OpClassFamily family(kRows);

}  // namespace layout_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
