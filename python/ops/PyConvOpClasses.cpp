// Rows of the convolution op classes.
#include "ops/conv/Conv1dOps.hpp"
#include "ops/conv/Conv2dOps.hpp"
#include "ops/conv/Conv3dOps.hpp"
#include "ops/conv/ConvOp.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace conv_classes {

using namespace ops;

// Bound on the ConvOp row only; the Conv rows below list ConvOp among their bases.
constexpr auto kConvMethods =
    std::make_tuple(method("calc_conv_output_dim", &ConvOp::calc_conv_output_dim),
                    method("calc_conv_padding_size", &ConvOp::calc_conv_padding_size),
                    method("calc_same_padding_size", &ConvOp::calc_same_padding_size));

// stride, pad_amount and dilation are read-only arrays; padding_size_strategy is read and written
// as a uint8 enum byte.
constexpr auto kConv1dProperties = std::make_tuple(
    prop<GetArray>("stride"), prop<GetArray>("pad_amount"), prop<GetUint32>("group"),
    prop<GetArray>("dilation"), prop<GetEnum, SetEnum>("padding_size_strategy"),
    prop<GetStr, SetStr>("bias_op_name"));

// As Conv1d, plus gamma, beta and reuse_sparse_indices.
constexpr auto kConv2dProperties = std::make_tuple(
    prop<GetArray>("stride"), prop<GetArray>("pad_amount"), prop<GetUint32>("group"),
    prop<GetArray>("dilation"), prop<GetEnum, SetEnum>("padding_size_strategy"),
    prop<GetArray>("gamma"), prop<GetArray>("beta"), prop<GetBool>("reuse_sparse_indices"),
    prop<GetStr, SetStr>("bias_op_name"));

// Depthwise rows have no group property.
constexpr auto kDepthwiseConv1dProperties = std::make_tuple(
    prop<GetArray>("stride"), prop<GetArray>("pad_amount"), prop<GetArray>("dilation"),
    prop<GetEnum, SetEnum>("padding_size_strategy"), prop<GetStr, SetStr>("bias_op_name"));

// As DepthwiseConv1d, plus gamma and beta.
constexpr auto kDepthwiseConv2dProperties = std::make_tuple(
    prop<GetArray>("stride"), prop<GetArray>("pad_amount"), prop<GetArray>("dilation"),
    prop<GetEnum, SetEnum>("padding_size_strategy"), prop<GetArray>("gamma"),
    prop<GetArray>("beta"), prop<GetStr, SetStr>("bias_op_name"));

// "indicies" is the key's own spelling.
constexpr auto kConv3dProperties = std::make_tuple(
    prop<GetArray>("stride"), prop<GetArray>("pad_amount"), prop<GetUint32>("group"),
    prop<GetArray>("dilation"), prop<GetEnum, SetEnum>("padding_size_strategy"),
    prop<GetBool>("reuse_sparse_indicies"), prop<GetStr>("bias_op_name"));

// ConvOp and the three Base rows use NoInit, so Python gets no constructor for them; each Bases
// list names every ancestor down to IrOp.
constexpr OpClassRow kRows[] = {
    opClassRow<ConvOp, Bases<IrOp>, NoInit, kConvMethods>("ConvOp",
                                                          "Class for representing a ConvOp"),
    opClassRow<BaseConv1dOp, Bases<ConvOp, IrOp>, NoInit>("BaseConv1dOp",
                                                          "Class for representing BaseConv1dOp"),
    opClassRow<BaseConv2dOp, Bases<ConvOp, IrOp>, NoInit>("BaseConv2dOp",
                                                          "Class for representing BaseConv2dOp"),
    opClassRow<BaseConv3dOp, Bases<ConvOp, IrOp>, NoInit>("BaseConv3dOp",
                                                          "Class for representing BaseConv3dOp"),
    opClassRow<Conv1dOp, Bases<BaseConv1dOp, ConvOp, IrOp>, Inits<StandardInit>, kNoRows,
               kConv1dProperties>("Conv1dOp", "Class for representing Conv1dOp"),
    opClassRow<Conv2dOp, Bases<BaseConv2dOp, ConvOp, IrOp>, Inits<StandardInit>, kNoRows,
               kConv2dProperties>("Conv2dOp", "Class for representing Conv2dOp"),
    opClassRow<DepthwiseConv1dOp, Bases<BaseConv1dOp, ConvOp, IrOp>, Inits<StandardInit>, kNoRows,
               kDepthwiseConv1dProperties>("DepthwiseConv1dOp",
                                           "Class for representing DepthwiseConv1dOp"),
    opClassRow<DepthwiseConv2dOp, Bases<BaseConv2dOp, ConvOp, IrOp>, Inits<StandardInit>, kNoRows,
               kDepthwiseConv2dProperties>("DepthwiseConv2dOp",
                                           "Class for representing DepthwiseConv2dOp"),
    opClassRow<Conv3dOp, Bases<BaseConv3dOp, ConvOp, IrOp>, Inits<StandardInit>, kNoRows,
               kConv3dProperties>("Conv3dOp", "Class for representing Conv3dOp"),
};

// Built from kRows during static initialisation of this translation unit.
const OpClassFamily family(kRows);

}  // namespace conv_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
