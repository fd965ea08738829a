// Rows of the transposed-convolution op classes and of FullyConnectedOp.
#include "ops/conv/FullyConnectedOp.hpp"
#include "ops/conv/TransposeConvOp.hpp"
#include "ops/conv/TransposeConvOps.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace transposeconv_classes {

using namespace ops;

// Given only to TransposeConvOp; the 1d, 2d and 3d classes list it in Bases and add no methods of
// their own.
constexpr auto kTransposeConvMethods =
    std::make_tuple(method("calc_padding_size", &TransposeConvOp::calc_padding_size),
                    method("calc_same_padding_size", &TransposeConvOp::calc_same_padding_size));

// Shared by TransposeConv1dOp and TransposeConv2dOp. padding_size_strategy is the only entry with
// a setter and takes an enum, whereas PoolOp's setter takes an 8-bit integer.
constexpr auto kTransposeConvProperties = std::make_tuple(
    prop<GetArray>("stride"), prop<GetArray>("pad_amount"), prop<GetUint32>("group"),
    prop<GetArray>("output_padding"), prop<GetStr>("bias_op_name"), prop<GetArray>("output_size"),
    prop<GetEnum, SetEnum>("padding_size_strategy"));

// The shared list with dilation added after pad_amount; again only padding_size_strategy can be
// set.
constexpr auto kTransposeConv3dProperties = std::make_tuple(
    prop<GetArray>("stride"), prop<GetArray>("pad_amount"), prop<GetArray>("dilation"),
    prop<GetUint32>("group"), prop<GetArray>("output_padding"), prop<GetStr>("bias_op_name"),
    prop<GetArray>("output_size"), prop<GetEnum, SetEnum>("padding_size_strategy"));

// transpose_b and output_shape can be set, output_shape from a tensor; the other three are
// read-only.
constexpr auto kFullyConnectedProperties = std::make_tuple(
    prop<GetBool>("keep_dims"), prop<GetBool>("transpose_a"), prop<GetBool, SetBool>("transpose_b"),
    prop<GetStr>("bias_op_name"), prop<GetArray, SetTensor>("output_shape"));

// TransposeConvOp and the three Base* rows take NoInit and list no properties; only the concrete
// 1d, 2d and 3d rows get StandardInit and properties. The Bases of each concrete row run from the
// matching Base* class through TransposeConvOp to IrOp.
constexpr OpClassRow kRows[] = {
    opClassRow<FullyConnectedOp, Bases<IrOp>, Inits<StandardInit>, kNoRows,
               kFullyConnectedProperties>("FullyConnectedOp",
                                          "Class for representing a FullyConnectedOp"),
    opClassRow<TransposeConvOp, Bases<IrOp>, NoInit, kTransposeConvMethods>(
        "TransposeConvOp", "Class for representing a TransposeConvOp"),
    opClassRow<BaseTransposeConv1dOp, Bases<TransposeConvOp, IrOp>, NoInit>(
        "BaseTransposeConv1dOp", "Class for representing BaseTransposeConv1dOp"),
    opClassRow<BaseTransposeConv2dOp, Bases<TransposeConvOp, IrOp>, NoInit>(
        "BaseTransposeConv2dOp", "Class for representing BaseTransposeConv2dOp"),
    opClassRow<BaseTransposeConv3dOp, Bases<TransposeConvOp, IrOp>, NoInit>(
        "BaseTransposeConv3dOp", "Class for representing BaseTransposeConv3dOp"),
    opClassRow<TransposeConv1dOp, Bases<BaseTransposeConv1dOp, TransposeConvOp, IrOp>,
               Inits<StandardInit>, kNoRows, kTransposeConvProperties>(
        "TransposeConv1dOp", "Class for representing TransposeConv1dOp"),
    opClassRow<TransposeConv2dOp, Bases<BaseTransposeConv2dOp, TransposeConvOp, IrOp>,
               Inits<StandardInit>, kNoRows, kTransposeConvProperties>(
        "TransposeConv2dOp", "Class for representing TransposeConv2dOp"),
    opClassRow<TransposeConv3dOp, Bases<BaseTransposeConv3dOp, TransposeConvOp, IrOp>,
               Inits<StandardInit>, kNoRows, kTransposeConv3dProperties>(
        "TransposeConv3dOp", "Class for representing TransposeConv3dOp"),
};

// Built during static initialization from kRows; the anonymous namespace keeps this family from
// clashing with the family objects of the other op-class files.
const OpClassFamily family(kRows);

}  // namespace transposeconv_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
