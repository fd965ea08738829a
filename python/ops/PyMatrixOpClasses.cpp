// Rows of the matrix op classes.
#include "ops/matrix/InverseOp.hpp"
#include "ops/matrix/MatMulOp.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace matrix_classes {

using namespace ops;

// Both transpose flags are getter-only bools.
constexpr auto kMatMulProperties =
    std::make_tuple(prop<GetBool>("transpose_in0"), prop<GetBool>("transpose_in1"));

// InverseOp passes no property list.
constexpr OpClassRow kRows[] = {
    opClassRow<InverseOp, Bases<IrOp>, Inits<StandardInit>>("InverseOp",
                                                            "Class for representing an InverseOp"),
    opClassRow<MatMulOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kMatMulProperties>(
        "MatMulOp", "Class for representing a MatMulOp"),
};

// Registers these two rows with the shared family list at static initialization.
const OpClassFamily family(kRows);

}  // namespace matrix_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
