// Rows of the pooling op classes. Their properties take the base PoolOp as receiver.
#include <cstdint>
#include <vector>

#include "ops/conv/PoolOps.hpp"
#include "python/graph/PyIrGraphFunctions.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace pool_classes {

using namespace ops;

// The border notice goes through Python's stdout.
uint32_t calcPoolOutputDim(uint32_t input, uint32_t filter, uint32_t padBegin, uint32_t padEnd,
                           uint32_t stride, IrPaddingStrategies strategy) {
  // The guard lives until the function returns, so Python's stdout receives whatever calcOutputDim
  // prints during this one call; the other two methods are bound straight to PoolOp and get no
  // redirection.
  const StdoutToPython redirect;
  return PoolOp::calcOutputDim(input, filter, padBegin, padEnd, stride, strategy);
}

// calc_pool_output_dim is bound to the wrapper above, not to PoolOp::calcOutputDim, so that the
// redirect applies.
constexpr auto kPoolMethods =
    std::make_tuple(method("calc_same_padding_size", &PoolOp::calc_same_padding_size),
                    method("calc_pool_output_dim", &calcPoolOutputDim),
                    method("calc_pool_padding_size", &PoolOp::calc_pool_padding_size));

// Read as an enum but set from an 8-bit unsigned integer. It is the only settable pooling
// property, since every entry of the three lists below has a getter alone.
constexpr auto kPoolProperties = std::make_tuple(prop<GetEnum, SetUint8>("padding_size_strategy"));

constexpr auto kPool1dProperties =
    std::make_tuple(prop<GetUint32>("filter_size"), prop<GetUint32>("stride"),
                    prop<GetArray>("pad_amount"), prop<GetBool>("count_pad_for_edges"),
                    prop<GetStr>("pool_type"), prop<GetUint32>("rounding_mode"));

// Unlike the 1d list, filter_size and stride are read as arrays here, and this list alone adds p.
constexpr auto kPool2dProperties = std::make_tuple(
    prop<GetArray>("filter_size"), prop<GetArray>("stride"), prop<GetArray>("pad_amount"),
    prop<GetBool>("count_pad_for_edges"), prop<GetStr>("pool_type"),
    prop<GetUint32>("rounding_mode"), prop<GetUint32>("p"));

constexpr auto kPool3dProperties =
    std::make_tuple(prop<GetArray>("filter_size"), prop<GetArray>("stride"),
                    prop<GetArray>("pad_amount"), prop<GetBool>("count_pad_for_edges"),
                    prop<GetStr>("pool_type"), prop<GetUint32>("rounding_mode"));

// Only the base row takes NoInit and the methods. Each variant takes StandardInit, names the chain
// up to IrOp in Bases, and fills the method slot with kNoRows so that its properties can follow.
constexpr OpClassRow kRows[] = {
    opClassRow<PoolOp, Bases<IrOp>, NoInit, kPoolMethods, kPoolProperties>(
        "PoolOp", "Class for representing a PoolOp"),
    opClassRow<Pool1dOp, Bases<PoolOp, IrOp>, Inits<StandardInit>, kNoRows, kPool1dProperties,
               PoolOp>("Pool1dOp", "Class for representing Pool1dOp"),
    opClassRow<Pool2dOp, Bases<PoolOp, IrOp>, Inits<StandardInit>, kNoRows, kPool2dProperties,
               PoolOp>("Pool2dOp", "Class for representing Pool2dOp"),
    opClassRow<Pool3dOp, Bases<PoolOp, IrOp>, Inits<StandardInit>, kNoRows, kPool3dProperties,
               PoolOp>("Pool3dOp", "Class for representing Pool3dOp"),
};

// Built during static initialization from kRows, the table's only use here; the anonymous
// namespace keeps the name family private to this file.
const OpClassFamily family(kRows);

}  // namespace pool_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
