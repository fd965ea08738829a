// Rows of the image-sampling and patch op classes. ColorTransformOp has no Python class.
#include "ops/detection/ImageSamplingOps.hpp"
#include "ops/detection/PatchOps.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace vision_classes {

using namespace ops;

// resize_dims is read-only; the interpolation mode and extrapolation value have setters.
constexpr auto kCropAndResizeProperties =
    std::make_tuple(prop<GetArray>("resize_dims"), prop<GetUint32, SetUint32>("interpolation_mode"),
                    prop<GetFloat, SetFloat>("extrapolation_value"));

// All are read-only: size through GetUintList rather than the array getter, centered through
// GetBoolAsInt, and noise as a signed 32-bit integer.
constexpr auto kExtractGlimpseProperties =
    std::make_tuple(prop<GetUintList>("size"), prop<GetBoolAsInt>("centered"),
                    prop<GetBool>("normalized"), prop<GetInt32>("noise"));

// All are read-only: size, stride and rate as arrays, and padding as one unsigned 32-bit value.
constexpr auto kExtractPatchesProperties =
    std::make_tuple(prop<GetArray>("size"), prop<GetArray>("stride"), prop<GetArray>("rate"),
                    prop<GetUint32>("padding"));

// All three have setters: a flag and two unsigned 32-bit modes.
constexpr auto kGridSampleProperties =
    std::make_tuple(prop<GetBool, SetBool>("align_corners"), prop<GetUint32, SetUint32>("mode"),
                    prop<GetUint32, SetUint32>("padding_mode"));

// A single settable mode, the only property of ImageProjectionTransformOp.
constexpr auto kImageProjectionTransformProperties =
    std::make_tuple(prop<GetUint32, SetUint32>("interpolation_mode"));

// Each row takes IrOp as sole base, StandardInit, kNoRows for methods and its own property list.
constexpr OpClassRow kRows[] = {
    opClassRow<CropAndResizeOp, Bases<IrOp>, Inits<StandardInit>, kNoRows,
               kCropAndResizeProperties>("CropAndResizeOp",
                                         "Class for representing a CropAndResizeOp"),
    opClassRow<ExtractGlimpseOp, Bases<IrOp>, Inits<StandardInit>, kNoRows,
               kExtractGlimpseProperties>("ExtractGlimpseOp",
                                          "Class for representing a ExtractGlimpseOp"),
    opClassRow<ExtractPatchesOp, Bases<IrOp>, Inits<StandardInit>, kNoRows,
               kExtractPatchesProperties>("ExtractPatchesOp",
                                          "Class for representing a ExtractPatchesOp"),
    opClassRow<GridSampleOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kGridSampleProperties>(
        "GridSampleOp", "Class for representing a GridSampleOp"),
    opClassRow<ImageProjectionTransformOp, Bases<IrOp>, Inits<StandardInit>, kNoRows,
               kImageProjectionTransformProperties>(
        "ImageProjectionTransformOp", "Class for representing a ImageProjectionTransformOp"),
};

// Built during static initialization from kRows, the table's only use in this file.
const OpClassFamily family(kRows);

}  // namespace vision_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
