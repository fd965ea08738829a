// PyGraphHelper: registration of the output-shape inference and canonicalisation methods.
#include <pybind11/stl.h>

#include <memory>

#include "ir/AxisOrder.hpp"
#include "python/converter/PyGraphHelper.hpp"
#include "python/converter/PyGraphHelperClass.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

using Shapes = PyGraphHelper::Shapes;
using Inference = Shapes (PyGraphHelper::*)(const Shapes&, const py::dict&,
                                            const std::shared_ptr<AxisOrder>&) const;

// How an inference method answers: through a shape routine, with its input shapes, or (for op
// kinds without one) with an empty list.
enum class Answer { kRoutine, kInputs, kEmpty };

// One row per Python inference method: the name it is registered under, how it answers, and the
// member routine. Only kRoutine rows read the routine; every other row holds nullptr there.
struct InferenceRow {
  const char* name;
  Answer answer;
  Inference routine;
};

// Rows are registered in this order. Each kInputs row answers with input_dims unchanged, so
// softmax given [[1, 8]] answers [[1, 8]]. Each kEmpty row answers an empty list whatever it is
// given.
constexpr InferenceRow kInferenceRows[] = {
    {"infer_concat_output_shapes", Answer::kRoutine, &PyGraphHelper::inferConcatOutputShapes},
    {"infer_conv2d_output_shapes", Answer::kEmpty, nullptr},
    {"infer_conv3d_output_shapes", Answer::kEmpty, nullptr},
    {"infer_depthwiseconv2d_output_shapes", Answer::kEmpty, nullptr},
    {"infer_depthwiseconv3d_output_shapes", Answer::kEmpty, nullptr},
    {"infer_elementwisebinary_output_shapes", Answer::kEmpty, nullptr},
    {"infer_elementwiseneuron_output_shapes", Answer::kEmpty, nullptr},
    {"infer_eltwise_unary_output_shapes", Answer::kInputs, nullptr},
    {"infer_fullyconnected_output_shapes", Answer::kEmpty, nullptr},
    {"infer_layernorm_output_shapes", Answer::kEmpty, nullptr},
    {"infer_logsoftmax_output_shapes", Answer::kEmpty, nullptr},
    {"infer_matmul_output_shapes", Answer::kEmpty, nullptr},
    {"infer_pad_output_shapes", Answer::kEmpty, nullptr},
    {"infer_depthtospace_output_shapes", Answer::kEmpty, nullptr},
    {"infer_pool_output_shapes", Answer::kEmpty, nullptr},
    {"infer_reduce_output_shapes", Answer::kEmpty, nullptr},
    {"infer_reshape_output_shapes", Answer::kRoutine, &PyGraphHelper::inferReshapeOutputShapes},
    {"infer_softmax_output_shapes", Answer::kInputs, nullptr},
    {"infer_stridedslice_output_shapes", Answer::kEmpty, nullptr},
    {"infer_tile_output_shapes", Answer::kEmpty, nullptr},
    {"infer_transpose_output_shapes", Answer::kRoutine, &PyGraphHelper::inferTransposeOutputShapes},
    {"infer_transposeconv2d_output_shapes", Answer::kEmpty, nullptr},
    {"infer_transposeconv3d_output_shapes", Answer::kEmpty, nullptr},
};

// Each name becomes a method that takes only input_dims and attributes, with no axis_order, and
// always returns an empty Shapes.
constexpr const char* kCanonicalizeNames[] = {
    "canonicalize_concat_attributes",     "canonicalize_gather_nd_attributes",
    "canonicalize_layer_norm_attributes", "canonicalize_log_softmax_attributes",
    "canonicalize_reduce_attributes",     "canonicalize_softmax_attributes",
    "canonicalize_split_attributes",      "canonicalize_strided_slice_attributes",
    "canonicalize_transpose_attributes",
};

}  // namespace

// Adds every inference row, then every canonicalize name, as methods of the class object being
// built.
void defineGraphHelperShapeMethods(py::class_<PyGraphHelper>& type) {
  for (const InferenceRow& row : kInferenceRows) {
    // Every inference method gets the same three keyword names, so callers can pass input_dims,
    // attributes and axis_order by keyword however the row answers.
    const auto args =
        std::make_tuple(py::arg("input_dims"), py::arg("attributes"), py::arg("axis_order"));
    switch (row.answer) {
      case Answer::kRoutine:
        // Binds the const member pointer directly. This is the only case that uses row.routine, so
        // a kRoutine row must carry a non-null pointer.
        type.def(row.name, row.routine, std::get<0>(args), std::get<1>(args), std::get<2>(args));
        break;
      case Answer::kInputs:
        // The lambda takes the helper as its first parameter so pybind11 binds it as a method. It
        // accepts the dict and the axis order and ignores them.
        type.def(
            row.name,
            [](const PyGraphHelper&, const Shapes& inputDims, const py::dict&,
               const std::shared_ptr<AxisOrder>&) { return inputDims; },
            std::get<0>(args), std::get<1>(args), std::get<2>(args));
        break;
      case Answer::kEmpty:
        // Shapes{} is built at each call, so every call returns a fresh empty list.
        type.def(
            row.name,
            [](const PyGraphHelper&, const Shapes&, const py::dict&,
               const std::shared_ptr<AxisOrder>&) { return Shapes{}; },
            std::get<0>(args), std::get<1>(args), std::get<2>(args));
        break;
    }
  }
  for (const char* name : kCanonicalizeNames) {
    type.def(
        name, [](const PyGraphHelper&, const Shapes&, const py::dict&) { return Shapes{}; },
        py::arg("input_dims"), py::arg("attributes"));
  }
}

}  // namespace modeltools::irgraph_wrapper_api
