// Rows of the reduction, selection and scatter op classes.
#include "ops/elementwise/ReduceOps.hpp"
#include "ops/elementwise/ScatterOps.hpp"
#include "ops/elementwise/SelectionOps.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace selection_classes {

using namespace ops;

// axes is read as an array but set from a list of unsigned 32-bit integers; reduce_type and
// keep_dims are read-only.
constexpr auto kReduceProperties = std::make_tuple(
    prop<GetStr>("reduce_type"), prop<GetArray, SetUint32List>("axes"), prop<GetBool>("keep_dims"));

// axis goes through the index getter and setter, as the axis properties of the shape op classes
// also do.
constexpr auto kOneHotProperties =
    std::make_tuple(prop<GetUint32, SetUint32>("depth"), prop<GetIndex, SetIndex>("axis"));

// Both are read-only here, while ScatterNDOp's reduction below has a setter.
constexpr auto kScatterElementsProperties =
    std::make_tuple(prop<GetIndex>("axis"), prop<GetUint32>("reduction"));

constexpr auto kScatterNdProperties = std::make_tuple(prop<GetUint32, SetUint32>("reduction"));

// Both have setters, unlike the read-only scatter-elements pair.
constexpr auto kTopKProperties =
    std::make_tuple(prop<GetUint32, SetUint32>("k"), prop<GetBool, SetBool>("largest"));

// NonZeroOp and SparseToDenseOp stop after their init list and get no methods or properties. Every
// other row passes kNoRows in the method slot ahead of its property list.
constexpr OpClassRow kRows[] = {
    opClassRow<NonZeroOp, Bases<IrOp>, Inits<StandardInit>>("NonZeroOp",
                                                            "Class for representing a NonZeroOp"),
    opClassRow<OneHotOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kOneHotProperties>(
        "OneHotOp", "Class for representing a OneHotOp"),
    opClassRow<ReduceOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kReduceProperties>(
        "ReduceOp", "Class for representing a ReduceOp"),
    opClassRow<ScatterElementsOp, Bases<IrOp>, Inits<StandardInit>, kNoRows,
               kScatterElementsProperties>("ScatterElementsOp",
                                           "Class for representing a ScatterElementsOp"),
    opClassRow<ScatterNDOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kScatterNdProperties>(
        "ScatterNDOp", "Class for representing a ScatterNDOp"),
    opClassRow<SparseToDenseOp, Bases<IrOp>, Inits<StandardInit>>(
        "SparseToDenseOp", "Class for representing a SparseToDenseOp"),
    opClassRow<TopKOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kTopKProperties>(
        "TopKOp", "Class for representing a TopKOp"),
};

// Built during static initialization from kRows, the table's only use in this file.
const OpClassFamily family(kRows);

}  // namespace selection_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
