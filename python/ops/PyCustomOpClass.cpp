// Row of the op class of ops that a converter op package defines.
#include "python/ops/OpClassBinding.hpp"
#include "translator/CustomOp.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace custom_classes {

using namespace ops;

constexpr auto kCustomMethods =
    std::make_tuple(method("post_process_op", &CustomOp::postProcessOp));

constexpr auto kCustomProperties = std::make_tuple(
    prop<GetArray>("output_dims"), prop<GetStr, SetStr>("custom_type"),
    prop<GetStr, SetStr>("package_name"), prop<GetStr, SetStr>("converter_op_package_lib"));

constexpr OpClassRow kRows[] = {
    opClassRow<CustomOp, Bases<IrOp>, Inits<StandardInit>, kCustomMethods, kCustomProperties>(
        "CustomOp", "Class for representing a CustomOp"),
};

const OpClassFamily family(kRows);

}  // namespace custom_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
